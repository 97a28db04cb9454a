// The simulated disk of the transaction benchmarks, one for the program: a
// fresh temporary directory as the working directory, the record files
// started on it, and a plain host file opened for appending, the floor that
// each benchmark times its work against. The trace is written as the
// terminal writes it, to nowhere, as in the card parsers' benchmarks. With
// the helpers that fill a service's record files, keep them from rotating
// outside the timing, and time a work that appends a record against the
// floor.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "bench/bench_cpu_clock.h"
#include "bench/browser/parsers/bench_quiet_trace.h"
#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_state.h"
#include "platforms/simulator/simulation/psy_file_state.h"
#include "utils/common/common_globals.h"

// The service whose record files the benchmarks fill.
inline constexpr char kBenchService[] = "BNCH";

class TransDisk {
 public:
  TransDisk() {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "transbenchXXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    dir_ = tmpl;
    fs::current_path(dir_);
    zuk::sim::psy_file_reset();
    mainTaskID = 0;
    bench_quiet_trace();
    if (TransRecInit() != 0) std::abort();
    plain_ = std::fopen((dir_ / "plain.bin").c_str(), "ab");
    if (plain_ == nullptr) std::abort();
  }
  ~TransDisk() {
    std::fclose(plain_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TransDisk(const TransDisk&) = delete;
  TransDisk& operator=(const TransDisk&) = delete;

  // A plain append and flush of `bytes` to the open host file; false when
  // it fails.
  bool plain_append(const std::vector<uint8_t>& bytes) const {
    return std::fwrite(bytes.data(), 1, bytes.size(), plain_) == bytes.size() && std::fflush(plain_) == 0;
  }
  std::filesystem::path current_file() const { return dir_ / "trans" / kBenchService; }

 private:
  std::filesystem::path dir_;
  std::FILE* plain_ = nullptr;
};

inline TransDisk& trans_disk() {
  static TransDisk disk;
  return disk;
}

// A record as the confirm step builds it: ten attributes, 133 bytes.
inline std::vector<uint8_t> bench_record(int id) {
  std::vector<uint8_t> r{0x00, 0x01, 0x86};
  auto attr = [&r](std::initializer_list<uint8_t> code, const std::string& text) {
    r.insert(r.end(), code);
    r.push_back(0x03);
    r.insert(r.end(), text.begin(), text.end());
    r.push_back(0x00);
  };
  attr({0x00, 0x00, 0x17}, std::to_string(100000 + id));
  attr({0x00, 0x01, 0x10}, "20261213163000");
  attr({0x00, 0x00, 0x36}, "debit");
  attr({0x00, 0x01, 0x05}, "1250");
  attr({0x00, 0x01, 0x06}, "0");
  attr({0x00, 0x01, 0x07}, "978");
  attr({0x00, 0x01, 0x11}, "2");
  attr({0x00, 0x01, 0x08}, "A1B2C3");
  attr({0x00, 0x01, 0x09}, "0");
  attr({0x00, 0x01, 0x0A}, "Approved by the card issuer, thank you");
  r.push_back(0x01);
  return r;
}

// The service's record files emptied, then `stored` records appended. The
// disk is made first: a benchmark run alone starts here.
inline void bench_fill_records(int stored) {
  (void)trans_disk();
  if (transrec_destroy() != 0) std::abort();
  for (int i = 0; i < stored; ++i)
    if (transrec_addtrans(kBenchService, bench_record(i)) != 0) std::abort();
}

inline uint32_t bench_used_size(const std::filesystem::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  uint8_t head[4] = {};
  if (f == nullptr || std::fread(head, 1, 4, f) != 4) std::abort();
  std::fclose(f);
  return static_cast<uint32_t>(head[0] | head[1] << 8 | head[2] << 16 | head[3] << 24);
}

// Takes the file back to `used`: the size, and zeros behind it, since an
// opening takes the records it finds there as stored.
inline void bench_set_used_size(const std::filesystem::path& file, uint32_t used) {
  std::FILE* f = std::fopen(file.c_str(), "r+b");
  const uint8_t head[4] = {static_cast<uint8_t>(used), static_cast<uint8_t>(used >> 8),
                           static_cast<uint8_t>(used >> 16), static_cast<uint8_t>(used >> 24)};
  const std::vector<uint8_t> zeros(TRANS_FILE_SIZE - used, 0);
  if (f == nullptr || std::fwrite(head, 1, 4, f) != 4 || std::fseek(f, static_cast<long>(used), SEEK_SET) != 0 ||
      std::fwrite(zeros.data(), 1, zeros.size(), f) != zeros.size())
    std::abort();
  std::fclose(f);
}

// Keeps the service's current record file from rotating while a benchmark
// appends records of one size through `append`: whenever the next record
// would not fit, the used size it had before the timing is set back,
// outside the timing (the kept file closed first, as for any write by
// another handle, and opened again by an untimed append).
class RecordRoom {
 public:
  explicit RecordRoom(std::function<void()> append) : append_(std::move(append)) {
    const std::filesystem::path file = trans_disk().current_file();
    used_ = bench_used_size(file);
    // Room for the untimed append and a timed one of the largest record.
    if (used_ + 2 * TRANS_RECORD_MAX > TRANS_ROTATE_ABOVE) {
      trans_glob().close_kept();
      bench_set_used_size(file, TRANS_FILE_EMPTY);
      used_ = TRANS_FILE_EMPTY;
    }
    // Opened and its size read before the timing starts.
    append_();
    size_ = bench_used_size(file) - used_;
    now_ = used_ + size_;
  }

  // The record that the untimed append wrote.
  std::vector<uint8_t> record() const {
    std::vector<uint8_t> bytes(size_);
    std::FILE* f = std::fopen(trans_disk().current_file().c_str(), "rb");
    if (f == nullptr || std::fseek(f, static_cast<long>(used_), SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
      std::abort();
    std::fclose(f);
    return bytes;
  }

  // After each timed append.
  void appended() {
    now_ += size_;
    if (now_ + size_ <= TRANS_ROTATE_ABOVE) return;
    trans_glob().close_kept();
    bench_set_used_size(trans_disk().current_file(), used_);
    append_();
    now_ = used_ + size_;
  }

 private:
  std::function<void()> append_;
  uint32_t used_ = 0;
  uint32_t size_ = 0;
  uint32_t now_ = 0;
};

// Times `append`, a work that appends one record to the service's files and
// answers 0, against a plain append and flush of the same record's bytes in
// the same iteration, on the thread's CPU clock; the iteration's time is the
// work's. The time ratio of the work to the floor.
template <typename Append>
double bench_append_over_floor(benchmark::State& state, Append append) {
  using clock = bench_cpu_clock;
  RecordRoom room([&append] {
    if (append() != 0) std::abort();
  });
  const std::vector<uint8_t> record = room.record();
  clock::duration work{};
  clock::duration floor{};
  for (auto _ : state) {
    const auto t0 = clock::now();
    if (append() != 0) state.SkipWithError("the work failed");
    const auto t1 = clock::now();
    if (!trans_disk().plain_append(record)) state.SkipWithError("the plain append failed");
    const auto t2 = clock::now();
    work += t1 - t0;
    floor += t2 - t1;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    room.appended();
  }
  state.counters["record_bytes"] = static_cast<double>(record.size());
  return floor.count() > 0 ? static_cast<double>(work.count()) / static_cast<double>(floor.count()) : 0.0;
}
