// Binary HTTP: the value codecs, GET and POST requests byte for byte, and
// replies parsed into their element.
#include <cstring>

#include "browser/http/cache_index.h"
#include "tests/browser/http/http_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the binary HTTP coder at three levels: single values, whole requests compared with
// hand-built bytes, and replies parsed into a cache element. Expected requests are put together as
// a type byte, the address length, the header length, the address without a closing zero and then
// the header fields, so a change in field order or in one length shows up. Tests of refused input
// also check that the room or the element is left as it was. The service names and the terminal
// model that end up in the headers come from the tables of the HttpTest fixture.
class ParserTest : public HttpTest {
 protected:
  // Use it only for elements whose request fits, because the result is taken as a length without a
  // check for an error code. It also checks that the position moved on by exactly the number of
  // bytes reported.
  static Bytes get_of(const cache_elem* elem) {
    Bytes buf(HTTP_GET_MAX_SIZE, 0xEE);
    uint8_t* pos = buf.data();
    const int n = http_parser_construct_get(elem, &pos);
    EXPECT_EQ(buf.data() + n, pos);
    buf.resize(static_cast<std::size_t>(n));
    return buf;
  }
  // A newly created element counts as loading. Tests that want the tag and date sent must clear
  // is_loading first.
  cache_elem* element(const char* uri, const char* service) {
    auto r = cache_find_create(uri, service);
    EXPECT_TRUE(r.ok());
    return r.value();
  }
};

// Seven bits go into each byte, highest group first, and the top bit says that another byte
// follows. 128 is 1 * 128 + 0 and becomes 0x81 0x00. 0xFFFFFFFF takes five bytes, the first with
// only the top four bits: 0x80 + 0x0F = 0x8F.
TEST(Uintvar, EncodesAndDecodesEveryWidth) {
  const struct {
    uint32_t value;
    Bytes encoded;
  } cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x81, 0x00}},
      {16383, {0xFF, 0x7F}},
      {16384, {0x81, 0x80, 0x00}},
      {0xFFFFFFFFu, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& c : cases) {
    uint8_t out[HTTP_UINTVAR_MAX] = {};
    const int n = http_parser_encode_uintvar(c.value, out);
    EXPECT_EQ(c.encoded, Bytes(out, out + n)) << c.value;
    // Starts at a value that no case uses, so that decoding 0 is seen to write its result.
    uint32_t back = 1;
    EXPECT_EQ(n, http_parser_decode_uintvar(c.encoded, &back));
    EXPECT_EQ(c.value, back);
  }
}

TEST(Uintvar, RefusesTruncatedLongAndOversized) {
  uint32_t v = 0;
  // In order: no byte at all, a continued byte with nothing after it, six bytes, and five bytes
  // whose first one carries 0x10. That last value would be 0x10 shifted left by 28, one more than
  // 32 bits can hold.
  for (const Bytes& bad : {Bytes{}, Bytes{0x81}, Bytes{0x81, 0x80, 0x80, 0x80, 0x80, 0x00}, Bytes{0x90, 0x80, 0x80, 0x80, 0x00}})
    EXPECT_EQ(-1, http_parser_decode_uintvar(bad, &v));
}

// With the top bit set, the low seven bits are the value: 0x85 is 5. Otherwise the first byte
// counts the big-endian bytes that follow, so 0x01 0xFF is 255 and uses 2 bytes. A count of 5 does
// not fit 32 bits, and a count of 3 with two bytes left is truncated; both give -1.
TEST(IntegerValue, ShortAndLongForms) {
  const struct {
    Bytes in;
    int used;
    uint32_t value;
  } cases[] = {
      {{0x85}, 1, 5},
      {{0x80}, 1, 0},
      {{0x01, 0xFF}, 2, 255},
      {{0x04, 0x12, 0x34, 0x56, 0x78}, 5, 0x12345678},
      {{0x05, 1, 2, 3, 4, 5}, -1, 0},
      {{0x03, 1, 2}, -1, 0},
      {{}, -1, 0},
  };
  for (const auto& c : cases) {
    uint32_t v = 0;
    EXPECT_EQ(c.used, http_parser_get_integer_value(c.in, &v));
    // After a refusal the value is not looked at; only the -1 counts.
    if (c.used > 0) {
      EXPECT_EQ(c.value, v);
    }
  }
}

