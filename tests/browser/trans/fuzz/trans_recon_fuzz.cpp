// Fuzz entry point of the reconcile step over the gateway's whole replies,
// from four starts, with writes of the files refused where the input says.
//
// The first byte of the input chooses the start (its value modulo 4; the
// empty input starts from the fresh day):
//   0  a fresh day: the totals of sales 1 to 3, sales 1 and 2 in the rotated
//      file "SVC101", sale 3 in the current one "SVC1";
//   1  a kept day: the day of sales 1 to 3 set apart ("-SVC101", "-SVC1",
//      each closed by its END byte) with its document "-SVC1.eod", and a
//      current day of sale 4 in "SVC1" with its totals;
//   2  files an earlier walk left apart: sales 1 and 2 in "_SVC101", sale 3
//      in "_SVC1", before a fresh day of sales 4 to 6 (4 and 5 in "SVC101",
//      6 in "SVC1");
//   3  the kept day of 1, its document "-SVC1.eod" taken from the input: the
//      bytes up to the first separator.
// Its other bits:
//   4 (bit 2)   the page was told that the gateway refused the kept day of
//               starts 1 and 3;
//   8 (bit 3)   the sales pay money out too: sales 1 to 6 are of the types
//               "01", "20", "200000", "21", "02" and "0100", of 250, 120,
//               35, 80, 60 and 45 (else every sale is "01" of 50);
//   16 (bit 4)  the own names are full: the current day's sales fill every
//               rotated file "SVC101" .. "SVC1FF" (a sale each) and a
//               current file past the size that rotates it, so that no sale
//               can be stored;
//   32 (bit 5)  after a refused write, a sale starts before the end of day
//               runs again;
//   64 (bit 6)  after a refused write, the terminal is switched off and on
//               first (the store and the files read again, what the end
//               of day left undone finished);
//   128 (bit 7) writes are refused as the next three bytes say. The first:
//               its bit 0 refuses every changing file call from the one
//               chosen on, until that end of day is over (else that call
//               alone, or with its bit 2 that call and the next: an
//               answer's mark and the try again at once); its bit 1 runs
//               the browser again after it, before the rest (its start,
//               the memory kept). The next two (big
//               endian) say after how many changing file calls of the ends
//               of day the refusal comes: counted over the first, and over
//               the second when the first makes fewer; none comes when
//               both do.
// The rest of the input is the replies in the order of the posts they
// answer: the files asked for first, then the day, then the files the walk
// sends after "failed", then those of each end of day run again. Replies are
// separated by the four bytes 0A 2D 2D 0A ("\n--\n"); each is served whole,
// in a frame of its own, as the binary HTTP reply the gateway sends
// (status, header fields, content). An empty reply: the gateway takes the
// post and closes without answering. Past the last reply the gateway cannot
// be reached: the connection is refused.
//
// Each reply is read as the terminal reads it, by the client's parser and
// the answer's reader (each fuzzed on its own): unanswered, refused (a
// status byte 0x40 to 0x5F, a 4xx: the gateway's own refusal), unreadable
// (any other reply the client cannot parse), no answer, "ok" or "failed".
//
// With every write working, the files, the posts, the step's answer, the
// totals and what the page is shown are checked against a model of the day
// rather than a list of cases. Every record file of the start is, after the
// step, in exactly one file, whole, and only ever moves forward: from the
// service's own files to the kept day's, to the files asked for, to sent
// (gone: its own post answered "ok", or its day answered "ok"); any other
// reply to its post, or none, leaves it. The files asked for are posted
// first, each once, in the walk's order; only no connection ends that walk,
// and the step with it (-32401, nothing of the day posted). The day is then
// posted, at most once, byte for byte the kept document when there was one
// (never the current day then), unless its files could not join those
// asked for while the own files can still store a sale (-34609, nothing
// posted); after it only a "failed" sends files again, each left asked for
// or the day's own, once, until no connection ends that walk. The day moves
// whole: left open (its connection refused: -32401), kept (posted and
// unanswered, -32404, or refused or answered with no answer, -32422: the
// kept day as it was, the current day's totals emptied), or answered (0:
// its files dropped on "ok", asked for on "failed"; those that find no name
// among the files asked for stay kept, last in the walk's order, under the
// answer's mark); a kept document the reader does not take moves its files
// to those asked for, posts nothing and answers -34614. The peer takes every
// frame whole: a post not sent whole (-32403) never happens here. The
// totals are as they were, or empty exactly when the current day went apart
// or was answered. The page is shown the sales of the stored files of
// earlier days the gateway took, the files still asked for, whether it
// refused a day it keeps (only while every post of it that may have reached
// the gateway was refused by a 4xx), the day kept with its count and
// amount, the day answered with its count, amount, end id and answer, the
// day unread (a kept day whose document cannot be read: its records' count,
// amount and highest id, from before the step on), and the current day's
// amount; each amount is the model's: a type's first two characters decide
// its total, and "02", "20" and "21" are taken off.
//
// Whatever writes are refused: every record file of the start is in
// exactly one file, whole, or was taken by the gateway; nothing moves back;
// the only other files are one day's document under one of its marks (and
// the scratch copy a refused rename left, which the next write starts
// over); a day whose answer was read is told to the page with it, and the
// step answers 0 (the mark is tried twice, so one refused write never holds
// the answer) or, the mark refused twice, the files' failure, the answer
// held in memory (the day told only once that can be saved, else once a
// later step or start writes its mark); a day answered, its answer marked or held, is no longer
// today's (none of its sales in the current totals, their count or amount)
// nor shown awaiting the gateway; the page is never told the kept day
// refused unless every post of it was refused by a 4xx; the day unread
// stays told; the current amount is its totals'. A step that fails before
// the day was posted answers a failure of the files (or what the replies
// made of the walk), with nothing of the day moved or lost and the totals
// as they were, unless the day was being given up; a day whose post never
// left may stay marked as being posted when removing that mark was the
// write refused (the next step sets it apart, to go again as it was).
// Where the input says, the browser is then run again: its start finishes
// what the step left, an answer held among it, and the day answered stays
// told. Where the input says, the terminal is then switched off and on: the
// store read again shows a kept day it can read refused exactly when the
// page was shown it before (a refused commit of that flag is shown as the
// disk has it), the day unread stays told, a day not yet gone keeps its
// totals, which the power-on makes again from its records, and an answer
// held is lost with the memory unless the day was shown taken (its day,
// still as it was posted, goes again and is told then). Then, the files working, a sale may start, and the end
// of day runs again over the replies left: what the first left half done is
// finished (no mark but a kept day's, or the answer's of a day short of
// names), a day answered is never posted again (unless its answer held was
// lost) and stays told until another is, and the checks above hold over
// both steps. A refusal the first end of day did not reach is armed over
// the second, checked as any step is; the one after a refused write runs
// with every write working.
//
// After the steps a sale starts, on the terminal alone, unless the own
// names are still full of the day not yet gone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/http/cache_elem.h"
#include "browser/http/http_client.h"
#include "browser/http/http_init.h"
#include "browser/http/http_parser.h"
#include "browser/http/http_post.h"
#include "browser/http/http_request.h"
#include "browser/services/services.h"
#include "browser/trans/trans.h"
#include "browser/trans/trans_errors.h"
#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_rec_file.h"
#include "browser/trans/trans_state.h"
#include "browser/trans/trans_steps.h"
#include "browser/trans/trans_vars.h"
#include "cmake/fuzz_reach.h"
#include "platforms/terminal/filemngt/file_op_cut.h"
#include "tests/browser/http/gateway_peer_ops.h"
#include "tests/browser/trans/fuzz/trans_recon_fuzz_day.h"
#include "tests/browser/trans/fuzz/trans_recon_fuzz_replies.h"
#include "tests/browser/trans/fuzz/trans_recon_fuzz_store.h"
#include "tests/network/media/fake_vars.h"
#include "tests/varlib/fuzz_store.h"
#include "utils/common/byte_order.h"
#include "utils/common/var_text_reader.h"
#include "varlib/logic/valref.h"
#include "varlib/varlib.h"

