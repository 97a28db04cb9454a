/*
 * Classifies addresses, resolves links against the current address and extracts parts of an
 * address into caller buffers. Link resolution builds on the rest: the class decides whether the
 * link is joined to the current address, url_cleanup normalises the result without its screen
 * part, and the link's own screen part is then put back. Outputs are emptied before the work
 * starts, so an early failure leaves an empty text.
 */
#include "utils/common/url.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "utils/common/error_codes.h"
#include "utils/common/url_pieces.h"

namespace {

bool starts_with_nocase(std::string_view text, std::string_view upper_prefix) {
  if (text.size() < upper_prefix.size()) return false;
  for (std::size_t i = 0; i < upper_prefix.size(); ++i) {
    // Only the text is folded, so the prefix must be given in upper case. The cast keeps bytes
    // above 127 from reaching toupper as negative values.
    if (std::toupper(static_cast<unsigned char>(text[i])) != upper_prefix[i]) return false;
  }
  return true;
}

// Copies `text` terminated into `out` when it fits in `limit` characters and
// in the buffer; otherwise leaves `out` empty (when it has room for that).
bool copy_bounded(std::string_view text, std::span<char> out, std::size_t limit) {
  if (out.empty()) return false;
  out[0] = '\0';
  // The empty-buffer test above keeps out.size() - 1 from wrapping. A text of 128 characters needs
  // a buffer of 129.
  if (text.size() > limit || text.size() > out.size() - 1) return false;
  std::copy(text.begin(), text.end(), out.begin());
  out[text.size()] = '\0';
  return true;
}

// The document part of an address: everything before its number sign.
std::string_view document_part(std::string_view uri) {
  // Without a number sign find returns npos, and substr then yields the whole address.
  return uri.substr(0, uri.find('#'));
}

}  // namespace

int url_classify(std::string_view url) {
  if (url.empty()) return URL_CLASS_NONE;
  if (url.starts_with("/vas/services")) return URL_GATEWAY_SERVICE;
  if (url.front() == '/') return URL_ABSOLUTE_PATH;
  if (starts_with_nocase(url, "HTTP://")) return URL_CLASS_HTTP;
  if (starts_with_nocase(url, "EMB://")) return URL_CLASS_EMB;
  if (starts_with_nocase(url, "TMLVAR://")) return URL_CLASS_TMLVAR;
  if (url.find(":///") != std::string_view::npos) return URL_CLASS_SERVICE;
  if (url.front() == '#') return URL_CLASS_SCREEN_REF;
  return URL_RELATIVE;
}

int url_follow_link(std::string_view current_uri, std::string_view link, std::span<char> result) {
  if (result.empty()) return COMMON_ERR_RUNTIME;
  result[0] = '\0';
  const std::size_t limit = std::min(URL_MAX_LENGTH, result.size() - 1);
  const int link_class = url_classify(link);

  if (link_class == URL_CLASS_SERVICE) {
    // Service addresses are copied unchanged, screen part included, and are not normalised.
    return copy_bounded(link, result, limit) ? 0 : COMMON_ERR_URI_LENGTH;
  }

  // Declared outside the try block because address may view this string until url_cleanup has run.
  std::string joined;
  std::string_view address = link;
  if (link_class & URL_RELATIVE) {
    try {
      if (link_class & URL_SCREEN) {
        // The joined text may hold two number signs: "a/b.tml#x" with link "#y" gives
        // "a/b.tml#x#y". url_cleanup cuts at the first one and "#y" is appended below, giving
        // "a/b.tml#y".
        joined.append(current_uri).append(link);
        address = joined;
      } else {
        // The directory of the current document; a slash inside its screen
        // part does not count. Without a directory the link stands alone.
        const std::string_view doc = document_part(current_uri);
        const std::size_t slash = doc.rfind('/');
        if (slash != std::string_view::npos) {
          joined.append(doc.substr(0, slash + 1)).append(link);
          address = joined;
        }
      }
    } catch (const std::bad_alloc&) {
      return COMMON_ERR_MEMORY;
    }
  }

  // One more than limit leaves room for the terminator, and limit + 1 never exceeds the size of
  // result.
  if (const int rc = url_cleanup(address, result.first(limit + 1)); rc != 0) return rc;

  if (const std::size_t hash = link.find('#'); hash != std::string_view::npos) {
    const std::string_view screen = link.substr(hash);
    const std::size_t len = std::strlen(result.data());
    // The cleaned text has at most limit characters, so the subtraction cannot wrap.
    if (screen.size() > limit - len) {
      result[0] = '\0';
      return COMMON_ERR_URI_LENGTH;
    }
    std::copy(screen.begin(), screen.end(), result.begin() + len);
    result[len + screen.size()] = '\0';
  }
  return 0;
}

int url_cleanup(std::string_view uri, std::span<char> clean_url) {
  if (clean_url.empty()) return COMMON_ERR_RUNTIME;
  // Written before uri is parsed, so uri must not lie in the same buffer.
  clean_url[0] = '\0';
  if (uri.empty()) return COMMON_ERR_RUNTIME;
  try {
    const std::vector<url_piece_elem> pieces = url_parse(document_part(uri), "/");
    const std::vector<url_piece_elem> kept = url_list_clean(pieces);
    return url_build(kept, clean_url);
  } catch (const std::bad_alloc&) {
    return COMMON_ERR_RUNTIME;
  }
}

int url_base(std::span<char> base_url, std::string_view url) {
  if (base_url.empty()) return COMMON_ERR_RUNTIME;
  base_url[0] = '\0';
  if (url.empty()) return 0;
  if (const int rc = url_cleanup(url, base_url); rc != 0) return rc;
  const std::string_view clean(base_url.data());
  const std::size_t slash = clean.rfind('/');
  base_url[slash == std::string_view::npos ? 0 : slash + 1] = '\0';
  return 0;
}

int url_same_page(std::string_view uri1, std::string_view uri2) {
  if (uri1.empty() || uri2.empty()) return 0;
  const std::string_view doc = document_part(uri1);
  if (!uri2.starts_with(doc)) return 0;
  // The size test comes first, so the index is in range. For "a.tml#x", "a.tml#y" matches but
  // "a.tml2" does not, because a "2" follows the document part.
  return uri2.size() == doc.size() || uri2[doc.size()] == '#' ? 1 : 0;
}

int url_get_service_name(std::string_view uri, std::span<char> sn) {
  if (!sn.empty()) sn[0] = '\0';
  const std::size_t at = uri.find(":///");
  if (at == std::string_view::npos) return -1;
  return copy_bounded(uri.substr(0, at), sn, URL_MAX_LENGTH) ? 0 : -1;
}

int url_get_screen_interface_id(std::string_view uri, std::span<char> siid) {
  if (!siid.empty()) siid[0] = '\0';
  const std::size_t at = uri.find('#');
  if (at == std::string_view::npos) return -1;
  // Later number signs belong to the id: "a#b#c" gives "b#c". An address ending in its only number
  // sign gives an empty id and 0.
  return copy_bounded(uri.substr(at + 1), siid, URL_MAX_LENGTH) ? 0 : -1;
}
