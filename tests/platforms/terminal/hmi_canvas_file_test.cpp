/*
 * Loads images from files into a canvas and checks what is accepted, filled up, cut off or
 * refused. Each test builds a file as bytes, a six-byte header followed by pixels, writes it into
 * the fixture's directory and reads it back through the terminal path. One canvas serves all loads
 * of a test, so a later load replaces the image of an earlier one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platforms/terminal/hmiopt/hmi_canvas.h"
#include "tests/platforms/terminal/terminal_file_fixture.h"
#include "utils/common/pw_error_codes.h"

namespace {

class ImageFile : public TerminalFileTest {
 protected:
  // The canvas is freed before the base fixture takes its surroundings down.
  void TearDown() override {
    HmiCanvFree(&canvas);
    TerminalFileTest::TearDown();
  }
  int load(const std::vector<uint8_t>& bytes) {
    write_host(root_ / "img", std::string(bytes.begin(), bytes.end()));
    return HmiFile2Canv(&canvas, "c:/img");
  }
  HmiCanv canvas{};
};

// Width and height go low byte first: 0x8000 becomes 0x00, 0x80.
std::vector<uint8_t> header(uint8_t version, uint16_t w, uint16_t h, uint8_t depth) {
  return {version, static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h),
          static_cast<uint8_t>(h >> 8), depth};
}

TEST_F(ImageFile, SizesAtTheEdge) {
  // Five bytes, one short of a header, are refused, while a bare header loads as an empty canvas.
  EXPECT_EQ(HMI_CANV_ERR_IMAGE, load({1, 2, 0, 2, 0}));
  EXPECT_EQ(nullptr, canvas.bm);
  EXPECT_EQ(0, load(header('0', 2, 2, 8)));
  EXPECT_EQ(nullptr, canvas.bm);
  EXPECT_EQ(0, canvas.w);
  EXPECT_EQ(FILEOP_ERR_PATH_NOT_FOUND, HmiFile2Canv(&canvas, "c:/none"));
}

TEST_F(ImageFile, PixelsShortLongAndBounded) {
  std::vector<uint8_t> file = header('0', 3, 2, 8);
  file.insert(file.end(), {1, 2, 3, 4});  // two bytes short
  ASSERT_EQ(0, load(file));
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 255, 255}), std::vector<uint8_t>(canvas.bm, canvas.bm + 6));
  file.insert(file.end(), {5, 6, 7, 8, 9});  // three bytes too many
  ASSERT_EQ(0, load(file));
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6}), std::vector<uint8_t>(canvas.bm, canvas.bm + 6));
  // A mono image of width 13 has rows of 2 bytes.
  std::vector<uint8_t> mono = header('0', 13, 1, 1);
  mono.insert(mono.end(), {0xAA, 0xF0});
  ASSERT_EQ(0, load(mono));
  // The width is rounded up to whole bytes, from 13 to 16.
  EXPECT_EQ(16, canvas.w);
  EXPECT_EQ(0xF0, canvas.bm[1]);
}

TEST_F(ImageFile, AlphaPlaneFromVersionOne) {
  // Two pixels of three colour bytes each come first, then one alpha byte for each pixel.
  std::vector<uint8_t> file = header('1', 2, 1, 34);
  file.insert(file.end(), {1, 1, 1, 2, 2, 2, 0x10, 0x20});
  ASSERT_EQ(0, load(file));
  ASSERT_TRUE(canvas.acActivated);
  EXPECT_EQ(0x10, canvas.acb[0]);
  EXPECT_EQ(0x20, canvas.acb[1]);
  EXPECT_EQ(2, canvas.bm[3]);
  // Version '0': no alpha bytes in the file, the plane stays opaque.
  file[0] = '0';
  ASSERT_EQ(0, load(file));
  EXPECT_EQ(255, canvas.acb[0]);
}

TEST_F(ImageFile, BadDepthOrHugeSizeRefused) {
  std::vector<uint8_t> file = header('0', 2, 2, 16);
  // A bare header can load with 0, so a pixel byte follows it.
  file.push_back(0);
  EXPECT_EQ(HMI_CANV_ERR_IMAGE, load(file));
  file = header('0', 0x8000, 1, 8);
  file.push_back(0);
  EXPECT_EQ(HMI_CANV_ERR_IMAGE, load(file));
  EXPECT_EQ(nullptr, canvas.bm);
}

}  // namespace
