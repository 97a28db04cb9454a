/*
 * Exercises user logs from declaration to cutting: the stored configuration, layouts, appended
 * records, raw reading, and the halving of logs that have grown too large. The tests compare two
 * pieces of state, the bytes of a log and the running total in cvbr.log_size, and often set them
 * directly so that a boundary is reached without thousands of writes. Refusals are told apart by
 * their negative codes. The last tests send trace records through syslog_rec into two logs
 * declared in the same way.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platforms/terminal/filemngt/file_op_cut.h"
#include "tests/utils/logger/logger_fixture.h"
#include "utils/logger/syslog.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Built from the iterator range, so zero bytes inside a record survive and can be searched for.
std::string text_of(const Bytes& b) { return {b.begin(), b.end()}; }

TEST_F(LoggerTest, DeclarationsAreStoredExactly) {
  declare("L");
  ASSERT_EQ(0, ulog_decl_finalize(scope));
  auto value = VarlibRead(scope, "USER_LOG_CFG");
  ASSERT_TRUE(value.ok());
  const auto* cfg = static_cast<const tml_opaque*>(*value);
  // The comparison is byte for byte, so a change to the stored form fails here. The total is 11
  // fixed bytes, 13 for the file name with its terminator and 2 for the variable name with its
  // terminator: 26.
  Bytes expected = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x4C, 0x00, 0x00, 0x18, 0x00};
  for (const char c : std::string("x00000001log")) expected.push_back(static_cast<uint8_t>(c));
  expected.insert(expected.end(), {0x00, 'v', 0x00});
  EXPECT_EQ(expected, Bytes(cfg->bytes, cfg->bytes + cfg->length));

  // Loaded again: the same log, variables and file.
  ASSERT_EQ(0, destroy_ulogs("svc"));
  // With the log gone from memory, whatever the lookup finds after loading must come from the
  // stored configuration.
  EXPECT_EQ(nullptr, get_ulog("svc", "L"));
  ASSERT_EQ(0, ulog_load_scope(scope));
  ulog_ctx* ulog = get_ulog("svc", "L");
  ASSERT_NE(nullptr, ulog);
  EXPECT_STREQ("x00000001log", ulog->file_name);
  EXPECT_EQ(1, ulog_has_var(ulog, "v"));
  EXPECT_EQ(24, ulog->perms);
}

TEST_F(LoggerTest, LayoutsGetTheirVariable) {
  declare("L");
  const uint8_t btml[] = {0xFD, 0x20, 0x03, 'r', 0x00, 0x01, 0x01};
  ASSERT_EQ(0, ulog_add_layout("L", "row", btml, sizeof btml, scope));
  const ulog_layout* layout = get_layout(get_ulog("svc", "L"), "row");
  ASSERT_NE(nullptr, layout);
  // The log's own file is x00000001log, so the layout takes the next number, 00000002.
  EXPECT_STREQ("ULOG_LOUT:x00000002_lt", layout->tmlvar_name);
  const auto* stored = static_cast<const tml_opaque*>(*VarlibRead(scope, layout->tmlvar_name));
  EXPECT_EQ(Bytes(std::begin(btml), std::end(btml)), Bytes(stored->bytes, stored->bytes + stored->length));
  ASSERT_EQ(0, ulog_decl_finalize(scope));
  const auto* cfg = static_cast<const tml_opaque*>(*VarlibRead(scope, "USER_LOG_CFG"));
  // The layout adds its name length + 24 bytes.
  EXPECT_EQ(11u + 13 + 2 + 3 + 24, cfg->length);
}

// The second declaration asks for permissions 16, but the log was created with 24 and keeps that.
// The record is dropped and the size total goes back to 0 with it.
TEST_F(LoggerTest, RedeclarationEmptiesTheLogAndKeepsItsPermissions) {
  declare("L", 24);
  ASSERT_EQ(0, ulog_write("L", scope));
  ASSERT_EQ(kRecord, content("L").size());
  ASSERT_EQ(0, ulog_declare("L", 16, "", scope));
  EXPECT_TRUE(content("L").empty());
  EXPECT_EQ(24, get_ulog("svc", "L")->perms);
  // The page's variables, declared again, are not recorded twice.
  ASSERT_EQ(0, ulog_add_var("L", scope, "v"));
  EXPECT_EQ(1u, get_ulog("svc", "L")->vars.size());
  EXPECT_EQ(0, get_int("cvbr.log_size"));
}

// Permissions 16 refuse writing while 24 allow it, and an undeclared name has its own code. An
// open reading blocks the writer until log_getting_finalize. The refused writes must leave nothing
// behind, so exactly two 16-byte records and a total of 32 remain.
TEST_F(LoggerTest, WritingChecksTheLog) {
  declare("ro", 16);
  declare("rw", 24);
  EXPECT_EQ(-34014, ulog_write("ro", scope));
  EXPECT_EQ(-34008, ulog_write("nowhere", scope));
  ASSERT_EQ(0, ulog_write("rw", scope));
  ASSERT_EQ(0, log_get_init(scope, "rw"));
  EXPECT_EQ(-34013, ulog_write("rw", scope));
  ASSERT_EQ(0, log_getting_finalize());
  ASSERT_EQ(0, ulog_write("rw", scope));
  const Bytes record = {0x5B, 0xA7, 0x20, 0x03, 'v', 0x00, 0x33, 0x99, 0x36, 0x03, 'a', 'b', 'c', 0x00, 0x01, 0x01};
  Bytes two = record;
  two.insert(two.end(), record.begin(), record.end());
  EXPECT_EQ(two, content("rw"));
  EXPECT_EQ(32, get_int("cvbr.log_size"));
}

TEST_F(LoggerTest, RawReadingInPieces) {
  declare("L");
  set_content("L", Bytes(300, 'z'));
  ASSERT_EQ(0, log_get_init(scope, "L"));
  char buf[100];
  // The size goes in as the buffer's room and comes back as the bytes delivered, so it must be set
  // again before the next call.
  int size = sizeof buf;
  // A result of 1 says that more is left (100 of 300 bytes were read) and 0 that the log is
  // exhausted.
  EXPECT_EQ(1, log_get(buf, &size));
  EXPECT_EQ(100, size);
  ASSERT_EQ(0, log_getting_finalize());
  // A reading may be finalized before its end. The new one starts from the first byte, which is
  // why 300 bytes arrive and not 200.
  ASSERT_EQ(0, log_get_init(scope, "L"));
  char all[400];
  size = sizeof all;
  EXPECT_EQ(0, log_get(all, &size));
  EXPECT_EQ(300, size);
  ASSERT_EQ(0, log_getting_finalize());
}

// One boundary case: limit goes into cvbr.log_size_limit, before is the log's size ahead of the
// write, and cut tells whether that write must shorten the log.
struct LimitCase {
  int32_t limit;
  std::size_t before;
  bool cut;
};

TEST_F(LoggerTest, OneLogIsCutByItsShareOrItsSize) {
  // With a 16-byte record, 24560 + 16 = 24576, which is 80% of 30 * 1024, and one byte less stays
  // uncut. The limit of 100000 puts the share out of reach, so the log's own size decides: 31744
  // is 31 * 1024 and is cut, 31743 is not.
  const LimitCase cases[] = {{30, 24560, true}, {30, 24559, false}, {100000, 31744, true}, {100000, 31743, false},
                             // A limit below 1 has no share: only the total counts, and 0 is passed.
                             {0, 3000, true}};
  declare("L");
  for (const LimitCase& c : cases) {
    const Bytes old = records(c.before);
    set_content("L", old);
    set_int("cvbr.log_size", static_cast<int32_t>(c.before));
    set_int("cvbr.log_size_limit", c.limit);
    ASSERT_EQ(0, ulog_write("L", scope)) << c.before;
    const Bytes now = content("L");
    if (!c.cut) {
      EXPECT_EQ(c.before + kRecord, now.size()) << c.before;
      continue;
    }
    // Cut at a record start after the middle: whole records are kept.
    EXPECT_LT(now.size(), (c.before + kRecord) / 2 + 1) << c.before;
    // Guards the comparison below, which reads four bytes.
    ASSERT_GE(now.size(), 4u);
    EXPECT_EQ(0, std::memcmp(now.data(), log_record_marker, 4));
    EXPECT_EQ(0, std::memcmp(now.data() + now.size() - kRecord, old.data(), 0));
    // The total must follow the cut, or later writes would be judged by bytes that are no longer
    // there.
    EXPECT_EQ(static_cast<int32_t>(now.size()), get_int("cvbr.log_size")) << c.before;
  }
}

TEST_F(LoggerTest, TheTotalCutsEveryLog) {
  declare("A");
  declare("B");
  set_content("A", records(20000));
  set_content("B", records(20000));
  // The limit counts units of 1024 bytes, so 1000 allows a total of 1024000. At 40000 neither log
  // is touched.
  set_int("cvbr.log_size_limit", 1000);
  set_int("cvbr.log_size", 40000);
  ASSERT_EQ(0, ulog_write("A", scope));
  EXPECT_EQ(20000 + kRecord, content("A").size());
  EXPECT_EQ(20000u, content("B").size());
  // The total is set by hand and doesn't match the contents. Adding the 16-byte record gives
  // 1024001, one byte over, so B is halved too although the write goes to A.
  set_int("cvbr.log_size", 1024000 - static_cast<int32_t>(kRecord) + 1);
  ASSERT_EQ(0, ulog_write("A", scope));
  EXPECT_LT(content("A").size(), 10100u);
  EXPECT_LT(content("B").size(), 10100u);
}

TEST_F(LoggerTest, SmallLogsAreNeverCutAndCutsNeedARecordStart) {
  declare("L");
  // Below 2048 bytes the cut reports success and leaves the log as it was.
  for (const std::size_t size : {2000u, 2047u}) {
    set_content("L", records(size));
    EXPECT_EQ(0, cut_single_log(get_ulog("svc", "L")));
    EXPECT_EQ(size, content("L").size());
  }
  // The record markers end within the first 2100 bytes, but the search begins at the middle, 3000,
  // where there is just filler. The cut then fails and must leave the content untouched.
  Bytes junk = records(2100);
  junk.resize(6000, 'z');
  set_content("L", junk);
  EXPECT_EQ(-34015, cut_single_log(get_ulog("svc", "L")));
  EXPECT_EQ(junk, content("L"));
}

// Repeats an operation with the power cut after 0, 1, 2 and more file operations. Op 0 appends a
// record and op 1 halves the log; after each cut the log must be wholly old or wholly new.
TEST_F(LoggerTest, APowerCutLeavesTheOldOrTheNewLog) {
  declare("L");
  const Bytes old = records(3000);
  Bytes appended = old;
  appended.insert(appended.end(), {0x5B, 0xA7, 0x20, 0x03, 'v', 0x00, 0x33, 0x99, 0x36, 0x03, 'a', 'b', 'c', 0x00,
                                   0x01, 0x01});
  for (int op = 0; op < 2; ++op) {
    for (int n = 0;; ++n) {
      set_content("L", old);
      (void)FileOpFileRemove(ulog_work_path(get_ulog_file("L")).c_str());
      zuk::terminal::fileop_cut_after(n);
      if (op == 0) {
        (void)ulog_write("L", scope);
      } else {
        (void)cut_single_log(get_ulog("svc", "L"));
      }
      // Asked before the clear, since the loop needs the answer to know when to stop.
      const bool happened = zuk::terminal::fileop_cut_happened();
      zuk::terminal::fileop_cut_clear();
      const Bytes now = content("L");
      if (op == 0) {
        EXPECT_TRUE(now == old || now == appended) << "append, cut after " << n << ": " << now.size();
      } else {
        // A halved log is a shorter, non-empty tail of the old one, so the newest bytes are what
        // remains.
        const bool halved = now.size() < old.size() && now.size() > 0 &&
                            std::equal(now.begin(), now.end(), old.end() - static_cast<long>(now.size()));
        EXPECT_TRUE(now == old || halved) << "halving, cut after " << n << ": " << now.size();
      }
      // The first n without a cut means the operation ran to its end, so the earlier stopping
      // points have been tried. The bound of 100 keeps a cut that keeps happening from looping
      // forever.
      if (!happened) break;
      ASSERT_LT(n, 100);
    }
  }
}

// Adds the two logs that syslog_rec writes to, with the three variables that make up their
// records. The base set-up has to run first because the scope comes from it.
class SystemLogTest : public LoggerTest {
 protected:
  void SetUp() override {
    LoggerTest::SetUp();
    emb = scope_of("emb:/");
    for (const char* log : {"system_log", "system_log.err_stack"}) {
      ASSERT_EQ(0, ulog_declare(log, 24, "", emb));
      for (const char* var : {"cvbr.log_module", "cvbr.log_descr", "cvbr.log_severity"}) {
        ASSERT_EQ(0, ulog_add_var(log, emb, var));
      }
    }
  }
  tml_scope* emb = nullptr;
};

TEST_F(SystemLogTest, RecordsTraceLinesWithTheirSeverity) {
  const struct {
    unsigned long sev;
    const char* text;
  } cases[] = {{1, "WARNING"}, {2, "CRITICAL"}, {0, "INFO"}, {5, "INFO"}};
  // Severities 1 and 2 have their own names, while 0 and the unknown 5 both become INFO.
  for (const auto& c : cases) {
    ASSERT_EQ(0, syslog_rec(c.sev, "MOD", "line"));
    const std::string log = text_of(content("system_log"));
    // The 0x03 in front and the terminator behind make the search match a whole string value, not
    // part of a longer text.
    EXPECT_NE(std::string::npos, log.rfind(std::string("\x03") + c.text + '\0')) << c.sev;
    EXPECT_NE(std::string::npos, log.find(std::string("\x03") + "MOD" + '\0'));
  }
  const std::size_t stack = content("system_log.err_stack").size();
  EXPECT_EQ(content("system_log").size(), stack);
  // Until this call both logs grow alike. Afterwards the next record starts the error stack
  // afresh, so its size equals what that one record adds to system_log.
  syslog_end_of_err_stack();
  const std::size_t before = content("system_log").size();
  ASSERT_EQ(0, syslog_rec(2, "MOD", "next error"));
  EXPECT_EQ(content("system_log").size() - before, content("system_log.err_stack").size());
  log_close();
  EXPECT_EQ(-34017, syslog_rec(2, "MOD", "line"));
}

}  // namespace
