/*
 * Tests the base64 and hex codecs and the release of a buffer holder. Text goes through encoder
 * and decoder with targets of various sizes, and base64 is also compared with OpenSSL on random
 * data. The encoders return the characters written including the terminating NUL, or 0 if there is
 * no input or no room at all. The decoders return the number of bytes, or -1 for malformed text. A
 * target that is too small cuts the result and is not an error.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/utils/common/text_bytes.h"
#include "utils/common/base64.h"
#include "utils/common/buffer_holder.h"
#include "utils/common/hex_codec.h"

namespace {

using common_test::bytes;

struct Encoded {
  std::size_t rc;
  std::string text;
};

Encoded b64(std::string_view src, std::size_t trg_size) {
  // The filler makes a missing terminator visible, since the text is read back as a C string. With
  // no target or a result of 0 nothing was terminated, so the text is not read.
  std::vector<char> trg(trg_size, 'x');
  const std::size_t rc = base64_encode(bytes(src), trg);
  return {rc, trg_size && rc ? std::string(trg.data()) : std::string()};
}

struct Decoded {
  int rc;
  std::string data;
};

Decoded unb64(std::string_view text, std::size_t bin_size = 64) {
  std::vector<std::uint8_t> bin(bin_size);
  const int rc = base64_decode(text, bin);
  // Both -1 and 0 leave the data empty, so tests tell them apart by rc.
  return {rc, rc > 0 ? std::string(bin.begin(), bin.begin() + rc) : std::string()};
}

TEST(Base64, Rfc4648Vectors) {
  const std::pair<std::string_view, std::string_view> vectors[] = {
      {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [bin, text] : vectors) {
    EXPECT_EQ(base64_size(bin.size()), text.size() + 1);
    const Encoded e = b64(bin, base64_size(bin.size()));
    EXPECT_EQ(e.text, text);
    EXPECT_EQ(e.rc, text.size() + 1);
    EXPECT_EQ(base64_decoded_size(text), bin.size()) << text;
    const Decoded d = unb64(text);
    EXPECT_EQ(d.rc, static_cast<int>(bin.size())) << text;
    EXPECT_EQ(d.data, bin);
  }
  EXPECT_EQ(base64_size(0), 1u);
  EXPECT_EQ(b64("", 10).rc, 0u);
  EXPECT_EQ(unb64("").rc, 0);
}

TEST(Base64, AgreesWithOpenSslOnRandomData) {
  std::mt19937 rng(7);
  for (std::size_t len = 1; len <= 200; ++len) {
    std::vector<std::uint8_t> src(len);
    for (auto& b : src) b = static_cast<std::uint8_t>(rng());
    std::vector<char> ours(base64_size(len));
    std::vector<unsigned char> ref(base64_size(len));
    ASSERT_EQ(base64_encode(src, ours), ours.size());
    // EVP_EncodeBlock returns its length without the NUL it appends, while base64_encode counts
    // it. For len 4 that is 6 / 3 * 4 = 8 against 9.
    ASSERT_EQ(EVP_EncodeBlock(ref.data(), src.data(), static_cast<int>(len)), static_cast<int>(len + 2) / 3 * 4);
    ASSERT_STREQ(ours.data(), reinterpret_cast<const char*>(ref.data()));
    std::vector<std::uint8_t> back(len);
    ASSERT_EQ(base64_decode(ours.data(), back), static_cast<int>(len));
    ASSERT_EQ(back, src);
  }
}

TEST(Base64, SmallTargetIsCutAndTerminated) {
  EXPECT_EQ(b64("abc", 5).text, "YWJj");
  EXPECT_EQ(b64("abc", 5).rc, 5u);
  // Four characters hold three symbols and the NUL, so the cut may fall inside a group of four.
  EXPECT_EQ(b64("abc", 4).text, "YWJ");
  EXPECT_EQ(b64("abc", 4).rc, 4u);
  EXPECT_EQ(b64("abc", 1).text, "");
  EXPECT_EQ(b64("abc", 1).rc, 1u);
  EXPECT_EQ(b64("abc", 0).rc, 0u);
  // Twenty bytes make seven groups of three, the last one padded: 7 * 4 = 28 characters, 29 with
  // the NUL.
  const Encoded twenty = b64(std::string(20, '\x5a'), 64);
  EXPECT_EQ(twenty.text.size(), 28u);
  EXPECT_EQ(twenty.rc, 29u);
}

TEST(Base64, DecodingRules) {
  EXPECT_EQ(base64_decoded_size("YQ=="), 1u);
  // The size function wants padded text and gives 0 here, although the decoder below accepts the
  // same text, so a buffer for unpadded input cannot be sized with it.
  EXPECT_EQ(base64_decoded_size("YQ"), 0u);
  EXPECT_EQ(base64_decoded_size("="), 0u);  // malformed: never a negative size
  EXPECT_EQ(unb64("Y Q = =").data, "a");
  EXPECT_EQ(unb64(" Zm9v\r\nYmFy\t").data, "foobar");
  EXPECT_EQ(unb64("YQ").data, "a");  // padding may be left out
  // Y and Q carry 12 bits, 8 for the byte and 4 left over. Q is 16, whose low four bits are zero;
  // R is 17 and leaves a 1, so it is refused.
  const std::pair<std::string_view, int> cases[] = {
      {"YQ=a", -1}, {"YQ===", -1}, {"YQ=\n", 1}, {"YR==", -1},  // leftover bits must be zero
      {"Y", -1},    {"Zm9v!", -1}, {"Zm-v", -1}, {"Zm9v=YQ==", -1},
  };
  for (const auto& [text, rc] : cases) EXPECT_EQ(unb64(text).rc, rc) << text;
  // The output ends inside the second group: three bytes come from Zm9v and one from YmFy.
  EXPECT_EQ(unb64("Zm9vYmFy", 4).rc, 4);  // stops when the output is full
  EXPECT_EQ(unb64("Zm9vYmFy", 4).data, "foob");
  EXPECT_EQ(unb64("Zm9v", 0).rc, 0);
}

TEST(Hex, EncodesSpacedLowerCase) {
  const std::array<std::uint8_t, 3> src = {0x0A, 0xFF, 0x10};
  std::array<char, 16> trg;
  trg.fill('x');
  EXPECT_EQ(hex_encode(std::span(src).first(2), trg), 6u);
  EXPECT_STREQ(trg.data(), "0a ff");
  EXPECT_EQ(hex_encode(src, trg), 9u);
  EXPECT_STREQ(trg.data(), "0a ff 10");
  // Each byte takes two digits and one more place, a space between bytes or the NUL after the
  // last: 3 * 3 = 9. No bytes still need the NUL.
  EXPECT_EQ(hex_size(3), 9u);
  EXPECT_EQ(hex_size(0), 1u);

  // A cut result fills the target: size - 1 characters and the NUL, even if it ends in a space or
  // half a byte.
  const std::pair<std::size_t, std::string_view> cuts[] = {{1, ""}, {3, "0a"}, {4, "0a "}, {5, "0a f"}, {8, "0a ff 1"}};
  for (const auto& [size, text] : cuts) {
    trg.fill('x');
    EXPECT_EQ(hex_encode(src, std::span(trg).first(size)), size);
    EXPECT_EQ(std::string_view(trg.data()), text);
  }
  EXPECT_EQ(hex_encode({}, trg), 0u);
  EXPECT_EQ(hex_encode(src, {}), 0u);
}

TEST(Hex, DecodesLikeStrtoul) {
  EXPECT_EQ(hex_decoded_size("0a ff"), 2u);
  EXPECT_EQ(hex_decoded_size(""), 0u);
  // Whitespace separates the numbers, and a plus sign, a 0x prefix and leading zeros are allowed.
  // Each value must fit in a byte: 100 is 256 and fails the whole text. -0 passes as zero, but -1
  // does not.
  const struct {
    std::string_view text;
    int rc;
    std::vector<std::uint8_t> bin;
  } cases[] = {
      {"0a ff", 2, {0x0A, 0xFF}},
      {"0a ff 100", -1, {}},
      {"  A\tFf\n 0x1f 7 ", 4, {0x0A, 0xFF, 0x1F, 0x07}},
      {"+5 -0 000000ff", 3, {0x05, 0x00, 0xFF}},
      {"-1", -1, {}},
      {"0ag", -1, {}},
      {"0x", -1, {}},
      {"zz", -1, {}},
      {"0a,ff", -1, {}},
      {"", 0, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bin(8);
    EXPECT_EQ(hex_decode(c.text, bin), c.rc) << c.text;
    if (c.rc > 0) {
      bin.resize(static_cast<std::size_t>(c.rc));
      EXPECT_EQ(bin, c.bin) << c.text;
    }
  }
  std::array<std::uint8_t, 2> two{};
  EXPECT_EQ(hex_decode("01 02 03 zz", two), 2);  // numbers past the output are ignored
  EXPECT_EQ(two, (std::array<std::uint8_t, 2>{1, 2}));
}

TEST(BufferHolder, FreeEmpties) {
  BufferHolder h;
  buffer_holder_free(h);
  EXPECT_EQ(h.size(), 0u);
  h.buffer.assign(10, 1);
  buffer_holder_free(h);
  EXPECT_EQ(h.size(), 0u);
  // Clearing alone would keep the allocation; the capacity shows that the memory is given back
  // too.
  EXPECT_EQ(h.buffer.capacity(), 0u);
}

}  // namespace
