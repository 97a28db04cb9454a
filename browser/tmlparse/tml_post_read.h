// Reading posts and log records back into name/value lists, for showing
// them through a log's layout.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// One name/value pair; both point into the parsed buffer or at fixed names.
struct tml_logvars_item {
  const char* name = nullptr;
  const char* value = nullptr;
};

// The variables of one post or record.
struct tml_logvars {
  std::vector<tml_logvars_item> vars;
  int post_vars_num = 0;  // posted variables (a post's var_name/var_val pairs)

  // Empties the list, keeping room for 32 entries: 0, or -32319.
  int reset();
  // Appends a pair: 0, or -32319.
  int add(const char* name, const char* value);
  // The value of the `occurrence`-th entry (from 1) named `name`, or null.
  const char* find(std::string_view name, uint32_t occurrence = 1) const;
};

// The fixed names under which a post's fields and variables are listed.
inline constexpr char POSTS_PRINT_DATE[] = "cvbr.posts_print.date";
inline constexpr char POSTS_PRINT_ID[] = "cvbr.posts_print.id";
inline constexpr char POSTS_PRINT_URI[] = "cvbr.posts_print.uri";
inline constexpr char POSTS_PRINT_SERVICE[] = "cvbr.posts_print.service";
inline constexpr char POSTS_PRINT_DESC[] = "cvbr.posts_print.desc";
inline constexpr char POSTS_PRINT_VAR_NAME[] = "cvbr.posts_print.var_name";
inline constexpr char POSTS_PRINT_VAR_VAL[] = "cvbr.posts_print.var_val";

// Reads the tmlpost of `content_len` bytes into `vars`: its date, id, the
// `uri`, `service_id` and `desc` given, then one var_name/var_val pair per
// posted variable. The number of bytes read after the 4-byte header, or a
// negative code. The list points into `content`.
int tml_parse_tmlpost(uint8_t* content, int content_len, const char* uri, tml_logvars* vars, const char* service_id,
                      const char* desc);

// Reads the one log record at `btml` (at most `size` bytes) into `vars`
// (emptied first): the record's length, or a negative code. The list points
// into `btml`.
int parse_single_log_record(uint8_t* btml, int size, tml_logvars* vars);
