// Replies to configuration requests, and installed documents: decoded with
// the configuration dictionary by their object, then applied. The id a
// document carries is kept while it is decoded and reaches the service
// record only once the document was applied, so that a failed document is
// asked for again.
#pragma once

#include <cstdint>

#include "browser/cfgm/cfgm_object.h"

struct tml_parser_state;

// The reply callback of every configuration request (`data`: its object):
// an empty reply changes nothing (0); otherwise the document is decoded and
// applied, the id recorded and the services saved; a failed decoding gives
// -32103. The object's parsed data are cleared in every case.
int cfgm_parse_response_and_configure(uint8_t* buf, uint32_t size, void* data);
// Traces a failure of `object` as "Module: <name>" and the code's text.
void cfgm_trace_failure(const autoconfig_object& object, int code);

// The error callback: the code as it came.
int cfgm_error_process(int code, void* data);

// Decodes `size` bytes at `in` (header included) by `object`: 0, -32304
// for 4 bytes or fewer, -32315 for another header, or the decoder's code,
// traced with where it stopped.
int parse_response(uint8_t* in, uint32_t size, const autoconfig_object& object);

// Reads and applies a document: the active service's file `filename`, or,
// without one, the object's installed document. 2 when the file is absent,
// -32120 when it cannot be read, else as cfgm_parse_response_and_configure.
int parse_file_and_configure(const autoconfig_object& object, const char* filename);

// The attribute list of a root element whose tag is `tag`: its id alone
// (any other attribute -32309, twice -32300; missing or 65535: -32310 with
// the id as the last attribute). A root with content needs more data after
// its list (-32304); a root without must end the document (-32327).
int parse_id(tml_parser_state* ps, uint8_t tag, uint32_t* id);
// Keeps the id received for `object` until its document is applied; -34406
// when the service record it goes to does not exist.
int cfgm_receive_id(const autoconfig_object& object, uint32_t id);
// Writes the received id's id and version to the object's variables.
int cfgm_write_received_id(const autoconfig_object& object);
// The root's END, which must be the document's last byte: -32305 when
// another byte stands there, -32304 when the data end, -32327 when data
// follow.
int cfgm_expect_last_end(tml_parser_state* ps);
