// The reconcile step: the totals' document, the gateway's reply and the
// record files it asks for.
#include <functional>

#include "browser/http/cache_elem.h"
#include "browser/trans/trans_tokens.h"
#include "browser/http/http_client.h"
#include "browser/http/http_post.h"
#include "browser/http/http_request.h"
#include "tests/browser/trans/trans_fixture.h"
#include "utils/common/errors.h"
#include "utils/common/pw_error_codes.h"

namespace {

using namespace http_test;

class TransReconTest : public TransTest {
 protected:
  static inline int refuse_connect = 0;
  // The failure of every send and every read of a reply, 0 when they work.
  static inline int send_fails = 0;
  static inline int receive_fails = 0;

  void SetUp() override {
    TransTest::SetUp();
    refuse_connect = 0;
    send_fails = 0;
    receive_fails = 0;
    static NetworkOps ops = kPeerOps;
    ops.connect = [](std::uint32_t, const char*, std::uint16_t, nt_predial_mode, nt_progress_fn) {
      // What the last connection left unread is gone with it.
      peer().reconnect();
      ++peer().connects;
      return peer().connects == refuse_connect ? -1 : 0;
    };
    ops.send = [](std::uint32_t id, const std::uint8_t* data, std::uint32_t size, nt_progress_fn progress) {
      if (send_fails != 0) return send_fails;
      return kPeerOps.send(id, data, size, progress);
    };
    ops.receive = [](std::uint32_t id, std::uint8_t* buffer, std::uint32_t size, std::uint32_t* received,
                     nt_progress_fn progress) {
      if (receive_fails != 0) return receive_fails;
      return kPeerOps.receive(id, buffer, size, received, progress);
    };
    net_connection_set_network(&ops);
    set_storage({0x30, 0x31, 0x39, 0x37, 0x38, 0x02, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00});
    set_int("transaction.recon.startid", 5);
    set_int("transaction.recon.endid", 6);
    set_int("transaction.recon.txncount", 2);
  }

  // A reply with an error status and no body: 4xx or 5xx.
  static Bytes reply_status(int status) {
    return {0x04, static_cast<uint8_t>(status < 500 ? 0x40 + (status - 400) : 0x60 + (status - 500))};
  }
  // How a record file's document starts.
  static constexpr uint8_t kFileRoot[] = {0x03, 0x01, 0x04, 0x00, TRANS_FILE_ROOT};
  static inline int refused_posts = 0;

