// The signature channel on a model 8550 (display 240 x 240, touch screen
// 1536 x 1536), signed through the simulated touch input.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "platforms/terminal/async/sign_capt.h"
#include "tests/peripherals/peripheral/periph_fixture.h"
#include "tests/platforms/simulator/simulation/mono_png.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

constexpr int kW = 240;
constexpr int kH = 120;
// Eight pixels share a byte, so a row of 240 takes 30 bytes and the box's 120 rows take 3600.
constexpr int kImageSize = 30 * kH;

// The black pixels of a one-bit image w pixels wide.
Pixels black(const std::vector<std::uint8_t>& image, int w, int h) {
  Pixels p;
  // Rows start on a whole byte, and the leftmost pixel is the high bit: in a 240-wide image, x 10
  // is bit 0x20 of the row's second byte.
  const int row = (w + 7) / 8;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((image[static_cast<std::size_t>(y * row + x / 8)] & (0x80 >> (x % 8))) != 0) p.emplace(x, y);
  return p;
}

class SignatureChannel : public PeripheralTest {
 protected:
  void SetUp() override {
    PeripheralTest::SetUp();
    terminal(kmap15, true);
    // The sample bytes expected below rest on this resolution: 1536 units over 240 pixels make 6.4
    // units a pixel, so x 10 is sampled as 64.
    ASSERT_EQ(g_HmiTouchscreenResolutionX, 1536u);
    ASSERT_EQ(g_HmiTouchscreenResolutionY, 1536u);
    sign_capt_set_params(0, 0, kW, kH, 0);
  }

  static async_per_obj* channel() { return GetAsyncPerObjByMask(ASYNC_SIGNATURE); }

  static void start() {
    ASSERT_EQ(channel()->open(channel()), 0);
    ASSERT_EQ(channel()->req(channel()), ASYNC_PENDING);
  }

  // Feeds a press at the first point, moves through the others and a release at the last one. The
  // list must not be empty, since the release reads its last element.
  static void stroke(std::vector<std::pair<int, int>> points) {
    for (std::size_t i = 0; i < points.size(); ++i)
      sim_touch_scr_event(0, static_cast<std::int16_t>(points[i].first), static_cast<std::int16_t>(points[i].second),
                          i == 0 ? 1 : 2);
    sim_touch_scr_event(0, static_cast<std::int16_t>(points.back().first),
                        static_cast<std::int16_t>(points.back().second), 0);
  }

  // Reads the raw samples through the display interface instead of the channel, so that a test can
  // check the bytes apart from the picture drawn from them.
  static std::vector<std::uint8_t> samples() {
    std::vector<std::uint8_t> out(4096);
    std::uint32_t size = 0;
    EXPECT_EQ(hmiDrawingBoardRetrieve(get_display_channel(), 0, out.data(), static_cast<std::uint32_t>(out.size()),
                                      HMI_TOUCH_FORMAT_RAW_4, 0, &size),
              0);
    out.resize(size);
    return out;
  }

  static std::vector<std::uint8_t> take_image() {
    EXPECT_EQ(sign_capt_stop(), 0);
    // Filled with ones so that a byte the retrieval leaves untouched shows up as eight black
    // pixels and fails the comparison.
    std::vector<std::uint8_t> image(kImageSize, 0xFF);
    EXPECT_EQ(sign_capt_retrieve(image.data(), kImageSize), 0);
    return image;
  }
};

TEST_F(SignatureChannel, AStraightStroke) {
  start();
  stroke({{10, 20}, {30, 20}});
  // Four bytes a sample: x then y, low byte first, with the kind in the top bits of x. Inside the
  // box y counts from its bottom line: (10, 20) gives x 64 = 0x40 and y (120 - 20) * 6.4 = 640 =
  // 0x0280. The release adds no point, only the marker 00 80 00 00.
  const std::vector<std::uint8_t> expected = {0x40, 0xE0, 0x80, 0x02, 0xC0, 0xE0, 0x80, 0x02, 0x00, 0x80, 0x00, 0x00};
  EXPECT_EQ(samples(), expected);
  Pixels line;
  for (int x = 10; x <= 30; ++x) line.emplace(x, 20);
  EXPECT_EQ(black(take_image(), kW, kH), line);
}