// The known name must be a prefix of the text, so parameters after it do no harm, while text/tm is
// too short to match. Letter case counts. Codes without a name give a fixed text rather than null,
// which lets callers print the result unchecked.
TEST(ContentType, PrefixMatchAndTexts) {
  EXPECT_EQ(CONTENT_TYPE_TML, content_type_get("text/tml"));
  EXPECT_EQ(CONTENT_TYPE_TML, content_type_get("text/tml;x"));
  EXPECT_EQ(CONTENT_TYPE_IMAGELIB, content_type_get("image/lib"));
  EXPECT_EQ(CONTENT_TYPE_UNKNOWN, content_type_get("text/tm"));
  EXPECT_EQ(CONTENT_TYPE_UNKNOWN, content_type_get("TEXT/TML"));
  EXPECT_STREQ("image/bmp", content_type_str_get(CONTENT_TYPE_IMAGE));
  EXPECT_STREQ("UNKNOWN CONTENT TYPE", content_type_str_get(5));
  EXPECT_STREQ("UNKNOWN CONTENT TYPE", content_type_str_get(-1));
}

TEST_F(ParserTest, UserAgentIsBuiltOnceWithTheModelCut) {
  vars["terminal.model"] = "ABCDEFGHIJKLMNOPQRS";
  char buf[HTTP_USER_AGENT_SIZE];
  // The prefix has 16 characters, the model is cut to 16 and the closing zero is counted: 16 + 16
  // + 1 = 33.
  EXPECT_EQ(33, cvbr_version_write(buf));
  EXPECT_STREQ("Kelvane/3.1.5.0/ABCDEFGHIJKLMNOP", buf);
  vars["terminal.model"] = "X";
  // The model is now one letter, yet the length stays 33 because the text was built by the first
  // call. A null buffer asks for the length alone.
  EXPECT_EQ(33, cvbr_version_write(nullptr));
}

TEST_F(ParserTest, UserAgentWithoutModelIsThePrefix) {
  vars.erase("terminal.model");
  char buf[HTTP_USER_AGENT_SIZE];
  // The 16 characters of the prefix and the closing zero. A missing model is not an error.
  EXPECT_EQ(17, cvbr_version_write(buf));
  EXPECT_STREQ("Kelvane/3.1.5.0/", buf);
}

TEST_F(ParserTest, GetWithoutElementHasOnlyTheUserAgent) {
  // No address, so its length is 0. The header length is the tag byte, the agent text and its
  // closing zero, hence 2 + the size of the text.
  Bytes want{0x40, 0x00, static_cast<uint8_t>(2 + agent().size())};
  want.push_back(0xA9);
  append(want, agent());
  EXPECT_EQ(want, get_of(nullptr));
}

TEST_F(ParserTest, GetOfAStoredElementIsByteExact) {
  cache_elem* e = element("/vas/a.tml", "SRV1");
  e->is_loading = false;
  // Adds the bytes 0xC7 0x80 to the request. The tag goes out after 0x99 and the date after 0x97
  // as a count of 4 and four big-endian bytes. Shop is the name that the fixture's table gives for
  // SRV1.
  e->is_cacheable = false;
  std::strcpy(e->etag, "tag1");
  e->last_modified = 0x01020304;
  Bytes hdrs{0x99};
  append(hdrs, "tag1");
  for (int b : std::initializer_list<int>{0x97, 0x04, 1, 2, 3, 4, 0xC7, 0x80, 0xBF}) hdrs.push_back(static_cast<uint8_t>(b));
  append(hdrs, "Shop");
  hdrs.push_back(0xA9);
  append(hdrs, agent());
  // 10 is the length of /vas/a.tml. The third byte counts the header fields alone, not the
  // address.
  Bytes want{0x40, 10, static_cast<uint8_t>(hdrs.size())};
  append(want, "/vas/a.tml", false);
  want.insert(want.end(), hdrs.begin(), hdrs.end());
  EXPECT_EQ(want, get_of(e));
}

