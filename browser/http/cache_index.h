// The index file's bytes: a 290-byte header (version 02 03) and 192
// descriptors of 224 bytes, little-endian, written field by field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "browser/http/cache_elem.h"
#include "utils/common/result.h"

inline constexpr std::size_t CACHE_HEADER_SIZE = 290;
inline constexpr std::size_t CACHE_DESC_SIZE = 224;
inline constexpr std::size_t CACHE_INDEX_SIZE = CACHE_HEADER_SIZE + CACHE_SLOTS * CACHE_DESC_SIZE;
static_assert(CACHE_INDEX_SIZE == 43298);
inline constexpr uint16_t CACHE_INDEX_VERSION = 0x0302;
inline constexpr uint8_t CACHE_FREE_ID = 255;

using cache_desc_bytes = std::array<uint8_t, CACHE_DESC_SIZE>;
using cache_index_bytes = std::array<uint8_t, CACHE_INDEX_SIZE>;

constexpr std::size_t cache_desc_offset(std::size_t slot) { return CACHE_HEADER_SIZE + CACHE_DESC_SIZE * slot; }

// The descriptor of `elem` (flags of the current pass written as 0).
cache_desc_bytes cache_desc_encode(const cache_elem& elem);
// A free slot's descriptor.
cache_desc_bytes cache_desc_free();
// The header of an index.
void cache_header_encode(std::span<uint8_t, CACHE_HEADER_SIZE> header);

// The elements of an index image, by slot. HTTP_ERR_CACHE_VERSION for a
// version other than 0x0302, HTTP_ERR_CACHE_FATAL for a wrong size or a
// descriptor out of bounds (a slot other than its place, texts not
// terminated),
// HTTP_ERR_MEMORY without memory.
using cache_slots = std::array<std::unique_ptr<cache_elem>, CACHE_SLOTS>;
int cache_index_parse(std::span<const uint8_t> bytes, cache_slots& slots);
