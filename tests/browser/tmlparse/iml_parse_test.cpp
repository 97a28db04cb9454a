/*
 * Checks how an encoded image library is read: an index of img elements inside a table, followed
 * by the images' bytes end to end. Small builders put the documents together byte by byte, so a
 * test can break one rule and keep the rest valid. iml_read gives the index alone, iml_parse also
 * registers the images with a cache element, and both return the index length or an error code.
 * The tests go from good libraries through refused and cut ones to failures of the registration
 * itself.
 */
#include "browser/tmlparse/iml_parse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "browser/http/cache_screens.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/iml_dictionary.h"
#include "tests/browser/tmlparse/bxml_doc.h"

namespace {

// The page cache registers the images of a library it stores through the
// entry power-on installs (without opening the cache on disk).
class PageCacheStarted : public ::testing::Environment {
 public:
  void SetUp() override { page_cache_store_part.install(http_store_tml); }
};
// The initialiser registers the environment before main runs the tests; nothing reads the pointer
// afterwards. GoogleTest owns the object and deletes it.
[[maybe_unused]] const ::testing::Environment* const page_cache =
    ::testing::AddGlobalTestEnvironment(new PageCacheStarted);

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kTable = 0x40 | iml_element_table;  // content, no attributes
// With both flags set table is 0xC5 and img 0xC6, with neither 0x05 and 0x06; the refused
// documents write out these bytes to get the forms the reader must not take.
constexpr uint8_t kImg = 0x80 | iml_element_img;      // attributes, no content

void append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) append(out, part);
  return out;
}

// <img .../> with the attribute bytes given.
Bytes img(const Bytes& attrs) {
  Bytes out;
  out.reserve(attrs.size() + 2);
  out.push_back(kImg);
  append(out, attrs);
  out.push_back(BXML_END);
  return out;
}

// Gives the accepted form only; a test that wants an attribute missing, doubled or foreign passes
// its bytes to the overload above.
Bytes img(std::string_view name, std::string_view size) {
  return img(cat({attr_str(iml_attr_name, name), attr_str(iml_attr_size, size)}));
}

// Header, <table> with `children`, END, then `data_len` bytes of data.
Bytes library(const std::vector<Bytes>& children, std::size_t data_len) {
  Bytes out(bxml_header, bxml_header + 4);
  out.push_back(kTable);
  for (const Bytes& child : children) append(out, child);
  out.push_back(BXML_END);
  // Only the number of these bytes counts: it has to equal the sum of the img sizes. The values
  // wrap at 256, so byte 37 is 259 cut to 3.
  for (std::size_t i = 0; i < data_len; ++i) out.push_back(static_cast<uint8_t>(i * 7));
  return out;
}

std::string name_of(const cache_screen& screen) {
  // strnlen stops at the array's end, so a name that fills it without a final zero is still read
  // within bounds.
  return std::string(screen.name, strnlen(screen.name, sizeof screen.name));
}

TEST(ImlParse, SplitsTheLibraryIntoItsImages) {
  // Names up to 12 characters; a no-break space reads as the pages' space.
  const Bytes doc = library({img("logo.bmp", "10"), img("abcdefghij\xA0l", "20")}, 30);
  const Bytes before = doc;
  cache_elem elem;

  const int index_len = iml_parse(doc.data(), doc.size(), "/vas/lib/images.lib", &elem);

  // The result is the offset at which the data begins, while the screens' offsets count from that
  // point: 0 for the first image, 10 for the second, and 10 + 20 makes the 30 bytes of data.
  ASSERT_EQ(index_len, static_cast<int>(doc.size() - 30));
  ASSERT_EQ(elem.data->screens.size(), 2u);
  EXPECT_EQ(name_of(elem.data->screens[0]), "logo.bmp");
  EXPECT_EQ(elem.data->screens[0].offset, 0u);
  EXPECT_EQ(elem.data->screens[0].length, 10u);
  EXPECT_EQ(name_of(elem.data->screens[1]), "abcdefghij l");
  EXPECT_EQ(elem.data->screens[1].offset, 10u);
  EXPECT_EQ(elem.data->screens[1].length, 20u);
  EXPECT_EQ(elem.data->size, 30u);
  EXPECT_EQ(doc, before);  // the document is only read
}

