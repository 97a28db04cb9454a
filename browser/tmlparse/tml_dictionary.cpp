/*
 * Expands the three TML name lists into string tables and builds the dictionary from them at
 * compile time; the asserted sizes 57, 48 and 63 stop the build when a list changes length.
 */
#include "browser/tmlparse/tml_dictionary.h"

#include <iterator>

namespace {

#define TML_NAME_ELEMENT_(name) #name,
#define TML_NAME_PAIR_(id, text) text,

constexpr const char* kElements[] = {TML_ELEMENT_LIST(TML_NAME_ELEMENT_)};
constexpr const char* kValues[] = {TML_ATTRVALUE_LIST(TML_NAME_PAIR_)};
constexpr const char* kAttributes[] = {TML_ATTRIBUTE_LIST(TML_NAME_PAIR_)};

#undef TML_NAME_ELEMENT_
#undef TML_NAME_PAIR_

static_assert(std::size(kElements) == 57);
static_assert(std::size(kValues) == 48);
static_assert(std::size(kAttributes) == 63);

}  // namespace

constinit const bxml_dictionary tml_dictionary = bxml_make_dictionary(kElements, kValues, kAttributes);
