// What the log pages need of the store of offline posts: reading the posts
// of the current service one by one, with a place to come back to (a
// tml_log_marker of the logger's readers). The store belongs to the gateway
// client, above the logger, so the client installs these entries at power-on
// (http_init); before that there are no stored posts to show.
#pragma once

#include "utils/common/entry.h"

struct http_post_ctx;
struct tml_log_marker;

// http_post_parser_init: 0 with *ctx set, or a negative code (*ctx null).
extern zuk::Entry<int(http_post_ctx** ctx)> post_reader_init;
// http_post_get: the next post's body in *out and its length; 0 when no
// post is left; a negative code on failure.
extern zuk::Entry<int(http_post_ctx* ctx, char** out)> post_reader_get;
// http_post_parser_at_end: 1 when no post is left, else 0.
extern zuk::Entry<int(http_post_ctx* ctx)> post_reader_at_end;
// http_post_get_marker, http_post_goto: save and restore the reading place.
extern zuk::Entry<int(http_post_ctx* ctx, tml_log_marker* marker)> post_reader_get_marker;
extern zuk::Entry<int(http_post_ctx* ctx, tml_log_marker* marker)> post_reader_goto;
// http_post_parser_finalize: closes the store and frees the context.
extern zuk::Entry<void(http_post_ctx* ctx)> post_reader_finalize;

// What a log page shows of the post read last: its address, and its
// service's name and description when the store knows them (else null).
struct post_reader_current_post {
  const char* uri = nullptr;
  const char* service_name = nullptr;
  const char* desc = nullptr;
};
// The context's `post_uri` and `info` fields, read by their owner.
extern zuk::Entry<post_reader_current_post(const http_post_ctx* ctx)> post_reader_current;
