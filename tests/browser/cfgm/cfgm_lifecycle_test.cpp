// The manager's life with the browser: installed documents, the id
// variables, reloading the card parsers, removal, erasing and the update.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platforms/terminal/filemngt/file_op_cut.h"
#include "platforms/terminal/inter_app/app_update.h"
#include "tests/browser/cfgm/cfgm_docs.h"
#include "tests/browser/cfgm/cfgm_fixture.h"
#include "utils/files/rfile.h"
#include "varlib/varlib_access.h"

namespace {

using cfgm_test::doc;

// Follows the configuration manager from the documents installed with the browser to the erasing
// of its directory. Tests put files or replies in place through the fixture, call one manager
// function and then look at variables, service ids, files and the calls made to the card parsers.
// Most work on a current service that activate() provides, and a file's name is then "c", the
// service id and a suffix for the table. Hooks that make a file operation or the platform fail are
// set just before the call they are meant for.
class Lifecycle : public CfgmTest {};

TEST_F(Lifecycle, InstalledDocumentsAreAppliedWithTheirIdsReset) {
  put("c:/emb/mag.bxml", doc("table_small"));  // not a magnetic-card document
  put("c:/emb/var.bxml", doc("varlib_bare"));
  put("c:/emb/srv.bxml", doc("services_subscribe"));
  // One failing document does not stop the pass: its code is returned, yet the variables and the
  // services of the other two are in place below.
  EXPECT_EQ(-32118, cfgm_read_config_from_files());
  EXPECT_NE(nullptr, VarlibLookup(system_scope, "bare"));
  EXPECT_EQ(0, read_int(system_scope, "cfgm.var_id"));
  EXPECT_EQ(0, read_int(system_scope, "cfgm.var_ver"));
  // Zero even for the document that failed, so the reset does not depend on success.
  EXPECT_EQ(0, read_int(system_scope, "cfgm.mag_id"));
  EXPECT_TRUE(ServiceNameGetInfo("Cafe").ok());
  // An absent document leaves its object's variables as they were.
  EXPECT_EQ(nullptr, VarlibLookup(system_scope, "cfgm.icc_id"));
  EXPECT_EQ(nullptr, VarlibLookup(system_scope, "cfgm.hcl_id"));
  // Once after an update: a failing document does not fail the start.
  EXPECT_EQ(0, cfgm_init_once());
}

TEST_F(Lifecycle, ResettingAnIdWritesZeros) {
  const std::string id = activate("Shop");
  // Id and version go into two variables of the current service's scope, here 4 and 5.
  ASSERT_EQ(0, cfgm_update_id(&g_icc_autoconfig, 4, 5));
  tml_scope* scope = *VarlibGetScope(nullptr);
  EXPECT_EQ(4, read_int(scope, "cfgm.icc_id"));
  EXPECT_EQ(5, read_int(scope, "cfgm.icc_ver"));
  ASSERT_EQ(0, cfgm_reset_id(&g_icc_autoconfig));
  EXPECT_EQ(0, read_int(scope, "cfgm.icc_id"));
  EXPECT_EQ(0, read_int(scope, "cfgm.icc_ver"));
  EXPECT_EQ(0, cfgm_update_id(&g_terminal_capabilities_autoconfig, 1, 1));
  // Makes a service current that has no scope, so there is nowhere to write the variables and the
  // update reports it.
  service_set_current_id("0FFF");  // no scope open for it
  EXPECT_EQ(-32126, cfgm_update_id(&g_icc_autoconfig, 4, 5));
}

TEST_F(Lifecycle, TheMagneticTablesAreRebuiltFromTheKeptDocument) {
  const std::string id = activate("Shop");
  ASSERT_EQ(0, reply(g_mag_autoconfig, doc("mag_empty")));
  EXPECT_EQ(doc("mag_empty"), file("c:/cfgm/c" + id + "mb"));
  // Id and version are packed into one number, the id in the upper 16 bits: 2 and 3 give
  // 0x00020003.
  EXPECT_EQ(0x00020003u, cfg_id(id.c_str(), cfgm_cfg::mag));
  // Only the derived table goes; the kept document "mb" stays and is what the rebuild reads.
  ASSERT_EQ(0, rfile_remove(("c:/cfgm/c" + id + "mib").c_str()));
  // Forgets calls made while the reply was handled, so the list below counts the rebuild alone.
  parser_calls.clear();
  EXPECT_EQ(0, update_mag_config());
  EXPECT_TRUE(exists("c:/cfgm/c" + id + "mib"));
  EXPECT_EQ(std::vector<std::string>{"mag:init"}, parser_calls);
}

TEST_F(Lifecycle, CardParsersReloadOnlyWhatTheServiceHas) {
  const std::string id = activate("Shop");
  // Without a configuration id the service has no tables to load: the reload succeeds and the
  // parser is not called.
  EXPECT_EQ(0, cfgm_reload_mag_config());
  EXPECT_EQ(0, cfgm_reload_icc_config());
  EXPECT_TRUE(parser_calls.empty());
  // A null service id stands for the current service, which is why the reloads below now reach the
  // parsers.
  ASSERT_EQ(0, cfgm_service_set_cfg_id(nullptr, cfgm_cfg::mag, 1));
  ASSERT_EQ(0, cfgm_service_set_cfg_id(nullptr, cfgm_cfg::icc, 1));
  parser_answer = -32759;
  EXPECT_EQ(-32759, cfgm_reload_mag_config());
  EXPECT_TRUE(traced_with("Module: mag-card-configuration\n"));
  EXPECT_TRUE(traced_with("(-32759)\n"));
  // Only a negative answer is an error; a positive one is turned into 0.
  parser_answer = 1;
  EXPECT_EQ(0, cfgm_reload_icc_config());
  EXPECT_EQ((std::vector<std::string>{"mag:init", "icc_emv:init"}), parser_calls);
}

TEST_F(Lifecycle, RemovalStopsAtTheFirstObjectThatFails) {
  const std::string id = activate("Shop");
  put("c:/cfgm/c" + id + "mb", bytes("01"));
  put("c:/cfgm/c" + id + "icb", bytes("02"));
  put("c:/cfgm/c" + id + "hcb", bytes("03"));
  // Makes the next file operation fail, and only that one, so the second removal can finish the
  // job.
  zuk::terminal::fileop_fail_once_after(0);
  EXPECT_EQ(-34500, cfgm_remove(id.c_str()));
  // The magnetic-card object is removed first; its failure ends the loop before the chip-card
  // files are touched.
  EXPECT_TRUE(exists("c:/cfgm/c" + id + "icb"));
  EXPECT_EQ(0, cfgm_remove(id.c_str()));
  for (const char* name : {"mb", "icb", "hcb"}) EXPECT_FALSE(exists("c:/cfgm/c" + id + name)) << name;
}

TEST_F(Lifecycle, ErasingRemovesTheWholeDirectory) {
  put("c:/cfgm/c0001mib", bytes("01"));
  EXPECT_EQ(0, cfgm_full_destroy());
  EXPECT_FALSE(exists("c:/cfgm"));
  // Erasing a directory that is already gone counts as success, so the call can be repeated.
  EXPECT_EQ(0, cfgm_full_destroy());
}

TEST_F(Lifecycle, TheBrowserUpdateHoldsTheNextUpdateBackAndAsksThePlatform) {
  // Neither the terminal's number nor the date variable exists yet.
  EXPECT_EQ(-32118, cfgm_cvbr_update());
  ASSERT_EQ(0, declare_string(system_scope, "terminal.itid", "1234"));
  const tml_datetime epoch{2000, 1, 1, 0, 0, 0, 0, 0};
  ASSERT_EQ(0, VarlibAddToScope(system_scope, "cvbr.next_update", TML_VAR_DATE, &epoch, TML_VAR_DATE, 24, 256,
                                nullptr));
  // Static, so that the lambda can write to it without a capture.
  static std::array<std::uint8_t, 4> asked{};
  zuk::terminal::app_update_platform_set([](const zuk::terminal::app_update_request& request) {
    asked = request.call_info;
    return 0;
  });
  EXPECT_EQ(3, cfgm_cvbr_update());
  // 1234 is 0x04D2, stored low byte first behind the leading 0x24: D2, 04, 00.
  EXPECT_EQ((std::array<std::uint8_t, 4>{0x24, 0xD2, 0x04, 0x00}), asked);  // 1234
  const auto* next = static_cast<const tml_datetime*>(*VarlibRead(system_scope, "cvbr.next_update"));
  // The date has moved from 2000 to the start of 2170, which keeps the regular update from coming
  // due meanwhile.
  EXPECT_EQ(2170, next->year);
  EXPECT_EQ(1, next->month);
  EXPECT_EQ(1, next->day);
  EXPECT_EQ(0, next->hours + next->min + next->sec);
  zuk::terminal::app_update_platform_set([](const zuk::terminal::app_update_request&) { return -1; });
  // A refusal by the platform comes back as the manager's own code, not as -1.
  EXPECT_EQ(-34670, cfgm_cvbr_update());
  // Takes the lambda out again, so that later tests do not run into it.
  zuk::terminal::app_update_platform_set(nullptr);
}

}  // namespace
