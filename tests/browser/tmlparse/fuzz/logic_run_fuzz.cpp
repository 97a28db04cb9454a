// Fuzz entry point of compiled logic at run time: any bytes as a compiled
// screen (its stored length made to match), whose settings, string
// templates with their getvars, and next-screen and error-screen variants
// are read as the loader reads them and run over the scope of a service
// "svc", as the store is back at its set-up for each input. Getvars and
// variants must write within the room they are given, getvars within
// exactly the room their size call promises, and the same text as into a
// larger room.
//
// The set-up is the compile fuzzers' (tml_fuzz_start.h): the terminal's
// variables declared by the embedded pages and the gateway's terminal
// document, then every page of the shop compiled as the service, which
// declares the shop's own variables; with them, variables of every type
// under the names the other seeds use. Each screen of the shop is then run
// as an input is: the set-up fails unless every list of settings runs
// whole and every getvar answers, so that a shop screen among the seeds
// (made at build time from the pages as they are) runs past its first
// setting, and a set-up or a page that stops declaring what the screens
// read fails the fuzzer and its replay at once.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "browser/tmlparse/scr_header.h"
#include "browser/tmlparse/scr_logic_records.h"
#include "browser/tmlparse/scr_props.h"
#include "tests/browser/tmlparse/fuzz/tml_fuzz_start.h"
#include "tests/browser/tmlparse/scr_out_fixture.h"
#include "tests/varlib/fuzz_store.h"
#include "utils/common/byte_order.h"
#include "varlib/logic/compiled_logic.h"

namespace {

using zuk_fuzz::expect;

tml_scope* scope = nullptr;

// What a screen's logic made of the store: whether its settings ran whole
// (none is whole too), and how many of its getvars answered.
struct Ran {
  bool settings_whole = true;
  std::size_t getvars = 0;
  std::size_t answered = 0;
};

// Whether the getvar answered.
bool show(const getvar& gv, const char* strval) {
  const int size = VarlibGetvarSize(&gv, scope, strval);
  if (size < 1 || size > (1 << 20)) return false;
  std::vector<char> exact(static_cast<std::size_t>(size)), large(static_cast<std::size_t>(size) * 2 + 64);
  const int rc = VarlibGetvar(&gv, scope, exact, strval);
  const int rc_large = VarlibGetvar(&gv, scope, large, strval);
  expect(rc == rc_large, "a getvar's text does not fit the size promised");
  if (rc < 0) return false;
  expect(rc >= 1 && rc <= size && std::strlen(exact.data()) + 1 == static_cast<std::size_t>(rc),
         "a getvar's result is not its text");
  expect(std::strcmp(exact.data(), large.data()) == 0, "a getvar's text was cut");
  return true;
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

// Runs a screen's logic, then takes the store back to its set-up: the
// screen's changes undone, as a screen left without its commit has them.
Ran run(std::span<const uint8_t> image) {
  Ran ran;
  if (auto setvars = scr_load_setvars(image)) ran.settings_whole = VarlibSetvars(*setvars, scope) >= 0;
  if (auto templates = scr_load_strtemplates(image)) {
    (void)VarlibStrtemplates(*templates, scope);
    for (const strtemplate& t : *templates) {
      for (const getvar& gv : t.getvar_list) {
        ++ran.getvars;
        if (show(gv, nullptr)) ++ran.answered;
        (void)show(gv, t.formatter.c_str());
      }
    }
  }
  if (auto props = scr_read_screen_props(image)) {
    run_variants(props->next);
    run_variants(props->error);
  }
  expect(VarlibUndo(scope) >= 0, "a screen's changes cannot be undone");
  return ran;
}

// The shop's screens as the compiler stores them while the set-up compiles
// the shop's pages.
struct Screen {
  std::string name;
  std::vector<uint8_t> image;
};
std::vector<Screen> shop_screens;

// Every shop screen's settings run whole and every getvar answers; each
// screen that falls short is said.
bool shop_screens_run() {
  bool all = !shop_screens.empty();
  for (const Screen& screen : shop_screens) {
    const Ran ran = run(screen.image);
    if (!ran.settings_whole) std::fprintf(stderr, "the shop's screen %s: its settings stop\n", screen.name.c_str());
    if (ran.answered != ran.getvars)
      std::fprintf(stderr, "the shop's screen %s: %zu of its %zu getvars do not answer\n", screen.name.c_str(),
                   ran.getvars - ran.answered, ran.getvars);
    all = all && ran.settings_whole && ran.answered == ran.getvars;
  }
  return all;
}

// A setting n = 41 reaches the store.
bool setting_reaches_store() {
  const tml_valref value = str_ref("41");
  ScrOut out;
  std::size_t next = 0;
  if (scr_header_start(&out.ps) != 0) return false;
  scr_mark_section(&out.ps, SCR_HDR_SETVARS);
  if (scr_write_setvar(&out.ps, {SCR_OP_SET, &value, nullptr, nullptr, "n"}, false, &next) != 0) return false;
  scr_header_finish(&out.ps, EMPTY_SCREEN);
  const auto setvars = scr_load_setvars(out.image());
  if (!setvars || VarlibSetvars(*setvars, scope) < 0) return false;
  auto n = VarlibRead(scope, "n");
  const bool reached = n && *n != nullptr && *static_cast<const int32_t*>(*n) == 41;
  return VarlibUndo(scope) >= 0 && reached;
}

bool start() {
  if (!tml_fuzz::prepare("logicrun")) return false;
  auto svc = VarlibGetScope("svc");
  if (!svc) return false;
  scope = *svc;
  tml_compile_install_entries([](cache_elem*, const char* name, const void* bytes, uint32_t size) {
    const auto* image = static_cast<const uint8_t*>(bytes);
    shop_screens.push_back({name != nullptr ? name : "", {image, image + size}});
    return 0;
  });
  // Committed, the declared values are what each input's undo comes back to.
  if (tml_fuzz::shop_pages_cut_short() != 0 || !zuk_fuzz::set_samples(scope) || VarlibCommit(scope) < 0)
    return false;
  return setting_reaches_store() && shop_screens_run();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = start();
  if (!ready) std::abort();
  if (size > SCR_MAX_IMAGE) return 0;
  // An exact-size copy, so that the sanitizers see any read past the end.
  std::vector<uint8_t> image(data, data + size);
  if (size >= SCR_HEADER_SIZE) zuk::le::write16(image, SCR_HDR_LENGTH, static_cast<uint16_t>(size));
  (void)run(image);
  return 0;
}
