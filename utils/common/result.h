// A value or a negative error code. Replaces the old habit of returning an
// error code cast into a pointer, which on a 64-bit host can collide with a
// valid address.
#pragma once

#include <cassert>
#include <utility>
#include <variant>

namespace zuk {

// Wraps a failure code so that Result<int> can tell a code from a value.
struct Error {
  int code;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}  // NOLINT: implicit by design
  Result(Error e) : v_(e) { assert(e.code < 0); }

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The failure code, or 0 when the result holds a value.
  int error() const { return ok() ? 0 : std::get<1>(v_).code; }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

 private:
  std::variant<T, Error> v_;
};

}  // namespace zuk
