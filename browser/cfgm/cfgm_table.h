// The table pipeline: a container element of records turned into a table
// file of fixed-size records, through a buffer of as many records as fit in
// 65535 bytes. And the table objects built on it: a root element with the
// document's id, then one container per table, each into the service's
// temporary file, which configuring moves over the final one.
#pragma once

#include <cstdint>
#include <span>

#include "browser/cfgm/cfgm_object.h"

struct tml_parser_state;

struct cfgm_table_info {
  // Reads the child element at the cursor into `record` (cleared), or, when
  // the table is post-processed, keeps it elsewhere: 0, 1 to leave the
  // record out, or a code.
  int (*parse_record)(tml_parser_state* ps, void* record);
  // Post-processing: fills `buffer` with up to `capacity` records, their
  // number in *count (0 when all were given): 0 or a code.
  int (*prepare_data)(void* buffer, uint32_t capacity, uint16_t* count);
  uint32_t record_size;
  uint16_t element;          // the container element
  const char* tmp_filename;  // the service's temporary file
  const char* filename;      // the final one
  char postprocessing_needed;
};

// Records of a table buffer.
constexpr uint32_t cfgm_table_capacity(uint32_t record_size) { return 65535 / record_size; }

// Reads the table's container at the cursor into its temporary file.
int parse_table(tml_parser_state* ps, const cfgm_table_info* table);

// What a table object's documents hold.
struct cfgm_table_object {
  std::span<const cfgm_table_info> tables;
  const char* parser;            // the card parser told to read the tables again, or null
  bool parser_failure_counts;    // a non-zero answer of that parser fails the configuring
  const char* document_filename; // where the whole document is kept, or null
  bool missing_id_ignored = false;  // a root without its id records 65535
};

// The object's cfg_parse_response: the root with its id, then the tables in
// order; the root's END must be the document's last byte.
int cfgm_parse_table_document(tml_parser_state* ps, const autoconfig_object& object,
                              const cfgm_table_object& tables);
// Its cfg_configure: each temporary file over its final one (the first
// failure stops), the parser told, then the id variables written.
int cfgm_configure_tables(const autoconfig_object& object, const cfgm_table_object& tables);
// Its cfg_clear_parsed_data: the temporary files removed.
int cfgm_clear_tables(const cfgm_table_object& tables);
// Its remove: every file of the tables, and the kept document.
int cfgm_remove_tables(const char* sid, const cfgm_table_object& tables);

// The tables of the magnetic-card and chip-card objects, in document order.
extern const std::span<const cfgm_table_info> cfgm_mag_tables;
extern const std::span<const cfgm_table_info> cfgm_icc_tables;
