// A merchant's day against the in-process gateway: sales run step by step
// as transaction screens run them (new, submit, confirm), ends of day, and
// the power cut and brought back on the files as they are. The gateway
// keeps books as the test gateway does: each sale it approved, counted once
// by its id when a reconciliation or a record file reconciles it.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/trans/trans_tokens.h"
#include "platforms/terminal/filemngt/file_op_cut.h"
#include "tests/browser/trans/trans_fixture.h"
#include "tests/network/media/gateway/gateway_recon.h"
#include "utils/common/var_text_reader.h"

// The books, and what a gateway that reconciles documents would count
// twice: a reconciliation that names sales already reconciled, unless it is
// a document sent before, again byte for byte. A record file may carry
// sales already reconciled: the gateway tells them by their ids.
struct DayGateway {
  gateway::Books books;
  std::string log;
  std::vector<http_test::Bytes> documents;  // the reconciliations, in order
  std::vector<std::string> faults;
  std::map<std::string, http_test::Bytes> sent_in;  // the file each record was sent in
  // Set: every reconciliation is answered "failed", none reconciled.
  bool answer_failed = false;
  // How the gateway refuses a day it will not take, the books untouched.
  enum class Refusal { status_404, unreadable };
  Refusal refusal = Refusal::status_404;
  // How it refuses a record file: by its status, with a reply that is no
  // answer (the books untouched), or by taking it and never answering (the
  // books count it: it may be slow with a long file).
  enum class FileRefusal { status_404, unreadable, unanswered };
  FileRefusal file_refusal = FileRefusal::status_404;
  // The days it answered, each time it did: end id, count and answer.
  struct Answered {
    uint32_t endid = 0;
    uint32_t count = 0;
    std::string answer;
  };
  std::vector<Answered> answered;
  // How many of the next day documents, and of the next record files, it
  // refuses.
  int refuse_days = 0;
  int refuse_files = 0;
  int refused = 0;
  // The status byte of a refusal by status: 0x44 (404), 0x40 + n (40n).
  uint8_t refusal_status = 0x44;
  // How the answers to the next days it books are lost, each once: a 504
  // (a front end's time-out), its answer in a reply typed text/html, which
  // the terminal does not take, or no reply at all.
  enum class Lost { status_504, html, none };
  std::vector<Lost> lose_answers;
  // Called as each day document arrives, before it is answered: the
  // moment a power cut in the wait would leave.
  std::function<void()> on_day;
  // The message its approvals carry in "transaction.errormessage", with the
  // authorisation code "A1B2C3"; none when empty.
  std::string approval_message;

  static constexpr char kSales[] = "/vas/txn";

  // The document a post carries, behind its address and headers.
  static http_test::Bytes body_of(const http_test::Bytes& request) {
    const std::string address = http_test::GatewayPeer::address_of(request);
    const auto from = std::search(request.begin(), request.end(), address.begin(), address.end());
    const uint8_t header[] = {0x03, 0x01, 0x04, 0x00};
    const auto at = std::search(from, request.end(), std::begin(header), std::end(header));
    return http_test::Bytes(at, request.end());
  }

  std::optional<http_test::Bytes> answer(const std::string& address, const http_test::Bytes& request) {
    const http_test::Bytes body = body_of(request);
    if (address == kSales) {
      books.approve(body);
      return reply(approval());
    }
    if (address != TRANS_RECON_URI) return std::nullopt;
    const bool file = body.size() > 4 && body[4] == TRANS_FILE_ROOT;
    if (file) files_hold(body);
    if (!file && on_day) on_day();
    const bool again = std::find(documents.begin(), documents.end(), body) != documents.end();
    if (!file) documents.push_back(body);
    static const http_test::Bytes unreadable{0x03, 0x01, 0x04, 0x00, 0x03, 'm', 'o', 'v', 'e', 'd', 0x00};
    if (int& refuse = file ? refuse_files : refuse_days; refuse > 0) {
      --refuse;
      ++refused;
      if (file && file_refusal == FileRefusal::unanswered) {
        std::string lines;
        (void)books.reconcile(body, lines);
        log += lines;
        http_test::peer().answering = false;
        return std::nullopt;
      }
      const bool by_status = file ? file_refusal == FileRefusal::status_404 : refusal == Refusal::status_404;
      if (by_status) return http_test::Bytes{0x04, file ? uint8_t{0x44} : refusal_status};
      return reply(unreadable);
    }
    if (!file) answered.push_back({id_after(body, TRANS_ATTR_ENDID), id_after(body, TRANS_ATTR_TXNCOUNT), ""});
    if (!file && answer_failed) {
      answered.back().answer = "failed";
      return reply(gateway::recon_reply("failed"));
    }
    std::string lines;
    const auto answer = books.reconcile(body, lines);
    log += lines;
    if (!file) answered.back().answer = lines.find(" ok\n") != std::string::npos ? "ok" : "failed";
    if (!file && !again && lines.find("repeat ") != std::string::npos)
      faults.push_back("a new reconciliation counts sales again:\n" + lines);
    if (!answer) return std::nullopt;
    if (!file && !lose_answers.empty()) {
      const Lost lost = lose_answers.front();
      lose_answers.erase(lose_answers.begin());
      if (lost == Lost::status_504) return http_test::Bytes{0x04, 0x64};
      if (lost == Lost::html) return reply(*answer, "text/html");
      http_test::peer().answering = false;
      return std::nullopt;
    }
    return reply(*answer);
  }

