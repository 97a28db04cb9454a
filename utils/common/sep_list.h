// Separator lists: texts whose items are divided by ';' (no escaping), as
// pages keep lists in a single text variable.
//
// Lists and items are views (pointer and length); functions that write take
// the caller's buffer as a span, empty it first and always terminate what
// they write within it. Inputs must not overlap the output buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// param 1: byte offset in `list` of an item equal to `item` as a whole, else
// -1. Any other param: index of the first item that occurs inside `item`,
// scanning up to the first empty item, else -1. Missing texts give -1.
int sep_list_found(const char* list, const char* item, int param);

// Copies item `index` (from 0) into `val`, cut to fit with its terminator;
// 0 when the item exists and is not empty, -1 otherwise (or when `val` has
// no room at all).
int sep_list_get_item(std::string_view list, int index, std::span<char> val);

// What precedes the first `sep` in `list`; nullopt when `sep` does not occur
// (an empty `sep` never does).
std::optional<std::string_view> sep_list_extract_first_elem(std::string_view list,
                                                            std::string_view sep);

// The first item.
std::string_view first_item(std::string_view list);

// Item `indx`, or ";" when the list has fewer items.
std::string_view sep_list_item(std::string_view list, uint32_t indx);

// Number of items: the separators plus 1; 0 for an empty text.
int sep_list_size(std::string_view list);

// The list, ";" and the item (only the item for an empty list); 0, or -2 when
// it does not fit.
int sep_list_add(std::string_view list, std::string_view item, std::span<char> out);

// The list without item `indx` and one separator next to it; an index out of
// range copies the list. 0, or -2 when it does not fit.
int sep_list_remove(std::string_view list, int indx, std::span<char> out);

// Index of the item equal to `item`, else -1.
int sep_list_find(std::string_view list, std::string_view item);

// The items before `indx`, without the last separator: empty for 0 or a
// negative index, the whole list past the end. 0, or -2 when it does not fit.
int sep_list_l_split(std::string_view list, int indx, std::span<char> out);

// The items from `indx` on: the whole list for a negative index, empty past
// the end. 0, or -2 when it does not fit.
int sep_list_r_split(std::string_view list, int indx, std::span<char> out);
