// The image-library index reader.
#include "browser/tmlparse/iml_parse.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <string_view>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/iml_dictionary.h"
#include "browser/tmlparse/page_cache.h"

namespace {

// The smallest document: the header and at least a tag and a byte of data.
constexpr std::size_t kMinDocument = 6;

// An image name as pages name it: their texts come through parse_string,
// which shows a no-break space as a space and 0x80 as 0x1F. The library's
// copy is changed, never the document.
void copy_name(const char* text, char (&name)[IML_NAME_MAX + 1]) {
  std::size_t i = 0;
  for (; text[i] != '\0' && i < IML_NAME_MAX; ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    name[i] = static_cast<char>(c == 0xA0 ? ' ' : c == 0x80 ? 0x1F : c);
  }
  name[i] = '\0';
}

// An unsigned 32-bit decimal number filling the whole text.
bool to_size(std::string_view text, uint32_t* size) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *size);
  return ec == std::errc{} && end == text.data() + text.size();
}

// The tag byte under `p`, stepped over; get_elem has checked that it is there.
uint8_t take_tag(tml_parser_state* ps) {
  return *ps->p++;
}

// Steps over the attribute start byte under `p` and reads its value's text
// without changing the document.
int read_value(tml_parser_state* ps, const char** text, std::size_t max_len) {
  ++ps->p;
  return parse_string_simple(ps, text, max_len);
}

}  // namespace

int parse_img(tml_parser_state* ps, iml_index* index) {
  const int code = get_elem(ps);
  if (code < 0) return BXML_FAIL(code);
  if (code != iml_element_img) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  const uint8_t tag = take_tag(ps);
  if ((tag & BXML_TAG_ATTRS) == 0 || (tag & BXML_TAG_CONTENT) != 0) return BXML_FAIL(BXML_ERR_SCHEME);

  const char* name = nullptr;
  const char* size_text = nullptr;
  uint32_t size = 0;
  for (;;) {
    if (ps->p >= ps->limit) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
    const uint8_t attr = *ps->p;
    if (attr == BXML_END) break;
    ps->attr_last = attr;
    if (attr == iml_attr_name) {
      if (const int rc = read_value(ps, &name, IML_NAME_MAX); rc != 0) return BXML_FAIL(rc);
    } else if (attr == iml_attr_size) {
      if (const int rc = read_value(ps, &size_text, 0); rc != 0) return BXML_FAIL(rc);
      if (!to_size(size_text, &size)) return BXML_FAIL(BXML_ERR_GET_INT);
      // Not even the image header fits in fewer bytes.
      if (size < IML_IMAGE_HEADER_SIZE) return BXML_FAIL(BXML_ERR_ATTR);
    } else {
      return BXML_FAIL(BXML_ERR_ATTR);
    }
  }
  ++ps->p;
  if (name == nullptr) {
    ps->attr_last = iml_attr_name;
    return BXML_FAIL(BXML_ERR_ATTR_MISSING);
  }
  if (size_text == nullptr) {
    ps->attr_last = iml_attr_size;
    return BXML_FAIL(BXML_ERR_ATTR_MISSING);
  }
  // The data follows the rest of the index: sizes that cannot fit in what
  // is left are refused at once, however many images follow.
  index->data_size += size;
  if (index->data_size > static_cast<uint64_t>(ps->limit - ps->p)) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);

  iml_image& image = index->images.emplace_back();
  copy_name(name, image.name);
  image.size = size;
  return 0;
}

int parse_iml(tml_parser_state* ps, iml_index* index) {
  const int code = get_elem(ps);
  if (code < 0) return BXML_FAIL(code);
  if (code != iml_element_table) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  const uint8_t tag = take_tag(ps);
  if ((tag & BXML_TAG_ATTRS) != 0 || (tag & BXML_TAG_CONTENT) == 0) return BXML_FAIL(BXML_ERR_SCHEME);
  for (;;) {
    // get_elem answers the END without moving, and refuses the document's end.
    const int next = get_elem(ps);
    if (next < 0) return BXML_FAIL(next);
    if (next == BXML_ELEM_END) break;
    if (const int rc = parse_img(ps, index); rc != 0) return BXML_FAIL(rc);
  }
  ++ps->p;
  return 0;
}

int iml_read(const uint8_t* content, std::size_t content_len, const char* uri, iml_index* index) {
  index->images.clear();
  index->data_size = 0;
  if (content == nullptr || content_len < kMinDocument) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  // The result is the index's length as an int, and the cache's offsets are
  // 32-bit.
  if (content_len > static_cast<std::size_t>(INT_MAX)) return BXML_FAIL(BXML_ERR_DOCUMENT_TOO_BIG);
  if (std::memcmp(content, bxml_header, sizeof bxml_header) != 0) return BXML_FAIL(BXML_ERR_BAD_CONTENT);

  tml_parser_state ps{};
  set_dictionary(&iml_dictionary);
  // Only the non-writing readers run over it, so the document stays as it is.
  parser_init(&ps, const_cast<uint8_t*>(content), content_len, uri);
  ps.p += sizeof bxml_header;
  if (const int rc = parse_iml(&ps, index); rc != 0) return BXML_FAIL(rc);

  const auto index_len = static_cast<std::size_t>(ps.p - ps.content);
  const std::size_t rest = content_len - index_len;
  if (rest == 0) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  // The images must fill the rest exactly.
  if (index->data_size > rest) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  if (index->data_size < rest) return BXML_FAIL(BXML_ERR_TRAILING_DATA);
  return static_cast<int>(index_len);
}

int iml_parse(const uint8_t* content, std::size_t content_len, const char* uri, cache_elem* cache_data) {
  iml_index index;
  const int index_len = iml_read(content, content_len, uri, &index);
  if (index_len < 0) return BXML_FAIL(index_len);
  for (const iml_image& image : index.images) {
    if (page_cache_store_part(cache_data, image.name, nullptr, image.size) != 0) return BXML_FAIL(BXML_ERR_SCREEN_UPDATE);
  }
  return index_len;
}