namespace {

using http_test::GatewayPeer;
using http_test::peer;
using zuk_fuzz::expect;
// The model's days, the gateway's replies, and the store and files.
using namespace recon_fuzz;

constexpr char kKeptMark[] = "-SVC1.eod";

enum class Start : uint8_t { fresh, kept, asked, read };
constexpr std::size_t kStarts = 4;
// The first byte's bits beside the start's.
constexpr uint8_t kToldRefused = 1u << 2;
constexpr uint8_t kPaidBack = 1u << 3;
constexpr uint8_t kOwnFull = 1u << 4;
constexpr uint8_t kSaleBetween = 1u << 5;
constexpr uint8_t kPowerCycle = 1u << 6;
constexpr uint8_t kRefuseWrite = 1u << 7;
// The bits of the refusal's first byte.
constexpr uint8_t kRefuseOnward = 1u << 0;
constexpr uint8_t kRunAgain = 1u << 1;
constexpr uint8_t kRefuseTwice = 1u << 2;

// What a step made of its start; one input may show several.
enum Outcome : uint64_t {
  answered_ok = 1u << 0,            // the day answered "ok", its files dropped
  all_sent = 1u << 1,               // "failed", and every file asked for taken
  walk_stopped = 1u << 2,           // "failed", and no connection ended the walk of its files
  refused_kept = 1u << 3,           // a file asked for, its reply read and no "ok": kept
  set_apart = 1u << 4,              // the current day posted, no answer read: kept
  apart_unread = 1u << 5,           // ... its reply read and no answer
  kept_unanswered = 1u << 6,        // the kept day posted again, no answer read: still kept
  day_unconnected = 1u << 7,        // no connection for the day: nothing changes
  unreadable = 1u << 8,             // the kept document not taken: its files asked for
  early_stopped = 1u << 9,          // no connection while earlier files went first
  other_document = 1u << 10,        // a kept document the terminal did not write, read and posted
  left_unread = 1u << 11,           // a file asked for left by a reply that is no "ok", the day posted
  left_unanswered = 1u << 12,       // a file asked for left unanswered, the day posted
  walk_past_unanswered = 1u << 13,  // "failed": a file left unanswered, the walk went on
  day_refused = 1u << 14,           // the day refused by the gateway: kept, and shown so
  may_have_taken = 1u << 15,        // kept after a reply the gateway may have sent having taken it: not told refused
  shown_from_records = 1u << 16,    // the kept day shown from its records, its document unreadable
  paying_out = 1u << 17,            // the start's sales pay money out too
  own_full = 1u << 18,              // the start's own names are full
  names_short = 1u << 19,           // "failed", the day's files short of names: the last stay kept
  write_refused = 1u << 20,         // a write refused in the step
  refused_before_day = 1u << 21,    // ... failing it before the day was posted
  refused_answered = 1u << 22,      // ... after the day's answer was read
  refused_apart = 1u << 23,         // ... as the day posted and unanswered went apart
  second_finished = 1u << 24,       // the refused write left a day half done, which the next step finished
  sale_between = 1u << 25,          // a sale started between the two
  was_told_refused = 1u << 26,      // the kept day told refused before the step
  powered_on = 1u << 27,            // the terminal switched off and on after the refused write
  refused_onward = 1u << 28,        // every write refused from one on, to the end of that end of day
  refused_later = 1u << 29,         // the refusal came in the end of day after a whole one
  past_first_256 = 1u << 30,        // ... at a changing call past the first 256 of its end of day
  run_again = 1u << 31,             // the browser run again after the refused write
  held_answer = 1ull << 32,         // the answer's mark refused twice: the answer held
  held_shown = 1ull << 33,          // ... and the day shown taken, that saved
};
using Outcomes = uint64_t;

// The marks each start's seeds must reach: every outcome of a mark at once.
struct Mark {
  Start start;
  Outcomes outcome;
  zuk_fuzz::Reach reach;
};
Mark marks[] = {
    {Start::fresh, answered_ok, zuk_fuzz::Reach{"fresh day: answered \"ok\""}},
    {Start::fresh, all_sent, zuk_fuzz::Reach{"fresh day: \"failed\", every file taken"}},
    {Start::fresh, walk_stopped, zuk_fuzz::Reach{"fresh day: \"failed\", no connection ended the walk"}},
    {Start::fresh, refused_kept, zuk_fuzz::Reach{"fresh day: a file asked for refused and kept"}},
    {Start::fresh, walk_past_unanswered,
     zuk_fuzz::Reach{"fresh day: \"failed\", the walk past a file unanswered"}},
    {Start::fresh, set_apart, zuk_fuzz::Reach{"fresh day: set apart"}},
    {Start::fresh, apart_unread, zuk_fuzz::Reach{"fresh day: set apart, its reply not read as an answer"}},
    {Start::fresh, day_refused, zuk_fuzz::Reach{"fresh day: set apart, refused by the gateway"}},
    {Start::fresh, may_have_taken,
     zuk_fuzz::Reach{"fresh day: set apart after a reply that cannot be parsed, not told refused"}},
    {Start::fresh, day_unconnected, zuk_fuzz::Reach{"fresh day: no connection"}},
    {Start::kept, answered_ok, zuk_fuzz::Reach{"kept day: answered \"ok\""}},
    {Start::kept, all_sent, zuk_fuzz::Reach{"kept day: \"failed\", every file taken"}},
    {Start::kept, walk_stopped, zuk_fuzz::Reach{"kept day: \"failed\", no connection ended the walk"}},
    {Start::kept, refused_kept, zuk_fuzz::Reach{"kept day: a file asked for refused and kept"}},
    {Start::kept, kept_unanswered, zuk_fuzz::Reach{"kept day: unanswered, still kept"}},
    {Start::kept, day_refused, zuk_fuzz::Reach{"kept day told refused: refused again, still told so"}},
    {Start::kept, may_have_taken,
     zuk_fuzz::Reach{"kept day told refused: sent again, no answer read, told so no more"}},
    {Start::kept, day_unconnected, zuk_fuzz::Reach{"kept day: no connection"}},
    {Start::kept, day_unconnected | was_told_refused,
     zuk_fuzz::Reach{"kept day told refused: no connection, still told so"}},
    {Start::asked, answered_ok, zuk_fuzz::Reach{"files apart: the day answered \"ok\""}},
    {Start::asked, all_sent, zuk_fuzz::Reach{"files apart: \"failed\", every file taken"}},
    {Start::asked, walk_stopped, zuk_fuzz::Reach{"files apart: \"failed\", no connection ended the walk"}},
    {Start::asked, refused_kept, zuk_fuzz::Reach{"files apart: a file asked for refused and kept"}},
    {Start::asked, left_unread,
     zuk_fuzz::Reach{"files apart: a file left by a reply that is no \"ok\", the day posted"}},
    {Start::asked, left_unanswered, zuk_fuzz::Reach{"files apart: a file left unanswered, the day posted"}},
    {Start::asked, set_apart, zuk_fuzz::Reach{"files apart: the day set apart"}},
    {Start::asked, day_unconnected, zuk_fuzz::Reach{"files apart: no connection for the day"}},
    {Start::asked, early_stopped,
     zuk_fuzz::Reach{"files apart: no connection ended the walk before the day"}},
    {Start::read, answered_ok, zuk_fuzz::Reach{"kept document read: answered \"ok\""}},
    {Start::read, all_sent, zuk_fuzz::Reach{"kept document read: \"failed\", every file taken"}},
    {Start::read, kept_unanswered, zuk_fuzz::Reach{"kept document read: unanswered, still kept"}},
    {Start::read, unreadable, zuk_fuzz::Reach{"kept document unreadable: its files asked for"}},
    {Start::read, shown_from_records, zuk_fuzz::Reach{"kept document unreadable: the day shown from its records"}},
    {Start::read, other_document, zuk_fuzz::Reach{"kept document read: another day's, posted as it was"}},
    // Sales that pay money out: each amount with them taken off.
    {Start::fresh, answered_ok | paying_out,
     zuk_fuzz::Reach{"money paid out: the day answered \"ok\", its amount less what it paid out"}},
    {Start::kept, kept_unanswered | paying_out,
     zuk_fuzz::Reach{"money paid out: the kept day and the current one, each less what it paid out"}},
    {Start::asked, set_apart | paying_out,
     zuk_fuzz::Reach{"money paid out: the day set apart, deposit and reversal taken off"}},
    {Start::read, shown_from_records | paying_out,
     zuk_fuzz::Reach{"money paid out: the day unread from its records, less what they paid out"}},
    // The own names full: the day goes though no sale can be stored.
    {Start::fresh, answered_ok | own_full, zuk_fuzz::Reach{"own names full: the day answered \"ok\""}},
    {Start::asked, answered_ok | own_full,
     zuk_fuzz::Reach{"own names full, files apart: the day goes, answered \"ok\""}},
    {Start::asked, names_short | own_full,
     zuk_fuzz::Reach{"own names full, files apart: \"failed\", the files short of names stay kept"}},
    {Start::kept, kept_unanswered | own_full,
     zuk_fuzz::Reach{"own names full behind a kept day: unanswered, no sale can start"}},
    // A write refused.
    {Start::fresh, refused_before_day,
     zuk_fuzz::Reach{"fresh day: a write refused before the day was posted, nothing of it moved"}},
    {Start::kept, refused_before_day,
     zuk_fuzz::Reach{"kept day: a write refused before the day was posted, nothing of it moved"}},
    {Start::asked, refused_before_day,
     zuk_fuzz::Reach{"files apart: a write refused in the walk, nothing of the day moved"}},
    {Start::fresh, refused_answered,
     zuk_fuzz::Reach{"fresh day: a write refused after the answer, the day told all the same"}},
    {Start::kept, refused_answered,
     zuk_fuzz::Reach{"kept day: a write refused after the answer, the day told all the same"}},
    {Start::fresh, refused_apart, zuk_fuzz::Reach{"fresh day: a write refused setting the day apart"}},
    {Start::kept, refused_apart | day_refused,
     zuk_fuzz::Reach{"kept day told refused: refused again, its flag's commit refused"}},
    {Start::read, shown_from_records | write_refused,
     zuk_fuzz::Reach{"kept document unreadable: a write refused giving it up, the day unread still told"}},
    {Start::fresh, second_finished,
     zuk_fuzz::Reach{"fresh day: the end of day again finished what the refused write left"}},
    {Start::kept, second_finished,
     zuk_fuzz::Reach{"kept day: the end of day again finished what the refused write left"}},
    {Start::kept, powered_on | refused_before_day | was_told_refused,
     zuk_fuzz::Reach{"kept day told refused: its flag's commit refused, then a power-on: told as the disk has it"}},
    {Start::fresh, powered_on | refused_apart | day_refused,
     zuk_fuzz::Reach{"fresh day refused, its setting apart refused, then a power-on sets it apart"}},
    {Start::fresh, powered_on | paying_out | refused_before_day,
     zuk_fuzz::Reach{"money paid out: a day not posted, its totals made again from its records at power-on"}},
    {Start::fresh, second_finished | sale_between,
     zuk_fuzz::Reach{"fresh day: a sale finished what the refused write left, then the end of day again"}},
    // Every write refused from one on, to the end of that end of day.
    {Start::fresh, refused_onward | refused_answered,
     zuk_fuzz::Reach{"fresh day: every write refused after the answer's mark, the day told, no longer today's"}},
    {Start::kept, refused_onward | refused_answered | powered_on,
     zuk_fuzz::Reach{"kept day: every write refused after the answer's mark, then a power-on finishes it"}},
    {Start::kept, refused_onward | refused_before_day | was_told_refused,
     zuk_fuzz::Reach{"kept day told refused: every write refused before its post, nothing of it moved"}},
    {Start::asked, refused_onward | refused_before_day,
     zuk_fuzz::Reach{"files apart: every write refused from one in the walk, nothing of the day moved"}},
    {Start::fresh, refused_onward | refused_answered | sale_between,
     zuk_fuzz::Reach{"fresh day: every write refused after the answer's mark, then a sale finishes it"}},
    // The refusal in a later end of day, or deep in the first.
    {Start::fresh, refused_later, zuk_fuzz::Reach{"fresh day: a write refused in the end of day after a whole one"}},
    {Start::kept, refused_later | refused_onward,
     zuk_fuzz::Reach{"kept day: every write refused from one in the end of day after a whole one"}},
    {Start::fresh, own_full | past_first_256,
     zuk_fuzz::Reach{"own names full: a write refused past the first 256 calls of the end of day"}},
    {Start::asked, own_full | past_first_256 | refused_onward,
     zuk_fuzz::Reach{"own names full, files apart: every write refused from one past the first 256 calls"}},
    // The browser run again, the memory kept.
    {Start::fresh, run_again | second_finished,
     zuk_fuzz::Reach{"fresh day: the browser run again finished what the refused write left"}},
    // The answer's mark refused twice: the answer held, the day no longer
    // today's nor awaiting, told once that can be saved.
    {Start::fresh, held_answer,
     zuk_fuzz::Reach{"fresh day: the answer held, the day no longer today's, told once marked"}},
    {Start::kept, held_answer,
     zuk_fuzz::Reach{"kept day: the answer held, the day no longer awaiting the gateway, told once marked"}},
    {Start::kept, held_answer | run_again,
     zuk_fuzz::Reach{"kept day: the answer held, marked by the browser run again, the day told once"}},
    {Start::fresh, held_answer | powered_on,
     zuk_fuzz::Reach{"fresh day: the answer held, lost at a power cut, the day sent again as it was"}},
    {Start::fresh, held_answer | sale_between,
     zuk_fuzz::Reach{"fresh day: the answer held, marked by a sale first"}},
    {Start::kept, held_answer | refused_later,
     zuk_fuzz::Reach{"kept day: the answer held in the end of day after a whole one"}},
    {Start::fresh, held_shown,
     zuk_fuzz::Reach{"fresh day: the answer held, the day shown taken at once"}},
    {Start::kept, held_shown | powered_on,
     zuk_fuzz::Reach{"kept day: the answer held and shown taken, taken back at a power-on, told once"}},
};

Bytes head_of(const Bytes& bytes) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(std::min<std::size_t>(bytes.size(), 24)));
}

