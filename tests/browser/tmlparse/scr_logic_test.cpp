/*
 * Writes settings, templates, log references and next-screen records into an image, compares the
 * bytes with offsets counted by hand, and reads them back with the image readers. A record is
 * first written with its links at 0; the writer returns where the link field sits, and the test
 * patches it with the current offset once the linked place is reached. Chained sections are marked
 * in the header and read after finish(), while next-screen records are read by a cursor set
 * directly on them.
 */
#include <gtest/gtest.h>

#include "browser/tmlparse/scr_header.h"
#include "browser/tmlparse/scr_logic.h"
#include "tests/browser/tmlparse/scr_out_fixture.h"
#include "tests/varlib/varlib_fixture.h"

namespace {

// An image whose header is written and whose sections start at offset 18.
class ScrLogic : public VarlibTest {
 protected:
  void SetUp() override {
    VarlibTest::SetUp();
    // The header has to come first, because the links are offsets from the start of the image and
    // the tests count on the first record being at 18.
    ASSERT_EQ(0, scr_header_start(&out.ps));
  }
  // The image completed as an empty screen.
  std::span<const uint8_t> finish() {
    // Call it when the last record has been written. The span it returns points into `out`, so a
    // test that wants to change bytes copies them first.
    scr_header_finish(&out.ps, EMPTY_SCREEN);
    return out.image();
  }

