/*
 * Runs scr_build_image with callbacks that play the compiler, and checks that a screen too big for
 * the first buffer is compiled again in a larger one. The fixture's build() notes on each pass
 * where reading began and how large the buffer was, then writes a body of the wanted size; those
 * notes tell one pass from two. The other tests cover failures returned by the callback, the exact
 * bytes of a screen with only a next screen, and section ends worked out from the header offsets.
 */
#include <gtest/gtest.h>

#include <vector>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/scr_build.h"
#include "browser/tmlparse/scr_header.h"
#include "browser/tmlparse/scr_props.h"
#include "tests/browser/tmlparse/scr_out_fixture.h"
#include "tests/varlib/varlib_fixture.h"

namespace {

class ScrBuild : public VarlibTest {
 protected:
  void SetUp() override {
    VarlibTest::SetUp();
    document.assign(16, 0);
    bxml_reset();
    parser_init(&ps, document.data(), document.size(), nullptr);
    // Starting at 4 rather than 0 lets the tests tell a return to the screen's start from a return
    // to the document's start.
    ps.p = document.data() + 4;  // the screen's start tag
  }

  // Builds a screen whose body is `body` bytes of filler, reading one byte of
  // the document per pass; records the sizes of the buffers it was given.
  zuk::Result<std::vector<uint8_t>> build(std::size_t body) {
    // scr_build_image calls this once per buffer it tries, so the two vectors get one entry per
    // pass.
    return scr_build_image(&ps, [this, body](tml_parser_state* state) {
      starts.push_back(state->p - document.data());
      buffers.push_back(static_cast<std::size_t>(state->buf_limit - state->buf_start));
      state->p += 3;  // the compiler reads on
      // The body offset is taken from the current output position, so the section is marked before
      // its first byte is written.
      scr_mark_section(state, SCR_HDR_BODY);
      const std::vector<uint8_t> chunk(1000, 0x41);
      for (std::size_t left = body; left > 0;) {
        const std::size_t n = std::min(left, chunk.size());
        // A chunk that does not fit makes this fail, and handing the code straight back is what
        // lets scr_build_image move on to the larger buffer.
        if (const int rc = scr_put_bytes(state, {chunk.data(), n})) return rc;
        left -= n;
      }
      // On success the callback returns the screen's type, which ends up in the header; a failure
      // code takes its place otherwise.
      return static_cast<int>(DISPLAY_SCREEN);
    });
  }

