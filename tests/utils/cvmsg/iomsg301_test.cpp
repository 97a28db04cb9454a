/*
 * Checks the item codec of message 3.01, its header reader and its password hash. An item is a
 * type byte, a two-byte length with the low byte first, and the value; writer and reader return
 * the bytes used or a negative code, so calls chain by adding up the results. request() builds a
 * valid header that way, and the refusal tests change or cut one part of it. The hash is compared
 * with one computed through OpenSSL.
 */
#include "utils/cvmsg/iomsg301.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "tests/utils/cvmsg/openssl_hash.h"
#include "tests/utils/cvmsg/test_bytes.h"
#include "utils/cvmsg/iomsg311.h"

namespace {

using cvmsg_test::Bytes;
using cvmsg_test::hex;

// The 0x55 fill shows that the zero at index 28, behind the 28 Base64 characters of a 20-byte
// digest, was written by the hash; the conversion to a string depends on it.
std::string hash301(const char* password, std::uint32_t rnd) {
  unsigned char out[IOMSG301_HASH_SIZE];
  std::memset(out, 0x55, sizeof out);
  EXPECT_EQ(iomsg301_hash(password, rnd, out), 0);
  EXPECT_EQ(out[28], 0);
  return reinterpret_cast<const char*>(out);
}

// Builds a request header with the item writer.
Bytes request(const char* version = "301", std::uint8_t direction = 1, std::uint8_t count = 2) {
  Bytes buf(128);
  char* p = reinterpret_cast<char*>(buf.data());
  int at = 0;
  const std::string hash = hash301("pin", 7);
  const std::uint32_t rnd = 7;
  auto add = [&](unsigned char type, const void* value) {
    const int n = iomsg301_mess_add(type, value, p + at, static_cast<int>(buf.size()) - at);
    EXPECT_GT(n, 0);
    at += n;
  };
  add(IOMSG301_VERSION, version);
  add(IOMSG301_DIRECTION, &direction);
  add(IOMSG301_SERVICE, "pinpad");
  add(IOMSG301_HASH, hash.c_str());
  add(IOMSG301_RANDOM, &rnd);
  add(IOMSG301_PARAM_COUNT, &count);
  buf.resize(static_cast<std::size_t>(at));
  return buf;
}

// Text is stored with its terminating zero, so "301" has length 4, and 0x11223344 is stored low
// byte first.
TEST(Iomsg301, ItemsCarryTheirTypesLength) {
  Bytes buf(16);
  char* p = reinterpret_cast<char*>(buf.data());
  const std::uint32_t number = 0x11223344;
  ASSERT_EQ(iomsg301_mess_add(IOMSG301_RANDOM, &number, p, 16), 7);
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 7), hex("34 04 00 44 33 22 11"));
  ASSERT_EQ(iomsg301_mess_add(IOMSG301_VERSION, "301", p, 16), 7);
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 7), hex("30 04 00 33 30 31 00"));
  const std::uint8_t one = 1;
  ASSERT_EQ(iomsg301_mess_add(IOMSG301_DIRECTION, &one, p, 16), 4);
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 4), hex("31 01 00 01"));
}

// The type and length alone take three bytes, so not even an empty text fits.
TEST(Iomsg301, TwoByteBufferRefusesEveryItem) {
  Bytes buf(2, 0);
  char* p = reinterpret_cast<char*>(buf.data());
  const std::uint8_t one = 1;
  const std::uint32_t number = 0;
  EXPECT_EQ(iomsg301_mess_add(IOMSG301_DIRECTION, &one, p, 2), IOMSG_ERR_NO_ROOM);
  EXPECT_EQ(iomsg301_mess_add(IOMSG301_RANDOM, &number, p, 2), IOMSG_ERR_NO_ROOM);
  EXPECT_EQ(iomsg301_mess_add(IOMSG301_PARAM, "", p, 2), IOMSG_ERR_NO_ROOM);
  const char* value = nullptr;
  EXPECT_EQ(iomsg301_mess_parse(p, 2, &value), IOMSG_ERR_NO_ROOM);
}

