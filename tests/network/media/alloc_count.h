// Counts what operator new is asked for on the counting thread while an
// AllocCount lives, so that a test can see what a reader allocates. The
// test program's operator new and delete are replaced for this (over malloc
// and free); one count at a time.
#pragma once

#include <cstddef>

namespace media_test {

struct AllocTally {
  std::size_t blocks = 0;   // allocations
  std::size_t largest = 0;  // bytes of the largest one
};

class AllocCount {
 public:
  AllocCount();
  ~AllocCount();
  AllocCount(const AllocCount&) = delete;
  AllocCount& operator=(const AllocCount&) = delete;
  const AllocTally& tally() const { return tally_; }

 private:
  AllocTally tally_;
};

}  // namespace media_test
