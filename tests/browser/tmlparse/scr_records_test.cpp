// Screen-kind properties and body records: written, then read back.
#include <gtest/gtest.h>

#include "browser/tmlparse/scr_body.h"
#include "browser/tmlparse/scr_header.h"
#include "browser/tmlparse/scr_table.h"
#include "tests/browser/tmlparse/scr_out_fixture.h"
#include "tests/varlib/varlib_fixture.h"

namespace {

// The tests write records through out.ps, close the image with finish() and read the same bytes
// back. The header is started first, so the first record lands at SCR_HEADER_SIZE, where the byte
// comparisons begin.
class ScrRecords : public VarlibTest {
 protected:
  void SetUp() override {
    VarlibTest::SetUp();
    ASSERT_EQ(0, scr_header_start(&out.ps));
  }
  // Starts the screen-kind properties.
  void kind() { scr_mark_section(&out.ps, SCR_HDR_KIND_PROPS); }
  // Call it after the last record and the last patch. The span covers out.buf up to the current
  // offset without copying, so it stays usable as long as the fixture and its buffer do.
  std::span<const uint8_t> finish(ScrType type) {
    scr_header_finish(&out.ps, type);
    return out.image();
  }

  ScrOut out;
};

// A value reference is a type byte and its data: 01 and a 0-ended text for a string, while a null
// format becomes the single byte 14, read back as not specified. The bytes hold no count of
// variables, so the reader has to find both without one.
TEST_F(ScrRecords, SubmitPostsVariablesWithTheirFormats) {
  const tml_valref tgt = str_ref("/post"), desc = str_ref("d"), econn = str_ref("e.tml"), fmt = str_ref("-0*");
  kind();
  std::size_t end = 0;
  ASSERT_EQ(0, scr_write_submit_head(&out.ps, &tgt, &desc, 1, 0));
  ASSERT_EQ(0, scr_write_nextsc(&out.ps, &econn, &end));
  ASSERT_EQ(0, scr_write_postvars_start(&out.ps));
  ASSERT_EQ(0, scr_write_getvar(&out.ps, "a", &fmt));
  ASSERT_EQ(0, scr_write_getvar(&out.ps, "b", nullptr));
  EXPECT_EQ(cat({{0x01}, cstr("/post"), {0x01}, cstr("d"), {0x01, 0x00}, {0x01}, cstr("e.tml"), {0x00, 0x00},
                 {0x00}, cstr("a"), {0x01}, cstr("-0*"), cstr("b"), {0x14}}),
            out.written(SCR_HEADER_SIZE));
  auto submit = scr_read_submit(finish(SUBMIT_SCREEN));
  ASSERT_TRUE(submit.ok()) << submit.error();
  EXPECT_EQ("/post", submit->tgt.text);
  EXPECT_EQ(1, submit->cache);
  EXPECT_EQ("e.tml", submit->econn.uri.text);
  ASSERT_EQ(2u, submit->postvars.size());
  EXPECT_EQ("-0*", submit->postvars[0].format.text);
  EXPECT_FALSE(submit->postvars[1].format.specified());
}

// The last argument of the head is 1 here and 0 for posted variables, and a single log name takes
// the place of the variable list. The empty desc and econn are still written, since the records
// have a fixed order.
TEST_F(ScrRecords, SubmitOfALog) {
  const tml_valref tgt = str_ref("/log"), none = str_ref("");
  kind();
  std::size_t end = 0;
  ASSERT_EQ(0, scr_write_submit_head(&out.ps, &tgt, &none, 0, 1));
  ASSERT_EQ(0, scr_write_nextsc(&out.ps, &none, &end));
  ASSERT_EQ(0, scr_write_submit_log(&out.ps, "sales"));
  auto submit = scr_read_submit(finish(SUBMIT_SCREEN));
  ASSERT_TRUE(submit.ok());
  EXPECT_EQ(SCR_SUBMIT_LOG, submit->content);
  EXPECT_EQ("sales", submit->log_name);
}

TEST_F(ScrRecords, TransactionCommands) {
  const tml_valref tgt = str_ref("/txn"), econn = str_ref("");
  kind();
  std::size_t end = 0;
  ASSERT_EQ(0, scr_write_trans_submit(&out.ps, &tgt));
  ASSERT_EQ(0, scr_write_nextsc(&out.ps, &econn, &end));
  ASSERT_EQ(0, scr_write_postvars_start(&out.ps));
  ASSERT_EQ(0, scr_write_getvar(&out.ps, "amount", nullptr));
  auto trans = scr_read_trans(finish(TRANS_SCREEN));
  ASSERT_TRUE(trans.ok()) << trans.error();
  EXPECT_EQ(SCR_TRANS_SUBMIT, trans->command);
  ASSERT_EQ(1u, trans->postvars.size());
  EXPECT_EQ("amount", trans->postvars[0].name);

  // A second buffer, as the first image is already finished. The status 255 fills its byte, FF,
  // and must read back as 255, not as -1.
  ScrOut confirm;
  ASSERT_EQ(0, scr_header_start(&confirm.ps));
  scr_mark_section(&confirm.ps, SCR_HDR_KIND_PROPS);
  ASSERT_EQ(0, scr_write_trans_confirm(&confirm.ps, 255));
  EXPECT_EQ((Bytes{SCR_TRANS_CONFIRM, 0xFF}), confirm.written(SCR_HEADER_SIZE));
  scr_header_finish(&confirm.ps, TRANS_SCREEN);
  EXPECT_EQ(255, scr_read_trans(confirm.image())->status);
}

// scr_write_call_head hands back the offset of two count bytes, filled in once the argument and
// the return value are written. After 01 and "svc" with its 0 byte come 01 00 for the numbers 1
// and 0, 01 00 for the empty password and 01 01 for the counts, so counts is SCR_HEADER_SIZE + 9.
TEST_F(ScrRecords, CallArgumentsComeBeforeReturnValues) {
  const tml_valref id = str_ref("svc"), password = str_ref(""), value = var_ref("amount");
  kind();
  std::size_t counts = 0;
  ASSERT_EQ(0, scr_write_call_head(&out.ps, &id, 1, 0, &password, &counts));
  ASSERT_EQ(0, scr_write_call_arg(&out.ps, "in", &value));
  ASSERT_EQ(0, scr_write_call_retval(&out.ps, "out", "result"));
  scr_patch8(&out.ps, counts, 1);
  scr_patch8(&out.ps, counts + 1, 1);
  EXPECT_EQ(cat({{0x01}, cstr("svc"), {0x01, 0x00, 0x01, 0x00, 0x01, 0x01}, cstr("in"), {0x09}, cstr("amount"),
                 cstr("out"), cstr("result")}),
            out.written(SCR_HEADER_SIZE));
  auto call = scr_read_call(finish(CALL_SCREEN));
  ASSERT_TRUE(call.ok());
  ASSERT_EQ(1u, call->args.size());
  // A reference made by var_ref is written with type byte 09 and carries the variable's name, not
  // its value.
  EXPECT_EQ(VALREF_VARNAME, call->args[0].value.type);
  ASSERT_EQ(1u, call->retvals.size());
  EXPECT_EQ("result", call->retvals[0].variable);
}

TEST_F(ScrRecords, FormWithBadDataAndCards) {
  const tml_valref next = str_ref("bad.tml"), two = str_ref("2");
  kind();
  std::size_t head = 0, end = 0;
  ASSERT_EQ(0, scr_write_form_head(&out.ps, &head));
  // Taken before the write, to compare with the offset the form reports and to start a second
  // cursor at the record.
  const std::size_t baddata = out.offset();
  ASSERT_EQ(0, scr_write_baddata(&out.ps, 3, &next, &two, &end));
  // Both slots get the same offset, as the bad-data record ends where the first card begins. They
  // have to be patched before that card is written, because scr_patch_here stores the current
  // offset.
  scr_patch_here(&out.ps, end);
  scr_patch_here(&out.ps, head + SCR_FORM_CARDS);
  ASSERT_EQ(0, scr_write_card(&out.ps, "icc", ""));
  ASSERT_EQ(0, scr_write_card(&out.ps, "mag", "track2"));
  auto form = scr_read_form(finish(TFORM_SCREEN));
  ASSERT_TRUE(form.ok()) << form.error();
  // value_or(0) turns a missing record into an offset that cannot match, since records start
  // behind the header.
  EXPECT_EQ(baddata, form->baddata.value_or(0));
  ASSERT_EQ(2u, form->cards.size());
  EXPECT_EQ("track2", form->cards[1].params);
  EXPECT_FALSE(form->pinentry.has_value());

  ScrCursor c(out.image(), baddata);
  auto record = scr_read_baddata(c);
  ASSERT_TRUE(record.ok());
  EXPECT_EQ(3, record->max);
  // The timeout was given as the text "2" and comes back as a number.
  EXPECT_EQ(2, record->timeout.integer);
  EXPECT_EQ(record->end, c.pos());
}

TEST_F(ScrRecords, FormWithAPinEntry) {
  kind();
  std::size_t head = 0, end = 0;
  ASSERT_EQ(0, scr_write_form_head(&out.ps, &head));
  // Patched before the record is written, so the slot holds its start. The end is patched after
  // the text that follows, so the entry spans both the prompt and that text.
  scr_patch_here(&out.ps, head + SCR_FORM_PINENTRY);
  ASSERT_EQ(0, scr_write_pinentry(&out.ps, 4, 1, "PIN:", true, &end));
  ASSERT_EQ(0, write_text(&out.ps, {}, "x", true));
  scr_patch_here(&out.ps, end);
  auto form = scr_read_form(finish(TFORM_SCREEN));
  ASSERT_TRUE(form.ok());
  ASSERT_TRUE(form->pinentry.has_value());
  EXPECT_EQ("PIN:", form->pinentry->prompt);
  EXPECT_EQ(out.offset(), form->pinentry->end);
  EXPECT_FALSE(form->baddata.has_value());
}

// A block holding an anchor, a table and the other leaf records, read back
// record by record as the loader walks them.
TEST_F(ScrRecords, BodyRecordsReadBackInOrder) {
  // Offsets that point forward are filled in late: block and table reserve their room first, while
  // anchor, row, cell and input have their end patched after their contents. An end set too early
  // would leave nested records outside.
  scr_mark_section(&out.ps, SCR_HDR_BODY);
  ScrOut& o = out;
  std::size_t block = 0, anchor = 0, table = 0, data = 0, row = 0, cell = 0, input = 0, bad = 0;
  scr_block_data bd;
  bd.width = 100;
  const tml_valref src = str_ref("logo.img"), href = str_ref("a.tml"), value = str_ref("v"), n = str_ref("n");
  ASSERT_EQ(0, scr_reserve_block(&o.ps, &block));
  ASSERT_EQ(0, write_background(&o.ps, {"bg.img", 3, 0}, false));
  ASSERT_EQ(0, scr_write_anchor(&o.ps, bd, &href, &anchor, true));
  ASSERT_EQ(0, write_text(&o.ps, {}, "go", true));
  scr_patch_here(&o.ps, anchor);
  ASSERT_EQ(0, scr_write_image(&o.ps, bd, 2, 1, &src, &src, true));
  ASSERT_EQ(0, scr_reserve_table(&o.ps, &table));
  ASSERT_EQ(0, write_background(&o.ps, {"", 0, 0}, false));
  // 0x4032 is 50 with the 0x4000 bit set, the form of a width of 50 %; it is read back unchanged.
  ASSERT_EQ(0, scr_write_table_column(&o.ps, 2, 0x4032));
  // Noted before scr_write_table_data moves the offset, because the table head filled in further
  // down needs the start of this piece.
  const std::size_t data_offset = o.offset();
  ASSERT_EQ(0, scr_write_table_data(&o.ps, &data));
  scr_patch_here(&o.ps, data + SCR_TABLE_BODY_ROWS);
  ASSERT_EQ(0, scr_write_table_row(&o.ps, 0, 255, &row));
  ASSERT_EQ(0, scr_write_table_cell(&o.ps, {}, &cell, true));
  // The cell is empty and nothing follows it in the row, so the ends of cell, row and table are
  // one offset.
  scr_patch_here(&o.ps, cell);
  scr_patch_here(&o.ps, row);
  scr_table_head th;
  th.end = static_cast<uint16_t>(o.offset());
  th.data_offset = static_cast<uint16_t>(data_offset);
  th.rules = 3;
  write_table_reserved(&o.ps, table, th, true);
  ASSERT_EQ(0, scr_write_variable(&o.ps, {}, "total", nullptr, true));
  scr_input_src in;
  in.type = INP_NUMBER;
  in.name = "n";
  in.formatter = "-0*";
  in.values[0] = {&n, VALREF_STRING, nullptr};
  in.alt = "number";
  ASSERT_EQ(0, scr_write_input(&o.ps, in, &input, true));
  ASSERT_EQ(0, scr_write_baddata(&o.ps, 1, nullptr, nullptr, &bad));
  scr_patch_here(&o.ps, bad);
  // Patched after the bad-data record, so that the record counts as part of the input. Both ends
  // hold the same offset here.
  scr_patch_here(&o.ps, input);
  ASSERT_EQ(0, scr_write_hr(&o.ps, 0xFFFF, 2));
  ASSERT_EQ(0, scr_write_button(&o.ps, INP_SUBMIT, {}, "Ok", true));
  ASSERT_EQ(0, scr_write_logview(&o.ps, 1, "sales", "lay.tml"));
  ASSERT_EQ(0, scr_write_list(&o.ps, 1, 0, {}, "v", "", &value, true));
  ASSERT_EQ(0, scr_write_pininput(&o.ps, {}, true));
  // Has to be the last write: the block takes the current offset as its end, which is compared
  // with the image size below.
  write_block_reserved(&o.ps, block, bd, true);

  const std::span<const uint8_t> image = finish(DISPLAY_SCREEN);
  // One cursor walks the whole image and is left at the next record by each reader, so the reads
  // must keep the order of the writes. A record left out here would upset the reads after it.
  ScrCursor c(image, SCR_HEADER_SIZE);
  auto b = scr_read_block(c);
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(image.size(), b->end);
  EXPECT_EQ("bg.img", b->background.address);
  EXPECT_EQ(100, b->data.width);
  auto a = scr_read_anchor(c);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ("a.tml", a->href.text);
  EXPECT_EQ("go", scr_read_text(c)->text);
  EXPECT_EQ(a->end, c.pos());
  EXPECT_EQ(2, scr_read_image(c)->align);
  auto t = scr_read_table(c);
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_EQ(1u, t->columns.size());
  EXPECT_EQ(0x4032, t->columns[0].width);
  // Reading the table takes in its background, columns and data piece too, so the cursor now
  // stands at the first row.
  EXPECT_EQ(c.pos(), t->body_rows);
  EXPECT_EQ(255, scr_read_table_row(c)->valign);
  auto tc = scr_read_table_cell(c);
  ASSERT_TRUE(tc.ok());
  EXPECT_EQ(c.pos(), tc->end);
  EXPECT_EQ(t->head.end, c.pos());
  EXPECT_EQ("total", scr_read_variable(c)->name);
  auto i = scr_read_input(c);
  ASSERT_TRUE(i.ok());
  EXPECT_EQ(INP_NUMBER, i->type);
  EXPECT_EQ("n", i->values[0].text);
  EXPECT_FALSE(i->values[4].specified());
  EXPECT_EQ("number", i->alt);
  EXPECT_LT(c.pos(), i->end);  // a bad-data record follows up to END
  EXPECT_EQ(1, scr_read_baddata(c)->max);
  EXPECT_EQ(i->end, c.pos());
  EXPECT_EQ(2, scr_read_hr(c)->height);
  EXPECT_EQ("Ok", scr_read_button(c)->caption);
  EXPECT_EQ("lay.tml", scr_read_logview(c)->layout);
  EXPECT_EQ(1, scr_read_list(c)->rows);
  EXPECT_EQ(SCR_PININPUT_TYPE, scr_read_pininput(c)->type);
  EXPECT_EQ(image.size(), c.pos());

  // A fresh cursor on the block record: a reader of another kind has to refuse it with the image
  // code instead of decoding it.
  ScrCursor wrong(image, SCR_HEADER_SIZE);
  EXPECT_EQ(SCR_ERR_BAD_IMAGE, scr_read_text(wrong).error());
}

}  // namespace
