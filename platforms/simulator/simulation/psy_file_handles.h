// Table of small integer identifiers for host objects (streams, listings).
// Identifiers start at 1 (or at the table's own first one) so that 0 can mean
// "none"; a freed identifier is given out again, lowest first, as a
// terminal's file system would.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zuk::sim {

template <typename T>
class HandleTable {
 public:
  HandleTable() = default;
  explicit HandleTable(uint32_t first) : first_(first) {}

  // Stores the object and returns its identifier.
  uint32_t add(T value) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (!slots_[i]) {
        slots_[i].emplace(std::move(value));
        return first_ + static_cast<uint32_t>(i);
      }
    }
    slots_.emplace_back(std::move(value));
    return first_ + static_cast<uint32_t>(slots_.size() - 1);
  }

  // The object of an identifier, or null when it is unknown.
  T* find(uint32_t id) {
    if (id < first_ || id - first_ >= slots_.size() || !slots_[id - first_]) return nullptr;
    return &*slots_[id - first_];
  }

  // Removes the object and hands it back; empty when the identifier is unknown.
  std::optional<T> take(uint32_t id) {
    T* value = find(id);
    if (value == nullptr) return std::nullopt;
    std::optional<T> out(std::move(*value));
    slots_[id - first_].reset();
    return out;
  }

  void clear() { slots_.clear(); }

 private:
  uint32_t first_ = 1;
  std::vector<std::optional<T>> slots_;
};

}  // namespace zuk::sim
