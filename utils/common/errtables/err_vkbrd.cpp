// Texts of the virtual keyboard codes.
#include "utils/common/errtables/err_tables.h"

#include <array>

namespace {

// The codes run from -33801 to -33810 without a gap, ten rows for the ten in the type.
constexpr std::array<err2str, 10> kVkbrdRows{{
    {-33801, "Memory allocation error."},
    {-33802, "Configuration load error."},
    {-33803, "Peripheral error."},
    {-33804, "File open error."},
    {-33805, "File read error."},
    {-33806, "HMI-function error."},
    {-33807, "Keyboard widget draw error."},
    {-33808, "Varlib error."},
    {-33809, "Language is not supported."},
    {-33810, "Runtime error."},
}};

}  // namespace

// Points into the array above, which therefore must not become a local or temporary object.
constinit const err2str_table err2str_vkbrd{kVkbrdRows};