// The tag, the date and the cacheable flag are all set to values that would be sent for a loaded
// element. While the element is loading its content is not there to be confirmed, so only the
// agent is left.
TEST_F(ParserTest, GetOfALoadingElementSendsNoValidators) {
  cache_elem* e = element("/p.tml", "SRV2");  // a service without a name
  std::strcpy(e->etag, "tag1");
  e->last_modified = 7;
  e->is_cacheable = false;
  Bytes want{0x40, 6, static_cast<uint8_t>(2 + agent().size())};
  append(want, "/p.tml", false);
  want.push_back(0xA9);
  append(want, agent());
  EXPECT_EQ(want, get_of(e));
}

// A first byte of 0x80 or more could be taken for a short integer when the field is read, so 0x7F
// is put before it. The tag field then takes 5 bytes: 0x99, 0x7F, 0xC1, x and the zero. No date is
// set, so the agent's 0xA9 follows directly.
TEST_F(ParserTest, GetQuotesATagAboveTheAsciiRange) {
  cache_elem* e = element("/p.tml", "SRV2");
  e->is_loading = false;
  e->etag[0] = static_cast<char>(0xC1);
  e->etag[1] = 'x';
  const Bytes got = get_of(e);
  const Bytes want_start{0x40, 6, static_cast<uint8_t>(5 + 2 + agent().size()), '/', 'p', '.', 't', 'm', 'l',
                         0x99, 0x7F, 0xC1, 'x', 0x00, 0xA9};
  ASSERT_GE(got.size(), want_start.size());
  EXPECT_EQ(want_start, Bytes(got.begin(), got.begin() + static_cast<long>(want_start.size())));
}

TEST_F(ParserTest, GetSendsTheAddressAfterItsSchemeExceptUpperCaseOnes) {
  const struct {
    const char* stored;
    const char* sent;
  } cases[] = {
      {"/vas/x.tml", "/vas/x.tml"},
      {"emb://e.tml", "e.tml"},
      {"EMB://e.tml", "EMB://e.tml"},
      {"HTTP://h/x", "HTTP://h/x"},
      {"TMLVAR://v", "TMLVAR://v"},
      {"http://h/x", "h/x"},
      {"ftp://a://b", "a://b"},
  };
  for (const auto& c : cases) {
    cache_elem e;
    e.uri = c.stored;
    const Bytes got = get_of(&e);
    ASSERT_GT(got.size(), 3u);
    // Byte 1 holds the address length and the address begins at byte 3, after the header length.
    EXPECT_EQ(std::string(c.sent), std::string(got.begin() + 3, got.begin() + 3 + got[1])) << c.stored;
  }
}

// The longest address, tag and date with a service name long enough to pass
// the room: refused whole, the room untouched, never sent cut.
TEST_F(ParserTest, GetLongerThanItsRoomIsRefusedUntouched) {
  // The slash and CACHE_URI_SIZE - 2 letters leave one place for the closing zero.
  cache_elem* e = element(("/" + std::string(CACHE_URI_SIZE - 2, 'u')).c_str(), "SRV1");
  e->is_loading = false;
  std::memset(e->etag, 't', sizeof e->etag - 1);
  e->last_modified = 1;
  Bytes buf(HTTP_GET_MAX_SIZE, 0xEE);
  uint8_t* pos = buf.data();
  names["SRV1"] = std::string(40, 'n');
  const int fits = http_parser_construct_get(e, &pos);
  ASSERT_GT(fits, 0);
  // The first call measures the request with a 40-letter name. The name then grows by the room
  // left over plus one: if 10 bytes were free, 11 letters are added, which is at least one byte
  // too many.
  names["SRV1"] += std::string(HTTP_GET_MAX_SIZE - static_cast<std::size_t>(fits) + 1, 'n');
  // The accepted call has written into the buffer, so the pattern is restored before the refusal
  // is checked.
  std::fill(buf.begin(), buf.end(), 0xEE);
  pos = buf.data();
  EXPECT_EQ(HTTP_ERR_URI_LENGTH, http_parser_construct_get(e, &pos));
  EXPECT_EQ(buf.data(), pos);
  EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](uint8_t b) { return b == 0xEE; }));
}

