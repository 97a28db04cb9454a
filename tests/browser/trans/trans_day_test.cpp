// Whole days against a gateway that keeps books: every sale the terminal
// confirmed is reconciled once, however its end of day is cut, stopped or
// refused, and no day that may have reached the gateway is joined by a
// later sale (a gateway that reconciles documents would count it twice).
#include "tests/browser/trans/trans_day_fixture.h"
#include "utils/common/errors.h"
#include "utils/common/pw_error_codes.h"
#include "utils/tracelog/tracelog_state.h"

namespace {

using namespace http_test;
using zuk::terminal::fileop_cut_after;
using zuk::terminal::fileop_cut_clear;
using zuk::terminal::fileop_cut_happened;
using zuk::terminal::fileop_cut_length;

class TransDayBooksTest : public TransDayTest {
 protected:
  // Failures of the network from the `from`-th connection on, counted from
  // when they are set: that connection refused with `connect`, or every
  // read after it failing with `receive`.
  struct NetFaults {
    int from = 0;
    int connect = 0;
    int receive = 0;
    int connects = 0;
  };
  static NetFaults& faults() {
    static NetFaults f;
    return f;
  }

  void SetUp() override {
    TransDayTest::SetUp();
    faults() = {};
    static NetworkOps ops = kPeerOps;
    ops.connect = [](std::uint32_t id, const char* host, std::uint16_t port, nt_predial_mode mode,
                     nt_progress_fn progress) {
      peer().reconnect();
      NetFaults& f = faults();
      if (f.from != 0 && ++f.connects == f.from && f.connect != 0) {
        ++peer().connects;
        return f.connect;
      }
      return kPeerOps.connect(id, host, port, mode, progress);
    };
    ops.receive = [](std::uint32_t id, std::uint8_t* buffer, std::uint32_t size, std::uint32_t* received,
                     nt_progress_fn progress) {
      const NetFaults& f = faults();
      if (f.from != 0 && f.connects >= f.from && f.receive != 0) return f.receive;
      return kPeerOps.receive(id, buffer, size, received, progress);
    };
    net_connection_set_network(&ops);
  }

  // The range a reconciliation names: its start and end ids.
  static std::pair<uint32_t, uint32_t> range_of(const Bytes& doc) {
    const auto id_after = [&doc](uint8_t attribute) -> uint32_t {
      const Bytes tag{0x00, 0x01, attribute, 0x03};
      const auto at = std::search(doc.begin(), doc.end(), tag.begin(), tag.end());
      if (at == doc.end()) return 0;
      return static_cast<uint32_t>(std::stoul(std::string(reinterpret_cast<const char*>(&*(at + 4)))));
    };
    return {id_after(TRANS_ATTR_STARTID), id_after(TRANS_ATTR_ENDID)};
  }
  // Two reconciliations that are not the same document name no id in
  // common: a day is sent again only as it was.
  static void expect_days_apart() {
    const auto& docs = gateway().documents;
    for (std::size_t i = 0; i < docs.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (docs[i] == docs[j]) continue;
        const auto [a, b] = range_of(docs[i]);
        const auto [c, d] = range_of(docs[j]);
        if (a == 0 || c == 0) continue;  // a day without sales
        EXPECT_TRUE(b < c || d < a) << "days " << a << ".." << b << " and " << c << ".." << d;
      }
    }
  }
  // Nothing is left of the days: no record, file asked for or kept
  // document, and the totals empty.
  static void expect_all_reconciled() {
    EXPECT_EQ(std::vector<std::string>{}, names());
    EXPECT_TRUE(storage().empty());
    EXPECT_EQ(0, read_int(scope, "transaction.recon.txncount"));
  }
  // One step of the merchant's day, or of the gateway's: it refuses the
  // next record file, or the next day, it is sent.
  struct Action {
    enum { sale, left_open, end_of_day, refuse_file_unreadable, leave_file_unanswered, refuse_day } what;
    int32_t amount;
  };
  // The day: sales, an end of day answered "ok", sales with one left on
  // "Approved" (the gateway approved it, the terminal never confirmed it),
  // whose end of day the gateway answers "failed" and answers the record
  // file it asked for with a reply that is no answer: the file stays; a
  // sale and an end of day that sends the file first, which the gateway
  // takes and leaves unanswered, and still posts its day, which the
  // gateway refuses: it goes apart; a sale, an end of day that sends the
  // file again and the day set apart again, and one that posts the current
  // day.
  static inline const std::vector<Action> kDay{
      {Action::sale, 120},       {Action::sale, 7},         {Action::end_of_day, 0},
      {Action::sale, 3050},      {Action::left_open, 99},   {Action::sale, 41},
      {Action::refuse_file_unreadable, 0},                  {Action::end_of_day, 0},
      {Action::sale, 10},        {Action::leave_file_unanswered, 0}, {Action::refuse_day, 0},
      {Action::end_of_day, 0},   {Action::sale, 20},        {Action::end_of_day, 0},
      {Action::end_of_day, 0}};
  // Runs the day from action `from`; the sales confirmed go to `sold`.
  // Stops after the action a cut (or a refused write) fell into: the index
  // of the next one.
  static std::size_t run(std::size_t from, std::vector<uint32_t>& sold) {
    for (std::size_t i = from; i < kDay.size(); ++i) {
      const Action& a = kDay[i];
      if (a.what == Action::refuse_file_unreadable || a.what == Action::leave_file_unanswered) {
        ++gateway().refuse_files;
        gateway().file_refusal = a.what == Action::refuse_file_unreadable ? DayGateway::FileRefusal::unreadable
                                                                          : DayGateway::FileRefusal::unanswered;
      } else if (a.what == Action::refuse_day) {
        ++gateway().refuse_days;
      } else if (a.what == Action::end_of_day) {
        (void)end_of_day();
      } else if (const uint32_t id = sale(a.amount, a.what == Action::sale);
                 id != 0 && a.what == Action::sale) {
        sold.push_back(id);
      }
      if (fileop_cut_happened()) return i + 1;
    }
    return kDay.size();
  }
  // After the day and what followed it: every sale confirmed reconciled
  // once, no day counted twice, nothing left.
  static void expect_each_sale_once(const std::vector<uint32_t>& sold) {
    EXPECT_EQ(std::vector<std::string>{}, gateway().faults);
    expect_each_answered_day_read();
    expect_days_apart();
    const auto reconciled = gateway().reconciled();
    for (const uint32_t id : sold) EXPECT_EQ(1u, reconciled.count(id)) << "sale " << id;
    expect_all_reconciled();
  }
  // Ends of day, each after one more sale, until one leaves nothing; the
  // sales made are added to `sold`.
  static void days_until_clean(std::vector<uint32_t>& sold) {
    for (int round = 0; round < 4; ++round) {
      if (const uint32_t id = sale(500 + round); id != 0) sold.push_back(id);
      if (end_of_day() == 0 && names().empty()) return;
    }
  }
  // A new round on empty files, before a gateway with no books and a page
  // that has read nothing.
  static void new_round() {
    empty_storage();
    restart();
    gateway() = DayGateway{};
    page() = Page{};
  }
  // What an end of day answered, and whether a file call was refused in it.
  struct Ended {
    int rc;
    bool refused;
  };
  // An end of day whose file calls are refused as `refuse` plans, once the
  // gateway has the day; every call works again after it.
  static Ended end_of_day_refusing(std::function<void()> refuse) {
    gateway().on_day = std::move(refuse);
    const int rc = end_of_day();
    const bool refused = fileop_cut_happened();
    fileop_cut_clear();
    gateway().on_day = nullptr;
    return {rc, refused};
  }
};

