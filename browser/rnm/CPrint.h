// A screen printed instead of shown: laid out and drawn page by page into a
// canvas the width of the paper, each page's pixel rows collected in bands
// that go to the printer as they fill.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "browser/rnm/CScreen.h"

namespace zuk::rnm {

// The paper's page canvas and the printer's band of rows.
inline constexpr coord kPrintWidth = 384;
inline constexpr coord kPrintPageHeight = 128;
inline constexpr int kPrintRowBytes = 48;
inline constexpr int kPrintBandRows = 31;

class CPrint : public CScreen {
 public:
  static constexpr Class clss{"CPrint"};

  // Null with the error recorded.
  static std::unique_ptr<CPrint> ctor(uint8_t fill_scrprops);
  // Prints the whole screen; nothing without a printer. 0 or a negative
  // code.
  int print();
  // Feeds the page just drawn to the printer.
  int send_graphics_data() override;
  // Appends `height` rows of `image`, printing each band that fills.
  int print_image(const uint8_t* image, int height);
  // Prints the rows held and ends the printout.
  int finalize();

  int buf_index = 0;
  std::array<uint8_t, kPrintBandRows * kPrintRowBytes> buffer{};

 private:
  int print_buf(const uint8_t* buf, int h, int take_no);
};

}  // namespace zuk::rnm

struct rnm_cx;

// Shows or prints the stored offline posts in the context's screen;
// `has_posts` tells whether the pool holds any. 0 or a negative code.
int RnmPrintOfflinePosts(rnm_cx* ctx, int has_posts);
