// Style sheets: loading the embedded sheet and the sheets a document links,
// and parsing a sheet into a list of rules (css_resource, css_style.h).
//
// A sheet holds one rule per line: a selector (an element name, ".class",
// "name.class", "#id" or "name#id", optionally followed by ":focus"), then
// "{", declarations "property: value" separated by ";", and "}". A faulty
// line or declaration is skipped; the first fault of a sheet is posted to
// the trace under TML_PARSER with the sheet's address, the line and the
// position in it.
#pragma once

#include <string_view>

#include "utils/common/list.h"

// The sheet every document starts from.
inline constexpr char CSS_EMBEDDED_URI[] = "emb://embedded.css";

// Loads the embedded sheet, then every link of `link_list`
// (tml_resource_struct, page_cache.h) that is a style sheet, in
// list order, each fetched through the page cache first, appending their
// rules to `css_list`. 0, or the first failure: BXML_ERR_CSS_HTTP when a
// link cannot be fetched, else as load_css_file.
int css_load(list_head* link_list, list_head* css_list);

// Reads the sheet of `uri` from the page cache and appends its rules. 0,
// BXML_ERR_CSS_READ when it cannot be read, or as parse_css.
int load_css_file(const char* uri, list_head* css_list);

// Parses the sheet text `css` of address `uri` (for the trace; may be null)
// and appends its rules to `css_list`. Reads nothing outside `css`. 0, or
// BXML_ERR_CSS_RUNTIME when a rule cannot be allocated; faults of the text
// are traced, not returned.
int parse_css(std::string_view css, list_head* css_list, const char* uri);

// Unlinks and frees every rule of the list.
void css_free_list(list_head* css_head);