  std::vector<uint8_t> document;
  tml_parser_state ps{};
  std::vector<std::ptrdiff_t> starts;
  std::vector<std::size_t> buffers;
};

TEST_F(ScrBuild, AScreenThatFitsIsBuiltOnce) {
  // 32767 - 18 = 32749 bytes of body, the largest that still gets by with one pass.
  auto image = build(32767 - SCR_HEADER_SIZE);  // the first buffer, less the byte kept free
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(std::vector<std::size_t>{SCR_FIRST_BUFFER}, buffers);
  EXPECT_EQ(32767u, image->size());
  auto header = scr_read_header(*image);
  ASSERT_TRUE(header.ok());
  EXPECT_EQ(DISPLAY_SCREEN, header->type);
  EXPECT_EQ(SCR_HEADER_SIZE, header->body);
  EXPECT_EQ(0, (*image)[4]);
  EXPECT_EQ(nullptr, ps.buf_start);  // the caller's output buffer is back
}

TEST_F(ScrBuild, ABiggerScreenIsCompiledAgainFromItsStart) {
  // With the header this makes 40018 bytes: too many for the first buffer, well within the second.
  auto image = build(40000);
  ASSERT_TRUE(image.ok());
  EXPECT_EQ((std::vector<std::size_t>{SCR_FIRST_BUFFER, SCR_LAST_BUFFER}), buffers);
  // Both passes begin at 4 although the first one had read on, so the read position is put back
  // before the second.
  EXPECT_EQ((std::vector<std::ptrdiff_t>{4, 4}), starts);
  EXPECT_EQ(40000 + SCR_HEADER_SIZE, image->size());
  EXPECT_TRUE(scr_read_header(*image).ok());
}

TEST_F(ScrBuild, TheLargestImageHas65535Bytes) {
  // 65535 is also the largest value the header's 16-bit length field can hold.
  auto image = build(SCR_MAX_IMAGE - SCR_HEADER_SIZE);
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(SCR_MAX_IMAGE, image->size());
  EXPECT_EQ(0xFFFF, zuk::le::read16(*image, SCR_HDR_LENGTH));
}

TEST_F(ScrBuild, AScreenBeyond64KiBIsTooBig) {
  // One byte more makes 65536, which fails in the last buffer too.
  auto image = build(SCR_MAX_IMAGE - SCR_HEADER_SIZE + 1);
  EXPECT_EQ(BXML_ERR_SCREEN_TOO_BIG, image.error());
  EXPECT_EQ((std::vector<std::size_t>{SCR_FIRST_BUFFER, SCR_LAST_BUFFER}), buffers);  // no third try
}

TEST_F(ScrBuild, OtherFailuresAreReturnedWhereTheyStopped) {
  auto image = scr_build_image(&ps, [](tml_parser_state* state) {
    state->p += 2;
    return BXML_ERR_SCHEME;
  });
  EXPECT_EQ(BXML_ERR_SCHEME, image.error());
  // Reading started at 4 and the callback moved on by 2. Unlike a screen that outgrew its buffer,
  // this failure does not put the position back.
  EXPECT_EQ(document.data() + 6, ps.p);
  // 8 is not a screen type, so it is refused as a runtime error instead of being stored in the
  // header.
  EXPECT_EQ(BXML_ERR_RUNTIME, scr_build_image(&ps, [](tml_parser_state*) { return 8; }).error());
}

// A screen with only a next screen: type 0, the properties, no kind or body.
TEST_F(ScrBuild, AScreenWithOnlyANextScreenIsEmpty) {
  const tml_valref empty = str_ref(""), zero = str_ref("0"), next = str_ref("b.tml");
  auto image = scr_build_image(&ps, [&](tml_parser_state* state) {
    scr_mark_section(state, SCR_HDR_SCREEN_PROPS);
    std::size_t end = 0;
    int rc = scr_write_screen_props(state, {&empty, &empty, &zero, &zero});
    if (rc == 0) rc = scr_write_nextsc(state, &next, &end);
    // The empty address stands for the error screen, which is written even when there is none.
    if (rc == 0) rc = scr_write_nextsc(state, &empty, &end);
    if (rc == 0) rc = write_background(state, {"", 0, 0}, true);
    return rc == 0 ? static_cast<int>(EMPTY_SCREEN) : rc;
  });
  ASSERT_TRUE(image.ok());
  // The length 0x31 is 49: 18 bytes of header, 15 of properties, 9 for the next screen, 4 for the
  // error screen and 3 for the background. The properties start at 0x12, right behind the header.
  const Bytes expected = cat({
      {0x00, 0x00, 0x31, 0x00, 0x00, 0x00, 0x12, 0x00}, Bytes(10, 0x00),  // header
      {0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
      {0x01}, cstr("b.tml"), {0x00, 0x00},  // next screen
      {0x01, 0x00, 0x00, 0x00},             // error screen
      {0x00, 0x00, 0x00},                   // background
  });
  EXPECT_EQ(expected, *image);
  auto props = scr_read_screen_props(*image);
  ASSERT_TRUE(props.ok());
  EXPECT_EQ("b.tml", props->next.uri.text);
  // The text "0" was compiled to an integer reference, not kept as a string.
  EXPECT_EQ(VALREF_INT, props->beep.type);
  EXPECT_EQ(0, scr_section_end(*image, SCR_HDR_KIND_PROPS));
}

TEST(ScrSections, SizesComeFromTheSortedOffsets) {
  // Body at 18, settings at 30, screen properties at 25, length 40.
  Bytes image(40, 0);
  zuk::le::write16(image, SCR_HDR_LENGTH, 40);
  zuk::le::write16(image, SCR_HDR_BODY, 18);
  zuk::le::write16(image, SCR_HDR_SETVARS, 30);
  zuk::le::write16(image, SCR_HDR_SCREEN_PROPS, 25);
  // A section ends where the next higher offset begins, whatever the order of the header fields.
  // Sorted, the offsets are 18, 25 and 30, then the length 40, so the body ends at 25 and the
  // settings, which come last, at 40.
  EXPECT_EQ(25u, scr_section_end(image, SCR_HDR_BODY));
  EXPECT_EQ(30u, scr_section_end(image, SCR_HDR_SCREEN_PROPS));
  EXPECT_EQ(40u, scr_section_end(image, SCR_HDR_SETVARS));
  // A section that is not in the image has offset 0, and its end is given as 0 as well.
  EXPECT_EQ(0u, scr_section_end(image, SCR_HDR_LOGRECS));
  EXPECT_TRUE(scr_read_header(image).ok());
  image[SCR_HDR_TYPE] = 8;
  EXPECT_EQ(SCR_ERR_BAD_IMAGE, scr_read_header(image).error());
}

}  // namespace
