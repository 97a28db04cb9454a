// Texts of the HTTP client and page cache codes, -32400 to -32436 in order.
#include "utils/common/errtables/err_tables.h"

namespace {

// With no gap in the codes, row k holds -32400 - k: -32415, "Uri too long", is row 15. Code that
// serves several tables must not compute an index this way, since others, such as the one in
// err_cvbr.cpp, have gaps and jumps. Some texts are close to each other (-32406 names the TML
// screen cache, -32422 the HTTP cache, -32419 the cache updates), so report the number along with
// the text when the exact cause matters.
constexpr err2str kHttpRows[] = {
    {-32400, "Internal error: not enough memory"},
    {-32401, "Can't connect to CVGW"},
    {-32402, "Resource identified by URI is unavailable"},
    {-32403, "Unable to send data to CVGW"},
    {-32404, "Unable to receive data from CVGW"},
    {-32405, "Unsupported content type"},
    {-32406, "Unable to update TML screen cache"},
    {-32407, "Unable to store post"},
    {-32408, "Unable to find offline post"},
    {-32409, "Not enough free DFS space"},
    {-32410, "BHTTP parser fails"},
    {-32411, "Offline posts limit reached"},
    {-32412, "Unable to create HTTP cache directory structure"},
    {-32413, "Unable to install embedded TML application"},
    {-32414, "Invalid TML received"},
    {-32415, "Uri too long"},
    {-32416, "Internal error: varlib failure"},
    {-32417, "Unable to follow HTTP redirect"},
    {-32418, "Cache cleanup error"},
    {-32419, "Error processing cache updates"},
    {-32420, "Internal file open error"},
    {-32421, "Unable to prepare configuration data update request"},
    {-32422, "Unable to update HTTP cache"},
    {-32423, "Unable to update configuration data"},
    {-32424, "Fatal HTTP cache error. All data is lost"},
    {-32425, "Offline post processing error"},
    {-32426, "Cache limit reached"},
    {-32427, "Invalid ImageLib received"},
    {-32428, "Duplicated PostID. Post with such ID already exists"},
    {-32429, "Unable to compress offline posts storage"},
    {-32430, "Offline posts storage corrupted"},
    {-32431, "Duplicated screen or ID/IML image name"},
    {-32432, "Screen file too long"},
    {-32433, "Fatal: Unsupported cache metadata version"},
    {-32434, "Unable to load TML Application metadata"},
    {-32435, "Error during determination of current service"},
    {-32436, "Cache is modified"},
};

}  // namespace

// All 37 rows are exposed through this name; the array itself has internal linkage and cannot be
// named from another source file.
constinit const err2str_table err2str_http{kHttpRows};
