// The store of offline posts: the list of stored posts kept beside the file
// "posts", which is rewritten whole for every change (into "pstmp", then put
// in place as a reliable file with its working copy "postsbak"), so that a
// power cut leaves either the old or the new set of posts.
#pragma once

#include <cstdint>
#include <list>
#include <span>
#include <string>

#include "browser/http/http_post.h"

inline constexpr char OFFLINE_POSTS_FILE[] = "posts";
inline constexpr char OFFLINE_POSTS_BACKUP[] = "postsbak";
inline constexpr char OFFLINE_POSTS_SCRATCH[] = "pstmp";

struct offline_store {
  std::list<offline_post_info> posts;  // in file order
  void reset();
};

offline_store& offline_store_glob();

// Full path of a file of the store in the cache storage; empty when it
// cannot be named.
std::string offline_path(const char* name);

// Sets offline_storage_size to the bytes of the posts not marked deleted:
// after every change of the list.
void offline_total_refresh();
// The stored bytes (not counting posts marked deleted).
uint32_t offline_total();

// Whether `info` passes the service filter `service` (null or "SYST": all).
bool offline_post_of(const offline_post_info& info, const char* service);
// The listed entry at `p`, or null when it is no longer listed.
offline_post_info* offline_listed(const offline_post_info* p);

// Stores `request` (`size` bytes, with 600 writable bytes before it for the
// record header) at the end of the store. 0, -32407 or -32400.
int offline_post_save(uint32_t post_id, const char* service_id, const char* uri, uint8_t* request, uint32_t size,
                      const char* desc);
// Rewrites "posts" without the posts marked deleted (removes it when none is
// left). 0 or -32429 with file and list as they were.
int offline_storage_compress();
// Replaces the whole content of "posts" by `image`. 0 or -32429.
int offline_store_write(std::span<const uint8_t> image);
// Removes every stored post and its files. 0 or -32429.
int offline_post_purge();

// Reads the whole record of `info` from the open store `fid` into `out`.
bool offline_read_record(uint32_t fid, const offline_post_info& info, std::vector<uint8_t>& out);
// Opens "posts" for reading (restoring a missing one from its working
// copy); 0 when it cannot be.
uint32_t offline_open_read();
