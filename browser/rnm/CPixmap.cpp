/*
 * Resolves an image's address, asks whether the image is cached, and reads its header and pixels
 * from data fetched through the callbacks in rnm_glob. An address that is not cached goes onto the
 * shared fetch list. load_header() must succeed before load_image(), which fetches the data again
 * but relies on the stored size and depth. The canvas planes must already be large enough for that
 * size, because the copies go by the image alone.
 */
#include "browser/rnm/CPixmap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "browser/rnm/rnm_cx.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "utils/common/byte_order.h"
#include "utils/common/url.h"

namespace zuk::rnm {

namespace {

int pixmap_fail(int code) {
  rnm_glob->err.rnm_errno = code;
  return code;
}

int pixmap_refuse(const CPixmap& pix, int code) {
  rnm_glob->err.set_resource_uri(pix.get_uri());
  return pixmap_fail(code);
}

}  // namespace

// Depths other than 1 and 8 count three bytes a pixel; for 34 that leaves out the alpha plane.
int pixbpp2bytes(int pix, int bpp) {
  if (bpp == 1) return bytes4bits(pix);
  if (bpp == 8) return pix;
  return 3 * pix;
}

// Rounds up to whole bytes: 8 bits take 1, 9 bits take 2.
int bytes4bits(int bits) { return (bits + 7) / 8; }

void HmiCanvSetBM(HmiCanv* canv, const uint8_t* buff, std::size_t size) { std::memcpy(canv->bm, buff, size); }
void HmiCanvSetACB(HmiCanv* canv, const uint8_t* buff, std::size_t size) { std::memcpy(canv->acb, buff, size); }

CPixmap::~CPixmap() {
  // The list's items hold a plain pointer to their owner, which must not outlive it.
  std::erase_if(rnm_glob->uri, [this](const uri_list_item& item) { return item.owner == this; });
}

std::unique_ptr<CPixmap> CPixmap::ctor(const char* uri, HmiCanv* canv) {
  record_last_object(clss);
  auto self = rnm_alloc<CPixmap>();
  if (!self || self->init(uri, canv) < 0) return nullptr;
  return self;
}

int CPixmap::init(const char* given_uri, HmiCanv* canvas) {
  std::array<char, URL_MAX_LENGTH + 1> resolved{};
  const std::string_view current = rnm_glob->root != nullptr ? std::string_view{rnm_glob->root->uri} : "";
  if (url_follow_link(current, given_uri, resolved) < 0) {
    rnm_glob->err.set_resource_uri(given_uri);
    return pixmap_fail(RNM_ERR_RETRIEVE);
  }
  return set_params(resolved.data(), canvas);
}

int CPixmap::set_params(const char* new_uri, HmiCanv* canvas) {
  try {
    uri = new_uri;
  } catch (const std::bad_alloc&) {
    return pixmap_fail(RNM_ERR_MEMORY);
  }
  canv = canvas;
  return 0;
}

int CPixmap::compare_with(const CPixmap& other) const {
  return w == other.w && h == other.h && bpp == other.bpp ? 1 : 0;
}

int CPixmap::is_cached(int validate) {
  const get_rnm_res_cb& cb = rnm_glob->getres_cb;
  if (cb.is_cached != nullptr && cb.is_cached(uri.c_str(), validate) != 0) return 1;
  uri_list& list = rnm_glob->uri;
  // The search goes by address, so a second pixmap with the same address adds no item and the
  // first stays the owner.
  if (std::none_of(list.begin(), list.end(), [this](const uri_list_item& item) { return item.uri == uri; })) {
    list.push_back({uri, this});
  }
  return 0;
}

const uint8_t* CPixmap::get_image(ImageBuffer& buf) {
  uint8_t* data = nullptr;
  const int len = rnm_glob->getres_cb.uri2data != nullptr ? rnm_glob->getres_cb.uri2data(uri.c_str(), &data)
                                                          : RNM_ERR_RETRIEVE;
  // Takes ownership before the length is tested, so data handed over along with a failure is freed
  // too.
  buf.reset(data);
  if (len < 0) {
    buf.reset();
    pixmap_fail(RNM_ERR_RETRIEVE);
    return nullptr;
  }
  img_size = static_cast<uint32_t>(len);
  return buf.get();
}

// For 10 by 4 pixels: 14 bytes at depth 1 (two per row), 46 at depth 8, 166 at depth 34 (three
// colour bytes and one alpha byte per pixel), and 126 otherwise.
std::size_t CPixmap::expected_size() const {
  const std::size_t pixels = std::size_t{static_cast<uint16_t>(w)} * static_cast<uint16_t>(h);
  switch (bpp) {
    case 1:
      return IMAGE_HEADER_SIZE + std::size_t{static_cast<uint16_t>(h)} * bytes4bits(static_cast<uint16_t>(w));
    case 8:
      return IMAGE_HEADER_SIZE + pixels;
    case 34:
      return IMAGE_HEADER_SIZE + 4 * pixels;
    default:
      return IMAGE_HEADER_SIZE + 3 * pixels;
  }
}

int CPixmap::load_header() {
  ImageBuffer buf;
  const uint8_t* data = get_image(buf);
  if (data == nullptr) {
    RNM_TRACE_FAIL();
    return rnm_glob->err.rnm_errno;
  }
  // Must come before the reads below, which reach up to byte 5.
  if (img_size < IMAGE_HEADER_SIZE) return pixmap_refuse(*this, RNM_ERR_IMAGE_SIZE);
  const std::span<const uint8_t> bytes{data, img_size};
  w = static_cast<coord>(zuk::le::read16(bytes, 1));
  h = static_cast<coord>(zuk::le::read16(bytes, 3));
  bpp = data[5];
  // The platform's canvases hold sizes in 16 bits.
  if (w > INT16_MAX || h > INT16_MAX) return pixmap_refuse(*this, RNM_ERR_IMAGE_SIZE);
  if (bpp > 8 && bpp != 24 && bpp != 33 && bpp != 34) return pixmap_refuse(*this, RNM_ERR_IMAGE_SIZE);
  if (bpp == 8 && rnm_glob->c_mode == MONOCHROME_SCR) return pixmap_refuse(*this, RNM_ERR_8BPP_MONO);
  // Catches what the check above lets through, which is 0 and 2 to 7; a depth such as 16 has
  // already been refused there with the size code.
  if (bpp != 1 && bpp != 8 && bpp != 24 && bpp != 33 && bpp != 34) return pixmap_refuse(*this, RNM_ERR_BPP);
  // Only data that is too short is refused; extra bytes at the end are accepted.
  if (img_size < expected_size()) return pixmap_refuse(*this, RNM_ERR_IMAGE_SIZE);
  return 0;
}

int CPixmap::load_image() {
  ImageBuffer buf;
  const uint8_t* data = get_image(buf);
  if (data == nullptr) {
    RNM_TRACE_FAIL();
    return rnm_glob->err.rnm_errno;
  }
  // The data may have changed since the header was read: never copy more
  // than the canvas and the data hold.
  if (img_size < expected_size() || canv == nullptr || canv->bm == nullptr) {
    return pixmap_refuse(*this, RNM_ERR_IMAGE_SIZE);
  }
  const std::size_t pixels = std::size_t{static_cast<uint16_t>(w)} * static_cast<uint16_t>(h);
  if (bpp == 34) {
    if (canv->acb == nullptr) return pixmap_refuse(*this, RNM_ERR_IMAGE_SIZE);
    // The colour plane comes first and the alpha plane follows it: for 10 by 4 pixels, 120 bytes
    // from offset 6, then 40 from offset 126.
    HmiCanvSetBM(canv, data + IMAGE_HEADER_SIZE, 3 * pixels);
    HmiCanvSetACB(canv, data + IMAGE_HEADER_SIZE + 3 * pixels, pixels);
    canv->acActivated = 1;
  } else {
    // Copies the length worked out from the header, not img_size, so extra bytes never reach the
    // canvas.
    HmiCanvSetBM(canv, data + IMAGE_HEADER_SIZE, expected_size() - IMAGE_HEADER_SIZE);
  }
  return 0;
}

}  // namespace zuk::rnm
