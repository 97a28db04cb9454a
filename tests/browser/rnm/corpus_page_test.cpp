// Pages of the corpus compiled for the started display, as the page cache
// would hold them, then opened, laid out and drawn by the renderer and
// compared with their approved pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "browser/http/http_cache.h"
#include "browser/rnm/CTable.h"
#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_cx.h"
#include "browser/tmlparse/page_cache.h"
#include "browser/tmlparse/tml_compile.h"
#include "platforms/terminal/hmiopt/hmi_printer.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "tests/browser/rnm/golden_screen.h"
#include "tests/browser/rnm/picture_fixture.h"
#include "tests/browser/rnm/screen_png.h"
#include "tests/platforms/simulator/simulation/mono_png.h"
#include "tests/platforms/simulator/simulation/printer_paper.h"
#include "tml_corpus.h"
#include "tools/scrlgen/scrl_bitmaps.h"
#include "utils/common/list.h"

namespace {

// Compiles a page's source and keeps the resulting screens in a static map, from which the
// renderer then fetches them. The replaced page-cache store fills the map by screen name, and the
// fetch hook looks a screen up by what follows the '#' in its URI. A test must therefore call
// compile() before open(), and then RnmLoadContent before RnmRender. The display is compared in
// colour, while a printed page is collected line by line on a PaperRoll and judged by its ink and
// as a one-bit picture.
constexpr char kCorpusUri[] = "http://host/corpus.tml";

// A one-bit picture of vertical stripes, for every picture a page names.
std::vector<uint8_t> stripes(int w, int h) {
  // Width and height are 16-bit little-endian values at offsets 1 and 3, and each row is padded to
  // whole bytes. A 16 by 8 picture has (16 + 7) / 8 = 2 bytes a row, so 16 bytes of stripes follow
  // the 6 of the header.
  std::vector<uint8_t> data{0, 0, 0, 0, 0, 1};
  zuk::le::write16(data, 1, static_cast<uint16_t>(w));
  zuk::le::write16(data, 3, static_cast<uint16_t>(h));
  data.insert(data.end(), static_cast<std::size_t>((w + 7) / 8 * h), 0xAA);
  return data;
}

class CorpusPageTest : public PictureTest {
 protected:
  // Static, because the hooks below capture nothing and still have to reach it. It thus outlives a
  // test, and SetUp has to clear it.
  static inline std::map<std::string, std::vector<uint8_t>> screens;

  void SetUp() override {
    PictureTest::SetUp();
    screens.clear();
    // The list has to be initialised before compile() hands it to the parser and before TearDown
    // frees its links.
    list_init(&links_);
    namespace fs = std::filesystem;
    fs::create_directories(root_ / "images");
    for (const auto& bitmap : zuk::scrlgen::kArrowBitmaps) {
      const auto bytes = zuk::scrlgen::arrow_bitmap_file(bitmap);
      write_host(root_ / "images" / std::string(bitmap.name), std::string(bytes.begin(), bytes.end()));
    }
    // The bytes are copied so that they outlast the call. A screen stored again under the same
    // name replaces the earlier one.
    page_cache_store_part.install([](cache_elem*, const char* name, const void* buf, uint32_t len) {
      const auto* b = static_cast<const uint8_t*>(buf);
      screens[name] = std::vector<uint8_t>(b, b + len);
      return 0;
    });
    page_cache_retrieve_link.install([](tml_resource_struct*) { return 0; });
    // The pages' style sheet.
    page_cache_uri2data.install([](const char*, uint8_t** data) {
      static constexpr char kSheet[] = "screen { color: black }\n";
      *data = static_cast<uint8_t*>(std::malloc(sizeof kSheet));
      std::memcpy(*data, kSheet, sizeof kSheet);
      // The buffer holds the terminating zero as well, but the length returned leaves it out: 24
      // for a 25-byte array.
      return static_cast<int>(sizeof kSheet - 1);
    });
    previous_ = http_set_fetch_hooks({nullptr, [](const char* uri, uint8_t** data) {
                                        const char* hash = std::strchr(uri, '#');
                                        const auto it = screens.find(hash != nullptr ? hash + 1 : "");
                                        // A negative result reports that no compiled screen has
                                        // this name, which is also what a fetch before compile()
                                        // would get.
                                        if (it == screens.end()) return -32402;
                                        *data = static_cast<uint8_t*>(std::malloc(it->second.size() + 1));
                                        std::memcpy(*data, it->second.data(), it->second.size());
                                        return static_cast<int>(it->second.size());
                                      }});
  }
  void TearDown() override {
    // The context is closed first, while the hooks and the base fixture are still in place.
    if (cx_ != nullptr) RnmClose(cx_);
    tml_free_links(&links_);
    http_set_fetch_hooks(previous_);
    PictureTest::TearDown();
  }

