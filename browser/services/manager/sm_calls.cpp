// Inbound inter-application calls to a service's interface and their replies.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "browser/services/manager/sm_internal.h"
#include "utils/common/c_free.h"
#include "utils/common/url.h"
#include "utils/cvmsg/iomsg311.h"
#include "varlib/cast.h"
#include "varlib/varlib.h"

namespace {

// The size assumed for `next_uri` and `int_uri`, which arrive without a length: the caller's
// arrays must hold at least this many bytes, terminator included.
constexpr std::size_t kUriBuffer = URL_MAX_LENGTH + 1;

// A null or empty string gives an empty view. The view borrows the bytes, so it must not outlive
// them.
std::string_view view_of(const ia5_str& s) {
  return s.str != nullptr && s.len > 0 ? std::string_view{s.str, static_cast<std::size_t>(s.len)} : std::string_view{};
}

// The value is copied first because a view need not end in a zero byte, while VarlibCast is handed
// a plain C string.
int store_string(tml_scope* scope, const std::string& name, std::string_view value) {
  try {
    const std::string text(value);
    if (VarlibCast(scope, name.c_str(), text.c_str(), TML_VAR_STRING, nullptr, 0) < 0) return SRV_ERR_VARLIB;
  } catch (const std::bad_alloc&) {
    return SRV_ERR_MEMORY;
  }
  return 0;
}

// The header's own values, for the parameters that ask for them by id.
int store_header_values(tml_scope* scope, const tml_interface& ifc, const iomsg_header& hdr) {
  // Both numbers become decimal text before the loop because `value` only views them and they must
  // still exist when store_string runs.
  const std::string rnd = std::to_string(static_cast<long>(hdr.rnd));
  const std::string argnum = std::to_string(static_cast<long>(hdr.argnum));
  for (const tml_ifc_parval& p : ifc.params) {
    std::string_view value;
    if (p.id == "moravik.caller_id")
      value = view_of(hdr.src);
    else if (p.id == "moravik.hash")
      value = view_of(hdr.psswd_hash);
    else if (p.id == "moravik.rand")
      value = rnd;
    else if (p.id == "moravik.param_num")
      value = argnum;
    else
      continue;
    if (const int rc = store_string(scope, p.name, value); rc != 0) return rc;
  }
  return 0;
}

// Steps after the switch to the called service; the caller restores the
// service that was active on failure.
int run_in_service(service_info& service, tml_interface& ifc, const char* buff, int size, int header_size,
                   const iomsg_header& hdr, std::string_view target, char* next_uri, char* int_uri) {
  // The order matters here: parameters first, then the header's values, then the next screen, so
  // that the screen's reference is evaluated with the call's values already in the scope.
  auto found = VarlibGetScope(service.id.c_str());
  if (!found) return SRV_ERR_VARLIB;
  tml_scope* scope = *found;

  int at = header_size;
  for (int i = 0; i < hdr.argnum; ++i) {
    ia5_str id{};
    ia5_str val{};
    const int n = iomsg_parse_param(buff + at, size - at, &id, &val);
    if (n < 0) return SRV_ERR_IOMSG;
    // A parse that consumed nothing ends the list early, even when the header announced more
    // parameters.
    if (n == 0) break;
    at += n;
    const std::string_view pid = view_of(id);
    for (const tml_ifc_parval& p : ifc.params) {
      // Only the first declared parameter with this id receives the value. An id the interface
      // does not declare is skipped without an error.
      if (p.id != pid) continue;
      if (const int rc = store_string(scope, p.name, view_of(val)); rc != 0) return rc;
      break;
    }
  }
  // This runs after the message's own parameters, so if the message also carried one called
  // "moravik.caller_id", the header's value is the one that stays.
  if (const int rc = store_header_values(scope, ifc, hdr); rc != 0) return rc;

  // ServiceInterfaceReturn later splits this text at the '#' to find the interface again. Service
  // "Shop" with interface "pay" gives "Shop#pay".
  std::snprintf(int_uri, kUriBuffer, "%s#%s", service.name.c_str(), ifc.id.c_str());

  auto text = VarlibValref(&ifc.next, scope);
  if (!text) return SRV_ERR_VARLIB;
  const std::string link = text->str();
  char base[kUriBuffer] = {};
  // The interface's link may be relative, so it is resolved against the base of the address that
  // was called.
  if (url_base(base, target) != 0) return SRV_ERR_RUNTIME;
  if (url_follow_link(base, link, {next_uri, kUriBuffer}) != 0) return SRV_ERR_RUNTIME;
  next_uri[URL_MAX_LENGTH] = '\0';
  return 0;
}

}  // namespace

