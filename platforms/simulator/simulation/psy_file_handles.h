// Table of small integer identifiers for host objects (streams, listings).
// Identifiers start at 1 so that 0 can mean "none"; a freed identifier is
// given out again, lowest first, as a terminal's file system would.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zuk::sim {

template <typename T>
class HandleTable {
 public:
  // Stores the object and returns its identifier.
  uint32_t add(T value) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (!slots_[i]) {
        slots_[i].emplace(std::move(value));
        return static_cast<uint32_t>(i + 1);
      }
    }
    slots_.emplace_back(std::move(value));
    return static_cast<uint32_t>(slots_.size());
  }

  // The object of an identifier, or null when it is unknown.
  T* find(uint32_t id) {
    if (id == 0 || id > slots_.size() || !slots_[id - 1]) return nullptr;
    return &*slots_[id - 1];
  }

  // Removes the object and hands it back; empty when the identifier is unknown.
  std::optional<T> take(uint32_t id) {
    T* value = find(id);
    if (value == nullptr) return std::nullopt;
    std::optional<T> out(std::move(*value));
    slots_[id - 1].reset();
    return out;
  }

  void clear() { slots_.clear(); }

 private:
  std::vector<std::optional<T>> slots_;
};

}  // namespace zuk::sim