  // Compiles the corpus page `name`. 1 when it compiled (cacheable).
  int compile(std::string_view name) {
    for (const tml_corpus_page& page : tml_corpus_pages) {
      if (name != page.name) continue;
      // The parser works on a copy of its own, so the corpus bytes stay as they are for other
      // tests. An unknown page name ends in -1, which no test takes for a compiled page.
      std::vector<uint8_t> bytes(page.bytes, page.bytes + page.size);
      return tml_parse_tml(bytes.data(), bytes.size(), kCorpusUri, &links_, nullptr);
    }
    return -1;
  }

  // Opens the compiled screen `id` with its pictures served as stripes.
  rnm_cx* open(const std::string& id) {
    // The member is set before the null check and is what TearDown closes, so a test need not
    // close the context itself.
    cx_ = RnmInit((std::string(kCorpusUri) + "#" + id).c_str());
    if (cx_ == nullptr) return nullptr;
    // These callbacks have to be in place before RnmLoadContent, which is why open() sets them and
    // leaves loading to the test.
    get_rnm_res_cb& cb = rnm_glob->getres_cb;
    cb.retrieve_list = [](uri_list*) { return 0; };
    cb.is_cached = [](const char*, int) { return 1; };
    cb.uri2data = [](const char*, uint8_t** data) {
      // Whatever picture is asked for, the answer is the same 16 by 8 stripes, so the approved
      // pictures do not depend on image files.
      const std::vector<uint8_t> bytes = stripes(16, 8);
      *data = static_cast<uint8_t*>(std::malloc(bytes.size()));
      std::memcpy(*data, bytes.data(), bytes.size());
      return static_cast<int>(bytes.size());
    };
    return cx_;
  }

