// The image readers over damaged images: every byte changed, every length
// cut. Each reader reads or refuses with its own code, nothing may be read
// or handed out from outside the image (the sanitizers watch the reads), and
// every chain must end.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "browser/tmlparse/scr_body.h"
#include "browser/tmlparse/scr_header.h"
#include "browser/tmlparse/scr_table.h"
#include "tests/browser/tmlparse/scr_out_fixture.h"
#include "tests/browser/tmlparse/scr_reader_check.h"
#include "tests/varlib/varlib_fixture.h"

namespace {

class ScrDamaged : public VarlibTest {};

// A submit screen with every logic section, and body records after them
// (whose starts go to `records`).
Bytes logic_image(std::vector<std::size_t>* records) {
  ScrOut out;
  const tml_valref x = var_ref("x"), one = str_ref("1"), uri = str_ref("u"), fmt = str_ref("-0*");
  // The writers hand back where their NEXT and END fields sit. `at` is not patched, because every
  // chain here has one item and its NEXT stays 0.
  std::size_t at = 0, end = 0;
  EXPECT_EQ(0, scr_header_start(&out.ps));
  scr_mark_section(&out.ps, SCR_HDR_SETVARS);
  EXPECT_EQ(0, scr_write_condition(&out.ps, {SCR_OP_LESS, &x, &one, VALREF_INT, "-0*"}, &at));
  // This setting belongs to the condition written just before it, so the order of the two calls
  // matters.
  EXPECT_EQ(0, scr_write_setvar(&out.ps, {SCR_OP_PLUS, &x, &one, nullptr, "x"}, true, &end));
  scr_mark_section(&out.ps, SCR_HDR_STRTEMPLATES);
  EXPECT_EQ(0, scr_write_strtemplate(&out.ps, "t", "%1", &at, &end));
  EXPECT_EQ(0, scr_write_getvar(&out.ps, "x", &fmt));
  // END can be filled in only now that the template's getvar has been written.
  scr_patch_here(&out.ps, end);
  scr_mark_section(&out.ps, SCR_HDR_LOGRECS);
  EXPECT_EQ(0, scr_write_logrec(&out.ps, "l", &at));
  scr_mark_section(&out.ps, SCR_HDR_SCREEN_PROPS);
  EXPECT_EQ(0, scr_write_screen_props(&out.ps, {&uri, &uri, &one, &one}));
  EXPECT_EQ(0, scr_write_nextsc(&out.ps, &uri, &end));
  EXPECT_EQ(0, scr_write_variant(&out.ps, {{SCR_OP_EQUAL, &x, &one, VALREF_INT, ""}, 0, &uri, &one}, &at));
  // Has to come before the next scr_write_nextsc, which reuses `end`. That second record has no
  // variants, so its END is left at 0.
  scr_patch_here(&out.ps, end);
  EXPECT_EQ(0, scr_write_nextsc(&out.ps, &uri, &end));
  EXPECT_EQ(0, write_background(&out.ps, {"b", 0, 0}, true));
  scr_mark_section(&out.ps, SCR_HDR_KIND_PROPS);
  EXPECT_EQ(0, scr_write_submit_head(&out.ps, &uri, &uri, 0, 1));
  EXPECT_EQ(0, scr_write_nextsc(&out.ps, &uri, &end));
  EXPECT_EQ(0, scr_write_postvars_start(&out.ps));
  EXPECT_EQ(0, scr_write_getvar(&out.ps, "x", &fmt));

  scr_mark_section(&out.ps, SCR_HDR_BODY);
  std::size_t block = 0, table = 0, data = 0, row = 0, cell = 0, anchor = 0, input = 0, bad = 0;
  // Called just before each body record is written, so the readers can later be set directly on
  // its tag.
  const auto start = [&] { records->push_back(out.offset()); };
  start();
  // The block only reserves its space here. Its contents are filled in at the very end, when
  // everything nested in it has been written; the table works the same way.
  EXPECT_EQ(0, scr_reserve_block(&out.ps, &block));
  EXPECT_EQ(0, write_background(&out.ps, {"", 0, 0}, false));
  start();
  EXPECT_EQ(0, scr_reserve_table(&out.ps, &table));
  EXPECT_EQ(0, write_background(&out.ps, {"", 0, 0}, false));
  EXPECT_EQ(0, scr_write_table_column(&out.ps, 1, 10));
  scr_table_head th;
  // Taken before the table data is written, so it points at the start of that data.
  th.data_offset = static_cast<uint16_t>(out.offset());
  EXPECT_EQ(0, scr_write_table_data(&out.ps, &data));
  // The body rows start right behind the table data, with no other rows before them.
  scr_patch_here(&out.ps, data + SCR_TABLE_BODY_ROWS);
  EXPECT_EQ(0, scr_write_table_row(&out.ps, 0, 0, &row));
  EXPECT_EQ(0, scr_write_table_cell(&out.ps, {}, &cell, true));
  start();
  EXPECT_EQ(0, scr_write_anchor(&out.ps, {}, &uri, &anchor, true));
  start();
  EXPECT_EQ(0, write_text(&out.ps, {}, "a", true));
  // Anchor, cell, row and table all close at the same offset, because nothing is written between
  // these lines.
  scr_patch_here(&out.ps, anchor);
  scr_patch_here(&out.ps, cell);
  scr_patch_here(&out.ps, row);
  th.end = static_cast<uint16_t>(out.offset());
  write_table_reserved(&out.ps, table, th, true);
  start();
  scr_input_src in;
  in.values[1] = {&one, VALREF_INT, nullptr};
  EXPECT_EQ(0, scr_write_input(&out.ps, in, &input, true));
  start();
  EXPECT_EQ(0, scr_write_baddata(&out.ps, 1, &uri, &one, &bad));
  // The bad-data record is nested in the input and is the last thing in it, so both end here.
  scr_patch_here(&out.ps, bad);
  scr_patch_here(&out.ps, input);
  start();
  EXPECT_EQ(0, scr_write_list(&out.ps, 2, 1, {}, "v", "", &uri, true));
  write_block_reserved(&out.ps, block, {}, true);
  // The type has to fit the submit head written in the kind section, which the test reads back
  // with scr_read_submit.
  scr_header_finish(&out.ps, SUBMIT_SCREEN);
  return out.written();
}

// What the readers make of `image`, reading records at `positions`.
std::string check_readers(std::span<const uint8_t> image, std::span<const std::size_t> positions) {
  // Reads the sections first and then a record at each position. The fault stays empty when no
  // check failed.
  ScrReaderCheck check(image);
  check.sections();
  for (std::size_t pos : positions) check.records_at(pos);
  return check.fault();
}

TEST_F(ScrDamaged, ReadersStayInsideDamagedImages) {
  std::vector<std::size_t> records;
  const Bytes image = logic_image(&records);
  // The undamaged image must read in full first; otherwise the readers might refuse every damaged
  // copy for a reason that has nothing to do with the damage.
  ASSERT_TRUE(scr_read_submit(image).ok());
  ASSERT_TRUE(scr_read_settings(image).ok());
  ScrCursor body(image, records.front());
  ASSERT_TRUE(scr_read_block(body).ok());
  ASSERT_EQ("", check_readers(image, records));
  for (std::size_t i = 0; i < image.size(); ++i) {
    // Each value goes into a fresh copy, so at most one byte is wrong at a time. Where the byte
    // already had that value, the image is simply intact.
    for (const uint8_t v : {0x00, 0x01, 0x09, 0x14, 0xFF}) {
      Bytes damaged = image;
      damaged[i] = v;
      ASSERT_EQ("", check_readers(damaged, records)) << "byte " << i << " set to " << int{v};
    }
    // Cut short, with the stored length made to match.
    Bytes cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(i));
    // With the length corrected, the readers cannot refuse the image for its length alone and have
    // to notice the missing bytes themselves. Below 18 bytes there is no complete header to
    // correct.
    if (cut.size() >= SCR_HEADER_SIZE) zuk::le::write16(cut, SCR_HDR_LENGTH, static_cast<uint16_t>(cut.size()));
    // One more position than there are bytes: a cut to 20 bytes is read from 0 to 20, so a reader
    // is also started right at the end, and an empty image is tried at 0.
    std::vector<std::size_t> every(cut.size() + 1);
    std::iota(every.begin(), every.end(), std::size_t{0});
    ASSERT_EQ("", check_readers(cut, every)) << "cut to " << i << " bytes";
  }
}

}  // namespace
