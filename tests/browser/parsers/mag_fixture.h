// The magnetic-stripe parser over a fresh store and an active service: the
// card variables declared, the service's card tables written from rows the
// test may change, a clock of the test's own, and swipes handed to the
// parser's "read_data" as the wait would.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "browser/cfgm/cfgm_files.h"
#include "browser/cfgm/cfgm_mag_layout.h"
#include "browser/parsers/card_parser.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "tests/browser/services/manager/sm_fixture.h"
#include "tests/support/power_cycle.h"
#include "utils/files/file_io.h"
#include "varlib/varlib_access.h"

// Layout bytes by their place in MagTest::Ttl::b: the record's order.
enum : std::size_t { LCR = TTL_LCR, EDP = TTL_EDP, EDF = TTL_EDF, SCP = TTL_SCP, SDP = TTL_SDP, SDF = TTL_SDF,
                     INL = TTL_INL, INP = TTL_INP, LCP = TTL_LCP, CTP = TTL_CTP, CSNP = TTL_CSNP, AAP = TTL_AAP,
                     PVVIDP = TTL_PVVIDP, PVVP = TTL_PVVP, PVVL = TTL_PVVL, CVVP = TTL_CVVP, CAVP = TTL_CAVP,
                     T2CCDP = TTL_T2CCDP, DDP = TTL_DDP, DDL = TTL_DDL };

// Derived tests get default rows already written to the tables. To use others, change the row
// members, call write_tables() again, and then swipe.
class MagTest : public ServiceManagerTest {
 protected:
  using Bytes = std::vector<uint8_t>;

  // The default range covers every 19-digit value that starts with 4, so the PAN in kTrack2 falls
  // in it. ttl and scheme hold the keys of the rows in ttls and schemes that the range points to;
  // both default to 1, the default key there.
  struct Iin {
    const char* min = "4000000000000000000";
    const char* max = "4999999999999999999";
    int16_t ttl = 1;
    int16_t scheme = 1;
    uint32_t expiry = 0;
    uint8_t active = 1;
  };
  struct Ttl {
    // The key that Iin::ttl refers to; change both together or the range points at no layout.
    int16_t key = 1;
    const char* name = "VISA TTL";
    const char* pan = "1619";
    // lcr, edp, edf, scp, sdp, sdf, inl, inp, lcp, ctp, csnp, aap, pvvidp,
    // pvvp, pvvl, cvvp, cavp, t2ccdp, ddp, ddl
    uint8_t b[TTL_BYTE_COUNT] = {1, 1, 'N', 5};
  };
  struct Scheme {
    int16_t key = 1;
    int16_t active = 1;
    uint32_t floor_limit = 50;
    const char* name = "VISA";
  };

  // After the separator come 4912, expiry as year and month, then service code 101, then the
  // issuer's own digits.
  static constexpr const char* kTrack2 = "4111111111111111=49121011234567890";

  // Static because the clock hook is given a lambda without captures, which can only reach the
  // time through static storage.
  static inline std::chrono::system_clock::time_point clock_now{};

  // The order matters: the service must exist and be current before its scope gets the cfgm
  // variables, and the directory and variables must be there before the tables are written.
  void SetUp() override {
    zuk_test::power_cycle();
    ServiceManagerTest::SetUp();
    zuk::sim::test_hooks::psy_set_clock(nullptr);
    service_info* s = add_service("shop");
    ASSERT_NE(nullptr, s);
    service_set_current_id(s->id.c_str());
    tml_scope* scope = scope_of(s->id.c_str());
    for (const char* name : {"cfgm.mag_id", "cfgm.mag_ver", "cfgm.hcl_id", "cfgm.hcl_ver"})
      ASSERT_EQ(0, declare_int(scope, name, 7));
    ASSERT_EQ(0, FileOpFileMkDir("c:/cfgm"));
    declare_card_variables();
    write_tables();
  }

  void TearDown() override {
    zuk::sim::test_hooks::psy_set_clock(nullptr);
    ServiceManagerTest::TearDown();
    zuk_test::power_cycle();
  }

  // The terminal's clock set to that local date and time.
  static void set_clock(int year, unsigned month, unsigned day, int hour = 12) {
    using namespace std::chrono;
    // The conversion to days does not reject a day past the month's end: 31 April becomes 1 May.
    const sys_days date = year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
    clock_now = date + hours{hour};
    zuk::sim::test_hooks::psy_set_clock([] { return clock_now; });
  }

  // A variable that SetUp leaves undeclared, or null.
  static inline const char* undeclared = nullptr;

  static void declare(const char* name, tml_variable_type type) {
    // Must be set before SetUp runs and reset afterwards, as it is static and shared by every test
    // in the program.
    if (undeclared != nullptr && std::strcmp(name, undeclared) == 0) return;
    ASSERT_EQ(0, VarlibAddToScope(system_scope, name, type, nullptr, type, 24, 256, nullptr)) << name;
  }

