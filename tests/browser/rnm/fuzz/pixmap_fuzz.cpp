// Image data from the page cache is outside input: the header and pixel
// reads must refuse or accept any bytes without reading past them.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "browser/rnm/CPixmap.h"
#include "browser/rnm/rnm_global.h"

namespace {

const uint8_t* g_data = nullptr;
std::size_t g_size = 0;

int fuzz_uri2data(const char* /*uri*/, uint8_t** data) {
  *data = static_cast<uint8_t*>(std::malloc(g_size > 0 ? g_size : 1));
  if (*data == nullptr) return -1;
  if (g_size > 0) std::memcpy(*data, g_data, g_size);
  return static_cast<int>(g_size);
}

int fuzz_is_cached(const char* /*uri*/, int /*validate*/) { return 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  g_data = data;
  g_size = size;
  rnm_glob->reset();
  rnm_glob->getres_cb.uri2data = fuzz_uri2data;
  rnm_glob->getres_cb.is_cached = fuzz_is_cached;
  rnm_glob->c_mode = size > 0 && (data[0] & 1) != 0 ? MONOCHROME_SCR : COLOR_SCR;
  HmiCanv canvas{};
  auto pix = zuk::rnm::CPixmap::ctor("http://host/a.bmp", &canvas);
  if (pix && pix->is_cached(1) != 0 && pix->load_header() == 0 && pix->get_width() > 0 &&
      pix->get_height() > 0 && static_cast<long>(pix->get_width()) * pix->get_height() <= (1L << 20)) {
    if (HmiCanvInit(&canvas, pix->get_width(), pix->get_height(), pix->get_bpp(), 0) == 0) {
      pix->load_image();
    }
    HmiCanvFree(&canvas);
  }
  pix.reset();
  rnm_glob->reset();
  return 0;
}