TEST_F(ParserTest, PostHeaderEndsRightBeforeTheData) {
  Bytes buf(HTTP_POST_HEADER_MAX + 4, 0xEE);
  // The header is built into the room in front of the data and ends where the data begins, so
  // header and body go out as one block without moving the body. The caller must leave
  // HTTP_POST_HEADER_MAX bytes there.
  uint8_t* data = buf.data() + HTTP_POST_HEADER_MAX;
  std::memcpy(data, "DATA", 4);
  auto start = http_parser_construct_post("/vas/post", "SRV1", "text/xml", data, 4, 0, 1);
  ASSERT_TRUE(start.ok());
  Bytes fields;
  append(fields, "text/xml");
  fields.push_back(0xA9);
  append(fields, agent());
  // After 0x8D the body length 4 stands as four big-endian bytes. The last two arguments, 0 and 1,
  // bring in 0x82 0xBC and 0xC1, each with the text 0. The next test passes 1 and 0 and has
  // neither.
  for (int b : std::initializer_list<int>{0x8D, 0, 0, 0, 4, 0xC7, 0x80, 0x82, 0xBC, '0', 0, 0xC1, '0', 0, 0xBF}) fields.push_back(static_cast<uint8_t>(b));
  append(fields, "Shop");
  Bytes want{0x61, 9, static_cast<uint8_t>(fields.size())};
  append(want, "/vas/post", false);
  want.insert(want.end(), fields.begin(), fields.end());
  append(want, "DATA", false);
  EXPECT_EQ(want, Bytes(start.value(), data + 4));
  // Nothing before the header was touched.
  EXPECT_TRUE(std::all_of(buf.data(), start.value(), [](uint8_t b) { return b == 0xEE; }));

  uint8_t* body = nullptr;
  // The way back: from the start of the request, the two lengths lead over address and headers to
  // the same data pointer.
  EXPECT_EQ(0, http_parser_pure_post_get({start.value(), data + 4}, &body));
  EXPECT_EQ(data, body);
}

TEST_F(ParserTest, PostWithAnswerAndWithoutReconciliationOrName) {
  Bytes buf(HTTP_POST_HEADER_MAX, 0);
  uint8_t* data = buf.data() + HTTP_POST_HEADER_MAX;
  // An empty body still gets its length field, with four zero bytes. SRV2 is not in the name
  // table, so the name field is left out as well.
  auto start = http_parser_construct_post("/p", "SRV2", "text/xml", data, 0, 1, 0);
  ASSERT_TRUE(start.ok());
  Bytes fields;
  append(fields, "text/xml");
  fields.push_back(0xA9);
  append(fields, agent());
  for (int b : std::initializer_list<int>{0x8D, 0, 0, 0, 0, 0xC7, 0x80}) fields.push_back(static_cast<uint8_t>(b));
  Bytes want{0x61, 2, static_cast<uint8_t>(fields.size()), '/', 'p'};
  want.insert(want.end(), fields.begin(), fields.end());
  EXPECT_EQ(want, Bytes(start.value(), data));
}

TEST_F(ParserTest, PostHeaderLongerThanItsRoomIsRefusedUntouched) {
  Bytes buf(HTTP_POST_HEADER_MAX + 1, 0xEE);
  uint8_t* data = buf.data() + HTTP_POST_HEADER_MAX;
  // The longest address that fits makes a header of exactly the room.
  std::string uri = "/";
  uint8_t* start = nullptr;
  // Adds one letter per round until the header is refused. Each accepted header begins further
  // forward in the room, so the start of the last one has to be the first byte of the buffer.
  for (;;) {
    auto r = http_parser_construct_post((uri + "u").c_str(), "SRV2", "text/xml", data, 1, 0, 0);
    if (!r.ok()) {
      EXPECT_EQ(HTTP_ERR_URI_LENGTH, r.error());
      break;
    }
    uri += "u";
    start = r.value();
  }
  EXPECT_EQ(buf.data(), start);
  // Wipes what the accepted headers wrote; the refused address is then tried once more on a buffer
  // of known content.
  std::fill(buf.begin(), buf.end(), 0xEE);
  auto refused = http_parser_construct_post((uri + "u").c_str(), "SRV2", "text/xml", data, 1, 0, 0);
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](uint8_t b) { return b == 0xEE; }));
}

TEST(PurePost, RefusesOtherRequestsAndShortOnes) {
  uint8_t* body = nullptr;
  Bytes get{0x40, 0, 0};
  EXPECT_EQ(-1, http_parser_pure_post_get(get, &body));
  // The lengths promise 5 + 5 bytes after the first three, but only one is there.
  Bytes short_post{0x61, 5, 5, 'a'};
  EXPECT_EQ(-1, http_parser_pure_post_get(short_post, &body));
  EXPECT_EQ(-1, http_parser_pure_post_get({}, &body));
}

