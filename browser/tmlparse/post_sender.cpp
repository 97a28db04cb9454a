/*
 * Defines the hooks through which the post builder reaches the gateway client, each with a default
 * that applies until the client installs its own.
 */
#include "browser/tmlparse/post_sender.h"

namespace {

// "Unable to send data to CVGW": no client to send with.
constexpr int kCannotSend = -32403;

uint8_t* no_buffer(int) { return nullptr; }
void nothing_to_free(uint8_t*) {}
// Zero means online rather than failure, so with no client it is the null buffer that stops a
// post.
int online_mode() { return 0; }
int cannot_send(uint32_t, const char*, char*, uint8_t*, int, int, const char*, int, const char*) {
  return kCannotSend;
}

}  // namespace

zuk::Entry<uint8_t*(int)> post_buffer_alloc{"http_post_alloc", no_buffer, zuk::EntryNeed::required};
zuk::Entry<void(uint8_t*)> post_buffer_free{"http_post_free", nothing_to_free, zuk::EntryNeed::required};
zuk::Entry<int()> post_submit_mode{"http_post_mode", online_mode, zuk::EntryNeed::required};
zuk::Entry<int(uint32_t, const char*, char*, uint8_t*, int, int, const char*, int, const char*)> post_send{
    "http_post", cannot_send, zuk::EntryNeed::required};
