// Static configuration, process and task identity, and the task-event calls
// that have nothing to do on the desktop.
#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/simulator/simulation/terminal_identity.h"

namespace {

// Answers a program's questions about its terminal by copying fields of the shared
// terminal_identity() into the caller's buffers. Text passes through text_of, which turns an unset
// field into an empty one, then through a helper that zero-fills the field before copying.
// psyCfgIdentify accepts a length only if it matches the requested item exactly. The process, task
// and event calls need no state and answer with fixed values.
constexpr psyPid_t kPid = 100;

std::string_view text_of(const std::optional<std::string>& value) {
  return value ? std::string_view(*value) : std::string_view();
}

// The text's first characters, cut to the field; the rest of the field is
// zero, so a cut text still ends within the field when room is left.
void put_text(std::span<std::uint8_t> field, std::string_view text) {
  std::fill(field.begin(), field.end(), 0);
  // A text as long as the field or longer leaves no zero: six characters into a four-byte field
  // store the first four and nothing ends them.
  std::copy_n(text.begin(), std::min(text.size(), field.size()), field.begin());
}

// As put_text, always leaving the last byte as the terminator.
void put_terminated(std::span<std::uint8_t> field, std::string_view text) {
  // The field must hold at least one byte, or the size minus one would wrap around.
  put_text(field.first(field.size() - 1), text);
  field.back() = 0;
}

void put_manufacturing_controls(std::span<std::uint8_t, sizeof(psyManufacturingControls_t)> out) {
  const zuk::sim::TerminalIdentity& id = zuk::sim::terminal_identity();
  put_terminated(out.subspan(offsetof(psyManufacturingControls_t, terminalManufacturerId), 7),
                 text_of(id.manufacturer_id));
  put_terminated(out.subspan(offsetof(psyManufacturingControls_t, terminalSerialNb), 13), text_of(id.serial));
  put_terminated(out.subspan(offsetof(psyManufacturingControls_t, terminalReferenceId), 17),
                 text_of(id.reference_id));
  // All four bytes may carry text, so a reader must go by the field's size and not look for a
  // terminator.
  put_text(out.subspan(offsetof(psyManufacturingControls_t, terminalManufacturingDate), 4),
           text_of(id.manufacturing_date));
}

}  // namespace

std::int16_t psyCfgIdentify(psyStaticConfig_t type, std::uint16_t length, void* pBuffer) {
  if (pBuffer == nullptr) return ERR_INVALID_PARAMETER;
  const std::span<std::uint8_t> out(static_cast<std::uint8_t*>(pBuffer), length);
  const zuk::sim::TerminalIdentity& id = zuk::sim::terminal_identity();
  switch (type) {
    case PSY_PROGRAM_NAME:
      if (length != PSY_HARD_CONFIG_SIZE) return ERR_INVALID_PARAMETER;
      put_text(out, text_of(id.program_name));
      return 0;
    case PSY_VERSION:
      if (length != PSY_VERSION_SIZE) return ERR_INVALID_PARAMETER;
      // Low byte first: a version_id of 0x0102 is stored as 02 01 00 00.
      out[0] = static_cast<std::uint8_t>(id.version_id);
      out[1] = static_cast<std::uint8_t>(id.version_id >> 8);
      out[2] = 0;
      out[3] = 0;
      return 0;
    case PSY_MANUFACTURING_CONTROLS:
      if (length != sizeof(psyManufacturingControls_t)) return ERR_INVALID_PARAMETER;
      // The length check above must come first, since taking a fixed-size span requires that many
      // bytes to be there.
      put_manufacturing_controls(out.first<sizeof(psyManufacturingControls_t)>());
      return 0;
    case PSY_PRK_NAME:
      if (length != PSY_HARD_CONFIG_SIZE) return ERR_INVALID_PARAMETER;
      put_text(out, text_of(id.prk_name));
      return 0;
  }
  return ERR_INVALID_PARAMETER;
}

std::int16_t psyPhysicalAppNameGet(char* applicationName) {
  if (applicationName == nullptr) return ERR_INVALID_PARAMETER;
  // The caller's buffer must have room for 13 bytes: all are written, even for a short name, and
  // at most 12 are characters.
  put_terminated(std::span(reinterpret_cast<std::uint8_t*>(applicationName), 13),
                 text_of(zuk::sim::terminal_identity().app_name));
  return 0;
}

std::int16_t psyPidGet(psyPid_t* pid) {
  if (pid == nullptr) return ERR_INVALID_PARAMETER;
  *pid = kPid;
  return 0;
}

std::int16_t psyTaskIdentThis(std::uint32_t* taskId) {
  if (taskId == nullptr) return ERR_INVALID_PARAMETER;
  *taskId = 0;
  return 0;
}

// The output pointer is ignored, so the caller's variable keeps its old value despite the success
// code.
std::int16_t psyEventReceive(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t*) { return 0; }

std::int16_t psyEventSend(std::uint32_t, std::uint32_t) { return 0; }

std::int16_t psyIdleNotify(std::uint32_t) { return 0; }