// The day cut by the power at every changing file call, each write torn
// before its first byte, after each of its first three (a used size at each
// of its bytes), halfway and short of its last byte; after the power-on the
// day goes on from the next step, with a sale before any end of day, then
// ends of day until nothing is left. Each sale confirmed is reconciled
// exactly once, and a day is sent again only as the same document.
TEST_F(TransDayBooksTest, AWholeDayCutAnywhere) {
  empty_storage();
  ASSERT_EQ(0, VarlibCommit(scope));
  save_files();
  // The day without a cut, and how many changing calls it makes.
  {
    restore_files();
    gateway() = DayGateway{};
    page() = Page{};
    std::vector<uint32_t> sold;
    fileop_cut_clear();
    run(0, sold);
    const int changes = zuk::terminal::fileop_changes();
    ASSERT_EQ(6u, sold.size());
    ASSERT_GT(changes, 50);
    EXPECT_NE(std::string::npos, gateway().log.find("failed"));
    EXPECT_EQ(3, gateway().refused);
    for (const uint32_t id : sold) EXPECT_EQ(1u, gateway().reconciled().count(id)) << id;
    expect_all_reconciled();
  }
  int states = 0;
  for (int n = 0;; ++n) {
    bool cut = false;
    std::vector<uint32_t> tears{0};
    for (std::size_t t = 0; t < tears.size(); ++t) {
      const uint32_t kept = tears[t];
      SCOPED_TRACE(testing::Message() << "cut after " << n << ", " << kept << " bytes kept");
      restore_files();
      gateway() = DayGateway{};
      page() = Page{};
      std::vector<uint32_t> sold;
      fileop_cut_after(n, static_cast<int>(kept));
      const std::size_t next = run(0, sold);
      cut = fileop_cut_happened();
      if (!cut) break;
      ++states;
      if (t == 0)
        if (const uint32_t length = fileop_cut_length(); length > 1)
          for (const uint32_t more : {1u, 2u, 3u, length / 2, length - 1})
            if (more < length && std::find(tears.begin(), tears.end(), more) == tears.end())
              tears.push_back(more);
      power_on();
      // The merchant sells before the next end of day.
      if (const uint32_t id = sale(77); id != 0) sold.push_back(id);
      run(next, sold);
      days_until_clean(sold);
      expect_each_sale_once(sold);
      if (HasFailure()) return;
    }
    if (!cut) break;
  }
  RecordProperty("cut_states", states);
}

