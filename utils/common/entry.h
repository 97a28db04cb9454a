// Entries that a higher layer registers at power-on for a lower one to call,
// so that libraries link strictly downward. Until an entry is installed its
// fallback runs: the behaviour that is right before power-on (a silent no-op,
// or an error where nothing sensible can be done). A required entry that is
// still missing when power-on ends is reported by missing_entries().
//
// Entries are globals; they are installed from power-on on, never during
// static initialisation, when an entry may not be constructed yet.
#pragma once

#include <utility>
#include <vector>

namespace zuk {

enum class EntryNeed { optional, required };

class EntryBase {
 public:
  EntryBase(const EntryBase&) = delete;
  EntryBase& operator=(const EntryBase&) = delete;

  const char* name() const { return name_; }
  bool required() const { return need_ == EntryNeed::required; }
  virtual bool installed() const = 0;
  // Back to the fallback, as after a power cycle.
  virtual void uninstall() = 0;

 protected:
  EntryBase(const char* name, EntryNeed need);
  virtual ~EntryBase() = default;

 private:
  const char* name_;
  EntryNeed need_;
  EntryBase* next_;
  friend std::vector<const char*> missing_entries();
  friend void uninstall_entries();
};

template <typename Sig>
class Entry;

template <typename R, typename... Args>
class Entry<R(Args...)> final : public EntryBase {
 public:
  using Fn = R (*)(Args...);

  Entry(const char* name, Fn fallback, EntryNeed need = EntryNeed::optional)
      : EntryBase(name, need), fallback_(fallback) {}

  // Installs `fn` (null restores the fallback) and returns the entry it
  // replaced (null when that was the fallback).
  Fn install(Fn fn) { return std::exchange(fn_, fn); }

  R operator()(Args... args) const { return (fn_ != nullptr ? fn_ : fallback_)(std::forward<Args>(args)...); }

  bool installed() const override { return fn_ != nullptr; }
  void uninstall() override { fn_ = nullptr; }

 private:
  Fn fallback_;
  Fn fn_ = nullptr;
};

// Names of the required entries that nothing has installed.
std::vector<const char*> missing_entries();

// Every entry back to its fallback.
void uninstall_entries();

}  // namespace zuk
