// Texts of the logger's codes.
#include "utils/common/error_codes.h"
#include "utils/common/errtables/err_tables.h"

namespace {

// Rows are tied to the constants of error_codes.h, not to numbers, so the values and their order
// cannot be seen here. Keep the constants distinct: two names with one value would still compile,
// but a search by code could then not tell their rows apart.
constexpr err2str kLoggerRows[] = {
    {LOGGER_ERR_MEMORY, "Memory error"},
    {LOGGER_ERR_VAR_READ, "Variable read error"},
    {LOGGER_ERR_VAR_WRITE, "Variable write error"},
    {LOGGER_ERR_PARSER, "Parser error"},
    {LOGGER_ERR_FILE, "File error"},
    {LOGGER_ERR_VARLIB, "Varlib error"},
    {LOGGER_ERR_LAYOUT, "Wrong layout"},
    {LOGGER_ERR_INVALID_LOGGER, "Invalid logger"},
    {LOGGER_ERR_DIR_INIT, "Directory init error"},
    {LOGGER_ERR_NO_PARENT, "No parent logger"},
    {LOGGER_ERR_CONFIG_LOAD, "Config loading error"},
    {LOGGER_ERR_RECORD_SIZE, "Record size limit exceed"},
    {LOGGER_ERR_LOCKED, "Logger is locked"},
    {LOGGER_ERR_ACCESS, "Access error"},
    {LOGGER_ERR_NO_RECORDS, "No records found in log"},
    {LOGGER_ERR_HTTP_CLIENT, "HTTP client error"},
    {LOGGER_ERR_INTERNAL, "Internal logger error"},
    {LOGGER_ERR_DFS_FREE_SPACE, "Critical DFS free space-logs have been reduced by half"},
};

}  // namespace

// The span refers to the 18 rows in place, so they must remain static data.
constinit const err2str_table err2str_logger{kLoggerRows};