// A start: its files, the day's document (kept, or the totals' own), the
// totals and how many files the gateway asked for.
struct Day {
  Start start = Start::fresh;
  std::shared_ptr<const std::vector<Unit>> files;
  Totals totals;
  Bytes document;
  Figures figures;    // the day's, as the model counts its sales (of `written` for a kept day)
  Bytes current;      // the current day's document, never posted while a day is kept
  Figures current_figures;
  Bytes written;      // the kept day's document as the terminal wrote it
  bool kept = false;  // a kept day; else the current day is the one posted
  bool told_refused = false;  // the page told that the gateway refused the kept day
  bool paying_out = false;
  bool own_full = false;      // the own names full: no sale can be stored
  std::size_t asked = 0;
  int rotated = 0;  // the own files' last rotated number

  // The record files by the head of their bytes (used size, header, first
  // record's start), which tells them apart: a file found is compared
  // whole with these alone.
  std::shared_ptr<const std::multimap<Bytes, std::size_t>> by_head;

  const std::vector<Unit>& units() const { return *files; }
};

Bytes document_of(const Totals& totals) {
  write_totals(totals);
  Bytes doc;
  expect(txn_create_recon_btml(service_scope(), doc) == 0, "the day's document cannot be made");
  return doc;
}

// A text and a number no step shows.
constexpr char kUnshown[] = "unshown";
constexpr uint32_t kUnshownNumber = 999;

// The figures of a day's document: the model's for the days it wrote,
// the reader's for another (a kept document taken from the input); none
// when it cannot be read.
std::optional<Figures> figures_of(const Day& day, const Bytes& document) {
  if (document == (day.kept ? day.written : day.document)) return day.figures;
  if (day.kept && document == day.current) return day.current_figures;
  const auto read = txn_recon_doc_read(document);
  if (!read) return std::nullopt;
  return Figures{read->txncount, read->several_currencies ? std::nullopt : std::optional(read->amount),
                 read->endid};
}

// The sales of record files.
std::vector<Sale> sales_of(const Day& day, const std::vector<std::size_t>& units) {
  std::vector<Sale> out;
  for (const std::size_t u : units)
    out.insert(out.end(), day.units()[u].sales.begin(), day.units()[u].sales.end());
  return out;
}

void restore(const Day& day) {
  empty_folder();
  for (const Unit& u : day.units()) put(u.name, u.bytes());
  if (day.kept) put(kKeptMark, day.document);
  // Read again as at power-on, with no answer left.
  expect(TransRecInit() == 0, "the record files are not read");
  // The files waiting as the page was last shown them; the others hold
  // values no step leaves, so that a step that does not show them is seen.
  tml_scope* scope = service_scope();
  expect(trans_write_uint(scope, TRANS_SHOW_STORED, static_cast<uint32_t>(day.asked)) &&
             trans_write_uint(scope, TRANS_SHOW_STORED_SENT, kUnshownNumber) &&
             trans_write_uint(scope, TRANS_SHOW_KEPT_REFUSED, day.told_refused ? 1 : 7) &&
             trans_write_uint(scope, TRANS_SHOW_TAKEN_COUNT, kUnshownNumber) &&
             trans_write_uint(scope, TRANS_SHOW_TAKEN_ENDID, kUnshownNumber) &&
             VarlibWrite(scope, TRANS_SHOW_TAKEN_AMOUNT, kUnshown) >= 0 &&
             VarlibWrite(scope, TRANS_SHOW_TAKEN_ANSWER, kUnshown) >= 0 &&
             trans_write_uint(scope, TRANS_SHOW_UNREAD_COUNT, kUnshownNumber) &&
             trans_write_uint(scope, TRANS_SHOW_UNREAD_ENDID, kUnshownNumber) &&
             VarlibWrite(scope, TRANS_SHOW_UNREAD_AMOUNT, kUnshown) >= 0,
         "the variables shown cannot be written");
  write_totals(day.totals);
  // What a power-on shows of the days, and saves.
  txn_show_waiting(scope, kService);
  txn_show_amount(scope);
  expect(VarlibCommitTxnData(scope) >= 0, "the days shown cannot be saved");
}

// Where a record file of the start is after the step, in the order files
// move: the service's own, the kept day's, asked for, sent.
enum class Place : uint8_t { own, kept, asked, gone };

Place place_of(trans_files set) {
  return set == trans_files::own ? Place::own : set == trans_files::kept ? Place::kept : Place::asked;
}

