// The chip-card parser's data over a fresh store and service manager: the
// variables a payment page declares, a zero-filled parser object, and the
// trace's lines kept.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "browser/parsers/icc/icc_parser_obj.h"
#include "tests/browser/services/manager/sm_fixture.h"
#include "utils/common/common_globals.h"
#include "utils/tracelog/tracelog_state.h"
#include "varlib/varlib.h"
#include "varlib/varlib_access.h"

// A test derived from this class fills variables with set(), writes card data through obj(), runs
// the parser, then reads back with text(), integer(), opaque() and traced_line(). The store and
// the parser object are global, so all of these helpers are static.
class IccDataTest : public ServiceManagerTest {
 protected:
  using Bytes = std::vector<uint8_t>;

  // Static because the trace hook is a lambda without captures and can reach no instance. It
  // outlives a test, so SetUp() clears it.
  static inline std::vector<std::string> traced;

  // The base class goes first, as the declarations below need its store.
  void SetUp() override {
    ServiceManagerTest::SetUp();
    traced.clear();
    tracelog().file = [](const char* line, bool) {
      traced.emplace_back(line);
      return 0;
    };
    // The list a name stands in decides its type and its start value: empty text, 0, or no value
    // for opaques and dates. A variable used by a new test belongs in the list of its type.
    constexpr const char* kTexts[] = {
        "card.emv.apdu_list",  "card.emv.blocked_app_list", "payment.auth_resp_code", "payment.auth_code",
        "card.emv.account_type", "card.pan",                "card.cardholder_name",   "card.scheme",
        "card.emv.aid",        "card.emv.appli_pref_name",  "card.emv.icti",          "card.emv.icti_list",
        "card.emv.lang_pref",  "card.emv.selected_aid",     "card.emv.aid_list",      "card.emv.app_pan_seq",
        "card.emv.terminal.pan_check_aid_list", "test.list", "payment.trans_type", "terminal.itid", "terminal.serial_number"};
    constexpr const char* kInts[] = {
        "payment.amount",        "payment.amount_other",       "payment.auth_resp_type",
        "payment.emv.transaction_forced_online", "payment.emv.cumulative_amount",
        "payment.emv.card_in_black_list", "card.emv.config",   "payment.floor_limit",
        "card.emv.issuer_country_code", "card.emv.aip",        "card.emv.auc",
        "card.emv.atc",          "card.emv.unumber",           "card.emv.app_cur_cod",
        "card.emv.app_cur_exp",  "card.emv.ser_cod",           "card.emv.cid",
        "cvbr.unique_id"};
    constexpr const char* kOpaques[] = {
        "payment.emv.issuer_auth", "payment.emv.issuer_script1", "payment.emv.issuer_script2",
        "payment.emv.issuer_script_results", "card.emv.aac", "card.emv.arqc", "card.emv.tc",
        "card.emv.iso_track2", "card.emv.iac_default", "card.emv.iac_denial", "card.emv.iac_online",
        "card.emv.cvmr", "card.emv.cvml", "card.emv.iad", "card.emv.tvr", "card.emv.app_ver_num_icc",
        "card.emv.tsi", "card.emv.terminal.add_caps"};
    constexpr const char* kDates[] = {"card.expiry_date", "card.effective_date", "terminal.datetime"};
    for (const char* name : kTexts) declare(name, TML_VAR_STRING, "");
    const int32_t zero = 0;
    for (const char* name : kInts) declare(name, TML_VAR_INT, &zero);
    for (const char* name : kOpaques) declare(name, TML_VAR_OPAQUE, nullptr);
    for (const char* name : kDates) declare(name, TML_VAR_DATE, nullptr);
    ASSERT_NE(nullptr, icc_parser_obj_acquire());
    // A global that does not belong to the parser object, so a fresh object does not reset it.
    g_icc_debug_handle = 0;
  }

  // Undoes SetUp() backwards: the parser object and the trace hook go before the store and the
  // service manager under them.
  void TearDown() override {
    icc_parser_obj_release();
    tracelog().file = nullptr;
    ServiceManagerTest::TearDown();
  }

  // A failed ASSERT leaves only this function, so the remaining names are still declared and each
  // failure is reported by name.
  static void declare(const char* name, tml_variable_type type, const void* value) {
    ASSERT_LE(0, VarlibAddToScope(system_scope, name, type, value, type, 31, 0, nullptr)) << name;
  }

  static void set(const char* name, const char* text) { ASSERT_EQ(0, VarlibWriteString(system_scope, name, text)) << name; }
  static void set(const char* name, int32_t v) { ASSERT_EQ(0, VarlibWriteInt(system_scope, name, v)) << name; }
  // An empty vector is written as length 0 with a null pointer. The cast is needed because
  // tml_opaque holds a pointer to non-const bytes, and the length must fit 16 bits.
  static void set_opaque(const char* name, const Bytes& b) {
    const tml_opaque v{static_cast<uint16_t>(b.size()), b.empty() ? nullptr : const_cast<uint8_t*>(b.data())};
    ASSERT_EQ(0, VarlibWrite(system_scope, name, &v)) << name;
  }

  // A failed read gives a text no test expects, which keeps it apart from a variable that is
  // empty.
  static std::string text(const char* name) {
    const auto v = VarlibReadString(system_scope, name);
    return v ? std::string(*v) : "<error>";
  }
  // The odd number marks a failed read, since 0 is the value the variables start with.
  static int32_t integer(const char* name) {
    const auto v = VarlibReadInt(system_scope, name);
    return v ? *v : -999999;
  }
  // A failed read and a variable without value both come back empty, so a test cannot tell them
  // apart here.
  static Bytes opaque(const char* name) {
    const auto v = VarlibRead(system_scope, name);
    if (!v || *v == nullptr) return {};
    const auto* o = static_cast<const tml_opaque*>(*v);
    return Bytes(o->bytes, o->bytes + o->length);
  }

  // Looks for a part of a line, as a traced line may carry more than the message, such as a time
  // stamp.
  static bool traced_line(const std::string& part) {
    for (const std::string& l : traced)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  // Valid only between SetUp() and TearDown(), which acquire and release the object.
  static _icc_parser_obj& obj() { return *g_icc_parser; }
};