TEST(ImlParse, ReadsTheIndexWithoutACache) {
  const Bytes doc = library({img("a", "6")}, 6);
  iml_index index;
  EXPECT_EQ(iml_read(doc.data(), doc.size(), nullptr, &index), static_cast<int>(doc.size() - 6));
  ASSERT_EQ(index.images.size(), 1u);
  EXPECT_STREQ(index.images[0].name, "a");
  EXPECT_EQ(index.images[0].size, 6u);
  EXPECT_EQ(index.data_size, 6u);
}

struct Refused {
  const char* what;
  Bytes doc;
  int code;
};

std::vector<Refused> refused_documents() {
  const Bytes name_a = attr_str(iml_attr_name, "a");
  const Bytes size_6 = attr_str(iml_attr_size, "6");
  const Bytes ok = img("a", "6");
  Bytes cut_end = library({ok}, 0);
  cut_end.back() = kImg;  // another img where the END should be, and nothing more
  // The data length matters as much as the index here. 4294967302 is 2^32 + 6: cut to 32 bits it
  // would be 6 and match the data, so the range check has to refuse it. 4294967295 still fits and
  // fails later, against the 6 bytes present. The size of 5 comes with 5 bytes, so the minimum
  // size is what refuses it, and sizes 6 and 7 ask for 13 bytes where 12 are given.
  std::vector<Refused> cases = {
      {"five bytes", {0x03, 0x01, 0x04, 0x00, kTable}, BXML_ERR_UNEXPECTED_END},
      {"empty", {}, BXML_ERR_UNEXPECTED_END},
      {"other charset", {0x03, 0x01, 0x6A, 0x00, kTable, BXML_END, 1}, BXML_ERR_BAD_CONTENT},
      {"string table", {0x03, 0x01, 0x04, 0x01, 0x00, kTable, BXML_END, 1}, BXML_ERR_BAD_CONTENT},
      {"root img", {0x03, 0x01, 0x04, 0x00, 0xC6, BXML_END, 1}, BXML_ERR_UNKNOWN_ELEMENT},
      {"root on page 1", {0x03, 0x01, 0x04, 0x00, 0x00, 0x01, kTable, BXML_END, 1}, BXML_ERR_UNKNOWN_ELEMENT},
      {"table with attributes", {0x03, 0x01, 0x04, 0x00, 0xC5, BXML_END, BXML_END, 1}, BXML_ERR_SCHEME},
      {"table without content", {0x03, 0x01, 0x04, 0x00, 0x05, 1, 2, 3}, BXML_ERR_SCHEME},
      {"child table", library({{kTable, BXML_END}}, 6), BXML_ERR_UNKNOWN_ELEMENT},
      {"img without attributes", library({{0x06}}, 6), BXML_ERR_SCHEME},
      {"img with content", library({{0xC6, BXML_END, BXML_END}}, 6), BXML_ERR_SCHEME},
      {"name of 13", library({img("abcdefghijklm", "6")}, 6), BXML_ERR_STRING_TOO_LONG},
      {"name token", library({img({iml_attr_name, 0x80, iml_attr_size, BXML_STR_I, '6', 0})}, 6),
       BXML_ERR_GET_STRING},
      {"size not a number", library({img("a", "6x")}, 6), BXML_ERR_GET_INT},
      {"size empty", library({img("a", "")}, 6), BXML_ERR_GET_INT},
      {"size signed", library({img("a", "+6")}, 6), BXML_ERR_GET_INT},
      {"size beyond 32 bits", library({img("a", "4294967302")}, 6), BXML_ERR_GET_INT},
      {"size 0", library({img("a", "0")}, 6), BXML_ERR_ATTR},
      {"size below the image header", library({img("a", "5")}, 5), BXML_ERR_ATTR},
      {"other attribute", library({img(attr_str(7, "x"))}, 6), BXML_ERR_ATTR},
      {"name twice", library({img(cat({name_a, attr_str(iml_attr_name, "b"), size_6}))}, 6),
       BXML_ERR_ATTR_REDEFINED},
      {"size twice", library({img(cat({size_6, size_6, name_a}))}, 6), BXML_ERR_ATTR_REDEFINED},
      {"name missing", library({img(size_6)}, 6), BXML_ERR_ATTR_MISSING},
      {"size missing", library({img(name_a)}, 6), BXML_ERR_ATTR_MISSING},
      {"no img, no data", library({}, 0), BXML_ERR_UNEXPECTED_END},
      {"no data after the index", library({ok}, 0), BXML_ERR_UNEXPECTED_END},
      {"data shorter than the sizes", library({ok, img("b", "7")}, 12), BXML_ERR_UNEXPECTED_END},
      {"size far beyond the document", library({img("a", "4294967295")}, 6), BXML_ERR_UNEXPECTED_END},
      {"no img, but data", library({}, 6), BXML_ERR_TRAILING_DATA},
      {"data longer than the sizes", library({ok}, 7), BXML_ERR_TRAILING_DATA},
      {"END missing", cut_end, BXML_ERR_UNEXPECTED_END},
  };
  return cases;
}

