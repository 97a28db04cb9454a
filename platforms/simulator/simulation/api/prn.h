// Printer channels (prn*): "PRIMARY" (handle 0), "SECONDA" (1), "THIRDLY"
// and "DEFAULT" (both 2), on models with a printer. A channel opens
// immediate (type 0: each request printed at once) or deferred (type 1:
// images queued until the channel closes). Every request is rendered before
// the call returns, into 384-dot raster lines for the printer window.
// Without paper (taken out in the printer window) a print request answers
// PRN_ERR_OUT_OF_PAPER and prints nothing; opening and asking still answer.
// Image flag: bits 0-1 alignment (0 left, 1 centre, 2 right), bits 3-5 size
// (0, 8, 16, 32: enlarged 1, 2, 4, 8 times).
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/platform_errors.h"

inline constexpr std::int16_t PRN_ERR_NO_PRINTER = -4865;
inline constexpr std::int16_t PRN_ERR_OUT_OF_MEMORY = -4868;
inline constexpr std::int16_t PRN_ERR_BAD_REQUEST = -4869;
inline constexpr std::int16_t PRN_ERR_OUT_OF_PAPER = -4880;

enum prnControlType_t : std::uint32_t {
  PRN_CTRL_STATUS_PAPER = 0,
  PRN_CTRL_STATUS_VOLTAGE = 1,
  PRN_CTRL_STATUS_LEVEL_PAPER = 2,
  PRN_CTRL_OVER_BURN = 3,
  PRN_CTRL_DATA_MISC1 = 9,
};

// The answers of PRN_CTRL_STATUS_PAPER.
inline constexpr std::uint32_t PRN_CTRL_PAPER_DETECT = 0;
inline constexpr std::uint32_t PRN_CTRL_PAPER_ABSENT = 1;

struct prnControlReq_t {
  prnControlType_t type;
  std::uint32_t value;
};

struct prnControlRes_t {
  prnControlType_t type;
  union {
    std::uint32_t paper;       // PRN_CTRL_STATUS_PAPER
    std::uint8_t level[2];     // PRN_CTRL_STATUS_LEVEL_PAPER: two status characters
  } res;
};

std::int16_t prnOpen(const char* channelName, std::uint32_t* handle, std::uint8_t type);
std::int16_t prnClose(std::uint32_t handle);
std::int16_t prnPrint(std::uint32_t handle, const char* str);
std::int16_t prnPrintWait(std::uint32_t handle, const char* str);
std::int16_t prnLinefeed(std::uint32_t handle, std::uint8_t NbXlineFeed);
std::int16_t prnLinefeedWait(std::uint32_t handle, std::uint8_t NbXlineFeed);
std::int16_t prnImagePrint(std::uint32_t handle, const std::uint8_t* graphicImage, std::uint32_t height,
                           std::uint32_t width, std::int32_t startPosition, std::uint32_t flag);
std::int16_t prnImagePrintWait(std::uint32_t handle, const std::uint8_t* graphicImage, std::uint32_t height,
                               std::uint32_t width, std::int32_t startPosition, std::uint32_t flag);
std::int16_t prnControl(const char* channelName, prnControlReq_t* PtReq, prnControlRes_t* PtRes);