  ScrOut out;
};

TEST_F(ScrLogic, SettingsAndConditionsAreChained) {
  const tml_valref x = var_ref("x"), one = str_ref("1"), five = str_ref("5"), ok = str_ref("ok");
  // Puts the section's start into the header, which is how scr_read_settings finds the first item.
  scr_mark_section(&out.ps, SCR_HDR_SETVARS);
  std::size_t next = 0, cond_next = 0, nested_next = 0;
  ASSERT_EQ(0, scr_write_setvar(&out.ps, {SCR_OP_PLUS, &x, &one, nullptr, "x"}, false, &next));
  // The setting takes 13 bytes, so its NEXT becomes 18 + 13 = 31, or 0x1F. The condition is the
  // last item and keeps a NEXT of 0.
  scr_patch_here(&out.ps, next);  // a condition follows
  ASSERT_EQ(0, scr_write_condition(&out.ps, {SCR_OP_EQUAL, &x, &five, VALREF_INT, "-0*"}, &cond_next));
  // The true makes this a nested setting, which is written without the leading byte that tells a
  // setting from a condition; hence 11 bytes that start directly with NEXT.
  ASSERT_EQ(0, scr_write_setvar(&out.ps, {SCR_OP_SET, &ok, nullptr, nullptr, "y"}, true, &nested_next));

  const Bytes expected = cat({
      // offset 18: setting x = x plus "1"
      {0x00, 0x1F, 0x00, 0x01, 0x09, 'x', 0x00, 0x01, '1', 0x00, 0x00, 'x', 0x00},
      // offset 31: condition x equal 5, compared as integers with "-0*"
      {0x01, 0x00, 0x00, 0x06, 0x09, 'x', 0x00, 0x00, 0x05, 0x00, 0x00, 0x00}, cstr("-0*"),
      // offset 47: its one setting y = "ok"
      {0x00, 0x00, 0x00, 0x01, 'o', 'k', 0x00, 0x14, 0x00, 'y', 0x00},
  });
  EXPECT_EQ(expected, out.written(SCR_HEADER_SIZE));

  auto items = scr_read_settings(finish());
  ASSERT_TRUE(items.ok()) << items.error();
  ASSERT_EQ(2u, items->size());
  EXPECT_EQ(SCR_ITEM_SETVAR, (*items)[0].kind);
  EXPECT_EQ(SCR_OP_PLUS, (*items)[0].bop.op);
  EXPECT_EQ("x", (*items)[0].bop.lo.text);
  EXPECT_EQ("1", (*items)[0].bop.ro.text);
  EXPECT_EQ("x", (*items)[0].target);
  const scr_setting_view& cond = (*items)[1];
  EXPECT_EQ(SCR_ITEM_CONDITION, cond.kind);
  EXPECT_EQ(VALREF_INT, cond.bop.ro.type);
  // The constant was given as the text "5" but is stored as a four-byte integer, because the
  // condition compares integers. The "1" of the setting above stays text.
  EXPECT_EQ(5, cond.bop.ro.integer);
  EXPECT_EQ("-0*", cond.bop.formatter);
  // The nested setting hangs under its condition and is not counted among the two top-level items.
  ASSERT_EQ(1u, cond.nested.size());
  EXPECT_EQ("y", cond.nested[0].target);
  // A plain assignment has one operand. The missing one is stored as the single byte 0x14 and
  // reads back as unspecified.
  EXPECT_FALSE(cond.nested[0].bop.ro.specified());
}

TEST_F(ScrLogic, TemplatesEndAfterTheirGetvars) {
  const tml_valref int_format = str_ref("-0*");
  scr_mark_section(&out.ps, SCR_HDR_STRTEMPLATES);
  std::size_t next = 0, end = 0, next2 = 0, end2 = 0;
  ASSERT_EQ(0, scr_write_strtemplate(&out.ps, "t", "%1", &next, &end));
  ASSERT_EQ(0, scr_write_getvar(&out.ps, "n", &int_format));
  // END and NEXT get the same offset, 18 + 16 = 34, because the second template follows directly
  // on the first one's getvar.
  scr_patch_here(&out.ps, end);
  scr_patch_here(&out.ps, next);
  ASSERT_EQ(0, scr_write_strtemplate(&out.ps, "u", "", &next2, &end2));
  ASSERT_EQ(0, scr_write_getvar(&out.ps, "m", nullptr));
  // The last template keeps NEXT at 0 but still needs its END: the getvars carry no count, so END
  // alone tells the reader where they stop.
  scr_patch_here(&out.ps, end2);

  const Bytes expected = cat({
      {0x22, 0x00, 0x22, 0x00}, cstr("t"), cstr("%1"), cstr("n"), {0x01}, cstr("-0*"),  // 18 to 34
      {0x00, 0x00, 0x2C, 0x00}, cstr("u"), cstr(""), cstr("m"), {0x14},                 // 34 to 44
  });
  EXPECT_EQ(expected, out.written(SCR_HEADER_SIZE));

  auto templates = scr_read_strtemplates(finish());
  ASSERT_TRUE(templates.ok()) << templates.error();
  ASSERT_EQ(2u, templates->size());
  EXPECT_EQ("t", (*templates)[0].target);
  EXPECT_EQ("%1", (*templates)[0].text);
  ASSERT_EQ(1u, (*templates)[0].getvars.size());
  EXPECT_EQ("-0*", (*templates)[0].getvars[0].format.text);
  ASSERT_EQ(1u, (*templates)[1].getvars.size());
  EXPECT_EQ("m", (*templates)[1].getvars[0].name);
  EXPECT_FALSE((*templates)[1].getvars[0].format.specified());
}

TEST_F(ScrLogic, LogRecordReferencesAreChained) {
  scr_mark_section(&out.ps, SCR_HDR_LOGRECS);
  std::size_t next = 0, last = 0;
  ASSERT_EQ(0, scr_write_logrec(&out.ps, "a", &next));
  scr_patch_here(&out.ps, next);
  ASSERT_EQ(0, scr_write_logrec(&out.ps, "b", &last));
  // The first record is 4 bytes long, so its NEXT is 18 + 4 = 22, or 0x16; the zero NEXT of the
  // second ends the chain.
  EXPECT_EQ((Bytes{0x16, 0x00, 'a', 0x00, 0x00, 0x00, 'b', 0x00}), out.written(SCR_HEADER_SIZE));
  auto logs = scr_read_logrecs(finish());
  ASSERT_TRUE(logs.ok());
  ASSERT_EQ(2u, logs->size());
  EXPECT_EQ("b", (*logs)[1].name);
}

TEST_F(ScrLogic, ThreeVariantsPointAtEachOtherAndEndTheRecord) {
  const tml_valref uri = str_ref("s2"), k = str_ref("k"), t = str_ref("t"), c = str_ref("c");
  const tml_valref thirty = str_ref("30"), n = var_ref("n"), ten = str_ref("10");
  std::size_t end = 0, next1 = 0, next2 = 0, next3 = 0;
  ASSERT_EQ(0, scr_write_nextsc(&out.ps, &uri, &end));
  // No operands, so both are stored as 0x14. The key takes four bytes, and the missing time-out is
  // again a 0x14.
  ASSERT_EQ(0, scr_write_variant(&out.ps, {{SCR_OP_EQUAL, nullptr, nullptr, VALREF_STRING, ""}, 0x0D, &k, nullptr},
                                 &next1));
  scr_patch_here(&out.ps, next1);
  // Key 0 with a time-out. The text "30" is stored as the integer 30, or 0x1E, which makes this
  // variant four bytes longer than the one before.
  ASSERT_EQ(0, scr_write_variant(&out.ps, {{SCR_OP_EQUAL, nullptr, nullptr, VALREF_STRING, ""}, 0, &t, &thirty},
                                 &next2));
  scr_patch_here(&out.ps, next2);
  ASSERT_EQ(0, scr_write_variant(&out.ps, {{SCR_OP_LESS, &n, &ten, VALREF_INT, "-0*"}, 0, &c, nullptr}, &next3));
  // This patches the END of the whole next-screen record, not a link between variants. The third
  // variant's NEXT is left at 0 and so closes the chain.
  scr_patch_here(&out.ps, end);

  // The record head takes 6 bytes and the variants 14, 18 and 23, so they start at 24, 38 and 56,
  // and END is 79, or 0x4F.
  const Bytes expected = cat({
      {0x01, 's', '2', 0x00, 0x4F, 0x00},                                                   // 18: address, END
      {0x26, 0x00, 0x06, 0x14, 0x14, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x01, 'k', 0x00, 0x14},  // 24: key variant
      {0x38, 0x00, 0x06, 0x14, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 't', 0x00,         // 38: time-out
       0x00, 0x1E, 0x00, 0x00, 0x00},
      {0x00, 0x00, 0x08, 0x09, 'n', 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00}, cstr("-0*"),       // 56: n < 10
      {0x00, 0x00, 0x00, 0x00, 0x01, 'c', 0x00, 0x14},                                      // to 79
  });
  EXPECT_EQ(expected, out.written(SCR_HEADER_SIZE));

  ScrCursor cursor(out.image(), SCR_HEADER_SIZE);
  auto record = scr_read_nextsc(cursor);
  ASSERT_TRUE(record.ok()) << record.error();
  EXPECT_EQ("s2", record->uri.text);
  EXPECT_EQ(79, record->end);
  ASSERT_EQ(3u, record->variants.size());
  EXPECT_EQ(0x0Du, record->variants[0].key);
  EXPECT_EQ(30, record->variants[1].timeout.integer);
  EXPECT_EQ(SCR_OP_LESS, record->variants[2].bop.op);
  // The reader leaves the cursor behind the last variant, so whatever follows the record can be
  // read next.
  EXPECT_EQ(out.offset(), cursor.pos());
}

TEST_F(ScrLogic, ANextScreenWithoutVariantsKeepsEndZero) {
  const tml_valref uri = str_ref("a.tml");
  std::size_t end = 0;
  ASSERT_EQ(0, scr_write_nextsc(&out.ps, &uri, &end));
  // END is not patched here, and 0 is how the reader knows that no variants follow.
  EXPECT_EQ(cat({{0x01}, cstr("a.tml"), {0x00, 0x00}}), out.written(SCR_HEADER_SIZE));
  ScrCursor cursor(out.image(), SCR_HEADER_SIZE);
  auto record = scr_read_nextsc(cursor);
  ASSERT_TRUE(record.ok());
  EXPECT_TRUE(record->variants.empty());
}

TEST_F(ScrLogic, ReadersRefuseBadOperationsAndBackwardChains) {
  const tml_valref a = str_ref("a");
  scr_mark_section(&out.ps, SCR_HDR_SETVARS);
  std::size_t next = 0;
  ASSERT_EQ(0, scr_write_setvar(&out.ps, {SCR_OP_SET, &a, nullptr, nullptr, "v"}, false, &next));
  const std::span<const uint8_t> done = finish();
  // Each damage below is done to a copy of this one valid image, so no case affects another.
  const Bytes image(done.begin(), done.end());

  Bytes bad_op = image;
  // Byte 3 of a setting, behind its kind byte and the two of NEXT, holds the operation; 11 is not
  // one the reader accepts.
  bad_op[SCR_HEADER_SIZE + 3] = 11;
  EXPECT_EQ(SCR_ERR_BAD_OPERATION, scr_read_settings(bad_op).error());

  Bytes loop = image;  // NEXT pointing at the item itself
  // An item that names itself as the next one would keep the reader going round for ever, so a
  // NEXT that does not lead forward is refused.
  loop[SCR_HEADER_SIZE + 1] = SCR_HEADER_SIZE;
  EXPECT_EQ(SCR_ERR_BAD_IMAGE, scr_read_settings(loop).error());

  // Only the last byte is gone, but the length in the header still counts it, and that mismatch is
  // enough for a refusal.
  Bytes cut(image.begin(), image.end() - 1);  // stored length no longer matches
  EXPECT_EQ(SCR_ERR_BAD_IMAGE, scr_read_settings(cut).error());
}

}  // namespace
