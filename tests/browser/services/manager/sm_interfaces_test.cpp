// Interfaces: declaration by the compiler, "cvbr.sm.interfaces", inbound
// calls and their replies.
#include <cstring>

#include "browser/services/service_interfaces.h"
#include "tests/browser/services/manager/sm_fixture.h"
#include "utils/cvmsg/iomsg311.h"

namespace {

// Gives each test a "shop" service (id 0001) with a committed interface "pay", while SYSTEM is the
// active service and so plays the caller. Requests are built by request(), handed over by run(),
// and their results read from the two address buffers and from the variables of shop's scope.
class ServiceInterfaces : public ServiceManagerTest {
 protected:
  void SetUp() override {
    ServiceManagerTest::SetUp();
    shop_ = add_service("shop");
    // The interface declarations below apply to the active service, so shop has to be active
    // before them.
    ServiceSet("shop");
    tml_scope* scope = scope_of("0001");
    ASSERT_EQ(0, declare_string(scope, "amount", "", 24, 256));
    ASSERT_EQ(0, declare_string(scope, "caller", "", 24, 256));
    ASSERT_EQ(0, declare_string(scope, "rand", "", 24, 256));
    ASSERT_EQ(0, declare_string(scope, "count", "", 24, 256));
    ASSERT_EQ(0, declare_string(scope, "hash", "", 24, 256));
    ASSERT_EQ(0, declare_int(scope, "result", 0, 24, 256));
    valref next;
    ASSERT_EQ(0, VarlibValrefSet(&next, VALREF_STRING, "pay.tml#start", 0));
    ASSERT_EQ(0, ServiceAddInterface("pay", &next));
    ASSERT_EQ(0, ServiceAddInterfaceParam("pay", "amt", "amount", 0));
    // The ids starting with "moravik." are not sent as arguments. The manager fills them from the
    // message: the source address, the random number and the argument count, as the first call
    // test checks.
    ASSERT_EQ(0, ServiceAddInterfaceParam("pay", "moravik.caller_id", "caller", 0));
    ASSERT_EQ(0, ServiceAddInterfaceParam("pay", "moravik.rand", "rand", 0));
    ASSERT_EQ(0, ServiceAddInterfaceParam("pay", "moravik.param_num", "count", 0));
    ASSERT_EQ(0, ServiceAddInterfaceParam("pay", "moravik.hash", "hash", 0));
    // The last argument picks the list: 0 for a parameter taken from the request, 1 for a value
    // sent back in the reply. The variable "caller" is in both, so a reply returns what the call
    // stored.
    ASSERT_EQ(0, ServiceAddInterfaceParam("pay", "res", "result", 1));
    ASSERT_EQ(0, ServiceAddInterfaceParam("pay", "who", "caller", 1));
    // Saving puts the interfaces into a variable of shop's scope, and the scope commit then puts
    // that variable on file. The power cycle test needs both steps.
    ASSERT_EQ(0, ServiceSaveInterfaces());
    ASSERT_EQ(0, VarlibCommit(scope));
    // Back to SYSTEM, because a call to the service that is already active stores nothing.
    ServiceSet("SYSTEM");
    ASSERT_STREQ("SYST", ServiceGetCurrent());
  }

  // A request to `target` with `args` (id, value) of which the header counts `counted`.
  std::vector<char> request(const char* target, std::vector<std::pair<std::string, std::string>> args,
                            int counted = -1) {
    std::vector<char> buf(1024);
    iomsg_header hdr{};
    hdr.tgt = {target, static_cast<int32_t>(std::strlen(target))};
    hdr.src = {"calling.app", 11};
    hdr.psswd_hash = {"pw", 2};
    hdr.rnd = 77;
    int at = iomsg_create_inp_header(&hdr, buf.data(), static_cast<int>(buf.size()));
    EXPECT_GT(at, 0);
    int n = 0;
    for (const auto& [id, value] : args) {
      if (counted >= 0 && n == counted) {
        // Written after the counted ones, but not counted.
        std::vector<char> extra(256);
        // The parameter is built in a scratch message, so it is the scratch header that counts it.
        // Only the bytes after that header are copied behind the real message, whose own count
        // stays at `counted`.
        const int hs = iomsg_create_out_header(extra.data(), 256);
        const int k = iomsg_add_param(extra.data(), id.c_str(), value.c_str(), extra.data() + hs, 256 - hs);
        std::memcpy(buf.data() + at, extra.data() + hs, static_cast<std::size_t>(k));
        at += k;
        continue;
      }
      // Takes the start of the message as well as the write position, so that the header at the
      // start can count the new parameter.
      at += iomsg_add_param(buf.data(), id.c_str(), value.c_str(), buf.data() + at,
                            static_cast<int>(buf.size()) - at);
      ++n;
    }
    // Trimmed to the bytes written, because run() passes the vector's size as the message length.
    buf.resize(static_cast<std::size_t>(at));
    return buf;
  }

