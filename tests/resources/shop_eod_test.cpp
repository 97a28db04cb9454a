// The shop's end of day: the totals reconciled with the gateway, which
// answers "failed" the first time and "ok" after, or as its books say; a
// send that fails keeps the day for the next.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <map>
#include <sstream>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "browser/cvbr/engine/cvbr_keys.h"
#include "platforms/terminal/filemngt/file_op_cut.h"
#include "platforms/simulator/simulation/printer_state.h"
#include "platforms/terminal/hmiopt/hmi_printer.h"
#include "tests/platforms/terminal/tls_fixture.h"
#include "browser/services/services.h"
#include "browser/trans/trans_rec.h"
#include "tests/resources/shop_fixture.h"
#include "utils/tracelog/tracelog_state.h"
#include "utils/common/byte_order.h"

namespace {

using shop::ShopTest;

using shop::kEodUri;

class ShopEndOfDay : public ShopTest {
 protected:
  void TearDown() override {
    (void)files_work_again();
    paper.on_print = nullptr;
    printer_fails(Printer::works);
    ShopTest::TearDown();
  }

  // The printer as a real one fails: out of paper from the start (which
  // it says when asked), out of paper half-way (it had paper as the print
  // began), any other fault, or the power cut while it prints.
  enum class Printer { works, no_paper, runs_out, fault, cut };
  struct PowerCut {};
  static void printer_fails(Printer how) {
    static const zuk::terminal::PrinterPlatform* real = nullptr;
    static zuk::terminal::PrinterPlatform failing{};
    static Printer mode = Printer::works;
    if (real == nullptr) {
      real = zuk::terminal::printer_platform_set(nullptr);
      zuk::terminal::printer_platform_set(real);
      failing = *real;
      failing.image_print_wait = [](std::uint32_t, const std::uint8_t*, std::uint32_t, std::uint32_t, std::int32_t,
                                    std::uint32_t) -> std::int16_t {
        if (mode == Printer::cut) throw PowerCut{};
        return mode == Printer::fault ? std::int16_t{-1} : PRN_ERR_OUT_OF_PAPER;
      };
      failing.control = [](const char* channel, prnControlReq_t* req, prnControlRes_t* res) -> std::int16_t {
        const std::int16_t rc = real->control(channel, req, res);
        if (rc == 0 && mode == Printer::no_paper && req->type == PRN_CTRL_STATUS_PAPER)
          res->res.paper = PRN_CTRL_PAPER_ABSENT;
        return rc;
      };
    }
    mode = how;
    zuk::terminal::printer_platform_set(how == Printer::works ? real : &failing);
  }

  static std::string eod_at(const char* screen) { return std::string(kEodUri) + "#" + screen; }
  // The end of day, from its page: the day's totals (`first`: the current
  // day's, or the day awaiting the gateway's first screen) shown until a
  // key, sent, printed, and the day taken shown until a key, with what is
  // left of the days; then the shop's start page. `shown_totals` sees the
  // `first` screen, `shown_taken` the taken day's.
  void end_of_day(const std::function<void()>& shown_totals = nullptr, const char* first = "today",
                  const std::function<void()>& shown_taken = nullptr) {
    bool totals_met = false, taken_met = false;
    follow(kEodUri, [&](const std::string& screen) {
      if (screen == shop::kStartMenu) return 0;
      if (screen == eod_at(first)) {
        totals_met = true;
        if (shown_totals) shown_totals();
      }
      if (is_taken_screen(screen)) {
        taken_met = true;
        if (shown_taken) shown_taken();
      }
      return e2e::key('1');
    });
    EXPECT_TRUE(totals_met) << "no " << first;
    EXPECT_TRUE(taken_met) << "no day taken shown";
    EXPECT_EQ(text("cvbr.current_uri"), shop::kStartMenu);
  }
  // The screens that show the day taken: without a note, or with one.
  static bool is_taken_screen(const std::string& screen) {
    return screen == eod_at("taken_plain") || screen == eod_at("taken_noted");
  }

  // A blank terminal initialised by a gateway that answers the end of day
  // from its books of the sales it approved.
  void start_gateway_with_books() {
    gateway_.reset();
    start_gateway("blank", {"--reconcile", "/vas/txn"});
    initialise_blank_terminal();
  }
  // A blank terminal initialised by a gateway that refuses the first day
  // it is sent (by its status) and holds each answer half a second; with
  // `then_500`, it answers the second with status 500.
  void start_gateway_refusing_a_day(bool then_500 = false) {
    gateway_.reset();
    std::vector<std::string> args{"--reconcile", "/vas/txn", "--delay-post", "/vas/reconciliation", "500",
                                  "--refuse-post", "/vas/reconciliation", "1", "days"};
    if (then_500) args.insert(args.end(), {"--refuse-post", "/vas/reconciliation", "1", "500", "days"});
    start_gateway("blank", args);
    initialise_blank_terminal();
  }
  // An end of day that leaves its day awaiting the gateway: refused by it,
  // or, with `stop`, sent and STOP pressed while the gateway holds the
  // answer. Whether STOP was pressed.
  bool leave_the_day_kept(bool stop) {
    const int key = raw_key(CVBR_KEY_STOP);
    const std::size_t posted = posts_to("/vas/reconciliation");
    bool pressed = false;
    paper.during_select = [&] {
      if (!stop || pressed || posts_to("/vas/reconciliation") == posted) return;
      pressed = true;
      sim_key_pressed(0, key);
    };
    follow(kEodUri, [](const std::string& screen) { return screen == shop::kStartMenu ? 0 : e2e::key('1'); });
    paper.during_select = nullptr;
    return pressed;
  }

  // A day the gateway took, as the shop showed it once its slip was done:
  // its count, amount in cents and the slip's heading.
  struct Slip {
    std::int32_t count = 0;
    std::string amount;
    std::string head;
    bool operator==(const Slip&) const = default;
  };
  Slip slip_shown() const {
    return {shop_int("transaction.recon.taken.txncount"), shop_text("transaction.recon.taken.amount"),
            shop_text("shop.slip_head")};
  }
  // The slips the page owes now, oldest first: each prints once the paper
  // allows, at the next start or after the next day taken. Their amounts
  // as the day's ("1068"), not as money ("10.68").
  std::vector<Slip> slips_owed() const {
    std::vector<Slip> out;
    for (std::int32_t i = 1; i <= shop_int("shopowed"); ++i) {
      const std::string slot = "shop.owe" + std::to_string(i) + "_";
      std::string cents = shop_text((slot + "amount").c_str());
      std::erase(cents, '.');
      cents.erase(0, std::min(cents.find_first_not_of('0'), cents.size() - 1));
      out.push_back({shop_int((slot + "count").c_str()), cents, ""});
    }
    return out;
  }

