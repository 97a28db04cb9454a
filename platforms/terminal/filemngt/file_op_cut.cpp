#include "platforms/terminal/filemngt/file_op_cut.h"

#include "utils/common/module_state.h"

namespace zuk::terminal {
namespace {

struct CutState {
  int remaining = -1;  // changing calls left before the cut; -1: none planned
  int failing = 0;     // calls that fail from the cut point on, then pass; 0: a cut, every call fails
  int failed = 0;      // ... of which have failed
  bool cut = false;
  int changes = 0;
  int paused = 0;  // CutPause depth; kept across plans
  int kept = kTearHalf;  // bytes of the cut write that reach the disk
  uint32_t torn = 0;     // length of the write the cut tore
};

CutState& cut_state() {
  static CutState state;
  return state;
}

void plan(int count, int failing, int kept = kTearHalf) {
  const int paused = cut_state().paused;
  cut_state() = CutState{};
  cut_state().paused = paused;
  cut_state().remaining = count;
  cut_state().failing = failing;
  cut_state().kept = kept;
}

// Power back, as fileop_cut_clear; a CutPause still alive keeps its depth.
const StateReset reset_file_cut{"fileop_cut", [] { plan(-1, 0); }};

}  // namespace

void fileop_cut_after(int count, int kept) {
  plan(count < 0 ? 0 : count, 0, kept);
}

void fileop_fail_after(int count, int calls) {
  plan(count < 0 ? 0 : count, calls < 1 ? 1 : calls);
}

void fileop_fail_once_after(int count) {
  fileop_fail_after(count, 1);
}

void fileop_cut_clear() {
  plan(-1, 0);
}

int fileop_changes() {
  return cut_state().changes;
}

bool fileop_cut_happened() {
  return cut_state().cut;
}

uint32_t fileop_cut_length() {
  return cut_state().torn;
}

CutVerdict fileop_cut_check() {
  CutState& st = cut_state();
  if (st.paused > 0) return CutVerdict::pass;
  ++st.changes;
  if (st.cut) {
    if (st.failing == 0 || st.failed < st.failing) {
      ++st.failed;
      return CutVerdict::refuse;
    }
    return CutVerdict::pass;
  }
  if (st.remaining < 0) return CutVerdict::pass;
  if (st.remaining > 0) {
    --st.remaining;
    return CutVerdict::pass;
  }
  st.cut = true;
  st.failed = 1;
  return st.failing > 0 ? CutVerdict::refuse : CutVerdict::tear;
}

uint32_t fileop_torn_length(uint32_t length) {
  cut_state().torn = length;
  const int kept = cut_state().kept;
  if (kept < 0) return length / 2;
  return static_cast<uint32_t>(kept) < length ? static_cast<uint32_t>(kept) : length;
}

CutPause::CutPause() {
  ++cut_state().paused;
}

CutPause::~CutPause() {
  --cut_state().paused;
}

}  // namespace zuk::terminal
