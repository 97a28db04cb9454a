// Fuzz entry point of the page's terminal and card data: "set_emv_data" and
// "get_emv_data" of the chip-card parser over any tag and value texts.
// Bytes: the tag text, a zero byte, the value text. The terminal data must
// stay within its 200 bytes whatever the page gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "browser/parsers/card_parser.h"
#include "browser/parsers/card_parsers.h"
#include "browser/parsers/icc/icc_flow.h"
#include "tests/varlib/fuzz_store.h"
#include "varlib/varlib_access.h"

namespace {

using zuk_fuzz::expect;

constexpr int kAttr = 31;

bool declare(const char* name) {
  return VarlibAddToScope(system_scope, name, TML_VAR_STRING, "", TML_VAR_STRING, kAttr, 0, nullptr) == 0;
}

bool start() {
  if (zuk_fuzz::start_store("icc_emv_data") == nullptr) return false;
  return declare("card.parser.get_set_tag") && declare("card.parser.get_set_buffer") && icc_emv_open() == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = start();
  if (!ready) std::abort();
  if (size > 4096) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string tags = input.substr(0, nul);
  const std::string values = nul == std::string::npos ? std::string() : input.substr(nul + 1);
  expect(VarlibWriteString(system_scope, "card.parser.get_set_tag", tags.c_str()) == 0, "tags written");
  expect(VarlibWriteString(system_scope, "card.parser.get_set_buffer", values.c_str()) == 0, "values written");
  const int set = do_single_parser("icc_emv", "set_emv_data", 0);
  expect(set == 0 || set == ICC_ERR_SET_DATA, "set answers 0 or -32870");
  const emv_term_data& d = g_icc_parser->TermEmvData;
  expect(d.length >= 0 && d.length <= EMV_TERM_DATA_SIZE, "terminal data within its room");
  const int get = do_single_parser("icc_emv", "get_emv_data", 0);
  expect(get == 0 || get == ICC_ERR_GET_DATA, "get answers 0 or -32869");
  return 0;
}
