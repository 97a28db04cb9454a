// The record files of authorised transactions, one set per service, in the
// transactions' storage ("c:/trans"): the current file "<id>" and the
// rotated files "<id>01" .. "<id>NN" (upper-case hexadecimal). Each file is
// 55000 bytes: the used size (uint32 little-endian, from offset 0), the
// document header 03 01 04 00, the root element 7F, then the records; a
// rotated or sent file has an END byte at its used size.
#pragma once

#include <cstdint>
#include <span>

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
// Sends the service's files: sets them apart as asked for
// (transrec_ask_all), then sends them (transrec_send_asked). 0 (also when
// the terminal posts offline: they stay), or the failing send's code.
int TransRecStartRec(const char* servname);

// The service's record files become the files the gateway asked for,
// "_<id>NN" and "_<id>" (the current one closed by its END byte),
// and the service starts again without files: its later sales go to files
// of their own, which no answer to an earlier day touches. 0 or a failure.
int transrec_ask_all(const char* servname);
// Sends the files asked for, rotated ones from the last down, then the
// current one, each in its own post; a file goes once its post answered 0.
// 0 when none is left, 1 when the terminal posts offline (they stay), or
// the failing send's code.
int transrec_send_asked(const char* servname);

// Appends one record to the service's current file, rotating it when full.
int transrec_addtrans(const char* servname, std::span<const uint8_t> record);
// Removes every file of the service and its entry; -34616 without entry.
int transrec_delserv(const char* servname);
// Empties the list and the directory.
int transrec_destroy();