  // Leaves its results in next_uri_ and int_uri_. They are not cleared between calls, so a test
  // that expects them empty must not have made a successful call before.
  int run(std::vector<char>& msg) {
    return ServiceInterfaceRun(msg.data(), static_cast<int>(msg.size()), next_uri_, int_uri_);
  }

  service_info* shop_ = nullptr;
  // Room for an address of 128 characters and its NUL.
  char next_uri_[129] = {};
  char int_uri_[129] = {};
};

TEST_F(ServiceInterfaces, CallStoresParametersAndGivesTheAddress) {
  auto msg = request("shop:///apps/main.tml#pay", {{"amt", "12.50"}, {"unknown", "x"}});
  ASSERT_EQ(0, run(msg));
  EXPECT_STREQ("shop:///apps/pay.tml#start", next_uri_);
  EXPECT_STREQ("shop#pay", int_uri_);
  EXPECT_STREQ("0001", ServiceGetCurrent());
  tml_scope* scope = *VarlibGetScope("0001");
  EXPECT_EQ("12.50", read_string(scope, "amount"));
  EXPECT_EQ("calling.app", read_string(scope, "caller"));
  EXPECT_EQ("77", read_string(scope, "rand"));
  EXPECT_EQ("2", read_string(scope, "count"));
  EXPECT_FALSE(read_string(scope, "hash").empty());

  ASSERT_EQ(0, VarlibWrite(scope, "result", std::array<int32_t, 1>{5}.data()));
  std::vector<char> reply(256);
  // int_uri_ from the call names the service and interface that reply, and "SYST" is the id of the
  // service to make active again afterwards.
  const int n = ServiceInterfaceReturn(reply.data(), 256, int_uri_, const_cast<char*>("SYST"));
  ASSERT_GT(n, 0);
  EXPECT_STREQ("SYST", ServiceGetCurrent());
  iomsg_header hdr{};
  int at = iomsg_parse_header(reply.data(), n, &hdr);
  ASSERT_GT(at, 0);
  EXPECT_EQ(2, hdr.argnum);
  std::vector<std::pair<std::string, std::string>> got;
  ia5_str id{};
  ia5_str val{};
  // Each step moves on by the bytes the parameter took. The loop ends when the parser finds no
  // further one.
  for (int k; (k = iomsg_parse_param(reply.data() + at, n - at, &id, &val)) > 0; at += k)
    got.emplace_back(std::string(id.str, static_cast<std::size_t>(id.len)), std::string(val.str, static_cast<std::size_t>(val.len)));
  // Return values come in the order of their declaration, and the integer 5 travels as text.
  EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"res", "5"}, {"who", "calling.app"}}), got);
}

// The header counts one argument, "other", while "amt" follows it in the buffer. Reading must stop
// at the count, so amount stays empty even though "amt" is a declared parameter.
TEST_F(ServiceInterfaces, ExtraArgumentsAreNotRead) {
  auto msg = request("shop:///m.tml#pay", {{"other", "1"}, {"amt", "99"}}, 1);
  ASSERT_EQ(0, run(msg));
  EXPECT_EQ("", read_string(*VarlibGetScope("0001"), "amount"));
  EXPECT_EQ("1", read_string(*VarlibGetScope("0001"), "count"));
}

// The call answers 0 but gives no address and stores no argument, so a caller cannot tell from the
// return code alone that a switch took place.
TEST_F(ServiceInterfaces, CallToTheActiveServiceDoesNothing) {
  ServiceSet("shop");
  auto msg = request("shop:///m.tml#pay", {{"amt", "1"}});
  EXPECT_EQ(0, run(msg));
  EXPECT_STREQ("", next_uri_);
  EXPECT_STREQ("", int_uri_);
  EXPECT_EQ("", read_string(*VarlibGetScope("0001"), "amount"));
}