  // Compares `actual` with the approved PNG `name`; a difference leaves the
  // actual picture beside it.
  template <typename Picture, typename Decode, typename Encode>
  static ::testing::AssertionResult same_as_approved(const Picture& actual, const std::string& name, Decode decode,
                                                     Encode encode) {
    namespace fs = std::filesystem;
    const fs::path approved_path = fs::path(ZUK_RNM_GOLDEN_DIR) / (name + ".png");
    const fs::path actual_path = fs::path(ZUK_RNM_GOLDEN_DIR) / (name + ".actual.png");
    std::ifstream in(approved_path, std::ios::binary);
    // A missing approved file reads as no bytes instead of raising an error. If they decode to
    // nothing, the comparison fails and the actual picture is written, ready to be looked at.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto expected = decode(bytes);
    // Decoded pictures are compared, not files, so a PNG packed differently but with equal pixels
    // still matches.
    if (expected.has_value() && *expected == actual) {
      // A picture left by an earlier failure is removed, so an .actual.png on disk belongs to a
      // test that still differs. Removing a file that isn't there is no error.
      fs::remove(actual_path);
      return ::testing::AssertionSuccess();
    }
    const auto out = encode(actual);
    std::ofstream(actual_path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return ::testing::AssertionFailure() << "see " << actual_path;
  }

  // The display in its own colours against the approved PNG `name`.
  ::testing::AssertionResult approved(const std::string& name) {
    return zuk_test::matches_approved(zuk_test::display_picture_rgb(screen()), name);
  }

  rnm_cx* cx_ = nullptr;
  list_head links_;
  http_fetch_hooks previous_;
};

TEST_F(CorpusPageTest, TablePage) {
  ASSERT_EQ(1, compile("table"));
  // Compiling alone doesn't prove that the expected screen came out, so the map is asked for it by
  // name.
  ASSERT_EQ(1u, screens.count("receipt"));
  ASSERT_NE(nullptr, open("receipt")) << RnmErrno();
  ASSERT_EQ(0, RnmLoadContent(cx_)) << RnmErrno();
  EXPECT_EQ(nullptr, RnmRender(cx_, RNM_RENDER, nullptr));
  // The render returns null here even when all went well, so only the error number can reveal a
  // failure.
  EXPECT_EQ(0, RnmErrno());
  EXPECT_TRUE(approved("corpus_table_8550"));
}

// The print page's slip, its amount formatted by its mask, printed on the
// simulated printer of a model 8550.
TEST_F(CorpusPageTest, PrintPageIsPrinted) {
  zuk_test::PaperRoll paper;
  // The capability is added and the paper roll set up before the printer is opened and anything is
  // printed.
  terminal_info.capabilities |= HW_PRINTER;
  ASSERT_EQ(0, HmiPrinterOpen());
  ASSERT_EQ(1, compile("print"));
  ASSERT_EQ(1u, screens.count("slip"));
  ASSERT_NE(nullptr, open("slip")) << RnmErrno();
  ASSERT_EQ(0, RnmLoadContent(cx_)) << RnmErrno();
  EXPECT_EQ(nullptr, RnmRender(cx_, RNM_RENDER, nullptr));
  EXPECT_EQ(0, RnmErrno());
  // Each pixel row of the laid-out screen comes out as one raster line, blank rows included. The
  // count alone would also fit an empty slip, hence the search for a non-zero byte.
  EXPECT_EQ(static_cast<std::size_t>(cx_->screen->bottom), paper.lines.size());
  EXPECT_TRUE(std::any_of(paper.lines.begin(), paper.lines.end(), [](const zuk_test::RasterLine& line) {
    return std::any_of(line.begin(), line.end(), [](uint8_t b) { return b != 0; });
  }));
  EXPECT_EQ(0, HmiPrinterClose());
}

// The slip is black print on white paper: the paper above the text stays
// blank, ink covers a small share of it, and no text run prints as a box.
TEST_F(CorpusPageTest, PrintedSlipIsInkOnWhitePaper) {
  zuk_test::PaperRoll paper;
  terminal_info.capabilities |= HW_PRINTER;
  ASSERT_EQ(0, HmiPrinterOpen());
  ASSERT_EQ(1, compile("print"));
  ASSERT_NE(nullptr, open("slip")) << RnmErrno();
  ASSERT_EQ(0, RnmLoadContent(cx_)) << RnmErrno();
  EXPECT_EQ(nullptr, RnmRender(cx_, RNM_RENDER, nullptr));
  ASSERT_FALSE(paper.lines.empty());
  std::size_t ink = 0;
  std::size_t full_bytes = 0;
  for (const zuk_test::RasterLine& line : paper.lines)
    for (const uint8_t b : line) {
      // Each set bit is a black dot. A byte of 0xFF is eight black dots side by side, which thin
      // strokes rarely give but a filled box gives in long runs.
      ink += static_cast<std::size_t>(std::popcount(b));
      full_bytes += b == 0xFF ? 1u : 0u;
    }
  const std::size_t pixels = paper.lines.size() * paper.lines.front().size() * 8;
  EXPECT_GT(ink, 0u);
  // Multiplying avoids a rounded division: of 1000 pixels fewer than 200 may be ink. By the same
  // method fewer than one byte in twenty may be solid. A slip printed white on black would break
  // both limits.
  EXPECT_LT(ink * 5, pixels) << "more than a fifth of the slip is ink";
  EXPECT_LT(full_bytes * 20, paper.lines.size() * paper.lines.front().size()) << "solid black areas";
  EXPECT_EQ(zuk_test::raster_line(), paper.lines.front()) << "top edge";
  // The width is in pixels, eight to a byte, and the raster lines are joined in order to make the
  // rows.
  zuk_test::MonoPicture slip{static_cast<uint32_t>(paper.lines.front().size() * 8),
                             static_cast<uint32_t>(paper.lines.size()), {}};
  for (const zuk_test::RasterLine& line : paper.lines) slip.rows.insert(slip.rows.end(), line.begin(), line.end());
  EXPECT_TRUE(same_as_approved(
      slip, "corpus_print_slip", [](const std::vector<uint8_t>& b) { return zuk_test::decode_mono_png(b); },
      [](const zuk_test::MonoPicture& p) { return zuk_test::encode_mono_png(p); }));
  EXPECT_EQ(0, HmiPrinterClose());
}

}  // namespace
