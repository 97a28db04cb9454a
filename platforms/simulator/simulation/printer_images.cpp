// Bitmaps and blank lines on a printer channel.
#include <new>
#include <optional>

#include "platforms/simulator/simulation/api/prn.h"
#include "platforms/simulator/simulation/printer_raster.h"
#include "platforms/simulator/simulation/printer_state.h"

namespace {

constexpr std::uint32_t kAlignBits = 0x03;
constexpr std::uint32_t kAlignRefused = 3;
constexpr std::uint32_t kSizeBits = 0x38;

// The enlargement of the flag's size code, none for a code not offered.
std::optional<int> size_factor(std::uint32_t flag) {
  switch (flag & kSizeBits) {
    case 0:
      return 1;
    case 8:
      return 2;
    case 16:
      return 4;
    case 32:
      return 8;
    default:
      return std::nullopt;
  }
}

// Copies the pixels, since printing waits until prnClose and the caller may reuse its buffer by
// then. Running out of memory becomes a status instead of an exception passing through the printer
// call.
std::int16_t queue_image(zuk::sim::prn_channel& channel, const std::uint8_t* image, std::uint32_t height,
                         std::uint32_t width, std::int32_t startPosition, int align, int factor) {
  try {
    const std::size_t bytes = static_cast<std::size_t>(height) * width;
    channel.req_lh.push_back(zuk::sim::printer_task{height, width, startPosition, align, factor,
                                                    std::vector<std::uint8_t>(image, image + bytes)});
  } catch (const std::bad_alloc&) {
    return ERR_SYS_RESOURCE_PB;
  }
  return RET_OK;
}

}  // namespace

// Every check comes before the channel type is looked at, so a deferred channel refuses a bad
// image at once and not when it closes. An immediate channel prints within the call.
std::int16_t prnImagePrint(std::uint32_t handle, const std::uint8_t* graphicImage, std::uint32_t height,
                           std::uint32_t width, std::int32_t startPosition, std::uint32_t flag) {
  zuk::sim::prn_channel* channel = zuk::sim::open_printer_channel(handle);
  if (channel == nullptr) return ERR_INVALID_HANDLE;
  if (height == 0 || width == 0) return PRN_ERR_BAD_REQUEST;
  const std::uint32_t align = flag & kAlignBits;
  if (align == kAlignRefused) return PRN_ERR_BAD_REQUEST;
  const std::optional<int> factor = size_factor(flag);
  if (!factor) return PRN_ERR_BAD_REQUEST;
  // Multiplied in 64 bits: a width of 0x80000000 with factor 2 would wrap to 0 in 32 bits and
  // pass.
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(*factor) > zuk::sim::kPrinterDots)
    return PRN_ERR_BAD_REQUEST;
  // No pixels to read behind a non-empty image.
  if (graphicImage == nullptr) return ERR_INVALID_PARAMETER;
  // Paper is needed even to queue. prnClose looks again, as it may have run out in between.
  if (!zuk::sim::printer_has_paper()) return PRN_ERR_OUT_OF_PAPER;
  if (channel->type == zuk::sim::kPrnDeferred)
    return queue_image(*channel, graphicImage, height, width, startPosition, static_cast<int>(align), *factor);
  const std::size_t bytes = static_cast<std::size_t>(height) * width;
  zuk::sim::print_image({graphicImage, bytes}, height, width, startPosition, static_cast<int>(align), *factor,
                        *factor);
  return RET_OK;
}

std::int16_t prnImagePrintWait(std::uint32_t handle, const std::uint8_t* graphicImage, std::uint32_t height,
                               std::uint32_t width, std::int32_t startPosition, std::uint32_t flag) {
  // The plain call has already printed or queued the image when it returns, so nothing is left to
  // wait for.
  return prnImagePrint(handle, graphicImage, height, width, startPosition, flag);
}

// Each line feed is an image of one zero byte, left aligned and not enlarged, which gives one
// blank raster line. Going through prnImagePrint keeps feeds in order with queued images on a
// deferred channel.
std::int16_t prnLinefeed(std::uint32_t handle, std::uint8_t NbXlineFeed) {
  static constexpr std::uint8_t kBlank = 0;
  // A count of 0 returns RET_OK without looking at the handle. A failure stops the loop, and the
  // lines already fed or queued stay.
  for (int i = 0; i < NbXlineFeed; ++i) {
    const std::int16_t rc = prnImagePrint(handle, &kBlank, 1, 1, 0, 0);
    if (rc != RET_OK) return rc;
  }
  return RET_OK;
}

std::int16_t prnLinefeedWait(std::uint32_t handle, std::uint8_t NbXlineFeed) {
  return prnLinefeed(handle, NbXlineFeed);
}
