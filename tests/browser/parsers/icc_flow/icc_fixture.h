// The chip-card parser's commands over the data fixture: the parser object
// opened as at power-on (its debug buffer registered), the page's variables
// of the flow declared, the simulated reader's channel open, and simulated
// cards of the tests' own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "browser/parsers/builtin_parsers.h"
#include "browser/parsers/card_parser.h"
#include "browser/parsers/card_parsers.h"
#include "browser/parsers/card_vars.h"
#include "browser/parsers/icc/icc_flow.h"
#include "platforms/simulator/simulation/smc_reader.h"
#include "tests/browser/parsers/icc_data/icc_data_fixture.h"
#include "tests/platforms/simulator/simulation/icc_test_cards.h"
#include "varlib/card_data.h"

class IccParserTest : public IccDataTest {
 protected:
  void SetUp() override {
    IccDataTest::SetUp();
    for (const char* name : kTexts) put_text(name, "");
    for (const char* name : kInts) put_int(name, 0);
    put_text("card.parser.cvr", "failed");
    put_text("card.parser.verdict", "online");
    put_text("card.parser.proposed_verdict", "online");
    put_int("payment.emv.result_of_online_process", 1);
    icc_parser_obj_release();
    ASSERT_EQ(0, icc_emv_open());
    smart_card_channel_open();
  }

  void TearDown() override {
    icc_emv_reset();  // the simulated kernel outlives the test
    icc_emv_close();
    icc_remove();
    zuk::sim::icc_set_cards(nullptr);
    varlib_card_data_var.install(nullptr);
    IccDataTest::TearDown();
  }

  // The parsers' list of card data named to the store, as power-on does.
  static void name_card_data() { varlib_card_data_var.install(card_data_var); }

  // Declared when new, else written.
  static void put_text(const char* name, const char* value) {
    if (VarlibExists(system_scope, name, 1) == 0) declare(name, TML_VAR_STRING, value);
    set(name, value);
  }
  static void put_int(const char* name, int32_t value) {
    if (VarlibExists(system_scope, name, 1) == 0) declare(name, TML_VAR_INT, &value);
    set(name, value);
  }

  // A service of the tests, active, with a chip-card configuration.
  static service_info* active_service() {
    service_info* s = add_service("svc");
    sm_state().active = s;
    if (s != nullptr) s->icc_cfg_id = 1;
    return s;
  }

  static int run(const char* command) { return do_single_parser("icc_emv", command, 0); }

 private:
  static constexpr const char* kTexts[] = {
      "card.parser.type",       "card.emv.selected_app",     "card.emv.app_list",
      "card.emv.icc_list",      "card.emv.asf_list",         "card.emv.app_status_list",
      "card.emv.app_pref_name_list", "card.parser.reject_reason", "card.parser.cvm",
      "card.parser.get_set_tag", "card.parser.get_set_buffer", "err.baddata_reason",
      // The rest of what the shared clean writes.
      "card.mag.ttl_name", "card.issuer_name", "card.mag.iso1_track", "card.mag.iso2_track", "card.mag.iso3_track",
      "card.mag.discretionary_data", "card.mag.aux.iso2", "card.pin", "card.pin.smid",
  };
  static constexpr const char* kInts[] = {
      "card.emv.signature", "card.emv.last_attempt", "cvbr.econn", "card.input_type", "payment.txn_result",
      "err.code.low", "card.pin.length", "card.issue_number",
  };
};
