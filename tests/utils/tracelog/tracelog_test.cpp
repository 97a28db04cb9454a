/*
 * Fires trace lines and checks which sinks they reach: standard error, the trace file, the system
 * log and the printer. Lines from the main task get a time, module and severity prefix and go to
 * standard error and the file; posted ones are also offered to the system log, and to the printer
 * when the log refuses them. A line from another task goes to the printer and leaves the file and
 * the system log alone. The sinks are function pointers held by tracelog(), so tests swap them and
 * then look at printed, syslog_records and descriptions. start_run() has to precede a line that
 * should begin a fresh file.
 */
#include "utils/tracelog/tracelog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platforms/simulator/simulation/api/psy_file.h"
#include "platforms/terminal/filemngt/file_op_cut.h"
#include "utils/common/module_state.h"
#include "tests/utils/tracelog/trace_fixture.h"

namespace {

using enum trace_module_list;

using testing::ElementsAre;

class Trace : public TraceTest {};

TEST_F(Trace, PlainLineHasTheFixedPrefix) {
  // The clock counts hundredths, so 47 shows as .470. The prefix is 25 characters: 12 of time, the
  // module right-aligned in 6, the severity in 4, and a space after each. TRACE passes no
  // severity, so that column is blank.
  set_time(9, 5, 3, 47);
  testing::internal::CaptureStderr();
  TRACE(RNM, "a%s", "bc");
  EXPECT_EQ("09:05:03.470    RNM      abc\n", testing::internal::GetCapturedStderr());
  EXPECT_EQ("09:05:03.470    RNM      abc\n", file_content());
  EXPECT_TRUE(printed.empty());
  EXPECT_TRUE(syslog_records.empty());
}

TEST_F(Trace, BeforePowerOnLinesGoToStandardErrorOnly) {
  tracelog().reset();  // no platform sinks yet
  testing::internal::CaptureStderr();
  TRACE(RNM, "early");
  tracelog_post(2, RNM, "posted");
  const std::string err = testing::internal::GetCapturedStderr();
  // Only the text after the time is compared, since the test sets no clock. A posted line has its
  // severity column even this early.
  EXPECT_NE(std::string::npos, err.find("    RNM      early\n"));
  EXPECT_NE(std::string::npos, err.find("    RNM  ERR posted\n"));
  EXPECT_FALSE(std::filesystem::exists(trace_file()));
}

TEST_F(Trace, TimeIsTheTimeOfDayOfTheLocalClock) {
  struct Case {
    uint64_t hundredths;
    int clock_result;
    const char* line;
  };
  // Whole days drop out: the second case is 25919999 hundredths, which leaves 8639999 after two
  // days, the last hundredth before midnight. The third would read 00:02:03.450 if the failed
  // clock call were ignored.
  const Case cases[] = {
      {0, 0, "00:00:00.000   MAIN      x\n"},
      {(2 * 86400 + 23 * 3600 + 59 * 60 + 59) * 100ULL + 99, 0, "23:59:59.990   MAIN      x\n"},
      {12345, -34520, "00:00:00.000   MAIN      x\n"},  // an unreadable clock shows midnight
  };
  for (const Case& c : cases) {
    start_run();
    now = c.hundredths;
    clock_result = c.clock_result;
    // __trace_impl takes no module argument; the column comes from __trace_module, which has to be
    // set first.
    __trace_module = MAIN_APP;
    __trace_impl("x");
    EXPECT_EQ(c.line, file_content());
  }
}

TEST_F(Trace, ModuleAndSeverityColumns) {
  struct Case {
    unsigned long severity;
    trace_module_list module;
    const char* prefix;
  };
  // Severities 0 to 2 have a name; 3, 7 and TRACE_NO_SEVERITY leave blanks, so the message starts
  // in the same column. A module number without a name prints as UNDEF.
  const Case cases[] = {
      {0, AUDIO, "00:00:00.000  AUDIO INFO "},
      {1, HTTP_PARSER, "00:00:00.000  HTTPP WARN "},
      {2, WRAPPER, "00:00:00.000 PFWRAP  ERR "},
      {3, PERIPHERAL, "00:00:00.000    PER      "},
      {7, static_cast<trace_module_list>(38), "00:00:00.000  UNDEF      "},
      {TRACE_NO_SEVERITY, TRANS, "00:00:00.000  TRANS      "},
      {0, FPM_PERIPHERAL, "00:00:00.000 FPMPER INFO "},
  };
  for (const Case& c : cases) {
    start_run();
    tracelog_post(c.severity, static_cast<trace_module_list>(c.module), "m");
    EXPECT_EQ(std::string(c.prefix) + "m\n", file_content()) << static_cast<int>(c.module);
  }
  EXPECT_STREQ("UNDEF", tracelog_module_name(static_cast<trace_module_list>(38)));
  EXPECT_STREQ("", tracelog_severity(7));
}

TEST_F(Trace, LongMessageIsCutTo255Characters) {
  const std::string message(300, 'm');
  TRACE(RNM, "%s", message.c_str());
  // The limit of 255 includes the 25-character prefix, so 230 of the 300 characters survive; the
  // newline comes on top.
  const std::string line = "00:00:00.000    RNM      " + std::string(255 - 25, 'm');
  EXPECT_EQ(line + "\n", file_content());
}

TEST_F(Trace, FileIsEmptiedAtTheFirstLineOfARunAndAppendedAfter) {
  std::ofstream(trace_file()) << "lines of the last run\n";
  TRACE(RNM, "one");
  TRACE(VARLIB, "two");
  EXPECT_EQ("00:00:00.000    RNM      one\n00:00:00.000 VARLIB      two\n", file_content());
  start_run();
  TRACE(RNM, "three");
  EXPECT_EQ("00:00:00.000    RNM      three\n", file_content());
}

// The descriptors of this process open on `path`.
int host_handles_on(const std::filesystem::path& path) {
  int count = 0;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    // A link that cannot be read yields an empty path through ec instead of throwing, so it is
    // just not counted.
    if (std::filesystem::read_symlink(fd.path(), ec) == path) ++count;
  }
  return count;
}

