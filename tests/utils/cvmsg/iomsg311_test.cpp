/*
 * Checks the reader and writer of message 3.11, a run of tagged elements: a header that ends in a
 * parameter count, then pairs of id and value. Request supplies valid fields, write() turns them
 * into bytes and parse() reads them back. iomsg_add_param writes a pair at the given place and
 * raises the count in the header, so it needs the start of the message as well as the free space.
 * Other tests feed hand-written bytes to show which headers and pairs are refused.
 */
#include "utils/cvmsg/iomsg311.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/utils/cvmsg/openssl_hash.h"
#include "tests/utils/cvmsg/test_bytes.h"

namespace {

using cvmsg_test::Bytes;
using cvmsg_test::hex;

// Borrows the characters of s, so s must stay alive and unchanged while the result is used.
ia5_str ia5(const std::string& s) { return {s.data(), static_cast<std::int32_t>(s.size())}; }
std::string text(const ia5_str& s) { return std::string(s.str, static_cast<std::size_t>(s.len)); }

struct Request {
  std::string tgt = "cvbr";
  std::string src = "payment";
  std::string password = "secret";
  std::uint32_t rnd = 0x12345678;
  std::uint8_t disp_ctrl = 1;

  // The plain password goes into psswd_hash; iomsg_create_inp_header writes the hash of it and rnd
  // in its place. The strings point into this Request, which must outlive the header.
  iomsg_header header() const { return {ia5(tgt), ia5(src), ia5(password), disp_ctrl, rnd, 0}; }

