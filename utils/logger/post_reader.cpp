/*
 * Defines the entries through which the log readers reach the stored posts, each with a default
 * for the time before the gateway client installs its own function. Together the defaults behave
 * like an empty store, so a posts page opened that early shows no posts instead of failing.
 */
#include "utils/logger/post_reader.h"

namespace {

// Success with a null context: the reader opens as usual, and log_it_post_close skips the
// finalizer for null.
int no_posts(http_post_ctx** ctx) {
  *ctx = nullptr;
  return 0;
}
// Length 0 makes log_it_next_post return before it renders.
int none_left(http_post_ctx*, char** out) {
  *out = nullptr;
  return 0;
}
// Answering 1 makes log_parse report the end on its first call.
int no_post_left(http_post_ctx*) { return 1; }
int nowhere(http_post_ctx*, tml_log_marker*) { return 0; }
void nothing_open(http_post_ctx*) {}
post_reader_current_post no_post(const http_post_ctx*) { return {}; }

}  // namespace

zuk::Entry<int(http_post_ctx**)> post_reader_init{"http_post_parser_init", no_posts, zuk::EntryNeed::required};
zuk::Entry<int(http_post_ctx*, char**)> post_reader_get{"http_post_get", none_left, zuk::EntryNeed::required};
zuk::Entry<int(http_post_ctx*)> post_reader_at_end{"http_post_parser_at_end", no_post_left, zuk::EntryNeed::required};
zuk::Entry<int(http_post_ctx*, tml_log_marker*)> post_reader_get_marker{"http_post_get_marker", nowhere,
                                                                       zuk::EntryNeed::required};
zuk::Entry<int(http_post_ctx*, tml_log_marker*)> post_reader_goto{"http_post_goto", nowhere,
                                                                 zuk::EntryNeed::required};
zuk::Entry<void(http_post_ctx*)> post_reader_finalize{"http_post_parser_finalize", nothing_open,
                                                      zuk::EntryNeed::required};
zuk::Entry<post_reader_current_post(const http_post_ctx*)> post_reader_current{"http_post_current", no_post,
                                                                              zuk::EntryNeed::required};
