// Checks deep in a reader that the seeds of its fuzz entry point must reach.
// The entry point names each in a mark of its own and hits the mark when an
// input reaches the check, as seen from the reader's answer (a refusal that
// only that check gives, a verdict only that comparison makes). The replay
// of a whole corpus (fuzz_replay_main.cpp) fails when a mark was never hit,
// so that seeds that stop reaching a check are seen, as a set-up that stops
// working is. Under libFuzzer the marks are counted and not read.
#pragma once

#include <cstdio>
#include <vector>

namespace zuk_fuzz {

class Reach {
 public:
  // `what` names the check, as a failed replay says it.
  explicit Reach(const char* what) : what_(what) { marks().push_back(this); }
  Reach(const Reach&) = delete;
  Reach& operator=(const Reach&) = delete;

  void hit() { ++hits_; }

  // The count of marks no input hit, each said on the standard error stream.
  static int unmet() {
    int missed = 0;
    for (const Reach* mark : marks()) {
      if (mark->hits_ != 0) continue;
      std::fprintf(stderr, "no input reached: %s\n", mark->what_);
      ++missed;
    }
    return missed;
  }

 private:
  static std::vector<Reach*>& marks() {
    static std::vector<Reach*> all;
    return all;
  }

  const char* what_;
  unsigned long hits_ = 0;
};

}  // namespace zuk_fuzz
