// Image libraries ("image/lib"): a BTML index naming each image and its size,
// then the images' data one after another in the index's order.
//
//   03 01 04 00  table  { img name="..." size="..." }*  END  data...
//
// The index is read whole and checked against the document before anything
// is registered, so a refused document leaves the cache element untouched
// (but for a registration that fails half-way). The document is only read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct cache_elem;
struct tml_parser_state;

// Longest image name.
inline constexpr std::size_t IML_NAME_MAX = 12;
// Every image starts with its header (version, width, height, depth).
inline constexpr uint32_t IML_IMAGE_HEADER_SIZE = 6;

// One image of the index.
struct iml_image {
  char name[IML_NAME_MAX + 1] = {};  // zero-terminated
  uint32_t size = 0;                 // bytes of data, header included
};

// What an index announces.
struct iml_index {
  std::vector<iml_image> images;  // in the index's order
  uint64_t data_size = 0;         // the images' sizes added up
};

// Reads the index of the `content_len` bytes at `content` (address `uri`, may
// be null) and registers each image in `cache_data` with http_store_tml (name
// and size, no data). Returns the length of the index, which is the offset of
// the first image's data, or a negative code of bxml_errors.h:
// - BXML_ERR_UNEXPECTED_END: 5 bytes or less, a cut index, nothing after the
//   index, or sizes adding up to more than follows;
// - BXML_ERR_BAD_CONTENT: a header other than 03 01 04 00;
// - BXML_ERR_TRAILING_DATA: bytes left after the last image;
// - BXML_ERR_SCREEN_UPDATE: an image could not be registered;
// - the codes of parse_iml and parse_img.
int iml_parse(const uint8_t* content, std::size_t content_len, const char* uri, cache_elem* cache_data);

// iml_parse without registering: fills `index` and returns the same result.
int iml_read(const uint8_t* content, std::size_t content_len, const char* uri, iml_index* index);

// With `p` on the root, reads `table` and its images up to and including its
// END. BXML_ERR_UNKNOWN_ELEMENT for another root or child, BXML_ERR_SCHEME
// for a `table` with attributes or without content.
int parse_iml(tml_parser_state* ps, iml_index* index);

// With `p` on an `img`, reads it and adds the image to `index`.
// BXML_ERR_SCHEME without attributes or with content; BXML_ERR_STRING_TOO_LONG
// for a name of more than 12 characters; BXML_ERR_GET_INT for a size that is
// no decimal number; BXML_ERR_ATTR for a size below the image header (0
// included) or any other attribute; BXML_ERR_ATTR_REDEFINED for an attribute
// given twice; BXML_ERR_ATTR_MISSING without a name, then without a size
// (with `attr_last` naming the missing one); BXML_ERR_UNEXPECTED_END when the
// image's data cannot fit in what is left of the document.
int parse_img(tml_parser_state* ps, iml_index* index);
