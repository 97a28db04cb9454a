// Fuzz entry point of the cut of a stored log in half: any bytes as a user
// log's file (repeated up to the size a log must pass to be cut at all), cut
// as when the logs grow past their limit. A cut keeps a tail of the log,
// from a record's start past its middle, and lowers the logs' total by what
// it dropped; a refused cut leaves the log and the total as they were.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/varlib/fuzz_store.h"
#include "utils/common/error_codes.h"
#include "utils/files/file_io.h"
#include "utils/logger/logger.h"
#include "utils/logger/ulog.h"

namespace {

using zuk_fuzz::expect;
using Bytes = std::vector<std::uint8_t>;

// A log of this many bytes or fewer is never cut.
constexpr std::size_t kUncut = 2047;
constexpr std::int32_t kTotal = 100000;

tml_scope* log_scope = nullptr;
ulog_ctx* cut_log = nullptr;

Bytes log_content() {
  void* data = nullptr;
  std::uint32_t size = 0;
  if (file_read(ulog_path(cut_log->file_name).c_str(), &data, &size) != 0) return {};
  Bytes b(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
  std::free(data);
  return b;
}

std::int32_t total_size() {
  const auto v = VarlibRead(system_scope, "cvbr.log_size");
  return v && *v != nullptr ? *static_cast<const std::int32_t*>(*v) : -1;
}

// Cuts `log` and checks what became of it; the cut's result.
int cut_checked(const Bytes& log) {
  expect(file_write(ulog_path(cut_log->file_name).c_str(), log.data(), static_cast<std::uint32_t>(log.size())) == 0,
         "the log cannot be written");
  expect(VarlibWrite(system_scope, "cvbr.log_size", &kTotal) >= 0, "the total cannot be set");
  const int rc = cut_single_log(cut_log);
  const Bytes now = log_content();
  const std::int32_t total = total_size();
  if (rc == 0 && now.size() < log.size()) {
    const std::size_t dropped = log.size() - now.size();
    if (dropped < log.size() / 2 || now.empty() || !std::equal(now.begin(), now.end(), log.end() - now.size()) ||
        total != kTotal - static_cast<std::int32_t>(dropped))
      std::abort();
  } else if (rc == 0 || rc == LOGGER_ERR_NO_RECORDS || rc == LOGGER_ERR_FILE) {
    if (now != log || total != kTotal) std::abort();
  } else {
    std::abort();
  }
  return rc;
}

// A store and a logger with a log "L" of the variable "v", written until it
// is long enough to be cut; the cut must keep its tail.
bool start() {
  log_scope = zuk_fuzz::start_store("logcut");
  expect(log_scope != nullptr, "the store does not start");
  for (const char* name : {"cvbr.log_size", "cvbr.log_size_limit", "cvbr.ulog_cntr"})
    expect(VarlibAddToScope(system_scope, name, TML_VAR_INT, &kTotal, TML_VAR_INT, 24, 512, nullptr) == 0,
           "the logger's variables cannot be declared");
  expect(log_init() == 0, "the logger does not start");
  expect(VarlibAddToScope(log_scope, "v", TML_VAR_STRING, "abc", TML_VAR_STRING, 24, 512, nullptr) == 0 &&
             ulog_declare("L", 24, "", log_scope) == 0 && ulog_add_var("L", log_scope, "v") == 0,
         "the log cannot be declared");
  expect(get_ulog_and_check_perms("L", log_scope, &cut_log, ULOG_READ) == 0, "the log is not found");
  while (log_content().size() <= kUncut) expect(ulog_write("L", log_scope) == 0, "a record cannot be written");
  const Bytes written = log_content();
  expect(cut_checked(written) == 0 && log_content().size() < written.size(), "a written log is not cut");
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = start();
  (void)ready;
  if (size == 0 || size > 0x8000) return 0;
  Bytes log;
  while (log.size() <= kUncut) log.insert(log.end(), data, data + size);
  (void)cut_checked(log);
  return 0;
}