  // The reply to a submit: approved, with the message when there is one.
  http_test::Bytes approval() const {
    http_test::Bytes out{0x03, 0x01, 0x04, 0x00, 0x6A, 0x6B, 0x03, '0', 0x00, 0x01, 0x6E};
    const auto field = [&out](std::string_view name, std::string_view value) {
      out.insert(out.end(), {BXML_TAG_ATTRS | cfgm_element_field, cfgm_attribute_name, 0x03});
      out.insert(out.end(), name.begin(), name.end());
      out.insert(out.end(), {0x00, cfgm_attribute_value, 0x03});
      out.insert(out.end(), value.begin(), value.end());
      out.insert(out.end(), {0x00, 0x01});
    };
    if (!approval_message.empty()) {
      field("transaction.authcode", "A1B2C3");
      field("transaction.errormessage", approval_message);
    }
    out.insert(out.end(), {0x01, 0x01});
    return out;
  }

  // The number a day's document gives its page 1 attribute, 0 when none.
  static uint32_t id_after(const http_test::Bytes& doc, uint8_t attribute) {
    const http_test::Bytes tag{0x00, 0x01, attribute, 0x03};
    const auto at = std::search(doc.begin(), doc.end(), tag.begin(), tag.end());
    if (at == doc.end()) return 0;
    return static_cast<uint32_t>(std::stoul(std::string(reinterpret_cast<const char*>(&*(at + 4)))));
  }

  // A record is sent again only in the same file, whole: a walk cut after
  // a file's post answered and before its removal.
  void files_hold(const http_test::Bytes& file) {
    const http_test::Bytes start{0x00, 0x01, 0x86, 0x00, 0x00, 0x17, 0x03};
    for (auto at = std::search(file.begin(), file.end(), start.begin(), start.end()); at != file.end();
         at = std::search(at + 1, file.end(), start.begin(), start.end())) {
      const std::string id(reinterpret_cast<const char*>(&*(at + 7)));
      const auto [known, added] = sent_in.emplace(id, file);
      if (!added && known->second != file) faults.push_back("record " + id + " sent in two files");
    }
  }

  static http_test::Bytes reply(const http_test::Bytes& body, std::string_view type = "text/xml") {
    http_test::Bytes out{0x04, 0x20, static_cast<uint8_t>(type.size() + 1)};
    out.insert(out.end(), type.begin(), type.end());
    out.push_back(0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }

  // The ids the books reconciled, each as often as it was (repeats apart).
  std::multiset<uint32_t> reconciled() const {
    std::multiset<uint32_t> out;
    for (std::size_t at = 0; (at = log.find("reconciled ", at)) != std::string::npos; at += 11)
      out.insert(static_cast<uint32_t>(std::stoul(log.substr(at + 11))));
    return out;
  }
};

// The power cut and brought back on the files as they are.
class TransPowerTest : public TransTest {
 protected:
  void SetUp() override {
    TransTest::SetUp();
    settings = common_set_var_text_reader(nullptr);
    common_set_var_text_reader(settings);
  }

  // The connection's settings, the test's rather than the store's, which a
  // power-on installs.
  static inline var_text_reader_fn settings = nullptr;