// The result is 0 when the reply carries content, 1 when it is complete without any, and otherwise
// an error code.
struct ReplyCase {
  const char* name;
  int type;
  Bytes reply;
  int result;
};

// A reply is 0x04, a status byte, the header length, the headers and the content. The same status
// may be fine for one request type and an error for the other: 304 is taken only for a GET and 303
// only for a POST. 404 and 504 are answered before the header length is read, so they need no
// third byte.
TEST_F(ParserTest, StatusesByRequestType) {
  const ReplyCase cases[] = {
      {"304 get", request_get, {0x04, 0x34, 0x00}, 1},
      {"304 post", request_post, {0x04, 0x34, 0x00}, HTTP_ERR_PARSER},
      {"404", request_get, {0x04, 0x44}, HTTP_ERR_NOT_CACHED},
      {"504", request_post, {0x04, 0x64}, HTTP_ERR_NOT_CACHED},
      {"204", request_post, {0x04, 0x24, 0x00}, 1},
      {"205 get", request_get, {0x04, 0x25, 0x00, 'x'}, 0},
      {"205 post", request_post, {0x04, 0x25, 0x00, 'x'}, HTTP_ERR_PARSER},
      {"303 post", request_post, {0x04, 0x33, 0x00}, 1},
      {"303 get", request_get, {0x04, 0x33, 0x00}, HTTP_ERR_PARSER},
      {"200 headers to the end", request_get, {0x04, 0x20, 0x00}, 1},
      {"202 body", request_post, {0x04, 0x22, 0x00, 'b'}, 0},
      {"500", request_get, {0x04, 0x60, 0x00}, HTTP_ERR_PARSER},
      {"not a reply", request_get, {0x05, 0x20, 0x00}, HTTP_ERR_PARSER},
      {"empty", request_get, {}, HTTP_ERR_PARSER},
      {"no status", request_get, {0x04}, HTTP_ERR_PARSER},
      {"no header length", request_get, {0x04, 0x20}, HTTP_ERR_PARSER},
      {"headers past the end", request_get, {0x04, 0x20, 0x05, 0x00}, HTTP_ERR_PARSER},
      {"bad request type", 2, {0x04, 0x20, 0x00}, HTTP_ERR_PARSER},
  };
  for (const auto& c : cases) {
    Bytes reply = c.reply;
    // Both outputs start with values that cannot be a result, so the checks below prove that
    // http_parse clears them when there is no content.
    uint8_t* content = reinterpret_cast<uint8_t*>(1);
    uint32_t len = 99;
    EXPECT_EQ(c.result, http_parse(c.type, nullptr, reply.data(), static_cast<uint32_t>(reply.size()), &content, &len))
        << c.name;
    if (c.result != 0) {
      EXPECT_EQ(nullptr, content) << c.name;
      EXPECT_EQ(0u, len) << c.name;
    }
  }
}

TEST_F(ParserTest, ContentFieldsAndCacheInformationReachTheElement) {
  cache_elem e;
  // The type and the flag start opposite to what the reply says, so that an ignored field would
  // show.
  e.content_type = CONTENT_TYPE_CSS;
  e.is_cacheable = true;
  Bytes hdrs;
  append(hdrs, "text/tml;charset=x");
  hdrs.push_back(0x93);
  // The literal is split because the e of etag is a hexadecimal digit and would otherwise be read
  // as part of the escape. The 0x7F is a quote and must not reach the stored tag.
  append(hdrs, "\x7F" "etag-2");
  for (int b : std::initializer_list<int>{0x9D, 0x02, 0x01, 0x00, 0x9F, 0x01, 0xBF}) hdrs.push_back(static_cast<uint8_t>(b));
  append(hdrs, "anything");
  // The length field says 3 while BODYTAIL has 8 bytes. The declared length wins, and the rest is
  // not handed on.
  for (int b : std::initializer_list<int>{0x8D, 0, 0, 0, 3, 0xC7, 0x80, 0x94, 0x04, 0x70, 0, 0, 0}) hdrs.push_back(static_cast<uint8_t>(b));
  Bytes reply{0x04, 0x20, static_cast<uint8_t>(hdrs.size())};
  reply.insert(reply.end(), hdrs.begin(), hdrs.end());
  append(reply, "BODYTAIL", false);
  uint8_t* content = nullptr;
  uint32_t len = 0;
  ASSERT_EQ(0, http_parse(request_get, &e, reply.data(), static_cast<uint32_t>(reply.size()), &content, &len));
  EXPECT_EQ(reply.data() + 3 + hdrs.size(), content);
  EXPECT_EQ(3u, len);
  EXPECT_EQ(CONTENT_TYPE_TML, e.content_type);
  EXPECT_STREQ("etag-2", e.etag);
  // Two bytes, 0x01 and 0x00, read big-endian: 0x0100.
  EXPECT_EQ(0x0100u, e.last_modified);
  EXPECT_FALSE(e.is_cacheable);
  EXPECT_EQ(0x70000000u, e.expires);
}