  // An end of day whose power is cut at its `n`th changing file call once
  // its totals are on their way: it stops at the next screen that waits for
  // a key, wherever the cut left the browser (`met` sees each screen met),
  // and the terminal is switched on again, its crash notice answered. Whether
  // the cut came. The count starts at the first wait on the network once
  // the day's document for its post is on the disk (or the gateway has the
  // post): the wait for the answer always comes after, however soon the
  // gateway's log names the post, so that every cut from the answer's mark
  // on is reached. With `calls`, uncut: the file each changing call from
  // there on touches, as the file wrappers trace them, goes to `calls`.
  bool end_of_day_cut_after(int n, const std::function<void(const std::string&)>& met,
                            std::vector<std::string>* calls = nullptr) {
    const std::size_t posted = posts_to("/vas/reconciliation");
    const auto posting = [&] {
      if (posts_to("/vas/reconciliation") != posted) return true;
      if (!e2e::fs::exists(root_ / "trans")) return false;
      for (const auto& entry : e2e::fs::directory_iterator(root_ / "trans")) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("_") && name.ends_with(".eod")) return true;
      }
      return false;
    };
    bool armed = false;
    paper.during_select = [&] {
      if (armed || !posting()) return;
      armed = true;
      if (calls == nullptr) {
        zuk::terminal::fileop_cut_after(n);
      } else {
        zuk::terminal::fileop_cut_clear();
        traced_calls().clear();
        trace_calls(true);
      }
    };
    follow(kEodUri, [&](const std::string& screen) {
      met(screen);
      return screen == eod_at("today") ? e2e::key('1') : 0;
    });
    paper.during_select = nullptr;
    if (calls != nullptr) {
      trace_calls(false);
      calls->assign(static_cast<std::size_t>(zuk::terminal::fileop_changes()), std::string());
      // A call is on the file its wrapper's trace named last before it (a
      // write, untraced, on the one its opening named).
      for (const auto& [at, file] : traced_calls())
        for (std::size_t k = static_cast<std::size_t>(at); k < calls->size(); ++k) (*calls)[k] = file;
    }
    return power_back_after_cut();
  }
  // The file wrappers' traces, each with the count of changing calls made
  // before it, recorded between trace_calls(true) and trace_calls(false).
  static std::vector<std::pair<int, std::string>>& traced_calls() {
    static std::vector<std::pair<int, std::string>> lines;
    return lines;
  }
  static void trace_calls(bool on) {
    static void (*real)(const char*, std::size_t) = nullptr;
    if (!on) {
      if (real != nullptr) tracelog().stream = real;
      real = nullptr;
      return;
    }
    real = tracelog().stream;
    tracelog().stream = [](const char* line, std::size_t size) {
      real(line, size);
      const std::string_view text(line, size);
      const auto file = text.find(" file c:/");
      if (text.find(" PFWRAP ") == std::string_view::npos || file == std::string_view::npos) return;
      const std::string_view rest = text.substr(file + 6);
      traced_calls().emplace_back(zuk::terminal::fileop_changes(), std::string(rest.substr(0, rest.find_first_of(" \n"))));
    };
  }
  // Of the changing calls on `calls`, those whose cut may change what the
  // page is shown, and one past the last: every one up to the last on the
  // days' files (the answer read and acted on), and after it every one on
  // the page's own saved variables; of a save of any other variables (the
  // browser's as each screen opens, the transaction data), which repeat one
  // pattern, its first and last call; none on other files.
  static std::vector<int> telling_calls(const std::vector<std::string>& calls) {
    const auto id = ServiceGetId(shop::kService);
    const std::string own = std::string("c:/varlib/xn000") + (id ? *id : "");
    const auto base = [](std::string file) {
      for (const char* suffix : {"tmp", "bak"})
        if (file.ends_with(suffix)) file.resize(file.size() - 3);
      return file;
    };
    std::size_t acted = 0;
    for (std::size_t k = 0; k < calls.size(); ++k)
      if (calls[k].starts_with("c:/trans/")) acted = k;
    std::vector<int> points;
    for (std::size_t k = 0; k < calls.size(); ++k) {
      const std::string file = base(calls[k]);
      const bool edge = k == 0 || k + 1 == calls.size() || base(calls[k - 1]) != file || base(calls[k + 1]) != file;
      if (k <= acted || file == own || (file.starts_with("c:/varlib/") && edge)) points.push_back(static_cast<int>(k));
    }
    points.push_back(static_cast<int>(calls.size()));
    return points;
  }
  // The power back after a run that may have been cut: switched on again,
  // the crash notice of a run the cut kept from ending answered. Whether
  // the cut came.
  bool power_back_after_cut() {
    const bool cut = zuk::terminal::fileop_cut_happened();
    zuk::terminal::fileop_cut_clear();
    const bool noticed = e2e::fs::exists(root_ / "isrunning");
    power_cycle_terminal();
    if (noticed)
      run(shop::kStartUri, {{"emb://embedded.tml#notice", nullptr, e2e::key('1')}, {"emb://embedded.tml#main", nullptr, 0}});
    return cut;
  }

  // Ends of day until the terminal holds nothing of any day: each slip done
  // goes to `slips`; the screens met to `met`, and to `seen` as they are
  // met.
  void end_days_until_clean(std::vector<Slip>& slips, std::vector<std::string>* met = nullptr,
                            const std::function<void(const std::string&)>& seen = nullptr) {
    for (int round = 0; round < 6; ++round) {
      follow(kEodUri, [&](const std::string& screen) {
        if (met != nullptr) met->push_back(screen);
        if (seen) seen(screen);
        // A day told at the start (answered after a cut) is owed its slip
        // there; any other at the screen that shows it taken.
        if (is_taken_screen(screen) || screen == eod_at("untold")) slips.push_back(slip_shown());
        if (screen == shop::kStartMenu) return 0;
        return e2e::key('1');
      });
      if (totals() == Totals{} && shop_int("transaction.recon.kept") == 0 &&
          shop_int("transaction.recon.stored") == 0 && record_files().empty())
        return;
    }
    ADD_FAILURE() << "the days are not all taken";
  }
  // Every day the gateway's books took with sales (from the `from`th byte
  // of its log on), by its range: its count and amount.
  std::map<std::string, std::pair<std::int32_t, std::string>> days_taken(std::size_t from = 0) const {
    std::map<std::string, std::pair<std::int32_t, std::string>> out;
    std::istringstream log(gateway_log().substr(from));
    for (std::string line; std::getline(log, line);) {
      std::istringstream words(line);
      std::string what, range, answer;
      std::int32_t count = 0;
      std::string amount;
      if (!(words >> what >> range >> count >> amount >> answer) || what != "reconciliation" || count == 0)
        continue;
      out[range] = {count, amount};
    }
    return out;
  }
  // Each day taken with sales reached a slip with its count and amount, and
  // no slip says 0 for a day with sales.
  void expect_each_day_slipped(const std::vector<Slip>& slips) const {
    for (const auto& [range, day] : days_taken()) {
      const bool slipped = std::any_of(slips.begin(), slips.end(), [&day = day](const Slip& s) {
        return s.count == day.first && s.amount == day.second;
      });
      EXPECT_TRUE(slipped) << "day " << range << " (" << day.first << " sales, " << day.second << ") has no slip";
    }
  }

  // The shop's stored transaction record files, of every set (its own, a
  // day set apart, stored sales asked for), their backups and the days'
  // documents aside.
  std::vector<e2e::fs::path> record_files() const {
    std::vector<e2e::fs::path> out;
    if (!e2e::fs::exists(root_ / "trans")) return out;
    for (const auto& entry : e2e::fs::recursive_directory_iterator(root_ / "trans")) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && !name.ends_with("bak") && name.find('.') == std::string::npos)
        out.push_back(entry.path());
    }
    return out;
  }
  // What a record file holds of the document it is sent as: from its header
  // up to its used size (its first four bytes), its records whole.
  static std::string record_document(const e2e::fs::path& file) {
    const std::string bytes = e2e::fs::exists(file) ? read_file(file) : std::string();
    if (bytes.size() < 4) return {};
    const std::uint32_t used = zuk::le::read32(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), 4));
    return used > 4 && used <= bytes.size() ? bytes.substr(4, used - 4) : std::string();
  }
  static std::string read_file(const e2e::fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // A sale the gateway approves and the terminal never confirms (its page
  // left before the confirm), then told on the start page: the books hold
  // a sale the terminal's totals lack, so the gateway answers "failed".
  void leave_a_sale_open() {
    const std::string left_open = "Shop:///vas/shop/left_open.tml";
    run(left_open.c_str(), {{left_open + "#posted", nullptr, e2e::key('1')},
                            {std::string(shop::kStartUri) + "#interrupted", nullptr, e2e::key('1')},
                            {shop::kStartMenu, nullptr, 0}});
  }

  // Faults of the gateway's books that a gateway reconciling documents
  // would count twice: a sale named again ("repeat") by a reconciliation
  // whose range is not the one that first reconciled it (a day sent again
  // only as it was names the same range; a record file may name any).
  std::vector<std::string> counted_twice() const {
    const std::string log = gateway_log();
    std::vector<std::string> faults;
    std::map<std::string, std::string> first_range;  // sale -> the range that reconciled it, "" for a file
    std::string range;                                // of the reconciliation being logged, "" for a file
    for (std::size_t at = 0; at < log.size();) {
      const std::size_t eol = log.find('\n', at);
      const std::string line = log.substr(at, eol == std::string::npos ? std::string::npos : eol - at);
      std::istringstream words(line);
      std::string what, a, b;
      words >> what >> a >> b;
      if (what == "reconciliation") {
        range = a;
      } else if (what == "reconciled") {
        first_range[a] = range;
      } else if (what == "repeat") {
        if (!range.empty() && first_range[a] != range) faults.push_back("sale " + a + " again in " + range);
      } else if (what == "refused") {
        range.clear();  // a post the gateway would not take: nothing counted
      } else {
        // A payload: "<what> [uri] <size> <bytes>", the bytes skipped whole.
        range.clear();
        const std::string size = what == "post" ? b : a;
        const std::size_t bytes = size.empty() ? 0 : std::stoul(size);
        const std::size_t header = line.find(' ' + size + ' ');
        if (header != std::string::npos) {
          at += header + size.size() + 2 + bytes + 1;
          continue;
        }
      }
      if (eol == std::string::npos) break;
      at = eol + 1;
    }
    return faults;
  }

  // The shop's page state, as the end of day leaves it: `owed` slips owed
  // (the `i`th with i sales of EUR i*11.11), and a day taken that the page
  // has not told (answered after a cut before its screen): 1 sale of EUR
  // 17.05.
  static void slips_owed_and_a_day_untold(std::int32_t owed) {
    tml_scope* scope = shop_scope();
    ASSERT_NE(scope, nullptr);
    const auto number = [&](const std::string& name, std::int32_t value) {
      ASSERT_GE(VarlibWrite(scope, name.c_str(), &value), 0) << name;
    };
    const auto words = [&](const std::string& name, const std::string& value) {
      ASSERT_EQ(cvbr_var_set_text(scope, name.c_str(), value.c_str()), 0) << name;
    };
    for (std::int32_t i = 1; i <= 4; ++i) {
      const std::string slot = "shop.owe" + std::to_string(i) + "_";
      const bool used = i <= owed;
      number(slot + "end", used ? i : 0);
      number(slot + "count", used ? i : 0);
      words(slot + "amount", used ? std::to_string(i * 11) + "." + std::to_string(i * 11) : "");
      words(slot + "answer", used ? "ok" : "");
      number(slot + "started", 0);
      number(slot + "sent", 0);
    }
    number("shopowed", owed);
    number("shop.slip_seen", 4);
    number("transaction.recon.taken.endid", 5);
    number("transaction.recon.taken.txncount", 1);
    words("transaction.recon.taken.amount", "1705");
    words("transaction.recon.taken.answer", "ok");
    number("transaction.recon.stored.sent", 0);
    number("transaction.recon.stored", 0);
    number("transaction.recon.kept", 0);
  }

  // The document of the day awaiting the gateway made unreadable, as a
  // disk that lost it leaves it: its records are all the terminal has of
  // the day.
  void spoil_the_kept_document() const {
    for (const auto& entry : e2e::fs::directory_iterator(root_ / "trans")) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("-") && name.ends_with(".eod")) {
        write_host(entry.path(), std::string("\x03\x01\x04\x00\x00", 5));
        return;
      }
    }
    ADD_FAILURE() << "no day awaiting the gateway";
  }

  // Every changing file call refused from the answer's mark on (the first
  // call of the rename of the day's document, "_<id>.eod" or, for a day
  // awaiting the gateway, "-<id>.eod", to ".eok" or ".efa", told by the
  // file wrappers' trace) until the step that read the answer returns (told
  // by its trace), as a disk that fails for one end of day; the files work
  // again after. Armed at a call, not at a moment, so that however soon the
  // answer comes it is met. Whether the step met the refusal.
  void refuse_files_while_the_step_runs() {
    static void (*real)(const char*, std::size_t) = nullptr;
    static bool armed = false;
    real = tracelog().stream;
    refusal_met() = false;
    armed = false;
    tracelog().stream = [](const char* line, std::size_t size) {
      real(line, size);
      const std::string_view text(line, size);
      if (!armed && text.find(" Renaming file c:/trans/") != std::string_view::npos &&
          text.find(".eod into ") != std::string_view::npos &&
          (text.find(".eok") != std::string_view::npos || text.find(".efa") != std::string_view::npos)) {
        armed = true;
        zuk::terminal::fileop_cut_after(0);
        return;
      }
      if (text.find("Transaction step failed") == std::string_view::npos) return;
      refusal_met() = refusal_met() || zuk::terminal::fileop_cut_happened();
      zuk::terminal::fileop_cut_clear();
    };
    restore_files_ = [] {
      tracelog().stream = real;
      zuk::terminal::fileop_cut_clear();
    };
  }
  // The changing file call that the file wrappers trace as `call` (the
  // line ends there: "Renaming file c:/trans/0001 into c:/trans/-0001")
  // refused the first time it comes, and the `calls` - 1 calls right after
  // it too, as a disk that refuses for a moment; every call works after.
  // Armed at the call, not at a moment. Whether it came: files_work_again().
  // Set after record_slips, whose trace watch then stays.
  void refuse_the_call(const std::string& call, int calls = 1) {
    static void (*real)(const char*, std::size_t) = nullptr;
    static std::string wanted;
    static int refused = 1;
    real = tracelog().stream;
    wanted = call;
    refused = calls;
    refusal_met() = false;
    tracelog().stream = [](const char* line, std::size_t size) {
      real(line, size);
      const std::string_view text(line, size);
      const auto at = text.find(wanted);
      if (refusal_met() || at == std::string_view::npos) return;
      const std::string_view after = text.substr(at + wanted.size());
      if (!after.empty() && after.find_first_not_of("\r\n") == 0) return;  // a longer name
      refusal_met() = true;
      zuk::terminal::fileop_fail_after(0, refused);
    };
    restore_files_ = [] {
      tracelog().stream = real;
      zuk::terminal::fileop_cut_clear();
    };
  }
  bool files_work_again() {
    paper.during_select = nullptr;
    if (restore_files_) restore_files_();
    restore_files_ = nullptr;
    return refusal_met();
  }
  static bool& refusal_met() {
    static bool met = false;
    return met;
  }
  std::function<void()> restore_files_;

  // A slip of the end of day as its print began: its slot's count and
  // amount, its heading, the count of slips owed then, its answer ("ok";
  // disputed, "sent" all its sales went, "left" some still to send,
  // "theirs") and the stored sales it says went first.
  struct Printed {
    std::int32_t count = 0, owed = 0;
    std::string amount, head, answer;
    std::int32_t sent = 0;
  };
  // Each slip of the end of day goes to `printed` as its print begins; a
  // run that prints more than `most` is stopped there, as a loop.
  void record_slips(std::vector<Printed>& printed, std::size_t most = 12) {
    watch_traces();
    paper.on_print = [&printed, most, last = -1]() mutable {
      if (screens_entered() == last || !text("cvbr.current_uri").starts_with(eod_at("slip"))) return;
      last = screens_entered();
      printed.push_back({shop_int("shop.owe1_count"), shop_int("shopowed"), shop_text("shop.owe1_amount"),
                         shop_text("shop.slip_head"), shop_text("shop.owe1_answer"), shop_int("shop.owe1_sent")});
      if (printed.size() > most) throw e2e::RunStopped{};
    };
  }
  // The end of day from the shop's start page (the fourth line of its
  // menu), a key on each screen but STOP where a slip failed without paper,
  // until the start page again, `times` times in one run of the browser:
  // the screens that waited for a key go to `met`, and to `seen` as they
  // are met, at most `most` of them; none once the power is cut.
  void end_of_day_from_the_menu(std::vector<std::string>& met,
                                const std::function<void(const std::string&)>& seen = nullptr,
                                std::size_t most = 30, int times = 1) {
    const int down = raw_key(CVBR_KEY_DOWN), enter = raw_key(CVBR_KEY_ENTER), stop = raw_key(CVBR_KEY_STOP);
    int keys = 0;
    follow(shop::kStartUri, [&](const std::string& screen) {
      if (page_saves().cut_met()) return 0;  // the power is gone
      met.push_back(screen);
      if (seen) seen(screen);
      if (met.size() > most) return 0;
      if (screen == shop::kStartMenu) return keys == 4 * times ? 0 : ++keys % 4 == 0 ? enter : down;
      return screen == eod_at("slip_failed") && !zuk::sim::printer_has_paper() ? stop : e2e::key('1');
    });
  }

  // One save of the shop's own variables refused in an end of day, at each
  // of its saves in turn, the paper loaded or out: a day sent earlier
  // without paper is owed its slip (printed at the start, with paper) and a
  // sale waits to be sent. The refused values stay in memory, and the next
  // save keeps them; with `cut`, the power is cut at that next save
  // instead, which loses them. Then, the paper loaded and the files
  // working, a sale and ends of day until the terminal holds nothing. Every
  // screen is the shop's (never the browser's error page), the slips owed
  // never fewer than none, no run loops, no slip prints an empty slot,
  // "printer fault" is never said and "paper" only without it; each sale
  // is reconciled once, each day shown taken at most once and printed once
  // but for copies, a copy only of a slip whose print began before (none
  // without the cut); uncut, each day is shown taken once. Uncut, the same
  // follows one save of the terminal's own variables refused (each screen
  // change saves them with the page's), at each screen that saves none of
  // the page's.
  void refuse_each_save_of_an_end_of_day(bool paper_loaded, bool cut) {
    start_gateway_with_books();
    struct Day {
      const char* cents;
      const char* money;
      std::int32_t id = 0;
    };
    Day days[] = {{"1234", "12.34"}, {"700", "7.00"}, {"500", "5.00"}};
    sell(days[0].cents);
    days[0].id = shop_int("transaction.id");
    zuk::sim::printer_set_paper(false);
    std::vector<std::string> met;
    end_of_day_from_the_menu(met);
    ASSERT_EQ(shop_int("shopowed"), 1);
    zuk::sim::printer_set_paper(true);
    sell(days[1].cents);
    days[1].id = shop_int("transaction.id");
    const e2e::fs::path disk = root_.string() + "-saves";
    save_disk(disk);
    // The first save after a power-on (the transactions' variables, shown
    // anew) comes at the start page's first screen, a save of that page:
    // each walk here begins on its menu.
    const auto on_the_menu = [&] {
      restore_disk(disk);
      run(shop::kStartUri, {{shop::kStartMenu, nullptr, 0}});
      zuk::sim::printer_set_paper(paper_loaded);
    };
    // The saves of one end of day, the terminal's too or not.
    const auto saves_of_an_end_of_day = [&](bool terminals_too) {
      on_the_menu();
      count_page_saves(0, 0, terminals_too);
      met.clear();
      end_of_day_from_the_menu(met);
      const std::vector<std::string> saves = page_saves().screens;
      (void)page_saves_done();
      return saves;
    };
    const std::vector<std::string> saves = saves_of_an_end_of_day(false);
    if (paper_loaded) {
      // The slip owed (as the end of day starts), then the day's.
      EXPECT_EQ(std::count(saves.begin(), saves.end(), eod_at("printed")), 2)
          << ::testing::PrintToString(saves);
    } else {
      EXPECT_EQ(std::count(saves.begin(), saves.end(), eod_at("owe")), 1) << ::testing::PrintToString(saves);
    }
    // An amount in cents as the slips print it.
    const auto money = [](std::string cents) {
      cents.insert(0, 3 - std::min<std::size_t>(cents.size(), 3), '0');
      return cents.insert(cents.size() - 2, ".");
    };
    // Each save to refuse: its number, whether the terminal's count, where.
    struct Refused {
      int k;
      bool terminals_too;
      std::string screen;
    };
    std::vector<Refused> walk;
    for (int k = 1; k <= static_cast<int>(saves.size()); ++k) walk.push_back({k, false, saves[k - 1]});
    if (!cut) {
      const std::vector<std::string> all = saves_of_an_end_of_day(true);
      EXPECT_NE(std::find(all.begin(), all.end(), eod_at("answered")), all.end()) << ::testing::PrintToString(all);
      // A screen whose page's save is refused above fails alike.
      for (auto at = all.begin(); at != all.end(); ++at)
        if (std::find(saves.begin(), saves.end(), *at) == saves.end())
          walk.push_back({static_cast<int>(at - all.begin()) + 1, true, *at});
    }
    for (const auto& [k, terminals_too, where] : walk) {
      SCOPED_TRACE(testing::Message() << "save " << k << (terminals_too ? " (the terminal's too)" : "")
                                      << " refused, at " << where);
      on_the_menu();
      const std::size_t log_from = gateway_log().size();
      std::vector<Printed> printed;
      record_slips(printed);
      std::vector<Slip> told;
      std::set<std::string> faults;
      bool with_paper = paper_loaded;
      const auto judge = [&](const std::string& screen) {
        if (!the_shops(screen)) faults.insert("shown: " + screen);
        if (shop_int("shopowed") < 0) faults.insert("slips owed below none at " + screen);
        if (is_taken_screen(screen) || screen == eod_at("untold")) told.push_back(slip_shown());
        if (screen == eod_at("slip_failed") || screen == eod_at("paper_out") ||
            screen == eod_at("left_do_shown")) {
          const std::string words = shop_text("shop.paper_words") + " " + shop_text("shop.left_do");
          const bool fault = words.find("printer fault") != std::string::npos;
          if (fault || (with_paper && words.find("paper") != std::string::npos))
            faults.insert(screen + ": " + words);
        }
      };
      count_page_saves(k, cut ? k + 1 : 0, terminals_too);
      met.clear();
      end_of_day_from_the_menu(met, judge);
      const bool cut_met = page_saves().cut_met();
      EXPECT_TRUE(page_saves_done());
      if (cut_met) {
        (void)power_back_after_cut();
        watch_traces();
      } else {
        EXPECT_EQ(met.back(), shop::kStartMenu) << ::testing::PrintToString(met);
      }
      EXPECT_LE(met.size(), 30u) << ::testing::PrintToString(met);
      // Then with paper: the next day goes, and the slips owed print.
      with_paper = true;
      zuk::sim::printer_set_paper(true);
      sell(days[2].cents);
      days[2].id = shop_int("transaction.id");
      std::vector<Slip> slips;
      end_days_until_clean(slips, nullptr, judge);
      paper.on_print = nullptr;
      EXPECT_EQ(faults, std::set<std::string>{});
      // The days the gateway took here, and the one taken before the walk,
      // owed its slip (shown taken then).
      std::vector<Slip> taken{{1, days[0].cents, "before"}};
      for (const auto& [range, day] : days_taken(log_from)) taken.push_back({day.first, day.second, range});
      EXPECT_GE(taken.size(), 2u);
      for (const Slip& day : taken) {
        SCOPED_TRACE("day of " + day.amount + " (" + day.head + ")");
        const auto times_shown = std::count_if(told.begin(), told.end(), [&](const Slip& t) {
          return t.count == day.count && t.amount == day.amount;
        });
        const bool before = day.head == "before";
        if (cut) {
          EXPECT_LE(times_shown, before ? 0 : 1);
        } else {
          EXPECT_EQ(times_shown, before ? 0 : 1);
        }
        std::size_t originals = 0;
        bool began = false;
        for (const Printed& p : printed) {
          if (p.amount != money(day.amount) || p.count != day.count) continue;
          if (p.head == "End of day - COPY") {
            EXPECT_TRUE(cut && began) << "printed as a copy first";
          } else {
            ++originals;
          }
          began = true;
        }
        EXPECT_EQ(originals, 1u);
      }
      for (const Printed& p : printed) {
        EXPECT_GE(p.owed, 1) << p.amount;
        EXPECT_GE(p.count, 1) << p.amount;
      }
      for (const Day& day : days)
        EXPECT_EQ(times_named(day.id, log_from), &day == days ? 0u : 1u) << day.id << gateway_log();
      if (HasFailure()) break;
    }
    e2e::fs::remove_all(disk);
  }

  // An end of day from its page, a key on each screen until the shop's
  // start page: the screens that waited for it, in order (at most 20); what
  // the day's screen said of stored sales in `more`, the note of the day
  // taken in `note`.
  std::vector<std::string> end_of_day_told(std::string& more, std::string& note) {
    std::vector<std::string> met;
    follow(kEodUri, [&](const std::string& screen) {
      met.push_back(screen);
      if (screen == eod_at("today")) more = shop_text("shop.eod_more");
      if (is_taken_screen(screen)) note = shop_text("shop.taken_note");
      return screen == shop::kStartMenu || met.size() > 20 ? 0 : e2e::key('1');
    });
    return met;
  }

  // The next end of day, a key on each screen: its day's screen says `more`
  // of stored sales and the day taken the note `note`; no stored sales are
  // told not taken, its one slip says that `sent` stored sales went first,
  // no stored sales nor record files are left, and each sale of `sold` is
  // reconciled once, none twice.
  void the_next_end_of_day_tells(const std::string& more, const std::string& note, std::int32_t sent,
                                 const std::vector<std::int32_t>& sold) {
    std::vector<Printed> printed;
    record_slips(printed);
    std::string more_said, note_said;
    const std::vector<std::string> met = end_of_day_told(more_said, note_said);
    paper.on_print = nullptr;
    EXPECT_EQ(more_said, more);
    EXPECT_EQ(note_said, note);
    EXPECT_EQ(std::count(met.begin(), met.end(), eod_at("left_stored")), 0) << ::testing::PrintToString(met);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].sent, sent);
    EXPECT_EQ(shop_int("transaction.recon.stored"), 0);
    EXPECT_TRUE(record_files().empty());
    for (const std::int32_t id : sold) EXPECT_EQ(times_reconciled(id), 1u) << id << gateway_log();
    EXPECT_EQ(counted_twice(), std::vector<std::string>{}) << gateway_log();
  }

  // How often the gateway's books name the sale `id` reconciled.
  std::size_t times_reconciled(std::int32_t id) const {
    const std::string log = gateway_log(), line = "\nreconciled " + std::to_string(id) + " ";
    std::size_t n = 0;
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  }
  // How often the gateway's log names the sale `id` reconciled or sent
  // again (a repeat) from its `from`th byte on.
  std::size_t times_named(std::int32_t id, std::size_t from) const {
    const std::string log = gateway_log().substr(from);
    std::size_t n = 0;
    for (const std::string& line : {"\nreconciled " + std::to_string(id) + " ", "\nrepeat " + std::to_string(id) + "\n"})
      for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  }
};

