/*
 * Carries out the service-list exchange in both directions. send_service_config_request has
 * service_cfgm_request write the list, queues the post and processes the replies before it
 * returns. The reply reaches parse_service through the object given with the post, and each order
 * is carried out as soon as it is read, so an error further on does not take back the orders
 * before it. For that reason the object's configure and clear steps have nothing to do.
 */
#include "browser/cfgm/cfgm_services_doc.h"

#include <cstdio>
#include <vector>

#include "browser/cfgm/cfgm.h"
#include "browser/cfgm/cfgm_attrs.h"
#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/cfgm/cfgm_errors.h"
#include "browser/cfgm/cfgm_object.h"
#include "browser/cfgm/cfgm_pipeline.h"
#include "browser/cfgm/cfgm_requests.h"
#include "browser/cfgm/cfgm_response.h"
#include "browser/cfgm/cfgm_services.h"
#include "browser/cfgm/cfgm_state.h"
#include "browser/services/service_errors.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/bxml_writer.h"
#include "browser/tmlparse/tml_attrs.h"
#include "utils/common/byte_order.h"
#include "utils/tracelog/tracelog.h"

namespace {

constexpr const char* kServicesUri = "/vas/services";
constexpr std::size_t kServiceNameMax = 32;
constexpr std::size_t kServiceUriMax = 32;

// The services to report: every one but the system, unless unsubscribed;
// *any tells whether there is one but the system at all.
std::vector<cfgm_service> reported_services(bool* any) {
  std::vector<cfgm_service> out;
  *any = false;
  cfgm_service s;
  for (int more = cfgm_service_walk(true, &s); more > 0; more = cfgm_service_walk(false, &s)) {
    if (s.syst) continue;
    *any = true;
    // A terminal whose services are all unsubscribed gives an empty result with *any true: the
    // request then holds an open and closed services element, not the one without content.
    if (s.subscription != SRV_SU_UNSUBSCRIBED) out.push_back(s);
  }
  return out;
}

int state_token(serv_state state) {
  if (state == SRV_ST_ENABLED) return cfgm_attrvalue_enabled;
  if (state == SRV_ST_DISABLED) return cfgm_attrvalue_disabled;
  // A service in another state, for example merely registered, cannot be reported, and put_service
  // passes this code up, so the whole request fails. The result is an int to hold either a token
  // or a negative code.
  return SRV_ERR_RUNTIME;
}

uint8_t subscription_token(subs_state subscription) {
  if (subscription == SRV_SU_SUSPENDED) return cfgm_attrvalue_suspended;
  if (subscription == SRV_SU_UNSUBSCRIBED) return cfgm_attrvalue_unsubscribed;
  // Unlike a state, a subscription has a fallback: whatever is neither suspended nor unsubscribed
  // is told as subscribed.
  return cfgm_attrvalue_subscribed;
}

// A date of the order's window: its attribute and the 4 bytes as they are,
// only when set.
int put_date(uint8_t** pos, uint8_t* limit, uint8_t attr, uint32_t date) {
  // 0 stands for a date that is not set, and its attribute is left out altogether.
  if (date == 0) return 0;
  uint8_t bytes[4];
  // The low byte goes first: 0x01020304 is written as 04 03 02 01.
  zuk::le::write32(bytes, 0, date);
  return cfgm_put(pos, limit, {attr, bytes[0], bytes[1], bytes[2], bytes[3]});
}

int put_service(uint8_t** pos, uint8_t* limit, const cfgm_service& s) {
  // The state is settled before the first byte, so a service that cannot be told leaves no
  // half-written element.
  const int state = state_token(s.state);
  if (state < 0) return state;
  int rc = cfgm_put(pos, limit, {BXML_TAG_ATTRS | BXML_TAG_CONTENT | cfgm_element_service, cfgm_attribute_name});
  if (rc == 0) rc = write_string(pos, limit, s.name.c_str());
  // The END closes only the attribute list of service; the element stays open to hold its
  // subscription.
  if (rc == 0) rc = cfgm_put(pos, limit, {cfgm_attribute_status, static_cast<uint8_t>(state), BXML_END});
  if (rc == 0)
    rc = cfgm_put(pos, limit, {BXML_TAG_ATTRS | cfgm_element_subscription, cfgm_attribute_status,
                               subscription_token(s.subscription), cfgm_attribute_id});
  char id[16];
  // The subscription id is sent as decimal text, whereas parse_order reads the id of an order as
  // an integer attribute.
  std::snprintf(id, sizeof id, "%lu", static_cast<unsigned long>(s.subscription_id));
  if (rc == 0) rc = write_string(pos, limit, id);
  // The window counts only while an order is active; dates left in an inactive record are not
  // sent.
  if (rc == 0 && s.order_active) {
    rc = put_date(pos, limit, cfgm_attribute_startdate, s.order_start);
    if (rc == 0) rc = put_date(pos, limit, cfgm_attribute_enddate, s.order_end);
  }
  // The first END closes the attributes of subscription, which has no content and so ends there;
  // the second closes service.
  if (rc == 0) rc = cfgm_put(pos, limit, {BXML_END, BXML_END});
  return rc;
}

struct service_order {
  uint16_t element;
  serv_op_type op;
};

// parse_service looks each element up here and refuses one without a row, so a new order needs its
// row in this table.
constexpr service_order kOrders[] = {
    {cfgm_element_subscribe, SRV_OP_SUBSCRIBE}, {cfgm_element_unsubscribe, SRV_OP_UNSUBSCRIBE},
    {cfgm_element_suspend, SRV_OP_SUSPEND},     {cfgm_element_retire, SRV_OP_RETIRE},
    {cfgm_element_activate, SRV_OP_REACTIVATE}, {cfgm_element_enable, SRV_OP_ENABLE},
    {cfgm_element_disable, SRV_OP_DISABLE},
};

// A container with content and without attributes: services_reply, services.
int open_container(tml_parser_state* ps, uint16_t element) {
  const int code = get_elem(ps);
  if (code < 0) return BXML_FAIL(code);
  if (code != element) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  // get_elem only looks at the element; its tag is taken here, which moves the reader on to what
  // follows.
  const uint8_t tag = tml_take_tag(ps);
  if (tml_has_attrs(tag)) return BXML_FAIL(BXML_ERR_ATTR);
  if (!tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  return 0;
}

// The id of an order goes to the system's variables as it is read.
int write_service_id(uint32_t combined) {
  uint32_t id = 0, ver = 0;
  // The upper half is the id and the lower the version: 327682, which is 5 * 65536 + 2, gives id 5
  // and version 2.
  CFGM_Split_Id_And_Version(combined, &id, &ver);
  return cfgm_update_id(&g_service_autoconfig, id, ver);
}

int parse_order(tml_parser_state* ps, serv_op_type op) {
  const uint8_t tag = tml_take_tag(ps);
  // An order is made of attributes alone.
  if (tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  const char* service = nullptr;
  const char* uri = nullptr;
  // The zeros stand for attributes that do not come: no start, no end, and a subscription id of 0
  // for the command.
  uint8_t start[4] = {}, end[4] = {}, id[4] = {};
  bool id_given = false;
  constexpr bxml_int_form kDate{4, false, 0, UINT32_MAX, true};
  constexpr bxml_int_form kId{4, false, 0, UINT32_MAX};
  bxml_attr rows[] = {
      bxml_attr::text(cfgm_attribute_service, &service, kServiceNameMax).once(),
      bxml_attr::integer(cfgm_attribute_startdate, start, kDate).once(),
      bxml_attr::integer(cfgm_attribute_enddate, end, kDate).once(),
      bxml_attr::text(cfgm_attribute_service_uri, &uri, kServiceUriMax).once(),
      bxml_attr::integer(cfgm_attribute_id, id, kId).once().given(&id_given),
  };
  if (const int rc = cfgm_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  // An empty name is treated like a missing one.
  if (service == nullptr || *service == '\0') return tml_missing(ps, cfgm_attribute_service);
  const uint32_t from = zuk::le::read32(start), to = zuk::le::read32(end), sub_id = zuk::le::read32(id);
  // The window is checked only when both ends are set, and must not be empty: 100 to 100 is
  // refused, 100 to 101 passes, and 100 with no end is left open.
  if (from != 0 && to != 0 && to <= from) return BXML_FAIL(BXML_ERR_ATTR);
  // An order without an id leaves the variables untouched, while one that gives 0 does write them.
  if (id_given) {
    if (const int rc = write_service_id(sub_id); rc != 0) return rc;
  }
  if (const int rc = cfgm_service_command(service, op, static_cast<int>(sub_id), from, to); rc != 0) return rc;
  // The address is set only after the order has succeeded, and an order without one keeps the
  // present address.
  if (uri != nullptr) return cfgm_service_set_uri(service, uri);
  return 0;
}

}  // namespace

int service_cfgm_request(uint8_t* buffer, uint8_t* limit) {
  bool any = false;
  const std::vector<cfgm_service> services = reported_services(&any);
  uint8_t* pos = buffer;
  if (!any) {
    // Without attributes and content the tag is the whole element: no END follows, and the length
    // is 1.
    if (const int rc = cfgm_put(&pos, limit, {cfgm_element_services}); rc != 0) return rc;
    return static_cast<int>(pos - buffer);
  }
  if (const int rc = cfgm_put(&pos, limit, {BXML_TAG_CONTENT | cfgm_element_services}); rc != 0) return rc;
  for (const cfgm_service& s : services) {
    // One service that fails, for its state or for want of room, ends the request; no shortened
    // list is sent.
    if (const int rc = put_service(&pos, limit, s); rc != 0) return rc;
  }
  if (const int rc = cfgm_put(&pos, limit, {BXML_END}); rc != 0) return rc;
  return static_cast<int>(pos - buffer);
}

int send_service_config_request() {
  TRACE(CFGM, "Send service configuration request");
  const cfgm_post_buffer buffer;
  if (buffer.data() == nullptr) return CFGM_ERR_MEMORY;
  const int rc = cfgm_queue_post(buffer, kServicesUri, nullptr, &g_service_autoconfig,
                                 [](uint8_t** pos, uint8_t* limit) {
                                   if (const int r = cfgm_put(pos, limit, {BXML_TAG_CONTENT | cfgm_element_services_request});
                                       r != 0)
                                     return r;
                                   const int n = service_cfgm_request(*pos, limit);
                                   // service_cfgm_request returns a length and leaves the caller's
                                   // position alone, so it is advanced here before the closing
                                   // END.
                                   if (n < 0) return n;
                                   *pos += n;
                                   return cfgm_put(pos, limit, {BXML_END});
                                 });
  if (rc != 0) return rc;
  // The result may come from any reply awaited in the connection, not just this one. A positive
  // one becomes 0 because cfgm_send_requests takes every nonzero result for a failure.
  const int processed = cfgm_process_replies();
  return processed < 0 ? processed : 0;
}

int parse_service(tml_parser_state* ps) {
  if (const int rc = open_container(ps, cfgm_element_services_reply); rc != 0) return rc;
  if (const int rc = open_container(ps, cfgm_element_services); rc != 0) return rc;
  for (;;) {
    const int code = get_elem(ps);
    if (code < 0) return BXML_FAIL(code);
    // This END belongs to the services container, so a list without orders is valid.
    if (code == BXML_ELEM_END) break;
    const service_order* order = nullptr;
    for (const service_order& o : kOrders) {
      if (o.element == code) order = &o;
    }
    if (order == nullptr) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
    if (const int rc = parse_order(ps, order->op); rc != 0) return rc;
  }
  // get_elem did not move past the END, so it is skipped here; the next one must be that of
  // services_reply.
  ++ps->p;  // the END of services
  return cfgm_expect_last_end(ps);
}

// Without a service record, applied_id gives 0 for this object and record_applied only commits.
// constinit makes it ready before any dynamic initializer runs.
constinit const autoconfig_object g_service_autoconfig{
    "cfgm.service_id", "cfgm.service_ver", 1, "service-configuration", cfgm_element_services_reply,
    cfgm_request_simple, "srv.bxml", parse_service, cfgm_nothing_to_do, cfgm_nothing_to_do, cfgm_nothing_stored,
    std::nullopt, CFGM_SLOT_SERVICE};