TEST_F(Trace, TheFileStaysOpenOutsideTheApplicationsTenFiles) {
  TRACE(RNM, "one");
  EXPECT_EQ(1, host_handles_on(trace_file()));
  std::vector<uint32_t> files;
  // With the trace file already open, the application must still get all PSY_FILE_MAX_OPEN files;
  // a trace handle taken from the same pool would make the last open fail with 0.
  for (unsigned i = 0; i < PSY_FILE_MAX_OPEN; ++i) {
    files.push_back(psyFileOpen(("c:/f" + std::to_string(i)).c_str(), "w"));
    EXPECT_NE(0u, files.back()) << i;
  }
  TRACE(RNM, "two");
  for (const uint32_t fid : files) psyFileClose(fid);
  EXPECT_EQ(1, host_handles_on(trace_file()));
  EXPECT_EQ("00:00:00.000    RNM      one\n00:00:00.000    RNM      two\n", file_content());
}

TEST_F(Trace, AFileThatWentAwayIsOpenedAgainForTheNextLine) {
  TRACE(RNM, "one");
  zuk::sim::psy_file_reset();  // every simulated file closed under the trace
  // Opened right after the reset, this file could be given the handle the trace had. A write
  // through the old handle would put "two" in here, which the size of 0 rules out. Reopening must
  // also append, so that "one" stays.
  const uint32_t app = psyFileOpen("c:/app", "w");
  TRACE(RNM, "two");
  psyFileClose(app);
  EXPECT_EQ("00:00:00.000    RNM      one\n00:00:00.000    RNM      two\n", file_content());
  EXPECT_EQ(0u, std::filesystem::file_size(root_ / "app"));
}

