// One authorised transaction appended to the record files of a service that
// holds 10, 100 or 1,000 stored ones (the larger in rotated files), against
// a plain append and flush of the same bytes to an open host file in the
// same iteration: "append_over_floor" is the time ratio (goal: at most 5,
// flat across the sizes). The benchmark's time is the append's alone. The
// service keeps its current file open between appends, as the floor does;
// before the file would rotate its used size is set back and the records
// behind it cleared, outside the timing: the kept file closed first, as for
// any write by another handle, and opened again by an untimed append.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_cpu_clock.h"
#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_state.h"
#include "platforms/simulator/simulation/psy_file_state.h"

namespace {

namespace fs = std::filesystem;

// A fresh simulated disk as the working directory.
class TransDisk {
 public:
  TransDisk() {
    std::string tmpl = (fs::temp_directory_path() / "transbenchXXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    dir_ = tmpl;
    fs::current_path(dir_);
    zuk::sim::psy_file_reset();
    if (TransRecInit() != 0) std::abort();
    plain_ = std::fopen((dir_ / "plain.bin").c_str(), "ab");
    if (plain_ == nullptr) std::abort();
  }
  ~TransDisk() {
    std::fclose(plain_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::FILE* plain() const { return plain_; }
  fs::path current_file() const { return dir_ / "trans" / "BNCH"; }

 private:
  fs::path dir_;
  std::FILE* plain_ = nullptr;
};

// A record as the confirm step builds it: ten attributes, 150 bytes.
std::vector<uint8_t> bench_record(int id) {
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

uint32_t bench_used_size(const fs::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  uint8_t head[4] = {};
  if (f == nullptr || std::fread(head, 1, 4, f) != 4) std::abort();
  std::fclose(f);
  return static_cast<uint32_t>(head[0] | head[1] << 8 | head[2] << 16 | head[3] << 24);
}

// Takes the file back to `used`: the size, and zeros behind it, since an
// opening takes the records it finds there as stored.
void bench_set_used_size(const fs::path& file, uint32_t used) {
  std::FILE* f = std::fopen(file.c_str(), "r+b");
  const uint8_t head[4] = {static_cast<uint8_t>(used), static_cast<uint8_t>(used >> 8),
                           static_cast<uint8_t>(used >> 16), static_cast<uint8_t>(used >> 24)};
  const std::vector<uint8_t> zeros(TRANS_FILE_SIZE - used, 0);
  if (f == nullptr || std::fwrite(head, 1, 4, f) != 4 || std::fseek(f, static_cast<long>(used), SEEK_SET) != 0 ||
      std::fwrite(zeros.data(), 1, zeros.size(), f) != zeros.size())
    std::abort();
  std::fclose(f);
}

void BM_TransAppendOverFlush(benchmark::State& state) {
  using clock = bench_cpu_clock;
  static TransDisk disk;
  const int stored = static_cast<int>(state.range(0));
  if (transrec_destroy() != 0) std::abort();
  std::vector<uint8_t> record = bench_record(0);
  for (int i = 0; i < stored; ++i)
    if (transrec_addtrans("BNCH", bench_record(i)) != 0) std::abort();
  uint32_t used = bench_used_size(disk.current_file());
  // Room for the untimed append and a timed one without a rotation.
  if (used + 2 * record.size() > TRANS_ROTATE_ABOVE) {
    bench_set_used_size(disk.current_file(), TRANS_FILE_EMPTY);
    used = TRANS_FILE_EMPTY;
  }
  // Opened and its size read before the timing starts.
  if (transrec_addtrans("BNCH", record) != 0) std::abort();
  uint32_t now = used + static_cast<uint32_t>(record.size());
  clock::duration append{};
  clock::duration floor{};
  for (auto _ : state) {
    const auto t0 = clock::now();
    if (transrec_addtrans("BNCH", record) != 0) state.SkipWithError("the append failed");
    const auto t1 = clock::now();
    if (std::fwrite(record.data(), 1, record.size(), disk.plain()) != record.size() || std::fflush(disk.plain()) != 0)
      state.SkipWithError("the plain append failed");
    const auto t2 = clock::now();
    append += t1 - t0;
    floor += t2 - t1;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    now += static_cast<uint32_t>(record.size());
    if (now + record.size() > TRANS_ROTATE_ABOVE) {
      trans_glob().close_kept();
      bench_set_used_size(disk.current_file(), used);
      if (transrec_addtrans("BNCH", record) != 0) std::abort();
      now = used + static_cast<uint32_t>(record.size());
    }
  }
  state.counters["append_over_floor"] =
      floor.count() > 0 ? static_cast<double>(append.count()) / static_cast<double>(floor.count()) : 0.0;
}
BENCHMARK(BM_TransAppendOverFlush)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
