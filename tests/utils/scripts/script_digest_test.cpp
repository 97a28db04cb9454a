// The digest functions against OpenSSL: Base64 in, Base64 of the digest out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/utils/scripts/openssl_reference.h"
#include "tests/utils/scripts/scripts_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

ScriptResult sha1_text(const Bytes& data) { return ref::base64(ref::sha1(data)); }
ScriptResult sha256_text(const Bytes& data) { return ref::base64(ref::sha256(data)); }

// 200 bytes fill three 64-byte hash blocks and part of a fourth, so the digest has to carry state
// across blocks. The values wrap modulo 256 and start 11, 48, 85.
const Bytes kSample = [] {
  Bytes bytes;
  for (int i = 0; i < 200; ++i) bytes.push_back(static_cast<uint8_t>(i * 37 + 11));
  return bytes;
}();

TEST_F(ScriptTest, Sha1OfBase64DataIsTheBase64OfTheDigest) {
  for (const Bytes& data : {Bytes{}, Bytes{'a', 'b', 'c'}, kSample}) {
    EXPECT_EQ(sha1_text(data), run("Crypto.sha1('" + ref::base64(data) + "')"));
    EXPECT_EQ(sha256_text(data), run("Crypto.sha256('" + ref::base64(data) + "')"));
  }
}

TEST_F(ScriptTest, DigestsWithZeroBytesAreRenderedWhole) {
  Bytes data{0};
  // Tries one-byte inputs until the SHA-1 digest contains a zero byte, which code treating the
  // digest as a C string would stop at.
  while (true) {
    const Bytes d = ref::sha1(data);
    if (std::find(d.begin(), d.end(), 0) != d.end()) break;
    ++data[0];
  }
  const ScriptResult text = run("Crypto.sha1('" + ref::base64(data) + "')");
  ASSERT_TRUE(std::holds_alternative<std::string>(text));
  // 20 digest bytes give 4 * 7 = 28 characters; a digest broken off at the zero would give fewer.
  EXPECT_EQ(28u, std::get<std::string>(text).size());
  EXPECT_EQ(sha1_text(data), text);
}

TEST_F(ScriptTest, DigestDataFromVariables) {
  const Bytes bytes{0x00, 0x01, 0xFF};
  // A string variable holds Base64 text; an opaque variable holds the bytes.
  EXPECT_EQ(sha1_text(bytes), run("Crypto.sha1($(b64))"));
  EXPECT_EQ(sha1_text(bytes), run("Crypto.sha1($(blob))"));
  EXPECT_EQ(sha256_text(bytes), run("Crypto.sha256($(blob))"));
  // Unpadded and blank-broken Base64 decode to the same bytes.
  EXPECT_EQ(sha1_text({'a', 'b'}), run("Crypto.sha1('YW I=')"));
}

TEST_F(ScriptTest, PasswordHashIsSha1OfPasswordAndLittleEndianNumber) {
  auto expected = [](const std::string& password, uint32_t number) {
    Bytes data(password.begin(), password.end());
    // The low byte goes first: 12345 is 0x3039 and is appended as 39 30 00 00.
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(number >> (8 * i)));
    return sha1_text(data);
  };
  EXPECT_EQ(expected("secret", 12345), run("Crypto.psswdHash('secret', 12345)"));
  EXPECT_EQ(expected("secret", 2), run("Crypto.psswdHash($(pwd), $(n))"));
  // The script's -1 is hashed by its 32-bit pattern, four FF bytes, and an empty password is
  // accepted.
  EXPECT_EQ(expected("", 0xFFFFFFFFu), run("Crypto.psswdHash('', -1)"));
}

}  // namespace