TEST_F(ParserTest, ExpiryFromCacheControlAgeAndExpires) {
  const uint32_t now = http_parser_time_get_gmt();
  const struct {
    const char* name;
    Bytes fields;
    uint32_t expires;
  } cases[] = {
      {"nothing: never", {}, CACHE_NEVER_EXPIRES},
      {"max-age 0", {0xC7, 0x82, 0x80}, 0},
      {"must-revalidate over expires", {0x94, 0x85, 0xC7, 0x89}, 0},
      {"expires", {0x94, 0x02, 0x12, 0x34}, 0x1234},
      {"max-age 60, age 5", {0x85, 0x85, 0xC7, 0x82, 0x01, 60}, now + 65},
  };
  for (const auto& c : cases) {
    cache_elem e;
    // A value that no case expects. Even a reply without any expiry field must replace it, with
    // CACHE_NEVER_EXPIRES.
    e.expires = 12345;
    // The header length counts one byte more than the fields, for the zero that stands for an
    // empty content type. In the must-revalidate row, 0x94 0x85 alone would give 5, but the
    // directive forces 0.
    Bytes reply{0x04, 0x20, static_cast<uint8_t>(1 + c.fields.size()), 0x00};
    reply.insert(reply.end(), c.fields.begin(), c.fields.end());
    reply.push_back('b');
    uint8_t* content = nullptr;
    uint32_t len = 0;
    ASSERT_EQ(0, http_parse(request_get, &e, reply.data(), static_cast<uint32_t>(reply.size()), &content, &len)) << c.name;
    // The clock may tick between the two readings.
    if (c.expires == now + 65)
      EXPECT_NEAR(static_cast<double>(c.expires), static_cast<double>(e.expires), 2.0) << c.name;
    else
      EXPECT_EQ(c.expires, e.expires) << c.name;
  }
}