// On "failed" the totals are posted, then each stored record file, which
// then goes; on "ok" the files go unsent. Either way the totals start again.
TEST_F(ShopEndOfDay, TheTotalsAreReconciledAndTheRecordsSentOnlyWhenTheGatewaySaysFailed) {
  initialise_blank_terminal();
  sell("1234");
  ASSERT_EQ(totals(), (Totals{1, 1234}));
  const auto files = record_files();
  ASSERT_EQ(files.size(), 1u);
  const std::string document = record_document(files[0]);
  ASSERT_FALSE(document.empty());

  end_of_day();  // "failed"
  EXPECT_EQ(posts_to("/vas/reconciliation"), 2u) << gateway_log();  // the totals, the one file
  EXPECT_NE(gateway_log().find(document), std::string::npos);
  EXPECT_TRUE(record_files().empty());
  EXPECT_EQ(totals(), Totals{});
  EXPECT_EQ(shop_int("transaction.recon.txncount"), 0);

  sell("500");
  ASSERT_EQ(totals(), (Totals{1, 500}));
  end_of_day();  // "ok"
  EXPECT_EQ(posts_to("/vas/reconciliation"), 3u) << gateway_log();  // the totals alone
  EXPECT_TRUE(record_files().empty());
  EXPECT_EQ(totals(), Totals{});
  EXPECT_EQ(shop_int("transaction.recon.txncount"), 0);
}

// The end of day shows the terminal's count and amount of the day and,
// once the gateway has taken it, prints and shows those of the day it
// took; each stored transaction carries the date of its sale.
TEST_F(ShopEndOfDay, TheDaysTotalsAreShownAndPrintedAndTheRecordsDated) {
  // The gateway's books take the day as the terminal counts it.
  start_gateway_with_books();
  const std::time_t before = std::time(nullptr);
  sell("1234");
  sell("500");
  const std::time_t after = std::time(nullptr);
  EXPECT_EQ(shop_int("transaction.recon.txncount"), 2);
  EXPECT_EQ(shop_text("transaction.recon.amount"), "1734");
  // The record file holds both sales, each with the date of the day it was
  // made (the terminal's clock, in local time or GMT).
  const auto files = record_files();
  ASSERT_EQ(files.size(), 1u);
  const std::string document = record_document(files[0]);
  EXPECT_EQ(document.find("00000000000000"), std::string::npos);
  std::set<std::string> days;
  for (const std::time_t t : {before, after}) {
    std::tm tm{};
    char day[9];
    std::strftime(day, sizeof day, "%Y%m%d", localtime_r(&t, &tm));
    days.insert(day);
    std::strftime(day, sizeof day, "%Y%m%d", gmtime_r(&t, &tm));
    days.insert(day);
  }
  std::size_t dated = 0;
  for (const std::string& day : days)
    for (auto at = document.find(day); at != std::string::npos; at = document.find(day, at + 1)) ++dated;
  EXPECT_EQ(dated, 2u) << document;

  const std::size_t paper_before = paper.lines.size();
  end_of_day([&] { EXPECT_TRUE(display_is("shop_eod_totals")); }, "today",
             [&] { EXPECT_TRUE(display_is("shop_eod_taken")); });
  ASSERT_GT(paper.lines.size(), paper_before);
  EXPECT_TRUE(e2e::same_as_approved(e2e::paper_picture(paper, paper_before), "shop_eod_printout"));
  EXPECT_EQ(slip_shown(), (Slip{2, "1734", "Shop - end of day"}));
  EXPECT_EQ(totals(), Totals{});
  // A day without sales shows its amount as money too.
  end_of_day([&] { EXPECT_EQ(shop_text("shop.amount_text"), "0.00"); });
}

// An end of day whose totals do not reach the gateway (it is down), or
// whose answer is not read (STOP while the gateway holds it back), ends on
// the shop's words, with nothing printed. Not sent, the day stays open;
// sent and perhaps taken, it goes apart as it was sent, and the current day
// starts empty. Once the gateway is back the next end of day sends the day
// once more and it is taken: the gateway's books name each sale reconciled
// once, also where the first send reached them, and the slip prints its
// count and amount.
TEST_F(ShopEndOfDay, ADayNotSentIsKeptAndSentOnceWhenTheGatewayIsBack) {
  gateway_.reset();
  start_gateway("blank", {"--reconcile", "/vas/txn", "--delay-post", "/vas/reconciliation", "1000"});
  initialise_blank_terminal();
  const std::string port = std::to_string(gateway_->port());
  struct Case {
    const char* what;
    bool down;
    const char* head;
    const char* words;
    const char* low;
    std::size_t reached;  // totals that reached the gateway
  };
  const Case cases[] = {
      {"the gateway down", true, "Totals not sent", "No connection. The day stays open: try again.", "-32401", 0},
      {"STOP while the answer is held back", false, "Totals: no answer",
       "May have reached the gateway: sent again at next end of day.", "-32404", 1}};
  const int stop = raw_key(CVBR_KEY_STOP);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::int32_t> ids;
    for (const char* cents : {"2100", "2200"}) {
      sell(cents);
      ids.push_back(shop_int("transaction.id"));
    }
    const Totals day{2, 4300};
    ASSERT_EQ(totals(), day);
    const std::size_t posted = posts_to("/vas/reconciliation");
    const std::size_t paper_before = paper.lines.size();
    bool pressed = false;
    paper.during_select = [&] {
      if (c.down || pressed || posts_to("/vas/reconciliation") == posted) return;
      pressed = true;
      sim_key_pressed(0, stop);
    };
    std::string head, words;
    // Down once the page is shown: its totals are what cannot be sent.
    const auto gateway_goes = [&] {
      if (c.down) e2e::set_setting("cvgw.port", std::to_string(free_loopback_port()));
    };
    run(kEodUri, {{eod_at("today"), gateway_goes, e2e::key('1')},
                  {eod_at("told"),
                   [&] {
                     head = shop_text("shop.eod_head");
                     words = shop_text("shop.eod_words");
                   },
                   e2e::key('1')},
                  {shop::kStartMenu, nullptr, 0}});
    paper.during_select = nullptr;
    EXPECT_EQ(pressed, !c.down);
    EXPECT_EQ(head, c.head);
    EXPECT_EQ(words, c.words);
    EXPECT_EQ(text("err.code.high"), "-32621");
    EXPECT_EQ(text("err.code.low"), c.low);
    EXPECT_EQ(posts_to("/vas/reconciliation"), posted + c.reached);
    EXPECT_EQ(paper.lines.size(), paper_before);  // no slip
    EXPECT_EQ(record_files().size(), 1u);
    if (c.down) {
      EXPECT_EQ(totals(), day);
      EXPECT_EQ(shop_int("transaction.recon.kept"), 0);
    } else {
      EXPECT_EQ(totals(), Totals{});
      EXPECT_EQ(shop_int("transaction.recon.kept"), 1);
      EXPECT_EQ(shop_int("transaction.recon.kept.txncount"), 2);
      EXPECT_EQ(shop_text("transaction.recon.kept.amount"), "4300");
    }

    if (c.down) e2e::set_setting("cvgw.port", port);
    end_of_day(nullptr, c.down ? "today" : "earlier");
    EXPECT_EQ(posts_to("/vas/reconciliation"), posted + c.reached + 1) << gateway_log();  // the totals alone
    EXPECT_GT(paper.lines.size(), paper_before);  // the slip
    EXPECT_EQ(slip_shown(), (Slip{2, "4300", "Shop - end of day"}));
    EXPECT_EQ(totals(), Totals{});
    EXPECT_EQ(shop_int("transaction.recon.kept"), 0);
    EXPECT_TRUE(record_files().empty());
    for (const std::int32_t id : ids) {
      EXPECT_EQ(times_reconciled(id), 1u) << id << gateway_log();
      // The day sent again with the same ids, which the gateway that took
      // the first tells as a repeat.
      EXPECT_EQ(gateway_log().find("\nrepeat " + std::to_string(id) + "\n") != std::string::npos, c.reached > 0)
          << id;
    }
  }
}

// The gateway took the day, and its slip fails (no paper) or the power is
// cut while it prints. Out of paper, the slip's screen says how many slips
// wait, and a key prints it again once the paper is back; STOP there goes
// on, the slip owed, and the day taken says so; the next end of day prints
// it first, as it does after a cut (then marked as a copy). Either way the
// next day's slip counts only its own sales.
TEST_F(ShopEndOfDay, ATakenDayReachesItsSlipWhateverBecomesOfTheFirst) {
  start_gateway_with_books();
  enum class First { paper_back, left, cut };
  const int stop = raw_key(CVBR_KEY_STOP);
  const char* const what[] = {"out of paper, then back", "out of paper, left with STOP",
                              "the power cut while the slip prints"};
  for (const First first : {First::paper_back, First::left, First::cut}) {
    SCOPED_TRACE(what[static_cast<int>(first)]);
    const bool cut = first == First::cut;
    sell("1234");
    const std::int32_t taken = shop_int("transaction.id");
    printer_fails(cut ? Printer::cut : Printer::no_paper);
    const std::size_t paper_before = paper.lines.size();
    Slip slip;
    try {
      if (cut) {
        follow(kEodUri, [&](const std::string& screen) { return screen == eod_at("today") ? e2e::key('1') : 0; });
      } else if (first == First::left) {
        // Left unprinted: nothing more of the day is lost, and its slip
        // is owed to the next end of day. The day taken comes first.
        std::string left;
        run(kEodUri, {{eod_at("today"), nullptr, e2e::key('1')},
                      {eod_at("taken_plain"), [&] { slip = slip_shown(); }, e2e::key('1')},
                      {eod_at("slip_failed"), nullptr, stop},
                      {eod_at("left_do_shown"), [&] { left = shop_text("shop.left_do"); }, e2e::key('1')},
                      {shop::kStartMenu, nullptr, 0}});
        EXPECT_EQ(left, "1 slip waits for paper.");
        EXPECT_EQ(paper.lines.size(), paper_before);
        EXPECT_EQ(shop_int("shopowed"), 1);
      } else {
        // The paper comes back while the screen is shown, after the day
        // taken.
        run(kEodUri, {{eod_at("today"), nullptr, e2e::key('1')},
                      {eod_at("taken_plain"), nullptr, e2e::key('1')},
                      {eod_at("slip_failed"),
                       [&] {
                         EXPECT_TRUE(display_is("shop_eod_slip_failed"));
                         printer_fails(Printer::works);
                       },
                       e2e::key('1')},
                      {shop::kStartMenu, nullptr, 0}});
        slip = slip_shown();
      }
    } catch (const PowerCut&) {
      (void)cvbr_exit();
    }
    printer_fails(Printer::works);
    if (cut) power_cycle_terminal();
    if (first != First::paper_back) {
      // Printed first at the next end of day, before its totals' screen;
      // the day taken is still the one the slip was owed for.
      run(kEodUri, {{eod_at("today"), [&] { slip = slip_shown(); }, stop}, {shop::kStartMenu, nullptr, 0}});
      EXPECT_EQ(shop_int("shopowed"), 0);
    }
    EXPECT_GT(paper.lines.size(), paper_before);
    EXPECT_EQ(slip, (Slip{1, "1234", cut ? "End of day - COPY" : "Shop - end of day"}));
    EXPECT_EQ(times_reconciled(taken), 1u) << gateway_log();
    EXPECT_EQ(totals(), Totals{});

    sell("500");
    const std::int32_t later = shop_int("transaction.id");
    end_of_day([&] { EXPECT_EQ(shop_int("transaction.recon.txncount"), 1); }, "today",
               [&] { EXPECT_EQ(slip_shown(), (Slip{1, "500", "Shop - end of day"})); });
    EXPECT_EQ(shop_text("shop.taken_text"), "5.00");
    EXPECT_EQ(times_reconciled(later), 1u) << gateway_log();
  }
}