  // The parser's writes need these declared, each with its type. The shared clean stops at the
  // first write that fails, so one name missing here leaves all variables after it unreset.
  static void declare_card_variables() {
    const char* texts[] = {
        "card.parser.type", "card.cardholder_name", "card.scheme", "card.mag.ttl_name",
        "card.emv.blocked_app_list", "card.emv.apdu_list", "card.emv.appli_pref_name", "card.emv.icti_list",
        "card.emv.icti", "card.emv.selected_app", "card.emv.app_list", "card.emv.selected_aid",
        "card.emv.lang_pref", "card.emv.aid_list", "card.emv.aid", "card.issuer_name", "card.mag.iso1_track",
        "card.mag.iso2_track", "card.mag.iso3_track", "card.mag.discretionary_data", "card.mag.aux.iso2",
        "card.emv.app_pan_seq", "card.parser.reject_reason", "payment.auth_resp_code", "card.parser.cvm",
        "card.parser.cvr", "card.pin", "card.pin.smid", "card.parser.verdict", "card.parser.proposed_verdict",
        "card.emv.account_type", "card.pan", "card.mag.service_code", "card.mag.language_code",
        "err.baddata_reason", "card.mag.card_type", "card.mag.card_sequence_number", "card.mag.auth_amount",
        "card.mag.pvv_id", "card.mag.pvv", "card.mag.cvv", "card.mag.cav", "card.mag.track2_ccd"};
    const char* ints[] = {"card.emv.signature", "card.emv.issuer_country_code", "card.emv.aip", "card.emv.auc",
                          "card.emv.last_attempt", "cvbr.econn", "card.pin.length", "card.emv.atc",
                          "card.emv.unumber", "card.issue_number", "card.emv.app_cur_cod",
                          "card.emv.app_cur_exp", "card.emv.ser_cod", "payment.txn_result",
                          "payment.auth_resp_type", "payment.emv.result_of_online_process",
                          "payment.floor_limit", "card.input_type", "payment.amount", "payment.amount_other"};
    const char* opaques[] = {"payment.emv.issuer_script1", "payment.emv.issuer_script2",
                             "payment.emv.issuer_script_results", "card.emv.aac", "card.emv.arqc", "card.emv.tc",
                             "card.emv.iso_track2", "card.emv.iac_default", "card.emv.iac_denial",
                             "card.emv.iac_online", "card.emv.cvmr", "card.emv.cvml", "card.emv.iad",
                             "card.emv.tvr", "card.emv.app_ver_num_icc", "card.emv.tsi"};
    for (const char* n : texts) declare(n, TML_VAR_STRING);
    for (const char* n : ints) declare(n, TML_VAR_INT);
    for (const char* n : opaques) declare(n, TML_VAR_OPAQUE);
    for (const char* n : {"card.expiry_date", "card.effective_date"}) declare(n, TML_VAR_DATE);
  }

  // Table rows; write_tables puts them in the service's files.
  std::vector<Iin> iins{Iin{}};
  std::vector<Ttl> ttls{Ttl{}};
  std::vector<Scheme> schemes{Scheme{}};
  // Empty by default, so "mrb" is written without records until a test adds some.
  std::vector<std::pair<uint32_t, uint32_t>> verdicts;

  // The records of `rows`, each through its table's encoder.
  template <std::size_t Size, typename In, typename Row>
  static Bytes encode_all(const std::vector<In>& rows, Row (*to_row)(const In&),
                          void (*encode)(const Row&, std::span<uint8_t, Size>)) {
    // Size is deduced from the encoder's span, so the buffer holds exactly one slot per row and
    // row i starts at byte i * Size.
    Bytes out(rows.size() * Size);
    for (std::size_t i = 0; i < rows.size(); ++i)
      encode(to_row(rows[i]), std::span<uint8_t, Size>(out.data() + i * Size, Size));
    return out;
  }
  static iin_row iin_of(const Iin& r) {
    iin_row row;
    // The same key for every range, whatever the test sets; Iin has no field for it.
    row.key = 1;
    row.ttlKey = r.ttl;
    row.rangeExpiry = r.expiry;
    row.cardSchemeKey = r.scheme;
    // Copies digits without a terminator and at most CFGM_IIN_DIGITS of them; a shorter text
    // leaves the remaining places as the row's own defaults.
    std::memcpy(row.rangeMin.data(), r.min, std::min(std::strlen(r.min), CFGM_IIN_DIGITS));
    std::memcpy(row.rangeMax.data(), r.max, std::min(std::strlen(r.max), CFGM_IIN_DIGITS));
    row.active = r.active;
    return row;
  }
  static ttl_row ttl_of(const Ttl& r) {
    ttl_row row;
    row.key = r.key;
    row.name = r.name;
    row.pan = r.pan;
    // Pairs b[i] with the i-th member pointer, so the two orders must agree: a field inserted in
    // one alone would shift all that follow.
    for (std::size_t i = 0; i < TTL_BYTE_COUNT; ++i) row.*CFGM_TTL_BYTE_FIELDS[i] = r.b[i];
    return row;
  }
  static card_scheme_row scheme_of(const Scheme& r) {
    card_scheme_row row;
    row.key = r.key;
    row.active = r.active != 0;
    row.floor_limit = r.floor_limit;
    row.name = r.name;
    return row;
  }
  static verdict_row verdict_of(const std::pair<uint32_t, uint32_t>& r) { return {r.first, r.second}; }

