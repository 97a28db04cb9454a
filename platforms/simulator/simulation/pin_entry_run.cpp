#include "platforms/simulator/simulation/pin_entry_run.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/api/ssa.h"
#include "platforms/simulator/simulation/hmi_state.h"
#include "utils/common/byte_order.h"

namespace zuk::sim {

namespace {

constexpr int kColumns = 16;
constexpr int kTicksPerSecond = 100;
constexpr std::uint32_t kEntryFont = 6;
constexpr std::uint32_t kKeyRecordSize = 6;

bool ends(std::int16_t status) { return status != 0 && status != RET_RUNNING; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The input field: columns [first, end) of its line and the digits typed.
struct PinField {
  int first = kColumns;
  int end = kColumns;
  bool from_right = false;
  char filler = ' ';
  char echo = 0;
  std::string digits;

  int length() const { return end - first; }

  // What the field shows, each character marked to be shown as it is, so
  // that an echo or filler that is a control code draws rather than acts.
  std::string shown() const {
    const auto n = static_cast<std::size_t>(length());
    std::string cells(n, filler);
    const std::size_t typed = std::min(digits.size(), n);
    for (std::size_t i = 0; i < typed; ++i) {
      // Past the field's width the newest digits stay hidden.
      const char c = echo != 0 ? echo : digits[i];
      cells[from_right ? n - typed + i : i] = c;
    }
    return literal(cells);
  }

  static std::string literal(std::string_view text) {
    std::string out;
    for (char c : text) {
      out += HMI_DISPLAY_NEXT_CHARACTER;
      out += c;
    }
    return out;
  }
};

PinField field_of(const PinEntryDescription& d) {
  PinField f;
  for (int c = 0; c < kColumns; ++c)
    if (d.field & (0x8000u >> c)) {
      f.first = c;
      break;
    }
  f.end = f.first;
  while (f.end < kColumns && (d.field & (0x8000u >> f.end))) ++f.end;
  f.from_right = d.from_right;
  f.filler = d.filler;
  f.echo = d.echo;
  return f;
}

// What the field shows before the first key: the description's values when
// they hold only digits and spaces, the filler past them.
std::string initial_contents(const PinEntryDescription& d) {
  for (char c : d.values)
    if (c != 0 && c != ' ' && !is_digit(c)) return {};
  return {d.values.data(), std::find(d.values.begin(), d.values.end(), '\0')};
}

// The merchant display, restored at every ending: lines cleared, the saved
// text settings written back, the handle closed.
class EntryScreen {
 public:
  explicit EntryScreen(std::uint32_t handle) : handle_(handle) {}
  ~EntryScreen() {
    (void)hmiADClearLine(handle_, HMI_AD_ALL_LINES);
    if (saved_) (void)hmiADConfigWrite(handle_, &config_);
    (void)hmiClose(handle_);
  }
  EntryScreen(const EntryScreen&) = delete;
  EntryScreen& operator=(const EntryScreen&) = delete;

  std::int16_t save() {
    const std::int16_t rc = hmiADConfigRead(handle_, &config_);
    saved_ = rc == 0;
    return rc;
  }

  std::int16_t show_field(const PinEntryDescription& d, const PinField& f, bool clear_first) {
    if (clear_first)
      if (const std::int16_t rc = hmiADClearLine(handle_, d.line_input); rc != 0) return rc;
    return hmiADDisplayText(handle_, d.line_input, static_cast<std::uint32_t>(f.first), f.shown().c_str());
  }

  std::uint32_t handle() const { return handle_; }

 private:
  std::uint32_t handle_;
  bool saved_ = false;
  hmiADConfig_t config_{};
};

// Step by step until a step fails: the prompt centred, the field shown, a
// key asked for.
std::int16_t show_entry(EntryScreen& screen, const PinEntryDescription& d, const PinField& f,
                        const std::string& contents) {
  const std::uint32_t h = screen.handle();
  std::int16_t rc = screen.save();
  if (!ends(rc)) rc = hmiADFont(h, reinterpret_cast<const void*>(std::uintptr_t{kEntryFont}));
  if (!ends(rc)) rc = hmiADAutoCentre(h, 1);
  if (!ends(rc)) rc = hmiADClearLine(h, HMI_AD_ALL_LINES);
  if (!ends(rc)) rc = hmiADDisplayText(h, d.line_text, 0, d.prompt.c_str());
  if (!ends(rc)) rc = hmiADAutoCentre(h, 0);
  if (!ends(rc)) rc = hmiADClearLine(h, d.line_input);
  if (!ends(rc)) {
    std::string line = contents.substr(0, static_cast<std::size_t>(f.length()));
    line.resize(static_cast<std::size_t>(f.length()), f.filler);
    rc = hmiADDisplayText(h, d.line_input, static_cast<std::uint32_t>(f.first), PinField::literal(line).c_str());
  }
  if (!ends(rc)) rc = hmiKeyReq(h);
  return rc;
}

// A step's status when it ends the entry.
std::optional<std::int16_t> failure(std::int16_t rc) {
  if (ends(rc)) return rc;
  return std::nullopt;
}

// One key of the entry: the status that ends it, or nothing to go on.
std::optional<std::int16_t> on_key(std::uint8_t key, const PinEntryDescription& d, PinField& f, EntryScreen& screen,
                                   const PinFinish& finish) {
  const bool empty = f.digits.empty();
  const std::optional<std::int16_t> on_empty =
      (d.corrections & SSA_COR_EMPTY_ENDS) ? std::optional<std::int16_t>(SSA_ERR_CORRECTION_ON_EMPTY) : std::nullopt;
  switch (key) {
    case HMI_KEY_ENTER:
      if (f.digits.size() < d.min_keys) return std::nullopt;
      return finish(f.digits);
    case HMI_KEY_CLEAR:
      if ((d.corrections & SSA_COR_CLEAR_ALLOWED) == 0 || empty) return SSA_ERR_CLEAR_REFUSED;
      f.digits.clear();
      if (auto rc = failure(screen.show_field(d, f, false))) return rc;
      return on_empty;
    case HMI_KEY_BCKSP:
      if (empty) return on_empty;
      if (d.corrections & SSA_COR_BCKSP_CLEARS_ALL)
        f.digits.clear();
      else
        f.digits.pop_back();
      return failure(screen.show_field(d, f, false));
    default:
      // Only digits make a PIN; every other key is ignored.
      if (!is_digit(static_cast<char>(key)) || f.digits.size() >= d.max_keys) return std::nullopt;
      f.digits += static_cast<char>(key);
      return failure(screen.show_field(d, f, false));
  }
}

std::int16_t run_on_screen(EntryScreen& screen, const PinEntryDescription& d, const int& cancel,
                           const PinFinish& finish) {
  PinField f = field_of(d);
  const std::string contents = initial_contents(d);
  if (f.length() < d.min_keys) return ERR_INVALID_PARAMETER;
  if (const std::int16_t rc = show_entry(screen, d, f, contents); ends(rc)) return rc;

  const std::uint32_t h = screen.handle();
  bool first_key = true;
  std::int64_t elapsed = 0;
  for (;;) {
    elapsed += sim_sleep(1);
    const std::uint8_t limit = first_key ? d.first_key_timeout : d.inter_key_timeout;
    if (limit != 0 && std::int64_t{limit} * kTicksPerSecond < elapsed)
      return first_key ? SSA_ERR_FIRST_KEY_TIMEOUT : SSA_ERR_INTER_KEY_TIMEOUT;
    if (cancel) return ERR_UNAVAILABLE;
    if (hmiResultCheck(h) == RET_RUNNING) continue;

    std::uint8_t record[kKeyRecordSize] = {};
    if (const std::int16_t rc = hmiResultGet(h, sizeof record, record); rc != 0) {
      if (ends(rc)) return rc;
      continue;
    }
    if (const auto rc = static_cast<std::int16_t>(zuk::le::read16(record, 0)); ends(rc)) return rc;
    elapsed = 0;
    if (first_key) {
      first_key = false;
      if (!contents.empty())
        if (const std::int16_t rc = screen.show_field(d, f, true); ends(rc)) return rc;
    }
    if (const auto status = on_key(record[4], d, f, screen, finish)) return *status;
    if (const std::int16_t rc = hmiKeyReq(h); ends(rc)) return rc;
  }
}

// The merchant display and keypad for the entry. The browser keeps its own
// handle on them while it waits for the PIN; the secure keypad takes them
// over beside it, as the terminal's does, rather than failing on it.
std::int16_t open_merchant(std::uint32_t& handle) {
  const std::int16_t rc = hmiOpen("MERCHANT", &handle);
  if (rc != ERR_CONFLICT) return rc;
  HmiState& state = hmi_state();
  for (std::uint32_t i = 0; i < HMI_HANDLE_COUNT; ++i) {
    hmi_handle& h = state.handle_info[i];
    if (h.open) continue;
    h = hmi_handle{1, NoReq, 0, HMI_CH_DISPLAY | HMI_CH_KEYBOARD};
    state.channels[0].empty_keys();
    handle = i;
    return 0;
  }
  return rc;
}

}  // namespace

PinEntryDescription PinEntryDescription::read(std::span<const std::uint8_t, kPinDescriptionSize> b) {
  PinEntryDescription d;
  const auto text = [&](std::size_t at) {
    const auto* first = reinterpret_cast<const char*>(b.data() + at);
    return std::string(first, std::find(first, first + 16, '\0'));
  };
  d.line_text = b[0];
  d.prompt = text(2);
  d.line_input = b[18];
  d.field = zuk::le::read16(b, 36);
  d.from_right = b[38] != 0;
  d.min_keys = b[39];
  d.max_keys = b[40];
  d.echo = static_cast<char>(b[42]);
  d.corrections = b[44];
  d.first_key_timeout = b[45];
  d.inter_key_timeout = b[46];
  d.filler = b[47] != 0 ? static_cast<char>(b[47]) : ' ';
  std::copy_n(reinterpret_cast<const char*>(b.data() + 50), d.values.size(), d.values.begin());
  return d;
}

std::int16_t run_pin_entry(const PinEntryDescription& d, const int& cancel, const PinFinish& finish) {
  std::uint32_t handle = 0;
  if (const std::int16_t rc = open_merchant(handle); rc != 0) return rc;
  EntryScreen screen(handle);
  return run_on_screen(screen, d, cancel, finish);
}

}  // namespace zuk::sim
