// The record files of authorised transactions, one set per service, in the
// transactions' storage ("c:/trans"): the current file "<id>" and the
// rotated files "<id>01" .. "<id>NN" (upper-case hexadecimal). Each file is
// 55000 bytes: the used size (uint32 little-endian, from offset 0), the
// document header 03 01 04 00, the root element 7F, then the records; a
// rotated or sent file has an END byte at its used size.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

struct tml_scope;

inline constexpr uint32_t TRANS_FILE_SIZE = 55000;
inline constexpr uint32_t TRANS_RECORD_MAX = 320;
// Used size of a file without records.
inline constexpr uint32_t TRANS_FILE_EMPTY = 9;
// Above this used size the current file is rotated.
inline constexpr uint32_t TRANS_ROTATE_ABOVE = TRANS_FILE_SIZE - TRANS_RECORD_MAX - 1;

// Forgets every service and rebuilds the list from the directory, which is
// created when missing. 0 or -34619.
int TransRecInit();
// The record of `scope`'s transaction appended to the active service's
// files. -34605 for a variable that cannot be read.
int TransRecSaveTrans(tml_scope* scope);
// Sends the service's files: sets them apart as asked for, then sends every
// file asked for (transrec_send_asked). 0, or the failure of the line that
// stopped the walk.
int TransRecStartRec(const char* servname);

// A service's sets of record files: its own ("<id>", "<id>NN"), those of
// a day set apart while it awaits the gateway's answer ("-<id>",
// "-<id>NN"), and those the gateway asked for ("_<id>", "_<id>NN"), which
// go one post each. A day's sales are in exactly one set at a time.
enum class trans_files : uint8_t { own, kept, asked };
// Moves every file of `from` into `to`, each whole under its own number in
// `to` when that is free, else under the lowest free one (the own current
// file closed by its END byte first); moving the own files drops the
// service's entry, so that its later sales start files of their own. 0 or a
// failure, the files not yet moved left where they were; -34609 when `to`
// has no free name left.
int transrec_move_files(const char* servname, trans_files from, trans_files to);
// Whether every file of `from` would find a name among the files asked for
// beside those already there: a day is posted only when its files could go
// there, should the gateway ask for them.
bool transrec_fit_asked(const char* servname, trans_files from);
// Removes every file of the set.
int transrec_drop_files(const char* servname, trans_files set);
// How many files the set holds.
int transrec_count_files(const char* servname, trans_files set);
// Hands `take` every record of the files of a set apart (kept or asked
// for; the service's own go through transrec_for_each_record, which minds
// the file kept open): 0; 1 when a record cannot be read (those before it
// were handed); or a file's failure.
int transrec_for_each_record_in(const char* servname, trans_files set,
                                const std::function<void(std::span<const uint8_t>)>& take);
// The services that have files of any set, or a day's document.
std::vector<std::string> transrec_services_stored();
// What a walk of the files asked for did: the sales of the files the
// gateway took, and how many files it was sent and did not take (refused,
// or left without an answer read).
struct trans_walk {
  uint32_t sales_sent = 0;
  uint32_t files_untaken = 0;
};
// Sends the files asked for, rotated ones from the last down, then the
// current one, each in its own post; a file goes once the gateway answered
// it "ok", and its sales are added to `walk`. A file the gateway does not
// take (an error, a reply that is not that answer), leaves unanswered, or
// that cannot be read back stays, and the walk goes on. A file taken whose
// removal is refused twice is held as taken (trans_state::taken_files):
// counted as gone, not sent again, removed by transrec_drop_taken. 0;
// -32401 when no connection could be made, -34568 when STOP ended a post
// (nothing more goes).
int transrec_send_asked(const char* servname, trans_walk* walk = nullptr);
// How many files asked for are still to send: those held as taken aside.
int transrec_count_to_send(const char* servname);
// Removes the service's files held as taken: 0, or the failure of a removal
// (that file stays held).
int transrec_drop_taken(const char* servname);
// Whether one more record can be stored: the current file has room, or it
// can still be rotated.
bool transrec_can_store(const char* servname);

// Appends one record to the service's current file, rotating it when full.
int transrec_addtrans(const char* servname, std::span<const uint8_t> record);
// Removes every file of the service and its entry; -34616 without entry.
int transrec_delserv(const char* servname);
// Empties the list and the directory.
int transrec_destroy();