  static std::string path_of(const char* table) {
    char path[CFGM_PATH_SIZE];
    // EXPECT and not ASSERT, since a function that returns a value cannot use the fatal form.
    EXPECT_EQ(0, cfgm_file_name(table, nullptr, path, sizeof path));
    return path;
  }
  static void put_table(const char* table, const Bytes& bytes) {
    ASSERT_EQ(0, file_write(path_of(table).c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())));
  }
  // The result is dropped, so removing a table that is not there is no failure.
  static void remove_table(const char* table) { (void)FileOpFileRemove(path_of(table).c_str()); }

  // Replaces the files from the current rows; rows changed after SetUp have no effect until this
  // is called.
  void write_tables() const {
    put_table("mib", encode_all(iins, iin_of, cfgm_iin_serialize));
    put_table("mtb", encode_all(ttls, ttl_of, cfgm_ttl_serialize));
    put_table("mcb", encode_all(schemes, scheme_of, cfgm_card_scheme_serialize));
    put_table("mrb", encode_all(verdicts, verdict_of, cfgm_verdict_serialize));
  }

  // Layout byte by name order of Ttl::b.
  Ttl& layout() { return ttls[0]; }

  // A swipe of these tracks (null: no track) through "read_data".
  static int swipe(const char* t1, const char* t2, const char* t3 = "") {
    list_head chain;
    EXPECT_EQ(0, exec_parser_construct("mag", "read_data", &chain));
    uint32_t mask = 0;
    // A command that fails before the wait returns its code here, and no result is delivered.
    if (const int rc = exec_parser(&chain, 0, &mask); rc != 0) return rc;
    EXPECT_EQ(ASYNC_MAGCARD, mask);
    return finalize(chain, t1, t2, t3);
  }
  // Separate from swipe() so that a test can act between building the chain and delivering the
  // card. The tracks are copied because the result takes writable text, and the copies last until
  // the call returns.
  static int finalize(list_head& chain, const char* t1, const char* t2, const char* t3) {
    std::string tracks[3] = {t1 != nullptr ? t1 : "", t2 != nullptr ? t2 : "", t3 != nullptr ? t3 : ""};
    const char* given[3] = {t1, t2, t3};
    async_res res{};
    res.type = ASYNC_RES_MAGCARD;
    for (int i = 0; i < 3; ++i) {
      res.data.mag_tracks[i].track_id = static_cast<async_mag_track>(i);
      // A null argument stays a null track, while "" becomes a track that is present but empty;
      // the parser sees two different things.
      res.data.mag_tracks[i].track = given[i] != nullptr ? tracks[i].data() : nullptr;
    }
    return exec_parser_finalize(&chain, &res);
  }

  static std::string text(const char* name) {
    auto v = VarlibReadString(system_scope, name);
    // A failed read gives a text no test expects, so it shows up as a mismatch and is not confused
    // with an empty variable.
    return v ? std::string(*v) : "<error>";
  }
  static int32_t number(const char* name) {
    auto v = VarlibReadInt(system_scope, name);
    return v ? *v : INT32_MIN;
  }
  static tml_datetime date(const char* name) {
    auto v = VarlibRead(system_scope, name);
    // A date that cannot be read, or has no value, comes back as a default tml_datetime, so the
    // two cases look alike to the caller.
    return v && *v != nullptr ? *static_cast<const tml_datetime*>(*v) : tml_datetime{};
  }
  static void set_text(const char* name, const char* value) {
    // Compared with >= 0 because only negative results are errors.
    ASSERT_GE(VarlibWriteString(system_scope, name, value), 0) << name;
  }
  static void set_number(const char* name, int32_t value) {
    ASSERT_GE(VarlibWriteInt(system_scope, name, value), 0) << name;
  }

  // file_read allocates the buffer and the caller frees it, here after copying. A file that cannot
  // be read gives an empty vector, the same as an empty file.
  static Bytes file(const char* path) {
    void* raw = nullptr;
    uint32_t size = 0;
    if (file_read(path, &raw, &size) != 0) return {};
    Bytes out(static_cast<uint8_t*>(raw), static_cast<uint8_t*>(raw) + size);
    std::free(raw);
    return out;
  }
};