// A failure of the terminal's own files or of the transaction data they
// hold: what a refused write makes of a step.
bool is_files_failure(int rc) {
  return rc == TRANS_ERR_CREATE || rc == TRANS_ERR_OPEN || rc == TRANS_ERR_READ || rc == TRANS_ERR_UPDATE ||
         rc == TRANS_ERR_VAR;
}

// The order a walk sends a set's files in: rotated ones from the last down,
// then the current one.
bool sent_before(const std::string& a, const std::string& b) {
  const auto number = [](const std::string& name) {
    const std::size_t base = name.find(kService) + sizeof kService - 1;
    return name.size() == base ? 0 : std::stoi(name.substr(base), nullptr, 16);
  };
  const int x = number(a), y = number(b);
  return x != 0 && (y == 0 || x > y);
}

// A set of record files has this many names: a day goes only when its
// files could join those asked for, or when the own names are full.
constexpr std::size_t kNames = 256;

// A day's document the input's steps may post, with the record files its
// "ok" drops.
struct KnownDay {
  Bytes document;
  std::optional<Figures> figures;
  std::vector<std::size_t> units;
};

// The posts of the input so far, and what their replies said: post i is
// answered by reply i, a refused connection being the input's last.
struct Posts {
  std::vector<Bytes> bodies;
  std::vector<Said> said;
  std::vector<std::optional<std::size_t>> unit;  // the record file posted
  std::vector<std::optional<std::size_t>> day;   // the known day posted
};

// Where each record file of the start is, whole, and the documents beside
// them by name.
struct Files {
  std::vector<Place> place;
  std::vector<bool> as_was;  // its bytes as the start wrote them
  std::map<std::string, Bytes> marks;
  std::size_t scratch = 0;  // copies a refused write left behind
};

// What the steps of an input share.
struct Run {
  const Day& day;
  std::vector<KnownDay> known;
  bool from_records = false;  // the kept document cannot be read: the day unread
  Figures unread;             // ... from its records
  // The post whose answer is the day told.
  std::optional<std::size_t> told;
  // The post whose answer is held, its mark refused twice, and not yet
  // shown taken, since that could not be saved: told once a step or start
  // writes its mark.
  std::optional<std::size_t> pending;
  // Posts whose answer was held, not shown, and lost by a power cut: the
  // day goes again as it was posted, and is told then.
  std::vector<std::size_t> lost;
};

// Whether an answer is held that the page could not be shown taken: the
// day is shown only once that is saved, so that a power cut, which loses
// the answer and sends the day again, never has it told twice.
bool held_unshown() {
  return !trans_glob().held.empty() && !trans_glob().held.front().shown;
}

// The answer to post `answered`, read by a step: the day told, or, held
// and not shown, told once its mark is written.
void on_answer(Run& run, std::size_t answered) {
  if (held_unshown())
    run.pending = answered;
  else
    run.told = answered;
}

// An answer pending whose mark a step or start has written is the day told
// from then on.
void tell_pending(Run& run) {
  if (run.pending && trans_glob().held.empty()) {
    run.told = run.pending;
    run.pending.reset();
  }
}

Files files_now(const Day& day) {
  const auto& units = day.units();
  Files f;
  std::vector<std::optional<Place>> place(units.size());
  f.as_was.assign(units.size(), false);
  for (const auto& [name, bytes] : stored()) {
    // A write goes to a scratch copy first, renamed into place: one whose
    // rename was refused stays, and the next write of the file starts over.
    if (name.ends_with("tmp")) {
      ++f.scratch;
      continue;
    }
    if (is_day_mark(name)) {
      f.marks[name] = bytes;
      continue;
    }
    const auto set = set_of(name);
    expect(set.has_value(), "a stray file left");
    std::optional<std::size_t> found;
    const auto candidates = day.by_head->equal_range(head_of(bytes));
    for (auto it = candidates.first; it != candidates.second && !found; ++it) {
      const std::size_t u = it->second;
      const Unit& unit = units[u];
      // The own files keep their names; the current one may have its END
      // byte once a move of it began.
      if (*set == trans_files::own ? unit.set == trans_files::own && unit.name == name &&
                                         (unit.is(bytes, unit.open) || unit.is(bytes, false))
                                   : unit.is(bytes, false))
        found = u;
    }
    expect(found.has_value(), "a record file not whole, or of no day of the start");
    expect(!place[*found], "a record file doubled");
    place[*found] = place_of(*set);
    f.as_was[*found] = *set == units[*found].set && units[*found].is(bytes, units[*found].open);
  }
  for (std::size_t u = 0; u < units.size(); ++u) f.place.push_back(place[u] ? *place[u] : Place::gone);
  return f;
}

Posts posts_now(const Run& run) {
  const GatewayPeer& p = peer();
  Posts out;
  for (std::size_t i = 0; i < p.requests.size(); ++i) {
    expect(GatewayPeer::address_of(p.requests[i]) == TRANS_RECON_URI, "a post to another address");
    out.bodies.push_back(body_of(p.requests[i]));
    out.said.push_back(said_to(script(), i));
    const Bytes& body = out.bodies.back();
    std::optional<std::size_t> day, unit;
    for (std::size_t k = 0; k < run.known.size() && !day; ++k)
      if (body == run.known[k].document) day = k;
    for (std::size_t u = 0; u < run.day.units().size() && !day && !unit; ++u)
      if (run.day.units()[u].is_document(body)) unit = u;
    expect(day || unit, "a post is neither a day nor a record file whole");
    out.day.push_back(day);
    out.unit.push_back(unit);
  }
  return out;
}

// Whether the gateway took a record file: its own post answered "ok", or
// that of a day it belongs to.
bool taken(const Run& run, const Posts& posts, std::size_t u) {
  for (std::size_t i = 0; i < posts.bodies.size(); ++i) {
    if (posts.said[i] != Said::ok) continue;
    if (posts.unit[i] == u) return true;
    if (posts.day[i]) {
      const auto& units = run.known[*posts.day[i]].units;
      if (std::find(units.begin(), units.end(), u) != units.end()) return true;
    }
  }
  return false;
}

void expect_taken_shown(const Figures& f, bool ok) {
  expect(shown(TRANS_SHOW_TAKEN_COUNT) == f.count && shown(TRANS_SHOW_TAKEN_ENDID) == f.endid &&
             shown_text(TRANS_SHOW_TAKEN_AMOUNT) == recon_fuzz::amount_text(f.amount) &&
             shown_text(TRANS_SHOW_TAKEN_ANSWER) == (ok ? "ok" : "failed"),
         "the day answered is not shown with its answer");
}

// The day unread is shown from before the step on, and stays: its
// records' count, amount and highest id; no other step shows one.
void expect_unread_shown(const Run& run) {
  if (run.from_records)
    expect(shown(TRANS_SHOW_UNREAD_COUNT) == run.unread.count &&
               shown_text(TRANS_SHOW_UNREAD_AMOUNT) == recon_fuzz::amount_text(run.unread.amount) &&
               shown(TRANS_SHOW_UNREAD_ENDID) == run.unread.endid,
           "the day unread is not shown from its records");
  else
    expect(shown(TRANS_SHOW_UNREAD_COUNT) == kUnshownNumber && shown(TRANS_SHOW_UNREAD_ENDID) == kUnshownNumber &&
               shown_text(TRANS_SHOW_UNREAD_AMOUNT) == kUnshown,
           "a day shown unread whose document can be read");
}

// Whether the answer to post i stands: read, and not lost with the memory
// that held it.
bool answer_stands(const Run& run, const Posts& posts, std::size_t i) {
  return posts.day[i] && is_answer(posts.said[i]) && std::find(run.lost.begin(), run.lost.end(), i) == run.lost.end();
}

// A day whose answer stands, marked or held, is no longer today's: none of
// its sales is in the current totals (their count and amount, as the page
// is shown them), and it is not shown awaiting the gateway.
void expect_answered_gone(const Run& run, const Posts& posts, const Files& files) {
  bool today = false;
  std::vector<const Bytes*> documents;
  for (std::size_t i = 0; i < posts.bodies.size(); ++i) {
    if (!answer_stands(run, posts, i)) continue;
    const KnownDay& k = run.known[*posts.day[i]];
    documents.push_back(&k.document);
    for (const std::size_t u : k.units) today = today || run.day.units()[u].set == trans_files::own;
  }
  if (today) {
    const Totals totals = read_totals();
    expect(totals.storage.empty() && totals.count == 0 && shown_text(TRANS_SHOW_AMOUNT) == "0",
           "a day answered is still counted as today's");
  }
  if (shown(TRANS_SHOW_KEPT) != 1) return;
  const Bytes* awaiting = nullptr;
  for (const auto& [name, bytes] : files.marks)
    if (name == kKeptMark || name == "_SVC1.eod") awaiting = &bytes;
  expect(awaiting != nullptr, "a day shown awaiting the gateway that none is");
  for (const Bytes* doc : documents) expect(*doc != *awaiting, "a day answered is shown awaiting the gateway");
}

