/*
 * Streams tables from a parsed document into files and manages those files afterwards. Parsing
 * checks the root and its id, then fills one temporary file per table through a shared-size
 * buffer; configuring moves these over the final files, and clearing or removing deletes them. The
 * parser state's cursor ties the steps together: each table starts where the previous one stopped,
 * so the containers must come in the order of the table list. Parsing has to succeed before
 * configuring, which takes the temporary files as they are.
 */
#include "browser/cfgm/cfgm_table.h"

#include <cstring>
#include <memory>
#include <new>

#include "browser/cfgm/cfgm.h"
#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/cfgm/cfgm_card_parser.h"
#include "browser/cfgm/cfgm_errors.h"
#include "browser/cfgm/cfgm_files.h"
#include "browser/cfgm/cfgm_response.h"
#include "browser/cfgm/cfgm_state.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/tml_attrs.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/files/rfile.h"

namespace {

// The id recorded for a document that came without one.
constexpr uint32_t kMissingId = 65535;

// The container's children into the open file `fid` through `buffer`.
int process_table(tml_parser_state* ps, const cfgm_table_info& table, uint8_t* buffer, uint32_t capacity,
                  uint32_t fid) {
  const int code = get_elem(ps);
  if (code < 0) return BXML_FAIL(code);
  if (code != table.element) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  const uint8_t tag = tml_take_tag(ps);
  if (tml_has_attrs(tag)) return BXML_FAIL(BXML_ERR_ATTR);
  // An empty container is valid: nothing is written, and prepare_data is not called either.
  if (!tml_has_content(tag)) return 0;
  const bool post = table.postprocessing_needed != 0;
  const uint32_t size = table.record_size;
  uint32_t index = 0;
  for (;;) {
    const int child = get_elem(ps);
    if (child < 0) return BXML_FAIL(child);
    if (child == BXML_ELEM_END) break;
    // A post-processed table passes the buffer's start, uncleared, because parse_record keeps its
    // data elsewhere and index stays 0. Otherwise the slot is index modulo capacity.
    uint8_t* record = post ? buffer : buffer + static_cast<std::size_t>(index % capacity) * size;
    // Slots are reused after a flush or a left-out record, so old bytes would otherwise show
    // through fields the parser does not set.
    if (!post) std::memset(record, 0, size);
    const int rc = table.parse_record(ps, record);
    // A left-out record does not advance index, so the next child takes the same slot.
    if (rc == 1 || (rc == 0 && post)) continue;
    if (rc != 0) return BXML_FAIL(rc);
    ++index;
    // A full buffer is flushed at once. With 100-byte records the capacity is 655, so 700 records
    // give one write of 655 here and one of the remaining 45 (4500 bytes) after the loop.
    if (index % capacity == 0) {
      if (const int w = write_config_file(fid, buffer, static_cast<int>(capacity * size)); w != 0) return w;
    }
  }
  ++ps->p;  // the container's END
  // The root's END has to follow the container, so a cursor at the limit means the document was
  // cut short.
  if (ps->p >= ps->limit) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  if (!post) return write_config_file(fid, buffer, static_cast<int>(index % capacity * size));
  for (;;) {
    // 16 bits are enough: the capacity is at most 65535, reached with one-byte records.
    uint16_t count = 0;
    if (const int rc = table.prepare_data(buffer, capacity, &count); rc != 0) return rc;
    if (count == 0) return 0;
    if (const int w = write_config_file(fid, buffer, static_cast<int>(count * size)); w != 0) return w;
  }
}

// Keeps the whole document as the service's file `name`; a copy that cannot
// be written is not kept at all.
void keep_document(const tml_parser_state* ps, const char* name) {
  char path[CFGM_PATH_SIZE];
  if (cfgm_file_name(name, nullptr, path, sizeof path) != 0) return;
  if (rfile_write(path, ps->content, static_cast<int>(ps->limit - ps->content)) != 0) (void)rfile_remove(path);
}

}  // namespace

// The file is closed on success and failure alike, but a failed parse leaves it on disk until
// cfgm_clear_tables or a later removal.
int parse_table(tml_parser_state* ps, const cfgm_table_info* table) {
  const uint32_t capacity = cfgm_table_capacity(table->record_size);
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[static_cast<std::size_t>(capacity) * table->record_size]());
  if (!buffer) return CFGM_ERR_MEMORY;
  char path[CFGM_PATH_SIZE];
  if (const int rc = cfgm_file_name(table->tmp_filename, nullptr, path, sizeof path); rc != 0) return rc;
  const uint32_t fid = FileOpFileOpen(path, "w");
  if (fid == 0) return CFGM_ERR_FILE_OPEN;
  const int rc = process_table(ps, *table, buffer.get(), capacity, fid);
  (void)FileOpFileClose(fid);  // a failed close is seen when the file is moved or read
  return rc;
}

int cfgm_parse_table_document(tml_parser_state* ps, const autoconfig_object& object,
                              const cfgm_table_object& tables) {
  const int code = get_elem(ps);
  if (code < 0) return BXML_FAIL(code);
  if (code != object.config_type_value) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag) && !tables.missing_id_ignored) return tml_missing(ps, cfgm_attribute_id);
  if (!tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  uint32_t id = kMissingId;
  if (tml_has_attrs(tag)) {
    const int rc = parse_id(ps, tag, &id);
    // Attributes are present but none is the id. Only this code is forgiven; a malformed id still
    // fails.
    if (rc == BXML_ERR_ATTR_MISSING && tables.missing_id_ignored) {
      id = kMissingId;
    } else if (rc != 0) {
      return rc;
    }
  }
  // Comes before the tables, so a refused id stops the parse before a temporary file is opened.
  if (const int rc = cfgm_receive_id(object, id); rc != 0) return rc;
  for (const cfgm_table_info& table : tables.tables) {
    if (const int rc = parse_table(ps, &table); rc != 0) return rc;
  }
  if (const int rc = cfgm_expect_last_end(ps); rc != 0) return rc;
  // Done last, so that only a document that parsed to its final END is kept; failing to keep it
  // does not fail the parse.
  if (tables.document_filename != nullptr) keep_document(ps, tables.document_filename);
  return 0;
}

// A failure part way leaves the earlier tables already replaced. The id is written last, so it is
// not recorded for an incomplete set.
int cfgm_configure_tables(const autoconfig_object& object, const cfgm_table_object& tables) {
  for (const cfgm_table_info& table : tables.tables) {
    if (const int rc = update_config_file(table.tmp_filename, table.filename); rc != 0) return rc;
  }
  if (tables.parser != nullptr) {
    const int rc = cfgm_do_single_parser(tables.parser, "init", 0);
    if (tables.parser_failure_counts && rc != 0) return rc;
  }
  return cfgm_write_received_id(object);
}

// Goes on after a failure so that the other files are still tried, and returns the first non-zero
// code.
int cfgm_clear_tables(const cfgm_table_object& tables) {
  int first = 0;
  for (const cfgm_table_info& table : tables.tables) {
    const int rc = cfgm_remove_files(nullptr, {table.tmp_filename});
    if (first == 0) first = rc;
  }
  return first;
}

// Unlike clearing, stops at the first failure, so later files may remain.
int cfgm_remove_tables(const char* sid, const cfgm_table_object& tables) {
  if (tables.document_filename != nullptr) {
    if (const int rc = cfgm_remove_files(sid, {tables.document_filename}); rc != 0) return rc;
  }
  for (const cfgm_table_info& table : tables.tables) {
    if (const int rc = cfgm_remove_files(sid, {table.filename, table.tmp_filename}); rc != 0) return rc;
  }
  return 0;
}