  static void empty_storage() {
    std::filesystem::remove_all(trans_dir());
    std::filesystem::create_directory(trans_dir());
  }
  // The power comes back: the list is read again from the files, and what
  // the RAM held of them (the stored files taken and not yet removed) is
  // gone.
  static void restart() {
    zuk::terminal::fileop_cut_clear();
    trans_glob().taken_files.clear();
    ASSERT_EQ(0, TransRecInit());
  }
  // The power comes back on the files as they are: the store and the
  // transactions start again from them.
  static void power_on() {
    VarlibClose();
    trans_glob().reset();
    zuk::terminal::fileop_cut_clear();
    zuk::sim::psy_file_reset();
    ASSERT_EQ(0, VarlibInit(0));
    common_set_var_text_reader(settings);
    declare_system_vars();
    scope = scope_of("SRV1");
    ASSERT_NE(nullptr, scope);
    ASSERT_EQ(0, TransInit());
  }
  // The store's and the transactions' files kept aside, and brought back
  // before a power-on.
  static void save_files() {
    namespace fs = std::filesystem;
    VarlibClose();
    trans_glob().reset();
    fs::remove_all(kSaved);
    fs::create_directory(kSaved);
    for (const char* dir : {"varlib", "trans"})
      fs::copy(dir, fs::path(kSaved) / dir, fs::copy_options::recursive);
  }
  static void restore_files() {
    namespace fs = std::filesystem;
    VarlibClose();
    trans_glob().reset();
    for (const char* dir : {"varlib", "trans"}) {
      fs::remove_all(dir);
      fs::copy(fs::path(kSaved) / dir, dir, fs::copy_options::recursive);
    }
    power_on();
  }
  static constexpr char kSaved[] = "saved";

  // Every record of the service's files, its own and those set apart as
  // asked for, each file opened as the terminal opens it (which mends a used
  // size that disagrees with its records); each file must read whole.
  static std::vector<Bytes> stored() {
    std::vector<Bytes> out;
    for (const std::string& name : names()) {
      const bool own = name == "SRV1" || (name.size() == 6 && name.rfind("SRV1", 0) == 0);
      const bool asked = name.rfind("_SRV1", 0) == 0 && name.find("bak") == std::string::npos &&
                         name.find("tmp") == std::string::npos;
      if (!own && !asked) continue;
      EXPECT_TRUE(transrec_used(transrec_path(name))) << name;
      const Bytes f = file(name);
      EXPECT_EQ(TRANS_FILE_SIZE, f.size()) << name;
      EXPECT_TRUE(used(f) >= TRANS_FILE_EMPTY && used(f) < TRANS_FILE_SIZE) << name;
      for (Bytes& r : records(f)) out.push_back(std::move(r));
    }
    return out;
  }
  static int count(const std::vector<Bytes>& all, const Bytes& r) {
    return static_cast<int>(std::count(all.begin(), all.end(), r));
  }
  static bool was_posted(const Bytes& r) {
    return std::any_of(
        http_test::peer().requests.begin(), http_test::peer().requests.end(),
        [&r](const Bytes& p) { return std::search(p.begin(), p.end(), r.begin(), r.end()) != p.end(); });
  }
};

class TransDayTest : public TransPowerTest {
 protected:
  void SetUp() override {
    TransPowerTest::SetUp();
    page() = Page{};
    for (const char* name : {TRANS_SHOW_TAKEN_COUNT, TRANS_SHOW_TAKEN_ENDID, TRANS_SHOW_KEPT_REFUSED, TRANS_SHOW_KEPT})
      ASSERT_EQ(0, declare_int(scope, name, 0, 24, 1024)) << name;
    for (const char* name : {TRANS_SHOW_TAKEN_AMOUNT, TRANS_SHOW_TAKEN_ANSWER})
      ASSERT_EQ(0, declare_string(scope, name, "", 24, 1024)) << name;
    gateway() = DayGateway{};
    http_test::peer().respond = [](const std::string& address, const Bytes& request) {
      expect_not_told_before(address, request);
      return gateway().answer(address, request);
    };
    set_text("transaction.currency", "978");
  }

  static DayGateway& gateway() {
    static DayGateway g;
    return g;
  }