TEST_F(SignatureChannel, AStrokeLeavingTheBoxEndsAtItsBorder) {
  start();
  stroke({{200, 20}, {300, 120}});
  const std::vector<std::uint8_t> s = samples();
  ASSERT_GE(s.size(), 8u);
  // The first sample lies in the box: x 1280 = 200 * 6.4, y 640 from the bottom. The second, of
  // kind 0xA0, holds the point outside in display coordinates with y from the top: 1920 = 300 *
  // 6.4 and 768 = 120 * 6.4. The line is drawn towards that point and cut at x 239, which leaves
  // 40 pixels.
  EXPECT_EQ(std::vector<std::uint8_t>(s.begin(), s.begin() + 8),
            (std::vector<std::uint8_t>{0x00, 0xE5, 0x80, 0x02, 0x80, 0xA7, 0x00, 0x03}));
  Pixels diagonal;
  for (int k = 0; k < 40; ++k) diagonal.emplace(200 + k, 20 + k);
  EXPECT_EQ(black(take_image(), kW, kH), diagonal);
}

TEST_F(SignatureChannel, StopWaitsForTheBoardsEnd) {
  start();
  stroke({{10, 20}, {15, 25}});
  EXPECT_EQ(sign_capt_stop(), 0);
  EXPECT_EQ(channel()->need_req, 1u);
  std::vector<std::uint8_t> image(kImageSize);
  ASSERT_EQ(sign_capt_retrieve(image.data(), kImageSize), 0);
  Pixels diagonal;
  for (int k = 0; k <= 5; ++k) diagonal.emplace(10 + k, 20 + k);
  EXPECT_EQ(black(image, kW, kH), diagonal);
  // Finalised: nothing more until opened again.
  async_res res{};
  // Once stopped, both calls give 0 where an open capture gives ASYNC_PENDING, yet the finished
  // picture can be fetched a second time.
  EXPECT_EQ(channel()->req(channel()), 0);
  EXPECT_EQ(channel()->get(channel(), &res), 0);
  EXPECT_EQ(sign_capt_retrieve(image.data(), kImageSize), 0);
  channel()->close(channel());
  start();
  EXPECT_EQ(channel()->get(channel(), &res), ASYNC_PENDING);
}

TEST_F(SignatureChannel, CentralWaitEndsWithSignDoneOnAFullBoard) {
  ASSERT_EQ(peripheral_init(1), 0);
  ASSERT_EQ(channel()->open(channel()), 0);
  // 8000 bytes of samples fill the board.
  pump.during_wait = [](int w) {
    if (w != 2) return;
    sim_touch_scr_event(0, 10, 10, 1);
    // With the press this makes 2001 points of four bytes, just over the 8000 the board holds, and
    // no release is sent, so only the full board can end the capture. The points run over x 10 to
    // 109 on one row again and again, hence the 100 black pixels expected.
    for (int i = 0; i < 2000; ++i) sim_touch_scr_event(0, static_cast<std::int16_t>(10 + i % 100), 10, 2);
  };
  // The board's start is no result: the engine waits again.
  async_res res = wait(ASYNC_SIGNATURE, 0);
  for (int i = 0; i < 3 && res.type == ASYNC_RES_NONE; ++i) res = wait(ASYNC_SIGNATURE, 0);
  EXPECT_EQ(res.type, ASYNC_RES_SIGN_DONE);
  std::vector<std::uint8_t> image(kImageSize);
  EXPECT_EQ(sign_capt_retrieve(image.data(), kImageSize), 0);
  EXPECT_EQ(black(image, kW, kH).size(), 100u);
  peripheral_close(1);
  channel()->close(channel());
}

