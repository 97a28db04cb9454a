/*
 * Tracks the keys held down in down_, or passes the toolkit's flag on.
 */
#include "platforms/simulator/gui/key_repeats.h"

#include <algorithm>

bool KeyRepeats::pressed(std::uint32_t key, bool flagged) {
  if (!presses_only_) return flagged;
  if (std::ranges::find(down_, key) != down_.end()) return true;
  down_.push_back(key);
  return false;
}

// A key not in down_ is ignored.
void KeyRepeats::released(std::uint32_t key) { std::erase(down_, key); }
