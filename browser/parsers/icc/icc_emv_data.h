// The data the chip-card parser exchanges with the EMV kernel: the answers
// to the kernel's requests from variables, configuration records and the
// parser's state; the kernel's answers read into the card data; the card
// data written to the page's variables. All work on g_icc_parser.
#pragma once

#include <cstdint>

#include "browser/parsers/icc/icc_string_list.h"
#include "browser/parsers/icc/icc_tag_list.h"
#include "platforms/terminal/emv/emv_kernel.h"

// The most bytes of one answer.
inline constexpr int EMV_ANSWER_MAX = 511;

// Kinds of emv_buffer_build.
inline constexpr int EMV_BUFFER_ANSWERS = 0;
inline constexpr int EMV_BUFFER_TAGS = 1;

extern const enum_to_str _account_type_list[];

// Fills a kernel buffer of `buf_size` bytes: its 16-bit big-endian length,
// then the tags of `list` (EMV_BUFFER_TAGS) or the answers to them
// (EMV_BUFFER_ANSWERS, at most 511 bytes and the buffer's room). The length
// is written last, 0 when the answer failed; returns its error or 0.
int emv_buffer_build(uint8_t* buf, int buf_size, const tag_list* list, int type);
// Appends at buf + *out_len one object per tag of `list` it can answer, in
// list order (a tag it cannot answer is skipped): 0, or the first error
// (-32855 an unreadable variable, -32867, -32827, -32853, -32822).
int tag_answer_build(uint8_t* buf, const tag_list* list, int* out_len);
// Appends one object at buf + *out_len (only the value with `tag_included`
// set): 0, or -32822 when the answer would pass 511 bytes (nothing written).
int tag_data_buffer_build(uint16_t tag, int len, const uint8_t* value, uint8_t* buf, int* out_len,
                          int tag_included);

// The three context buffers of EmvInitContext: the card's final-selection
// answer; the application's data for `candidate`; the transaction's data.
// 0 or the answer's error.
int card_answer_tlv_buffer_prepare();
int application_tlv_buffer_prepare(const amgElementAidCandidate_t* candidate);
int transaction_tlv_buffer_prepare();

// Reads the kernel's answer (TLVCollectionAppli) into the card data: 0.
int analyze_answer();
// Writes the variable of each tag of `list` from the card data (tags
// without a variable are ignored): 0, or -32855 when a write fails or the
// cryptogram's CID has class 0xC0.
int update_tml_variables(const tag_list* list);
