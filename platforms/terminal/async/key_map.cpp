// Raw platform keys to browser keys, by the terminal's key mapping.
#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/terminal/async/async_channels.h"
#include "platforms/terminal/async/async_per.h"
#include "platforms/terminal/async/model_keypad.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "utils/common/module_state.h"

namespace {

// Turns raw keypad codes into browser keys in two steps: the table of the terminal's mapping mode,
// then a common conversion for codes the table left alone. map_key_code does this for a real key
// press and also detects the double press of key 61 from the last key and its time. keymap_key
// gives the same mapping without touching that state, and keymap_function_key uses it to search
// backwards.
struct dblclick_record {
  int prev_key = 0;
  std::uint32_t prev_req_time = 0;
  void reset() { *this = dblclick_record{}; }
};

dblclick_record& dblclick() {
  static dblclick_record r;
  return r;
}

const zuk::StateReset reset_dblclick{"key_dblclick", [] { dblclick().reset(); }};

constexpr std::uint32_t kDoubleClickTicks = 31;

struct raw_map {
  int raw;
  int key;
};

constexpr raw_map kKmap15[] = {{60, 129}, {63, 130}};
constexpr raw_map kKmap15_3function[] = {{64, 129}, {65, 130}, {66, 134}};
constexpr raw_map kKmap15_2function_1scroll[] = {{64, 134}, {65, 134}, {67, 130}, {68, 131},
                                                 {69, 138}, {70, 132}, {71, 129}};
constexpr raw_map kKmap15_4lateral[] = {{60, 130}, {63, 129}};

template <std::size_t N>
int by_table(const raw_map (&table)[N], int raw) {
  for (const raw_map& m : table) {
    if (m.raw == raw) return m.key;
  }
  // A code without an entry passes through unchanged, which leaves it to ConvertKeyCode.
  return raw;
}

int by_mode(KeyMappingMode mode, int raw) {
  switch (mode) {
    case kmap15: return by_table(kKmap15, raw);
    case kmap15_3function: return by_table(kKmap15_3function, raw);
    case kmap15_2function_1scroll: return by_table(kKmap15_2function_1scroll, raw);
    case kmap15_4lateral: return by_table(kKmap15_4lateral, raw);
    default: return raw;
  }
}

constexpr int kFirstFunctionKey = 64;
constexpr int kLastFunctionKey = 72;

// Platform codes 58..72 in order.
constexpr int kConverted[] = {138, 136, 139, 137, 149, 135, 129, 130, 134, 143, 131, 145, 132, 147, 148};

}  // namespace

int is_dblclick(int key) {
  auto& r = dblclick();
  const std::uint32_t now = psyGetTicks();
  // The unsigned difference survives a wrap of the tick counter: from 0xFFFFFFF0 to 10 is 26
  // ticks, still a double press.
  const int answer = (r.prev_key == key && now - r.prev_req_time < kDoubleClickTicks) ? 1 : 0;
  r.prev_key = key;
  r.prev_req_time = now;
  return answer;
}

int ConvertKeyCode(int key) {
  if (key >= 58 && key <= 72) return kConverted[key - 58];
  return key;
}

int LabelToKeyCode(const char*) { return 0; }

int keymap_key(KeyMappingMode mode, int raw) {
  const int key = by_mode(mode, raw);
  return key < 129 ? ConvertKeyCode(key) : key;
}

int keymap_function_key(KeyMappingMode mode, int raw) {
  const int wanted = ConvertKeyCode(raw);
  // Finds the key that this mode maps to the plain conversion of raw. In kmap15_2function_1scroll,
  // raw 64 converts to 129, which only 71 yields there. The lowest match wins.
  for (int code = kFirstFunctionKey; code <= kLastFunctionKey; ++code)
    if (keymap_key(mode, code) == wanted) return code;
  return raw;
}

void AsyncTouchSetScroolerCoord() {}

int map_key_code(int raw) {
  // Called for each key, not just 61, so that another key pressed in between breaks the pair.
  const int dbl = is_dblclick(raw);
  auto& kb = keyboard_priv();
  if (kb.map_mode == kmapNONE) kb.map_mode = terminal_info.keymap;
  int key = by_mode(kb.map_mode, raw);
  // A single 61 converts to 137 below; 254 is above 128 and so skips the conversion.
  if (key == 61 && dbl != 0) key = 254;
  if (key < 129) key = ConvertKeyCode(key);
  kb.last_key = key;
  return key;
}