TEST_F(SignatureChannel, CancelThenRequestStartsAfresh) {
  start();
  stroke({{50, 50}, {60, 50}});
  // The wait took the board's start before the cancel came.
  async_res res{};
  ASSERT_EQ(channel()->get(channel(), &res), 0);
  ASSERT_EQ(channel()->get(channel(), &res), ASYNC_PENDING);
  // Cleared by hand so that the 1 expected below can only come from the cancel.
  channel()->need_req = 0;
  ASSERT_EQ(channel()->cancel(channel()), 0);
  EXPECT_EQ(channel()->need_req, 1u);
  ASSERT_EQ(channel()->req(channel()), ASYNC_PENDING);
  stroke({{10, 20}, {15, 20}});
  // Only the second stroke may appear: a pixel between x 50 and 60 would mean that samples from
  // before the cancel survived.
  Pixels line;
  for (int x = 10; x <= 15; ++x) line.emplace(x, 20);
  EXPECT_EQ(black(take_image(), kW, kH), line);
}

TEST_F(SignatureChannel, ImageMustFitTheBuffer) {
  start();
  stroke({{10, 20}, {30, 20}});
  ASSERT_EQ(sign_capt_stop(), 0);
  std::vector<std::uint8_t> image(kImageSize);
  // One byte short is refused outright, and the refusal does not use up the capture: the next call
  // still succeeds.
  EXPECT_EQ(sign_capt_retrieve(image.data(), kImageSize - 1), ASYNC_ERR);
  EXPECT_EQ(sign_capt_retrieve(image.data(), kImageSize), 0);
}

TEST_F(SignatureChannel, BoardAlreadyTakenCannotOpen) {
  hmiTouchDrawBdConfig_t config{};
  config.wndPosition = {0, 0, 10, 10};
  config.captureMode = HMI_TOUCH_CAPTURE_DOWN_ONLY;
  std::uint32_t box = 9;
  ASSERT_EQ(hmiDrawingBoardAlloc(get_display_channel(), &config, &box), 0);
  const int users = g_display_handle.refcnt;
  EXPECT_EQ(channel()->open(channel()), ASYNC_ERR_OPEN);
  // A failed open has to give back any hold it took on the display, or the count of users would
  // grow with each attempt.
  EXPECT_EQ(g_display_handle.refcnt, users);
  EXPECT_EQ(sign_capt_stop(), ASYNC_ERR_NOT_INIT);
  ASSERT_EQ(hmiDrawingBoardDealloc(get_display_channel(), box), 0);
  EXPECT_EQ(channel()->open(channel()), 0);
}

TEST_F(SignatureChannel, TouchesOutsideTheBoxAreReported) {
  start();
  // Row 200 lies below the box, which ends at row 119, so the touch comes back as a plain touch in
  // display coordinates and not as part of a signature.
  sim_touch_scr_event(0, 100, 200, 1);
  async_res res{};
  ASSERT_EQ(channel()->get(channel(), &res), ASYNC_GET_KEEP);
  EXPECT_EQ(res.type, ASYNC_RES_TOUCH);
  EXPECT_EQ(res.data.coord.x, 100);
  EXPECT_EQ(res.data.coord.y, 200);
}

TEST_F(SignatureChannel, CloseDuringACaptureFreesTheBoard) {
  start();
  stroke({{10, 20}, {30, 20}});
  channel()->close(channel());
  // Opening fails while the board is taken, so this second start succeeds only if the close
  // released it, although the capture was never stopped.
  start();
  channel()->close(channel());
}