// The power cut at the changing file calls once the gateway has the day's
// totals (the terminal reading its answer, setting the day apart, acting on
// the answer, the page's screens and slip: each call that may change what
// the page is shown, as an uncut end of day makes them), then the power
// back, a sale more or none, and ends of day until the terminal holds
// nothing: every day the gateway took reaches a slip with its count and
// amount, and the gateway's books count each sale once, a day sent again
// only as it was.
TEST_F(ShopEndOfDay, AnEndOfDayCutAfterItsAnswerIsNeitherLostNorCountedTwice) {
  gateway_.reset();
  start_gateway("blank", {"--reconcile", "/vas/txn", "--delay-post", "/vas/reconciliation", "100"});
  initialise_blank_terminal();
  std::vector<std::int32_t> sold;
  std::vector<Slip> slips;
  // A day's slip counts once the page shows the day taken, or owes it (the
  // slips owed print at the next start, which no screen shows).
  const auto slip_done = [&](const std::string& screen) {
    if (is_taken_screen(screen)) slips.push_back(slip_shown());
    for (const Slip& owed : slips_owed()) slips.push_back(owed);
  };
  sell("1234");
  sold.push_back(shop_int("transaction.id"));
  std::vector<std::string> calls;
  ASSERT_FALSE(end_of_day_cut_after(0, slip_done, &calls));
  end_days_until_clean(slips, nullptr, slip_done);
  for (const int n : telling_calls(calls)) {
    SCOPED_TRACE(testing::Message() << "cut after " << n);
    // An amount of its own each round: a slip counts for its day only.
    sell(std::to_string(1000 + n));
    sold.push_back(shop_int("transaction.id"));
    // A slip done before the cut counts: one the power-on finds owed (the
    // next start prints it), or printed before the cut, behind a screen the
    // cut stopped (the page saves the day accounted for with its slot owed,
    // and frees the slot once the slip printed).
    const bool cut = end_of_day_cut_after(n, slip_done);
    slip_done("");
    if (const std::int32_t endid = shop_int("transaction.recon.taken.endid");
        endid != 0 && endid == shop_int("shop.slip_seen") && shop_int("shopowed") == 0)
      slips.push_back(slip_shown());
    // A sale first or not: the day's screens show the terminal's days.
    if (n % 2 == 0) {
      sell(std::to_string(500 + n));
      sold.push_back(shop_int("transaction.id"));
    }
    end_days_until_clean(slips, nullptr, slip_done);
    EXPECT_EQ(shop_int("shopowed"), 0);
    expect_each_day_slipped(slips);
    for (const std::int32_t id : sold) EXPECT_EQ(times_reconciled(id), 1u) << id;
    EXPECT_EQ(counted_twice(), std::vector<std::string>{}) << gateway_log();
    for (const Slip& s : slips) EXPECT_EQ(s.count == 0, s.amount == "0") << s.count << " sales, " << s.amount;
    if (HasFailure() || !cut) break;
  }
}

// A day the gateway answers "failed" (a sale it approved was never
// confirmed here), whose stored sales stop on their way: STOP while the
// gateway holds one, or no connection for them. The day was taken: its
// slip prints, and the shop says that the stored sales follow at the next
// end of day, which sends them first, then its own day; each sale is
// reconciled once.
TEST_F(ShopEndOfDay, StoredSalesStoppedOnTheirWayFollowAtTheNextEndOfDay) {
  gateway_.reset();
  start_gateway("blank", {"--reconcile", "/vas/txn", "--delay-post", "/vas/reconciliation", "600"});
  initialise_blank_terminal();
  const std::string port = std::to_string(gateway_->port());
  struct Case {
    const char* what;
    bool stop;  // else the gateway out of reach once it has the totals
  };
  const Case cases[] = {{"STOP while a stored sale is sent", true}, {"no connection for the stored sales", false}};
  const int stop = raw_key(CVBR_KEY_STOP);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::int32_t> sold;
    sell("2100");
    sold.push_back(shop_int("transaction.id"));
    leave_a_sale_open();
    const std::size_t posted = posts_to("/vas/reconciliation");
    bool done = false;
    paper.during_select = [&] {
      if (done) return;
      if (c.stop && posts_to("/vas/reconciliation") == posted + 2) {
        done = true;
        sim_key_pressed(0, stop);
      } else if (!c.stop && posts_to("/vas/reconciliation") == posted + 1) {
        done = true;
        e2e::set_setting("cvgw.port", std::to_string(free_loopback_port()));
      }
    };
    std::string note;
    end_of_day(nullptr, "today", [&] {
      note = shop_text("shop.taken_note");
      EXPECT_EQ(slip_shown(), (Slip{1, "2100", "Shop - end of day"}));
    });
    paper.during_select = nullptr;
    e2e::set_setting("cvgw.port", port);
    EXPECT_TRUE(done);
    EXPECT_EQ(note, "The gateway asked for each sale: some still wait.");
    EXPECT_EQ(shop_text("shop.left_send"), "Stored sales go at the next end of day.");
    EXPECT_EQ(shop_int("transaction.recon.stored"), 1);
    EXPECT_EQ(totals(), Totals{});
    EXPECT_FALSE(record_files().empty());  // set apart, to follow

    sell("500");
    sold.push_back(shop_int("transaction.id"));
    end_of_day([&] { EXPECT_EQ(shop_text("shop.eod_more"), "Stored sales go first."); });
    EXPECT_TRUE(record_files().empty());
    EXPECT_EQ(shop_int("transaction.recon.stored"), 0);
    for (const std::int32_t id : sold) EXPECT_EQ(times_reconciled(id), 1u) << id << gateway_log();
    EXPECT_EQ(counted_twice(), std::vector<std::string>{}) << gateway_log();
  }
}

// An end of day left without an answer (STOP while the gateway holds it)
// sets its day apart: a sale after it starts at once, without the gateway,
// in a day of its own (with the gateway out of reach it fails as any sale
// does, nothing paid). The next end of day sends the day set apart again,
// as it was, and prints its slip, saying that today's sales are still
// open; the one after sends today's. Each sale is reconciled once.
TEST_F(ShopEndOfDay, ASaleAfterADayLeftWithoutAnswerStartsADayOfItsOwn) {
  gateway_.reset();
  start_gateway("blank", {"--reconcile", "/vas/txn", "--delay-post", "/vas/reconciliation", "1000"});
  initialise_blank_terminal();
  const std::string port = std::to_string(gateway_->port());
  std::vector<std::int32_t> sold;
  for (const char* cents : {"2100", "2200"}) {
    sell(cents);
    sold.push_back(shop_int("transaction.id"));
  }
  const std::size_t posted = posts_to("/vas/reconciliation");
  bool pressed = false;
  paper.during_select = [&] {
    if (pressed || posts_to("/vas/reconciliation") == posted) return;
    pressed = true;
    sim_key_pressed(0, raw_key(CVBR_KEY_STOP));
  };
  run(kEodUri, {{eod_at("today"), nullptr, e2e::key('1')},
                {eod_at("told"), [&] { EXPECT_TRUE(display_is("shop_eod_unanswered")); }, e2e::key('1')},
                {shop::kStartMenu, nullptr, 0}});
  paper.during_select = nullptr;
  ASSERT_TRUE(pressed);
  EXPECT_EQ(totals(), Totals{});

  // The gateway out of reach: the sale is not paid, and posts nothing of
  // the day.
  e2e::set_setting("cvgw.port", std::to_string(free_loopback_port()));
  run(shop::kSaleUri, then(amount_typed("700"), {{sale_at("card"), nullptr, 0, swipe("Good card")},
                                                 {sale_at("no_connection"), nullptr, e2e::key('1')},
                                                 {shop::kStartMenu, nullptr, 0}}));
  e2e::set_setting("cvgw.port", port);
  EXPECT_EQ(posts_to("/vas/txn"), 2u);
  EXPECT_EQ(totals(), Totals{});

  // Back: the sale starts at once, the day set apart untouched.
  sell("500");
  sold.push_back(shop_int("transaction.id"));
  EXPECT_EQ(posts_to("/vas/reconciliation"), posted + 1);
  EXPECT_EQ(totals(), (Totals{1, 500}));
  end_of_day([&] { EXPECT_TRUE(display_is("shop_eod_earlier")); }, "earlier",
             [&] { EXPECT_EQ(slip_shown(), (Slip{2, "4300", "Shop - end of day"})); });
  EXPECT_EQ(shop_text("shop.left_do"), "Today's sales are still open: end the day again.");
  EXPECT_EQ(totals(), (Totals{1, 500}));
  end_of_day(nullptr, "today", [&] { EXPECT_EQ(slip_shown(), (Slip{1, "500", "Shop - end of day"})); });
  EXPECT_EQ(totals(), Totals{});
  for (const std::int32_t id : sold) EXPECT_EQ(times_reconciled(id), 1u) << id << gateway_log();
  EXPECT_EQ(counted_twice(), std::vector<std::string>{}) << gateway_log();
}

// A gateway that approves sales but will not take the end of day (its
// reconciliation address answers an error) for a while: the day goes apart
// and the shop says it was refused; sales go on; the next ends of day send
// the same day again and say it is the earlier day; once the gateway
// relents the day is taken, then today's.
TEST_F(ShopEndOfDay, AGatewayThatRefusesTheDayForAWhileStopsNoSale) {
  gateway_.reset();
  start_gateway("blank", {"--reconcile", "/vas/txn", "--refuse-post", "/vas/reconciliation", "2"});
  initialise_blank_terminal();
  std::vector<std::int32_t> sold;
  sell("2100");
  sold.push_back(shop_int("transaction.id"));
  std::vector<std::string> heads;
  const auto told = [&] { heads.push_back(shop_text("shop.eod_head")); };
  run(kEodUri, {{eod_at("today"), nullptr, e2e::key('1')}, {eod_at("told"), told, e2e::key('1')},
                {shop::kStartMenu, nullptr, 0}});
  sell("500");
  sold.push_back(shop_int("transaction.id"));
  run(kEodUri, {{eod_at("earlier"), nullptr, e2e::key('1')},
                {eod_at("earlier_why"), nullptr, e2e::key('1')},
                {eod_at("told"), told, e2e::key('1')},
                {shop::kStartMenu, nullptr, 0}});
  EXPECT_EQ(heads, (std::vector<std::string>{"Totals refused", "Earlier day refused"}));
  EXPECT_EQ(totals(), (Totals{1, 500}));
  end_of_day(nullptr, "earlier", [&] { EXPECT_EQ(slip_shown(), (Slip{1, "2100", "Shop - end of day"})); });
  end_of_day(nullptr, "today", [&] { EXPECT_EQ(slip_shown(), (Slip{1, "500", "Shop - end of day"})); });
  for (const std::int32_t id : sold) EXPECT_EQ(times_reconciled(id), 1u) << id << gateway_log();
  EXPECT_EQ(counted_twice(), std::vector<std::string>{}) << gateway_log();
}

