/*
 * Takes the engine through power-on from different starting states and checks the return code, the
 * context flags and the files on the host. Most tests power on once, shut down with CvbrTerminate,
 * change something while the engine is down and then power on again. What survives in between is
 * the variable store and marker files such as cvbr.cfg and isrunning. The last test calls the
 * entry points with no power-on at all.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "browser/cvbr/engine/cvbr_timers.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "platforms/terminal/hmiopt/hmi_printer.h"
#include "platforms/terminal/terminfo/terminal_caps.h"
#include "tests/browser/cvbr/engine/engine_fixture.h"

namespace {

// Host path of a file of a storage kind.
std::string stored(const EngineTest&, storage_type kind, const char* name) {
  char path[FILEOP_MAX_NAME + 1];
  EXPECT_EQ(FileOpFileName(kind, name, path, sizeof path), 0);
  std::string p = path;
  // Cuts up to and including the first slash, so "x/dir/f" gives "dir/f". Without a slash, find
  // returns npos, and adding 1 wraps it to 0, which keeps the whole name.
  return p.substr(p.find('/') + 1);  // below the drive
}

int secured() {
  return 1;
}

}  // namespace

TEST_F(EngineTest, BlankTerminalPowersOnAndCreatesTheMarker) {
  EXPECT_FALSE(std::filesystem::exists(host("cvbr.cfg")));
  ASSERT_EQ(CvbrPowerOn(), 0);
  EXPECT_TRUE(cvbr_context.poweron_init);
  EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_EXIT);
  EXPECT_EQ(cvbr_err->cvbr_ctx, &cvbr_context);
  EXPECT_TRUE(std::filesystem::exists(host("cvbr.cfg")));
  EXPECT_EQ(need_upgrade(), 0);
  EXPECT_EQ(mnt_proc_pending, 0);  // not initialised: no gateway owed
  EXPECT_EQ(CvbrTerminate(), 0);
  EXPECT_FALSE(cvbr_context.poweron_init);
}

TEST_F(EngineTest, UpdateOnAnInitialisedTerminalOwesTheGatewayAConnection) {
  power_on();
  set_text("terminal.password", "secret");
  // Committed before the shut-down, because the next power-on has to find the password in the
  // store.
  ASSERT_EQ(VarlibCommit(system_scope), 0);
  CvbrTerminate();
  // The store stays but the marker goes, which the next power-on takes for an update. With a
  // password set it then leaves mnt_proc_pending at 1, whereas the blank terminal above got 0.
  std::filesystem::remove(host("cvbr.cfg"));
  ASSERT_EQ(CvbrPowerOn(), 0);
  EXPECT_EQ(mnt_proc_pending, 1);
  EXPECT_TRUE(std::filesystem::exists(host("cvbr.cfg")));
}

TEST_F(EngineTest, LeftoverRunMarkerSetsTheCrashCheck) {
  power_on();
  EXPECT_EQ(number("err.check_crash"), 0);
  CvbrTerminate();
  // Written by hand while the engine is down, to look like a run that ended without removing its
  // marker. The 0 checked before shows that an ordinary start doesn't raise the flag.
  write_host(host("isrunning"), "");
  ASSERT_EQ(CvbrPowerOn(), 0);
  EXPECT_EQ(number("err.check_crash"), 1);
  EXPECT_EQ(text("err.description"), "Quillet exit abnormally.\nSend system log ?");
}

TEST_F(EngineTest, SecuredTerminalWithoutBankIdFailsPowerOn) {
  power_on();
  CvbrTerminate();
  // Only the second call is replaced; the other three are taken from the set in force, so the rest
  // of the engine behaves as before.
  const cvbr_seam_calls calls{cvbr_seams().service_next, secured, cvbr_seams().tform, cvbr_seams().submit};
  cvbr_set_seams(&calls);
  make_dirs(std::filesystem::path(stored(*this, ST_EMB_APP, "key.cfg")).parent_path().string());
  // A BANK_ID of 0 counts as no bank id. The other two values are still stored, with or without a
  // space after the colon, as the checks for 3 and 7 show.
  write_host(host(stored(*this, ST_EMB_APP, "key.cfg")), "SEC_AREA: 3;US_NUMBER:7; BANK_ID:0;");

  capture_posts();
  EXPECT_EQ(CvbrPowerOn(), -1);
  EXPECT_FALSE(cvbr_context.poweron_init);
  EXPECT_EQ(cvbr_err->err_reason, CVBR_ERR_SECURITY_KEY);
  EXPECT_TRUE(posted_with("CVBR initialization error.\nerr id: -32600.-32648."));
  EXPECT_EQ(number("cvbr.sarea_id"), 3);
  EXPECT_EQ(number("cvbr.us_number"), 7);
  EXPECT_EQ(init_crypto(0), CVBR_ERR_SECURITY_KEY);

  write_host(host(stored(*this, ST_EMB_APP, "key.cfg")), "SEC_AREA: 3;US_NUMBER:7; BANK_ID:9;");
  EXPECT_EQ(init_crypto(1), 0);
  // Unsecured, the file is not even read.
  cvbr_set_seams(nullptr);
  // The same bank id that failed above now passes, since the default calls are back.
  write_host(host(stored(*this, ST_EMB_APP, "key.cfg")), "BANK_ID:0;");
  EXPECT_EQ(init_crypto(0), 0);
}

TEST_F(EngineTest, MissingPrinterIsDisabledUntilShutDown) {
  power_on();
  CvbrTerminate();
  terminal_info.capabilities |= HW_PRINTER;
  // The first and last calls fail with -22 and the others succeed. Power-on is still expected to
  // return 0, and only the printer capability is dropped.
  static const zuk::terminal::PrinterPlatform missing{
      [](const char*, uint32_t*, uint8_t) -> int16_t { return -22; },
      [](uint32_t) -> int16_t { return 0; },
      [](uint32_t, const char*) -> int16_t { return 0; },
      [](uint32_t, const char*) -> int16_t { return 0; },
      [](uint32_t, uint8_t) -> int16_t { return 0; },
      [](uint32_t, uint8_t) -> int16_t { return 0; },
      [](uint32_t, const uint8_t*, uint32_t, uint32_t, int32_t, uint32_t) -> int16_t { return 0; },
      [](const char*, prnControlReq_t*, prnControlRes_t*) -> int16_t { return -22; }};
  const auto* previous = zuk::terminal::printer_platform_set(&missing);
  EXPECT_EQ(CvbrPowerOn(), 0);
  // Put back before the last check, so that later tests in the same process don't inherit the
  // failing printer.
  zuk::terminal::printer_platform_set(previous);
  EXPECT_EQ(terminal_has_printer(), 0);
}

TEST_F(EngineTest, EntriesDoNothingBeforePowerOn) {
  EXPECT_EQ(CvbrRun(CVBR_EMBEDDED_URI, nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(CvbrRunOnStartup(), 0);
  EXPECT_EQ(CvbrTerminate(), 0);
}