  Bytes write() const {
    Bytes buf(1024);
    const iomsg_header hdr = header();
    const int n = iomsg_create_inp_header(&hdr, reinterpret_cast<char*>(buf.data()), static_cast<int>(buf.size()));
    EXPECT_GT(n, 0);
    buf.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return buf;
  }
};

int parse(const Bytes& msg, iomsg_header* hdr) {
  return iomsg_parse_header(reinterpret_cast<const char*>(msg.data()), static_cast<int>(msg.size()), hdr);
}

// The version, a false boolean that marks a reply, and a zero count take 5 + 3 + 3 bytes.
TEST(Iomsg311, ReplyHeaderIsElevenBytes) {
  Bytes buf(11);
  EXPECT_EQ(iomsg_create_out_header(reinterpret_cast<char*>(buf.data()), 11), 11);
  EXPECT_EQ(buf, hex("16 03 33 31 31 01 01 00 02 01 00"));
  EXPECT_EQ(iomsg_create_out_header(reinterpret_cast<char*>(buf.data()), 10), IOMSG_ERR_NO_ROOM);
}

// The true boolean after the version marks a request. rnd stands high byte first in the message,
// though the hash takes its bytes low first.
TEST(Iomsg311, RequestHeaderLayoutAndHash) {
  const Request req;
  // The pinned hash of "secret" and 0x12345678.
  const Bytes expected = cvmsg_test::join(hex("16 03 33 31 31 01 01 FF 16 04"), cvmsg_test::bytes_of("cvbr"),
                                          hex("16 07"), cvmsg_test::bytes_of("payment"), hex("16 1C"),
                                          cvmsg_test::bytes_of("i0v+cfzqstzLVzs5rC8BPWOPt9w="),
                                          hex("02 04 12 34 56 78 01 01 FF 02 01 00"));
  EXPECT_EQ(req.write(), expected);
}

TEST(Iomsg311, PasswordHashMatchesOpenSslOnRandomInput) {
  std::mt19937 gen(311);
  for (int i = 0; i < 200; ++i) {
    Request req;
    // With up to 79 characters plus the four bytes of rnd, the input can exceed one 64-byte SHA-1
    // block. Zero bytes may occur, which works because ia5_str carries a length.
    req.password.resize(gen() % 80);
    for (char& c : req.password) c = static_cast<char>(gen());
    req.rnd = static_cast<std::uint32_t>(gen());
    const Bytes msg = req.write();
    iomsg_header hdr{};
    ASSERT_GT(parse(msg, &hdr), 0);
    EXPECT_EQ(text(hdr.psswd_hash), cvmsg_test::reference_hash(req.password, req.rnd));
    EXPECT_EQ(hdr.rnd, req.rnd);
  }
}

// 300 characters force the long length form, and a disp_ctrl of 7 reads back as 1 because it
// travels as a boolean.
TEST(Iomsg311, RequestParsesBack) {
  Request req;
  req.tgt = std::string(300, 't');
  req.disp_ctrl = 7;
  const Bytes msg = req.write();
  iomsg_header hdr{};
  EXPECT_EQ(parse(msg, &hdr), static_cast<int>(msg.size()));
  EXPECT_EQ(text(hdr.tgt), req.tgt);
  EXPECT_EQ(text(hdr.src), req.src);
  EXPECT_EQ(hdr.psswd_hash.len, 28);
  EXPECT_EQ(hdr.rnd, req.rnd);
  EXPECT_EQ(hdr.disp_ctrl, 1);
  EXPECT_EQ(hdr.argnum, 0);
}

TEST(Iomsg311, ReplyLeavesRequestFieldsCleared) {
  iomsg_header hdr{};
  // Stale values that the reader must wipe, since a reply carries none of these fields.
  hdr.tgt = {"x", 1};
  hdr.rnd = 5;
  hdr.disp_ctrl = 1;
  EXPECT_EQ(parse(hex("16 03 33 31 31 01 01 00 02 01 05"), &hdr), 11);
  EXPECT_EQ(hdr.tgt.str, nullptr);
  EXPECT_EQ(hdr.src.len, 0);
  EXPECT_EQ(hdr.psswd_hash.str, nullptr);
  EXPECT_EQ(hdr.rnd, 0u);
  EXPECT_EQ(hdr.disp_ctrl, 0);
  EXPECT_EQ(hdr.argnum, 5);
}

// A fourth character is ignored, but a different third one or a field of two is refused.
TEST(Iomsg311, VersionComparesThreeBytes) {
  iomsg_header hdr{};
  EXPECT_EQ(parse(hex("16 04 33 31 31 39 01 01 00 02 01 00"), &hdr), 12);
  EXPECT_EQ(parse(hex("16 03 33 31 32 01 01 00 02 01 00"), &hdr), IOMSG_ERR_VERSION);
  EXPECT_EQ(parse(hex("16 02 33 31 01 01 00 02 01 00"), &hdr), IOMSG_ERR_VERSION);
}

TEST(Iomsg311, CountAbove127IsRefused) {
  iomsg_header hdr{};
  EXPECT_EQ(parse(hex("16 03 33 31 31 01 01 00 02 02 00 80"), &hdr), IOMSG_ERR_ARGNUM);
}

TEST(Iomsg311, EveryTruncatedHeaderIsRefused) {
  const Bytes msg = Request{}.write();
  for (std::size_t len = 0; len < msg.size(); ++len) {
    // Exactly sized, so that a read past the end shows under the sanitizers.
    const Bytes cut(msg.begin(), msg.begin() + static_cast<long>(len));
    iomsg_header hdr{};
    EXPECT_EQ(parse(cut, &hdr), IOMSG_ERR_BAD_MESSAGE) << len;
  }
}

TEST(Iomsg311, PasswordValidation) {
  const Bytes msg = Request{}.write();
  iomsg_header hdr{};
  ASSERT_GT(parse(msg, &hdr), 0);
  EXPECT_EQ(iomsg_validate_password(&hdr, "secret"), 0);
  EXPECT_EQ(iomsg_validate_password(&hdr, "Secret"), IOMSG_ERR_PASSWORD);
  EXPECT_EQ(iomsg_validate_password(&hdr, ""), IOMSG_ERR_PASSWORD);
  // rnd is part of the hashed input, so flipping one bit makes the right password fail.
  hdr.rnd ^= 1;
  EXPECT_EQ(iomsg_validate_password(&hdr, "secret"), IOMSG_ERR_PASSWORD);
}

TEST(Iomsg311, ShortenedOrEmptyHashIsRefused) {
  std::string hash = cvmsg_test::reference_hash("secret", 42);
  iomsg_header hdr{};
  hdr.rnd = 42;
  hdr.psswd_hash = ia5(hash);
  EXPECT_EQ(iomsg_validate_password(&hdr, "secret"), 0);
  // These are prefixes of the right hash, so a comparison limited to the given length would accept
  // them; only the full 28 characters may pass.
  for (const std::int32_t len : {0, 1, 27}) {
    hdr.psswd_hash.len = len;
    EXPECT_EQ(iomsg_validate_password(&hdr, "secret"), IOMSG_ERR_PASSWORD) << len;
  }
  // Appending may move the characters, so the ia5_str has to be built anew.
  hash += "A";
  hdr.psswd_hash = ia5(hash);
  EXPECT_EQ(iomsg_validate_password(&hdr, "secret"), IOMSG_ERR_PASSWORD);
  hdr.psswd_hash = {nullptr, 0};
  EXPECT_EQ(iomsg_validate_password(&hdr, "secret"), IOMSG_ERR_PASSWORD);
}

TEST(Iomsg311, ParametersCountUpTo127) {
  // Each pair takes 8 bytes: 21 06, then 16 01 and a letter twice. There is space for 128 pairs,
  // so the last refusal comes from the count, not from the buffer.
  Bytes msg(11 + 128 * 8);
  char* head = reinterpret_cast<char*>(msg.data());
  int end = iomsg_create_out_header(head, 11);
  ASSERT_EQ(end, 11);
  for (int i = 1; i <= 127; ++i) {
    const int n = iomsg_add_param(head, "a", "b", head + end, static_cast<int>(msg.size()) - end);
    ASSERT_EQ(n, 8) << i;
    end += n;
  }
  // The count element sits at bytes 8 to 10, and 7F is the largest value it can hold without a
  // second value byte.
  EXPECT_EQ(Bytes(msg.begin() + 8, msg.begin() + 11), hex("02 01 7F"));
  // The 128th is written but cannot be counted; the count stays intact.
  EXPECT_EQ(iomsg_add_param(head, "a", "b", head + end, static_cast<int>(msg.size()) - end), IOMSG_ERR_NO_ROOM);
  EXPECT_EQ(Bytes(msg.begin() + 8, msg.begin() + 11), hex("02 01 7F"));

  iomsg_header hdr{};
  ASSERT_EQ(parse(Bytes(msg.begin(), msg.begin() + end), &hdr), 11);
  EXPECT_EQ(hdr.argnum, 127);
}

TEST(Iomsg311, ParametersOfARequestParseBack) {
  Bytes msg = Request{}.write();
  const std::size_t header_size = msg.size();
  // Growing the vector may move it, so head is taken afterwards. The two pairs need 16 + 414 = 430
  // of the 600 bytes.
  msg.resize(header_size + 600);
  char* head = reinterpret_cast<char*>(msg.data());
  int end = static_cast<int>(header_size);
  const std::string long_value(400, 'v');
  for (const auto& [id, value] : {std::pair<std::string, std::string>{"amount", "1200"}, {"memo", long_value}}) {
    const int n = iomsg_add_param(head, id.c_str(), value.c_str(), head + end, static_cast<int>(msg.size()) - end);
    ASSERT_GT(n, 0);
    end += n;
  }
  msg.resize(static_cast<std::size_t>(end));
  iomsg_header hdr{};
  int at = parse(msg, &hdr);
  ASSERT_EQ(at, static_cast<int>(header_size));
  EXPECT_EQ(hdr.argnum, 2);
  ia5_str id{}, val{};
  const char* p = reinterpret_cast<const char*>(msg.data());
  int n = iomsg_parse_param(p + at, end - at, &id, &val);
  ASSERT_GT(n, 0);
  EXPECT_EQ(text(id), "amount");
  EXPECT_EQ(text(val), "1200");
  at += n;
  n = iomsg_parse_param(p + at, end - at, &id, &val);
  ASSERT_GT(n, 0);
  EXPECT_EQ(text(val), long_value);
  at += n;
  // With no bytes left the reader returns 0, which lets a loop tell the end from an error.
  EXPECT_EQ(iomsg_parse_param(p + at, end - at, &id, &val), 0);
}

TEST(Iomsg311, ParameterReaderRefusesOtherTagsAndCutElements) {
  ia5_str id{}, val{};
  const Bytes string_element = hex("16 06 16 01 41 16 01 42");
  EXPECT_EQ(iomsg_parse_param(reinterpret_cast<const char*>(string_element.data()), 8, &id, &val),
            IOMSG_ERR_BAD_MESSAGE);
  const Bytes cut = hex("21 06 16 01 41 16 01");
  EXPECT_EQ(iomsg_parse_param(reinterpret_cast<const char*>(cut.data()), 7, &id, &val), IOMSG_ERR_BAD_MESSAGE);
  EXPECT_EQ(iomsg_parse_param(nullptr, 0, &id, &val), 0);
}

TEST(Iomsg311, AddParamRefusesAHeaderItCannotWalk) {
  // A count of four bytes cannot be rewritten in three.
  Bytes msg = hex("16 03 33 31 31 01 01 00 02 02 00 05");
  // With 28 bytes free behind the header, the refusal must come from the header and not from lack
  // of room.
  msg.resize(40);
  char* head = reinterpret_cast<char*>(msg.data());
  EXPECT_EQ(iomsg_add_param(head, "a", "b", head + 12, 28), IOMSG_ERR_BAD_MESSAGE);
  // The header must end before the parameter's place.
  EXPECT_EQ(iomsg_add_param(head, "a", "b", head + 9, 31), IOMSG_ERR_BAD_MESSAGE);
}

}  // namespace
