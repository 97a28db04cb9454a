// Opening, closing and asking the printer's channels.
#include <array>
#include <string_view>

#include "platforms/simulator/simulation/api/prn.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/printer_raster.h"
#include "platforms/simulator/simulation/printer_state.h"
#include "utils/common/module_state.h"

namespace zuk::sim {

// Built on the first call, so it is ready even when another file's static initialiser asks for it
// first.
PrinterState& printer_state() {
  static PrinterState state;
  return state;
}

bool printer_has_paper() { return printer_state().paper; }

void printer_set_paper(bool loaded) { printer_state().paper = loaded; }

// The gate for calls that take a handle: null for a number outside the table and for a closed
// channel alike. The pointer leads into the shared state, so changes through it are changes to the
// channel.
prn_channel* open_printer_channel(std::uint32_t handle) {
  if (handle >= kPrnChannels) return nullptr;
  prn_channel& channel = printer_state().channels[handle];
  return channel.open ? &channel : nullptr;
}

}  // namespace zuk::sim

namespace {

struct PrnChannelName {
  std::string_view name;
  std::uint32_t handle;
};

// "DEFAULT" is another name of the third channel.
constexpr std::array<PrnChannelName, 4> kPrnChannelNames{{
    {"PRIMARY", 0},
    {"SECONDA", 1},
    {"THIRDLY", 2},
    {"DEFAULT", 2},
}};

// A model without a description counts as one without a printer.
bool model_has_printer() {
  const term_ist* term = model2pterm(etl.model);
  return term != nullptr && term->hasprinter != 0;
}

const zuk::StateReset reset_printer{"printer", [] { zuk::sim::printer_state().reset(); }};

}  // namespace

std::int16_t prnOpen(const char* channelName, std::uint32_t* handle, std::uint8_t type) {
  if (channelName == nullptr || handle == nullptr) return ERR_INVALID_PARAMETER;
  if (!model_has_printer()) return ERR_UNKNOWN_PERIPHERAL;
  const std::string_view name{channelName};
  const PrnChannelName* found = nullptr;
  for (const PrnChannelName& row : kPrnChannelNames)
    if (row.name == name) found = &row;
  if (found == nullptr) return ERR_UNKNOWN_CHANNEL;
  zuk::sim::prn_channel& channel = zuk::sim::printer_state().channels[found->handle];
  // The check is on the channel, not the name: with "THIRDLY" open, "DEFAULT" is a conflict, since
  // both lead to handle 2.
  if (channel.open) return ERR_CONFLICT;
  // Checked before anything is written, so a refused type leaves the channel closed and the
  // caller's handle untouched.
  if (type != zuk::sim::kPrnImmediate && type != zuk::sim::kPrnDeferred) return ERR_PERIPHERAL;
  channel.open = 1;
  channel.type = type;
  *handle = found->handle;
  return RET_OK;
}

std::int16_t prnClose(std::uint32_t handle) {
  zuk::sim::prn_channel* channel = zuk::sim::open_printer_channel(handle);
  if (channel == nullptr) return ERR_INVALID_HANDLE;
  // A deferred channel's images reach the paper now, in the order sent;
  // without paper they are lost, and the channel closes all the same.
  if (!zuk::sim::printer_has_paper() && !channel->req_lh.empty()) {
    // Emptying the queue keeps these images from being printed after a later open of the same
    // channel.
    channel->req_lh.clear();
    channel->open = 0;
    return PRN_ERR_OUT_OF_PAPER;
  }
  // `task` refers into the queue, so the entry is removed only after it is printed. The one factor
  // is passed twice, for width and height. With an empty queue nothing is printed, and closing
  // succeeds even without paper.
  while (!channel->req_lh.empty()) {
    const zuk::sim::printer_task& task = channel->req_lh.front();
    zuk::sim::print_image(task.image, task.height, task.width, task.startPosition, task.align, task.multiply,
                          task.multiply);
    channel->req_lh.pop_front();
  }
  channel->open = 0;
  return RET_OK;
}

std::int16_t prnControl(const char* channelName, prnControlReq_t* PtReq, prnControlRes_t* PtRes) {
  // The name is not looked up: any channel answers for the one printer.
  if (channelName == nullptr || PtReq == nullptr || PtRes == nullptr) return ERR_INVALID_PARAMETER;
  if (!model_has_printer()) return PRN_ERR_NO_PRINTER;
  // The type is echoed before it is examined, so the response carries it even when the request is
  // refused with PRN_ERR_BAD_REQUEST.
  PtRes->type = PtReq->type;
  switch (PtReq->type) {
    case PRN_CTRL_STATUS_PAPER:
      PtRes->res.paper = zuk::sim::printer_has_paper() ? PRN_CTRL_PAPER_DETECT : PRN_CTRL_PAPER_ABSENT;
      return RET_OK;
    case PRN_CTRL_STATUS_LEVEL_PAPER:
      // Two question marks: the level is not known.
      PtRes->res.level[0] = '?';
      // Only these two characters are written, with no terminating zero added.
      PtRes->res.level[1] = '?';
      return RET_OK;
    default:
      return PRN_ERR_BAD_REQUEST;
  }
}