  // One step of a transaction screen: its answer. A new step starts a
  // transaction of `kind` ("01" a sale, "20" a refund).
  static int step(uint8_t type, txn_conf_types status = TXN_CONF_AUTHORIZED, const char* kind = "01") {
    TransScrProps p;
    p.type = type;
    if (type == TRANS_STEP_NEW) VarlibValrefSet(&p.body.txnnew.type, VALREF_STRING, kind, 0);
    if (type == TRANS_STEP_SUBMIT) {
      VarlibValrefSet(&p.body.txnsubmit.tgt, VALREF_STRING, DayGateway::kSales, 0);
      p.body.txnsubmit.postvars.names = {"transaction.amount"};
    }
    if (type == TRANS_STEP_CONFIRM) p.body.txnconfirm = status;
    char uri[URL_MAX_LENGTH + 1] = {};
    return TransRun(scope, &p, uri);
  }
  // A sale (or a transaction of `kind`) of `amount` as its pages run it:
  // new, submit, and unless `confirmed` is false (the page left on
  // "Approved"), confirm. The id of the sale when every step answered 0,
  // else 0.
  static uint32_t sale(int32_t amount, bool confirmed = true, const char* kind = "01") {
    if (step(TRANS_STEP_NEW, TXN_CONF_AUTHORIZED, kind) != 0) return 0;
    const auto id = static_cast<uint32_t>(read_int(scope, "transaction.id"));
    set_int("transaction.amount", amount);
    if (step(TRANS_STEP_SUBMIT) != 0) return 0;
    if (!confirmed) return id;
    return step(TRANS_STEP_CONFIRM) == 0 ? id : 0;
  }
  // An end of day as a page runs it: the day taken read before it (one a
  // power-on or a sale finished) and after it.
  static int end_of_day() {
    page_reads();
    const int rc = step(TRANS_STEP_RECONCILE);
    page_reads();
    return rc;
  }

  // What a page that prints each day taken once keeps: the last end id it
  // read, and each day it read.
  struct Page {
    uint32_t last_endid = 0;
    std::vector<DayGateway::Answered> read;
  };
  static Page& page() {
    static Page p;
    return p;
  }
  static void page_reads() {
    expect_refused_only_if_not_taken();
    expect_told_days_gone();
    const auto endid = static_cast<uint32_t>(read_int(scope, TRANS_SHOW_TAKEN_ENDID));
    if (endid == 0 || endid == page().last_endid) return;
    page().last_endid = endid;
    page().read.push_back({endid, static_cast<uint32_t>(read_int(scope, TRANS_SHOW_TAKEN_COUNT)),
                           read_string(scope, TRANS_SHOW_TAKEN_ANSWER)});
  }
  static bool was_read(uint32_t endid) {
    return endid != 0 && std::any_of(page().read.begin(), page().read.end(),
                                     [endid](const DayGateway::Answered& r) { return r.endid == endid; });
  }
  // A day the page was told taken is never shown again as awaiting the
  // gateway, nor as today's.
  static void expect_told_days_gone() {
    if (const auto mark = txn_day_marked("SRV1"); mark && read_int(scope, TRANS_SHOW_KEPT) == 1)
      if (const auto doc = txn_day_read("SRV1", *mark); doc)
        if (const auto day = txn_recon_doc_read(*doc); day && was_read(day->endid))
          ADD_FAILURE() << "the day ending at " << day->endid << " told, then kept";
    const auto endid = static_cast<uint32_t>(read_int(scope, "transaction.recon.endid"));
    if (read_int(scope, "transaction.recon.txncount") != 0 && was_read(endid))
      ADD_FAILURE() << "the day ending at " << endid << " told, then still open";
  }
  // Nor is it posted again: the gateway would answer it again.
  static void expect_not_told_before(const std::string& address, const Bytes& request) {
    const Bytes body = DayGateway::body_of(request);
    if (address != TRANS_RECON_URI || (body.size() > 4 && body[4] == TRANS_FILE_ROOT)) return;
    if (const uint32_t endid = DayGateway::id_after(body, TRANS_ATTR_ENDID); was_read(endid))
      ADD_FAILURE() << "the day ending at " << endid << " told, then posted again";
  }
  // A day the page is told refused is one whose sales the books do not
  // hold: the gateway took none of them.
  static void expect_refused_only_if_not_taken() {
    if (read_int(scope, TRANS_SHOW_KEPT_REFUSED) != 1) return;
    const auto doc = txn_day_read("SRV1", txn_day_mark::kept);
    const auto day = doc ? txn_recon_doc_read(*doc) : std::nullopt;
    if (!day) return;
    for (const uint32_t id : gateway().reconciled())
      if (id >= day->startid && id <= day->endid)
        ADD_FAILURE() << "the day ending at " << day->endid << " told refused, its sale " << id << " taken";
  }
  // Every day with sales the gateway answered was read by the page with its
  // count, and with the answer it got the last time it was answered.
  static void expect_each_answered_day_read() {
    for (const DayGateway::Answered& a : gateway().answered) {
      if (a.endid == 0) continue;
      const auto it = std::find_if(page().read.begin(), page().read.end(),
                                   [&a](const DayGateway::Answered& r) { return r.endid == a.endid; });
      if (it == page().read.end()) {
        ADD_FAILURE() << "the day ending at " << a.endid << " was answered and never read";
        continue;
      }
      EXPECT_EQ(a.count, it->count) << a.endid;
    }
  }
};