// The decoder alone: two strokes with a lift between, against the approved
// picture.
TEST(SignatureSamples, TwoStrokesMatchTheApprovedPicture) {
  const SignGeometry g{20, 40, 64, 32, 240, 240, 1536, 1536};
  std::vector<std::uint8_t> raw;
  const auto down = [&](int x, int y) {  // box pixels, y from the bottom
    // Scaled in whole units, rounding down: x 4 gives 25, from 25.6. The largest x here, 60, gives
    // 384 = 0x180, so its high byte stays clear of the kind bits 0xE0.
    const int X = x * 1536 / 240;
    const int Y = y * 1536 / 240;
    raw.insert(raw.end(), {static_cast<std::uint8_t>(X & 0xFF), static_cast<std::uint8_t>(0xE0 | X >> 8),
                           static_cast<std::uint8_t>(Y & 0xFF), static_cast<std::uint8_t>(Y >> 8)});
  };
  const auto lift = [&] { raw.insert(raw.end(), {0x00, 0x80, 0x00, 0x00}); };
  down(4, 6);
  down(14, 26);
  down(24, 8);
  down(30, 20);
  lift();
  down(36, 4);
  down(44, 28);
  down(60, 16);
  down(50, 2);
  lift();
  raw.push_back(0xE0);  // a trailing partial sample is ignored
  std::vector<std::uint8_t> image(sign_image_size(g.w, g.h));
  ASSERT_EQ(sign_samples_draw(raw, g, image), 0);

  const zuk_test::MonoPicture actual{64, 32, image};
  const std::filesystem::path approved = std::filesystem::path(ZUK_PERIPH_GOLDEN_DIR) / "signature_two_strokes.png";
  const std::filesystem::path actual_path = std::filesystem::path(approved).replace_extension(".actual.png");
  std::ifstream in(approved, std::ios::binary);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto expected = zuk_test::decode_mono_png(file);
  // An approved picture that is missing or cannot be decoded counts as a difference, so the drawn
  // one is then written out too.
  const bool same = expected.has_value() && *expected == actual;
  if (same) {
    // A match removes the picture left by an earlier failing run.
    std::filesystem::remove(actual_path);
  } else {
    std::ofstream out(actual_path, std::ios::binary);
    const std::vector<std::uint8_t> png = zuk_test::encode_mono_png(actual);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  EXPECT_TRUE(same) << "see " << actual_path;
}

TEST(SignatureSamples, KindsAndPartialSamples) {
  const SignGeometry g{0, 0, 16, 8, 16, 8, 16, 8};  // one unit a pixel
  // In these samples 0xE0 marks a point in the box with y from the bottom, so y 7 of 8 is row 1.
  // 0xA0 marks a point outside with y from the top, so y 1 is row 1 as well, and the line to x 20
  // stays level.
  struct Case {
    std::vector<std::uint8_t> raw;
    Pixels black;
  } cases[] = {
      {{0x01, 0xE0, 0x07, 0x00, 0x03, 0xE0, 0x07}, {{1, 1}}},           // the partial second sample is dropped
      {{0x01, 0xE0, 0x07, 0x00, 0x03, 0x80, 0x00, 0x00}, {{1, 1}}},     // a marker: no line
      {{0x01, 0xE0, 0x07, 0x00, 0x03, 0xE0, 0x07, 0x00}, {{1, 1}, {2, 1}, {3, 1}}},
      {{0x01, 0xE0, 0x07, 0x00, 0x14, 0xA0, 0x01, 0x00}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1},
                                                          {8, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1},
                                                          {14, 1}, {15, 1}}},  // out to x 20, clipped at 15
      {{0x05, 0xA0, 0x05, 0x00, 0x01, 0xE0, 0x07, 0x00}, {{1, 1}}},     // no line from a lift point
      {{0x20, 0xE0, 0x20, 0x00}, {}},                                    // outside the image
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> image(sign_image_size(g.w, g.h));
    ASSERT_EQ(sign_samples_draw(c.raw, g, image), 0);
    EXPECT_EQ(black(image, g.w, g.h), c.black) << c.raw.size();
  }
  std::vector<std::uint8_t> image(sign_image_size(16, 8));
  // A touch width of 0 gives no scale from units to pixels, and is refused even with no samples to
  // draw.
  EXPECT_EQ(sign_samples_draw({}, SignGeometry{0, 0, 16, 8, 16, 8, 0, 8}, image), ASYNC_ERR);
}

}  // namespace
