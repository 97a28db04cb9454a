/*
 * Answers identity queries by reading the platform's data anew on each call. For the model, part
 * and serial numbers a local copy of the identification record is read, one slot is taken as a
 * view, and put_text copies it out, refusing a text that does not fit instead of cutting it. The
 * version, application name and battery level come from platform calls of their own.
 * TermInfoCheckLibs goes the other way and writes through the installed var_writer.
 */
#include "platforms/terminal/terminfo/terminfo.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platforms/simulator/simulation/api/gma.h"
#include "platforms/simulator/simulation/api/psy.h"
#include "utils/common/entry.h"

namespace {

constexpr std::size_t kModelLength = 4;
constexpr std::size_t kAppNameLength = 12;

// Before the store starts there is nowhere to write, and nothing is.
int no_store(const char*, const char*) { return 0; }

zuk::Entry<int(const char*, const char*)> var_writer{"terminfo_var_writer", no_store, zuk::EntryNeed::required};

using Identification = std::array<char, sizeof(psyManufacturingControls_t)>;

// The array has exactly the record's size, so offsetof values of the record index it directly.
bool read_identification(Identification& out) {
  return psyCfgIdentify(PSY_MANUFACTURING_CONTROLS, static_cast<uint16_t>(out.size()), out.data()) == 0;
}

// The text of a NUL-terminated slot of the record (the whole slot when it
// has no NUL).
std::string_view slot_text(const Identification& id, std::size_t offset, std::size_t size) {
  // The search stays inside the slot, so a full slot does not run on into the next field. The view
  // points into id, which must outlive it.
  const char* start = id.data() + offset;
  const void* nul = std::memchr(start, '\0', size);
  return {start, nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - start) : size};
}

// A text of blanks alone becomes empty, which identification_text refuses.
std::string_view skip_blanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// Copies the text and its NUL when both fit in `len` bytes.
int put_text(std::string_view text, char* buf, int len) {
  // Equality is refused too, to leave room for the NUL: 16 bytes take 15 characters.
  if (buf == nullptr || len <= 0 || text.size() >= static_cast<std::size_t>(len)) return TERMINFO_ERR_FAILED;
  std::memcpy(buf, text.data(), text.size());
  buf[text.size()] = '\0';
  return 0;
}

// A non-empty slot of the identification record, without leading blanks.
int identification_text(std::size_t offset, std::size_t size, int min_len, char* buf, int len) {
  // min_len only sets the smallest buffer accepted; a longer text can still be refused by
  // put_text.
  if (buf == nullptr || len < min_len) return TERMINFO_ERR_FAILED;
  Identification id{};
  if (!read_identification(id)) return TERMINFO_ERR_FAILED;
  const std::string_view text = skip_blanks(slot_text(id, offset, size));
  if (text.empty()) return TERMINFO_ERR_FAILED;
  return put_text(text, buf, len);
}

}  // namespace

int TermInfoGetOSVersion(char* buf, int len) {
  // "xx.yy" and its NUL.
  if (buf == nullptr || len <= 5) return TERMINFO_ERR_FAILED;
  std::array<uint8_t, PSY_VERSION_SIZE> version{};
  if (psyCfgIdentify(PSY_VERSION, PSY_VERSION_SIZE, version.data()) != 0) return TERMINFO_ERR_FAILED;
  // The bytes are printed as hex, so 0x03 and 0x12 give "03.12".
  std::snprintf(buf, static_cast<std::size_t>(len), "%02x.%02x", version[0], version[1]);
  return 0;
}

int TermInfoGetTerminalModel(char* buf, int size) {
  if (buf == nullptr || size <= static_cast<int>(kModelLength)) return TERMINFO_ERR_FAILED;
  Identification id{};
  if (!read_identification(id)) return TERMINFO_ERR_FAILED;
  const std::string_view reference = slot_text(id, offsetof(psyManufacturingControls_t, terminalReferenceId),
                                               sizeof(psyManufacturingControls_t::terminalReferenceId));
  const std::size_t digit = reference.find_first_of("0123456789");
  if (digit == std::string_view::npos) return TERMINFO_ERR_FAILED;
  // substr stops at the end of the slot: "X85" gives "85", which matches no row of the model
  // table.
  return put_text(reference.substr(digit, kModelLength), buf, size);
}

int TermInfoGetPartNumber(char* buf, int len) {
  return identification_text(offsetof(psyManufacturingControls_t, terminalReferenceId),
                             sizeof(psyManufacturingControls_t::terminalReferenceId), 16, buf, len);
}

int TermInfoGetSerialNumber(char* buf, int len) {
  return identification_text(offsetof(psyManufacturingControls_t, terminalSerialNb),
                             sizeof(psyManufacturingControls_t::terminalSerialNb), 20, buf, len);
}

int TermInfoGetAppName(char* buf, int len) {
  if (buf == nullptr || len <= static_cast<int>(kAppNameLength) - 1) return TERMINFO_ERR_FAILED;
  std::array<char, kAppNameLength + 1> name{};
  if (psyPhysicalAppNameGet(name.data()) != 0) return TERMINFO_ERR_FAILED;
  // The extra last byte forces an end to the name. A name of the full 12 characters needs a buffer
  // of 13, though 12 passes the first check.
  name.back() = '\0';
  return put_text(std::string_view(name.data()), buf, len);
}

int TermInfoBattLevel(uint8_t* level) {
  if (level == nullptr) return TERMINFO_ERR_FAILED;
  // The platform's own failure code is replaced by the one code these queries share.
  return gmaInqPorBattLevel(level) == 0 ? 0 : TERMINFO_ERR_FAILED;
}

int TermInfoCheckLibs() {
  for (const char* name : {"terminal.has_netlib", "terminal.has_ssllib"}) {
    // Only negative answers count as failures, and the first one leaves the second variable
    // unwritten.
    if (const int rc = var_writer(name, "Y"); rc < 0) return rc;
  }
  return 0;
}

int TermInfoIsIngetrust() {
  return 0;
}

terminfo_var_writer terminfo_set_var_writer(terminfo_var_writer fn) {
  return var_writer.install(fn);
}
