// Calls of other services' interfaces, which nest on a stack until "return",
// and calls of plug-ins, answered at once.
#include "browser/cvbr/engine/calls.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "browser/cvbr/engine/call_reply.h"
#include "browser/cvbr/engine/call_request.h"
#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/cvbr/engine/outside_calls.h"
#include "browser/http/http_client.h"
#include "browser/rnm/rnm_scrprops.h"
#include "browser/services/manager/service_manager.h"
#include "browser/services/services.h"
#include "utils/common/module_state.h"
#include "utils/common/url.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/logic/valref.h"
#include "varlib/varlib.h"

namespace {

// The reply of a called interface starts in a buffer of this size, doubled
// while it does not fit, up to the last.
constexpr int kReplyFirst = 8192;
constexpr int kReplyLast = 65536;

// One service call in progress: where to go back to and what to store.
struct call_entry {
  std::string serv_ifc;  // the called interface, "<service>#<interface>"
  std::string last_uri;  // the calling page
  std::string src_serv;  // the calling service's id
  std::vector<std::pair<std::string, std::string>> retvals;  // id, variable name
};

// Newest last.
std::vector<call_entry>& call_stack() {
  static std::vector<call_entry> stack;
  return stack;
}

const zuk::StateReset reset_calls{"calls", [] { call_stack().clear(); }};

bool is_current(const std::string& id) {
  const char* current = ServiceGetCurrent();
  return current != nullptr && id == current;
}

// The calling service: its id, name and scope.
struct caller_info {
  std::string id;
  std::string name;
  tml_scope* scope = nullptr;
};

zuk::Result<caller_info> current_caller() {
  const char* id = ServiceGetCurrent();
  if (id == nullptr) return zuk::Error{CVBR_ERR_SERVICE};
  caller_info caller;
  caller.id = id;
  auto scope = VarlibGetScope(id);
  if (!scope) return zuk::Error{CVBR_ERR_VARLIB};
  caller.scope = *scope;
  auto name = ServiceGetName(id);
  if (!name) return zuk::Error{CVBR_ERR_SERVICE};
  caller.name = *name;
  return caller;
}

// The interface's page, fetched for the service that owns it; the caller is
// current again afterwards.
int fetch_interface_page(const std::string& address, const std::string& caller_id) {
  char service[URL_MAX_LENGTH + 1] = {};
  if (url_get_service_name(address, service) != 0 || service[0] == '\0') return CVBR_ERR_WRONG_LINK;
  auto owner = ServiceNameGetInfo(service);
  if (!owner) return CVBR_ERR_SERVICE;
  ServiceSet(service);
  if (!is_current((*owner)->id)) return CVBR_ERR_SERVICE;
  TRACE(MAIN_APP, "http_retrieve interface page'%s'", address.c_str());
  const int rc = http_retrieve(address.c_str());
  ServiceRestore();
  if (rc != 0) return CVBR_ERR_PAGE_OPEN;
  return is_current(caller_id) ? 0 : CVBR_ERR_SERVICE;
}

std::vector<CallRetval> retval_views(const std::vector<std::pair<std::string, std::string>>& retvals) {
  std::vector<CallRetval> views;
  views.reserve(retvals.size());
  for (const auto& [id, name] : retvals) views.push_back({id, name});
  return views;
}

// The reply into the current service's variables.
int store_reply_here(const char* reply, std::size_t size, std::span<const CallRetval> retvals) {
  const char* id = ServiceGetCurrent();
  if (id == nullptr) return CVBR_ERR_SERVICE;
  auto scope = VarlibGetScope(id);
  if (!scope) return CVBR_ERR_VARLIB;
  return call_store_reply(reply, size, retvals, *scope);
}

std::span<const CallRetval> retvals_of(const CallScrProps& props) {
  return {props.retvals.data(), static_cast<std::size_t>(std::clamp(props.num_retvals, 0, CALL_MAX_PARAMS))};
}

void trace_plugin_failure(const char* what, int rc) {
  if (rc < 0) TRACE(MAIN_APP, "%s: %d", what, rc);
}

// The exchange with a plug-in, which gets the display and devices unless
// the screen lets it share them; its reply follows the request.
int call_plugin(call_exchange& ex, std::string target, const CallScrProps& props) {
  const outside_calls& out = outside();
  const bool shared = props.disp_ctrl != 0;
  const int devices = shared ? 0 : 1;
  if (!shared) trace_plugin_failure("colour depth", out.set_color_depth(1));
  trace_plugin_failure("peripheral_close", out.peripherals_close(devices));
  const uint32_t room = ex.buffs.size_out;
  const int rc = out.app_send_receive(target.data(), 0, &ex.buffs);
  trace_plugin_failure("peripheral_init", out.peripherals_init(devices));
  if (!shared) trace_plugin_failure("colour depth", out.set_color_depth(0));
  if (rc != 0) return CVBR_ERR_PLUGIN;
  if (ex.buffs.size_out > room) return CVBR_ERR_VAS_PARSE;
  return store_reply_here(ex.buffs.buff + ex.buffs.size_in, ex.buffs.size_out, retvals_of(props));
}

int call_service(call_exchange& ex, const CallScrProps& props, const caller_info& caller, char* next_uri) {
  char ifc[URL_MAX_LENGTH + 1] = {};
  if (ServiceInterfaceRun(ex.buffs.buff, static_cast<int>(ex.buffs.size_in), next_uri, ifc) != 0)
    return CVBR_ERR_SERVICE;
  // An interface of the calling service itself does not run: nothing to
  // return from.
  if (ifc[0] == '\0') return 0;
  call_entry entry{ifc, cvbr_context.uri, caller.id, {}};
  for (const CallRetval& r : retvals_of(props)) entry.retvals.emplace_back(r.id, r.name);
  call_stack().push_back(std::move(entry));
  return 0;
}

int call_do(const CallScrProps& props, char* next_uri) {
  auto caller = current_caller();
  if (!caller) return caller.error();
  auto id_text = VarlibValref(&props.id, caller->scope);
  if (!id_text) return CVBR_ERR_VARLIB;
  const std::string target = id_text->str();
  if (props.type != CALL_APP)
    if (const int rc = fetch_interface_page(target, caller->id); rc != 0) return rc;
  auto password = VarlibValref(&props.passwd, caller->scope);
  if (!password) return CVBR_ERR_VARLIB;
  const std::string passwd = password->str();
  uint32_t rnd = 0;
  if (outside().random(&rnd) != 0) return CVBR_ERR_CRYPTO;
  auto ex = call_build_request(props, caller->scope, {target, caller->name, passwd, rnd});
  if (!ex) return ex.error();
  if (props.type == CALL_APP) return call_plugin(*ex, target, props);
  return call_service(*ex, props, *caller, next_uri);
}

// The called interface's reply, in a buffer grown while it does not fit.
zuk::Result<std::vector<char>> interface_reply(call_entry& entry) {
  for (int size = kReplyFirst; size <= kReplyLast; size *= 2) {
    std::vector<char> reply(static_cast<std::size_t>(size));
    const int n = ServiceInterfaceReturn(reply.data(), size, entry.serv_ifc.data(), entry.src_serv.data());
    if (n >= 0) {
      reply.resize(static_cast<std::size_t>(n));
      return reply;
    }
    if (n != SRV_ERR_CALL_BUFFER) return zuk::Error{CVBR_ERR_SERVICE};
  }
  return zuk::Error{CVBR_ERR_VAS_MSG_SIZE};
}

int end_call(call_entry& entry, char* uri) {
  auto reply = interface_reply(entry);
  if (!reply) return reply.error();
  const std::vector<CallRetval> retvals = retval_views(entry.retvals);
  if (const int rc = store_reply_here(reply->data(), reply->size(), retvals); rc != 0) return rc;
  if (uri != nullptr) cvbr_copy_uri(uri, entry.last_uri.c_str());
  return 0;
}

}  // namespace

int CallDo(CallScrProps* props, char* next_uri) {
  if (next_uri != nullptr) next_uri[0] = '\0';
  if (props != nullptr && props->type == CALL_FUNC) return 0;
  if (props == nullptr || next_uri == nullptr) return CVBR_ERR_VAS_STACK;
  try {
    return call_do(*props, next_uri);
  } catch (const std::bad_alloc&) {
    return CVBR_ERR_MEMORY;
  }
}

int CallVasEnd(char* uri) {
  if (uri != nullptr) uri[0] = '\0';
  std::vector<call_entry>& stack = call_stack();
  if (stack.empty()) return CVBR_ERR_VAS_STACK_EMPTY;
  // Popped first: a call that cannot end is not ended again.
  call_entry entry = std::move(stack.back());
  stack.pop_back();
  try {
    return end_call(entry, uri);
  } catch (const std::bad_alloc&) {
    return CVBR_ERR_MEMORY;
  }
}

void CallsCancel() {
  call_stack().clear();
}
