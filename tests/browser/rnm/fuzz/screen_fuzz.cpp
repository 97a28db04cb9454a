// Compiled screens from the page cache are outside input: the loader and the
// screen constructors must take any bytes as a screen image, and the body's
// records as a bare run (a log page's), without reading past them and
// failing only with the renderer's codes. Screens are opened as the render
// manager opens them, without a variable scope (formats to evaluate then
// fail as the store's errors do), and the body's records are built into a
// block and laid out (without a display: text fails at its font).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "browser/rnm/CBlock.h"
#include "browser/rnm/CCall.h"
#include "browser/rnm/CCallfunc.h"
#include "browser/rnm/CDisplay.h"
#include "browser/rnm/CForm.h"
#include "browser/rnm/CPrint.h"
#include "browser/rnm/CSubmit.h"
#include "browser/rnm/CTrans.h"
#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_readers.h"
#include "tests/utils/tracelog/fuzz_quiet_trace.h"

using namespace zuk::rnm;

namespace {

const uint8_t* g_data = nullptr;
std::size_t g_size = 0;

int fuzz_uri2data(const char* /*uri*/, uint8_t** data) {
  *data = static_cast<uint8_t*>(std::malloc(g_size > 0 ? g_size : 1));
  if (*data == nullptr) return -1;
  if (g_size > 0) std::memcpy(*data, g_data, g_size);
  return static_cast<int>(g_size);
}

void expect(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void expect_renderer_code() {
  const int rc = rnm_glob->err.rnm_errno;
  expect(rc == 0 || (rc <= -32901 && rc >= -32944), "a failure outside the renderer's codes");
}

std::unique_ptr<CScreen> screen_of(ScrType type) {
  switch (type) {
    case EMPTY_SCREEN:
    case DISPLAY_SCREEN:
      return CDisplay::ctor(240, 320, 1);
    case PRINT_SCREEN:
      return CPrint::ctor(1);
    case TFORM_SCREEN:
      return CForm::ctor(240, 320, 1);
    case CALLFUNC_SCREEN:
      return CCallfunc::ctor(1);
    case SUBMIT_SCREEN:
      return CSubmit::ctor(1);
    case TRANS_SCREEN:
      return CTrans::ctor(1);
    case CALL_SCREEN:
      return CCall::ctor(1);
    default:
      return nullptr;
  }
}

// Takes every record the loader offers, as the builders would.
void walk(CLoader& ldr) {
  const std::size_t steps = 4 * ldr.image().size() + 16;
  for (std::size_t i = 0; i < steps; ++i) {
    while (ldr.get_last_block_flag() != 0) {
    }
    const ldr_obj_type type = ldr.get_next_obj_type();
    if (type == LDR_ERROR || type == LDR_EOF) return;
    if (ldr.get_bin_data() == nullptr) return;
  }
  expect(false, "the walk does not end");
}

// Value references are skipped by the size they are read with.
void check_valrefs(std::span<const uint8_t> image) {
  const std::size_t n = image.size() < 256 ? image.size() : 256;
  for (std::size_t pos = 0; pos < n; ++pos) {
    valref ref;
    const int read = read_valref(image, pos, &ref);
    const int len = get_valref_len(image, pos);
    expect(read > 0 ? read == len : len == 0, "a value reference read and skipped apart");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  zuk_fuzz::quiet_trace();
  if (size > SCR_MAX_IMAGE) return 0;
  g_data = data;
  g_size = size;
  {
    rnm_glob->reset();
    rnm_glob->getres_cb.uri2data = fuzz_uri2data;
    rnm_glob->getres_cb.retrieve = nullptr;
    rnm_cx cx;
    cx.uri = "http://host/fuzz.tml#s";
    rnm_glob->root = &cx;
    rnm_glob->loader = CLoader::ctor(cx.uri.c_str());
    if (rnm_glob->loader && rnm_glob->loader->get_next_obj_type() == LDR_HEADER &&
        rnm_glob->loader->get_bin_data() != nullptr) {
      cx.orig_type = rnm_glob->scrtype;
      cx.type = cx.orig_type == EMPTY_SCREEN ? DISPLAY_SCREEN : cx.orig_type;
      cx.screen = screen_of(cx.orig_type);
      if (cx.screen) {
        if (cx.data == nullptr) cx.data = cx.screen.get();
        (void)cx.screen->load_objects();
      }
      if (rnm_glob->loader) walk(*rnm_glob->loader);
    }
    expect_renderer_code();
    rnm_close_screen(&cx, 0);
    rnm_glob->root = nullptr;
  }
  {
    // The same bytes as a run of body records.
    rnm_glob->reset();
    auto ldr = CLoader::ctor2();
    if (ldr && ldr->add_buffer(data, size) == 0) {
      walk(*ldr);
      ldr->remove_buffer();
    }
    expect_renderer_code();
  }
  {
    // The same bytes as a block's children, built as a block builds them.
    rnm_glob->reset();
    rnm_glob->loader = CLoader::ctor2();
    if (rnm_glob->loader && rnm_glob->loader->add_buffer(data, size) == 0) {
      const ldr_obj_type type = rnm_glob->loader->get_next_obj_type();
      if (type != LDR_ERROR && type != LDR_EOF) {
        auto block = CBlock::ctor(nullptr, type, alignAuto, COLOR_TRANSP);
        if (block) (void)block->position(0, 0, 240);
      }
      rnm_glob->loader->remove_buffer();
    }
    expect_renderer_code();
  }
  check_valrefs({data, size});
  rnm_glob->reset();
  return 0;
}