TEST_F(Trace, APowerCycleClosesTheFile) {
  TRACE(RNM, "one");
  ASSERT_EQ(1, host_handles_on(trace_file()));
  zuk::reset_all_state();
  EXPECT_EQ(0, host_handles_on(trace_file()));
  start_run();
  // Makes the test's own task the main one again, since lines of other tasks do not reach the
  // file.
  mainTaskID = 0;
  TRACE(RNM, "new run");
  EXPECT_EQ("00:00:00.000    RNM      new run\n", file_content());
}

TEST_F(Trace, UnwritableFileOnlyLosesTheFileCopy) {
  std::filesystem::create_directory(trace_file());  // the name is taken by a directory
  testing::internal::CaptureStderr();
  TRACE(RNM, "kept");
  EXPECT_EQ("00:00:00.000    RNM      kept\n", testing::internal::GetCapturedStderr());
  EXPECT_TRUE(std::filesystem::is_directory(trace_file()));
}

TEST_F(Trace, SimulatedPowerCutsLeaveTheTraceFileAlone) {
  zuk::terminal::fileop_cut_after(0);
  TRACE(RNM, "written");
  // Writes of the trace are not counted as file changes, so a cut armed for zero changes cannot
  // swallow the line.
  EXPECT_EQ(0, zuk::terminal::fileop_changes());
  zuk::terminal::fileop_cut_clear();
  EXPECT_EQ("00:00:00.000    RNM      written\n", file_content());
}

TEST_F(Trace, TraceFromInsideATraceIsDroppedButItsArgumentsCount) {
  // The sink runs while the outer line is still being traced, so both inner calls are dropped.
  // Arguments are evaluated before the call, though, so cvbr_errlow still stores -34005.
  tracelog().syslog = [](unsigned long, const char*, const char*) {
    TRACE(VARLIB, "inner plain");
    tracelog_cv_post(2, LOGGER, "%s", cvbr_errlow(-34005));
    return 0;
  };
  tracelog_set_err_description_writer([](const char* text) { descriptions.emplace_back(text); });
  // A warning makes no error description itself, so an entry in descriptions could only come from
  // the inner error.
  tracelog_cv_post(1, RNM, "outer");
  EXPECT_EQ("00:00:00.000    RNM WARN outer\n", file_content());
  EXPECT_EQ(-34005, cvbr_error_code);
  EXPECT_TRUE(descriptions.empty());
  // The flag is clear again afterwards.
  TRACE(RNM, "next");
  EXPECT_THAT(file_content(), testing::EndsWith("RNM      next\n"));
}

TEST_F(Trace, PostedErrorBecomesErrDescriptionInItsPrinterForm) {
  tracelog_set_err_description_writer([](const char* text) { descriptions.emplace_back(text); });
  set_time(9, 5, 3, 47);
  tracelog_cv_post(2, RNM, "Screen %d failed", 4);
  tracelog_cv_post(1, RNM, "a warning");
  tracelog_post(2, RNM, "not through cv");
  // Only severity 2 through tracelog_cv_post is described, so the other two lines leave no entry.
  // This form drops the milliseconds and puts the message on a line of its own.
  EXPECT_THAT(descriptions, ElementsAre("09:05:03    RNM  ERR\nScreen 4 failed"));
  EXPECT_EQ(
      "09:05:03.470    RNM  ERR Screen 4 failed\n"
      "09:05:03.470    RNM WARN a warning\n"
      "09:05:03.470    RNM  ERR not through cv\n",
      file_content());
}

TEST_F(Trace, PostedLineGoesToTheSystemLog) {
  // A result of 0 means the log took the line, so the printer stays idle although one is present.
  syslog_result = 0;
  with_printer(true);
  tracelog_post(0, CFGM, "config %s", "loaded");
  ASSERT_EQ(1u, syslog_records.size());
  EXPECT_EQ(0u, syslog_records[0].severity);
  EXPECT_EQ("CFGM", syslog_records[0].module);
  EXPECT_EQ("config loaded", syslog_records[0].message);
  EXPECT_TRUE(printed.empty());
}

