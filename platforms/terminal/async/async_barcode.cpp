// The barcode channel: the serial imager, activated for each request. It
// waits on the serial port's bit, as the imager protocol itself does.
#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/terminal/async/async_channels.h"
#include "platforms/terminal/async/barcode.h"
#include "platforms/terminal/async/imager.h"

namespace {

constexpr std::size_t kBarcodeBuffSize = 3751;
constexpr int kCancelAllEvents = 5;
constexpr const char* kStorage = ".";

int no_init_command() { return ASYNC_ERR; }

bool has_imager() { return (terminal_info.capabilities & HW_IMAGER) != 0; }

barcode_priv_data& barcode() { return async_glob().barcode; }

// An answer of 0 does not prove the port is open: a terminal without an imager gives it too, so
// callers test opened again.
int barcode_ensure_open(async_per_obj* self) {
  if (barcode().opened) return 0;
  return barcode_open(self);
}

}  // namespace

zuk::Entry<int()> barcode_parser_init{"barcode_parser_init", no_init_command};

int barcode_open(async_per_obj*) {
  auto& b = barcode();
  if (b.opened || !has_imager()) return 0;
  if (imgOpen("DEFAULT", &b.handle) != 0) return ASYNC_ERR_OPEN;
  // Marked open before the parser starts, because ImgSendCommand refuses to send while the flag is
  // unset.
  b.opened = true;
  return barcode_parser_init();
}

void barcode_close(async_per_obj*) {
  auto& b = barcode();
  if (b.opened) imgClose(b.handle);
  b.opened = false;
  b.handle = 0;
}

// The imager is switched on before its answer is requested. Without an imager the result is 0,
// which is neither pending nor an error.
int barcode_req(async_per_obj* self) {
  if (const int rc = barcode_ensure_open(self); rc != 0) return rc;
  if (!barcode().opened) return 0;
  const std::uint32_t handle = barcode().handle;
  imgOnOff(handle, 1);
  const int rc = imgRecieveAnswerReq(handle);
  if (rc == 0 || rc == RET_RUNNING) return ASYNC_PENDING;
  if (rc == ERR_BUSY) return ASYNC_REQ_BUSY;
  return ASYNC_ERR;
}

int barcode_get(async_per_obj* self, async_res* res) {
  if (const int rc = barcode_ensure_open(self); rc != 0) return rc;
  if (!barcode().opened) return 0;
  // The type has to be set first: async_assign_buffs chooses by it where to point the result, here
  // at the shared buffer, whose 3751 bytes match the limit passed below.
  res->type = ASYNC_RES_IMG;
  async_assign_buffs(res);
  std::size_t len = 0;
  const int rc = imgResultGet(barcode().handle, res->data.bin.bin, kBarcodeBuffSize, &len);
  if (rc == RET_RUNNING) return ASYNC_PENDING;
  if (rc != 0) return ASYNC_ERR;
  res->data.bin.len = static_cast<std::uint16_t>(len);
  return ASYNC_GET_RESULT;
}

// A failed cancel leaves need_req as it was; with the port closed there is nothing to undo and
// only the flag is set.
int barcode_cancel(async_per_obj* self) {
  auto& b = barcode();
  if (b.opened) {
    imgOnOff(b.handle, 0);
    // The line takes the deactivation in before the port drops what is
    // pending.
    imgResultCheck(b.handle, 2);
    if (imgCancel(b.handle, kCancelAllEvents) != 0) return ASYNC_ERR;
  }
  self->need_req = 1;
  return 0;
}

std::uint32_t barcode_wait_mask(async_per_obj*) { return IMAGER_WAIT; }

// Unlike a request, this does not open the port on demand.
int ImgSendCommand(list_head* cmd_list) {
  if (!barcode().opened) return ASYNC_ERR_NOT_INIT;
  return imgSendCommand(barcode().handle, cmd_list, kStorage);
}
