/*
 * Builds at compile time the index vocabulary, its names in the order of the header's enum codes.
 */
#include "browser/tmlparse/iml_dictionary.h"

namespace {

constexpr const char* kImlElements[] = {"table", "img"};
constexpr const char* kImlAttributes[] = {"name", "size"};

}  // namespace

constinit const bxml_dictionary iml_dictionary = bxml_make_dictionary(kImlElements, {}, kImlAttributes);