// A day awaiting the gateway is told as the gateway left it: refused (an
// error status), or, when it may have been taken, sent with no answer read
// or with one the terminal read that booked nothing sure (a 500); never as
// "not taken" then, nor as unanswered when an answer came.
// Both days' figures follow, and the key sends it again.
TEST_F(ShopEndOfDay, ADayAwaitingTheGatewayIsToldAsTheGatewayLeftIt) {
  start_gateway_refusing_a_day(true);
  sell("2100");
  const std::int32_t sold = shop_int("transaction.id");
  const int stop = raw_key(CVBR_KEY_STOP);
  // Each end of day sends the day and leaves it awaiting the gateway, as
  // the gateway or STOP leaves it; the next one tells it.
  struct Case {
    const char* what;
    bool stop;  // STOP while the gateway holds the answer, else its status
    std::int32_t refused;
    const char* head;
    const char* words;
    const char* days;  // both days' amounts
  };
  const Case cases[] = {
      {"refused", false, 1, "Earlier day refused", "The gateway refused it. It goes again as it was, before today's.",
       "21.00 5.00"},
      {"sent again, status 500", false, 0, "Earlier day: answer unread",
       "Answer unread: it may have reached the gateway. It goes again as it was.", "21.00 10.00"},
      {"sent again, no answer read", true, 0, "Earlier day: no answer",
       "No answer read: it may have reached the gateway. It goes again as it was.", "21.00 15.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(leave_the_day_kept(c.stop), c.stop);
    EXPECT_EQ(shop_int("transaction.recon.kept"), 1);
    EXPECT_EQ(shop_int("transaction.recon.kept.refused"), c.refused);
    sell("500");
    std::string head, words, days;
    run(kEodUri, {{eod_at("earlier"), [&] { days = shop_text("shop.kept_text") + " " + shop_text("shop.amount_text"); },
                   e2e::key('1')},
                  {eod_at("earlier_why"),
                   [&] {
                     head = shop_text("shop.kept_head");
                     words = shop_text("shop.kept_words");
                   },
                   stop},
                  {shop::kStartMenu, nullptr, 0}});
    EXPECT_EQ(head, c.head);
    EXPECT_EQ(words, c.words);
    EXPECT_EQ(days, c.days);
  }
  // Taken at last, then today's.
  end_of_day(nullptr, "earlier", [&] { EXPECT_EQ(slip_shown(), (Slip{1, "2100", "Shop - end of day"})); });
  end_of_day(nullptr, "today", [&] { EXPECT_EQ(slip_shown(), (Slip{3, "1500", "Shop - end of day"})); });
  EXPECT_EQ(times_reconciled(sold), 1u) << gateway_log();
  EXPECT_EQ(counted_twice(), std::vector<std::string>{}) << gateway_log();
}

// A day awaiting the gateway that cannot go again (the gateway out of
// reach) was sent before: it is told as not sent again, never as not sent,
// and, unless the gateway had refused it when it last went, as perhaps
// taken already. Once the gateway is back it is taken, each sale
// reconciled once.
TEST_F(ShopEndOfDay, AnEarlierDayThatCannotGoAgainIsToldAsSentBefore) {
  start_gateway_refusing_a_day();
  const std::string port = std::to_string(gateway_->port());
  sell("2100");
  const std::int32_t sold = shop_int("transaction.id");
  struct Case {
    const char* what;
    bool stop;  // STOP while the gateway holds the answer, else refused
    std::int32_t refused;
    const char* words;
  };
  const Case cases[] = {
      {"refused", false, 1, "No connection. Sales go on: try again later."},
      {"sent again, no answer read", true, 0,
       "No connection. It may have been taken: it goes again. Sales go on."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(leave_the_day_kept(c.stop), c.stop);
    ASSERT_EQ(shop_int("transaction.recon.kept"), 1);
    EXPECT_EQ(shop_int("transaction.recon.kept.refused"), c.refused);
    // The gateway out of reach: the earlier day goes nowhere.
    gateway_unreachable();
    std::string head, words;
    run(kEodUri, {{eod_at("earlier"), nullptr, e2e::key('1')},
                  {eod_at("earlier_why"), nullptr, e2e::key('1')},
                  {eod_at("told"),
                   [&] {
                     head = shop_text("shop.eod_head");
                     words = shop_text("shop.eod_words");
                   },
                   e2e::key('1')},
                  {shop::kStartMenu, nullptr, 0}});
    e2e::set_setting("cvgw.port", port);
    EXPECT_EQ(text("err.code.low"), "-32401");
    EXPECT_EQ(head, "Earlier day not sent again");
    EXPECT_EQ(words, c.words);
    EXPECT_EQ(shop_int("transaction.recon.kept"), 1);
  }
  end_of_day(nullptr, "earlier", [&] { EXPECT_EQ(slip_shown(), (Slip{1, "2100", "Shop - end of day"})); });
  EXPECT_EQ(shop_int("transaction.recon.kept"), 0);
  EXPECT_EQ(times_reconciled(sold), 1u) << gateway_log();
  EXPECT_EQ(counted_twice(), std::vector<std::string>{}) << gateway_log();
}

// A day the gateway disputes ("failed": a sale it approved was never
// confirmed here) is never shown or printed as taken: the screen and the
// slip say the gateway asked for the sales one by one, and that they all
// went.
TEST_F(ShopEndOfDay, ADayAnsweredFailedIsToldAsDisputedOnScreenAndSlip) {
  start_gateway_with_books();
  sell("2100");
  leave_a_sale_open();
  const std::size_t paper_before = paper.lines.size();
  std::string head, note;
  end_of_day(nullptr, "today", [&] {
    head = shop_text("shop.taken_head") + " " + shop_text("shop.taken_count");
    note = shop_text("shop.taken_note");
    EXPECT_TRUE(display_is("shop_eod_disputed"));
  });
  EXPECT_EQ(head, "Disputed: 1 sale");
  EXPECT_EQ(note, "The gateway asked for each sale: all went.");
  EXPECT_EQ(shop_int("transaction.recon.stored"), 0);
  EXPECT_TRUE(e2e::same_as_approved(e2e::paper_picture(paper, paper_before), "shop_eod_printout_disputed"));
}

// A day disputed without sales of its own (the only sale of its range was
// cut off before its confirm): no sale went, so the screen never says that
// all went; it says the sales are the gateway's, to settle with it, and
// prints no slip. The same without a printer (6780).
TEST_F(ShopEndOfDay, ADayDisputedWithoutSalesSaysTheGatewayHasThem) {
  start_gateway_with_books();
  struct Case {
    int model;
    const char* line;
    const char* picture;
  };
  const Case cases[] = {{8550, "No sales here: no slip.", "shop_eod_disputed_no_sales"},
                        {6780, "No sales here.", "shop_eod_disputed_no_sales_6780"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    if (c.model != 8550) power_cycle_terminal(c.model);
    leave_a_sale_open();
    const std::size_t paper_before = paper.lines.size();
    std::string head, line, note;
    end_of_day(nullptr, "today", [&] {
      head = shop_text("shop.taken_head");
      line = shop_text("shop.taken_line");
      note = shop_text("shop.taken_note");
      EXPECT_TRUE(display_is(c.picture));
    });
    EXPECT_EQ(shop_text("transaction.recon.taken.answer"), "failed") << gateway_log();
    EXPECT_EQ(shop_int("transaction.recon.taken.txncount"), 0);
    EXPECT_EQ(head, "Day disputed");
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(note, "The gateway has some: settle them with it.");
    EXPECT_EQ(paper.lines.size(), paper_before);  // no slip
    EXPECT_EQ(shop_int("shopowed"), 0);
  }
}

// An end of day without sales of its own prints no slip and says so on a
// fresh terminal (where nothing ever printed: no copy of anything); after
// stored sales it delivered first it counts them, and prints its slip. A
// stored file the gateway answered with what the terminal cannot read stays
// for that end of day, and each sale is reconciled once.
TEST_F(ShopEndOfDay, AnEndOfDayWithoutSalesSaysWhatWentFirst) {
  gateway_.reset();
  start_gateway("blank", {"--reconcile", "/vas/txn", "--refuse-post", "/vas/reconciliation", "1", "garbage", "files"});
  initialise_blank_terminal();
  struct Seen {
    std::string head, line, note;
    bool operator==(const Seen&) const = default;
  };
  const auto seen = [] {
    return Seen{shop_text("shop.taken_head"), shop_text("shop.taken_line"), shop_text("shop.taken_note")};
  };
  // A fresh terminal.
  std::size_t paper_before = paper.lines.size();
  Seen empty;
  end_of_day(nullptr, "today", [&] { empty = seen(); });
  EXPECT_EQ(empty, (Seen{"Day taken", "No sales: no slip.", ""}));
  EXPECT_EQ(paper.lines.size(), paper_before);
  EXPECT_NE(shop_text("shop.slip_head"), "End of day - COPY");

  // A day disputed whose stored sale the gateway answers with garbage: it
  // stays.
  sell("2100");
  const std::int32_t sold = shop_int("transaction.id");
  leave_a_sale_open();
  end_of_day();
  EXPECT_EQ(shop_text("shop.taken_note"), "The gateway asked for each sale: some still wait.");
  EXPECT_EQ(shop_int("transaction.recon.stored"), 1);
  EXPECT_EQ(times_reconciled(sold), 0u) << gateway_log();

  // No sales of its own: the stored sale goes first, and is counted on its
  // slip.
  paper_before = paper.lines.size();
  Seen delivered;
  end_of_day([&] { EXPECT_EQ(shop_text("shop.eod_more"), "Stored sales go first."); }, "today",
             [&] { delivered = seen(); });
  EXPECT_EQ(delivered, (Seen{"Day taken", "No sales.", "1 stored sale went first."}));
  EXPECT_GT(paper.lines.size(), paper_before);
  EXPECT_EQ(shop_int("transaction.recon.stored"), 0);
  EXPECT_EQ(times_reconciled(sold), 1u) << gateway_log();
  EXPECT_EQ(counted_twice(), std::vector<std::string>{}) << gateway_log();
}

// An end of day without sales of its own that delivered stored sales first
// prints its slip, which counts them as a day with sales does (it closes the
// disputed day's "Some are still to send."); the next, which delivered
// none, prints nothing and says so.
TEST_F(ShopEndOfDay, AnEndOfDayWithoutSalesPrintsASlipOnlyForStoredSalesItDelivered) {
  gateway_.reset();
  start_gateway("blank", {"--reconcile", "/vas/txn", "--refuse-post", "/vas/reconciliation", "1", "garbage", "files"});
  initialise_blank_terminal();
  sell("2100");
  leave_a_sale_open();
  end_of_day();
  ASSERT_EQ(shop_int("transaction.recon.stored"), 1);

  std::size_t paper_before = paper.lines.size();
  std::string line;
  end_of_day(nullptr, "today", [&] { line = shop_text("shop.taken_line"); });
  EXPECT_EQ(line, "No sales.");
  EXPECT_EQ(shop_int("shopowed"), 0);
  EXPECT_TRUE(e2e::same_as_approved(e2e::paper_picture(paper, paper_before), "shop_eod_printout_no_sales_sent"));

  paper_before = paper.lines.size();
  end_of_day(nullptr, "today", [&] { line = shop_text("shop.taken_line"); });
  EXPECT_EQ(line, "No sales: no slip.");
  EXPECT_EQ(paper.lines.size(), paper_before);
}

// An earlier day sent again and disputed, whose stored sale the gateway
// does not take, while today's sales wait behind it: the stored sale not
// taken and both what is left are said once it is taken, and the next end
// of day sends the stored sale, then today.
TEST_F(ShopEndOfDay, StoredSalesLeftAndTodaysSalesOpenAreBothSaid) {
  gateway_.reset();
  start_gateway("blank", {"--reconcile", "/vas/txn", "--delay-post", "/vas/reconciliation", "500", "--refuse-post",
                          "/vas/reconciliation", "1", "garbage", "files"});
  initialise_blank_terminal();
  std::vector<std::int32_t> sold;
  sell("2100");
  sold.push_back(shop_int("transaction.id"));
  leave_a_sale_open();
  // Sent, and left without its answer.
  const std::size_t posted = posts_to("/vas/reconciliation");
  bool pressed = false;
  paper.during_select = [&] {
    if (pressed || posts_to("/vas/reconciliation") == posted) return;
    pressed = true;
    sim_key_pressed(0, raw_key(CVBR_KEY_STOP));
  };
  run(kEodUri, {{eod_at("today"), nullptr, e2e::key('1')}, {eod_at("told"), nullptr, e2e::key('1')},
                {shop::kStartMenu, nullptr, 0}});
  paper.during_select = nullptr;
  ASSERT_TRUE(pressed);
  sell("500");
  sold.push_back(shop_int("transaction.id"));
  std::vector<std::string> met;
  follow(kEodUri, [&](const std::string& screen) {
    met.push_back(screen);
    return screen == shop::kStartMenu ? 0 : e2e::key('1');
  });
  EXPECT_EQ(met, (std::vector<std::string>{eod_at("earlier"), eod_at("earlier_why"), eod_at("taken_noted"),
                                           eod_at("left_stored"), eod_at("left_send"), eod_at("left_do_shown"),
                                           shop::kStartMenu}));
  EXPECT_EQ(shop_text("shop.taken_note"), "The gateway asked for each sale: some still wait.");
  EXPECT_EQ(shop_text("shop.left_send"), "Stored sales go at the next end of day.");
  EXPECT_EQ(shop_text("shop.left_do"), "Today's sales are still open: end the day again.");
  end_of_day(nullptr, "today", [&] { EXPECT_EQ(slip_shown(), (Slip{1, "500", "Shop - end of day"})); });
  EXPECT_EQ(shop_int("transaction.recon.stored"), 0);
  for (const std::int32_t id : sold) EXPECT_EQ(times_reconciled(id), 1u) << id << gateway_log();
  EXPECT_EQ(counted_twice(), std::vector<std::string>{}) << gateway_log();
}

// The paper out for two ends of day with a sale between: the first day's
// slip is owed, the second day is sent all the same, and once the paper is
// back both slips print, oldest first, neither a copy, each with its own
// count and amount.
TEST_F(ShopEndOfDay, TwoDaysSentWithoutPaperPrintBothSlipsOnceItIsBack) {
  start_gateway_with_books();
  const int stop = raw_key(CVBR_KEY_STOP);
  sell("1234");
  sell("100");
  zuk::sim::printer_set_paper(false);
  std::vector<std::string> waiting;
  const auto note_waiting = [&] { waiting.push_back(shop_text("shop.paper_words")); };
  run(kEodUri, {{eod_at("today"), nullptr, e2e::key('1')},
                {eod_at("taken_plain"), nullptr, e2e::key('1')},
                {eod_at("slip_failed"), note_waiting, stop},
                {eod_at("left_do_shown"), nullptr, e2e::key('1')},
                {shop::kStartMenu, nullptr, 0}});
  // A sale between, its receipt printed.
  zuk::sim::printer_set_paper(true);
  sell("500");
  zuk::sim::printer_set_paper(false);
  run(kEodUri, {{eod_at("paper_out"), [&] {
                   note_waiting();
                   EXPECT_TRUE(display_is("shop_eod_paper_out"));
                 }, e2e::key('1')},
                {eod_at("today"), nullptr, e2e::key('1')},
                {eod_at("taken_plain"), nullptr, e2e::key('1')},
                {eod_at("slip_failed"), note_waiting, stop},
                {eod_at("left_do_shown"), nullptr, e2e::key('1')},
                {shop::kStartMenu, nullptr, 0}});
  EXPECT_EQ(waiting, (std::vector<std::string>{"1 slip waits for paper.", "1 slip waits for paper.",
                                               "2 slips wait for paper."}));
  EXPECT_EQ(totals(), Totals{});
  EXPECT_EQ(shop_int("shopowed"), 2);

  zuk::sim::printer_set_paper(true);
  const std::size_t paper_before = paper.lines.size();
  run(kEodUri, {{eod_at("today"), nullptr, stop}, {shop::kStartMenu, nullptr, 0}});
  EXPECT_EQ(shop_int("shopowed"), 0);
  EXPECT_TRUE(e2e::same_as_approved(e2e::paper_picture(paper, paper_before), "shop_eod_two_slips"));
}

// The paper out for six ends of day, a sale before each: every day goes,
// each sale reconciled once, the day taken shown before its slip is told
// as not printed. The first four days are owed their slips; with four
// owed the fifth and sixth are shown with the note that their slip is not
// kept, on the screen of their figures, which the merchant notes. Each
// start says the slips wait for paper and that the day can still be sent;
// once the paper is back the four print, oldest first, then the day's own.
TEST_F(ShopEndOfDay, NoEndOfDayWaitsOnThePrinter) {
  start_gateway_with_books();
  const int stop = raw_key(CVBR_KEY_STOP);
  std::vector<std::int32_t> sold;
  std::vector<std::string> unkept;  // the figures and words of each day shown without a slot
  for (int day = 1; day <= 6; ++day) {
    SCOPED_TRACE(day);
    zuk::sim::printer_set_paper(true);
    sell(std::to_string(day * 100));
    sold.push_back(shop_int("transaction.id"));
    zuk::sim::printer_set_paper(false);
    std::vector<std::string> met;
    follow(kEodUri, [&](const std::string& screen) {
      met.push_back(screen);
      if (screen == eod_at("untold"))
        unkept.push_back(shop_text("shop.taken_head") + " " + shop_text("shop.taken_count") + " / " +
                         shop_text("shop.taken_line") + " / " + shop_text("shop.eod_words"));
      if (screen == shop::kStartMenu || met.size() > 20) return 0;
      return screen == eod_at("slip_failed") ? stop : e2e::key('1');
    });
    std::vector<std::string> expected{eod_at("today"), eod_at(day > 4 ? "untold" : "taken_plain"),
                                      eod_at("slip_failed"), eod_at("left_do_shown"), shop::kStartMenu};
    if (day > 1) expected.insert(expected.begin(), eod_at("paper_out"));
    EXPECT_EQ(met, expected);
    EXPECT_EQ(totals(), Totals{});
    EXPECT_EQ(shop_int("shopowed"), std::min(day, 4));
  }
  EXPECT_EQ(unkept, (std::vector<std::string>{
                        "Taken: 1 sale / EUR 5.00 / Slip not kept: 4 wait. Note it, then press a key.",
                        "Taken: 1 sale / EUR 6.00 / Slip not kept: 4 wait. Note it, then press a key."}));
  for (const std::int32_t id : sold) EXPECT_EQ(times_reconciled(id), 1u) << id << gateway_log();
  EXPECT_EQ(counted_twice(), std::vector<std::string>{}) << gateway_log();

  zuk::sim::printer_set_paper(true);
  sell("500");
  const std::size_t paper_before = paper.lines.size();
  end_of_day(nullptr, "today", [&] { EXPECT_EQ(slip_shown(), (Slip{1, "500", "Shop - end of day"})); });
  EXPECT_EQ(shop_int("shopowed"), 0);
  EXPECT_TRUE(e2e::same_as_approved(e2e::paper_picture(paper, paper_before), "shop_eod_five_slips"));
}

// A day taken and cut before its screen while four slips were owed is told
// at the next end of day's start. With paper, the four print first and the
// day is owed the slot they free: its slip follows theirs. Without paper,
// the printer's failure is told, then the day with the note to write it
// down, then the current day: no slip is kept for it.
TEST_F(ShopEndOfDay, ADayToldAtTheStartIsOwedTheSlotTheSlipsOwedFree) {
  initialise_blank_terminal();
  run(shop::kStartUri, {{shop::kStartMenu, nullptr, 0}});  // the shop's pages cached
  struct Case {
    bool paper;
    std::vector<std::string> met;  // the screens that wait for a key
    const char* words;             // what the day's screen says of its slip
    std::int32_t owed;             // slips owed after
  };
  const Case cases[] = {
      {true, {eod_at("untold"), eod_at("today")}, "Its slip was not printed: a key prints it.", 0},
      {false, {eod_at("paper_out"), eod_at("untold"), eod_at("today")},
       "Slip not kept: 4 wait. Note it, then press a key.", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paper ? "paper" : "no paper");
    slips_owed_and_a_day_untold(4);
    zuk::sim::printer_set_paper(c.paper);
    const std::size_t paper_before = paper.lines.size();
    std::vector<std::string> met;
    std::string words;
    follow(kEodUri, [&](const std::string& screen) {
      met.push_back(screen);
      if (screen == eod_at("untold")) words = shop_text("shop.eod_words");
      return screen == eod_at("today") || met.size() > 8 ? 0 : e2e::key('1');
    });
    EXPECT_EQ(met, c.met);
    EXPECT_EQ(words, c.words);
    EXPECT_EQ(shop_int("shopowed"), c.owed);
    EXPECT_EQ(shop_int("shop.slip_seen"), 5);
    if (c.paper) {
      EXPECT_TRUE(e2e::same_as_approved(e2e::paper_picture(paper, paper_before), "shop_eod_untold_after_four"));
    } else {
      EXPECT_EQ(paper.lines.size(), paper_before);
    }
  }
}

// A slip that failed is told as the printer failed ("no paper" only when
// it says so, a printer fault else), after the day taken, and printed
// again once the printer works: as a copy whenever its first print may
// have begun (the paper ran out half-way, a fault), not when the printer
// had no paper from the start.
TEST_F(ShopEndOfDay, ASlipThatFailedIsToldAsThePrinterFailedAndCopiedWhenItMayHaveBegun) {
  start_gateway_with_books();
  struct Case {
    Printer how;
    const char* waiting;
    const char* head;
  };
  const Case cases[] = {{Printer::no_paper, "1 slip waits for paper.", "Shop - end of day"},
                        {Printer::runs_out, "1 slip waits for paper.", "End of day - COPY"},
                        {Printer::fault, "1 slip waits: printer fault.", "End of day - COPY"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waiting + std::string(" ") + c.head);
    sell("1234");
    printer_fails(c.how);
    const std::size_t paper_before = paper.lines.size();
    std::string waiting;
    run(kEodUri, {{eod_at("today"), nullptr, e2e::key('1')},
                  {eod_at("taken_plain"), nullptr, e2e::key('1')},
                  {eod_at("slip_failed"),
                   [&] {
                     waiting = shop_text("shop.paper_words");
                     printer_fails(Printer::works);
                   },
                   e2e::key('1')},
                  {shop::kStartMenu, nullptr, 0}});
    EXPECT_EQ(waiting, c.waiting);
    EXPECT_GT(paper.lines.size(), paper_before);
    EXPECT_EQ(slip_shown(), (Slip{1, "1234", c.head}));
    EXPECT_EQ(shop_int("shopowed"), 0);
  }
}

// A day disputed without sales of its own, its end of day cut by the power
// at the changing file calls once the gateway had the totals (each that may
// change what the page is shown, as an uncut end of day makes them): its note,
// the only news of the sales the gateway holds, is told, before the cut or
// at the next start, and never again once the merchant went past it. The
// walk must reach cuts after the answer's mark is on the disk and before
// the page showed the day: the power-on acts on the answer then, and only
// the start's rule for a disputed day without sales tells it.
TEST_F(ShopEndOfDay, ADisputedDayWithoutSalesIsToldHoweverItsAnswerCame) {
  gateway_.reset();
  start_gateway("blank", {"--reconcile", "/vas/txn", "--delay-post", "/vas/reconciliation", "100"});
  initialise_blank_terminal();
  const auto is_note = [](const std::string& screen) {
    return screen == eod_at("taken_noted") || screen == eod_at("untold_note");
  };
  int left_to_the_start = 0;  // cuts after the answer's mark, the day unshown
  leave_a_sale_open();
  std::vector<std::string> calls;
  ASSERT_FALSE(end_of_day_cut_after(0, [](const std::string&) {}, &calls));
  std::vector<Slip> first_slips;
  end_days_until_clean(first_slips);
  for (const int n : telling_calls(calls)) {
    SCOPED_TRACE(testing::Message() << "cut after " << n);
    leave_a_sale_open();
    const std::int32_t taken_before = shop_int("transaction.recon.taken.endid");
    std::size_t told = 0;
    const bool cut = end_of_day_cut_after(n, [&](const std::string& screen) {
      if (is_note(screen) && shop_text("shop.taken_note") == "The gateway has some: settle them with it.") ++told;
    });
    if (told == 0 && shop_int("transaction.recon.taken.endid") != taken_before) ++left_to_the_start;
    std::vector<Slip> slips;
    std::vector<std::string> met;
    end_days_until_clean(slips, &met);
    const auto told_after = static_cast<std::size_t>(std::count_if(met.begin(), met.end(), is_note));
    EXPECT_GE(told + told_after, 1u) << "never told";
    EXPECT_LE(told_after, 1u);
    // Told and gone past: the next end of day does not tell it again.
    met.clear();
    end_days_until_clean(slips, &met);
    EXPECT_EQ(std::count_if(met.begin(), met.end(), is_note), 0);
    if (HasFailure() || !cut) break;
  }
  EXPECT_GT(left_to_the_start, 0) << "no cut left the answer to the power-on";
}

// Stored sales the gateway leaves without an answer it can read, end of
// day after end of day: each end of day that sent them and still holds them
// says so, with what to do if it lasts, the one whose disputed day set
// them apart and sent them first too; the one that delivers them says on
// its slip how many went first. Each sale is reconciled once.
TEST_F(ShopEndOfDay, StoredSalesNotTakenAreToldAndTheirDeliveryIsOnTheSlip) {
  gateway_.reset();
  start_gateway("blank", {"--reconcile", "/vas/txn", "--refuse-post", "/vas/reconciliation", "2", "garbage", "files"});
  initialise_blank_terminal();
  std::vector<std::int32_t> sold;
  const auto sale = [&](const char* cents) {
    sell(cents);
    sold.push_back(shop_int("transaction.id"));
  };
  const auto screens = [&] {
    std::vector<std::string> met;
    follow(kEodUri, [&](const std::string& screen) {
      met.push_back(screen);
      return screen == shop::kStartMenu ? 0 : e2e::key('1');
    });
    return met;
  };
  const auto told_not_taken = [&](const std::vector<std::string>& met) {
    return std::find(met.begin(), met.end(), eod_at("left_stored")) != met.end();
  };
  // Disputed: its stored sale went for the first time, unanswered.
  sale("2100");
  leave_a_sale_open();
  EXPECT_TRUE(told_not_taken(screens()));
  EXPECT_EQ(shop_int("transaction.recon.stored"), 1);
  // Sent again first, unanswered again: told.
  sale("500");
  EXPECT_TRUE(told_not_taken(screens()));
  EXPECT_EQ(shop_int("transaction.recon.stored"), 1);
  // Delivered: no word of it, and the day's slip counts it.
  sale("700");
  const std::size_t paper_before = paper.lines.size();
  EXPECT_FALSE(told_not_taken(screens()));
  EXPECT_EQ(shop_int("transaction.recon.stored"), 0);
  EXPECT_TRUE(e2e::same_as_approved(e2e::paper_picture(paper, paper_before), "shop_eod_printout_sent"));
  for (const std::int32_t id : sold) EXPECT_EQ(times_reconciled(id), 1u) << id << gateway_log();
  EXPECT_EQ(counted_twice(), std::vector<std::string>{}) << gateway_log();
}

// A day the gateway disputes (a sale it approved was never confirmed here)
// whose record file could not join those it asked for yet: the rename that
// sets the day's file apart, or the one that moves it among those asked
// for, refused once. Its sale did not go: the screen and the slip say that
// some still wait, never that all went. The next end of day sends it first
// and says so, on its screen and its slip; each sale is reconciled once.
TEST_F(ShopEndOfDay, ADisputedDayWhoseFileCouldNotGoYetIsNeverToldAllWent) {
  start_gateway_with_books();
  struct Case {
    const char* what;
    const char* from;  // the refused rename's prefixes of the file's name
    const char* to;
    bool sale_between;  // a sale before the next end of day, which finishes the day first
  };
  const Case cases[] = {{"set apart", "", "-", false}, {"moved among those asked for", "-", "_", true}};
  const auto not_taken = [](const std::vector<std::string>& met) {
    return std::count(met.begin(), met.end(), eod_at("left_stored"));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    leave_a_sale_open();
    sell("2100");
    std::vector<std::int32_t> sold{shop_int("transaction.id")};
    const auto files = record_files();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    std::vector<Printed> printed;
    record_slips(printed);
    refuse_the_call(std::string("Renaming file c:/trans/") + c.from + name + " into c:/trans/" + c.to + name);
    std::string more, note;
    std::vector<std::string> met = end_of_day_told(more, note);
    EXPECT_TRUE(files_work_again());
    EXPECT_EQ(note, "The gateway asked for each sale: some still wait.");
    EXPECT_EQ(not_taken(met), 0) << ::testing::PrintToString(met);  // it never went
    EXPECT_EQ(shop_int("transaction.recon.stored"), 1);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].answer, "left");  // "Some are still to send."

    if (c.sale_between) {
      sell("500");
      sold.push_back(shop_int("transaction.id"));
    }
    paper.on_print = nullptr;
    the_next_end_of_day_tells("Stored sales go first.", "1 stored sale went first.", 1, sold);
    if (HasFailure()) break;
  }
}

// A disputed day whose record file the gateway takes ("ok") and whose
// removal the disk refuses, once, or twice in a row (the removal tried
// again at once refused too): the file went, and the day is told so ("all
// went", never "Stored sales not taken"); it is not sent again, and the
// next end of day and its slip say no stored sale went first. Each sale is
// reconciled once.
TEST_F(ShopEndOfDay, AStoredFileTakenWhoseRemovalIsRefusedIsToldTakenAndNotSentAgain) {
  start_gateway_with_books();
  for (const int refused : {1, 2}) {
    SCOPED_TRACE(testing::Message() << refused << " removals refused");
    leave_a_sale_open();
    sell("2100");
    std::vector<std::int32_t> sold{shop_int("transaction.id")};
    const auto files = record_files();
    ASSERT_EQ(files.size(), 1u);
    const std::size_t posted = posts_to("/vas/reconciliation");
    std::vector<Printed> printed;
    record_slips(printed);
    refuse_the_call("Removing file c:/trans/_" + files[0].filename().string(), refused);
    std::string more, note;
    std::vector<std::string> met = end_of_day_told(more, note);
    EXPECT_TRUE(files_work_again());
    EXPECT_EQ(std::count(met.begin(), met.end(), eod_at("left_stored")), 0) << ::testing::PrintToString(met);
    EXPECT_EQ(note, "The gateway asked for each sale: all went.");
    EXPECT_EQ(posts_to("/vas/reconciliation"), posted + 2);  // the day, then its file
    EXPECT_EQ(shop_int("transaction.recon.stored"), 0);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].answer, "sent");  // "All its sales went."

    sell("500");
    sold.push_back(shop_int("transaction.id"));
    paper.on_print = nullptr;
    the_next_end_of_day_tells("", "", 0, sold);
    EXPECT_EQ(posts_to("/vas/reconciliation"), posted + 3);  // the day alone
    if (HasFailure()) break;
  }
}

