// Paths and single-file work of the record files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_state.h"
#include "utils/common/result.h"

// The full path of `name` in the transactions' storage; empty when it
// cannot be formed.
std::string transrec_path(const std::string& name);
// "<id>NN" of rotated file `nn`.
std::string transrec_rotated(const std::string& id, int nn);
// A service id: four letters or digits.
inline constexpr std::size_t TRANS_SERVICE_ID_SIZE = 4;
bool transrec_is_service_id(std::string_view id);
// The names in the transactions' storage; empty when it cannot be walked.
std::vector<std::string> transrec_directory_names();
// Whether the file, or the backup a cut left of it, is stored.
bool transrec_stored(const std::string& path);
// The service's entry, or null.
trans_rec* transrec_find(const char* servname);
// The used size of a record file: -34611 when it cannot be opened, -34612
// when it cannot be read. A size that a cut can have left wrong (short of
// the records behind the header, torn inside one, or not yet grown over the
// record written before it) is mended: written again as where the records
// end; a file shorter than its header gets the header of an empty file.
// Not for the kept file: it writes through a handle of its own.
zuk::Result<uint32_t> transrec_used(const std::string& path);
// The length of the whole record that `bytes` begin with, or 0 when they do
// not begin with one: 00 01 86, attributes 00 page token each with its value
// 03 text 00, then 01; at most 320 bytes.
std::size_t transrec_record_length(std::span<const uint8_t> bytes);
// What a record says of its sale: its id, type, currency and amount.
struct trans_sale {
  std::optional<uint32_t> id;
  std::string type;
  std::string currency;
  std::optional<uint32_t> amount;
};
// Reads a whole record (transrec_record_length); a field it lacks, or a
// number that does not read as one, is left empty.
trans_sale transrec_read_sale(std::span<const uint8_t> record);
// Where the unbroken run of whole records from `from` (offset 9, behind the
// header, unless given) of a record file ends (`from` without any), leaving
// room for the END byte.
uint32_t transrec_records_end(std::span<const uint8_t> file, uint32_t from = TRANS_FILE_EMPTY);
// Whether the bytes of a record file from `at` up to `used` hold records,
// the first unreadable: any byte but the zeros of a file never written
// there.
bool transrec_holds_records(std::span<const uint8_t> file, uint32_t at, uint32_t used);
// The END byte of the root element at the used size, which stays.
int transrec_put_end(const std::string& path, uint32_t used);
// The document of a record file: its bytes from the header through the END
// byte at the used size.
int transrec_read_document(const std::string& path, std::vector<uint8_t>& doc);
// Hands `take` every record of the file at `path`, read into `doc`: 0; 1
// when a record cannot be read (those before it were handed); or the
// file's failure.
int transrec_for_each_record_of(const std::string& path, std::vector<uint8_t>& doc,
                                const std::function<void(std::span<const uint8_t>)>& take);
// Hands `take` every record of the service's files, the rotated ones first,
// in the order they were stored: 0; 1 when a record cannot be read (those
// before it were handed); or a file's failure.
int transrec_for_each_record(const trans_rec& rec, const std::function<void(std::span<const uint8_t>)>& take);
// Adds the service's entry (when new), with a current file, created empty
// when missing: -34616 for a name that is not a service id.
zuk::Result<trans_rec*> transrec_addserv(const char* servname);
// Rotates the current file, when there is one, to the next free "<id>NN"
// with the END byte at its used size, then writes a new, empty current file.
int transrec_addfile(trans_rec& rec);
// Writes a new, empty record file.
int transrec_new_file(const std::string& path);
