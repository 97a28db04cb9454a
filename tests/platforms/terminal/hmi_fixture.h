// A simulated terminal with its display started through the wrappers, a
// fresh file system holding the generated fonts, and helpers to make font
// files of the tests' own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platforms/simulator/gui/glue/sim_windows.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "platforms/simulator/simulation/hmi_state.h"
#include "platforms/terminal/hmiopt/font_file_format.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "tests/platforms/simulator/simulation/fake_event_pump.h"
#include "tests/platforms/terminal/terminal_file_fixture.h"
#include "tests/support/power_cycle.h"
#include "utils/common/byte_order.h"

// Records the beeps the simulation would sound.
class BeepWindows : public SimWindows {
 public:
  // Construction puts this object in as the windows glue and keeps the one it displaced, which the
  // destructor puts back. Two such objects must therefore die in the reverse order of their
  // making.
  BeepWindows() : previous_(sim_set_windows(this)) {}
  ~BeepWindows() override { sim_set_windows(previous_); }
  std::int8_t beep(const char* file) override {
    beeps.emplace_back(file);
    return 1;
  }
  std::vector<std::string> beeps;

 private:
  SimWindows* previous_;
};

// One glyph of a test font: rows of (w + 7) / 8 bytes.
struct TestGlyph {
  // Must lie within the range given to make_font_file, which does not check it before writing the
  // record.
  unsigned code;
  int w, h, x_off, y_off, cell_w, cell_h;
  std::vector<std::uint8_t> rows;
};

// A font file of the tests' own; codes without a glyph get an empty cell.
inline std::vector<std::uint8_t> make_font_file(unsigned first, unsigned last, int spacing, int baseline,
                                                int max_w, int max_h, const std::vector<TestGlyph>& glyphs) {
  namespace ff = zuk::font_file;
  // Both ends count, so 0x41 to 0x42 gives 2 records. The subtraction is unsigned, so first must
  // not be above last.
  const std::size_t count = last - first + 1;
  std::vector<std::uint8_t> records(count * ff::kCharSize);
  std::vector<std::uint8_t> block;
  for (const TestGlyph& g : glyphs) {
    const std::span<std::uint8_t> rec(records.data() + (g.code - first) * ff::kCharSize, ff::kCharSize);
    // Negative offsets go in as two's complement: -1 becomes 0xFFFF.
    auto put = [&](std::size_t at, int v) { zuk::le::write16(rec, at, static_cast<std::uint16_t>(v)); };
    put(ff::chr::glyph_width, g.w);
    put(ff::chr::glyph_height, g.h);
    put(ff::chr::x_offset, g.x_off);
    put(ff::chr::y_offset, g.y_off);
    put(ff::chr::cell_width, g.cell_w);
    put(ff::chr::cell_height, g.cell_h);
    put(ff::chr::bytes_per_row, (g.w + 7) / 8);
    // The offset counts from the start of the glyph block and is taken before this glyph's rows
    // are added: after a first glyph of 8 bytes the second gets 8.
    zuk::le::write32(rec, ff::chr::glyph_at, static_cast<std::uint32_t>(block.size()));
    block.insert(block.end(), g.rows.begin(), g.rows.end());
  }
  // The header is made last because it holds the block's size, known only after the loop; in the
  // file it stands before the records and the block.
  std::vector<std::uint8_t> file(ff::kHeaderSize);
  std::copy(std::begin(ff::kMagic), std::end(ff::kMagic), file.begin());
  file[ff::header::version] = ff::kVersion;
  file[ff::header::depth] = 1;
  zuk::le::write16(file, ff::header::min_char, static_cast<std::uint16_t>(first));
  zuk::le::write16(file, ff::header::max_char, static_cast<std::uint16_t>(last));
  zuk::le::write16(file, ff::header::char_spacing, static_cast<std::uint16_t>(spacing));
  zuk::le::write16(file, ff::header::baseline, static_cast<std::uint16_t>(baseline));
  zuk::le::write16(file, ff::header::max_width, static_cast<std::uint16_t>(max_w));
  zuk::le::write16(file, ff::header::max_height, static_cast<std::uint16_t>(max_h));
  zuk::le::write32(file, ff::header::glyph_bytes, static_cast<std::uint32_t>(block.size()));
  file.insert(file.end(), records.begin(), records.end());
  file.insert(file.end(), block.begin(), block.end());
  return file;
}

class HmiWrapperTest : public TerminalFileTest {
 protected:
  void SetUp() override {
    TerminalFileTest::SetUp();
    zuk_test::power_cycle();
    // The power cycle put the headless glue back.
    sim_set_event_pump(&pump);
    // The member had put itself in when it was constructed, before the power cycle, so it has to
    // go in again.
    sim_set_windows(&windows);
    etl.reset_display();
  }

  // The power cycle takes the fixture's pump out of the simulation while it still exists; the
  // display state is then cleared for the next test.
  void TearDown() override {
    zuk_test::power_cycle();
    zuk::sim::hmi_state().reset();
    etl.reset_display();
    TerminalFileTest::TearDown();
  }

  // The model's display started as the browser's power-on does.
  void start(int model, bool touch) {
    // The model is set first so that all three calls run for it. A failed assertion leaves only
    // this helper, not the test that called it.
    etl.model = model;
    ASSERT_EQ(init_hmi(), 0);
    ASSERT_EQ(HmiDisplayOpen(touch ? 1 : 0), 0);
    ASSERT_EQ(HmiGraphicInitAll(touch ? 1 : 0), 0);
  }

  // The generated fonts in the font storage.
  void install_fonts() {
    namespace fs = std::filesystem;
    fs::create_directories(root_ / "font");
    for (const auto& entry : fs::directory_iterator(ZUK_FONT_DIR))
      fs::copy_file(entry.path(), root_ / "font" / entry.path().filename(), fs::copy_options::overwrite_existing);
  }

  void write_font(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(root_ / "font");
    write_host(root_ / "font" / name, std::string(bytes.begin(), bytes.end()));
  }

  Canvas& screen() { return zuk::sim::hmi_state().channels[0].canvas; }
  // At depth 8 a pixel is one byte. Otherwise it is one bit, leftmost highest, in rows without
  // padding, so w must be a multiple of 8. With w 128, pixel (10, 2) is bit 266: byte 33, shifted
  // right by 7 - 2 = 5.
  int screen_pixel(int x, int y) {
    Canvas& c = screen();
    if (c.depth == 8) return c.bm[y * c.w + x];
    return (c.bm[(y * c.w + x) / 8] >> (7 - x % 8)) & 1;
  }

  FakeEventPump pump;
  BeepWindows windows;
};
