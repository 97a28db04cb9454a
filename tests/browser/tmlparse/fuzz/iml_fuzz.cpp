// Fuzz entry point of the image-library index reader: any bytes as a library.
// An accepted library must split exactly into its images, and the document
// must come back untouched either way.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "browser/http/cache_screens.h"
#include "browser/tmlparse/iml_parse.h"
#include "tests/utils/tracelog/fuzz_quiet_trace.h"

namespace {

// A library of two images ("logo.bmp" and "card_12chars"), as the tests write it.
constexpr uint8_t kTwoImages[] = {
    0x03, 0x01, 0x04, 0x00, 0x45, 0x86, 0x05, 0x03, 0x6c, 0x6f, 0x67, 0x6f, 0x2e, 0x62, 0x6d, 0x70,
    0x00, 0x06, 0x03, 0x38, 0x00, 0x01, 0x86, 0x05, 0x03, 0x63, 0x61, 0x72, 0x64, 0x5f, 0x31, 0x32,
    0x63, 0x68, 0x61, 0x72, 0x73, 0x00, 0x06, 0x03, 0x31, 0x30, 0x00, 0x01, 0x01, 0x30, 0x09, 0x00,
    0x02, 0x00, 0x01, 0xff, 0x80, 0x00, 0x02, 0x00, 0x02, 0x00, 0x08, 0x01, 0x02, 0x03, 0x04};

// The page cache takes the images of an accepted library, through the entry
// power-on installs; a sound library must then register both its images.
bool start() {
  page_cache_store_part.install(http_store_tml);
  std::vector<uint8_t> doc(std::begin(kTwoImages), std::end(kTwoImages));
  cache_elem elem;
  return iml_parse(doc.data(), doc.size(), nullptr, &elem) >= 0 && elem.data != nullptr &&
         elem.data->screens.size() == 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zuk_fuzz::quiet_trace();
  static const bool ready = start();
  if (!ready) std::abort();
  // An exact-size copy, so that the sanitizers see any read past the end.
  const std::vector<uint8_t> doc(data, data + size);

  iml_index index;
  const int index_len = iml_read(doc.data(), doc.size(), "/vas/lib/images.lib", &index);
  if (index_len >= 0) {
    if (static_cast<std::size_t>(index_len) >= size) std::abort();
    if (index.data_size != size - static_cast<std::size_t>(index_len)) std::abort();
    for (const iml_image& image : index.images) {
      if (image.size < IML_IMAGE_HEADER_SIZE || std::strlen(image.name) > IML_NAME_MAX) std::abort();
    }
  }

  cache_elem elem;
  const int registered = iml_parse(doc.data(), doc.size(), nullptr, &elem);
  if (registered >= 0) {
    const uint32_t registered_size = elem.data != nullptr ? elem.data->size : 0;
    const std::size_t count = elem.data != nullptr ? elem.data->screens.size() : 0;
    if (registered != index_len || registered_size != index.data_size) std::abort();
    if (count != index.images.size()) std::abort();
  } else if (index_len < 0 && !(elem.data == nullptr || elem.data->screens.empty())) {
    std::abort();  // a refused index registers nothing
  }

  // std::equal, not memcmp: the copy of an empty input has no storage at all.
  if (!std::equal(doc.begin(), doc.end(), data)) std::abort();
  return 0;
}
