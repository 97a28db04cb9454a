// Posts and log records: the variables that leave the terminal, as a
// `tmlpost` document or a `logrec` record, and finding records in a log.
#pragma once

#include <cstddef>
#include <cstdint>

struct tml_scope;

enum tml_header_type { TML_POST_HEADER = 0, TML_LOGREC_HEADER = 1 };

// The 4 bytes that start every record in a stored log.
inline constexpr uint8_t log_record_marker[4] = {0x5B, 0xA7, 0x20, 0x03};

// Writes a tmlpost (TML_POST_HEADER) or a log record of the `count`
// variables named in `vars` into `buf` and returns its length. -32330 with
// no variables, -32306 when it does not fit `size`, -32311 for a variable of
// another type, -2 when a variable cannot be read or converted.
int tml_create_submit(const char* const* vars, int count, uint32_t post_id, tml_scope* scope, uint8_t* buf,
                      int size, tml_header_type header_type);
// A log record (post identifier 0); its length or a code as above.
int tml_logrec(const char* const* vars, int count, tml_scope* scope, uint8_t* buff, int size);
// Builds a tmlpost of the variables into a 4096-byte post buffer and posts
// it with the posting mode in force. -32319 without a buffer; otherwise the
// first failure (building, the mode) or the result of the post. The buffer
// is released on every path.
int tml_post_submit(const char* const* vars, int count, tml_scope* scope, uint32_t post_id, const char* service_id,
                    char* uri, int ansexp, const char* desc);

// The header of a log post: its length, or -32306 when it does not fit.
int tml_log_post_header(const char* name, const char* uri, uint8_t* buf, int buf_size);
// The footer of a log post (one END): 1, or -32306 when buf_size is below 1.
int tml_log_post_footer(uint8_t* buf, int buf_size);

// Moves *offset to the next record marker after it, all 4 bytes inside the
// `size` bytes of `btml`; -32304 when there is none or the buffer is shorter
// than 5 bytes.
int get_next_log_record(const uint8_t* btml, int size, int* offset);
