// A store with the logger's system variables, a started logger and a
// current service "svc" whose logs the tests declare.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "browser/tmlparse/tml_post.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "tests/varlib/varlib_fixture.h"
#include "utils/common/entry.h"
#include "utils/files/file_io.h"
#include "utils/logger/ulog_replace.h"
#include "utils/logger/logger.h"
#include "utils/logger/ulog.h"

// Helpers that declare logs, fill them and read them back. Those using ASSERT return void, as
// GoogleTest requires, and a failed ASSERT leaves only the helper, not the test that called it.
// Those returning a value use EXPECT and fall back to an empty result.
class LoggerTest : public VarlibTest {
 protected:
  void SetUp() override {
    VarlibTest::SetUp();
    for (const char* name : {"cvbr.log_size", "cvbr.log_size_limit", "cvbr.ulog_cntr"}) {
      ASSERT_EQ(0, declare_int(system_scope, name, 0, 24, 512));
    }
    // Leaves ample room for what the tests write: the 200 growing records of the reader test come
    // to about 23000 bytes.
    set_int("cvbr.log_size_limit", 100000);
    for (const char* name : {"cvbr.log_module", "cvbr.log_descr", "cvbr.log_severity",
                             "cvbr.msg.logs_size_reducing"}) {
      ASSERT_EQ(0, VarlibAddToScope(system_scope, name, TML_VAR_STRING, "", TML_VAR_STRING, 24, 512, nullptr));
    }
    // The system variables above are declared before the logger starts.
    ASSERT_EQ(0, log_init());
    service_set_current_id("svc");
    scope = scope_of("svc");
    ASSERT_EQ(0, VarlibAddToScope(scope, "v", TML_VAR_STRING, "abc", TML_VAR_STRING, 24, 512, nullptr));
  }
  void TearDown() override {
    // The logger closes while the store still exists. Hooks a test installed are removed next, so
    // they cannot reach the following test.
    log_close();
    zuk::uninstall_entries();
    VarlibTest::TearDown();
  }

  static void set_int(const char* name, int32_t value) { ASSERT_GE(VarlibWrite(system_scope, name, &value), 0); }
  // The name must belong to a declared integer variable, as the result is dereferenced without a
  // check.
  static int32_t get_int(const char* name) { return *static_cast<const int32_t*>(*VarlibRead(system_scope, name)); }

  // A log of `perms` recording "v".
  void declare(const char* name, int perms = 24) {
    ASSERT_EQ(0, ulog_declare(name, perms, "", scope));
    ASSERT_EQ(0, ulog_add_var(name, scope, "v"));
  }

  // The returned pointer is the log's own name, not a copy, so it must not be kept longer than the
  // log. A failed lookup marks the test as failed and gives "".
  static const char* get_ulog_file(const char* log) {
    ulog_ctx* ulog = nullptr;
    EXPECT_EQ(0, get_ulog_and_check_perms(log, system_scope, &ulog, ULOG_UNKNOWN));
    return ulog != nullptr ? ulog->file_name : "";
  }

  static std::string path_of(const char* log) {
    ulog_ctx* ulog = nullptr;
    EXPECT_EQ(0, get_ulog_and_check_perms(log, system_scope, &ulog, ULOG_UNKNOWN));
    return ulog != nullptr ? ulog_path(ulog->file_name) : std::string();
  }

  // The log's content, as a reader after power-on finds it.
  static std::vector<uint8_t> content(const char* log) {
    const std::string path = path_of(log);
    // Recovery runs before the file is opened, so content left by an interrupted change is settled
    // first.
    EXPECT_EQ(0, ulog_file_recover(get_ulog_file(log)));
    const uint32_t fid = FileOpFileOpen(path.c_str(), "r");
    // A file that cannot be opened gives the same empty result as an empty one.
    if (fid == 0) return {};
    void* buf = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(0, file_read_fd(fid, &buf, &size));
    FileOpFileClose(fid);
    std::vector<uint8_t> out(static_cast<uint8_t*>(buf), static_cast<uint8_t*>(buf) + size);
    // The read allocates the buffer and the caller owns it, so it is freed once the bytes are
    // copied.
    std::free(buf);
    return out;
  }

  // Records of "v" filling exactly `size` bytes (at least 28).
  static std::vector<uint8_t> records(std::size_t size) {
    std::vector<uint8_t> out;
    auto add = [&out](std::size_t value_len) {
      const uint8_t head[] = {0x5B, 0xA7, 0x20, 0x03, 'v', 0x00, 0x33, 0x99, 0x36, 0x03};
      out.insert(out.end(), std::begin(head), std::end(head));
      out.insert(out.end(), value_len, 'a');
      out.insert(out.end(), {0x00, 0x01, 0x01});
    };
    // Ten bytes before the value and three after it. Full records of 113 bytes are added while at
    // least 226 remain, then two records share the rest. For 300 bytes that gives 113, 93 and 94;
    // for 28 it gives 14 and 14.
    constexpr std::size_t kOverhead = 13;
    while (size - out.size() >= 2 * (kOverhead + 100)) add(100);
    const std::size_t rest = size - out.size();
    add(rest / 2 - kOverhead);
    add(size - out.size() - kOverhead);
    return out;
  }

  // Replaces the file directly instead of going through ulog_write, and does not itself adjust
  // "cvbr.log_size".
  void set_content(const char* log, const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(0, file_write(path_of(log).c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())));
  }

  // The 13 bytes of framing plus the three of "abc".
  static constexpr std::size_t kRecord = 16;  // the record of v = "abc"
  tml_scope* scope = nullptr;
};
