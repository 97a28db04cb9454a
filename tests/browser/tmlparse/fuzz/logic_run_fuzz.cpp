// Fuzz entry point of compiled logic at run time: any bytes as a compiled
// screen (its stored length made to match), whose settings, string
// templates with their getvars, and next-screen and error-screen variants
// are read as the loader reads them and run over a scope holding variables
// of every type, reset for each input. Getvars and variants must write
// within the room they are given, getvars within exactly the room their size
// call promises, and the same text as into a larger room.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "browser/tmlparse/scr_header.h"
#include "browser/tmlparse/scr_logic_records.h"
#include "browser/tmlparse/scr_props.h"
#include "tests/browser/tmlparse/scr_out_fixture.h"
#include "tests/varlib/fuzz_store.h"
#include "utils/common/byte_order.h"
#include "varlib/logic/compiled_logic.h"

namespace {

using zuk_fuzz::expect;

tml_scope* scope = nullptr;

void show(const getvar& gv, const char* strval) {
  const int size = VarlibGetvarSize(&gv, scope, strval);
  if (size < 1 || size > (1 << 20)) return;
  std::vector<char> exact(static_cast<std::size_t>(size)), large(static_cast<std::size_t>(size) * 2 + 64);
  const int rc = VarlibGetvar(&gv, scope, exact, strval);
  const int rc_large = VarlibGetvar(&gv, scope, large, strval);
  expect(rc == rc_large, "a getvar's text does not fit the size promised");
  if (rc < 0) return;
  expect(rc >= 1 && rc <= size && std::strlen(exact.data()) + 1 == static_cast<std::size_t>(rc),
         "a getvar's result is not its text");
  expect(std::strcmp(exact.data(), large.data()) == 0, "a getvar's text was cut");
}

void run_variants(const scr_nextsc_view& next) {
  auto list = scr_variant_records(next.variants);
  if (!list) return;
  for (const tml_variant& v : *list) {
    char out[64];
    const int n = VarlibProcessVariant(&v, scope, out);
    expect(n <= static_cast<int>(sizeof out) - 1, "a variant's address passes its room");
    if (n >= 0) expect(std::strlen(out) == static_cast<std::size_t>(n), "a variant's address is not its text");
  }
  for (int key : {0, 1, 13, 255}) (void)VarlibVariantByKey(*list, key);
  const valref* uri = nullptr;
  (void)VarlibVariantTimeout(*list, scope, &uri);
}

void run(std::span<const uint8_t> image) {
  if (auto setvars = scr_load_setvars(image)) (void)VarlibSetvars(*setvars, scope);
  if (auto templates = scr_load_strtemplates(image)) {
    (void)VarlibStrtemplates(*templates, scope);
    for (const strtemplate& t : *templates) {
      for (const getvar& gv : t.getvar_list) {
        show(gv, nullptr);
        show(gv, t.formatter.c_str());
      }
    }
  }
  if (auto props = scr_read_screen_props(image)) {
    run_variants(props->next);
    run_variants(props->error);
  }
}

// A setting n = 41 reaches the store.
bool start() {
  scope = zuk_fuzz::start_store("logicrun");
  if (scope == nullptr || !zuk_fuzz::set_samples(scope)) return false;
  const tml_valref value = str_ref("41");
  ScrOut out;
  std::size_t next = 0;
  if (scr_header_start(&out.ps) != 0) return false;
  scr_mark_section(&out.ps, SCR_HDR_SETVARS);
  if (scr_write_setvar(&out.ps, {SCR_OP_SET, &value, nullptr, nullptr, "n"}, false, &next) != 0) return false;
  scr_header_finish(&out.ps, EMPTY_SCREEN);
  run(out.image());
  auto n = VarlibRead(scope, "n");
  return n && *n != nullptr && *static_cast<const int32_t*>(*n) == 41;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = start();
  if (!ready) std::abort();
  if (size > SCR_MAX_IMAGE) return 0;
  if (!zuk_fuzz::set_samples(scope)) std::abort();
  // An exact-size copy, so that the sanitizers see any read past the end.
  std::vector<uint8_t> image(data, data + size);
  if (size >= SCR_HEADER_SIZE) zuk::le::write16(image, SCR_HDR_LENGTH, static_cast<uint16_t>(size));
  run(image);
  return 0;
}
