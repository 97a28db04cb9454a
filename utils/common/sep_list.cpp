/*
 * Reads and edits ';' separated texts without allocating: readers return views or copy into the
 * caller's buffer, and editors work out which slices of the list to keep. Two walkers carry the
 * work, find_item going to a known index and scan_items testing items in turn, while write_parts
 * is the common exit of every editor. An empty text counts as one empty item for both walkers, but
 * sep_list_size reports it as 0.
 */
#include "utils/common/sep_list.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

namespace {

constexpr char kSep = ';';

// Place of one item in its list: [begin, end).
struct item_span {
  std::size_t begin;
  std::size_t end;
};

// Item `index` of `list`; an empty text holds one empty item.
std::optional<item_span> find_item(std::string_view list, std::size_t index) {
  std::size_t begin = 0;
  for (std::size_t i = 0; i < index; ++i) {
    const std::size_t sep = list.find(kSep, begin);
    if (sep == std::string_view::npos) return std::nullopt;
    // May equal the list's size after a trailing separator, which yields an empty last item: "a;"
    // has item 1 at [2, 2).
    begin = sep + 1;
  }
  const std::size_t sep = list.find(kSep, begin);
  return item_span{begin, sep == std::string_view::npos ? list.size() : sep};
}

std::size_t item_count(std::string_view list) {
  return static_cast<std::size_t>(std::count(list.begin(), list.end(), kSep)) + 1;
}

// Calls fn(index, item, offset) for each item until it returns true; the
// index of that item, else -1.
template <typename Fn>
int scan_items(std::string_view list, Fn fn) {
  std::size_t begin = 0;
  for (int index = 0;; ++index) {
    const std::size_t sep = list.find(kSep, begin);
    const std::size_t end = sep == std::string_view::npos ? list.size() : sep;
    if (fn(list.substr(begin, end - begin), begin)) return index;
    // Tested after fn, so that the last item, which has no separator behind it, is still offered.
    if (sep == std::string_view::npos) return -1;
    begin = sep + 1;
  }
}

// Empties `out`, then writes the parts and a terminator; -2 (with `out` left
// empty) when they do not fit.
int write_parts(std::span<char> out, std::initializer_list<std::string_view> parts) {
  if (out.empty()) return -2;
  out[0] = '\0';
  std::size_t total = 0;
  for (std::string_view part : parts) total += part.size();
  // Equality fails too, because the terminator needs a byte: seven characters take a buffer of
  // eight.
  if (total >= out.size()) return -2;
  char* dst = out.data();
  for (std::string_view part : parts) dst = std::copy(part.begin(), part.end(), dst);
  *dst = '\0';
  return 0;
}

}  // namespace

int sep_list_found(const char* list, const char* item, int param) {
  if (list == nullptr || item == nullptr) return -1;
  const std::string_view text(list);
  const std::string_view wanted(item);
  if (param == 1) {
    int offset = -1;
    // In "ab;cd" the item "cd" gives offset 3, not index 1.
    scan_items(text, [&](std::string_view it, std::size_t begin) {
      if (it != wanted) return false;
      offset = static_cast<int>(begin);
      return true;
    });
    return offset;
  }
  bool stopped = false;
  const int index = scan_items(text, [&](std::string_view it, std::size_t) {
    // An empty text would be found inside anything, so it ends the scan; the flag tells this stop
    // from a real match, since both return true. With "ab;cd" and the item "xcdy" the result is
    // index 1.
    if (it.empty()) return stopped = true;
    return wanted.find(it) != std::string_view::npos;
  });
  return stopped ? -1 : index;
}

int sep_list_get_item(std::string_view list, int index, std::span<char> val) {
  // Clearing the whole buffer also supplies the terminator, as at most size - 1 characters are
  // copied below; "abcdef" in four bytes becomes "abc".
  std::fill(val.begin(), val.end(), '\0');
  if (index < 0 || val.empty()) return -1;
  const auto item = find_item(list, static_cast<std::size_t>(index));
  if (!item || item->begin == item->end) return -1;
  const std::size_t n = std::min(item->end - item->begin, val.size() - 1);
  std::copy_n(list.data() + item->begin, n, val.data());
  return 0;
}

std::optional<std::string_view> sep_list_extract_first_elem(std::string_view list,
                                                            std::string_view sep) {
  if (sep.empty()) return std::nullopt;
  const std::size_t at = list.find(sep);
  if (at == std::string_view::npos) return std::nullopt;
  return list.substr(0, at);
}

// Without a separator find gives npos, which substr cuts to the text's end, so the whole text is
// the item.
std::string_view first_item(std::string_view list) { return list.substr(0, list.find(kSep)); }

std::string_view sep_list_item(std::string_view list, uint32_t indx) {
  const auto item = find_item(list, indx);
  // No item can contain the separator, so ";" cannot be confused with an empty item that exists.
  // Other results point into `list` and live no longer than its text.
  if (!item) return ";";
  return list.substr(item->begin, item->end - item->begin);
}

int sep_list_size(std::string_view list) {
  return list.empty() ? 0 : static_cast<int>(item_count(list));
}

int sep_list_add(std::string_view list, std::string_view item, std::span<char> out) {
  // Joining here as well would put an empty item in front of the new one.
  if (list.empty()) return write_parts(out, {item});
  return write_parts(out, {list, ";", item});
}

int sep_list_remove(std::string_view list, int indx, std::span<char> out) {
  const auto item = indx < 0 ? std::nullopt : find_item(list, static_cast<std::size_t>(indx));
  if (!item) return write_parts(out, {list});
  // Removing item 1 of "a;b;c" joins "a;" and "c"; removing item 2 keeps the first three
  // characters, "a;b".
  if (item->end < list.size()) {
    // Not the last item: it goes with the separator after it.
    return write_parts(out, {list.substr(0, item->begin), list.substr(item->end + 1)});
  }
  // The last item goes with the separator before it, if any.
  return write_parts(out, {list.substr(0, item->begin == 0 ? 0 : item->begin - 1)});
}

int sep_list_find(std::string_view list, std::string_view item) {
  return scan_items(list, [&](std::string_view it, std::size_t) { return it == item; });
}

int sep_list_l_split(std::string_view list, int indx, std::span<char> out) {
  if (indx <= 0) return write_parts(out, {});
  const auto item = find_item(list, static_cast<std::size_t>(indx));
  if (!item) return write_parts(out, {list});
  // An index of 1 or more starts just after a separator, so begin is at least 1 and the
  // subtraction cannot wrap.
  return write_parts(out, {list.substr(0, item->begin - 1)});
}

int sep_list_r_split(std::string_view list, int indx, std::span<char> out) {
  if (indx < 0) return write_parts(out, {list});
  const auto item = find_item(list, static_cast<std::size_t>(indx));
  if (!item) return write_parts(out, {});
  return write_parts(out, {list.substr(item->begin)});
}
