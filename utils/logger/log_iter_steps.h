// The operations of the log readers' tables, shared by their sources.
#pragma once

#include <cstdint>
#include <vector>

#include "utils/logger/log_iter.h"

// Origins of FileOpFileSeek.
inline constexpr uint16_t LOG_IT_SEEK_SET = 1;
inline constexpr uint16_t LOG_IT_SEEK_CUR = 2;
inline constexpr uint16_t LOG_IT_SEEK_END = 3;

int log_it_get_next_parsed_record(log_record_iterator_ctx* ctx);
int log_reverse_it_get_next_parsed_record(log_record_iterator_ctx* ctx);
bool log_it_at_end(const log_record_iterator_ctx* ctx);
void log_it_close(log_record_iterator_ctx* ctx);
int log_it_get_marker(log_record_iterator_ctx* ctx, tml_log_marker* marker);
int log_reverse_it_get_marker(log_record_iterator_ctx* ctx, tml_log_marker* marker);
int log_it_goto_record(log_record_iterator_ctx* ctx, tml_log_marker* marker);

// Doubles a buffer's `size` (-34012 above 8192), reallocating it with
// `extra` bytes more; its content is dropped.
int log_it_grow(std::vector<uint8_t>* buf, uint16_t* size, uint16_t extra);
// Gives the loaded bytes back to the file and doubles the input buffer: a
// record longer than the buffer is read again whole.
int log_it_give_back(log_record_iterator_ctx* ctx, bool reverse);
