// The renderer's handle on one image named by an address: whether the page
// cache has it (else the address joins the fetch list), its header, and its
// pixels copied into a canvas its owner has prepared.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "browser/rnm/rnm_class.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"
#include "browser/rnm/rnm_coord.h"

namespace zuk::rnm {

// Image data as the cache hands it over (std::malloc).
struct ImageFree {
  void operator()(uint8_t* p) const { std::free(p); }
};
using ImageBuffer = std::unique_ptr<uint8_t, ImageFree>;

// The header before the pixels: version, width, height (u16 LE), depth.
inline constexpr std::size_t IMAGE_HEADER_SIZE = 6;

class CPixmap {
 public:
  static constexpr Class clss{"CPixmap"};

  CPixmap() = default;
  CPixmap(const CPixmap&) = delete;
  CPixmap& operator=(const CPixmap&) = delete;
  // Leaves the fetch list.
  virtual ~CPixmap();

  // `uri` resolved against the open screen's address; null with -32913 (the
  // given address kept as the failed resource) or -32901.
  static std::unique_ptr<CPixmap> ctor(const char* uri, HmiCanv* canv);

  const char* get_uri() const { return uri.c_str(); }
  coord get_width() const { return w; }
  coord get_height() const { return h; }
  uint8_t get_bpp() const { return bpp; }
  int set_params(const char* new_uri, HmiCanv* canvas);
  // 1 when both have the same size and depth.
  int compare_with(const CPixmap& other) const;

  // 1 when cached; else the address joins the fetch list (once) and 0.
  virtual int is_cached(int validate);
  // The image data, a fresh copy held in `buf`; null with -32913 recorded.
  virtual const uint8_t* get_image(ImageBuffer& buf);

  // 0 or a negative code; fills w, h and bpp.
  int load_header();
  // Copies the pixels into the canvas. 0 or a negative code.
  int load_image();

  std::string uri;
  HmiCanv* canv = nullptr;
  coord w = 0;
  coord h = 0;
  uint8_t bpp = 0;
  uint32_t img_size = 0;

 protected:
  // Resolves and keeps the address; records the failure.
  int init(const char* given_uri, HmiCanv* canvas);
  // The expected data length for the header's size and depth.
  std::size_t expected_size() const;
};

// Bytes of a row of `pix` pixels at depth `bpp`.
int pixbpp2bytes(int pix, int bpp);
int bytes4bits(int bits);
// Copy `size` bytes into the canvas's bitmap / alpha plane.
void HmiCanvSetBM(HmiCanv* canv, const uint8_t* buff, std::size_t size);
void HmiCanvSetACB(HmiCanv* canv, const uint8_t* buff, std::size_t size);

}  // namespace zuk::rnm
