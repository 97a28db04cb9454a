/*
 * Builds request bodies in a bounded buffer and queues each as a post that carries the object its
 * reply is meant for. cfgm_send_requests is the way in: for the system it sends the service list
 * and then the terminal's request, for another service one post per listed object except the
 * service list. The bodies all pass through cfgm_queue_post, which writes the header, lets a
 * callback write the content and posts what was written. The writers share one convention: they
 * advance *pos, stay below the limit and return nonzero to stop.
 */
#include "browser/cfgm/cfgm_requests.h"

#include <cstdio>
#include <cstring>

#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/cfgm/cfgm_errors.h"
#include "browser/cfgm/cfgm_object.h"
#include "browser/cfgm/cfgm_pipeline.h"
#include "browser/cfgm/cfgm_response.h"
#include "browser/cfgm/cfgm_services.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/bxml_writer.h"
#include "browser/tmlparse/post_sender.h"
#include "utils/tracelog/tracelog.h"

namespace {

constexpr const char* kContentType = "text/xml";
constexpr const char* kServiceConfigUri = "/vas/services-cfgm";
constexpr const char* kTerminalConfigUri = "/configuration-service/cfgm";

bool is_system(const char* service_id) {
  return service_id == nullptr || std::strcmp(service_id, "SYST") == 0;
}

// The id last applied for `object`: in the record its documents write.
uint32_t applied_id(const autoconfig_object& object) {
  // An object without a record, or whose service is unknown, counts as id 0, so its request still
  // goes out, with the text "0".
  if (!object.id_record) return 0;
  cfgm_service service;
  if (cfgm_service_get(object.id_record->service, &service) != 0) return 0;
  return service.cfg_id(object.id_record->which);
}

// One object's request inside a service_configuration element naming the
// service.
int service_object_request(const autoconfig_object& object, const char* name, uint8_t** pos, uint8_t* limit) {
  if (const int rc = cfgm_put(pos, limit, {BXML_TAG_ATTRS | BXML_TAG_CONTENT | cfgm_element_service_configuration,
                                           cfgm_attribute_service});
      rc != 0)
    return rc;
  if (const int rc = write_string(pos, limit, name); rc != 0) return rc;
  // This END closes the attribute list; the one after the object's own request closes the element.
  if (const int rc = cfgm_put(pos, limit, {BXML_END}); rc != 0) return rc;
  if (const int rc = object.cfg_request(&object, pos, limit); rc != 0) return rc;
  return cfgm_put(pos, limit, {BXML_END});
}

}  // namespace

cfgm_post_buffer::cfgm_post_buffer() : data_(post_buffer_alloc(CFGM_POST_SIZE)) {}

cfgm_post_buffer::~cfgm_post_buffer() { post_buffer_free(data_); }

int cfgm_put(uint8_t** pos, const uint8_t* limit, std::initializer_list<uint8_t> bytes) {
  // The order check comes first because a negative distance cast to an unsigned type would look
  // like ample room. The bytes go in all together or not at all: with room for 2 and 3 to write,
  // *pos stays where it was.
  if (*pos > limit || static_cast<std::size_t>(limit - *pos) < bytes.size()) return BXML_ERR_SCREEN_TOO_BIG;
  for (const uint8_t b : bytes) *(*pos)++ = b;
  return 0;
}

int cfgm_queue_post(const cfgm_post_buffer& buffer, const char* uri, const char* service_id,
                    const autoconfig_object* object, const std::function<int(uint8_t** pos, uint8_t* limit)>& content) {
  uint8_t* pos = buffer.data();
  if (const int rc = cfgm_put(&pos, buffer.limit(), {bxml_header[0], bxml_header[1], bxml_header[2], bxml_header[3]});
      rc != 0)
    return rc;
  if (const int rc = content(&pos, buffer.limit()); rc < 0) return rc;
  // The posted length is measured from the start of the buffer, so it includes the header. The
  // const_cast only serves the void pointer of the queue: the reply callback turns it back into a
  // pointer to const.
  return cfgm_post_request(uri, service_id, kContentType, buffer.data(), static_cast<uint32_t>(pos - buffer.data()),
                           cfgm_parse_response_and_configure, cfgm_error_process,
                           const_cast<autoconfig_object*>(object));
}

int cfgm_request_simple(const autoconfig_object* object, uint8_t** pos, uint8_t* limit) {
  if (const int rc = cfgm_put(pos, limit, {BXML_TAG_ATTRS | cfgm_element_request_type, cfgm_attribute_name}); rc != 0)
    return rc;
  if (const int rc = write_string(pos, limit, object->name); rc != 0) return rc;
  if (const int rc = cfgm_put(pos, limit, {cfgm_attribute_id}); rc != 0) return rc;
  char id[16];
  // The id goes out as decimal text of the combined value: id 3 with version 2 is 3 * 65536 + 2,
  // sent as "196610". The largest 32-bit value has 10 digits, so it fits with its terminator.
  std::snprintf(id, sizeof id, "%lu", static_cast<unsigned long>(applied_id(*object)));
  if (const int rc = write_string(pos, limit, id); rc != 0) return rc;
  return cfgm_put(pos, limit, {BXML_END});
}

int send_terminal_config_request() {
  TRACE(CFGM, "Send terminal configuration request");
  const cfgm_post_buffer buffer;
  if (buffer.data() == nullptr) return CFGM_ERR_MEMORY;
  const autoconfig_object& object = g_terminal_autoconfig;
  // The lambda can capture a local by reference because cfgm_queue_post runs it before returning.
  return cfgm_queue_post(buffer, kTerminalConfigUri, nullptr, &object, [&object](uint8_t** pos, uint8_t* limit) {
    if (const int rc = object.cfg_request(&object, pos, limit); rc != 0) return rc;
    return cfgm_put(pos, limit, {BXML_END});
  });
}

int cfgm_send_requests(const char* service_id, int skip_common) {
  const bool system = is_system(service_id);
  if (skip_common == 0 && system) {
    // The list goes first and its replies are processed before the call returns, so the gateway's
    // orders have been handled when the terminal's request is built. A failure here keeps the
    // terminal's request from being queued.
    if (const int rc = send_service_config_request(); rc != 0) return rc;
    if (const int rc = send_terminal_config_request(); rc != 0) return rc;
  }
  const cfgm_post_buffer buffer;
  if (buffer.data() == nullptr) return CFGM_ERR_MEMORY;
  if (system) return 0;
  TRACE(CFGM, "Send service configuration request for service %s", service_id);
  cfgm_service service;
  if (cfgm_service_get(service_id, &service) != 0) {
    // Nothing of a service the manager does not know can be configured.
    TRACE(CFGM, "No service %s to configure", service_id);
    return 0;
  }
  for (const autoconfig_object* object : g_autoconfig_list) {
    // The service list is asked for by send_service_config_request, on the system's behalf.
    if (object == &g_service_autoconfig) continue;
    // One buffer serves the whole loop: each call writes again from its start, over the previous
    // body.
    const int rc = cfgm_queue_post(buffer, kServiceConfigUri, service_id, object,
                                   [object, &service](uint8_t** pos, uint8_t* limit) {
                                     return service_object_request(*object, service.name.c_str(), pos, limit);
                                   });
    if (rc != 0) return rc;
  }
  return 0;
}