TEST_F(Trace, PrinterTakesThePostedLineWhenTheSystemLogCannot) {
  with_printer(true);
  tracelog_post(2, CV_UTILS, "%s", "a message longer than one printed line\n\nwith a second line");
  // The message is broken after 24 characters, even inside a word, and the empty line between the
  // two newlines is not printed.
  EXPECT_THAT(printed, ElementsAre("00:00:00  UTILS  ERR", "a message longer than on", "e printed line",
                                   "with a second line"));
}

TEST_F(Trace, NoPrinterNoPrintout) {
  with_printer(false);
  tracelog_cv_post(2, CV_UTILS, "lost");
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(1u, syslog_records.size());
}

TEST_F(Trace, OtherTasksOnlyPrintTheStartOfTheirFormat) {
  mainTaskID = 7;
  with_printer(false);
  TRACE(RNM, "first %s\nsecond line that is cut after thirty-two", "x");
  tracelog_cv_post(2, RNM, "%s", "posted");
  // The format goes out raw, without its arguments, and is cut at 32 characters: "first %s" and
  // the newline take 9, which leaves 23 for the second line. This path prints even after
  // with_printer(false).
  EXPECT_THAT(printed, ElementsAre("first %s", "second line that is cut", "%s"));
  EXPECT_FALSE(std::filesystem::exists(trace_file()));
  EXPECT_TRUE(syslog_records.empty());
}

// The simulated printer traces each line it prints; a note of a violation
// printed there must neither report itself again without end nor reach the
// file, and a posted line printed there must not come back either.
TEST_F(Trace, TracesOfThePrinterItselfAreDropped) {
  tracelog().print = [](const char* line) {
    printed.emplace_back(line);
    TRACE(SIMUL, "printing %s", line);
    tracelog_post(2, SIMUL, "posted while printing");
    return 0;
  };
  with_printer(true);
  mainTaskID = 7;
  TRACE(RNM, "from a task\nof its own");
  tracelog_cv_post(2, RNM, "posted by it");
  EXPECT_THAT(printed, ElementsAre("from a task", "of its own", "posted by it"));
  EXPECT_FALSE(std::filesystem::exists(trace_file()));

  printed.clear();
  // As the main task again, the posted line is printed and written once, while the lines traced by
  // the sink are missing from both.
  mainTaskID = 0;
  tracelog_post(2, CV_UTILS, "main");
  EXPECT_THAT(printed, ElementsAre("00:00:00  UTILS  ERR", "main"));
  EXPECT_EQ("00:00:00.000  UTILS  ERR main\n", file_content());
  // Nothing stays held: the next line is written.
  TRACE(RNM, "next");
  EXPECT_THAT(file_content(), testing::EndsWith("RNM      next\n"));
}

TEST_F(Trace, PrinterFormOfALine) {
  char buffer[TRACE_LINE_SIZE];
  char* message = nullptr;
  set_time(23, 1, 2, 3);
  auto build = [&](const char* fmt, ...) {
    tracelog().tracelog_active = true;  // as the trace functions hold it
    va_list ap;
    va_start(ap, fmt);
    char* out = tracelog_trace_string(&message, buffer, 1, IMG_LIB, fmt, ap);
    va_end(ap);
    tracelog().tracelog_active = false;
    return out;
  };
  EXPECT_EQ(buffer, build("%d%s", 42, "!"));
  EXPECT_STREQ("23:01:02 IMGLIB WARN\n42!", buffer);
  // The message starts behind the header in the same buffer: 8 characters of time, 6 of module and
  // 4 of severity, each with a separator after it, make 21.
  EXPECT_EQ(buffer + 21, message);
  // Building the printer form also writes the line to the file, there with milliseconds.
  EXPECT_EQ("23:01:02.030 IMGLIB WARN 42!\n", file_content());
}

}  // namespace