// The day with one write refused at each changing call, the power on; then
// the merchant goes on at once, ends the day at once, or switches off
// first. Each sale confirmed is reconciled once, and each day the gateway
// answered is read by the page.
TEST_F(TransDayBooksTest, AWholeDayWithAWriteRefusedOnce) {
  empty_storage();
  ASSERT_EQ(0, VarlibCommit(scope));
  save_files();
  enum class Then { goes_on, ends_the_day, switches_off };
  for (const Then then : {Then::goes_on, Then::ends_the_day, Then::switches_off}) {
    for (int n = 0;; ++n) {
      SCOPED_TRACE(testing::Message() << "refused after " << n << ", then " << static_cast<int>(then));
      restore_files();
      gateway() = DayGateway{};
      page() = Page{};
      std::vector<uint32_t> sold;
      zuk::terminal::fileop_fail_once_after(n);
      const std::size_t next = run(0, sold);
      const bool refused = fileop_cut_happened();
      fileop_cut_clear();
      if (!refused) break;
      if (then == Then::switches_off) power_on();
      if (then == Then::ends_the_day) (void)end_of_day();
      run(next, sold);
      days_until_clean(sold);
      expect_each_sale_once(sold);
      if (HasFailure()) return;
    }
  }
}

// A walk stopped part-way after "failed" (STOP or a dropped connection
// while its second file is answered, or no connection for it): the day was
// answered, and the files not sent stay set apart; a sale
// follows and the next end of day sends them before its own day, which the
// gateway answers "ok". Each sale is reconciled once.
TEST_F(TransDayBooksTest, AWalkStoppedThenALaterOk) {
  struct Case {
    const char* what;
    int connect;  // the failure of the walk's second connection
    int receive;  // the failure of every read after it
  } cases[] = {
      {"STOP", 0, NT_ERR_KEYWAIT_CANCEL},
      {"the connection dropped", 0, -1},
      {"no connection", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    empty_storage();
    restart();
    gateway() = DayGateway{};
    std::vector<uint32_t> sold{sale(120), sale(7)};
    // A rotated file before the current one: the walk sends two.
    ASSERT_EQ(0, transrec_addfile(*transrec_find("SRV1")));
    sold.push_back(sale(3050));
    ASSERT_NE(0u, sale(99, false));  // approved, never confirmed: "failed"
    faults() = {3, c.connect, c.receive};
    const int rc = end_of_day();
    faults() = {};
    EXPECT_EQ(0, rc);
    EXPECT_NE(std::string::npos, gateway().log.find("failed"));
    EXPECT_EQ((std::vector<std::string>{"_SRV1"}), names());
    EXPECT_TRUE(storage().empty());
    sold.push_back(sale(41));
    EXPECT_EQ(0, end_of_day());
    expect_each_sale_once(sold);
  }
}

// A gateway that approves sales but will not take what the terminal keeps
// for it, for three ends of day each, with sales and a power-on between:
// first the day set apart (an error status, or an answer that cannot be
// read), then the record files a "failed" asked for; then it relents. Every
// sale starts, the kept day is only ever sent again as it was, and each
// sale confirmed is reconciled once. The same on a terminal that posts its
// forms offline.
TEST_F(TransDayBooksTest, AGatewayThatWillNotTakeWhatIsKeptHoldsNoSale) {
  for (const bool offline : {false, true}) {
    for (const auto refusal : {DayGateway::Refusal::status_404, DayGateway::Refusal::unreadable}) {
      SCOPED_TRACE(testing::Message() << (offline ? "offline, " : "") << "refused by "
                                      << (refusal == DayGateway::Refusal::status_404 ? "404" : "an unreadable reply"));
      empty_storage();
      restart();
      ASSERT_LE(0, VarlibWrite(system_scope, "cvbr.submit_mode", offline ? "offline" : "online"));
      gateway() = DayGateway{};
      gateway().refusal = refusal;
      std::vector<uint32_t> sold;
      const auto sells = [&sold](int32_t amount) {
        const uint32_t id = sale(amount);
        EXPECT_NE(0u, id) << "a sale did not start";
        sold.push_back(id);
      };
      sells(120);
      sells(7);
      gateway().refuse_days = 3;
      EXPECT_EQ(HTTP_ERR_UPDATE_CACHE, end_of_day());
      const Bytes kept = gateway().documents.back();
      for (int day = 0; day < 2; ++day) {
        sells(30 + day);
        power_on();
        ASSERT_LE(0, VarlibWrite(system_scope, "cvbr.submit_mode", offline ? "offline" : "online"));
        EXPECT_EQ(HTTP_ERR_UPDATE_CACHE, end_of_day());
        // Only the kept day went, as it was.
        EXPECT_EQ(kept, gateway().documents.back());
      }
      EXPECT_EQ(3, gateway().refused);
      // It takes the kept day; the current one, with a sale left on
      // "Approved", is answered "failed", and the file it asks for refused
      // at three ends of day, each of which still posts its own day.
      EXPECT_EQ(0, end_of_day());
      ASSERT_NE(0u, sale(99, false));
      gateway().refuse_files = 3;
      EXPECT_EQ(0, end_of_day());
      EXPECT_NE(std::string::npos, gateway().log.find("failed"));
      for (int day = 0; day < 2; ++day) {
        sells(40 + day);
        power_on();
        ASSERT_LE(0, VarlibWrite(system_scope, "cvbr.submit_mode", offline ? "offline" : "online"));
        const std::size_t before = gateway().documents.size();
        EXPECT_EQ(0, end_of_day());
        EXPECT_EQ(before + 1, gateway().documents.size()) << "the day was not posted";
      }
      EXPECT_EQ(6, gateway().refused);
      days_until_clean(sold);
      expect_each_sale_once(sold);
      if (HasFailure()) return;
    }
  }
}

// A confirm whose writes are all refused from each of its changing calls on
// (the record, its used size, the totals' commits), of a sale and of a
// refund; then the files work again: a sale, a power-on and ends of day. A
// transaction the confirm answered stored is stored, counted and reconciled
// once; one it answered failed is never stored, counted or sent, though the
// gateway approved it.
TEST_F(TransDayBooksTest, AConfirmAnswersWhatTheFilesWillHold) {
  empty_storage();
  ASSERT_EQ(0, VarlibCommit(scope));
  save_files();
  // The ids of the records the service's files hold, each file opened as
  // the terminal opens it.
  const auto stored_ids = [] {
    std::multiset<uint32_t> ids;
    for (const Bytes& r : stored()) ids.insert(transrec_read_sale(r).id.value_or(0));
    return ids;
  };
  for (const char* kind : {"01", "20"}) {
    for (int n = 0;; ++n) {
      SCOPED_TRACE(testing::Message() << "type " << kind << ", refused from call " << n);
      restore_files();
      gateway() = DayGateway{};
      page() = Page{};
      std::vector<uint32_t> sold{sale(120)};
      const uint32_t id = sale(300, false, kind);
      ASSERT_NE(0u, id);
      fileop_cut_after(n, 0);
      const int rc = step(TRANS_STEP_CONFIRM);
      const bool refused = fileop_cut_happened();
      fileop_cut_clear();
      if (rc == 0) sold.push_back(id);
      if (const uint32_t next = sale(45); next != 0) sold.push_back(next);
      const std::multiset<uint32_t> sold_ids(sold.begin(), sold.end());
      EXPECT_EQ(sold_ids, stored_ids()) << rc;
      EXPECT_EQ(static_cast<int64_t>(sold.size()), read_int(scope, "transaction.recon.txncount")) << rc;
      power_on();
      EXPECT_EQ(sold_ids, stored_ids()) << rc;
      EXPECT_EQ(static_cast<int64_t>(sold.size()), read_int(scope, "transaction.recon.txncount")) << rc;
      days_until_clean(sold);
      expect_each_sale_once(sold);
      if (rc != 0) {
        EXPECT_EQ(0u, gateway().reconciled().count(id));
        EXPECT_EQ(0u, gateway().sent_in.count(std::to_string(id)));
      }
      if (!refused) {
        EXPECT_EQ(0, rc);
        break;
      }
      if (HasFailure()) return;
    }
  }
}

// A rotation that fails after the record it follows was stored: the append
// answers 0 (the sale is stored), and the next append rotates.
TEST_F(TransDayBooksTest, ARotationRefusedAfterTheRecordIsStored) {
  empty_storage();
  std::vector<Bytes> full;
  while (TRANS_FILE_EMPTY + (full.size() + 1) * TRANS_RECORD_MAX <= TRANS_ROTATE_ABOVE)
    full.push_back(record(100 + static_cast<int>(full.size()), 305 - 2));
  put("SRV1", record_file(full, false));
  restart();
  const Bytes last = record(7, 305);
  zuk::terminal::fileop_fail_once_after(2);  // the record and its size are written, then the rotation
  EXPECT_EQ(0, transrec_addtrans("SRV1", last));
  ASSERT_TRUE(fileop_cut_happened());
  fileop_cut_clear();
  EXPECT_EQ(1, count(stored(), last));
  EXPECT_EQ(std::vector<std::string>{"SRV1"}, names());
  const Bytes next = record(8);
  EXPECT_EQ(0, transrec_addtrans("SRV1", next));
  EXPECT_EQ((std::vector<std::string>{"SRV1", "SRV101"}), names());
  EXPECT_EQ(std::vector<Bytes>{next}, records(file("SRV1")));
}

// A day the gateway may have taken is never told refused. It books the day
// and answers with a 504 (a front end's time-out), with its "ok" in a reply
// typed text/html, which the terminal does not take, or not at all; the
// next end of day sends the day again, which it now refuses (404), then
// takes. Each sale is reconciled once, and the page reads the day.
TEST_F(TransDayBooksTest, ADayTheGatewayMayHaveTakenIsNeverToldRefused) {
  for (const auto lost : {DayGateway::Lost::status_504, DayGateway::Lost::html, DayGateway::Lost::none}) {
    SCOPED_TRACE(testing::Message() << "answer lost as " << static_cast<int>(lost));
    new_round();
    std::vector<uint32_t> sold{sale(120), sale(7)};
    gateway().lose_answers = {lost};
    EXPECT_NE(0, end_of_day());
    EXPECT_EQ(0, read_int(scope, TRANS_SHOW_KEPT_REFUSED));
    ++gateway().refuse_days;
    EXPECT_EQ(HTTP_ERR_UPDATE_CACHE, end_of_day());
    EXPECT_EQ(1, gateway().refused);
    EXPECT_EQ(0, read_int(scope, TRANS_SHOW_KEPT_REFUSED));
    power_on();
    page_reads();
    days_until_clean(sold);
    expect_each_sale_once(sold);
    if (HasFailure()) return;
  }
}

// The gateway's own refusal is told: any 4xx. A day told refused that goes
// again is told so no more before it may reach the gateway: the power cut
// while its post waits for the answer (the gateway books it then) leaves it
// "may have been taken".
TEST_F(TransDayBooksTest, ADayToldRefusedThatGoesAgainIsToldSoNoMore) {
  for (const uint8_t status : {uint8_t{0x40}, uint8_t{0x44}, uint8_t{0x5F}}) {
    SCOPED_TRACE(testing::Message() << "refused with status byte " << int{status});
    new_round();
    gateway().refusal_status = status;
    std::vector<uint32_t> sold{sale(120)};
    ++gateway().refuse_days;
    EXPECT_EQ(HTTP_ERR_UPDATE_CACHE, end_of_day());
    EXPECT_EQ(1, read_int(scope, TRANS_SHOW_KEPT_REFUSED));
    // The power goes while the day sent again waits for its answer.
    gateway().on_day = [] {
      namespace fs = std::filesystem;
      fs::remove_all(kSaved);
      fs::create_directory(kSaved);
      for (const char* dir : {"varlib", "trans"}) fs::copy(dir, fs::path(kSaved) / dir, fs::copy_options::recursive);
    };
    // The page never read its answer: the power went first.
    EXPECT_EQ(0, step(TRANS_STEP_RECONCILE));
    gateway().on_day = nullptr;
    restore_files();
    EXPECT_EQ(0, read_int(scope, TRANS_SHOW_KEPT_REFUSED));
    page_reads();
    days_until_clean(sold);
    expect_each_sale_once(sold);
    if (HasFailure()) return;
  }
}

// The gateway's answer read, then a write refused at each changing call
// after it, for an "ok" and for a "failed": the step answers 0 for the day,
// and the page reads it at once with its count, end id and answer. The
// merchant then sells, switches off and ends the day again: each sale is
// reconciled once.
TEST_F(TransDayBooksTest, AnAnswerReadIsTheDayToldWhateverWriteIsRefused) {
  for (const bool failed : {false, true}) {
    for (int n = 0;; ++n) {
      SCOPED_TRACE(testing::Message() << (failed ? "failed" : "ok") << ", refused after " << n);
      new_round();
      gateway().answer_failed = failed;
      std::vector<uint32_t> sold{sale(120), sale(7)};
      gateway().on_day = [n] { zuk::terminal::fileop_fail_once_after(n); };
      EXPECT_EQ(0, step(TRANS_STEP_RECONCILE));
      const bool refused = fileop_cut_happened();
      fileop_cut_clear();
      gateway().on_day = nullptr;
      gateway().answer_failed = false;
      EXPECT_EQ(static_cast<int64_t>(sold.back()), read_int(scope, TRANS_SHOW_TAKEN_ENDID));
      EXPECT_EQ(2, read_int(scope, TRANS_SHOW_TAKEN_COUNT));
      EXPECT_EQ(failed ? "failed" : "ok", read_string(scope, TRANS_SHOW_TAKEN_ANSWER));
      page_reads();
      if (!refused) break;
      if (const uint32_t id = sale(30); id != 0) sold.push_back(id);
      power_on();
      days_until_clean(sold);
      expect_each_sale_once(sold);
      if (HasFailure()) return;
    }
  }
}

// The gateway's answer read, then the files refuse every write, the mark on
// the day's document first: the page is told nothing of the day, which the
// terminal cannot yet hold as answered. The files work again, and the
// merchant ends the day again at once, sells first, or switches off first:
// the day is told once, never posted again after it, and never shown as
// awaiting the gateway or as today's once told. A new run of the browser
// (not a power cut) keeps the answer: its start tells the day, which does
// not go again.
TEST_F(TransDayBooksTest, AnAnswerWhoseMarkIsRefusedIsToldOnceItIsMarked) {
  enum class Then { ends_the_day, sells, runs_again, switches_off };
  for (const bool kept : {false, true}) {
    for (const Then then : {Then::ends_the_day, Then::sells, Then::runs_again, Then::switches_off}) {
      SCOPED_TRACE(testing::Message() << (kept ? "kept" : "fresh") << " day, then " << static_cast<int>(then));
      new_round();
      std::vector<uint32_t> sold{sale(120), sale(7)};
      if (kept) {
        gateway().lose_answers = {DayGateway::Lost::status_504};
        EXPECT_EQ(HTTP_ERR_UPDATE_CACHE, end_of_day());
      }
      const int64_t told_before = read_int(scope, TRANS_SHOW_TAKEN_ENDID);
      EXPECT_EQ(TRANS_ERR_UPDATE, end_of_day_refusing([] { fileop_cut_after(0); }).rc);
      EXPECT_EQ(told_before, read_int(scope, TRANS_SHOW_TAKEN_ENDID));
      if (then == Then::runs_again) {
        // Its start finishes the day, as a power-on finishes an answer
        // marked: the page reads it before any end of day.
        ASSERT_EQ(0, TransInit());
        page_reads();
        EXPECT_EQ(static_cast<int64_t>(sold.back()), read_int(scope, TRANS_SHOW_TAKEN_ENDID));
      } else if (then == Then::ends_the_day) {
        EXPECT_EQ(0, end_of_day());
        EXPECT_EQ(static_cast<int64_t>(sold.back()), read_int(scope, TRANS_SHOW_TAKEN_ENDID));
        EXPECT_EQ(2, read_int(scope, TRANS_SHOW_TAKEN_COUNT));
      } else if (then == Then::sells) {
        if (const uint32_t id = sale(30); id != 0) sold.push_back(id);
        page_reads();
        EXPECT_EQ(static_cast<int64_t>(sold[1]), read_int(scope, TRANS_SHOW_TAKEN_ENDID));
      } else {
        power_on();
      }
      days_until_clean(sold);
      expect_each_sale_once(sold);
      if (HasFailure()) return;
    }
  }
}

// The gateway's answer read, its mark refused twice, the transaction data
// still saved: the page is shown the day taken at once, with its answer,
// neither as today's nor as awaiting the gateway, so that the next end of
// day tells it at its start, and its key posts the current day. Whatever
// comes next (that end of day, a sale, a new run of the browser, a power
// cut), the day is told once and never posted again.
TEST_F(TransDayBooksTest, AHeldAnswerIsShownTakenFirst) {
  // The files refuse every write from the answer on, until the mark was
  // refused twice.
  static void (*real)(const char*, std::size_t) = nullptr;
  real = tracelog().stream;
  tracelog().stream = [](const char* line, std::size_t size) {
    real(line, size);
    if (std::string_view(line, size).find("its answer not marked") != std::string_view::npos) fileop_cut_clear();
  };
  enum class Then { ends_the_day, sells, runs_again, switches_off };
  for (const bool kept : {false, true}) {
    for (const Then then : {Then::ends_the_day, Then::sells, Then::runs_again, Then::switches_off}) {
      SCOPED_TRACE(testing::Message() << (kept ? "kept" : "fresh") << " day, then " << static_cast<int>(then));
      new_round();
      std::vector<uint32_t> sold{sale(120), sale(7)};
      const uint32_t endid = sold.back();
      if (kept) {
        gateway().lose_answers = {DayGateway::Lost::status_504};
        EXPECT_EQ(HTTP_ERR_UPDATE_CACHE, end_of_day());
        sold.push_back(sale(30));
      }
      EXPECT_EQ(TRANS_ERR_UPDATE, end_of_day_refusing([] { fileop_cut_after(0); }).rc);
      const auto& held = trans_glob().held;
      EXPECT_TRUE(held.size() == 1 && held.front().shown) << "no answer held and shown taken";
      EXPECT_TRUE(was_read(endid));
      EXPECT_EQ("ok", read_string(scope, TRANS_SHOW_TAKEN_ANSWER));
      EXPECT_EQ(0, read_int(scope, TRANS_SHOW_KEPT));
      EXPECT_EQ(kept ? 1 : 0, read_int(scope, "transaction.recon.txncount"));
      const std::size_t days_before = gateway().documents.size();
      if (then == Then::ends_the_day) {
        EXPECT_EQ(0, end_of_day());
        ASSERT_EQ(days_before + 1, gateway().documents.size()) << "the current day was not posted";
        EXPECT_NE(endid, DayGateway::id_after(gateway().documents.back(), TRANS_ATTR_ENDID));
      } else if (then == Then::sells) {
        if (const uint32_t id = sale(30); id != 0) sold.push_back(id);
      } else if (then == Then::runs_again) {
        ASSERT_EQ(0, TransInit());
      } else {
        power_on();
      }
      page_reads();
      EXPECT_EQ(days_before + (then == Then::ends_the_day ? 1 : 0), gateway().documents.size());
      days_until_clean(sold);
      expect_each_sale_once(sold);
      if (HasFailure()) break;
    }
  }
  tracelog().stream = real;
}

// A day the gateway disputes ("failed") asks for its sales one by one: the
// page is shown no stored sales left ("all went") only once every one of
// them reached the gateway. A write refused at each changing call after the
// answer, for a fresh day and a kept one: wherever the day's files stop
// (not yet set apart, or not yet among those asked for), they are shown
// still to send, and the next end of day sends them first.
TEST_F(TransDayBooksTest, ADisputedDayIsAllGoneOnlyOnceItsSalesWent) {
  ASSERT_EQ(0, declare_int(scope, TRANS_SHOW_STORED, 0, 24, 1024));
  ASSERT_EQ(0, declare_int(scope, TRANS_SHOW_STORED_SENT, 0, 24, 1024));
  for (const bool kept : {false, true}) {
    int held_back = 0;
    for (int n = 0;; ++n) {
      SCOPED_TRACE(testing::Message() << (kept ? "kept" : "fresh") << " day, refused after " << n);
      new_round();
      std::vector<uint32_t> sold{sale(120), sale(7)};
      if (kept) {
        ++gateway().refuse_days;
        EXPECT_EQ(HTTP_ERR_UPDATE_CACHE, end_of_day());
      }
      gateway().answer_failed = true;
      const auto [rc, refused] = end_of_day_refusing([n] { zuk::terminal::fileop_fail_once_after(n); });
      EXPECT_EQ(0, rc);
      gateway().answer_failed = false;
      EXPECT_EQ("failed", read_string(scope, TRANS_SHOW_TAKEN_ANSWER));
      const auto went = gateway().reconciled();
      const bool all_went = std::all_of(sold.begin(), sold.end(), [&went](uint32_t id) { return went.count(id) == 1; });
      EXPECT_EQ(all_went, read_int(scope, TRANS_SHOW_STORED) == 0);
      if (!refused) {
        EXPECT_TRUE(all_went);
        break;
      }
      if (!all_went) {
        ++held_back;
        EXPECT_EQ(0, end_of_day());
        EXPECT_EQ(2, read_int(scope, TRANS_SHOW_STORED_SENT));
      }
      days_until_clean(sold);
      expect_each_sale_once(sold);
      if (HasFailure()) return;
    }
    EXPECT_GT(held_back, 0);
  }
}

// The gateway takes a stored file ("ok") and its removal is refused. Once,
// it is removed at once. Twice, the file is held as taken: not shown still
// to send nor as not taken, and the next end of day neither sends it again
// nor counts its sales again, and removes it. A power cut before then
// forgets it: it goes again, and the gateway tells its records apart.
TEST_F(TransDayBooksTest, AStoredFileTakenIsNeverSentOrCountedAgain) {
  for (const char* name : {TRANS_SHOW_STORED, TRANS_SHOW_STORED_SENT, TRANS_SHOW_STORED_UNTAKEN})
    ASSERT_EQ(0, declare_int(scope, name, 0, 24, 1024)) << name;
  struct Case {
    const char* what;
    int refusals;  // of the file's removal
    bool switches_off;
  } cases[] = {
      {"refused once", 1, false},
      {"refused twice", 2, false},
      {"refused twice, then a power cut", 2, true},
  };
  // Each removal of the file asked for refused while refusals are left.
  static int refusals = 0;
  static void (*real)(const char*, std::size_t) = nullptr;
  real = tracelog().stream;
  tracelog().stream = [](const char* line, std::size_t size) {
    real(line, size);
    if (refusals > 0 && std::string_view(line, size).find("Removing file c:/trans/_SRV1\n") != std::string_view::npos) {
      --refusals;
      zuk::terminal::fileop_fail_once_after(0);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    new_round();
    std::vector<uint32_t> sold{sale(120), sale(7)};
    gateway().answer_failed = true;
    refusals = c.refusals;
    EXPECT_EQ(0, end_of_day());
    EXPECT_EQ(0, refusals);
    fileop_cut_clear();
    gateway().answer_failed = false;
    for (const uint32_t id : sold) EXPECT_EQ(1u, gateway().reconciled().count(id)) << id;
    EXPECT_EQ(0, read_int(scope, TRANS_SHOW_STORED));
    EXPECT_EQ(0, read_int(scope, TRANS_SHOW_STORED_UNTAKEN));
    EXPECT_EQ(c.refusals == 2, has_file("_SRV1"));
    if (c.switches_off) power_on();
    const std::string log = gateway().log;
    EXPECT_EQ(0, end_of_day());
    EXPECT_EQ(c.switches_off, gateway().log.find("repeat", log.size()) != std::string::npos);
    EXPECT_EQ(c.switches_off ? 2 : 0, read_int(scope, TRANS_SHOW_STORED_SENT));
    EXPECT_FALSE(has_file("_SRV1"));
    expect_each_sale_once(sold);
    if (HasFailure()) break;
  }
  refusals = 0;
  tracelog().stream = real;
}

// A day the gateway refused (a 4xx) whose setting apart's commit is
// refused: the next settle sets it apart before anything else, as a day
// that may have been taken, and the page is shown it so at once, not
// refused, as after a power-on.
TEST_F(TransDayBooksTest, ADayWhoseSettingApartIsRefusedIsShownAsTheSettleSavesIt) {
  int hit = 0;
  for (int n = 0;; ++n) {
    SCOPED_TRACE(testing::Message() << "refused after " << n);
    new_round();
    std::vector<uint32_t> sold{sale(120)};
    ++gateway().refuse_days;
    const auto [rc, refused] = end_of_day_refusing([n] { zuk::terminal::fileop_fail_once_after(n); });
    if (!refused) {
      EXPECT_EQ(1, read_int(scope, TRANS_SHOW_KEPT_REFUSED));
      break;
    }
    if (rc == TRANS_ERR_VAR && has_file("_SRV1.eod")) {
      ++hit;
      EXPECT_EQ(1, read_int(scope, TRANS_SHOW_KEPT));
      EXPECT_EQ(0, read_int(scope, TRANS_SHOW_KEPT_REFUSED));
      power_on();
      EXPECT_EQ(1, read_int(scope, TRANS_SHOW_KEPT));
      EXPECT_EQ(0, read_int(scope, TRANS_SHOW_KEPT_REFUSED));
    }
    days_until_clean(sold);
    expect_each_sale_once(sold);
    if (HasFailure()) return;
  }
  EXPECT_GT(hit, 0);
}

// A day told refused goes again; the commit that says it is refused no
// more is refused at each of its writes, and nothing is posted. The
// merchant ends the day again at once: it is said again, then the day is
// posted, booked, and its answer lost; the power goes. The day is not told
// refused, nor after a later refusal: the gateway holds its sales.
TEST_F(TransDayBooksTest, ARefusedCommitOfRefusedNoMoreIsMadeAgainBeforeThePost) {
  new_round();
  const std::vector<uint32_t> day{sale(120)};
  ++gateway().refuse_days;
  EXPECT_EQ(HTTP_ERR_UPDATE_CACHE, end_of_day());
  EXPECT_EQ(1, read_int(scope, TRANS_SHOW_KEPT_REFUSED));
  save_files();
  for (int n = 0;; ++n) {
    SCOPED_TRACE(testing::Message() << "refused after " << n);
    restore_files();
    gateway() = DayGateway{};
    page() = Page{};
    zuk::terminal::fileop_fail_once_after(n);
    const int rc = end_of_day();
    fileop_cut_clear();
    if (rc != TRANS_ERR_VAR) break;
    EXPECT_EQ(0u, gateway().documents.size());
    EXPECT_EQ(1, read_int(scope, TRANS_SHOW_KEPT_REFUSED));
    gateway().lose_answers = {DayGateway::Lost::none};
    EXPECT_EQ(HTTP_ERR_RECEIVE, end_of_day());
    power_on();
    EXPECT_EQ(0, read_int(scope, TRANS_SHOW_KEPT_REFUSED));
    ++gateway().refuse_days;
    EXPECT_EQ(HTTP_ERR_UPDATE_CACHE, end_of_day());
    EXPECT_EQ(0, read_int(scope, TRANS_SHOW_KEPT_REFUSED));
    std::vector<uint32_t> sold = day;
    days_until_clean(sold);
    expect_each_sale_once(sold);
    if (HasFailure()) return;
  }
}

// A kept day whose document cannot be read is shown as the day unread, with
// the figures of its records and the id of its last sale, from the power-on
// or the end of day that finds it until another day is unread, wherever its
// records have gone: a write refused at each changing call of the end of
// day that gives it up, or the power cut there, then a power-on.
TEST_F(TransDayBooksTest, AnUnreadKeptDayStaysToldWhereverThePowerGoes) {
  for (const char* name : {TRANS_SHOW_UNREAD_COUNT, TRANS_SHOW_UNREAD_ENDID, TRANS_SHOW_KEPT})
    ASSERT_EQ(0, declare_int(scope, name, 0, 24, 1024)) << name;
  ASSERT_EQ(0, declare_string(scope, TRANS_SHOW_UNREAD_AMOUNT, "", 24, 1024));
  empty_storage();
  restart();
  gateway() = DayGateway{};
  const std::vector<uint32_t> day{sale(250), sale(120)};
  gateway().lose_answers = {DayGateway::Lost::none};
  EXPECT_EQ(HTTP_ERR_RECEIVE, end_of_day());
  save_files();
  const auto expect_told = [&day] {
    EXPECT_EQ(0, read_int(scope, TRANS_SHOW_KEPT));
    EXPECT_EQ(2, read_int(scope, TRANS_SHOW_UNREAD_COUNT));
    EXPECT_EQ("370", read_string(scope, TRANS_SHOW_UNREAD_AMOUNT));
    EXPECT_EQ(static_cast<int64_t>(day.back()), read_int(scope, TRANS_SHOW_UNREAD_ENDID));
  };
  // Found unread by a power-on, or only by the end of day: its document
  // damaged while the terminal ran.
  for (const auto& [found_on, cut] : {std::pair{true, false}, {true, true}, {false, false}, {false, true}}) {
    for (int n = 0;; ++n) {
      SCOPED_TRACE(testing::Message() << (cut ? "cut" : "refused") << " after " << n
                                      << (found_on ? ", found at power-on" : ", found at the end of day"));
      restore_files();
      put("-SRV1.eod", {0x03, 0x01, 0x04, 0x00, 0x00});
      if (found_on) {
        power_on();
        expect_told();
      }
      gateway() = DayGateway{};
      page() = Page{};
      if (cut)
        fileop_cut_after(n);
      else
        zuk::terminal::fileop_fail_once_after(n);
      const int rc = end_of_day();
      const bool hit = fileop_cut_happened();
      fileop_cut_clear();
      if (!hit) {
        EXPECT_EQ(TRANS_ERR_KEPT_UNREAD, rc);
        break;
      }
      expect_told();
      power_on();
      expect_told();
      // Whatever the next end of days do, it stays told, and its sales
      // reach the gateway once.
      std::vector<uint32_t> sold = day;
      days_until_clean(sold);
      expect_told();
      expect_each_sale_once(sold);
      if (HasFailure()) return;
    }
  }
}

// A sale the gateway approves with a long message is stored and counted:
// the record keeps what of the message fits, the page's variable all of it.
TEST_F(TransDayBooksTest, AnApprovedSaleWithALongMessageIsStored) {
  for (const std::size_t length : {std::size_t{240}, std::size_t{1000}}) {
    SCOPED_TRACE(length);
    empty_storage();
    restart();
    gateway() = DayGateway{};
    gateway().approval_message = std::string(length, 'm');
    const uint32_t id = sale(120);
    ASSERT_NE(0u, id);
    EXPECT_EQ(gateway().approval_message, read_string(scope, "transaction.errormessage"));
    EXPECT_EQ(1, read_int(scope, "transaction.recon.txncount"));
    const std::vector<Bytes> kept = stored();
    ASSERT_EQ(1u, kept.size());
    EXPECT_LE(kept[0].size(), TRANS_RECORD_MAX);
    const std::string_view record(reinterpret_cast<const char*>(kept[0].data()), kept[0].size());
    EXPECT_NE(std::string_view::npos, record.find("A1B2C3"));
    EXPECT_NE(std::string_view::npos, record.find(std::string(100, 'm')));
    std::vector<uint32_t> sold{id};
    days_until_clean(sold);
    expect_each_sale_once(sold);
  }
}

}  // namespace
