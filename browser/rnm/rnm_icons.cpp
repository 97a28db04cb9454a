/*
 * Defines the two icon tables from the generator's arrays, once compile-time checks have matched
 * its sizes to the header's.
 */
#include "browser/rnm/rnm_icons.h"

#include "tools/chkgen/check_icons.h"

namespace zuk::rnm {

// 26 is 13 rows of 2 bytes; 156 is 12 x 13 pixels of one byte.
static_assert(chkgen::kMonoSize == ICON_MONO_SIZE && chkgen::kColorSize == ICON_COLOR_SIZE);
static_assert(chkgen::kIconW == ICON_WIDTH && chkgen::kIconH == ICON_HEIGHT);

constinit const std::array<std::array<uint8_t, ICON_MONO_SIZE>, 8> icons_mono = chkgen::kMonoIcons;
constinit const std::array<std::array<uint8_t, ICON_COLOR_SIZE>, 8> icons_color = chkgen::kColorIcons;

}  // namespace zuk::rnm