// What holds after any step, whatever write it had refused: `from` is the
// step's first post. The post answered in the step, if any.
std::optional<std::size_t> expect_whatever_refused(const Run& run, const Files& files, const Posts& posts,
                                                   std::size_t from, bool day_waits, int rc) {
  const Day& day = run.day;
  expect(rc <= 0, "the step answered above 0");
  expect(!http_is_open(), "the connection is left open");
  expect(trans_glob().recon_answer == trans_state::answer::none, "the answer is left for another step");
  expect(static_cast<std::size_t>(peer().connects) == posts.bodies.size() + static_cast<std::size_t>(script().refused),
         "a post per connection");
  // Each record file in one place, never back, and gone only once taken.
  for (std::size_t u = 0; u < day.units().size(); ++u) {
    expect(files.place[u] >= place_of(day.units()[u].set), "a record file moved back");
    expect(files.place[u] != Place::gone || taken(run, posts, u), "a record file gone that the gateway did not take");
  }
  // One day's document beside them, as it was posted or is to be.
  expect(files.marks.size() <= 1, "two marks of a day stand at once");
  for (const auto& [name, bytes] : files.marks) {
    bool known = false;
    for (const KnownDay& k : run.known) known = known || bytes == k.document;
    expect(known, "a day's document is not the day's as it was");
  }
  // A day posted once a step; once answered, never again (but when the
  // answer held was lost: the day goes again as it was posted), which two
  // days of no sales, one document, do not show; the current day not while
  // the start's day waits (`day_waits`: kept, its document read).
  std::optional<std::size_t> answered;  // the post
  std::vector<bool> answered_before(run.known.size(), false);
  std::size_t day_posts = 0;
  for (std::size_t i = 0; i < posts.bodies.size(); ++i) {
    if (!posts.day[i]) continue;
    const std::size_t k = *posts.day[i];
    if (day.document != day.current && !run.known[k].units.empty())
      expect(!answered_before[k], "a day posted again after its answer");
    if (i >= from) {
      ++day_posts;
      expect(k == 0 || !day_waits || answered_before[0], "the current day posted while a day was kept");
      if (is_answer(posts.said[i])) answered = i;
    }
    if (answer_stands(run, posts, i)) answered_before[k] = true;
  }
  expect(day_posts <= 1, "two days posted in one step");
  // A day answered is told, and the step answers 0 for it; or, its mark
  // refused twice, the answer is held, and the step answers the files'
  // failure: the day is told all the same once that can be saved, and is
  // no longer today's nor awaiting the gateway either way.
  if (answered) {
    const auto& figures = run.known[*posts.day[*answered]].figures;
    expect(figures.has_value(), "a day answered whose document cannot be read");
    expect(rc == 0 || (!trans_glob().held.empty() && is_files_failure(rc)),
           "the step does not answer 0 for the day answered");
    if (!held_unshown()) expect_taken_shown(*figures, posts.said[*answered] == Said::ok);
  }
  expect_answered_gone(run, posts, files);
  // Told refused only while every post of the day kept that may have
  // reached the gateway was refused by a 4xx (a kept day of the start told
  // refused before).
  if (shown(TRANS_SHOW_KEPT_REFUSED) == 1) {
    expect(!files.marks.empty(), "a day told refused that is not kept");
    const Bytes& doc = files.marks.begin()->second;
    bool refused = !day.kept || doc != day.document || day.told_refused;
    bool posted = day.kept && doc == day.document && day.told_refused;
    for (std::size_t i = 0; i < posts.bodies.size(); ++i)
      if (posts.bodies[i] == doc) {
        posted = true;
        refused = refused && posts.said[i] == Said::refused;
      }
    expect(posted && refused, "a day told refused that the gateway may have taken");
  }
  expect_unread_shown(run);
  // The current day's amount, from its totals by the model's rule.
  expect(shown_text(TRANS_SHOW_AMOUNT) == recon_fuzz::amount_text(recon_fuzz::amount_of(read_totals().storage)),
         "the current day's amount is not its totals'");
  return answered;
}

