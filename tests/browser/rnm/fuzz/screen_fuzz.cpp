// Compiled screens from the page cache are outside input: the loader and the
// screen constructors must take any bytes as a screen image, and the body's
// records as a bare run (a log page's), without reading past them and
// failing only with the renderer's codes. Screens are opened as the render
// manager opens them, without a variable scope (formats to evaluate then
// fail as the store's errors do), on the started display of a model 8550
// with the generated fonts. The body's records are built into a block and
// laid out, at the screen's width and at the width the first byte gives
// (the rest the records), twice each: the second layout must match the
// first, no text of a left, right or centred line may lie past either of
// its edges, and no blanks may count at a line's end.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "browser/rnm/CBlock.h"
#include "browser/rnm/CCall.h"
#include "browser/rnm/CCallfunc.h"
#include "browser/rnm/CDisplay.h"
#include "browser/rnm/CForm.h"
#include "browser/rnm/CPositioner.h"
#include "browser/rnm/CPrint.h"
#include "browser/rnm/CSubmit.h"
#include "browser/rnm/CTrans.h"
#include "browser/rnm/CTxtUnit.h"
#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_readers.h"
#include "browser/tmlparse/scr_layout.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "platforms/simulator/simulation/psy_file_state.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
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

// The renderer's record set for a display screen of the started display.
void display_screen() {
  rnm_glob->reset();
  rnm_glob->scr_width = 240;
  rnm_glob->scr_height = 320;
  rnm_glob->scrtype = DISPLAY_SCREEN;
  rnm_glob->c_mode = COLOR_SCR;
}

// Every unit of the block's lines: its line, box and whether it is text.
struct Placed {
  std::size_t line;
  int x, y, width, height;
  bool text;
  bool operator==(const Placed&) const = default;
};

std::vector<const CPositioner*> lines_of(const CBlock& block) {
  std::vector<const CPositioner*> lines{block.posr.get()};
  for (const auto& line : block.posr->further_lines()) lines.push_back(line.get());
  return lines;
}

std::vector<Placed> placed(const CBlock& block) {
  std::vector<Placed> out;
  const std::vector<const CPositioner*> lines = lines_of(block);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (const CUnit* u : lines[i]->line_units())
      out.push_back({i, u->x, u->y, u->width, u->height, dynamic_cast<const CTxtUnit*>(u) != nullptr});
  }
  return out;
}

// Lays the block out at `width` twice; the laid-out units of the first
// layout, empty when it failed.
std::vector<Placed> lay_out_twice(CBlock& block, int width) {
  const int bottom = block.position(0, 0, static_cast<coord>(width));
  if (bottom < 0) return {};
  std::vector<Placed> first = placed(block);
  const std::vector<const CPositioner*> lines = lines_of(block);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const CPositioner& line = *lines[i];
    // The blanks a line ends with take no room, in however many units: what
    // shows nothing is 0 wide, and the last unit that shows something keeps
    // the width it has at a line's end (a text's without its blanks; a
    // button's box, its label whole).
    const std::vector<CUnit*>& units = line.line_units();
    for (auto it = units.rbegin(); it != units.rend(); ++it) {
      if (!(*it)->shows_nothing_at_end()) {
        expect((*it)->width == (*it)->width_at_line_end(), "blanks counted at a line's end");
        break;
      }
      expect((*it)->width == 0, "blanks counted at a line's end");
    }
    if (line.align != alignLeft && line.align != alignRight && line.align != alignCenter) continue;
    for (const CUnit* u : line.line_units()) {
      if (u->pinned != 0 || dynamic_cast<const CTxtUnit*>(u) == nullptr) continue;
      expect(u->x >= line.x && u->x + u->width <= line.x + line.width, "a text past its line's edge");
    }
  }
  const int again = block.position(0, 0, static_cast<coord>(width));
  expect(again == bottom && placed(block) == first, "a layout unlike the one before it");
  return first;
}

// The records of `data` as a block's children, laid out twice at `width`.
std::vector<Placed> block_layout(const uint8_t* data, std::size_t size, int width) {
  std::vector<Placed> laid;
  display_screen();
  rnm_glob->loader = CLoader::ctor2();
  if (rnm_glob->loader && rnm_glob->loader->add_buffer(data, size) == 0) {
    const ldr_obj_type type = rnm_glob->loader->get_next_obj_type();
    if (type != LDR_ERROR && type != LDR_EOF) {
      auto block = CBlock::ctor(nullptr, type, alignAuto, COLOR_TRANSP);
      if (block) laid = lay_out_twice(*block, width);
    }
    rnm_glob->loader->remove_buffer();
  }
  expect_renderer_code();
  return laid;
}

// The width byte of the last part of an input.
int width_of(uint8_t byte) { return 8 + byte; }

// Once: a scratch folder of its own holding the generated fonts, and the
// display of a model 8550 started in it. A text record must then reach the
// layout with its font measured, else nothing below is fuzzed.
void start_display() {
  namespace fs = std::filesystem;
  std::string dir = (fs::temp_directory_path() / "fuzz_rnm_screenXXXXXX").string();
  expect(mkdtemp(dir.data()) != nullptr, "no scratch folder");
  static fs::path root;
  root = dir;
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(root, ec);
  });
  fs::create_directories(root / "font");
  for (const auto& entry : fs::directory_iterator(ZUK_FONT_DIR))
    fs::copy_file(entry.path(), root / "font" / entry.path().filename());
  fs::current_path(root);
  zuk::sim::psy_file_reset();
  zuk_fuzz::quiet_trace();
  etl.model = 8550;
  expect(init_hmi() == 0 && HmiDisplayOpen(0) == 0 && HmiGraphicInitAll(0) == 0, "the display does not start");
  // A text record: colours, font, baseline alignment, no indent, no box.
  std::vector<uint8_t> text{SCR_TAG_TEXT, 1, 255, 0, 3 << 3, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  for (const char c : std::string("word")) text.push_back(static_cast<uint8_t>(c));
  text.push_back(0);
  bool measured = false;
  for (const Placed& p : block_layout(text.data(), text.size(), 240)) measured = measured || (p.text && p.width > 0);
  expect(measured, "a text does not reach the layout");
  rnm_glob->reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool started = (start_display(), true);
  (void)started;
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
  // The same bytes as a block's children, built as a block builds them; then
  // the bytes after the first at the first byte's width.
  (void)block_layout(data, size, 240);
  if (size > 1) (void)block_layout(data + 1, size - 1, width_of(data[0]));
  check_valrefs({data, size});
  rnm_glob->reset();
  return 0;
}