// A refused call must leave the caller active and give no next address. The causes are an unknown
// interface, an unknown service, a target that names no service, and one that is too long.
TEST_F(ServiceInterfaces, FailuresOfACall) {
  struct Case {
    const char* target;
    int rc;
  };
  // 8 + 130 + 4 = 142 characters, more than the 128 an address may have. The string is a named
  // variable because the table keeps only its c_str().
  const std::string long_target = "shop:///" + std::string(130, 'a') + "#pay";
  const Case cases[] = {
      {"shop:///m.tml#nope", SRV_ERR_NO_INTERFACE},
      {"none:///m.tml#pay", SRV_ERR_NOT_FOUND},
      {"m.tml#pay", SRV_ERR_IOMSG},
      {long_target.c_str(), SRV_ERR_IOMSG},
  };
  for (const Case& c : cases) {
    auto msg = request(c.target, {});
    EXPECT_EQ(c.rc, run(msg)) << c.target;
    EXPECT_STREQ("SYST", ServiceGetCurrent());
    EXPECT_STREQ("", next_uri_);
  }
  std::vector<char> junk = {1, 2, 3};
  EXPECT_EQ(SRV_ERR_IOMSG, run(junk));
}

// Redeclaring "amt" points it at a variable that does not exist, so the call fails only when it
// stores the argument, with shop already active. The manager then has to go back to SYSTEM and
// leave int_uri_ empty.
TEST_F(ServiceInterfaces, FailureAfterTheSwitchRestoresTheCaller) {
  ServiceSet("shop");
  ASSERT_EQ(0, ServiceAddInterfaceParam("pay", "amt", "missing_var", 0));
  ServiceSet("SYSTEM");
  auto msg = request("shop:///m.tml#pay", {{"amt", "1"}});
  EXPECT_EQ(SRV_ERR_VARLIB, run(msg));
  EXPECT_STREQ("SYST", ServiceGetCurrent());
  EXPECT_STREQ("", int_uri_);
}

// In turn: an address without "#", an unknown service, an unknown interface, and a buffer of 14
// bytes, too small for the reply.
TEST_F(ServiceInterfaces, ReplyFailures) {
  std::vector<char> reply(256);
  EXPECT_EQ(SRV_ERR_RUNTIME, ServiceInterfaceReturn(reply.data(), 256, const_cast<char*>("shop"), nullptr));
  EXPECT_EQ(SRV_ERR_NOT_FOUND, ServiceInterfaceReturn(reply.data(), 256, const_cast<char*>("x#pay"), nullptr));
  EXPECT_EQ(SRV_ERR_NO_INTERFACE, ServiceInterfaceReturn(reply.data(), 256, const_cast<char*>("shop#x"), nullptr));
  EXPECT_EQ(SRV_ERR_CALL_BUFFER, ServiceInterfaceReturn(reply.data(), 14, const_cast<char*>("shop#pay"), nullptr));
  ServiceSet("shop");
  ASSERT_EQ(0, ServiceAddInterfaceParam("pay", "res", "missing_var", 1));
  // When a return value cannot be read, the service named as the one to go back to is not
  // activated: shop stays active.
  EXPECT_EQ(SRV_ERR_VARLIB, ServiceInterfaceReturn(reply.data(), 256, const_cast<char*>("shop#pay"), const_cast<char*>("SYST")));
  EXPECT_STREQ("0001", ServiceGetCurrent());
}

// The saved form keeps the type and text of the next address, the split into five parameters and
// two return values, and their order.
TEST_F(ServiceInterfaces, InterfacesSurviveAPowerCycle) {
  ASSERT_EQ(0, ServiceManagerCommit(1));
  ASSERT_EQ(0, reload());
  service_info* s = *ServiceNameGetInfo("shop");
  ASSERT_EQ(1u, s->interfaces.size());
  const tml_interface& ifc = s->interfaces.front();
  EXPECT_EQ("pay", ifc.id);
  EXPECT_EQ(VALREF_STRING, ifc.next.type);
  EXPECT_EQ("pay.tml#start", ifc.next.text);
  ASSERT_EQ(5u, ifc.params.size());
  EXPECT_EQ("amount", ifc.params[0].name);
  ASSERT_EQ(2u, ifc.retvals.size());
  EXPECT_EQ("who", ifc.retvals[1].id);
}

