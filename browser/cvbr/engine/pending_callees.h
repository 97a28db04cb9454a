// Callees of the stored-posts module being built alongside the engine, with
// the least bodies that let the engine run; their owner replaces them.
#pragma once

// --- posts (browser/http).
int http_cancel(const char* post_id);
int send_offline_posts();
int http_print();
// Number of stored offline posts.
int http_offline_count();
