/*
 * Checks how printer channels open, close, answer control requests and lose their state on a
 * reset. Most of it is tables of calls with their expected return codes; several rows break two
 * rules at once, so that the code returned shows which check comes first. The fixture supplies the
 * simulated paper and the helpers that open a channel and forget earlier state, and the tests also
 * look directly into the simulator's channel records.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platforms/simulator/simulation/printer_paper.h"
#include "utils/common/module_state.h"

namespace {

using zuk_test::raster_line;
using zuk_test::RasterLine;

class PrinterChannels : public zuk_test::PrinterTest {};

struct OpenCase {
  const char* what;
  int model;
  const char* already_open;  // opened first, or null
  const char* name;
  bool null_handle;
  std::uint8_t type;
  std::int16_t rc;
  std::uint32_t handle;  // on success
};

// The order these cases pin down is null arguments, model, channel name, conflict with an open
// channel, then type. PRIMARY gets handle 0 and SECONDA 1, while DEFAULT and THIRDLY share handle
// 2 and so exclude each other.
TEST_F(PrinterChannels, OpenChecksInOrder) {
  const OpenCase cases[] = {
      {"null name", 8550, nullptr, nullptr, false, 0, ERR_INVALID_PARAMETER, 0},
      {"null handle", 8550, nullptr, "DEFAULT", true, 0, ERR_INVALID_PARAMETER, 0},
      {"null handle before the model", 6550, nullptr, "DEFAULT", true, 0, ERR_INVALID_PARAMETER, 0},
      {"model without printer", 6550, nullptr, "DEFAULT", false, 0, ERR_UNKNOWN_PERIPHERAL, 0},
      {"unknown model", 1234, nullptr, "DEFAULT", false, 0, ERR_UNKNOWN_PERIPHERAL, 0},
      {"the model before the name", 6780, nullptr, "NOPE", false, 0, ERR_UNKNOWN_PERIPHERAL, 0},
      {"spelled out", 8550, nullptr, "SECONDARY", false, 0, ERR_UNKNOWN_CHANNEL, 0},
      {"case matters", 8550, nullptr, "default", false, 0, ERR_UNKNOWN_CHANNEL, 0},
      {"the name before the type", 8550, nullptr, "PRIMAR", false, 7, ERR_UNKNOWN_CHANNEL, 0},
      {"DEFAULT after THIRDLY", 8550, "THIRDLY", "DEFAULT", false, 0, ERR_CONFLICT, 0},
      {"THIRDLY after DEFAULT", 8550, "DEFAULT", "THIRDLY", false, 0, ERR_CONFLICT, 0},
      {"open before the type", 8550, "PRIMARY", "PRIMARY", false, 9, ERR_CONFLICT, 0},
      {"type 2", 8550, nullptr, "PRIMARY", false, 2, ERR_PERIPHERAL, 0},
      {"PRIMARY", 8550, nullptr, "PRIMARY", false, 0, 0, 0},
      {"SECONDA deferred", 5100, nullptr, "SECONDA", false, 1, 0, 1},
      {"THIRDLY", 8500, nullptr, "THIRDLY", false, 0, 0, 2},
      {"DEFAULT beside PRIMARY", 7910, "PRIMARY", "DEFAULT", false, 1, 0, 2},
  };
  for (const OpenCase& c : cases) {
    // Channels outlive a case, so each starts by forgetting the last one; the model is set after
    // that.
    forget();
    etl.model = c.model;
    std::uint32_t first = 99;
    if (c.already_open != nullptr) {
      ASSERT_EQ(prnOpen(c.already_open, &first, 0), 0) << c.what;
    }
    std::uint32_t handle = 99;
    EXPECT_EQ(prnOpen(c.name, c.null_handle ? nullptr : &handle, c.type), c.rc) << c.what;
    // 99 is no channel's handle, so finding it again proves that a refused open wrote nothing.
    EXPECT_EQ(handle, c.rc == 0 ? c.handle : 99u) << c.what;
    // Looks at every channel, so that a refused open can neither leave one open nor close the one
    // opened first.
    for (std::uint32_t h = 0; h < zuk::sim::kPrnChannels; ++h) {
      const bool open = (c.rc == 0 && h == c.handle) || (c.already_open != nullptr && h == first);
      EXPECT_EQ(zuk::sim::open_printer_channel(h) != nullptr, open) << c.what << " channel " << h;
    }
    if (c.rc == 0) {
      EXPECT_EQ(zuk::sim::printer_state().channels[c.handle].type, c.type) << c.what;
    }
  }
}

TEST_F(PrinterChannels, CloseNeedsAnOpenChannel) {
  EXPECT_EQ(prnClose(0), ERR_INVALID_HANDLE);
  // The channels use handles 0 to 2, so 3 is out of range rather than merely closed. Both get the
  // same answer.
  EXPECT_EQ(prnClose(3), ERR_INVALID_HANDLE);
  const std::uint32_t h = open("SECONDA");
  EXPECT_EQ(prnClose(h), 0);
  EXPECT_EQ(prnClose(h), ERR_INVALID_HANDLE);
  // A closed channel can be opened again, even with another type, and gets its old handle back.
  EXPECT_EQ(open("SECONDA", 1), h);
  EXPECT_TRUE(paper.lines.empty());
}

struct ControlCase {
  const char* what;
  int model;
  const char* name;
  prnControlType_t type;
  std::int16_t rc;
};

// prnControl takes a name instead of a handle and needs no open channel. Any name but null will
// do, and a model without a printer gives PRN_ERR_NO_PRINTER where prnOpen gives
// ERR_UNKNOWN_PERIPHERAL.
TEST_F(PrinterChannels, ControlAnswersPaperAndLevel) {
  const ControlCase cases[] = {
      {"paper", 8550, "DEFAULT", PRN_CTRL_STATUS_PAPER, 0},
      {"level", 8550, "DEFAULT", PRN_CTRL_STATUS_LEVEL_PAPER, 0},
      {"any name", 5100, "whatever", PRN_CTRL_STATUS_PAPER, 0},
      {"voltage", 8550, "DEFAULT", PRN_CTRL_STATUS_VOLTAGE, PRN_ERR_BAD_REQUEST},
      {"over burn", 8550, "DEFAULT", PRN_CTRL_OVER_BURN, PRN_ERR_BAD_REQUEST},
      {"null name", 8550, nullptr, PRN_CTRL_STATUS_PAPER, ERR_INVALID_PARAMETER},
      {"null name before the model", 6550, nullptr, PRN_CTRL_STATUS_PAPER, ERR_INVALID_PARAMETER},
      {"no printer", 6550, "DEFAULT", PRN_CTRL_STATUS_PAPER, PRN_ERR_NO_PRINTER},
      {"unknown model", 0, "DEFAULT", PRN_CTRL_STATUS_LEVEL_PAPER, PRN_ERR_NO_PRINTER},
  };
  for (const ControlCase& c : cases) {
    etl.model = c.model;
    prnControlReq_t req{c.type, 0};
    prnControlRes_t res{};
    // A pattern that is no valid answer, so a call that succeeds without filling the response is
    // caught.
    res.res.paper = 0xAAAAAAAA;
    EXPECT_EQ(prnControl(c.name, &req, &res), c.rc) << c.what;
    // A refused request promises nothing about the response, so only its return code is compared.
    if (c.rc != 0) continue;
    EXPECT_EQ(res.type, c.type) << c.what;
    if (c.type == PRN_CTRL_STATUS_PAPER) {
      EXPECT_EQ(res.res.paper, PRN_CTRL_PAPER_DETECT) << c.what;
    }
    if (c.type == PRN_CTRL_STATUS_LEVEL_PAPER) {
      std::uint16_t level = 0;
      // The level is stored as raw bytes, hence the copy. Both bytes are 0x3F, so byte order makes
      // no difference.
      std::memcpy(&level, res.res.level, sizeof level);
      EXPECT_EQ(level, 0x3F3F) << c.what;
    }
  }
}

TEST_F(PrinterChannels, ControlRefusesMissingRecords) {
  prnControlReq_t req{PRN_CTRL_STATUS_PAPER, 0};
  prnControlRes_t res{};
  EXPECT_EQ(prnControl("DEFAULT", nullptr, &res), ERR_INVALID_PARAMETER);
  EXPECT_EQ(prnControl("DEFAULT", &req, nullptr), ERR_INVALID_PARAMETER);
}

TEST_F(PrinterChannels, PowerCycleClosesAndForgetsTheQueue) {
  // Type 1 defers printing until the channel closes, so the image below is still queued when the
  // reset comes. The reset must both close the channel and empty its queue.
  const std::uint32_t h = open("PRIMARY", 1);
  const std::uint8_t image[] = {0xFF};
  ASSERT_EQ(prnImagePrint(h, image, 1, 1, 0, 0), 0);
  zuk::reset_all_state();
  EXPECT_EQ(zuk::sim::open_printer_channel(h), nullptr);
  EXPECT_TRUE(zuk::sim::printer_state().channels[h].req_lh.empty());
}

}  // namespace
