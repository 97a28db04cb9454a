// The screen loader: opening an image, its walk from record to record, the
// ends of containers, sections and foreign buffers, and the element readers.
#include <gtest/gtest.h>

#include "browser/rnm/CLoader.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_readers.h"
#include "tests/browser/rnm/rnm_fixture.h"
#include "tests/browser/rnm/scr_image_builder.h"

using zuk::rnm::CLoader;

namespace {

// Assembles binary screen images and checks how CLoader walks through them. The walk alternates
// two calls: get_next_obj_type() names the record at hand, and get_bin_data() hands out its bytes
// and steps over it. Between records, get_last_block_flag() tells whether a container ends there.
// load() stores an image under "s" and opens it, and past_props() takes the first two steps so
// that a test can begin at the body. Refusals appear as null, LDR_ERROR or a negative size;
// rnm_errno in the shared rnm_glob keeps its last code until it is cleared.
class LoaderTest : public RnmTest {
 protected:
  std::unique_ptr<CLoader> load(std::vector<uint8_t> image) {
    images["s"] = std::move(image);
    return CLoader::ctor("s");
  }
  // A loader standing after the header and screen properties.
  std::unique_ptr<CLoader> past_props(std::vector<uint8_t> image) {
    auto ldr = load(std::move(image));
    if (!ldr) return nullptr;
    EXPECT_EQ(LDR_HEADER, ldr->get_next_obj_type());
    EXPECT_NE(nullptr, ldr->get_bin_data());
    EXPECT_EQ(LDR_SCREEN, ldr->get_next_obj_type());
    EXPECT_NE(nullptr, ldr->get_bin_data());
    return ldr;
  }
  // A display screen whose body is written by `body`.
  template <typename Body>
  static std::vector<uint8_t> display(Body body) {
    // The properties come before the body, and the body section is opened just before the callback
    // writes, so its first byte is the first record of the screen.
    ScrImage img(DISPLAY_SCREEN);
    img.screen_props();
    img.section(SCR_HDR_BODY);
    body(img);
    return img.done();
  }
};

// The header's length has to equal the size of the data exactly; one byte too few or too many is
// refused. The unchanged image is loaded first to show that nothing else in it is at fault.
TEST_F(LoaderTest, LengthFieldMustMatchTheData) {
  auto good = display([](ScrImage& img) { img.u8(SCR_TAG_HR).u16(1).u16(1); });
  ASSERT_NE(nullptr, load(good));
  for (const int delta : {-1, 1}) {
    auto bad = good;
    zuk::le::write16(bad, SCR_HDR_LENGTH, static_cast<uint16_t>(bad.size() + delta));
    // Cleared in each round, so that the code checked below comes from this load and not from the
    // one before.
    rnm_glob->err.rnm_errno = 0;
    EXPECT_EQ(nullptr, load(bad)) << delta;
    EXPECT_EQ(RNM_ERR_LOADER, rnm_glob->err.rnm_errno) << delta;
  }
}

TEST_F(LoaderTest, UnobtainableScreenIsRetrievedOnceThenRefused) {
  static int retrieved;
  // The counter is static so that the lambda can reach it without a capture, and it therefore
  // keeps its value if the test is repeated in one process.
  retrieved = 0;
  // The callback stores the image itself and returns 0, after which the loader has to find it
  // under the same name without asking again.
  rnm_glob->getres_cb.retrieve = [](const char* uri) {
    ++retrieved;
    images[uri] = display([](ScrImage& img) { img.u8(SCR_TAG_HR).u16(1).u16(1); });
    return 0;
  };
  EXPECT_NE(nullptr, CLoader::ctor("late"));
  EXPECT_EQ(1, retrieved);
  // A negative result means that nothing was stored; the loader gives up with its own code for a
  // failed retrieval.
  rnm_glob->getres_cb.retrieve = [](const char*) { return -1; };
  EXPECT_EQ(nullptr, CLoader::ctor("never"));
  EXPECT_EQ(RNM_ERR_RETRIEVE, rnm_glob->err.rnm_errno);
}

// An empty screen has no body to show, but settings, string templates or log records still have to
// reach the renderer. Any one of these sections yields a single LDR_EMPTY before the end; without
// them the end follows the properties at once.
TEST_F(LoaderTest, EmptyScreenReportsEmptyOnlyWithLogic) {
  struct Case {
    std::size_t field;  // 0: no section
    ldr_obj_type first;
  };
  const Case cases[] = {
      {0, LDR_EOF},
      {SCR_HDR_SETVARS, LDR_EMPTY},
      {SCR_HDR_STRTEMPLATES, LDR_EMPTY},
      {SCR_HDR_LOGRECS, LDR_EMPTY},
  };
  for (const Case& c : cases) {
    ScrImage img(EMPTY_SCREEN);
    // Opening the section gives its header field an offset, and that is what sets these cases
    // apart from the first one.
    if (c.field != 0) img.section(c.field).u16(0).str("x");
    img.screen_props();
    auto ldr = past_props(img.done());
    ASSERT_NE(nullptr, ldr);
    EXPECT_EQ(c.first, ldr->get_next_obj_type()) << c.field;
    if (c.first == LDR_EMPTY) {
      EXPECT_NE(nullptr, ldr->get_bin_data());
      EXPECT_EQ(LDR_EOF, ldr->get_next_obj_type());
    }
    // Past the end there is no record to hand out, so asking for one is an error even though the
    // walk itself ended normally.
    EXPECT_EQ(nullptr, ldr->get_bin_data());
    EXPECT_EQ(RNM_ERR_LOADER, rnm_glob->err.rnm_errno);
  }
}

TEST_F(LoaderTest, SectionsAreSizedByTheirSortedOffsets) {
  // Properties first, then log records, then settings: not the compiler's order.
  ScrImage img(DISPLAY_SCREEN);
  img.screen_props();
  // Offsets are noted before each section is opened, so that a section's expected length is the
  // distance to the next one in the image.
  const std::size_t logrecs = img.here();
  img.section(SCR_HDR_LOGRECS).u16(0).str("log");
  const std::size_t setvars = img.here();
  img.section(SCR_HDR_SETVARS).u8(0).u16(0).u8(0).vr_none().vr_text("1").str("").str("v");
  const std::size_t body = img.here();
  img.section(SCR_HDR_BODY).u8(SCR_TAG_HR).u16(1).u16(1);
  auto ldr = load(img.done());
  ASSERT_NE(nullptr, ldr);
  int len = -1;
  int offset = -1;
  ASSERT_NE(nullptr, ldr->get_logrecs_block(&len, &offset));
  // The header holds offsets without lengths. The loader has to sort them to find where a section
  // stops; taking the header's own order would pair the log records with the wrong neighbour.
  EXPECT_EQ(static_cast<int>(setvars - logrecs), len);
  EXPECT_EQ(static_cast<int>(logrecs), offset);
  ASSERT_NE(nullptr, ldr->get_setvars_block(&len, &offset));
  EXPECT_EQ(static_cast<int>(body - setvars), len);
  // A section that is not there gives null, and the length is set to 0 instead of keeping the
  // value from the call before.
  EXPECT_EQ(nullptr, ldr->get_strtemplates_block(&len, &offset));
  EXPECT_EQ(0, len);
  EXPECT_EQ(0, ldr->get_cust_scr_props_len());
}

TEST_F(LoaderTest, BlockEndingAfterItsRecordIsEmpty) {
  auto ldr = past_props(display([](ScrImage& img) {
    const std::size_t end = img.block_head();
    // END is set to the position right after the block's own record, which leaves no room for
    // children.
    img.patch16_here(end);
  }));
  ASSERT_NE(nullptr, ldr);
  EXPECT_EQ(LDR_BLOCK, ldr->get_next_obj_type());
  ASSERT_NE(nullptr, ldr->get_bin_data());
  // Each 1 closes one container, so calls have to be repeated while several end at the same place:
  // first the block, then the screen, and 0 once nothing is left open.
  EXPECT_EQ(1, ldr->get_last_block_flag());
  // The screen's own end comes next.
  EXPECT_EQ(1, ldr->get_last_block_flag());
  EXPECT_EQ(0, ldr->get_last_block_flag());
}

TEST_F(LoaderTest, BlockWithChildrenEndsAfterThem) {
  auto ldr = past_props(display([](ScrImage& img) {
    const std::size_t end = img.block_head();
    img.u8(SCR_TAG_TEXT).bytes(css_format_size).str("a");
    img.u8(SCR_TAG_HR).u16(1).u16(1);
    img.patch16_here(end);
  }));
  ASSERT_NE(nullptr, ldr);
  EXPECT_EQ(LDR_BLOCK, ldr->get_next_obj_type());
  ASSERT_NE(nullptr, ldr->get_bin_data());
  // The flag is 0 before the first child and between the two, since the position has not reached
  // END; it turns 1 after the rule.
  EXPECT_EQ(0, ldr->get_last_block_flag());
  EXPECT_EQ(LDR_TEXT, ldr->get_next_obj_type());
  const uint8_t* text = ldr->get_bin_data();
  ASSERT_NE(nullptr, text);
  // The data begins after the tag, so the packed format comes first and the characters follow it.
  EXPECT_EQ('a', text[css_format_size]);
  EXPECT_EQ(0, ldr->get_last_block_flag());
  EXPECT_EQ(LDR_HR, ldr->get_next_obj_type());
  ASSERT_NE(nullptr, ldr->get_bin_data());
  EXPECT_EQ(1, ldr->get_last_block_flag());
}

// Row counts 0 and 0xFF, which is -1 as a signed byte, are treated like one row. Multiple choice
// makes a list box even with one row.
TEST_F(LoaderTest, ListIsDropDownOnlyWithOneRowAndSingleChoice) {
  struct Case {
    uint8_t rows;
    uint8_t multiple;
    ldr_obj_type type;
  };
  const Case cases[] = {
      {1, 0, LDR_DROP_DOWN}, {0, 0, LDR_DROP_DOWN},    {2, 0, LDR_LIST},
      {1, 1, LDR_LIST},      {0xFF, 0, LDR_DROP_DOWN},
  };
  for (const Case& c : cases) {
    auto ldr = past_props(display([&](ScrImage& img) {
      img.u8(SCR_TAG_LIST)
          .u8(c.rows)
          .u8(c.multiple)
          .bytes(SCR_STYLED_PAIR_SIZE)
          .str("v")
          .str("")
          .vr_text("a");
    }));
    ASSERT_NE(nullptr, ldr);
    EXPECT_EQ(c.type, ldr->get_next_obj_type()) << int{c.rows} << " " << int{c.multiple};
    EXPECT_NE(nullptr, ldr->get_bin_data());
    EXPECT_EQ(1, rnm_glob->num_of_inputs);
    // The count is global and grows with each input record, so it goes back to 0 for the next case
    // to expect 1 again.
    rnm_glob->num_of_inputs = 0;
  }
}

// An input record of `type` whose END lies `extra` bytes after its fields.
void input_record(ScrImage& img, uint8_t type, std::size_t extra) {
  img.u8(SCR_TAG_INPUT);
  // END is known after the fields are written, so its place is reserved here and filled in last.
  const std::size_t end = img.reserve16();
  img.u8(type).u8(0).bytes(SCR_STYLED_PAIR_SIZE).u8(0).u8(0).str("v").str("");
  for (int i = 0; i < 5; ++i) img.vr_none();
  img.str("");
  // With extra 0 the input ends with its own fields; a larger value makes room inside it for a
  // record that follows.
  img.patch16(end, img.here() + extra);
}

TEST_F(LoaderTest, InputTypesAndTheirBadDataRecord) {
  struct Case {
    uint8_t type;
    ldr_obj_type obj;
  };
  const Case cases[] = {
      {INP_TEXT, LDR_INPUT},       {INP_TEXTAREA, LDR_TEXTAREA},   {INP_CHECKBOX, LDR_CHECKRADIO},
      {INP_RADIO, LDR_CHECKRADIO}, {INP_SIGNATURE, LDR_SIGNATURE},
  };
  for (const Case& c : cases) {
    auto ldr = past_props(display([&](ScrImage& img) { input_record(img, c.type, 0); }));
    ASSERT_NE(nullptr, ldr);
    EXPECT_EQ(c.obj, ldr->get_next_obj_type()) << int{c.type};
    ASSERT_NE(nullptr, ldr->get_bin_data());
    // With END right behind the fields there is no bad-data record to expect, and the loader
    // returns to reading block content.
    EXPECT_EQ(LDR_ST_BLOCK, ldr->state);
  }
  // The end past the fields: a bad-data record follows.
  auto ldr = past_props(display([](ScrImage& img) {
    // The bad-data record takes these 10 bytes: tag 1, END 2, one plain byte, an unspecified value
    // 1 and an integer value 5.
    input_record(img, INP_NUMBER, 10);
    img.u8(SCR_TAG_BADDATA).u16(static_cast<uint16_t>(img.here() + 9)).u8(3).vr_none().vr_int(2);
  }));
  ASSERT_NE(nullptr, ldr);
  EXPECT_EQ(LDR_INPUT, ldr->get_next_obj_type());
  ASSERT_NE(nullptr, ldr->get_bin_data());
  EXPECT_EQ(LDR_BADDATA, ldr->get_next_obj_type());
  const uint8_t* rec = ldr->get_bin_data();
  ASSERT_NE(nullptr, rec);
  // Unlike the other records, this one is handed out with its tag, so END lies at 1 and 2 and the
  // byte written as 3 at index 3.
  EXPECT_EQ(SCR_TAG_BADDATA, rec[0]);
  EXPECT_EQ(3, rec[3]);
  EXPECT_EQ(1, ldr->get_last_block_flag());
}

TEST_F(LoaderTest, FormPropertiesLeadToCardsOrBadData) {
  for (const bool baddata : {false, true}) {
    ScrImage img(TFORM_SCREEN);
    img.screen_props();
    img.section(SCR_HDR_KIND_PROPS);
    const std::size_t cards = img.reserve16();
    img.u16(0).u16(0);
    if (baddata) img.u8(SCR_TAG_BADDATA).u16(static_cast<uint16_t>(img.here() + 9)).u8(1).vr_none().vr_int(2);
    // The cards' offset decides the next state. Pointing right behind the form's properties it
    // leads to the cards; with a bad-data record in between, that record has to be read first.
    img.patch16_here(cards);
    img.str("mag").str("p1");
    auto ldr = past_props(img.done());
    ASSERT_NE(nullptr, ldr);
    EXPECT_EQ(LDR_TFORM, ldr->get_next_obj_type());
    ASSERT_NE(nullptr, ldr->get_bin_data());
    EXPECT_EQ(baddata ? LDR_ST_BADDATA : LDR_ST_CARDS, ldr->state);
  }
}

// A loader without an image reads records from a caller's buffer. Removing a buffer returns it to
// its starting state, and doing so with none added does no harm.
TEST_F(LoaderTest, ForeignBuffersAreReadAndLeft) {
  auto ldr = CLoader::ctor2();
  ASSERT_NE(nullptr, ldr);
  ldr->remove_buffer();
  EXPECT_EQ(nullptr, ldr->p);
  EXPECT_EQ(LDR_ST_HEADER, ldr->state);
  EXPECT_TRUE(ldr->stack.empty());

  const uint8_t rule[] = {SCR_TAG_HR, 1, 0, 1, 0};
  ASSERT_EQ(0, ldr->add_buffer(rule, sizeof rule));
  EXPECT_EQ(LDR_HR, ldr->get_next_obj_type());
  // The loader hands out a pointer into the caller's array, one byte past the tag, and makes no
  // copy; the array has to outlive the reading.
  ASSERT_EQ(rule, ldr->get_bin_data() - 1);
  EXPECT_EQ(1, ldr->get_last_block_flag());
  ldr->remove_buffer();
  EXPECT_EQ(nullptr, ldr->p);
  EXPECT_EQ(LDR_ST_HEADER, ldr->state);
}

// The end of the screen has to be noticed through get_last_block_flag(). Asking for another record
// without it fails instead of reading past the data.
TEST_F(LoaderTest, WalkPastTheEndIsRefused) {
  auto ldr = past_props(display([](ScrImage& img) { img.u8(SCR_TAG_HR).u16(1).u16(1); }));
  ASSERT_NE(nullptr, ldr);
  EXPECT_EQ(LDR_HR, ldr->get_next_obj_type());
  ASSERT_NE(nullptr, ldr->get_bin_data());
  EXPECT_EQ(LDR_ERROR, ldr->get_next_obj_type());
  EXPECT_EQ(RNM_ERR_LOADER, rnm_glob->err.rnm_errno);
  // An unknown tag the same way.
  auto other = past_props(display([](ScrImage& img) { img.u8(13); }));
  ASSERT_NE(nullptr, other);
  // The walk above left the same code behind, so it is cleared to show that the unknown tag sets
  // it again.
  rnm_glob->err.rnm_errno = 0;
  EXPECT_EQ(LDR_ERROR, other->get_next_obj_type());
  EXPECT_EQ(RNM_ERR_LOADER, rnm_glob->err.rnm_errno);
}

TEST_F(LoaderTest, ValueReferenceSizes) {
  struct Case {
    std::vector<uint8_t> bytes;
    int size;  // read and skipped; negative: refused
  };
  // Sizes include the kind byte. An opaque value adds a two-byte length, low byte first, so 2, 0
  // and two data bytes make 1 + 2 + 2 = 5. An unknown kind is refused, and so is a length of 5
  // with one byte left.
  const Case cases[] = {
      {{VALREF_OPAQUE, 0, 0}, 3},
      {{VALREF_OPAQUE, 2, 0, 0xAB, 0xCD}, 5},
      {{VALREF_INT, 1, 2, 3, 4}, 5},
      {{VALREF_STRING, 'a', 'b', 0}, 4},
      {{VALREF_UNSPECIFIED}, 1},
      {{7, 'x', 0}, RNM_ERR_LOADER},
      {{VALREF_OPAQUE, 5, 0, 1}, RNM_ERR_LOADER},
  };
  for (const Case& c : cases) {
    valref ref;
    EXPECT_EQ(c.size, read_valref(c.bytes, 0, &ref)) << int{c.bytes[0]};
    // The two functions report a refusal differently: read_valref() returns the negative code,
    // get_valref_len() returns 0.
    EXPECT_EQ(std::max(c.size, 0), get_valref_len(c.bytes, 0)) << int{c.bytes[0]};
  }
  valref opaque;
  const std::vector<uint8_t> two{VALREF_OPAQUE, 2, 0, 0xAB, 0xCD};
  ASSERT_EQ(5, read_valref(two, 0, &opaque));
  EXPECT_EQ((std::vector<uint8_t>{0xAB, 0xCD}), opaque.bytes);
}

TEST_F(LoaderTest, OperationCodesAboveTenAreRefused) {
  binary_op_data op;
  const std::vector<uint8_t> ok{10, VALREF_UNSPECIFIED, VALREF_UNSPECIFIED, 'f', 0};
  // One byte of operation, two unspecified values of one byte each, and "f" with its zero make 5;
  // 10 is the highest operation accepted.
  EXPECT_EQ(5, fill_binop(ok, 0, &op));
  EXPECT_EQ(VAROP_CONTAINS, op.op);
  EXPECT_EQ("f", op.formatter);
  const std::vector<uint8_t> bad{11, VALREF_UNSPECIFIED, VALREF_UNSPECIFIED, 0};
  EXPECT_EQ(RNM_ERR_RUNTIME, fill_binop(bad, 0, &op));
}

}  // namespace
