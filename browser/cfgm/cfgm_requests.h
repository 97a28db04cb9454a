// The configuration manager's requests to the gateway, queued by the request
// pipeline's configuration step before a page request: configuration
// documents posted with their object, whose reply callback applies the
// answer.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

struct autoconfig_object;

// Queues the configuration requests of the service `service_id` (null or
// "SYST": the system's, the service list and the terminal's, unless
// `skip_common`). 0 or a negative code; a service the manager does not know
// has nothing to ask for.
int cfgm_send_requests(const char* service_id, int skip_common);

// The service list (processed at once) and the terminal's variables.
int send_service_config_request();
int send_terminal_config_request();

// Room of a request body.
inline constexpr int CFGM_POST_SIZE = 2048;

// A post buffer of CFGM_POST_SIZE bytes while it lives; null when none
// could be had.
class cfgm_post_buffer {
 public:
  cfgm_post_buffer();
  ~cfgm_post_buffer();
  cfgm_post_buffer(const cfgm_post_buffer&) = delete;
  cfgm_post_buffer& operator=(const cfgm_post_buffer&) = delete;

  uint8_t* data() const { return data_; }
  uint8_t* limit() const { return data_ + CFGM_POST_SIZE; }

 private:
  uint8_t* data_;
};

// Writes the header and what `content` writes into `buffer`, then queues it
// as a post of "text/xml" to `uri` for the service `service_id`, whose reply
// goes to `object`. 0, -32306 when the body does not fit, or the queue's
// code.
int cfgm_queue_post(const cfgm_post_buffer& buffer, const char* uri, const char* service_id,
                    const autoconfig_object* object, const std::function<int(uint8_t** pos, uint8_t* limit)>& content);

// Bytes at *pos (advanced): 0, or -32306 when they pass `limit`.
int cfgm_put(uint8_t** pos, const uint8_t* limit, std::initializer_list<uint8_t> bytes);