// Without a printer (6780) the day taken is shown, not owed a slip: no
// slot is used, and the day counts as told, so that no later end of day
// tells it again.
TEST_F(ShopEndOfDay, WithoutAPrinterTheDayTakenIsShownAndOwesNoSlip) {
  start_gateway_with_books();
  sell("1234");
  power_cycle_terminal(6780);
  std::string head, line;
  end_of_day(nullptr, "today", [&] {
    head = shop_text("shop.taken_head") + " " + shop_text("shop.taken_count");
    line = shop_text("shop.taken_line");
  });
  EXPECT_EQ(head, "Taken: 1 sale");
  EXPECT_EQ(line, "EUR 12.34");
  EXPECT_EQ(shop_int("shopowed"), 0);
  EXPECT_EQ(shop_int("shop.slip_seen"), shop_int("transaction.recon.taken.endid"));
  // The next end of day starts on its own day.
  run(kEodUri, {{eod_at("today"), nullptr, raw_key(CVBR_KEY_STOP)}, {shop::kStartMenu, nullptr, 0}});
}

// The day's amount up to what the terminal's totals hold (EUR 42949672.95)
// shows and prints as money; a sale that would carry them past it is not
// sent, and the shop asks for the end of day first.
TEST_F(ShopEndOfDay, TheDaysAmountShowsRightUpToWhatTheTotalsHold) {
  initialise_blank_terminal();
  // Two sales: the second checks the totals against the records, as the
  // first step after a service's first record does.
  sell("99999999");
  sell("99999999");
  // As if 39 sales more of EUR 999999.99 and one of EUR 949673.37 had
  // been made, recorded and counted: the totals one sale short of full.
  const auto id = ServiceGetId(shop::kService);
  ASSERT_TRUE(id);
  service_set_current_id(*id);
  tml_scope* scope = shop_scope();
  std::int32_t end = 0;
  for (int i = 0; i < 40; ++i) {
    const std::int32_t amount = i < 39 ? 99999999 : 94967337;
    // An id as a new transaction takes it.
    const auto sale = cvbr_var_int(system_scope, "cvbr.unique_id");
    ASSERT_TRUE(sale);
    end = *sale;
    ASSERT_GE(VarlibWrite(scope, "transaction.id", &end), 0);
    ASSERT_GE(VarlibWrite(scope, "transaction.amount", &amount), 0);
    ASSERT_EQ(TransRecSaveTrans(scope), 0);
  }
  std::vector<std::uint8_t> storage{'0', '1', '9', '7', '8', 0, 0, 0, 0, 0, 0, 0, 0};
  zuk::le::write32(storage, 5, 42);
  zuk::le::write32(storage, 9, 4294967295u - 99999999u);
  const tml_opaque o{static_cast<std::uint16_t>(storage.size()), storage.data()};
  ASSERT_GE(VarlibWrite(scope, "reconcil.storage", &o), 0);
  const std::int32_t count = 42;
  ASSERT_GE(VarlibWrite(scope, "transaction.recon.txncount", &count), 0);
  ASSERT_GE(VarlibWrite(scope, "transaction.recon.endid", &end), 0);
  ASSERT_GE(VarlibCommitTxnData(scope), 0);
  sell("99999999");
  EXPECT_EQ(totals(), (Totals{43, 4294967295u}));
  EXPECT_EQ(shop_text("transaction.recon.amount"), "4294967295");
  // Told before the card is asked for.
  run(shop::kSaleUri, then(amount_typed("1"), {{sale_at("day_full"), nullptr, e2e::key('1')},
                                               {shop::kStartMenu, nullptr, 0}}));
  EXPECT_EQ(totals(), (Totals{43, 4294967295u}));
  const std::size_t paper_before = paper.lines.size();
  end_of_day([&] { EXPECT_EQ(shop_text("shop.amount_text"), "42949672.95"); }, "today",
             [&] { EXPECT_EQ(shop_text("shop.taken_text"), "42949672.95"); });
  EXPECT_TRUE(e2e::same_as_approved(e2e::paper_picture(paper, paper_before), "shop_eod_printout_full"));
}