TEST(Iomsg301, ItemRunningOneBytePastTheBufferIsRefused) {
  const Bytes item = hex("36 03 00 61 62 00");
  const char* value = nullptr;
  EXPECT_EQ(iomsg301_mess_parse(reinterpret_cast<const char*>(item.data()), 5, &value), IOMSG_ERR_NO_ROOM);
  EXPECT_EQ(iomsg301_mess_parse(reinterpret_cast<const char*>(item.data()), 6, &value), 6);
  EXPECT_STREQ(value, "ab");
  // A writer that lacks one byte writes nothing.
  Bytes buf(5, 0xEE);
  EXPECT_EQ(iomsg301_mess_add(IOMSG301_PARAM, "ab", reinterpret_cast<char*>(buf.data()), 5), IOMSG_ERR_NO_ROOM);
  EXPECT_EQ(buf, Bytes(5, 0xEE));
}

TEST(Iomsg301, HashMatchesOpenSslAndDiffersFrom311) {
  EXPECT_EQ(hash301("secret", 0x12345678), "NOpWkC1Z2OjYfB8metLcN54bYg9=");
  std::mt19937 gen(301);
  for (int i = 0; i < 100; ++i) {
    std::string password(gen() % 40, '\0');
    // '!' plus 0 to 89 never gives a zero byte, so the C string ends where the std::string does.
    for (char& c : password) c = static_cast<char>('!' + gen() % 90);
    const auto rnd = static_cast<std::uint32_t>(gen());
    // This message version hashes the terminating zero along with the password, and size() + 1
    // includes it. Leaving it out gives the hash of message 3.11, which must differ.
    const std::string with_terminator(password.c_str(), password.size() + 1);
    EXPECT_EQ(hash301(password.c_str(), rnd), cvmsg_test::reference_hash(with_terminator, rnd));
    EXPECT_NE(hash301(password.c_str(), rnd), cvmsg_test::reference_hash(password, rnd));
  }
}

TEST(Iomsg301, RequestHeaderParsesBack) {
  const Bytes msg = request();
  iomsg301_header hdr{};
  ASSERT_EQ(iomsg301_mess_parse_header(reinterpret_cast<const char*>(msg.data()), static_cast<int>(msg.size()), &hdr),
            static_cast<int>(msg.size()));
  EXPECT_STREQ(hdr.service_name, "pinpad");
  EXPECT_EQ(std::string(hdr.hash_code), hash301("pin", 7));
  EXPECT_EQ(hdr.rnd, 7u);
  EXPECT_EQ(hdr.param_num, 2);
}

TEST(Iomsg301, HeaderRefusals) {
  iomsg301_header hdr{};
  auto parse = [&](const Bytes& msg) {
    return iomsg301_mess_parse_header(reinterpret_cast<const char*>(msg.data()), static_cast<int>(msg.size()), &hdr);
  };
  EXPECT_EQ(parse(request("300")), IOMSG_ERR_VERSION);
  // The version must match in full, while the 3.11 reader accepts a further character after the
  // third.
  EXPECT_EQ(parse(request("3010")), IOMSG_ERR_VERSION);
  EXPECT_EQ(parse(request("301", 0)), IOMSG_ERR_BAD_MESSAGE);
  // Every cut is refused without a read past it.
  const Bytes msg = request();
  for (std::size_t len = 0; len < msg.size(); ++len)
    EXPECT_EQ(parse(Bytes(msg.begin(), msg.begin() + static_cast<long>(len))), IOMSG_ERR_NO_ROOM) << len;
  // A service name without its terminator inside the item.
  Bytes bad = msg;
  // Skips the version item (7), the direction item (4), the head of the service item (3) and
  // "pinpad" (6) to reach index 20, the terminator.
  bad[7 + 4 + 3 + 6] = 'x';
  EXPECT_EQ(parse(bad), IOMSG_ERR_NO_ROOM);
}

}  // namespace