// A reply is applied whole or not at all: a field that fails at the end must not leave the element
// with the values of the fields before it, or an old page would carry a new tag.
TEST_F(ParserTest, MalformedFieldsFail) {
  const struct {
    const char* name;
    int type;
    Bytes headers;  // after the good fields
    bool body;
  } cases[] = {
      {"unknown tag", request_get, {0x90}, true},
      {"age not an integer", request_get, {0x85, 0x07}, true},
      {"expires truncated", request_get, {0x94, 0x02, 0x01}, true},
      {"last-modified missing", request_get, {0x9D}, true},
      {"cache-control value", request_get, {0xC7, 0x81}, true},
      {"cache-control missing", request_get, {0xC7}, true},
      {"max-age missing", request_get, {0xC7, 0x82}, true},
      {"etag of 33", request_get, {0x93, 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a',
                                  'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 0}, true},
      {"etag without zero", request_get, {0x93, 'a'}, true},
      {"location in a get", request_get, {0x9C, 'x', 0}, false},
      {"location with content", request_post, {0x9C, 'x', 0}, true},
      {"content length past the packet", request_get, {0x8D, 0, 0, 0, 2}, true},
      {"content length truncated", request_get, {0x8D, 0, 0}, true},
      {"text field of 33", request_get, {0xBF, 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a',
                                        'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 0},
       true},
      {"pragma missing", request_get, {0x9F}, true},
  };
  // A stored page, and good fields before the bad one that would each change it.
  cache_elem* e = stored("/vas/s.css", "SRV1", "old");
  std::strcpy(e->etag, "old");
  e->last_modified = 7;
  e->expires = 12345;
  // The encoded descriptor taken before the loop is the reference for every case. One element
  // serves them all, so a change let through by one case would show in the later ones too.
  const cache_desc_bytes before = cache_desc_encode(*e);
  Bytes good;
  append(good, "text/tml");
  good.push_back(0x93);
  append(good, "new");
  // A date of 5, the bytes 0xC7 0x80 and an expiry of 6, each different from what the element
  // holds.
  for (int b : std::initializer_list<int>{0x9D, 0x85, 0xC7, 0x80, 0x94, 0x86}) good.push_back(static_cast<uint8_t>(b));
  for (const auto& c : cases) {
    Bytes reply{0x04, 0x20, static_cast<uint8_t>(good.size() + c.headers.size())};
    reply.insert(reply.end(), good.begin(), good.end());
    reply.insert(reply.end(), c.headers.begin(), c.headers.end());
    // One content byte. The row with a content length of 2 therefore asks for one byte more than
    // the packet has.
    if (c.body) reply.push_back('b');
    uint8_t* content = nullptr;
    uint32_t len = 0;
    EXPECT_EQ(HTTP_ERR_PARSER, http_parse(c.type, e, reply.data(), static_cast<uint32_t>(reply.size()), &content, &len))
        << c.name;
    EXPECT_EQ(before, cache_desc_encode(*e)) << c.name;
    EXPECT_EQ(CONTENT_TYPE_CSS, e->content_type) << c.name;
  }
}

TEST_F(ParserTest, UnknownContentTypeFailsOnlyWithContentAndElement) {
  // Three bytes in front, four of headers with the unknown type a/b, and one of content.
  Bytes reply{0x04, 0x20, 4, 'a', '/', 'b', 0, 'x'};
  uint8_t* content = nullptr;
  uint32_t len = 0;
  cache_elem e;
  EXPECT_EQ(HTTP_ERR_PARSER, http_parse(request_get, &e, reply.data(), 8, &content, &len));
  EXPECT_EQ(0, http_parse(request_get, nullptr, reply.data(), 8, &content, &len));
  EXPECT_EQ(1u, len);
  // A length of 7 leaves the content byte out. With nothing to store, the unknown type no longer
  // matters and the result is 1.
  EXPECT_EQ(1, http_parse(request_get, &e, reply.data(), 7, &content, &len));
}

TEST_F(ParserTest, SeeOtherPointsAtItsLocation) {
  Bytes reply{0x04, 0x33, 0};
  Bytes hdrs{0x00, 0x9C};
  append(hdrs, "\x7F" "/next.tml");
  // Filled in once the headers are complete: the empty content type, 0x9C, the quote, nine
  // characters and the zero make 13.
  reply[2] = static_cast<uint8_t>(hdrs.size());
  reply.insert(reply.end(), hdrs.begin(), hdrs.end());
  uint8_t* content = nullptr;
  uint32_t len = 0;
  // The result is 1, as for a reply without content, yet content is set: here it gives the address
  // to go to next, as text with a closing zero and without the quote. In the status table, a 303
  // without a location leaves it null.
  ASSERT_EQ(1, http_parse(request_post, nullptr, reply.data(), static_cast<uint32_t>(reply.size()), &content, &len));
  ASSERT_NE(nullptr, content);
  EXPECT_STREQ("/next.tml", reinterpret_cast<const char*>(content));
}

TEST_F(ParserTest, ANotModifiedReplyKeepsTheElementsContent) {
  cache_elem* e = stored("/vas/s.css", "SRV1", "kept");
  Bytes reply{0x04, 0x34, 0x00};
  uint8_t* content = nullptr;
  uint32_t len = 0;
  EXPECT_EQ(1, http_parse(request_get, e, reply.data(), 3, &content, &len));
  uint8_t* data = nullptr;
  // http_uri2data takes the address alone and looks under the current service, so this must be the
  // service the page was stored for.
  service_set_current_id("SRV1");
  ASSERT_EQ(4, http_uri2data("/vas/s.css", &data));
  EXPECT_EQ(0, std::memcmp(data, "kept", 4));
  std::free(data);
}

}  // namespace