// Every amount the end of day shows or prints as money, below zero too (a
// day that paid back more than it took): the current day's, the day
// awaiting the gateway's beside it, the day taken's (which its slip
// prints) and the unread day's, each worked out on its own screen.
TEST_F(ShopEndOfDay, EveryAmountShowsAsMoneyWhateverItsSign) {
  initialise_blank_terminal();
  run(shop::kStartUri, {{shop::kStartMenu, nullptr, 0}});  // the shop's pages cached
  const std::pair<const char*, const char*> amounts[] = {
      {"0", "0.00"},         {"5", "0.05"},         {"50", "0.50"},
      {"100", "1.00"},       {"1234", "12.34"},     {"-5", "-0.05"},
      {"-50", "-0.50"},      {"-100", "-1.00"},     {"-1234", "-12.34"},
      {"4294967295", "42949672.95"}, {"-4294967295", "-42949672.95"}};
  // Each screen that works an amount out, the screen it stops on and the
  // amounts it leaves as money.
  struct Screen {
    const char* from;
    const char* shown;
    std::vector<const char*> texts;
  };
  const Screen screens[] = {{"today", "today", {"shop.amount_text"}},
                            {"earlier", "earlier", {"shop.kept_text", "shop.amount_text"}},
                            {"taken_text", "untold", {"shop.taken_text"}},
                            {"unread", "unread", {"shop.unread_text"}}};
  for (const auto& [cents, money] : amounts) {
    SCOPED_TRACE(cents);
    for (const char* name : {"transaction.recon.amount", "transaction.recon.kept.amount",
                             "transaction.recon.taken.amount", "transaction.recon.unread.amount"})
      ASSERT_EQ(cvbr_var_set_text(shop_scope(), name, cents), 0) << name;
    const std::int32_t one_sale = 1;  // the day taken's line shows its amount
    ASSERT_GE(VarlibWrite(shop_scope(), "transaction.recon.taken.txncount", &one_sale), 0);
    for (const Screen& s : screens) {
      SCOPED_TRACE(s.from);
      for (const char* text : s.texts) ASSERT_EQ(cvbr_var_set_text(shop_scope(), text, ""), 0);
      run(eod_at(s.from).c_str(), {{eod_at(s.shown), nullptr, 0}});
      for (const char* text : s.texts) EXPECT_EQ(shop_text(text), money) << text;
    }
    EXPECT_EQ(shop_text("shop.taken_line"), std::string("EUR ") + money);
  }
}

