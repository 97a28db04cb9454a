#include "browser/tmlparse/iml_dictionary.h"

namespace {

constexpr const char* kElements[] = {"table", "img"};
constexpr const char* kAttributes[] = {"name", "size"};

}  // namespace

constinit const bxml_dictionary iml_dictionary = bxml_make_dictionary(kElements, {}, kAttributes);