// Both outputs are emptied before anything else is checked and emptied again when the called
// service fails, so with non-null outputs an error leaves no half-built address behind.
int ServiceInterfaceRun(char* buff, int size, char* next_uri, char* int_uri) {
  if (next_uri == nullptr || int_uri == nullptr) return SRV_ERR_RUNTIME;
  next_uri[0] = '\0';
  int_uri[0] = '\0';
  if (buff == nullptr || size < 0) return SRV_ERR_IOMSG;

  iomsg_header hdr{};
  const int header_size = iomsg_parse_header(buff, size, &hdr);
  if (header_size < 0) return SRV_ERR_IOMSG;
  const std::string_view target = view_of(hdr.tgt);
  // Keeps the target short enough for the local buffers of kUriBuffer bytes, which need one byte
  // for the terminator.
  if (target.size() > URL_MAX_LENGTH) return SRV_ERR_IOMSG;
  char service_name[kUriBuffer] = {};
  char iid[kUriBuffer] = {};
  if (url_get_service_name(target, service_name) < 0 || url_get_screen_interface_id(target, iid) < 0)
    return SRV_ERR_IOMSG;

  auto found = ServiceNameGetInfo(service_name);
  if (!found) return found.error();
  service_info* service = *found;
  ServiceManagerState& st = sm_state();
  // A call to the service that is already active does nothing and returns 0 with both addresses
  // empty, so 0 alone does not mean there is a screen to show.
  if (service == st.active) return 0;
  tml_interface* ifc = sm_find_interface(*service, iid);
  if (ifc == nullptr) return SRV_ERR_NO_INTERFACE;

  // Taken before the switch, because sm_change_service replaces the active service and the old one
  // is needed if the call fails.
  service_info* remembered = st.active;
  if (const int rc = sm_change_service(service); rc != 0) return rc;
  const int rc = run_in_service(*service, *ifc, buff, size, header_size, hdr, target, next_uri, int_uri);
  if (rc != 0) {
    // The called service gave nothing to show: the caller carries on.
    if (remembered != nullptr) sm_change_service(remembered);
    next_uri[0] = '\0';
    int_uri[0] = '\0';
  }
  return rc;
}

namespace {

// Reads one variable, converts it to text with its own formatter when it has one, and appends it
// to the message. `at` moves on only after a successful append.
int add_return_value(tml_scope* scope, const tml_ifc_parval& p, char* buff, int size, int& at) {
  auto value = VarlibRead(scope, p.name.c_str());
  const tml_variable_type type = VarlibGetType(scope, p.name.c_str());
  if (!value || type == TML_VAR_ERROR) return SRV_ERR_VARLIB;
  auto formatter = VarlibGetFormatter(scope, p.name.c_str());
  void* text = nullptr;
  const int n = VarlibConvert(*value, type, TML_VAR_STRING, formatter ? *formatter : nullptr, &text);
  // Takes ownership before the result is checked, so each return below frees the text.
  std::unique_ptr<void, zuk::CFree> owned(text);
  if (n == -33100) return SRV_ERR_MEMORY;
  if (n < 0 || text == nullptr) return SRV_ERR_VARLIB;
  const int added = iomsg_add_param(buff, p.id.c_str(), static_cast<const char*>(text), buff + at, size - at);
  if (added == IOMSG_ERR_NO_ROOM) return SRV_ERR_CALL_BUFFER;
  if (added < 0) return SRV_ERR_IOMSG;
  at += added;
  return 0;
}

}  // namespace

// The switch back to `src_serv` is the last step: an error while the reply is built leaves the
// active service as it was.
int ServiceInterfaceReturn(char* buff, int size, char* int_uri, char* src_serv) {
  if (int_uri == nullptr) return SRV_ERR_RUNTIME;
  const std::string_view call = int_uri;
  const std::size_t hash = call.find('#');
  // Without a '#' the text cannot be split. "Shop#pay" gives the service name "Shop" and the
  // interface id "pay".
  if (hash == std::string_view::npos) return SRV_ERR_RUNTIME;
  const std::string name(call.substr(0, hash));
  auto found = ServiceNameGetInfo(name.c_str());
  if (!found) return found.error();
  tml_interface* ifc = sm_find_interface(**found, call.substr(hash + 1));
  if (ifc == nullptr) return SRV_ERR_NO_INTERFACE;
  auto scope = VarlibGetScope((*found)->id.c_str());
  if (!scope) return SRV_ERR_VARLIB;

  if (buff == nullptr || size < 0) return SRV_ERR_CALL_BUFFER;
  int at = iomsg_create_out_header(buff, size);
  if (at == IOMSG_ERR_NO_ROOM) return SRV_ERR_CALL_BUFFER;
  if (at < 0) return SRV_ERR_IOMSG;
  for (const tml_ifc_parval& p : ifc->retvals)
    if (const int rc = add_return_value(*scope, p, buff, size, at); rc != 0) return rc;

  auto caller = ServiceGetInfo(src_serv);
  if (!caller) return caller.error();
  if (const int rc = sm_change_service(*caller); rc != 0) return rc;
  return at;
}
