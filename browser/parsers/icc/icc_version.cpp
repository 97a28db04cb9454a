/*
 * Ranks a kernel module's version against a given text. The kernel's bytes are cached in the
 * parser object; without one, a local buffer is filled on every call.
 */
#include "browser/parsers/icc/icc_version.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "browser/parsers/icc/icc_parser_obj.h"

int CheckEmvVersion(int module, const char* version) {
  if (version == nullptr) return 1;
  const std::string_view text(version);
  if (text.size() != ICC_VERSION_SIZE || text[2] != '.') return 1;
  // Any module value other than EMV_MODULE_SELECTION is taken as the transaction kernel.
  const bool selection = module == EMV_MODULE_SELECTION;
  uint8_t local[ICC_VERSION_SIZE] = {};
  uint8_t* kernel = local;
  if (g_icc_parser != nullptr) kernel = selection ? g_icc_parser->emv_select_version : g_icc_parser->emv_transaction_version;
  // Read once per object: a version read is never all zero.
  if (std::all_of(kernel, kernel + ICC_VERSION_SIZE, [](uint8_t b) { return b == 0; })) {
    if (selection)
      EmvSelectGetVersion(kernel);
    else
      EmvTransacGetVersion(kernel);
  }
  // The first differing character decides, which suits fixed-width numbers: kernel 04.120 against
  // 04.099 differs at 1 and 0 and gives 3.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto k = static_cast<unsigned char>(kernel[i]);
    const auto v = static_cast<unsigned char>(text[i]);
    if (k < v) return 1;
    if (k > v) return 3;
  }
  return 2;
}
