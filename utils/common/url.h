// Addresses of pages and links: classification, link resolution,
// normalisation and the service and screen parts.
//
// Outputs go to caller buffers; every output is terminated inside its buffer,
// and is emptied when the function fails. Codes are in error_codes.h.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// Bits of the address class returned by url_classify.
inline constexpr int URL_ABSOLUTE_PATH = 0;   // begins with a slash
inline constexpr int URL_RELATIVE = 1;        // no scheme, no leading slash
inline constexpr int URL_EMBEDDED = 2;        // emb:// (also: no address)
inline constexpr int URL_SCHEME = 4;          // has a scheme prefix
inline constexpr int URL_SCREEN = 8;          // "#screen" reference
inline constexpr int URL_VARIABLE = 16;       // tmlvar://
inline constexpr int URL_SERVICE = 32;        // name:///path
inline constexpr int URL_GATEWAY_SERVICE = 64;  // /vas/services...

// Whole classes as url_classify returns them.
inline constexpr int URL_CLASS_HTTP = URL_SCHEME;
inline constexpr int URL_CLASS_EMB = URL_SCHEME | URL_EMBEDDED;
inline constexpr int URL_CLASS_TMLVAR = URL_SCHEME | URL_VARIABLE;
inline constexpr int URL_CLASS_SERVICE = URL_SCHEME | URL_SERVICE;
inline constexpr int URL_CLASS_SCREEN_REF = URL_RELATIVE | URL_SCREEN;
inline constexpr int URL_CLASS_NONE = URL_EMBEDDED;

// Every resolved address, and every extracted part, fits in this many characters.
inline constexpr std::size_t URL_MAX_LENGTH = 128;

// The class of an address; an empty text is "no address".
int url_classify(std::string_view url);

// Resolves `link` against `current_uri` into `result` (at most 128 characters,
// and never more than result.size() - 1). 0, COMMON_ERR_RUNTIME,
// COMMON_ERR_MEMORY or COMMON_ERR_URI_LENGTH.
int url_follow_link(std::string_view current_uri, std::string_view link, std::span<char> result);

// Normalises `uri` without its screen part: "." steps dropped, ".." steps
// applied. At most clean_url.size() - 1 characters. 0, COMMON_ERR_RUNTIME (no
// address, no buffer, no memory) or COMMON_ERR_URI_LENGTH (empty or too long).
int url_cleanup(std::string_view uri, std::span<char> clean_url);

// The normalised address up to and including its last slash; empty (and 0)
// for no address or an address without a slash.
int url_base(std::span<char> base_url, std::string_view url);

// 1 when both name the same document: uri2 starts with uri1's part before its
// number sign and ends there or continues with a number sign; else 0.
int url_same_page(std::string_view uri1, std::string_view uri2);

// The text before ":///"; -1 when there is none, or it does not fit in
// 128 characters or in `sn`.
int url_get_service_name(std::string_view uri, std::span<char> sn);

// The text after the first number sign; -1 when there is none, or it does not
// fit in 128 characters or in `siid`.
int url_get_screen_interface_id(std::string_view uri, std::span<char> siid);