// The shop's words about the day and the sale show whole, with their key,
// on the smallest display (5100's): each screen opened at its address, or
// reached through the screens that word it, with the longest words and
// figures it names (each reason the end of day gives, for the current day
// and for a day awaiting the gateway; the day taken, disputed or without
// sales, and what is left of the days; the slips owed without paper; the
// sale's; a card's usual refusal).
TEST_F(ShopEndOfDay, TheShopsWordsShowWholeOnTheSmallestDisplay) {
  initialise_blank_terminal();
  power_cycle_terminal(5100);
  run(shop::kStartUri, {{shop::kStartMenu, nullptr, 0}});  // the shop's pages cached
  const auto words = [](const char* name, const char* value) {
    return [name, value] { ASSERT_EQ(cvbr_var_set_text(shop_scope(), name, value), 0); };
  };
  const auto number = [](const char* name, std::int32_t value) {
    return [name, value] { ASSERT_GE(VarlibWrite(shop_scope(), name, &value), 0); };
  };
  // The end of day's error screen, reached as a step that failed reaches
  // it: `low` in err.code.low, for the current day or an earlier one.
  const auto failed = [&](std::int32_t low, std::int32_t earlier, std::int32_t stored = 0, std::int32_t refused = 0) {
    return [=] {
      number("shop.eod_earlier", earlier)();
      number("transaction.recon.stored", stored)();
      number("transaction.recon.kept.refused", refused)();
      ASSERT_EQ(cvbr_var_set_text(system_scope, "err.code.low", std::to_string(low).c_str()), 0);
    };
  };
  // The day the gateway answered, with the longest figures: `answer`,
  // `count` sales, `sent` stored sales delivered first, `stored` files left.
  const auto taken = [&](const char* answer, std::int32_t count, std::int32_t sent, std::int32_t stored) {
    return [=] {
      number("transaction.recon.taken.txncount", count)();
      words("transaction.recon.taken.amount", count == 0 ? "0" : "4294967295")();
      words("transaction.recon.taken.answer", answer)();
      number("transaction.recon.stored.sent", sent)();
      number("transaction.recon.stored", stored)();
      number("transaction.recon.kept", 0)();
      number("transaction.recon.txncount", 0)();
    };
  };
  // A day taken that the page has not accounted for, the end id `end`
  // beyond the one it saw last, with `owed` slips owed.
  const auto untold = [&](const char* answer, std::int32_t count, std::int32_t stored, std::int32_t owed,
                          std::int32_t end) {
    return [=] {
      taken(answer, count, 0, stored)();
      number("shopowed", owed)();
      number("transaction.recon.taken.endid", end)();
      number("shop.slip_seen", 0)();
    };
  };
  // A screen's failure as the error step writes it: `high` the engine's
  // code (-32612 the print's, -32610 the save of the screen's settings),
  // `low` its reason.
  const auto failure = [](std::int32_t high, std::int32_t low) {
    ASSERT_EQ(cvbr_var_set_text(system_scope, "err.code.high", std::to_string(high).c_str()), 0);
    ASSERT_EQ(cvbr_var_set_text(system_scope, "err.code.low", std::to_string(low).c_str()), 0);
  };
  // Slips owed and none printed: `owed` of them, the words computed as
  // a print that failed computes them, the printer's failure `low` (out of
  // paper unless given), or, with `high` -32610, the slip's screen's own
  // before it printed.
  const auto owed = [&](std::int32_t n, std::int32_t after, std::int32_t low = -34663,
                        std::int32_t high = -32612) {
    return [=] {
      number("shopowed", n)();
      number("shop.eod_after", after)();
      failure(high, low);
    };
  };
  struct Case {
    std::string uri;
    std::function<void()> set;
    std::string shown;  // the screen that waits for the key, when not `uri`
    const char* picture;
    bool no_paper = false;
  };
  const Case cases[] = {
      {eod_at("why"), failed(-32401, 0), eod_at("told"), "shop_eod_not_sent_5100"},
      {eod_at("why"), failed(-32401, 0, 1), eod_at("told"), "shop_eod_no_connection_stored_5100"},
      {eod_at("why"), failed(-34568, 0, 1), eod_at("told"), "shop_eod_stopped_stored_5100"},
      {eod_at("why"), failed(-32404, 0), eod_at("told"), "shop_eod_unanswered_5100"},
      {eod_at("why"), failed(-32422, 0, 0, 1), eod_at("told"), "shop_eod_refused_5100"},
      {eod_at("why"), failed(-32422, 0), eod_at("told"), "shop_eod_answer_unread_5100"},
      {eod_at("why"), failed(-32401, 1), eod_at("told"), "shop_eod_earlier_not_sent_5100"},
      {eod_at("why"), failed(-34568, 1), eod_at("told"), "shop_eod_earlier_stopped_5100"},
      {eod_at("why"), failed(-32404, 1), eod_at("told"), "shop_eod_earlier_unanswered_5100"},
      {eod_at("why"), failed(-32422, 1, 0, 1), eod_at("told"), "shop_eod_earlier_refused_5100"},
      {eod_at("why"), failed(-32422, 1), eod_at("told"), "shop_eod_earlier_answer_unread_5100"},
      {eod_at("why"), failed(-34609, 0), eod_at("told"), "shop_eod_stored_full_5100"},
      {eod_at("why"), failed(-34609, 0), eod_at("told_more"), "shop_eod_stored_full_more_5100"},
      {eod_at("why"), failed(-34612, 0), eod_at("told"), "shop_eod_not_finished_5100"},
      // The earlier day whose document cannot be read, not yet told: its
      // figures, then its words.
      {eod_at("why"), [&] {
         failed(-34614, 0)();
         number("transaction.recon.unread.txncount", 99999)();
         words("transaction.recon.unread.amount", "4294967295")();
         number("transaction.recon.unread.endid", 2147483647)();
         number("shop.unread_seen", 0)();
       }, eod_at("unread"), "shop_eod_earlier_unread_5100"},
      {eod_at("unread_told"), nullptr, "", "shop_eod_unread_told_5100"},
      {eod_at("unread_unprinted"), [&] { failure(-32612, -34663); }, "", "shop_eod_unread_unprinted_5100"},
      {eod_at("unread_unprinted"), [&] { failure(-32610, -33102); }, "", "shop_eod_unread_not_finished_5100"},
      {eod_at("today"), [&] {
         number("transaction.recon.txncount", 99999)();
         words("transaction.recon.amount", "4294967295")();
         number("transaction.recon.stored", 1)();
       }, "", "shop_eod_today_5100"},
      // The day awaiting the gateway: both days, then what became of it.
      {eod_at("earlier"), [&] {
         number("transaction.recon.kept.txncount", 99999)();
         words("transaction.recon.kept.amount", "4294967295")();
         number("transaction.recon.txncount", 99999)();
         words("transaction.recon.amount", "4294967295")();
       }, "", "shop_eod_earlier_5100"},
      {eod_at("earlier_why"), [&] { number("transaction.recon.kept.refused", 0)(); }, "", "shop_eod_earlier_why_5100"},
      {eod_at("earlier_why"), [&] {
         number("transaction.recon.kept.refused", 0)();
         number("transaction.recon.kept.replied", 1)();
       }, "", "shop_eod_earlier_why_unread_5100"},
      {eod_at("earlier_why"), [&] { number("transaction.recon.kept.refused", 1)(); }, "",
       "shop_eod_earlier_why_refused_5100"},
      // The day taken, through the screens that word it (its slip printed
      // on the way).
      {eod_at("answered"), taken("ok", 99999, 0, 0), eod_at("taken_plain"), "shop_eod_taken_5100"},
      {eod_at("answered"), taken("ok", 99999, 99999, 0), eod_at("taken_noted"), "shop_eod_taken_sent_5100"},
      {eod_at("answered"), taken("failed", 99999, 99999, 1), eod_at("taken_noted"), "shop_eod_disputed_5100"},
      {eod_at("answered"), taken("failed", 0, 0, 0), eod_at("taken_noted"), "shop_eod_disputed_no_sales_5100"},
      {eod_at("answered"), taken("ok", 0, 0, 0), eod_at("taken_plain"), "shop_eod_no_sales_5100"},
      {eod_at("answered"), taken("ok", 0, 99999, 0), eod_at("taken_noted"), "shop_eod_no_sales_sent_5100"},
      {eod_at("answered"), taken("failed", 0, 99999, 0), eod_at("taken_noted"),
       "shop_eod_disputed_no_sales_sent_5100"},
      // What is left, every sentence that holds.
      {eod_at("taken"), [&] {
         number("transaction.recon.stored", 99999)();
         number("transaction.recon.kept", 1)();
         number("transaction.recon.txncount", 99999)();
         words("shop.paper_words", "4 slips wait for paper.")();
         number("shopowed", 4)();
         words("shop.taken_note", "")();
       }, eod_at("left_send"), "shop_eod_left_send_5100"},
      {eod_at("taken"), nullptr, eod_at("left_do_shown"), "shop_eod_left_do_5100"},
      // A day taken the page had not accounted for, told before its slip;
      // disputed without sales of its own; with four slips owed that
      // cannot print (no paper), shown and its slip not kept.
      {eod_at("start"), untold("ok", 99999, 0, 0, 2147483647), eod_at("untold"), "shop_eod_untold_5100"},
      {eod_at("start"), untold("failed", 99999, 99999, 0, 2147483646), eod_at("untold_note"),
       "shop_eod_untold_note_5100"},
      {eod_at("start"), untold("failed", 0, 0, 0, 2147483645), eod_at("untold"), "shop_eod_untold_disputed_5100"},
      {eod_at("start"), untold("ok", 99999, 0, 4, 2147483644), eod_at("untold"), "shop_eod_untold_unkept_5100",
       true},
      // Slips owed unprinted: before the day is sent, out of paper or for
      // a printer fault; once it is taken.
      {eod_at("unprinted"), owed(3, 0), eod_at("paper_out"), "shop_eod_paper_out_5100"},
      {eod_at("unprinted"), owed(4, 0, -32922), eod_at("paper_out"), "shop_eod_printer_fault_5100"},
      {eod_at("unprinted"), owed(4, 1), eod_at("slip_failed"), "shop_eod_slip_failed_5100"},
      // A slip's screen that failed before it printed (its save refused):
      // no printer's words. And any other screen's own failure.
      {eod_at("unprinted"), owed(1, 0, -33102, -32610), eod_at("paper_out"),
       "shop_eod_slip_not_finished_5100"},
      {eod_at("unprinted"), owed(1, 1, -33102, -32610), eod_at("slip_failed"), "shop_eod_slip_unsaved_5100"},
      {eod_at("not_finished"), nullptr, "", "shop_eod_screen_not_finished_5100"},
      {eod_at("left_stored"), nullptr, "", "shop_eod_left_stored_5100"},
      {sale_at("no_connection"), nullptr, "", "shop_sale_no_connection_5100"},
      {sale_at("no_answer"), nullptr, "", "shop_sale_no_answer_5100"},
      {sale_at("not_completed"), words("shop.refusal", "Not Authorized"), "", "shop_sale_not_completed_5100"},
      {sale_at("not_started"), nullptr, "", "shop_sale_not_started_5100"},
      {sale_at("day_full"), nullptr, "", "shop_sale_day_full_5100"},
      {sale_at("receipt_failed"), nullptr, "", "shop_sale_receipt_failed_5100"},
      {sale_at("sign_by_hand"), nullptr, "", "shop_sale_sign_by_hand_5100"},
      {sale_at("not_posted"), nullptr, "", "shop_sale_not_posted_5100"},
      {sale_at("not_finished"), nullptr, "", "shop_sale_not_finished_5100"},
      {std::string(shop::kStartUri) + "#not_finished", nullptr, "", "shop_start_not_finished_5100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    zuk::sim::printer_set_paper(!c.no_paper);
    if (c.set) c.set();
    if (c.shown.empty()) {
      run(c.uri.c_str(), {{c.uri, [&] { EXPECT_TRUE(display_is(c.picture)); }, e2e::key('1')}});
      continue;
    }
    // A key on each screen on the way, none on the one pictured.
    bool pictured = false;
    follow(c.uri.c_str(), [&](const std::string& screen) {
      if (screen == shop::kStartMenu) return 0;  // gone past it
      if (screen != c.shown) return e2e::key('1');
      EXPECT_TRUE(display_is(c.picture));
      pictured = true;
      return 0;
    });
    EXPECT_TRUE(pictured) << "stopped on " << text("cvbr.current_uri");
  }
}


// A day whose answer the files refuse to mark (every write refused from the
// answer's mark until the step returns, however soon the gateway answers):
// the end of day says it could not finish, and the terminal holds the
// answer. The
// merchant ends the day again at once or sells first (the terminal still
// running), or switches off first (the answer lost with it, the day sent
// again as it was): the day is told and owed its slip once, never shown as
// awaiting the gateway or as today's once told, and each sale is
// reconciled once.
TEST_F(ShopEndOfDay, ADayWhoseAnswerCouldNotBeMarkedIsToldOnce) {
  gateway_.reset();
  start_gateway("blank", {"--reconcile", "/vas/txn"});
  initialise_blank_terminal();
  const int down = raw_key(CVBR_KEY_DOWN), enter = raw_key(CVBR_KEY_ENTER);
  const std::vector<e2e::Step> to_the_end_of_day{{shop::kStartMenu, nullptr, down}, {shop::kStartMenu, nullptr, down},
                                                 {shop::kStartMenu, nullptr, down}, {shop::kStartMenu, nullptr, enter}};
  enum class Then { at_once, sell_first, switch_off };
  for (const Then next : {Then::at_once, Then::sell_first, Then::switch_off}) {
    SCOPED_TRACE(static_cast<int>(next));
    std::vector<std::int32_t> sold;
    for (const char* cents : {"2100", "200"}) {
      sell(cents);
      sold.push_back(shop_int("transaction.id"));
    }
    const Slip day{2, "2300", "Shop - end of day"};
    std::vector<Slip> slips;
    std::int32_t later = 0;  // sales after the day
    // One run of the browser from the shop's start page, as the terminal
    // runs: the end of day that cannot finish, then at once what follows.
    std::string head;
    const std::size_t paper_before = paper.lines.size();
    std::vector<e2e::Step> steps = then(to_the_end_of_day, {{eod_at("today"), nullptr, e2e::key('1')},
                                                            {eod_at("told"),
                                                             [&] { head = shop_text("shop.eod_head"); },
                                                             e2e::key('1')}});
    refuse_files_while_the_step_runs();
    if (next == Then::at_once) {
      steps = then(steps, to_the_end_of_day);
      steps = then(steps, {{eod_at("today"), nullptr, e2e::key('1')},
                           {eod_at("taken_plain"), [&] { slips.push_back(slip_shown()); }, e2e::key('1')},
                           {shop::kStartMenu, nullptr, 0}});
    } else if (next == Then::sell_first) {
      later = 1;
      steps = then(steps, {{shop::kStartMenu, nullptr, enter}});
      steps = then(steps, then(amount_typed("300"), {{sale_at("card"), nullptr, 0, swipe("Good card")},
                                                     {sale_at("approved"), nullptr, e2e::key('1')},
                                                     {sale_at("check_signature"), nullptr, e2e::key('1')},
                                                     {shop::kStartMenu, nullptr, 0}}));
    } else {
      steps.push_back({shop::kStartMenu, nullptr, 0});
    }
    run(shop::kStartUri, steps);
    EXPECT_TRUE(files_work_again());
    EXPECT_EQ(head, "Not finished");
    if (next == Then::sell_first) sold.push_back(shop_int("transaction.id"));
    if (next == Then::switch_off) power_cycle_terminal();
    bool told = !slips.empty();
    end_days_until_clean(slips, nullptr, [&](const std::string& screen) {
      if (!told) {
        told = is_taken_screen(screen) || screen == eod_at("untold");
        return;
      }
      EXPECT_NE(screen, eod_at("earlier"));
      EXPECT_NE(screen, eod_at("earlier_why"));
      if (screen == eod_at("today")) {
        EXPECT_LE(shop_int("transaction.recon.txncount"), later);
      }
    });
    EXPECT_EQ(std::count(slips.begin(), slips.end(), day), 1) << slips.size();
    EXPECT_EQ(shop_int("shopowed"), 0);
    EXPECT_GT(paper.lines.size(), paper_before);
    for (const std::int32_t id : sold) {
      EXPECT_EQ(times_reconciled(id), 1u) << id << gateway_log();
      // Told from the answer held, not sent again, while the terminal ran.
      EXPECT_EQ(gateway_log().find("\nrepeat " + std::to_string(id) + "\n") == std::string::npos,
                next != Then::switch_off)
          << id;
    }
    EXPECT_EQ(counted_twice(), std::vector<std::string>{}) << gateway_log();
    if (HasFailure()) break;
  }
}

// A day whose answer the files would not let the terminal mark (every write
// refused from the mark's first call until the step returns): a day posted
// fresh, and an earlier day sent again (the gateway refused it once) with a
// sale of today's behind it. The end of day says "Not finished"; the
// merchant ends the day again at once, the files working again, then until
// the terminal holds nothing. No screen shows the day held as today's (the
// day's screen counting its sales) or as awaiting the gateway ("Earlier"):
// it is shown taken once, with its figures, and its slip prints once; each
// sale is reconciled once.
TEST_F(ShopEndOfDay, ADayWhoseAnswerIsHeldIsShownNeitherAsTodaysNorAsAwaiting) {
  gateway_.reset();
  start_gateway("blank", {"--reconcile", "/vas/txn", "--refuse-post", "/vas/reconciliation", "1", "days"});
  initialise_blank_terminal();
  for (const bool kept : {true, false}) {
    SCOPED_TRACE(kept ? "an earlier day" : "today's day");
    std::vector<std::int32_t> sold;
    for (const char* cents : {"2100", "200"}) {
      sell(cents);
      sold.push_back(shop_int("transaction.id"));
    }
    std::int32_t later = 0;  // today's sales behind the day
    if (kept) {
      follow(kEodUri, [](const std::string& screen) { return screen == shop::kStartMenu ? 0 : e2e::key('1'); });
      ASSERT_EQ(shop_int("transaction.recon.kept"), 1);
      sell("500");
      sold.push_back(shop_int("transaction.id"));
      later = 1;
    }
    std::vector<Printed> printed;
    record_slips(printed);
    refuse_files_while_the_step_runs();
    bool refused = false;
    std::vector<Slip> told;
    const auto judge = [&](const std::string& screen) {
      if (!refused) {
        refused = screen == eod_at("told");
        if (refused) {
          EXPECT_EQ(shop_text("shop.eod_head"), "Not finished");
        }
        return;
      }
      EXPECT_NE(screen, eod_at("earlier"));
      EXPECT_NE(screen, eod_at("earlier_why"));
      if (screen == eod_at("today")) {
        EXPECT_LE(shop_int("transaction.recon.txncount"), later);
      }
      if (is_taken_screen(screen) || screen == eod_at("untold")) told.push_back(slip_shown());
    };
    std::vector<std::string> met;
    end_of_day_from_the_menu(met, judge, 40, 2);
    EXPECT_TRUE(files_work_again());
    EXPECT_TRUE(refused) << ::testing::PrintToString(met);
    std::vector<Slip> slips;
    end_days_until_clean(slips, nullptr, judge);
    paper.on_print = nullptr;
    EXPECT_EQ(std::count_if(told.begin(), told.end(), [](const Slip& s) { return s.count == 2 && s.amount == "2300"; }),
              1);
    EXPECT_EQ(std::count_if(printed.begin(), printed.end(),
                            [](const Printed& p) { return p.count == 2 && p.amount == "23.00"; }),
              1);
    for (const std::int32_t id : sold) EXPECT_EQ(times_reconciled(id), 1u) << id << gateway_log();
    EXPECT_EQ(counted_twice(), std::vector<std::string>{}) << gateway_log();
    if (HasFailure()) break;
  }
}

// A day awaiting the gateway whose document the disk lost (unread): the
// power-on that finds it shows it from its records, and the end of day tells
// it, with its count and amount, then prints its slip, at its start; its
// step gives the day up, and its sales go one by one at the next. The end of
// day is cut by the power at its changing file calls (each one from the
// day's figures on the screen to the words after the step, a sample of
// those before), then ends of day until the terminal holds nothing: until
// the page has told the day it is told, with its figures, and never after;
// its slip prints at most once; each of its sales reaches the gateway once.
TEST_F(ShopEndOfDay, AnUnreadDayIsToldOnceWhereverThePowerGoes) {
  gateway_.reset();
  start_gateway("blank", {"--reconcile", "/vas/txn", "--refuse-post", "/vas/reconciliation", "1", "days"});
  initialise_blank_terminal();
  std::vector<std::int32_t> sold;
  for (const char* cents : {"2100", "200"}) {
    sell(cents);
    sold.push_back(shop_int("transaction.id"));
  }
  // Refused by the gateway: awaiting it.
  follow(kEodUri, [](const std::string& screen) { return screen == shop::kStartMenu ? 0 : e2e::key('1'); });
  ASSERT_EQ(shop_int("transaction.recon.kept"), 1);
  spoil_the_kept_document();
  const e2e::fs::path disk = root_.string() + "-unread";
  save_disk(disk);

  // How often the day's figures were shown (and gone past: a key on every
  // screen), each time as its records have it.
  int told = 0;
  const auto watch = [&](const std::string& screen) {
    if (screen != eod_at("unread")) return;
    ++told;
    EXPECT_EQ(shop_int("transaction.recon.kept"), 0);  // awaiting the gateway no more
    EXPECT_EQ(shop_int("transaction.recon.unread.txncount"), 2);
    EXPECT_EQ(shop_text("shop.unread_text"), "23.00");
  };
  // The end of day, a key on each of its screens, its power cut at its
  // `n`th changing file call (none for -1); the changing calls made when
  // its figures show, when the current day's show (the step follows), when
  // the words after the step show and once it ends, and the paper it
  // printed after the figures (their slip) before its next screen.
  struct Walk {
    int figures = -1, today = -1, words = -1, all = 0;
    std::vector<std::vector<std::uint8_t>> slip;
  };
  const auto end_of_day_cut = [&](int n) {
    zuk::terminal::fileop_cut_clear();
    if (n >= 0) zuk::terminal::fileop_cut_after(n);
    Walk walk;
    std::size_t paper_at = 0;
    follow(kEodUri, [&](const std::string& screen) {
      if (walk.figures >= 0 && walk.slip.empty())
        walk.slip.assign(paper.lines.begin() + static_cast<std::ptrdiff_t>(paper_at), paper.lines.end());
      watch(screen);
      if (screen == eod_at("unread")) {
        walk.figures = zuk::terminal::fileop_changes();
        paper_at = paper.lines.size();
      }
      if (screen == eod_at("today")) walk.today = zuk::terminal::fileop_changes();
      if (screen == eod_at("unread_told")) walk.words = zuk::terminal::fileop_changes();
      return screen.starts_with(kEodUri) ? e2e::key('1') : 0;
    });
    walk.all = zuk::terminal::fileop_changes();
    return walk;
  };
  const Walk whole = end_of_day_cut(-1);
  ASSERT_GT(whole.figures, 0);
  ASSERT_FALSE(whole.slip.empty());
  // How many whole slips of the day the paper holds from its `from`th line
  // on (whatever else printed between, such as the terminal's error traces).
  const auto slips_printed = [&](std::size_t from) {
    int n = 0;
    for (auto at = paper.lines.begin() + static_cast<std::ptrdiff_t>(from);
         (at = std::search(at, paper.lines.end(), whole.slip.begin(), whole.slip.end())) != paper.lines.end();
         at += static_cast<std::ptrdiff_t>(whole.slip.size()))
      ++n;
    return n;
  };
  ASSERT_LT(whole.figures, whole.today);
  ASSERT_LT(whole.today, whole.words);
  // Every call that saves the day told (the page's variables, then the
  // browser's, once the figures are gone past) and every call of the four
  // saves between the step's answer and the words after it (its screens');
  // every other call of the step, whose every write the engine's own tests
  // cut; a few of the others, which save the browser's variables as each
  // screen opens.
  std::vector<int> points{0, whole.figures / 2};
  for (int n = whole.figures; n < whole.figures + 8; ++n) points.push_back(n);
  for (int n = whole.today; n <= whole.words; n += n < whole.words - 16 ? 2 : 1) points.push_back(n);
  for (int n = whole.words + 4; n < whole.all; n += 12) points.push_back(n);
  for (const int n : points) {
    SCOPED_TRACE(testing::Message() << "cut after " << n);
    restore_disk(disk);
    told = 0;
    const std::size_t log_from = gateway_log().size(), paper_from = paper.lines.size();
    (void)end_of_day_cut(n);
    EXPECT_TRUE(power_back_after_cut());
    // Told once the page says so, and only then.
    const bool told_before = shop_int("shop.unread_seen") == sold.back();
    const int shown_before = told;
    std::vector<Slip> slips;
    end_days_until_clean(slips, nullptr, watch);
    EXPECT_EQ(told - shown_before, told_before ? 0 : 1);
    EXPECT_EQ(shop_int("shop.unread_seen"), sold.back());
    EXPECT_LE(slips_printed(paper_from), 1);
    for (const std::int32_t id : sold) EXPECT_EQ(times_named(id, log_from), 1u) << id << gateway_log();
    if (HasFailure()) break;
  }
  e2e::fs::remove_all(disk);
}

// One refused save of the end of day's own variables, at each of its saves,
// with paper and without, the next save kept or cut by the power (see
// refuse_each_save_of_an_end_of_day).
TEST_F(ShopEndOfDay, ARefusedSaveOfThePageWithPaperNeitherStopsNorFalsifiesTheDay) {
  refuse_each_save_of_an_end_of_day(true, false);
}

TEST_F(ShopEndOfDay, ARefusedSaveOfThePageWithoutPaperNeitherStopsNorFalsifiesTheDay) {
  refuse_each_save_of_an_end_of_day(false, false);
}

TEST_F(ShopEndOfDay, ARefusedSaveOfThePageThenACutNeitherStopsNorFalsifiesTheDay) {
  refuse_each_save_of_an_end_of_day(true, true);
}

}  // namespace