// A sale starts, on the terminal alone, unless the own names are still full
// of a day that has not gone: its files all the service's own (which keep
// their names), no mark of it being posted.
void expect_sale_starts(const Run& run) {
  const std::vector<std::string> names = names_now();
  const auto has = [&names](const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  bool day_open = run.day.own_full;
  for (const Unit& u : run.day.units())
    if (u.set == trans_files::own) day_open = day_open && has(u.name);
  for (const std::string& name : names) day_open = day_open && !(is_day_mark(name) && name[0] == '_');
  const int expected = day_open ? TRANS_ERR_RECSTORE : 0;
  txn_types sale_step;
  VarlibValrefSet(&sale_step.type, VALREF_STRING, "01", 0);
  const std::size_t connections_before = static_cast<std::size_t>(peer().connects);
  expect(txn_new(service_scope(), sale_step) == expected, "a sale does not start after the end of day as it can");
  expect(txn_day_takes(service_scope(), kService, false) == expected, "the day does not take a sale as it can");
  expect(static_cast<std::size_t>(peer().connects) == connections_before, "a sale's start connects");
  // Before a sale can join the current day, what an end of day left half
  // done is finished: no day being posted, no answer not yet acted on (but
  // that of a day whose files found no names).
  for (const std::string& name : names_now())
    expect(!is_day_mark(name) || name == kKeptMark || name == "-SVC1.egu" ||
               (name == "-SVC1.efa" && run.day.own_full),
           "a sale starts with a day half done");
}

// The step with every write working, against the model of the day: what
// it made of the day.
Outcomes expect_as_modelled(const Run& run, const Files& files, const Posts& posts, int rc) {
  const Day& day = run.day;
  const auto& units = day.units();
  const Script& s = script();
  // One post per connection; a refused connection is the step's last (the
  // peer refuses every later one too). Post i is answered by reply i.
  expect(s.refused <= 1, "a connection tried again after one was refused");
  const std::size_t count = posts.bodies.size();
  std::optional<std::size_t> day_at;
  for (std::size_t i = 0; i < count; ++i) {
    if (!posts.day[i]) continue;
    expect(*posts.day[i] == 0, "the current day posted while a day was kept");
    expect(!day_at, "the day posted twice");
    day_at = i;
  }
  const auto& unit_of = posts.unit;
  const auto is_day_unit = [&](std::size_t u) {
    return units[u].set == (day.kept ? trans_files::kept : trans_files::own);
  };
  // A file is taken only by its own post answered "ok".
  const auto taken = [&](std::size_t u) {
    for (std::size_t i = 0; i < count; ++i)
      if (unit_of[i] == u && posts.said[i] == Said::ok) return true;
    return false;
  };
  const auto in_walk_order = [&units](std::vector<std::size_t>& v) {
    std::sort(v.begin(), v.end(),
              [&units](std::size_t a, std::size_t b) { return sent_before(units[a].name, units[b].name); });
  };

  // The walk before the day: every file asked for, in its order, each once,
  // whatever the replies; only no connection ends it, and the step with it.
  std::vector<std::size_t> walk;
  for (std::size_t u = 0; u < units.size(); ++u)
    if (units[u].set == trans_files::asked) walk.push_back(u);
  in_walk_order(walk);
  for (std::size_t i = 0; i < walk.size() && i < count; ++i)
    expect(unit_of[i] == walk[i], "the files asked for are not each sent once, in order, before the day");
  const bool walk_ended = count < walk.size();
  expect(!walk_ended || s.refused == 1, "the walk before the day ended with a connection to be had");
  // What that walk left asked for, to be sent again after a "failed".
  std::vector<std::size_t> waiting;
  for (std::size_t i = 0; i < walk.size(); ++i)
    if (walk_ended || posts.said[i] != Said::ok) waiting.push_back(walk[i]);
  const std::size_t left_asked = waiting.size();

  // The day: a kept document is read back first, and a day is posted only
  // when its files could join those asked for, or when the own names are
  // full (no sale could be stored: an "ok" needs no names, and a "failed"
  // finds them as the gateway takes the stored files).
  std::vector<std::size_t> day_units;
  for (std::size_t u = 0; u < units.size(); ++u)
    if (is_day_unit(u)) day_units.push_back(u);
  in_walk_order(day_units);
  const bool read = !day.kept || txn_recon_doc_read(day.document).has_value();
  const bool fits = day_units.size() + left_asked <= kNames;
  const bool goes_full = !day.kept && day.own_full;
  const bool given_up = !walk_ended && !read && fits;
  const bool goes = !walk_ended && read && (fits || goes_full);  // the day's post is tried
  const std::size_t at = walk.size();                           // where it goes
  const Said said = goes ? (at < count ? posts.said[at] : said_to(s, at)) : Said::no_connection;
  expect(day_at.has_value() == (goes && said != Said::no_connection),
         "the day posted without cause, or held back");
  expect(!day_at || *day_at == at, "the day posted before every file asked for was");
  const bool answered = day_at && is_answer(said);
  const bool apart = day_at && !answered;  // posted, no answer read: kept
  // "failed" for a day whose files do not all find names among those asked
  // for: the last in the walk's order stay kept under the answer's mark.
  const bool short_of_names = answered && said == Said::failed && !fits;
  const std::size_t free_names = kNames - left_asked;

  // After the day, only a "failed" sends files: those asked for that were
  // left and the day's own, each once; only no connection ends that walk.
  std::vector<std::size_t> after;
  for (std::size_t i = at + 1; i < count; ++i) after.push_back(*unit_of[i]);
  expect(said == Said::failed || after.empty(), "a file sent after a day not answered \"failed\"");
  expect(!short_of_names || after.empty(), "files sent after a \"failed\" whose files found no names");
  for (const std::size_t u : day_units) waiting.push_back(u);
  for (const std::size_t u : after) {
    expect(std::find(waiting.begin(), waiting.end(), u) != waiting.end(),
           "a file sent after the day not asked for");
    expect(std::count(after.begin(), after.end(), u) == 1, "a file sent twice in one walk");
  }
  const bool second_ended = said == Said::failed && after.size() < waiting.size();
  if (said == Said::failed && !short_of_names)
    expect(second_ended == (s.refused == 1), "the walk after \"failed\" ended without cause");

  expect(files.scratch == 0, "a scratch copy left with every write working");
  // The own files as they were while they are the service's; the current
  // day waits behind a kept one.
  for (std::size_t u = 0; u < units.size(); ++u) {
    expect(files.place[u] != Place::own || files.as_was[u], "an own file changed in place");
    expect(!day.kept || units[u].set != trans_files::own || files.place[u] == Place::own,
           "the current day moved while a day was kept");
  }

  // Each file where its replies put it.
  for (std::size_t u = 0; u < units.size(); ++u) {
    Place expected = place_of(units[u].set);
    const std::size_t rank =
        static_cast<std::size_t>(std::find(day_units.begin(), day_units.end(), u) - day_units.begin());
    if (units[u].set == trans_files::asked || (is_day_unit(u) && said == Said::failed))
      expected = taken(u) ? Place::gone : Place::asked;
    else if (is_day_unit(u) && given_up)
      expected = Place::asked;
    else if (is_day_unit(u) && said == Said::ok)
      expected = Place::gone;
    else if (is_day_unit(u) && apart)
      expected = Place::kept;
    if (short_of_names && is_day_unit(u) && rank >= free_names) expected = Place::kept;
    expect(files.place[u] == expected, "a record file is not where the replies put it");
  }
  // The day's document: kept with its files, under its answer's mark while
  // files short of names are, else gone.
  bool kept = true;
  for (const std::size_t u : day_units) kept = kept && files.place[u] == Place::kept;
  std::map<std::string, Bytes> documents;
  if (short_of_names)
    documents["-SVC1.efa"] = day.document;
  else if (kept)
    documents[kKeptMark] = day.document;
  expect(files.marks == documents, "the kept document does not go with its files, or is not the day's as it was");

  // The step's answer.
  int expected_rc = 0;
  if (walk_ended || (goes && said == Said::no_connection))
    expected_rc = HTTP_ERR_CONNECT;
  else if (!fits && !goes_full)
    expected_rc = TRANS_ERR_STORE_NAME;
  else if (given_up)
    expected_rc = TRANS_ERR_KEPT_UNREAD;
  else if (said == Said::unanswered)
    expected_rc = HTTP_ERR_RECEIVE;
  else if (said == Said::refused || said == Said::unreadable || said == Said::no_answer)
    expected_rc = HTTP_ERR_UPDATE_CACHE;
  expect(rc == expected_rc, "the step's answer is not what became of the day");

  // The totals go with the current day, and the record list with its files.
  const Totals totals = read_totals();
  expect(totals == (!day.kept && day_at ? Totals{} : day.totals),
         "the totals are neither as they were nor emptied with their day");
  const bool own_stay = day.kept || !day_at;
  const trans_rec* rec = transrec_find(kService);
  expect(own_stay ? rec != nullptr && rec->id_cur_file == day.rotated : rec == nullptr,
         "the record list does not follow the own files");

  // What the page is shown: the sales of the stored files of earlier days
  // taken by their posts (not the day's own, which a "failed" sends after
  // it), the files still asked for, and whether the gateway refused a day
  // it keeps.
  uint32_t sales_taken = 0;
  std::size_t still_asked = 0;
  for (std::size_t u = 0; u < units.size(); ++u) {
    if (files.place[u] == Place::asked) ++still_asked;
    // The files of a day disputed that found no names are still to send.
    if (short_of_names && is_day_unit(u) && files.place[u] == Place::kept) ++still_asked;
    if (units[u].set != trans_files::asked) continue;
    // Taken by the walk before the day.
    for (std::size_t i = 0; i < count && (!day_at || i < *day_at); ++i)
      if (unit_of[i] == u && posts.said[i] == Said::ok) sales_taken += static_cast<uint32_t>(units[u].sales.size());
  }
  expect(shown(TRANS_SHOW_STORED_SENT) == sales_taken, "the stored sales shown sent are not those taken");
  expect(shown(TRANS_SHOW_STORED) == still_asked, "the stored files shown are not those asked for");
  // A kept day that did not reach the gateway again stays as the gateway
  // last left it (the value the start wrote). A day is told refused only
  // while every post of it that may have reached the gateway was refused by
  // a status of its own: the current day's only post, or a kept day told
  // refused before.
  const bool told_refused = apart && said == Said::refused && (!day.kept || day.told_refused);
  if (day.kept && goes && said == Said::no_connection)
    expect(shown(TRANS_SHOW_KEPT_REFUSED) == (day.told_refused ? 1u : 7u),
           "a kept day not sent again is shown as the gateway never said");
  else if (answered || given_up || apart)
    expect(shown(TRANS_SHOW_KEPT_REFUSED) == (told_refused ? 1u : 0u),
           "a day shown refused that the gateway did not refuse, or the other way");
  // The day kept, from its document; the day answered with its answer
  // (checked whatever write is refused), or none.
  {
    const bool kept_shown = kept && !run.from_records;
    const Figures f = kept_shown ? *figures_of(day, day.document) : Figures{};
    expect(shown(TRANS_SHOW_KEPT) == (kept_shown ? 1u : 0u) && shown(TRANS_SHOW_KEPT_COUNT) == f.count &&
               shown_text(TRANS_SHOW_KEPT_AMOUNT) == recon_fuzz::amount_text(f.amount),
           "the kept day is not shown as its files say");
    if (!answered)
      expect(shown(TRANS_SHOW_TAKEN_COUNT) == kUnshownNumber && shown(TRANS_SHOW_TAKEN_ENDID) == kUnshownNumber &&
                 shown_text(TRANS_SHOW_TAKEN_AMOUNT) == kUnshown && shown_text(TRANS_SHOW_TAKEN_ANSWER) == kUnshown,
             "a day shown answered that was not");
  }

  Outcomes out = 0;
  if (walk_ended) out |= early_stopped;
  if (goes && said == Said::no_connection) out |= day_unconnected;
  if (given_up) out |= unreadable;
  if (answered && said == Said::ok) out |= answered_ok;
  if (said == Said::failed && second_ended && !short_of_names) out |= walk_stopped;
  if (said == Said::failed && still_asked == 0) out |= all_sent;
  if (short_of_names) out |= names_short;
  for (std::size_t j = 0; j + 1 < after.size(); ++j)
    if (said_to(s, at + 1 + j) == Said::unanswered) out |= walk_past_unanswered;
  if (apart) out |= day.kept ? kept_unanswered : set_apart;
  if (apart && !day.kept && said == Said::no_answer) out |= apart_unread;
  if (told_refused) out |= day_refused;
  if (apart && !told_refused && (said == Said::unreadable || day.told_refused)) out |= may_have_taken;
  if (day_at)
    for (std::size_t i = 0; i < walk.size(); ++i) {
      if (read_not_taken(posts.said[i])) out |= left_unread;
      if (posts.said[i] == Said::unanswered) out |= left_unanswered;
    }
  for (std::size_t i = 0; i < count; ++i)
    if (unit_of[i] && files.place[*unit_of[i]] == Place::asked && read_not_taken(posts.said[i]))
      out |= refused_kept;
  if (day.kept && day_at && day.document != day.written) out |= other_document;
  return out;
}

// The step with a write refused: a step that failed before the day was
// posted moved nothing of it and lost nothing (unless it was giving up an
// unreadable kept day); what became of the day.
Outcomes expect_refused(const Run& run, const Files& files, const Posts& posts, int rc,
                        std::optional<std::size_t> answered) {
  const Day& day = run.day;
  std::optional<Said> said;
  for (std::size_t i = 0; i < posts.bodies.size(); ++i)
    if (posts.day[i] == std::size_t{0}) said = posts.said[i];
  Outcomes out = write_refused;
  if (said && *said == Said::refused) out |= day_refused;
  if (answered) return out | refused_answered;
  if (said) {
    const int expected_rc = *said == Said::unanswered ? HTTP_ERR_RECEIVE : HTTP_ERR_UPDATE_CACHE;
    expect(rc == expected_rc || is_files_failure(rc), "the step's answer is not what became of the day");
    return out | refused_apart;
  }
  expect(is_files_failure(rc) || rc == HTTP_ERR_CONNECT || rc == TRANS_ERR_STORE_NAME ||
             (run.from_records && rc == TRANS_ERR_KEPT_UNREAD),
         "a step that did not post the day answers neither a failure of the files nor of the walk");
  if (run.from_records) return out;
  for (std::size_t u = 0; u < day.units().size(); ++u)
    if (day.units()[u].set != trans_files::asked)
      expect(files.place[u] == place_of(day.units()[u].set), "a day not posted moved");
  expect(read_totals() == day.totals, "a day not posted lost its totals");
  // The kept day stays; a day whose post was never made may be left marked
  // as being posted, when the mark's removal was the write refused.
  for (const auto& [name, bytes] : files.marks)
    expect(name == (day.kept ? kKeptMark : "_SVC1.eod"), "a day not posted is marked as moved");
  expect(!day.kept || files.marks.count(kKeptMark) == 1, "a kept day not posted lost its document");
  if (is_files_failure(rc)) out |= refused_before_day;
  return out;
}

// The marks left beside the files show a day half done: being posted, or
// answered and not yet acted on.
bool half_done(const Files& files) {
  for (const auto& [name, bytes] : files.marks)
    if (name != kKeptMark) return true;
  return false;
}

// The refusal an input asks for: after how many changing file calls of its
// ends of day it comes, whether every call after it is refused too, until
// that end of day is over (else `calls` in a row), and whether the browser
// is then run again.
struct Refusal {
  int at = 0;
  bool onward = false;
  bool run_again = false;
  int calls = 1;
};

// The refusal armed around each end of day; one that has not come in an end
// of day goes on counting in the next.
class Refusing {
 public:
  explicit Refusing(std::optional<Refusal> r) {
    if (!r) return;
    left_ = r->at;
    onward_ = r->onward;
    calls_ = r->calls;
  }
  bool pending() const { return left_.has_value(); }
  void arm() const {
    if (!left_) return;
    // A cut write that keeps none of its bytes is a refused one.
    if (onward_)
      zuk::terminal::fileop_cut_after(*left_, 0);
    else
      zuk::terminal::fileop_fail_after(*left_, calls_);
  }
  // After an end of day, every call working again: whether the refusal came
  // in it, at a call past the first 256 of it in `deep`.
  bool disarm(bool& deep) {
    const bool came = left_ && zuk::terminal::fileop_cut_happened();
    deep = came && *left_ >= 256;
    if (came)
      left_.reset();
    else if (left_)
      *left_ -= zuk::terminal::fileop_changes();
    zuk::terminal::fileop_cut_clear();
    return came;
  }
  Outcomes kind() const { return onward_ ? Outcomes{refused_onward} : 0; }

 private:
  std::optional<int> left_;
  bool onward_ = false;
  int calls_ = 1;
};

// What stands between two steps: the day told still shown with its answer,
// the days answered no longer today's nor awaiting, the day unread told.
void expect_told_still(const Run& run) {
  const Posts posts = posts_now(run);
  if (run.told) expect_taken_shown(*run.known[*posts.day[*run.told]].figures, posts.said[*run.told] == Said::ok);
  expect_answered_gone(run, posts, files_now(run.day));
  expect_unread_shown(run);
}

// An end of day after the first, over the replies left, with the refusal
// armed when it has not come yet: what holds after any step; with every
// write working, what an earlier one left half done is finished; a day
// answered is never posted again and stays told until another is. Whether
// the refusal came in it.
bool end_of_day_again(Run& run, Refusing& refusing, bool& deep) {
  const Day& day = run.day;
  const Files before = files_now(day);
  // The start's day waits while it is kept, or being posted, and readable.
  bool waits = false;
  for (const auto& [name, bytes] : before.marks)
    waits = waits || ((name == kKeptMark || name == "_SVC1.eod") && bytes == day.document &&
                      txn_recon_doc_read(bytes).has_value());
  // The current day as it now stands, which the step may post.
  {
    const Totals totals = read_totals();
    Bytes doc;
    expect(txn_create_recon_btml(service_scope(), doc) == 0, "the current day's document cannot be made");
    KnownDay current{doc, Figures{totals.count, recon_fuzz::amount_of(totals.storage), totals.end}, {}};
    if (totals.count != 0)
      for (std::size_t u = 0; u < day.units().size(); ++u)
        if (before.place[u] == Place::own) current.units.push_back(u);
    bool known = false;
    for (const KnownDay& k : run.known) known = known || k.document == doc;
    if (!known) run.known.push_back(std::move(current));
  }
  const std::size_t from = peer().requests.size();
  const int refused_before = script().refused;
  refusing.arm();
  const int rc = txn_reconcil(service_scope());
  const bool refused = refusing.disarm(deep);
  expect(script().refused - refused_before <= 1, "a connection tried again after one was refused");
  const Files files = files_now(day);
  const Posts posts = posts_now(run);
  const auto answered = expect_whatever_refused(run, files, posts, from, waits, rc);
  tell_pending(run);
  if (!refused)
    for (const auto& [name, bytes] : files.marks)
      expect(name == kKeptMark || (name == "-SVC1.efa" && day.own_full) ||
                 (name == "-SVC1.egu" && rc == HTTP_ERR_CONNECT),
             "the end of day again left a day half done");
  if (answered) {
    on_answer(run, *answered);
  } else if (run.told) {
    expect_taken_shown(*run.known[*posts.day[*run.told]].figures, posts.said[*run.told] == Said::ok);
  }
  return refused;
}

// The browser run again after the refused write, the memory kept: its
// start finishes what the end of day left, an answer held among it.
void expect_run_again(Run& run) {
  expect(TransInit() == 0, "the transactions do not start again");
  expect(trans_glob().held.empty(), "an answer still held once the browser started again");
  tell_pending(run);
  expect_told_still(run);
}

// The terminal switched off and on after the refused write: whether the
// gateway refused a kept day is shown as the disk holds it, the day
// unread stays told, and a day not yet gone keeps its totals, which the
// power-on makes again from its records (a type's first two characters
// and a currency's first three choosing the total). An answer held is lost
// with the memory: its day goes again as it was posted, and the day told
// is the one told before it.
void expect_power_on(Run& run) {
  const Day& day = run.day;
  const Files files = files_now(day);
  const bool told_refused = shown(TRANS_SHOW_KEPT_REFUSED) == 1;
  // A kept day the power-on finds shows the flag the disk holds; any other
  // day is shown not refused.
  const auto kept = files.marks.find(kKeptMark);
  const bool kept_read = kept != files.marks.end() && txn_recon_doc_read(kept->second).has_value();
  bool own_day = true;
  for (std::size_t u = 0; u < day.units().size(); ++u)
    if (day.units()[u].set == trans_files::own) own_day = own_day && files.place[u] == Place::own;
  for (const auto& [name, bytes] : files.marks) own_day = own_day && name[0] != '_';
  // One shown taken was saved so: the power-on takes it back.
  if (held_unshown()) {
    run.lost.push_back(*run.pending);
    run.pending.reset();
  }
  power_on();
  if (kept_read)
    expect((shown(TRANS_SHOW_KEPT_REFUSED) == 1) == told_refused,
           "whether the gateway refused the kept day is not shown as the disk has it");
  expect(TransInit() == 0, "the transactions do not start again");
  const Totals totals = read_totals();
  if (own_day)
    expect(totals.storage == day.totals.storage && totals.count == day.totals.count,
           "the totals of a day not gone are not its records' at power-on");
  expect(shown_text(TRANS_SHOW_AMOUNT) == recon_fuzz::amount_text(recon_fuzz::amount_of(totals.storage)),
         "the current day's amount is not its totals'");
  expect_told_still(run);
}

// What follows the end of day that had the refused write, before the next
// one: the browser run again, the power cycled, a sale started, as the
// input says; what became of the day.
Outcomes after_refused(Run& run, bool again, bool power_cycle, bool sale_first) {
  Outcomes out = 0;
  if (!trans_glob().held.empty()) out |= trans_glob().held.front().shown ? held_answer | held_shown : held_answer;
  if (half_done(files_now(run.day))) out |= second_finished;
  if (again) {
    expect_run_again(run);
    out |= run_again;
  }
  if (power_cycle) {
    expect_power_on(run);
    out |= powered_on;
  }
  if (sale_first) {
    expect_sale_starts(run);
    tell_pending(run);
    expect_told_still(run);
    out |= sale_between;
  }
  return out;
}

// Runs the step from `day` over `replies`, with the refusal armed, and
// checks what it left; then the end of day again while the refusal has not
// come, or once it has, the files working. What it made of the day.
Outcomes reconcile(const Day& day, std::vector<Bytes> replies, std::optional<Refusal> refusal = std::nullopt,
                   bool sale_first = false, bool power_cycle = false) {
  restore(day);
  Run run{day, {}, false, {}, {}, {}, {}};
  std::vector<std::size_t> day_units, own_units;
  for (std::size_t u = 0; u < day.units().size(); ++u) {
    if (day.units()[u].set == (day.kept ? trans_files::kept : trans_files::own)) day_units.push_back(u);
    if (day.units()[u].set == trans_files::own) own_units.push_back(u);
  }
  run.known.push_back({day.document, figures_of(day, day.document), day_units});
  if (day.kept && day.current != day.document) run.known.push_back({day.current, day.current_figures, own_units});
  // A kept day whose document cannot be read is shown as the day unread,
  // from its records, and no longer as kept.
  run.from_records = day.kept && !txn_recon_doc_read(day.document);
  if (run.from_records) run.unread = recon_fuzz::figures_of(sales_of(day, day_units));
  {
    const bool kept = day.kept && !run.from_records;
    const Figures f = kept ? *figures_of(day, day.document) : Figures{};
    expect(shown(TRANS_SHOW_KEPT) == (kept ? 1u : 0u) && shown(TRANS_SHOW_KEPT_COUNT) == f.count &&
               shown_text(TRANS_SHOW_KEPT_AMOUNT) == recon_fuzz::amount_text(f.amount),
           "the kept day is not shown as its files say");
    expect_unread_shown(run);
  }
  peer() = GatewayPeer{};
  peer().respond = [](const std::string&, const Bytes&) -> std::optional<Bytes> {
    return script().replies[script().connection];
  };
  script() = Script{std::move(replies), 0, 0};
  Refusing refusing(refusal);
  refusing.arm();
  const int rc = txn_reconcil(service_scope());
  bool deep = false;
  bool refused = refusing.disarm(deep);
  const Files files = files_now(day);
  const Posts posts = posts_now(run);
  const auto answered = expect_whatever_refused(run, files, posts, 0, day.kept && !run.from_records, rc);
  if (answered) on_answer(run, *answered);
  Outcomes out = refused ? expect_refused(run, files, posts, rc, answered) : expect_as_modelled(run, files, posts, rc);
  if (run.from_records) out |= shown_from_records;
  if (day.paying_out) out |= paying_out;
  if (day.own_full) out |= own_full;
  if (day.told_refused) out |= was_told_refused;
  // The refusal reaches the first two ends of day; each one it comes in is
  // followed by one with every write working.
  for (int step = 2; refused || (step == 2 && refusing.pending()); ++step) {
    if (refused) {
      out |= refusing.kind() | (deep ? Outcomes{past_first_256} : 0) |
             after_refused(run, refusal->run_again, power_cycle, sale_first);
      if (step > 2) out |= refused_later;
    }
    refused = end_of_day_again(run, refusing, deep);
    if (refused) out |= write_refused;
  }
  expect_sale_starts(run);
  tell_pending(run);
  expect(!run.pending, "an answer held still untold once every write worked");
  expect_told_still(run);
  return out;
}

std::vector<Sale> all_of(const std::vector<std::vector<Sale>>& groups) {
  std::vector<Sale> out;
  for (const auto& g : groups) out.insert(out.end(), g.begin(), g.end());
  return out;
}

// The start `start`, its sales paying out or not, its own names full or
// not.
Day make_day(Start start, bool pays_out, bool full) {
  using recon_fuzz::files_of;
  using recon_fuzz::sales;
  Day d;
  d.start = start;
  d.paying_out = pays_out;
  d.own_full = full;
  const std::vector<std::vector<Sale>> first{sales(1, 2, pays_out), sales(3, 3, pays_out)};
  std::vector<std::vector<Sale>> own;
  std::vector<Unit> units;
  if (start == Start::fresh) {
    own = full ? recon_fuzz::full_groups(1, pays_out) : first;
  } else {
    units = files_of(first, start == Start::asked ? trans_files::asked : trans_files::kept);
    if (full)
      own = recon_fuzz::full_groups(4, pays_out);
    else if (start == Start::asked)
      own = {sales(4, 5, pays_out), sales(6, 6, pays_out)};
    else
      own = {sales(4, 4, pays_out)};
  }
  for (Unit& u : files_of(own, trans_files::own)) units.push_back(std::move(u));
  auto heads = std::make_shared<std::multimap<Bytes, std::size_t>>();
  for (std::size_t u = 0; u < units.size(); ++u) heads->emplace(head_of(units[u].closed), u);
  d.by_head = std::move(heads);
  d.files = std::make_shared<const std::vector<Unit>>(std::move(units));
  d.rotated = static_cast<int>(own.size()) - 1;
  d.totals = recon_fuzz::totals_of(all_of(own));
  if (start == Start::fresh || start == Start::asked) {
    d.document = document_of(d.totals);
    d.figures = recon_fuzz::figures_of(all_of(own));
    d.asked = start == Start::asked ? 2 : 0;
  } else {
    d.current = document_of(d.totals);
    d.current_figures = recon_fuzz::figures_of(all_of(own));
    d.document = document_of(recon_fuzz::totals_of(all_of(first)));
    d.written = d.document;
    d.figures = recon_fuzz::figures_of(all_of(first));
    d.kept = true;
  }
  return d;
}

// The start of an input's first byte.
const Day& day_for(uint8_t flags) {
  static std::map<int, Day> days;
  const int key = flags & (3 | kPaidBack | kOwnFull);
  if (const auto it = days.find(key); it != days.end()) return it->second;
  const Day d = make_day(static_cast<Start>(flags % kStarts), (flags & kPaidBack) != 0, (flags & kOwnFull) != 0);
  return days.emplace(key, d).first->second;
}

// The store, the client with the peer behind its connection, and the
// starts; proven with an answer each.
void ready() {
  static const bool done = [] {
    expect(zuk_fuzz::start_store("trans_recon") != nullptr, "the store does not start");
    declare_variables();
    // The connection's settings are the double's, not the store's.
    media_test::set_socket_defaults();
    media_test::vars()["cvbr.submit_mode"] = "online";
    common_set_var_text_reader(media_test::read_fake_var);
    expect(http_init(0) == 0, "the client does not start");
    net_connection_set_network(&scripted_ops());
    zuk_fuzz::quiet_trace();

    const Day& fresh = day_for(0);
    const Day& kept = day_for(1);
    const Day& asked = day_for(2);
    const Day& read = day_for(3);
    const Bytes ok = answer("ok");
    const Bytes no_content{0x04, 0x20, 0x00};
    expect(reconcile(fresh, {ok}) == answered_ok, "\"ok\" is not acted on");
    expect(reconcile(fresh, {answer("failed"), ok, ok}) == all_sent, "\"failed\" is not acted on");
    expect(reconcile(kept, {ok}) == answered_ok, "a kept day's \"ok\" is not acted on");
    expect(reconcile(asked, {ok, ok, ok}) == answered_ok, "the files asked for do not go first");
    const Outcomes left = left_unread | left_unanswered | refused_kept;
    expect(reconcile(asked, {no_content, {}, ok}) == (answered_ok | left),
           "a file the gateway did not take holds the day back");
    expect(reconcile(read, {answer("ok")}) == answered_ok, "a kept document written by the terminal is not read");
    Day unreadable_day = read;
    unreadable_day.document = {0x03, 0x01, 0x04, 0x00, 0x00};
    expect(reconcile(unreadable_day, {}) == (unreadable | shown_from_records), "an unreadable kept document is read");
    expect((reconcile(fresh, {ok}, Refusal{}) & refused_before_day) != 0, "a write refused is not refused");
    const Outcomes onward = refused_onward | refused_before_day;
    expect((reconcile(fresh, {ok}, Refusal{0, true}) & onward) == onward, "writes refused on are not refused");
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ready();
  const uint8_t flags = size == 0 ? 0 : data[0];
  std::size_t at = size == 0 ? 0 : 1;
  std::optional<Refusal> refusal;
  if ((flags & kRefuseWrite) != 0) {
    if (size - at >= 3) {
      const uint8_t mode = data[at];
      refusal = Refusal{zuk::be::read16({data + at + 1, 2}), (mode & kRefuseOnward) != 0, (mode & kRunAgain) != 0,
                        (mode & kRefuseTwice) != 0 ? 2 : 1};
    }
    at = std::min(size, at + 3);
  }
  const auto start = static_cast<Start>(flags % kStarts);
  std::vector<Bytes> replies = split(data + at, size - at);
  Day day = day_for(flags);
  day.told_refused = day.kept && (flags & kToldRefused) != 0;
  if (start == Start::read) {
    day.document = replies.empty() ? Bytes{} : std::move(replies.front());
    if (!replies.empty()) replies.erase(replies.begin());
  }
  const Outcomes outcomes = reconcile(day, std::move(replies), refusal, (flags & kSaleBetween) != 0,
                                      (flags & kPowerCycle) != 0);
  for (Mark& m : marks)
    if (m.start == start && (outcomes & m.outcome) == m.outcome) m.reach.hit();
  return 0;
}