  static Bytes reply_with(std::string_view status) {
    return cat({{0x03, 0x01, 0x04, 0x00, 0xAF, 0x00, 0x01, 0x0B}, str("5"), {0x00, 0x01, 0x0C}, str("6"), {0x3E},
                str(status), {0x01}});
  }
  static bool is_file(const Bytes& request) {
    return std::search(request.begin(), request.end(), std::begin(kFileRoot), std::end(kFileRoot)) != request.end();
  }
  // The gateway answers the day with `status`, and takes every record file
  // it is sent with "ok".
  static void gateway_says(std::string_view status) {
    static Bytes body;
    body = reply_with(status);
    peer().replies[TRANS_RECON_URI] = reply("text/xml", as_text(body));
    peer().respond = [](const std::string& address, const Bytes& request) -> std::optional<Bytes> {
      if (address != TRANS_RECON_URI || !is_file(request)) return std::nullopt;
      return file_taken();
    };
  }
  static Bytes file_taken() {
    static const Bytes ok = reply_with("ok");
    return reply("text/xml", as_text(ok));
  }
  static int answer(Bytes r) { return txn_rec_resp(r.data(), static_cast<uint32_t>(r.size()), scope); }
  static void expect_cleared() {
    EXPECT_TRUE(storage().empty());
    for (const char* name : {"transaction.recon.startid", "transaction.recon.endid", "transaction.recon.txncount"})
      EXPECT_EQ(0, read_int(scope, name)) << name;
  }
  // The totals with their count and ids.
  static std::pair<Bytes, std::vector<int64_t>> day() {
    return {storage(),
            {read_int(scope, "transaction.recon.startid"), read_int(scope, "transaction.recon.endid"),
             read_int(scope, "transaction.recon.txncount")}};
  }
  // Every file of the storage with its bytes.
  static std::vector<std::pair<std::string, Bytes>> stored_files() {
    std::vector<std::pair<std::string, Bytes>> out;
    for (const std::string& name : names()) out.emplace_back(name, file(name));
    return out;
  }
  // The payload of post `i` ends with `doc`.
  static bool posted(std::size_t i, const Bytes& doc) {
    if (i >= peer().requests.size()) return false;
    const Bytes& p = peer().requests[i];
    return p.size() > doc.size() && std::equal(doc.rbegin(), doc.rend(), p.rbegin());
  }
  // Two rotated files, the second full, and the current one.
  void three_files() {
    std::vector<Bytes> full;
    while (TRANS_FILE_EMPTY + full.size() * TRANS_RECORD_MAX <= TRANS_ROTATE_ABOVE) full.push_back(record(1, 305));
    put("SRV101", record_file({record(1)}, true));
    put("SRV102", record_file(full, true));
    put("SRV1", record_file({record(2), record(3)}, false));
    ASSERT_EQ(0, TransRecInit());
  }
};

TEST_F(TransReconTest, TheDocumentListsTheIdsAndEachTotal) {
  std::vector<uint8_t> doc;
  ASSERT_EQ(0, txn_create_recon_btml(scope, doc));
  const Bytes expected = cat({{0x03, 0x01, 0x04, 0x00, 0x00, 0x00, 0xEF, 0x00, 0x01, 0x0B}, str("5"),
                              {0x00, 0x01, 0x0C}, str("6"), {0x00, 0x01, 0x0D}, str("2"), {0x00, 0x01, 0x0E}, str("1"),
                              {0x01, 0x00, 0x01, 0x85, 0x00, 0x00, 0x17}, str("0"), {0x00, 0x00, 0x3F}, str("01"),
                              {0x00, 0x01, 0x07}, str("978"), {0x00, 0x01, 0x05}, str("1000"), {0x00, 0x01, 0x0F},
                              str("2"), {0x01, 0x01}});
  EXPECT_EQ(expected, doc);
}

TEST_F(TransReconTest, OkEmptiesTheTotalsAndDropsTheFiles) {
  std::vector<uint8_t> doc;
  ASSERT_EQ(0, txn_create_recon_btml(scope, doc));
  ASSERT_EQ(0, transrec_addtrans("SRV1", record(1)));
  put("SRV101", record_file({}, true));
  gateway_says("ok");
  EXPECT_EQ(0, txn_reconcil(scope));
  EXPECT_TRUE(posted(0, doc));
  EXPECT_TRUE(names().empty());
  expect_cleared();
}

// A reconciliation the gateway did not answer. Where the post cannot have
// been read by the gateway (the connection refused, the post not sent
// whole) nothing changes: the day stays open. Where it may have reached it
// (no answer read, STOP during the wait, an error or an answer that cannot
// be read), the day goes apart: its files and document as it was sent,
// its totals emptied, so that later sales start a day of their own. The
// next end of day sends the same document again, and its answer ends it.
TEST_F(TransReconTest, ADayTheGatewayDidNotAnswerIsSetApartAndSentAgain) {
  struct Case {
    const char* what;
    int refuse_connect;
    int send_fails;
    int receive_fails;
    const char* status;  // the gateway's answer
    int rc;
    int first_error;  // the exchange's first error, 0 for none asked
    bool may_have_reached;
  } cases[] = {
      {"no connection", 1, 0, 0, "ok", HTTP_ERR_CONNECT, 0, false},
      {"stopped while sending", 0, NT_ERR_KEYWAIT_CANCEL, 0, "ok", HTTP_ERR_SEND, NT_ERR_KEYWAIT_CANCEL, false},
      {"stopped while waiting for the answer", 0, 0, NT_ERR_KEYWAIT_CANCEL, "ok", HTTP_ERR_RECEIVE,
       NT_ERR_KEYWAIT_CANCEL, true},
      {"the connection dropped", 0, 0, -1, "ok", HTTP_ERR_RECEIVE, 0, true},
      {"an answer that cannot be read", 0, 0, 0, "okay", HTTP_ERR_UPDATE_CACHE, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    peer() = http_test::GatewayPeer{};
    three_files();
    set_storage({0x30, 0x31, 0x39, 0x37, 0x38, 0x02, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00});
    set_int("transaction.recon.startid", 5);
    set_int("transaction.recon.endid", 6);
    set_int("transaction.recon.txncount", 2);
    ASSERT_EQ(0, VarlibCommitTxnData(scope));
    std::vector<uint8_t> doc;
    ASSERT_EQ(0, txn_create_recon_btml(scope, doc));
    const auto before = day();
    const auto files = stored_files();
    gateway_says(c.status);
    refuse_connect = c.refuse_connect;
    send_fails = c.send_fails;
    receive_fails = c.receive_fails;
    cvbr_error_code = 0;
    EXPECT_EQ(c.rc, txn_reconcil(scope));
    if (c.first_error != 0) {
      EXPECT_EQ(c.first_error, cvbr_error_code);
    }
    if (c.may_have_reached) {
      expect_cleared();
      EXPECT_EQ(nullptr, transrec_find("SRV1"));
      EXPECT_EQ((std::vector<std::pair<std::string, Bytes>>{{"-SRV1", record_file({record(2), record(3)}, true)},
                                                            {"-SRV1.eod", Bytes(doc)},
                                                            {"-SRV101", files[1].second},
                                                            {"-SRV102", files[2].second}}),
                stored_files());
      // A sale starts a day of its own.
      ASSERT_EQ(0, transrec_addtrans("SRV1", record(9)));
      EXPECT_TRUE(has_file("SRV1"));
    } else {
      EXPECT_EQ(before, day());
      EXPECT_EQ(files, stored_files());
      ASSERT_NE(nullptr, transrec_find("SRV1"));
      EXPECT_EQ(2, transrec_find("SRV1")->id_cur_file);
    }
    // The next end of day, with the gateway up: the day set apart goes
    // again as it was, alone; the current one waits behind it.
    refuse_connect = 0;
    send_fails = 0;
    receive_fails = 0;
    gateway_says("ok");
    const std::size_t before_next = peer().requests.size();
    EXPECT_EQ(0, txn_reconcil(scope));
    ASSERT_EQ(before_next + 1, peer().requests.size());
    EXPECT_TRUE(posted(before_next, doc));
    EXPECT_EQ(c.may_have_reached ? std::vector<std::string>{"SRV1"} : std::vector<std::string>{}, names());
  }
}

// A gateway that will not take the day set apart (its address gone: an
// error status; an answer that cannot be read; no connection) for several
// ends of day: sales go on in a day of their own, which waits behind it,
// each end of day sends the kept day again as it was, and once the gateway
// takes it, the next end of day posts the current day.
TEST_F(TransReconTest, AKeptDayTheGatewayRefusesHoldsNoSale) {
  set_int("transaction.recon.txncount", 2);
  ASSERT_EQ(0, transrec_addtrans("SRV1", record(5)));
  ASSERT_EQ(0, transrec_addtrans("SRV1", record(6)));
  std::vector<uint8_t> doc;
  ASSERT_EQ(0, txn_create_recon_btml(scope, doc));
  peer().replies[TRANS_RECON_URI] = reply_status(404);
  EXPECT_EQ(HTTP_ERR_UPDATE_CACHE, txn_reconcil(scope));
  expect_cleared();
  const std::function<void()> refusals[] = {
      [] { peer().replies[TRANS_RECON_URI] = reply_status(500); },
      [] { peer().replies[TRANS_RECON_URI] = reply("text/xml", "<html>moved</html>"); },
      [] { refuse_connect = static_cast<int>(peer().connects) + 1; },
  };
  int sale = 10;
  for (const auto& refuse : refusals) {
    ASSERT_EQ(0, transrec_addtrans("SRV1", record(sale++)));
    refuse();
    const std::size_t before = peer().requests.size();
    EXPECT_GT(0, txn_reconcil(scope));
    refuse_connect = 0;
    // Sent again as it was, or not at all; the current day never.
    for (std::size_t i = before; i < peer().requests.size(); ++i) EXPECT_TRUE(posted(i, doc));
    EXPECT_TRUE(has_file("-SRV1.eod"));
    EXPECT_TRUE(has_file("SRV1"));
  }
  gateway_says("ok");
  const std::size_t before = peer().requests.size();
  EXPECT_EQ(0, txn_reconcil(scope));
  ASSERT_EQ(before + 1, peer().requests.size());
  EXPECT_TRUE(posted(before, doc));
  EXPECT_EQ(std::vector<std::string>{"SRV1"}, names());
  EXPECT_EQ(0, txn_reconcil(scope));
  EXPECT_EQ(std::vector<std::string>{}, names());
}

// What a page may show of the days, in the variables it declares: the
// current day's amount, the day set apart with its count and amount, the
// stored sales still to send, and the day the gateway took.
TEST_F(TransReconTest, ThePageSeesTheDaysInItsVariables) {
  for (const char* name : {TRANS_SHOW_KEPT, TRANS_SHOW_KEPT_COUNT, TRANS_SHOW_STORED, TRANS_SHOW_TAKEN_COUNT,
                           TRANS_SHOW_TAKEN_ENDID})
    ASSERT_EQ(0, declare_int(scope, name, 0, 24, 1024)) << name;
  for (const char* name : {TRANS_SHOW_AMOUNT, TRANS_SHOW_KEPT_AMOUNT, TRANS_SHOW_TAKEN_AMOUNT})
    ASSERT_EQ(0, declare_string(scope, name, "0", 24, 1024)) << name;
  three_files();
  receive_fails = -1;
  EXPECT_EQ(HTTP_ERR_RECEIVE, txn_reconcil(scope));
  receive_fails = 0;
  EXPECT_EQ(1, read_int(scope, TRANS_SHOW_KEPT));
  EXPECT_EQ(2, read_int(scope, TRANS_SHOW_KEPT_COUNT));
  EXPECT_EQ("1000", read_string(scope, TRANS_SHOW_KEPT_AMOUNT));
  EXPECT_EQ("0", read_string(scope, TRANS_SHOW_AMOUNT));
  // A sale of the next day.
  set_text("transaction.type", "01");
  authorised("01", "978", 250);
  EXPECT_EQ("250", read_string(scope, TRANS_SHOW_AMOUNT));
  // The day set apart is taken on "failed"; its records are asked for,
  // and the line fails for the first: all three wait.
  gateway_says("failed");
  refuse_connect = static_cast<int>(peer().connects) + 2;
  EXPECT_EQ(0, txn_reconcil(scope));
  EXPECT_EQ(0, read_int(scope, TRANS_SHOW_KEPT));
  EXPECT_EQ(2, read_int(scope, TRANS_SHOW_TAKEN_COUNT));
  EXPECT_EQ("1000", read_string(scope, TRANS_SHOW_TAKEN_AMOUNT));
  EXPECT_EQ(6, read_int(scope, TRANS_SHOW_TAKEN_ENDID));
  EXPECT_EQ(3, read_int(scope, TRANS_SHOW_STORED));
  EXPECT_EQ("250", read_string(scope, TRANS_SHOW_AMOUNT));
}

// A kept day whose document cannot be read back: its records go to the
// gateway as record files, and the merchant is told.
TEST_F(TransReconTest, AKeptDocumentUnreadableSendsItsRecordsOneFileEach) {
  ASSERT_EQ(0, transrec_addtrans("SRV1", record(5)));
  receive_fails = -1;
  EXPECT_EQ(HTTP_ERR_RECEIVE, txn_reconcil(scope));
  receive_fails = 0;
  put("-SRV1.eod", {0x03, 0x01, 0x04, 0x00, 0x00});
  gateway_says("ok");
  EXPECT_EQ(TRANS_ERR_KEPT_UNREAD, txn_reconcil(scope));
  EXPECT_EQ(std::vector<std::string>{"_SRV1"}, names());
  const std::size_t before = peer().requests.size();
  EXPECT_EQ(0, txn_reconcil(scope));
  ASSERT_EQ(before + 2, peer().requests.size());
  EXPECT_TRUE(posted(before, document(record_file({record(5)}, true))));
  EXPECT_EQ(std::vector<std::string>{}, names());
}

TEST_F(TransReconTest, TheReplyIsReadStrictly) {
  const Bytes ok = reply_with("ok");
  Bytes no_status = cat({{0x03, 0x01, 0x04, 0x00, 0xAF, 0x00, 0x01, 0x0B}, str("5"), {0x01}});
  Bytes page1_status = reply_with("ok");
  page1_status.insert(page1_status.end() - 5, {0x00, 0x01});
  Bytes twice = reply_with("ok");
  twice.insert(twice.end() - 1, {0x3E, 0x03, 'o', 'k', 0x00});
  const std::pair<Bytes, int> cases[] = {
      {reply_with("ok"), 0},
      {reply_with("nok"), TRANS_ERR_ELEMENT},
      {no_status, TRANS_ERR_ELEMENT},
      {page1_status, TRANS_ERR_ELEMENT},
      {twice, TRANS_ERR_ELEMENT},
      {Bytes(ok.begin(), ok.end() - 1), TRANS_ERR_ELEMENT},
      {cat({{0x03, 0x01, 0x04, 0x00, 0xAE}}), TRANS_ERR_ELEMENT},
      {{}, TRANS_ERR_ELEMENT},
  };
  for (const auto& [r, rc] : cases) {
    ASSERT_EQ(0, transrec_addtrans("SRV1", record(1)));
    trans_glob().recon_answer = trans_state::answer::none;
    EXPECT_EQ(rc, answer(r)) << testing::PrintToString(r);
    EXPECT_EQ(rc == 0 ? trans_state::answer::ok : trans_state::answer::unreadable, trans_glob().recon_answer);
    // The answer is the step's to act on, once the connection is closed.
    EXPECT_FALSE(names().empty());
  }
}

TEST_F(TransReconTest, FailedSendsEveryFileInItsOwnPostOnceTheReplyIsIn) {
  three_files();
  const Bytes f2 = file("SRV102");
  const Bytes f1 = file("SRV101");
  const Bytes current = record_file({record(2), record(3)}, true);
  gateway_says("failed");
  EXPECT_EQ(0, txn_reconcil(scope));
  ASSERT_EQ(4u, peer().requests.size());
  EXPECT_EQ(4, peer().connects);
  EXPECT_TRUE(posted(1, document(f2)));
  EXPECT_TRUE(posted(2, document(f1)));
  EXPECT_TRUE(posted(3, document(current)));
  // Each post's reply is read before the next post goes.
  EXPECT_EQ((std::vector<std::string>{"S /vas/reconciliation", "R", "S /vas/reconciliation", "R",
                                      "S /vas/reconciliation", "R", "S /vas/reconciliation", "R"}),
            peer().log);
  EXPECT_EQ(3, read_int(system_scope, "cvbr.post_id"));
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(nullptr, transrec_find("SRV1"));
  expect_cleared();
}

// The line failing while the files asked for go (here no connection for
// the second): the day was answered all the same, and the files not sent
// stay apart from the service's own, which start anew. The next end of day
// sends them before its own day, and an "ok" to it drops only the
// service's own files.
TEST_F(TransReconTest, ARefusedSendKeepsThatFileAndTheLaterOnes) {
  three_files();
  const Bytes f1 = file("SRV101");
  gateway_says("failed");
  refuse_connect = 3;  // the reconciliation, SRV102, then SRV101
  EXPECT_EQ(0, txn_reconcil(scope));
  EXPECT_EQ((std::vector<std::string>{"_SRV1", "_SRV101"}), names());
  EXPECT_EQ(f1, file("_SRV101"));
  EXPECT_EQ(record_file({record(2), record(3)}, true), file("_SRV1"));
  EXPECT_EQ(nullptr, transrec_find("SRV1"));
  expect_cleared();
  ASSERT_EQ(0, transrec_addtrans("SRV1", record(9)));
  gateway_says("ok");
  const std::size_t before = peer().requests.size();
  EXPECT_EQ(0, txn_reconcil(scope));
  ASSERT_EQ(before + 3, peer().requests.size());
  EXPECT_TRUE(posted(before, document(f1)));
  EXPECT_TRUE(posted(before + 1, document(record_file({record(2), record(3)}, true))));
  EXPECT_TRUE(names().empty());
}

// A file asked for that the gateway will not take (an error status) stays
// for the next end of day, and holds back neither the files after it nor
// the day, which is posted and answered.
TEST_F(TransReconTest, AFileTheGatewayRefusesHoldsNoDayBack) {
  three_files();
  gateway_says("failed");
  receive_fails = 0;
  refuse_connect = 0;
  // The first file's post is answered 404, every other post as usual.
  peer().respond = [](const std::string& address, const Bytes& request) -> std::optional<Bytes> {
    const bool file = std::search(request.begin(), request.end(), std::begin(kFileRoot), std::end(kFileRoot)) !=
                      request.end();
    if (address == TRANS_RECON_URI && file && ++refused_posts == 1) return reply_status(404);
    return file ? std::optional<Bytes>(file_taken()) : std::nullopt;
  };
  refused_posts = 0;
  EXPECT_EQ(0, txn_reconcil(scope));
  EXPECT_EQ((std::vector<std::string>{"_SRV102"}), names());
  ASSERT_EQ(0, transrec_addtrans("SRV1", record(9)));
  gateway_says("ok");
  const std::size_t before = peer().requests.size();
  EXPECT_EQ(0, txn_reconcil(scope));
  EXPECT_EQ(before + 2, peer().requests.size());
  EXPECT_TRUE(names().empty());
}

// No connection, or STOP, while stored sales of an earlier day go first:
// nothing of the day was posted, and the step says so (STOP the engine
// tells apart); the day stays open. A connection dropped while one file
// waits for its answer ends nothing: that file stays, and the day goes.
TEST_F(TransReconTest, OnlyNoConnectionOrStopWhileEarlierFilesGoHoldsTheDayBack) {
  gateway_says("ok");
  for (const int fails : {NT_ERR_KEYWAIT_CANCEL, -1}) {
    SCOPED_TRACE(fails);
    put("_SRV1", record_file({record(1)}, true));
    set_storage({0x30, 0x31, 0x39, 0x37, 0x38, 0x02, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00});
    const auto before = day();
    const std::size_t posts = peer().requests.size();
    receive_fails = fails;
    cvbr_error_code = 0;
    if (fails == NT_ERR_KEYWAIT_CANCEL) {
      EXPECT_EQ(NT_ERR_KEYWAIT_CANCEL, txn_reconcil(scope));
      EXPECT_EQ(NT_ERR_KEYWAIT_CANCEL, cvbr_error_code);
      EXPECT_EQ(before, day());
      EXPECT_EQ(posts + 1, peer().requests.size());
    } else {
      // The day is posted, and without an answer goes apart.
      EXPECT_EQ(HTTP_ERR_RECEIVE, txn_reconcil(scope));
      EXPECT_EQ(posts + 2, peer().requests.size());
      expect_cleared();
    }
    receive_fails = 0;
    EXPECT_TRUE(has_file("_SRV1"));
    refuse_connect = static_cast<int>(peer().connects) + 1;
    EXPECT_EQ(HTTP_ERR_CONNECT, txn_reconcil(scope));
    refuse_connect = 0;
    EXPECT_TRUE(has_file("_SRV1"));
    EXPECT_EQ(0, txn_reconcil(scope));
    EXPECT_FALSE(has_file("_SRV1"));
    std::filesystem::remove_all(trans_dir());
    std::filesystem::create_directory(trans_dir());
    ASSERT_EQ(0, TransRecInit());
  }
}

// A terminal that posts its forms offline still ends its days: the files
// asked for go online, as the day's totals do.
TEST_F(TransReconTest, OfflineTheFilesAskedForGoAsTheDayDoes) {
  three_files();
  ASSERT_LE(0, VarlibWrite(system_scope, "cvbr.submit_mode", "offline"));
  gateway_says("failed");
  EXPECT_EQ(0, txn_reconcil(scope));
  EXPECT_EQ(4u, peer().requests.size());
  EXPECT_TRUE(names().empty());
  expect_cleared();
}

// A stored file goes only once the gateway answers it "ok", as it answers a
// day: any other reply leaves it for the next end of day, and so does a post
// left unanswered; neither holds back the files after it or the day, which
// is posted. Only no connection, or STOP, ends the walk before the day. The
// sales the files taken held are told, and the files sent and not taken.
TEST_F(TransReconTest, AStoredFileGoesOnlyOnceTheGatewayAnswersOk) {
  ASSERT_EQ(0, declare_int(scope, TRANS_SHOW_STORED_SENT, 0, 24, 1024));
  ASSERT_EQ(0, declare_int(scope, TRANS_SHOW_STORED_UNTAKEN, 0, 24, 1024));
  struct Case {
    const char* what;
    std::function<std::optional<Bytes>()> first;  // how the first file is answered
    int rc;
    bool first_stays;
    bool day_posted;
    int refuse_connect = 0;  // the connection refused
  };
  const auto page = [] { return std::optional<Bytes>(reply("text/tml", "<tml>error</tml>")); };
  const Case cases[] = {
      {"ok", [] { return std::optional<Bytes>(file_taken()); }, 0, false, true},
      {"failed", [] { return std::optional<Bytes>(reply("text/xml", as_text(reply_with("failed")))); }, 0, true, true},
      {"404", [] { return std::optional<Bytes>(reply_status(404)); }, 0, true, true},
      {"500", [] { return std::optional<Bytes>(reply_status(500)); }, 0, true, true},
      {"an error page", page, 0, true, true},
      {"a document that is no answer",
       [] { return std::optional<Bytes>(reply("text/xml", as_text(cat({{0x03, 0x01, 0x04, 0x00, 0x03}, str("ok")})))); },
       0, true, true},
      {"no content", [] { return std::optional<Bytes>(Bytes{0x04, 0x24, 0x00}); }, 0, true, true},
      {"never answered",
       [] {
         peer().answering = false;
         return std::optional<Bytes>();
       },
       0, true, true},
      {"STOP in its wait",
       [] {
         receive_fails = NT_ERR_KEYWAIT_CANCEL;
         return std::optional<Bytes>(file_taken());
       },
       NT_ERR_KEYWAIT_CANCEL, true, false},
      {"no connection", [] { return std::optional<Bytes>(); }, HTTP_ERR_CONNECT, true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(trans_dir());
    std::filesystem::create_directory(trans_dir());
    peer() = http_test::GatewayPeer{};
    put("_SRV101", record_file({record(1), record(2)}, true));
    put("_SRV1", record_file({record(3)}, true));
    ASSERT_EQ(0, TransRecInit());
    gateway_says("ok");
    static std::function<std::optional<Bytes>()> first;
    first = c.first;
    peer().respond = [](const std::string& address, const Bytes& request) -> std::optional<Bytes> {
      if (address != TRANS_RECON_URI || !is_file(request)) return std::nullopt;
      if (std::count_if(peer().requests.begin(), peer().requests.end(), is_file) == 1) return first();
      return file_taken();
    };
    cvbr_error_code = 0;
    refuse_connect = c.refuse_connect;
    EXPECT_EQ(c.rc, txn_reconcil(scope));
    receive_fails = 0;
    refuse_connect = 0;
    const auto days = std::count_if(peer().requests.begin(), peer().requests.end(), [](const Bytes& r) { return !is_file(r); });
    EXPECT_EQ(c.day_posted ? 1 : 0, days);
    EXPECT_EQ(c.first_stays, has_file("_SRV101"));
    // The walk went on past the first file unless it was stopped.
    EXPECT_EQ(c.day_posted, !has_file("_SRV1"));
    EXPECT_EQ((c.first_stays ? 0 : 2) + (c.day_posted ? 1 : 0), read_int(scope, TRANS_SHOW_STORED_SENT));
    EXPECT_EQ(c.first_stays && c.day_posted ? 1 : 0, read_int(scope, TRANS_SHOW_STORED_UNTAKEN));
  }
}

// The stored sales told are those of earlier days that the end of day
// delivered before its own day, not the day's own that its "failed" sends
// after it: the page tells those as the day disputed.
TEST_F(TransReconTest, TheStoredSalesToldAreThoseOfEarlierDays) {
  ASSERT_EQ(0, declare_int(scope, TRANS_SHOW_STORED_SENT, 0, 24, 1024));
  put("_SRV101", record_file({record(1), record(2)}, true));
  ASSERT_EQ(0, TransRecInit());
  ASSERT_EQ(0, transrec_addtrans("SRV1", record(5)));
  ASSERT_EQ(0, transrec_addtrans("SRV1", record(6)));
  gateway_says("failed");
  EXPECT_EQ(0, txn_reconcil(scope));
  EXPECT_EQ(3u, peer().requests.size());
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(2, read_int(scope, TRANS_SHOW_STORED_SENT));
}

// What the page is told of a day kept for the gateway: refused (a 4xx, the
// gateway's own refusal: it did not take it), or sent with no answer the
// terminal could read (a 5xx, a reply it cannot read, none: it may have
// taken it); once it may have been taken, never refused again. Whether a
// reply was read to its last post (a refusal, or a reply that is not the
// answer) or none was. Nothing of it reaching the gateway changes nothing.
TEST_F(TransReconTest, ADayRefusedIsToldFromADayUnanswered) {
  for (const char* name : {TRANS_SHOW_KEPT, TRANS_SHOW_KEPT_REFUSED, TRANS_SHOW_KEPT_REPLIED})
    ASSERT_EQ(0, declare_int(scope, name, 0, 24, 1024)) << name;
  ASSERT_EQ(0, transrec_addtrans("SRV1", record(5)));
  struct Round {
    const char* what;
    std::function<void()> gateway;
    int rc;
    int kept;
    int refused;
    int replied;
  };
  const Round rounds[] = {
      {"404", [] { peer().replies[TRANS_RECON_URI] = reply_status(404); }, HTTP_ERR_UPDATE_CACHE, 1, 1, 1},
      // Nothing reached the gateway: what it said the last time stands.
      {"no connection", [] { refuse_connect = static_cast<int>(peer().connects) + 1; }, HTTP_ERR_CONNECT, 1, 1, 1},
      {"400", [] { peer().replies[TRANS_RECON_URI] = reply_status(400); }, HTTP_ERR_UPDATE_CACHE, 1, 1, 1},
      {"no answer", [] { receive_fails = -1; }, HTTP_ERR_RECEIVE, 1, 0, 0},
      {"no connection after no answer", [] { refuse_connect = static_cast<int>(peer().connects) + 1; },
       HTTP_ERR_CONNECT, 1, 0, 0},
      {"404 after no answer", [] { peer().replies[TRANS_RECON_URI] = reply_status(404); }, HTTP_ERR_UPDATE_CACHE,
       1, 0, 1},
      {"no answer again", [] { receive_fails = -1; }, HTTP_ERR_RECEIVE, 1, 0, 0},
      {"500", [] { peer().replies[TRANS_RECON_URI] = reply_status(500); }, HTTP_ERR_UPDATE_CACHE, 1, 0, 1},
      {"an answer that cannot be read", [] { gateway_says("okay"); }, HTTP_ERR_UPDATE_CACHE, 1, 0, 1},
      {"no connection again", [] { refuse_connect = static_cast<int>(peer().connects) + 1; }, HTTP_ERR_CONNECT, 1,
       0, 1},
      {"ok", [] { gateway_says("ok"); }, 0, 0, 0, 0},
  };
  for (const Round& r : rounds) {
    SCOPED_TRACE(r.what);
    r.gateway();
    EXPECT_EQ(r.rc, txn_reconcil(scope));
    receive_fails = 0;
    refuse_connect = 0;
    EXPECT_EQ(r.kept, read_int(scope, TRANS_SHOW_KEPT));
    EXPECT_EQ(r.refused, read_int(scope, TRANS_SHOW_KEPT_REFUSED));
    EXPECT_EQ(r.replied, read_int(scope, TRANS_SHOW_KEPT_REPLIED));
  }
}

// The gateway's own refusal of a day is a 4xx: a 5xx (a server's error, a
// front end's time-out) may come after the gateway booked it. A day told
// refused goes again as a day "may have been taken" after a 5xx.
TEST_F(TransReconTest, OnlyA4xxTellsADayRefused) {
  ASSERT_EQ(0, declare_int(scope, TRANS_SHOW_KEPT_REFUSED, 0, 24, 1024));
  for (const int status : {400, 404, 431, 500, 503, 504}) {
    SCOPED_TRACE(status);
    std::filesystem::remove_all(trans_dir());
    std::filesystem::create_directory(trans_dir());
    ASSERT_EQ(0, TransRecInit());
    authorised("01", "978", 250);
    peer().replies[TRANS_RECON_URI] = reply_status(status);
    EXPECT_EQ(HTTP_ERR_UPDATE_CACHE, txn_reconcil(scope));
    EXPECT_EQ(status < 500 ? 1 : 0, read_int(scope, TRANS_SHOW_KEPT_REFUSED));
    peer().replies[TRANS_RECON_URI] = reply_status(status < 500 ? 504 : 404);
    EXPECT_EQ(HTTP_ERR_UPDATE_CACHE, txn_reconcil(scope));
    EXPECT_EQ(0, read_int(scope, TRANS_SHOW_KEPT_REFUSED));
  }
}

// The answer read is the day taken from then on: shown with its answer,
// however the writes that act on it fare. Here the files the gateway asked
// for fill every name as it answers "failed", so that the day's files
// cannot go there yet: the step still answers for the day, a sale starts
// and is counted, and once names are free the next end of day acts on the
// answer before its own day goes.
TEST_F(TransReconTest, AnAnswerIsTheDayTakenWhateverItsWritesDo) {
  for (const char* name : {TRANS_SHOW_KEPT, TRANS_SHOW_TAKEN_COUNT, TRANS_SHOW_TAKEN_ENDID, TRANS_SHOW_STORED})
    ASSERT_EQ(0, declare_int(scope, name, 0, 24, 1024)) << name;
  for (const char* name : {TRANS_SHOW_TAKEN_AMOUNT, TRANS_SHOW_TAKEN_ANSWER})
    ASSERT_EQ(0, declare_string(scope, name, "", 24, 1024)) << name;
  ASSERT_EQ(0, transrec_addtrans("SRV1", record(5)));
  ASSERT_EQ(0, transrec_addtrans("SRV1", record(6)));
  gateway_says("failed");
  static const Bytes day_failed = reply("text/xml", as_text(reply_with("failed")));
  peer().respond = [](const std::string& address, const Bytes& request) -> std::optional<Bytes> {
    if (address != TRANS_RECON_URI || is_file(request)) return std::nullopt;
    // Other ends of day's files, which the gateway has not taken yet.
    for (int nn = 0; nn <= 0xFF; ++nn)
      put(nn == 0 ? "_SRV1" : transrec_rotated("_SRV1", nn), record_file({record(100 + nn)}, true));
    return day_failed;
  };
  EXPECT_EQ(0, txn_reconcil(scope));
  EXPECT_EQ(2, read_int(scope, TRANS_SHOW_TAKEN_COUNT));
  EXPECT_EQ("1000", read_string(scope, TRANS_SHOW_TAKEN_AMOUNT));
  EXPECT_EQ(6, read_int(scope, TRANS_SHOW_TAKEN_ENDID));
  EXPECT_EQ("failed", read_string(scope, TRANS_SHOW_TAKEN_ANSWER));
  EXPECT_EQ(0, read_int(scope, TRANS_SHOW_KEPT));
  EXPECT_TRUE(has_file("-SRV1.efa"));
  // A sale.
  set_text("transaction.type", "01");
  set_text("transaction.currency", "978");
  set_int("transaction.amount", 250);
  TransScrProps p;
  p.type = TRANS_STEP_NEW;
  VarlibValrefSet(&p.body.txnnew.type, VALREF_STRING, "01", 0);
  char uri[URL_MAX_LENGTH + 1] = {};
  EXPECT_EQ(0, TransRun(scope, &p, uri));
  EXPECT_EQ(0, txn_confirm(scope, TXN_CONF_AUTHORIZED));
  EXPECT_EQ(1, read_int(scope, "transaction.recon.txncount"));
  // The gateway takes the stored files: the next end of day sends them,
  // which frees the names, acts on the answer, then posts its own day; the
  // day's files the gateway asked for go at the end of day after.
  gateway_says("ok");
  EXPECT_EQ(0, txn_reconcil(scope));
  EXPECT_EQ(std::vector<std::string>{"_SRV1"}, names());
  EXPECT_EQ("ok", read_string(scope, TRANS_SHOW_TAKEN_ANSWER));
  EXPECT_EQ(1, read_int(scope, TRANS_SHOW_TAKEN_COUNT));
  EXPECT_EQ(0, txn_reconcil(scope));
  EXPECT_EQ(std::vector<std::string>{}, names());
}

// Names at their limit. A day is posted only when its files could all go
// among the files asked for, should the gateway ask for them: else nothing
// is posted (-34609), and sales go on. A sale the record files could not
// store once approved is refused before it is sent, at its new step and at
// its submit (-34604), as one its total could not count.
TEST_F(TransReconTest, NamesAtTheirLimitStopNoSaleAndLoseNone) {
  set_storage({});
  set_int("transaction.recon.txncount", 0);
  for (int nn = 0; nn <= 0xFF; ++nn)
    put(nn == 0 ? "_SRV1" : transrec_rotated("_SRV1", nn), record_file({record(100 + nn)}, true));
  ASSERT_EQ(0, TransRecInit());
  authorised("01", "978", 250);
  const auto before = day();
  // The gateway will not take a stored file: the walk goes through them
  // all, and the day, which has no room, is not posted.
  static int taken = 0;
  taken = 0;
  gateway_says("failed");
  peer().respond = [](const std::string& address, const Bytes& request) -> std::optional<Bytes> {
    if (address != TRANS_RECON_URI || !is_file(request)) return std::nullopt;
    return taken-- > 0 ? file_taken() : reply_status(404);
  };
  EXPECT_EQ(TRANS_ERR_STORE_NAME, txn_reconcil(scope));
  EXPECT_EQ(256u, peer().requests.size());
  EXPECT_EQ(before, day());
  EXPECT_TRUE(has_file("SRV1"));
  EXPECT_FALSE(has_file("_SRV1.eod"));
  // A sale goes on.
  TransScrProps p;
  p.type = TRANS_STEP_NEW;
  VarlibValrefSet(&p.body.txnnew.type, VALREF_STRING, "01", 0);
  char uri[URL_MAX_LENGTH + 1] = {};
  EXPECT_EQ(0, TransRun(scope, &p, uri));
  authorised("01", "978", 100);
  // Once the gateway takes one stored file, the day goes, and its "failed"
  // sets its file apart under the name freed.
  taken = 1;
  EXPECT_EQ(0, txn_reconcil(scope));
  EXPECT_EQ(256, transrec_count_files("SRV1", trans_files::asked));
  EXPECT_FALSE(has_file("SRV1"));
  expect_cleared();

  // The record files full: every rotated name used, the current file full.
  std::filesystem::remove_all(trans_dir());
  std::filesystem::create_directory(trans_dir());
  std::vector<Bytes> full;
  while (TRANS_FILE_EMPTY + full.size() * TRANS_RECORD_MAX <= TRANS_ROTATE_ABOVE) full.push_back(record(7, 305));
  put("SRV1FF", record_file({record(8)}, true));
  put("SRV1", record_file(full, false));
  ASSERT_EQ(0, TransRecInit());
  ASSERT_GT(used(file("SRV1")), TRANS_ROTATE_ABOVE);
  set_int("transaction.amount", 250);
  EXPECT_EQ(TRANS_ERR_RECSTORE, TransRun(scope, &p, uri));
  txn_submit step;
  VarlibValrefSet(&step.tgt, VALREF_STRING, "/vas/txn", 0);
  step.postvars.names = {"transaction.amount"};
  const std::size_t posts = peer().requests.size();
  EXPECT_EQ(TRANS_ERR_RECSTORE, txn_submit_post(scope, step, uri));
  EXPECT_EQ(posts, peer().requests.size());
  // With one name left, the sale starts.
  std::filesystem::remove(trans_dir() / "SRV1FF");
  put("SRV1FE", record_file({record(8)}, true));
  ASSERT_EQ(0, TransRecInit());
  EXPECT_EQ(0, TransRun(scope, &p, uri));
}

// A kept day whose document cannot be read is shown as the day unread,
// from its records, and no longer as a day awaiting the gateway; the step
// says it with a code of its own, and the day stays shown after it.
TEST_F(TransReconTest, AKeptDayUnreadIsShownFromItsRecords) {
  ASSERT_EQ(0, declare_int(scope, TRANS_SHOW_KEPT, 0, 24, 1024));
  ASSERT_EQ(0, declare_int(scope, TRANS_SHOW_KEPT_COUNT, 0, 24, 1024));
  ASSERT_EQ(0, declare_int(scope, TRANS_SHOW_UNREAD_COUNT, 0, 24, 1024));
  ASSERT_EQ(0, declare_int(scope, TRANS_SHOW_UNREAD_ENDID, 0, 24, 1024));
  ASSERT_EQ(0, declare_string(scope, TRANS_SHOW_UNREAD_AMOUNT, "", 24, 1024));
  set_storage({});
  set_int("transaction.id", 41);
  authorised("01", "978", 250);
  set_int("transaction.id", 42);
  authorised("01", "978", 120);
  receive_fails = -1;
  EXPECT_EQ(HTTP_ERR_RECEIVE, txn_reconcil(scope));
  receive_fails = 0;
  EXPECT_EQ(1, read_int(scope, TRANS_SHOW_KEPT));
  put("-SRV1.eod", {0x03, 0x01, 0x04, 0x00, 0x00});
  // As a power-on or a step shows it.
  txn_show_waiting(scope, "SRV1");
  EXPECT_EQ(0, read_int(scope, TRANS_SHOW_KEPT));
  EXPECT_EQ(0, read_int(scope, TRANS_SHOW_KEPT_COUNT));
  const auto expect_unread = [] {
    EXPECT_EQ(2, read_int(scope, TRANS_SHOW_UNREAD_COUNT));
    EXPECT_EQ("370", read_string(scope, TRANS_SHOW_UNREAD_AMOUNT));
    EXPECT_EQ(42, read_int(scope, TRANS_SHOW_UNREAD_ENDID));
  };
  expect_unread();
  gateway_says("ok");
  EXPECT_EQ(TRANS_ERR_KEPT_UNREAD, txn_reconcil(scope));
  EXPECT_EQ(1, transrec_count_files("SRV1", trans_files::asked));
  expect_unread();
  // Its records gone as stored sales, it stays shown until another day is
  // unread.
  EXPECT_EQ(0, txn_reconcil(scope));
  EXPECT_EQ(0, transrec_count_files("SRV1", trans_files::asked));
  expect_unread();
}

// An amount a page sees is money: the sum of a day's totals only when they
// are all of one currency, else empty.
TEST_F(TransReconTest, AmountsOfSeveralCurrenciesAreNoSum) {
  ASSERT_EQ(0, declare_string(scope, TRANS_SHOW_AMOUNT, "0", 24, 1024));
  ASSERT_EQ(0, declare_string(scope, TRANS_SHOW_KEPT_AMOUNT, "0", 24, 1024));
  set_storage({});
  authorised("01", "978", 250);
  authorised("03", "978", 100);
  EXPECT_EQ("350", read_string(scope, TRANS_SHOW_AMOUNT));
  authorised("01", "840", 5);
  EXPECT_EQ("", read_string(scope, TRANS_SHOW_AMOUNT));
  receive_fails = -1;
  EXPECT_EQ(HTTP_ERR_RECEIVE, txn_reconcil(scope));
  receive_fails = 0;
  EXPECT_EQ("", read_string(scope, TRANS_SHOW_KEPT_AMOUNT));
  EXPECT_EQ("0", read_string(scope, TRANS_SHOW_AMOUNT));
}

// A day's amount means one thing wherever a page sees it: what its sales
// took less what it paid back, decided by the first two characters of
// their type, as a total keeps them: a reversal ("02"), a refund ("20") or
// a deposit ("21") pays out. The current day, the day kept, the day unread
// (from its records, which keep the whole type), and the day taken.
TEST_F(TransReconTest, WhatADayPaysOutIsTakenOffItsAmount) {
  for (const char* name :
       {TRANS_SHOW_AMOUNT, TRANS_SHOW_KEPT_AMOUNT, TRANS_SHOW_UNREAD_AMOUNT, TRANS_SHOW_TAKEN_AMOUNT})
    ASSERT_EQ(0, declare_string(scope, name, "", 24, 1024)) << name;
  set_storage({});
  set_int("transaction.recon.txncount", 0);
  const struct {
    const char* type;
    int32_t amount;
  } sales[] = {{"01", 2500}, {"20", 300}, {"00", 40}, {"02", 1000}, {"200000", 7}, {"21", 100}, {"25", 9}};
  for (const auto& s : sales) {
    set_text("transaction.type", s.type);
    set_text("transaction.currency", "978");
    set_int("transaction.amount", s.amount);
    ASSERT_EQ(0, txn_confirm(scope, TXN_CONF_AUTHORIZED));
  }
  const char* const day = "1142";  // 2500 + 40 + 9 - 300 - 1000 - 7 - 100
  EXPECT_EQ(day, read_string(scope, TRANS_SHOW_AMOUNT));
  receive_fails = -1;
  EXPECT_EQ(HTTP_ERR_RECEIVE, txn_reconcil(scope));
  receive_fails = 0;
  EXPECT_EQ(day, read_string(scope, TRANS_SHOW_KEPT_AMOUNT));
  const Bytes doc = file("-SRV1.eod");
  put("-SRV1.eod", {0x03, 0x01, 0x04, 0x00, 0x00});
  txn_show_waiting(scope, "SRV1");
  EXPECT_EQ(day, read_string(scope, TRANS_SHOW_UNREAD_AMOUNT));
  put("-SRV1.eod", doc);
  gateway_says("ok");
  EXPECT_EQ(0, txn_reconcil(scope));
  EXPECT_EQ(day, read_string(scope, TRANS_SHOW_TAKEN_AMOUNT));
  // More paid back than taken.
  authorised("20", "978", 700);
  EXPECT_EQ("-700", read_string(scope, TRANS_SHOW_AMOUNT));
}

// Every one of the own files' names used, so that no sale can be stored,
// and a stored file the gateway keeps refusing: the day still goes, since
// an "ok" needs no names and a "failed" finds them as stored files are
// taken; then sales start again.
TEST_F(TransReconTest, OwnNamesFullAndAStoredFileRefusedStillLetTheDayGo) {
  for (const char* answer : {"ok", "failed"}) {
    SCOPED_TRACE(answer);
    std::filesystem::remove_all(trans_dir());
    std::filesystem::create_directory(trans_dir());
    std::vector<Bytes> full;
    while (TRANS_FILE_EMPTY + full.size() * TRANS_RECORD_MAX <= TRANS_ROTATE_ABOVE) full.push_back(record(7, 305));
    for (int nn = 1; nn <= 0xFF; ++nn) put(transrec_rotated("SRV1", nn), record_file({record(100 + nn)}, true));
    put("SRV1", record_file(full, false));
    put("_SRV1", record_file({record(1)}, true));
    ASSERT_EQ(0, TransRecInit());
    TransScrProps p;
    p.type = TRANS_STEP_NEW;
    VarlibValrefSet(&p.body.txnnew.type, VALREF_STRING, "01", 0);
    char uri[URL_MAX_LENGTH + 1] = {};
    set_int("transaction.amount", 250);
    ASSERT_EQ(TRANS_ERR_RECSTORE, TransRun(scope, &p, uri));
    static bool refuse_files = true;
    refuse_files = true;
    gateway_says(answer);
    peer().respond = [](const std::string& address, const Bytes& request) -> std::optional<Bytes> {
      if (address != TRANS_RECON_URI || !is_file(request)) return std::nullopt;
      return refuse_files ? reply_status(404) : file_taken();
    };
    EXPECT_EQ(0, txn_reconcil(scope));
    EXPECT_TRUE(has_file("_SRV1"));
    EXPECT_FALSE(has_file("SRV1"));
    expect_cleared();
    EXPECT_EQ(0, TransRun(scope, &p, uri));
    // Once the gateway takes the stored files, whatever the "failed" left
    // goes, and nothing is left.
    refuse_files = false;
    gateway_says("ok");
    peer().respond = [](const std::string& address, const Bytes& request) -> std::optional<Bytes> {
      if (address != TRANS_RECON_URI || !is_file(request)) return std::nullopt;
      return file_taken();
    };
    EXPECT_EQ(0, txn_reconcil(scope));
    if (std::string_view(answer) == "failed") {
      EXPECT_EQ(0, txn_reconcil(scope));
    }
    EXPECT_EQ(std::vector<std::string>{}, names());
  }
}

}  // namespace
