// Pieces of a split address: an optional scheme piece, then pieces that each
// end with the separator (the last one may not). Used to normalise addresses.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

struct url_piece_elem {
  std::string_view url_piece;  // points into the split text
  bool is_absolute = false;    // the piece is a scheme prefix
};

// Length of the piece at the start of `rest`: through the first separator,
// or all of `rest` when it has none.
std::size_t url_elem_find(std::string_view rest, std::string_view separator);

// Splits an address (without its screen part) into pieces.
std::vector<url_piece_elem> url_parse(std::string_view uri, std::string_view separator);

// True for the lone slash that stands for the root.
bool is_root_element(const url_piece_elem& elem);

// Applies "." and ".." steps; see url_cleanup.
std::vector<url_piece_elem> url_list_clean(std::span<const url_piece_elem> pieces);

// Joins pieces into `out`, terminated. COMMON_ERR_URI_LENGTH, with `out`
// emptied, when the text is empty or needs more than out.size() - 1
// characters; COMMON_ERR_RUNTIME without a buffer (codes in error_codes.h).
int url_build(std::span<const url_piece_elem> pieces, std::span<char> out);
