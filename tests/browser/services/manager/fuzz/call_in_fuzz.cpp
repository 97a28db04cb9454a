// Fuzz entry point of an inbound inter-application call: any bytes as
// "iomsg_inp.bin", handed on as the browser's run hands them, to a service
// "shop" with two interfaces: "pay" (parameters and the header's values
// stored, a fixed next page) and "go" (the next page taken from a stored
// parameter). Every call starts from the system service; an accepted call
// gives a next address and "shop#<interface>". A target over 128 characters
// is refused before anything reads it; the seeds reach that check and its
// edge, a target of 128 accepted (the replay fails otherwise).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "browser/services/manager/service_manager.h"
#include "browser/services/service_errors.h"
#include "browser/services/manager/sm_test_hooks.h"
#include "browser/services/service_interfaces.h"
#include "cmake/fuzz_reach.h"
#include "tests/varlib/fuzz_store.h"
#include "utils/common/url.h"
#include "utils/cvmsg/iomsg311.h"
#include "varlib/varlib.h"

namespace {

using zuk_fuzz::expect;

constexpr std::size_t kUriRoom = 129;

zuk_fuzz::Reach longest_target{"a call's target of 128 characters, the longest, accepted"};
zuk_fuzz::Reach long_target{"a call's target over 128 characters refused"};

bool declare_text(tml_scope* scope, const char* name) {
  return VarlibAddToScope(scope, name, TML_VAR_STRING, "", TML_VAR_STRING, 24, 256, nullptr) == 0;
}

// The interfaces are declared as a page of the service declares them.
void declare_interfaces() {
  tml_scope* scope = *VarlibGetScope("0001");
  for (const char* name : {"amount", "caller", "rand", "count", "hash", "dest"})
    expect(declare_text(scope, name), "a variable cannot be declared");
  valref pay_next;
  expect(VarlibValrefSet(&pay_next, VALREF_STRING, "pay.tml#start", 0) == 0, "no next page");
  valref go_next;
  expect(VarlibValrefSet(&go_next, VALREF_VARNAME, "dest", 0) == 0, "no next variable");
  expect(ServiceAddInterface("pay", &pay_next) == 0 && ServiceAddInterface("go", &go_next) == 0, "no interfaces");
  const char* const params[][3] = {{"pay", "amt", "amount"},
                                   {"pay", "moravik.caller_id", "caller"},
                                   {"pay", "moravik.rand", "rand"},
                                   {"pay", "moravik.param_num", "count"},
                                   {"pay", "moravik.hash", "hash"},
                                   {"go", "to", "dest"}};
  for (const auto& p : params) expect(ServiceAddInterfaceParam(p[0], p[1], p[2], 0) == 0, "no parameter");
  expect(ServiceAddInterfaceParam("pay", "res", "amount", 1) == 0, "no return value");
  expect(ServiceSaveInterfaces() == 0 && VarlibCommit(scope) == 0, "the interfaces are not saved");
}

int call(std::vector<char> message, char (&next_uri)[kUriRoom], char (&int_uri)[kUriRoom]) {
  ServiceSet("SYSTEM");
  return ServiceInterfaceRun(message.data(), static_cast<int>(message.size()), next_uri, int_uri);
}

std::vector<char> request(const char* target, const char* id, const char* value) {
  std::vector<char> buf(512);
  iomsg_header hdr{};
  hdr.tgt = {target, static_cast<std::int32_t>(std::strlen(target))};
  hdr.src = {"caller.app", 10};
  hdr.psswd_hash = {"pw", 2};
  hdr.rnd = 5;
  int at = iomsg_create_inp_header(&hdr, buf.data(), static_cast<int>(buf.size()));
  expect(at > 0, "no request header");
  const int n = iomsg_add_param(buf.data(), id, value, buf.data() + at, static_cast<int>(buf.size()) - at);
  expect(n > 0, "no request parameter");
  buf.resize(static_cast<std::size_t>(at + n));
  return buf;
}

bool start() {
  expect(zuk_fuzz::start_store("call_in") != nullptr, "the store does not start");
  // The store has no "terminal.datetime": the manager's clock stands still.
  sm_set_now_reader([](std::uint32_t* now) {
    *now = 1000;
    return 0;
  });
  expect(ServiceManagerInit(1) == 0 && ServiceManagerCommit(1) == 0, "the service manager does not start");
  expect(ServiceProcessCommand("shop", SRV_OP_SUBSCRIBE, 7, 0, 0) == 0 &&
             ServiceProcessCommand("shop", SRV_OP_ENABLE, 7, 0, 0) == 0,
         "the service cannot be registered");
  expect(VarlibCreateScope("0001").ok(), "the service has no scope");
  ServiceSet("shop");
  expect(std::string_view(ServiceGetCurrent()) == "0001", "the service cannot be made current");
  declare_interfaces();
  char next_uri[kUriRoom] = {};
  char int_uri[kUriRoom] = {};
  expect(call(request("shop:///apps/main.tml#pay", "amt", "12.50"), next_uri, int_uri) == 0 &&
             std::strcmp(next_uri, "shop:///apps/pay.tml#start") == 0 && std::strcmp(int_uri, "shop#pay") == 0,
         "a known call is refused");
  expect(call(request("shop:///apps/main.tml#go", "to", "other.tml"), next_uri, int_uri) == 0 &&
             std::strcmp(next_uri, "shop:///apps/other.tml") == 0 && std::strcmp(int_uri, "shop#go") == 0,
         "a call with a stored next page is refused");
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = start();
  (void)ready;
  // CvbrRun hands on no bytes at all as no call.
  if (size == 0) return 0;
  char next_uri[kUriRoom];
  char int_uri[kUriRoom];
  std::memset(next_uri, 0x55, sizeof next_uri);
  std::memset(int_uri, 0x55, sizeof int_uri);
  // Exactly the file's bytes, so that a read past them is seen.
  const int rc = call(std::vector<char>(data, data + size), next_uri, int_uri);
  if (std::memchr(next_uri, '\0', sizeof next_uri) == nullptr || std::memchr(int_uri, '\0', sizeof int_uri) == nullptr)
    std::abort();
  if (rc == 0 && int_uri[0] != '\0' && std::string_view(int_uri) != "shop#pay" && std::string_view(int_uri) != "shop#go")
    std::abort();
  if (rc != 0 && (next_uri[0] != '\0' || int_uri[0] != '\0')) std::abort();
  // The target's length as the header gives it: over the longest address it
  // is refused whatever else the call holds.
  std::vector<char> copy(data, data + size);
  iomsg_header hdr{};
  if (iomsg_parse_header(copy.data(), static_cast<int>(copy.size()), &hdr) >= 0 && hdr.tgt.len > 0) {
    const auto length = static_cast<std::size_t>(hdr.tgt.len);
    if (length > URL_MAX_LENGTH) {
      if (rc != SRV_ERR_IOMSG) std::abort();
      long_target.hit();
    } else if (length == URL_MAX_LENGTH && rc == 0 && int_uri[0] != '\0') {
      longest_target.hit();
    }
  }
  return 0;
}