TEST(ImlParse, RefusesBadDocumentsAndRegistersNothing) {
  for (const Refused& c : refused_documents()) {
    SCOPED_TRACE(c.what);
    cache_elem elem;
    const Bytes before = c.doc;
    EXPECT_EQ(iml_parse(c.doc.data(), c.doc.size(), nullptr, &elem), c.code);
    // Either state counts as nothing registered: no data made for the element, or data without
    // screens.
    EXPECT_TRUE((elem.data == nullptr || elem.data->screens.empty()));
    EXPECT_EQ(c.doc, before);
  }
}

TEST(ImlParse, EveryCutOfALibraryIsUnexpectedEnd) {
  const Bytes doc = library({img("one", "8"), img("two", "12")}, 20);
  // The cuts fall in the header, the index and the data. The last one leaves 19 of the 20 bytes
  // that 8 + 12 call for, so a complete index is not enough.
  for (std::size_t len = 0; len < doc.size(); ++len) {
    SCOPED_TRACE(len);
    // An exact-size copy, so that the sanitizers see any read past the cut.
    const Bytes cut(doc.begin(), doc.begin() + static_cast<std::ptrdiff_t>(len));
    iml_index index;
    EXPECT_EQ(iml_read(cut.data(), cut.size(), nullptr, &index), BXML_ERR_UNEXPECTED_END);
  }
}

TEST(ImlParse, NamesTheMissingAttribute) {
  const std::pair<Bytes, uint16_t> cases[] = {
      {img(attr_str(iml_attr_size, "6")), iml_attr_name},
      {img(Bytes{}), iml_attr_name},
      {img(attr_str(iml_attr_name, "a")), iml_attr_size},
  };
  // parse_img runs on a lone element, without header or table, and leaves the code of the absent
  // attribute in attr_last. When both are absent it reports the name.
  for (const auto& [element, missing] : cases) {
    Bytes bytes = element;
    bytes.resize(bytes.size() + 6);  // room for the data
    BxmlDoc doc(bytes);
    iml_index index;
    EXPECT_EQ(parse_img(&doc.ps, &index), BXML_ERR_ATTR_MISSING);
    EXPECT_EQ(doc.ps.attr_last, missing);
  }
}

TEST(ImlParse, AFailedRegistrationIsAScreenUpdateError) {
  // The cache refuses a name registered twice.
  const Bytes doc = library({img("same", "6"), img("same", "6")}, 12);
  // The sizes add up to the 12 bytes of data, so the index itself is valid and the failure comes
  // from the registration. A null cache element gives the same code.
  cache_elem elem;
  EXPECT_EQ(iml_parse(doc.data(), doc.size(), nullptr, &elem), BXML_ERR_SCREEN_UPDATE);
  EXPECT_EQ(iml_parse(doc.data(), doc.size(), nullptr, nullptr), BXML_ERR_SCREEN_UPDATE);
}

TEST(ImlParse, ReadsWithItsOwnDictionary) {
  // Whatever dictionary was active, the codes are the library's.
  set_dictionary(nullptr);
  const Bytes doc = library({img("x", "6")}, 6);
  cache_elem elem;
  EXPECT_GT(iml_parse(doc.data(), doc.size(), nullptr, &elem), 0);
  // iml_parse leaves its own dictionary active; the one set before the call is not restored.
  EXPECT_EQ(get_dictionary(), &iml_dictionary);
}

}  // namespace