// Strings are stored with their NUL. The second declaration of "p" replaces the first, so only the
// pair p, r is written, followed by the return value pair x, y. Reading these bytes and writing
// them again must give the same bytes.
TEST_F(ServiceInterfaces, ValueLayoutAndRedeclaration) {
  service_info s;
  valref v;
  v.type = VALREF_VARNAME;
  v.text = "nextvar";
  ASSERT_EQ(0, sm_add_interface(s, "a", v));
  ASSERT_EQ(0, sm_add_interface_param(s, "a", "p", "q", 0));
  ASSERT_EQ(0, sm_add_interface_param(s, "a", "p", "r", 0));  // replaces
  ASSERT_EQ(0, sm_add_interface_param(s, "a", "x", "y", 1));
  const std::vector<uint8_t> expected = {1, 'a', 0, 9, 'n', 'e', 'x', 't', 'v', 'a', 'r', 0, 1, 1,
                                         'p', 0, 'r', 0, 'x', 0, 'y', 0};
  EXPECT_EQ(expected, sm_write_interfaces_value(s));
  service_info back;
  ASSERT_EQ(0, sm_read_interfaces_value(expected, back));
  EXPECT_EQ(expected, sm_write_interfaces_value(back));
  EXPECT_EQ(SRV_ERR_IFC_DECLARE, sm_add_interface_param(s, "none", "p", "q", 0));
  // Cuts the 22 bytes at each length from 2 to 21. A value that ends early is refused, not read as
  // a shorter list.
  for (std::size_t cut = 2; cut < expected.size(); ++cut) {
    service_info part;
    EXPECT_EQ(SRV_ERR_IFC_DESERIALIZE, sm_read_interfaces_value(std::span(expected).first(cut), part)) << cut;
  }
}

// An integer can be declared as the next address but has no saved form. The save fails as a whole,
// and the bytes saved earlier, with "pay" in them, stay in place.
TEST_F(ServiceInterfaces, IntegerNextIsNotSaved) {
  ServiceSet("shop");
  // Copies the bytes, since a pointer into the variable would not show whether the save changed
  // them.
  const std::vector<uint8_t> before = [] {
    auto v = VarlibRead(*VarlibGetScope("0001"), "cvbr.sm.interfaces");
    const auto* o = static_cast<const tml_opaque*>(*v);
    return std::vector<uint8_t>(o->bytes, o->bytes + o->length);
  }();
  valref number;
  ASSERT_EQ(0, VarlibValrefSet(&number, VALREF_INT, std::array<int32_t, 1>{3}.data(), 4));
  ASSERT_EQ(0, ServiceAddInterface("num", &number));
  EXPECT_EQ(SRV_ERR_IFC_SERIALIZE, ServiceSaveInterfaces());
  auto v = VarlibRead(*VarlibGetScope("0001"), "cvbr.sm.interfaces");
  const auto* o = static_cast<const tml_opaque*>(*v);
  EXPECT_EQ(before, std::vector<uint8_t>(o->bytes, o->bytes + o->length));
}

// With the manager closed no service is active: a declaration fails, but a save has nothing to do
// and answers 0. With SYSTEM active both succeed.
TEST_F(ServiceInterfaces, DeclarationsNeedAnActiveService) {
  ServiceManagerClose();
  valref next;
  EXPECT_EQ(SRV_ERR_IFC_DECLARE, ServiceAddInterface("pay", &next));
  EXPECT_EQ(SRV_ERR_IFC_DECLARE, ServiceAddInterfaceParam("pay", "a", "b", 0));
  EXPECT_EQ(0, ServiceSaveInterfaces());
  // The system service keeps no interfaces on file.
  ASSERT_EQ(0, ServiceManagerInit(1));
  EXPECT_EQ(0, ServiceAddInterface("pay", &next));
  EXPECT_EQ(0, ServiceSaveInterfaces());
}

}  // namespace
