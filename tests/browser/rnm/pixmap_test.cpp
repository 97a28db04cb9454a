/*
 * Follows a picture from its address to a canvas: the address is resolved, its data looked up, the
 * header read and judged, and the pixels copied. The tests store pictures in the shared map
 * images, under the address they then ask for. load_header goes before load_image, since it yields
 * the size and depth that a canvas is set up with; pictures that are only judged or compared get a
 * null canvas.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "browser/rnm/CPixmap.h"
#include "browser/rnm/rnm_cx.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "tests/browser/rnm/rnm_fixture.h"

namespace {

using zuk::rnm::CPixmap;

using RnmPixmap = RnmTest;

// A row takes whole bytes: 9 pixels of 1 bit round up to 2 bytes, while 8 fill one exactly.
TEST_F(RnmPixmap, RowBytes) {
  EXPECT_EQ(2, zuk::rnm::pixbpp2bytes(9, 1));
  EXPECT_EQ(1, zuk::rnm::pixbpp2bytes(8, 1));
  EXPECT_EQ(9, zuk::rnm::pixbpp2bytes(9, 8));
  EXPECT_EQ(27, zuk::rnm::pixbpp2bytes(9, 24));
}

TEST_F(RnmPixmap, ResolvesAgainstTheOpenScreen) {
  rnm_cx cx;
  cx.uri = "http://host/dir/page.tml";
  rnm_glob->root = &cx;
  auto pix = CPixmap::ctor("pic.bmp", nullptr);
  ASSERT_NE(nullptr, pix);
  EXPECT_STREQ("http://host/dir/pic.bmp", pix->get_uri());
}

TEST_F(RnmPixmap, MissingAddressesAreQueuedOnce) {
  auto a = CPixmap::ctor("http://h/x.bmp", nullptr);
  auto b = CPixmap::ctor("http://h/x.bmp", nullptr);
  // Asking for a missing picture also queues its address. Three calls from two objects leave one
  // entry, as the queue is kept free of duplicates by address.
  EXPECT_EQ(0, a->is_cached(1));
  EXPECT_EQ(0, b->is_cached(1));
  EXPECT_EQ(0, a->is_cached(1));
  ASSERT_EQ(1u, rnm_glob->uri.size());
  EXPECT_EQ("http://h/x.bmp", rnm_glob->uri.front().uri);
  images["http://h/y.bmp"] = image(1, 1, 8, {0});
  auto c = CPixmap::ctor("http://h/y.bmp", nullptr);
  EXPECT_EQ(1, c->is_cached(1));
  EXPECT_EQ(1u, rnm_glob->uri.size());
}

TEST_F(RnmPixmap, MonochromeNineWide) {
  // Each row of 9 pixels takes 2 bytes, so the second row starts at bm[2] with 0x01.
  images["http://h/m.bmp"] = image(9, 2, 1, {0x80, 0x80, 0x01, 0x00});
  TestCanvas canvas(9, 2, 1);
  auto pix = CPixmap::ctor("http://h/m.bmp", &canvas);
  ASSERT_EQ(0, pix->load_header());
  EXPECT_EQ(9, pix->get_width());
  EXPECT_EQ(1, pix->get_bpp());
  ASSERT_EQ(0, pix->load_image());
  EXPECT_EQ(0x80, canvas.bm[0]);
  EXPECT_EQ(0x80, canvas.bm[1]);
  EXPECT_EQ(0x01, canvas.bm[2]);
}

TEST_F(RnmPixmap, RefusedPictures) {
  struct Case {
    int depth;
    color_mode mode;
    std::size_t pixels;
    int code;
  };
  // The pictures are 2 by 2, so 8 bits need 4 bytes and 24 bits need 12; 3 and 11 are one short.
  // Depth 16 has its full 8 bytes and is still refused, with the size code and not the depth code.
  const Case cases[] = {
      {8, MONOCHROME_SCR, 4, RNM_ERR_8BPP_MONO}, {16, COLOR_SCR, 8, RNM_ERR_IMAGE_SIZE},
      {4, COLOR_SCR, 4, RNM_ERR_BPP},           {0, COLOR_SCR, 4, RNM_ERR_BPP},
      {8, COLOR_SCR, 3, RNM_ERR_IMAGE_SIZE},  // shorter than its header promises
      {24, COLOR_SCR, 11, RNM_ERR_IMAGE_SIZE},
  };
  for (const Case& c : cases) {
    rnm_glob->reset();
    rnm_glob->getres_cb.uri2data = [](const char* uri, uint8_t** data) {
      const auto& bytes = images.at(uri);
      *data = static_cast<uint8_t*>(std::malloc(bytes.size()));
      std::memcpy(*data, bytes.data(), bytes.size());
      return static_cast<int>(bytes.size());
    };
    rnm_glob->c_mode = c.mode;
    // Depth 8 comes twice, so its 3-byte picture replaces the earlier one under the same address.
    const std::string uri = "http://h/p" + std::to_string(c.depth) + ".bmp";
    images[uri] = image(2, 2, c.depth, std::vector<uint8_t>(c.pixels, 1));
    auto pix = CPixmap::ctor(uri.c_str(), nullptr);
    EXPECT_EQ(c.code, pix->load_header()) << c.depth;
    EXPECT_EQ(c.code, RnmErrno());
    EXPECT_EQ(uri, rnm_glob->err.resource_uri);
  }
}

// A side beyond what the platform's 16-bit canvases hold is refused, all its
// pixels there or not.
TEST_F(RnmPixmap, SideBeyondSixteenBitsIsRefused) {
  // 40000 fits in unsigned 16 bits but is above 32767, the signed maximum, which is the limit
  // tested.
  images["http://h/wide.bmp"] = image(40000, 1, 8, std::vector<uint8_t>(40000, 1));
  images["http://h/tall.bmp"] = image(1, 40000, 8, std::vector<uint8_t>(40000, 1));
  for (const char* uri : {"http://h/wide.bmp", "http://h/tall.bmp"}) {
    auto pix = CPixmap::ctor(uri, nullptr);
    EXPECT_EQ(RNM_ERR_IMAGE_SIZE, pix->load_header()) << uri;
  }
}

TEST_F(RnmPixmap, ExtraBytesAreNotCopied) {
  // Two pixels at 8 bits need two bytes; the three nines are surplus, which load_header accepts.
  images["http://h/e.bmp"] = image(2, 1, 8, {5, 6, 9, 9, 9});
  TestCanvas canvas(2, 1, 8);
  auto pix = CPixmap::ctor("http://h/e.bmp", &canvas);
  ASSERT_EQ(0, pix->load_header());
  ASSERT_EQ(0, pix->load_image());
  EXPECT_EQ(5, canvas.at(0, 0));
  EXPECT_EQ(6, canvas.at(1, 0));
}

TEST_F(RnmPixmap, Depth34ReadsItsAlphaPlaneWhateverTheVersion) {
  // The two pixels take six colour bytes, then one alpha byte each: 0x11 and 0x22 land in acb.
  images["http://h/a.bmp"] = image(2, 1, 34, {1, 2, 3, 4, 5, 6, 0x11, 0x22}, 0x30);
  HmiCanv canvas{};
  auto pix = CPixmap::ctor("http://h/a.bmp", &canvas);
  ASSERT_EQ(0, pix->load_header());
  // The canvas can be sized only once the header is read, and must be before load_image fills it.
  ASSERT_EQ(0, HmiCanvInit(&canvas, pix->get_width(), pix->get_height(), pix->get_bpp(), 0));
  ASSERT_EQ(0, pix->load_image());
  EXPECT_EQ(1u, canvas.acActivated);
  EXPECT_EQ(6, canvas.bm[5]);
  EXPECT_EQ(0x11, canvas.acb[0]);
  EXPECT_EQ(0x22, canvas.acb[1]);
  HmiCanvFree(&canvas);
}

TEST_F(RnmPixmap, UncachedDataIsARetrieveError) {
  auto pix = CPixmap::ctor("http://h/gone.bmp", nullptr);
  EXPECT_EQ(RNM_ERR_RETRIEVE, pix->load_header());
  EXPECT_EQ(RNM_ERR_RETRIEVE, pix->load_image());
}

TEST_F(RnmPixmap, CompareWith) {
  images["http://h/1.bmp"] = image(2, 2, 8, std::vector<uint8_t>(4, 1));
  // Same 2 by 2 size as the first picture but another depth and address, so equal size alone does
  // not make a match.
  images["http://h/2.bmp"] = image(2, 2, 1, {0, 0});
  auto a = CPixmap::ctor("http://h/1.bmp", nullptr);
  auto b = CPixmap::ctor("http://h/1.bmp", nullptr);
  auto c = CPixmap::ctor("http://h/2.bmp", nullptr);
  ASSERT_EQ(0, a->load_header());
  ASSERT_EQ(0, b->load_header());
  ASSERT_EQ(0, c->load_header());
  EXPECT_EQ(1, a->compare_with(*b));
  EXPECT_EQ(0, a->compare_with(*c));
}

}  // namespace
