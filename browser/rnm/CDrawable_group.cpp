// How containers pass focus, focus removal and measuring through their
// children.
#include <algorithm>

#include "browser/rnm/CDrawable.h"
#include "browser/rnm/rnm_error.h"

namespace zuk::rnm {

namespace {

// Asks children [from, to) stepping by `step` until one gives a focus.
int ask_children(CDrawable*& focused, const drawable_list& head, long from, long to, long step,
                 focus_param& nav_param, CDrawWin& win, rnm_focus_element** out_focus) {
  // `to` is exclusive and compared for equality, so it must be reachable from `from`: a backward
  // walk ends at -1.
  for (long i = from; i != to; i += step) {
    CDrawable* child = head[static_cast<std::size_t>(i)].get();
    rnm_focus_element* found = nullptr;
    if (const int rc = child->set_focus(nav_param, win, &found); rc < 0) {
      RNM_TRACE_FAIL();
      return rc;
    }
    if (found != nullptr) {
      // A transparent focus is still handed to the caller, but the container does not remember the
      // child.
      if (found->transparent_focus == 0) focused = child;
      *out_focus = found;
      return 0;
    }
  }
  return 0;
}

}  // namespace

int group_set_focus(CDrawable*& focused, const drawable_list& head, focus_param& nav_param, CDrawWin& win,
                    rnm_focus_element** out_focus) {
  *out_focus = nullptr;
  if (head.empty()) return 0;
  const auto count = static_cast<long>(head.size());
  // Requests by point or key ignore the focused child and start from the last one, so where
  // children overlap the later one answers first.
  if (nav_param.type == FOCUS_BY_COORD || nav_param.type == FOCUS_BY_KEY) {
    return ask_children(focused, head, count - 1, -1, -1, nav_param, win, out_focus);
  }
  const bool back = nav_param.param.dir.dir == PREV_IN_FOCUS;
  const auto at = std::find_if(head.begin(), head.end(), [&](const auto& c) { return c.get() == focused; });
  // A remembered child that is no longer in the list counts as no focus, and the walk starts from
  // the end that suits the direction.
  if (focused == nullptr || at == head.end()) {
    return back ? ask_children(focused, head, count - 1, -1, -1, nav_param, win, out_focus)
                : ask_children(focused, head, 0, count, 1, nav_param, win, out_focus);
  }
  const long index = at - head.begin();
  // The focused child is asked first, as it may keep the focus or move it within itself. Only then
  // do its siblings in the direction of travel get their turn; there is no wrapping round, so the
  // caller gets null at the end.
  if (const int rc = ask_children(focused, head, index, index + 1, 1, nav_param, win, out_focus);
      rc < 0 || *out_focus != nullptr) {
    return rc;
  }
  return back ? ask_children(focused, head, index - 1, -1, -1, nav_param, win, out_focus)
              : ask_children(focused, head, index + 1, count, 1, nav_param, win, out_focus);
}

int group_unset_old_focus(CDrawable*& focused, const drawable_list& head, CDrawable* new_focus,
                          CDrawable* old_focus) {
  // Without a new focus each child is told, whatever it answers, and the container forgets its
  // own.
  if (new_focus == nullptr) {
    for (const auto& child : head) child->unset_old_focus(nullptr, old_focus);
    focused = nullptr;
    return 1;
  }
  for (const auto& child : head) {
    const int8_t answer = child->unset_old_focus(new_focus, old_focus);
    // A 2 means the removal is settled further down, so it is passed up and `focused` stays.
    if (answer == 2) return 2;
    if (answer == 1) {
      // When the container already remembers another child, that one must be kept; the 2 tells the
      // containers above to keep theirs as well.
      if (focused != nullptr && focused != child.get()) return 2;
      focused = nullptr;
      return 1;
    }
  }
  return 0;
}

// The narrowest width is that of the widest unbreakable child, the greatest that of the longest
// line. Children of 30 and 40, then one of 50 that breaks before itself, make lines of 70 and 50,
// so max_width is 70.
int group_min_max_width(const drawable_list& head, ::min_max_width& mmw) {
  mmw.br_before = 0;
  mmw.br_after = 0;
  uint16_t group_min = 0;
  uint32_t line = 0;
  uint32_t longest = 0;
  for (const auto& child : head) {
    if (const int rc = child->min_max_width(mmw); rc < 0) {
      RNM_TRACE_FAIL();
      return rc;
    }
    group_min = std::max(group_min, mmw.min_width);
    if (mmw.br_before != 0) line = 0;
    line += mmw.max_width;
    longest = std::max(longest, line);
    if (mmw.br_after != 0) line = 0;
  }
  mmw.min_width = group_min;
  // Lines are summed in 32 bits and capped here, since a plain cast would wrap a very long line to
  // a small width.
  mmw.max_width = static_cast<uint16_t>(std::min<uint32_t>(longest, 0xFFFF));
  return 0;
}

void inline_min_max_width(uint16_t width, const CRect& rect, uint16_t min_min_width, uint16_t max_max_width,
                          ::min_max_width& mmw) {
  mmw.br_before = 0;
  mmw.br_after = 0;
  // All bits set means no declared width. It must be tested first, because its top two bits would
  // otherwise lead to the default case.
  if (width == 0xFFFF) {
    mmw.min_width = min_min_width;
    mmw.max_width = static_cast<uint16_t>(rect.width);
    return;
  }
  const uint16_t value = width & 0x3FFF;
  // The top two bits give the kind and the low 14 the value: 0x4032 is kind 1 with value 50, a
  // percentage.
  switch (width >> 14) {
    case 0:
      mmw.min_width = mmw.max_width = value;
      return;
    case 1:
      mmw.max_width = max_max_width;
      // The container must be wide enough for the percentage to cover min_min_width: 100 at 50
      // percent needs 200. A zero percentage is caught before the division.
      mmw.min_width = min_min_width == 0 || value == 0
                          ? 0
                          : static_cast<uint16_t>(std::min<uint32_t>(uint32_t{min_min_width} * 100 / value, 0xFFFF));
      return;
    default:
      mmw.min_width = mmw.max_width = 0;
      return;
  }
}

}  // namespace zuk::rnm
