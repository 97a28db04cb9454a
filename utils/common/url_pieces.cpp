/*
 * Normalises an address in three steps: url_parse splits it, url_list_clean applies the dot steps
 * and url_build joins what is left. The pieces are views and no text is copied before url_build,
 * so the split text must stay alive and unchanged until then.
 */
#include "utils/common/url_pieces.h"

#include <algorithm>

#include "utils/common/error_codes.h"
#include "utils/common/url.h"

namespace {

constexpr std::string_view kRootPiece = "/";

// Length of the scheme piece that starts `uri`, 0 when it has none.
std::size_t scheme_length(std::string_view uri) {
  switch (url_classify(uri)) {
    case URL_CLASS_HTTP:
      return 7;  // "http://"
    case URL_CLASS_EMB:
      return 6;  // "emb://"
    case URL_CLASS_TMLVAR:
      return 9;  // "tmlvar://"
    case URL_CLASS_SERVICE:
      return uri.find(":///") + 4;
    default:
      return 0;
  }
}

}  // namespace

std::size_t url_elem_find(std::string_view rest, std::string_view separator) {
  // An empty separator would be found at position 0 with length 0, and the loop in url_parse would
  // never advance.
  if (separator.empty()) return rest.size();
  const std::size_t at = rest.find(separator);
  return at == std::string_view::npos ? rest.size() : at + separator.size();
}

std::vector<url_piece_elem> url_parse(std::string_view uri, std::string_view separator) {
  std::vector<url_piece_elem> pieces;
  if (const std::size_t scheme = scheme_length(uri); scheme > 0) {
    pieces.push_back({uri.substr(0, scheme), true});
    uri.remove_prefix(scheme);
  }
  while (!uri.empty()) {
    const std::size_t len = url_elem_find(uri, separator);
    pieces.push_back({uri.substr(0, len), false});
    uri.remove_prefix(len);
  }
  return pieces;
}

bool is_root_element(const url_piece_elem& elem) {
  return !elem.is_absolute && elem.url_piece == kRootPiece;
}

std::vector<url_piece_elem> url_list_clean(std::span<const url_piece_elem> pieces) {
  std::vector<url_piece_elem> kept;
  for (const url_piece_elem& piece : pieces) {
    if (piece.is_absolute) {
      // Parent steps must be tested before the single dot, which would match them too. Prefixes
      // are compared because a step normally carries its slash, as in "../". For example,
      // "a/b/../c" keeps "a/" and "c".
      kept.push_back(piece);
    } else if (piece.url_piece.starts_with("..")) {
      if (kept.empty()) {
        // A parent step with nothing before it lands at the root.
        kept.push_back({kRootPiece, false});
      } else if (!is_root_element(kept.back())) {
        const bool was_scheme = kept.back().is_absolute;
        kept.pop_back();
        // Stepping above the scheme leaves nothing meaningful to keep.
        if (was_scheme) break;
      }
    } else if (!piece.url_piece.starts_with(".")) {
      kept.push_back(piece);
    }
  }
  return kept;
}

int url_build(std::span<const url_piece_elem> pieces, std::span<char> out) {
  if (out.empty()) return COMMON_ERR_RUNTIME;
  const std::size_t max = out.size() - 1;
  std::size_t len = 0;
  for (const url_piece_elem& piece : pieces) {
    // len never exceeds max, so the subtraction cannot wrap.
    if (piece.url_piece.size() > max - len) {
      out[0] = '\0';
      return COMMON_ERR_URI_LENGTH;
    }
    std::copy(piece.url_piece.begin(), piece.url_piece.end(), out.begin() + len);
    len += piece.url_piece.size();
  }
  out[len] = '\0';
  return len == 0 ? COMMON_ERR_URI_LENGTH : 0;
}
