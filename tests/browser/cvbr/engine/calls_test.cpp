// Call screens: calls of other services' interfaces that nest and return,
// plug-in calls, the request's sizes and the reply's return values.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "browser/cvbr/engine/call_reply.h"
#include "browser/cvbr/engine/call_request.h"
#include "browser/cvbr/engine/calls.h"
#include "browser/cvbr/engine/cvbr_screen.h"
#include "browser/http/cache.h"
#include "browser/http/http_client.h"
#include "browser/services/manager/service_manager.h"
#include "browser/services/service_interfaces.h"
#include "browser/services/services.h"
#include "platforms/terminal/crypto/crypto.h"
#include "tests/browser/cvbr/engine/engine_fixture.h"
#include "tests/browser/cvbr/engine/outside_recorder.h"
#include "utils/cvmsg/iomsg311.h"

namespace {

// Drives calls from a screen to another service's interface or to a plug-in, and the way back.
// CallDo finds the service, retrieves the interface's page, passes the arguments as a request and
// pushes the caller; CallVasEnd pops it, stores the return values in the caller's variables and
// gives its address. The tests share the current service, the current page in cvbr_context and the
// stack of calls, so most of them end by proving that the stack is empty. OutsideRecorder takes
// the place of the plug-in exchange and notes what it was given.
constexpr char kPay[] = "shop:///apps/main.tml#pay";
constexpr char kAuth[] = "bank:///auth.tml#auth";
constexpr int kCallVarAttr = 31;

using Params = std::vector<std::pair<std::string, std::string>>;

// A reply message: the bare reply header, then the parameters.
std::vector<char> reply_of(const Params& params) {
  std::vector<char> buf(4096);
  // Each parameter is appended at `at`, while the start of the message is passed too, because the
  // header carries the number of parameters. All of them must fit in the 4096 bytes.
  int at = iomsg_create_out_header(buf.data(), static_cast<int>(buf.size()));
  for (const auto& [id, value] : params)
    at += iomsg_add_param(buf.data(), id.c_str(), value.c_str(), buf.data() + at, static_cast<int>(buf.size()) - at);
  buf.resize(static_cast<std::size_t>(at));
  return buf;
}

class CallTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    power_on();
    // The argument "amt" is stored in the shop's variable amount, which is also returned under the
    // id "amount"; "res" is returned from result.
    add_service("shop", "shop:///apps/main.tml", "pay", "pay.tml#start", {{"amt", "amount"}},
                {{"res", "result"}, {"amount", "amount"}});
    add_service("bank", "bank:///auth.tml", "auth", "auth.tml#go", {}, {{"code", "code"}});
    // add_service leaves the service it added as the current one, so the system service is set
    // again to act as the caller.
    ServiceSet("SYSTEM");
    ASSERT_STREQ(ServiceGetCurrent(), "SYST");
    for (const char* name : {"call.res", "call.amount", "call.amt"}) declare(system_scope, name, "");
    // This is the address a return from the outermost call must give back.
    cvbr_copy_uri(cvbr_context.uri, "emb://embedded.tml#caller");
  }

  // A service with one interface whose variables all start empty, and the
  // interface's page fresh in the cache.
  void add_service(const char* name, const char* page, const char* ifc, const char* next, const Params& params,
                   const Params& retvals) {
    ASSERT_EQ(ServiceProcessCommand(name, SRV_OP_SUBSCRIBE, 7, 0, 0), 0);
    ASSERT_EQ(ServiceProcessCommand(name, SRV_OP_ENABLE, 7, 0, 0), 0);
    // The interface functions below take no service name and work on the current service, so it is
    // switched before they are used.
    ServiceSet(name);
    tml_scope* scope = here();
    valref start = text_ref(next);
    // The interface has to exist before parameters are added to it by its name.
    ASSERT_EQ(ServiceAddInterface(ifc, &start), 0);
    for (const auto& [id, var] : params) {
      declare(scope, var.c_str(), "");
      ASSERT_EQ(ServiceAddInterfaceParam(ifc, id.c_str(), var.c_str(), 0), 0);
    }
    for (const auto& [id, var] : retvals) {
      declare(scope, var.c_str(), "");
      // The last argument tells the two kinds apart: 1 for a return value, 0 above for an
      // argument.
      ASSERT_EQ(ServiceAddInterfaceParam(ifc, id.c_str(), var.c_str(), 1), 0);
    }
    ASSERT_EQ(ServiceSaveInterfaces(), 0);
    ASSERT_EQ(VarlibCommit(scope), 0);
    cache_fresh(page, ServiceGetCurrent());
  }

  static void cache_fresh(const char* uri, const char* service_id) {
    char clean[URL_MAX_LENGTH + 1] = {};
    // The entry is made under the cleaned address and the service's id, the form in which a later
    // retrieval has to find it.
    ASSERT_EQ(http_url_cleanup(uri, clean), 0);
    auto found = cache_find_create(clean, service_id);
    ASSERT_TRUE(found.ok());
    cache_elem* e = *found;
    e->content_type = CONTENT_TYPE_CSS;
    uint8_t body[] = {'x'};
    ASSERT_EQ(cache_store(e, body, sizeof body), 0);
    e->is_cacheable = true;
    e->is_permanent = true;
    ASSERT_EQ(cache_update(e), 0);
  }

  static void declare(tml_scope* scope, const char* name, const char* value) {
    ASSERT_EQ(VarlibAddToScope(scope, name, TML_VAR_STRING, value, TML_VAR_STRING, kCallVarAttr, 0, nullptr), 0) << name;
  }

  // The current service's scope.
  static tml_scope* here() {
    auto scope = VarlibGetScope(ServiceGetCurrent());
    return scope ? *scope : nullptr;
  }
  static std::string here_text(const char* name) {
    auto v = cvbr_var_text(here(), name);
    // The marker keeps a failed read apart from a variable that is simply empty, which several
    // tests expect.
    return v ? *v : std::string("<error>");
  }

  // A call of `id` with the argument amt and the return values into call.*.
  static CallScrProps props_for(const char* id, call_type type = CALL_VAS) {
    CallScrProps p;
    p.id = text_ref(id);
    p.type = type;
    p.passwd = text_ref("secret");
    p.num_args = 1;
    p.args[0] = {"amt", text_ref("12.50")};
    p.num_retvals = 3;
    p.retvals[0] = {"res", "call.res"};
    p.retvals[1] = {"amount", "call.amount"};
    // "amt" is an argument of the interface and not one of its return values, so call.amt shows
    // what happens to an id the reply lacks.
    p.retvals[2] = {"amt", "call.amt"};
    return p;
  }

  char next_[CVBR_URI_MAX + 1] = {};
  char back_[CVBR_URI_MAX + 1] = {};
};

TEST_F(CallTest, NothingToCall) {
  CallScrProps p = props_for(kPay, CALL_FUNC);
  // A call of this type succeeds without a next page and leaves nothing on the stack.
  EXPECT_EQ(CallDo(&p, next_), 0);
  EXPECT_STREQ(next_, "");
  EXPECT_EQ(CallVasEnd(back_), CVBR_ERR_VAS_STACK_EMPTY);
}

TEST_F(CallTest, AServiceCallRunsTheInterfaceAndReturnsItsValues) {
  capture_trace();
  CallScrProps p = props_for(kPay);
  ASSERT_EQ(CallDo(&p, next_), 0);
  EXPECT_TRUE(traced("http_retrieve interface page'shop:///apps/main.tml#pay'"));
  // The interface's "pay.tml#start" is relative and is resolved against the page called: main.tml
  // gives way to pay.tml in the same directory.
  EXPECT_STREQ(next_, "shop:///apps/pay.tml#start");
  EXPECT_STREQ(ServiceGetName(ServiceGetCurrent()).value(), "shop");
  EXPECT_EQ(here_text("amount"), "12.50");

  // This plays the part of the interface's page, which would set its result before it returns.
  ASSERT_EQ(cvbr_var_set_text(here(), "result", "approved"), 0);
  ASSERT_EQ(CallVasEnd(back_), 0);
  EXPECT_STREQ(back_, "emb://embedded.tml#caller");
  EXPECT_STREQ(ServiceGetCurrent(), "SYST");
  EXPECT_EQ(text("call.res"), "approved");
  // The argument has come full circle: 12.50 went in as amt, was kept in amount and came back as
  // "amount".
  EXPECT_EQ(text("call.amount"), "12.50");
  EXPECT_EQ(text("call.amt"), "");  // "amt" names no parameter of the reply
  EXPECT_EQ(CallVasEnd(back_), CVBR_ERR_VAS_STACK_EMPTY);
}

TEST_F(CallTest, NestedCallsReturnInReverseOrder) {
  CallScrProps pay = props_for(kPay);
  ASSERT_EQ(CallDo(&pay, next_), 0);
  // The browser would now be on the shop's page, and the nested call takes its return address from
  // here.
  cvbr_copy_uri(cvbr_context.uri, next_);
  // From the shop, into its own variable.
  CallScrProps auth = props_for(kAuth);
  auth.num_args = 0;
  auth.num_retvals = 1;
  // Return values go to the caller's scope, which is now the shop's. The bank's code "A1" is
  // stored in the shop's result, and the outer return carries it on as "res" to call.res.
  auth.retvals[0] = {"code", "result"};
  ASSERT_EQ(CallDo(&auth, next_), 0);
  EXPECT_STREQ(next_, "bank:///auth.tml#go");
  ASSERT_EQ(cvbr_var_set_text(here(), "code", "A1"), 0);

  ASSERT_EQ(CallVasEnd(back_), 0);
  EXPECT_STREQ(back_, "shop:///apps/pay.tml#start");
  EXPECT_STREQ(ServiceGetName(ServiceGetCurrent()).value(), "shop");
  EXPECT_EQ(here_text("result"), "A1");
  ASSERT_EQ(CallVasEnd(back_), 0);
  EXPECT_STREQ(back_, "emb://embedded.tml#caller");
  EXPECT_STREQ(ServiceGetCurrent(), "SYST");
  EXPECT_EQ(text("call.res"), "A1");
  EXPECT_EQ(CallVasEnd(back_), CVBR_ERR_VAS_STACK_EMPTY);
}

TEST_F(CallTest, FailuresOfACallPushNothing) {
  OutsideRecorder outside;
  // The address has 8 + 130 + 4 = 142 characters and names a known service, so the failure belongs
  // to the page and not to the look-up of the service.
  const std::string too_long = "shop:///" + std::string(130, 'a') + "#pay";
  struct Case {
    std::string id;
    bool id_is_variable;
    int (*random)(uint32_t*);
    int (*header)(const iomsg_header*, char*, int);
    int rc;
  } cases[] = {
      {"no.such.var", true, nullptr, nullptr, CVBR_ERR_VARLIB},
      {"apps/main.tml#pay", false, nullptr, nullptr, CVBR_ERR_WRONG_LINK},
      {":///apps/main.tml#pay", false, nullptr, nullptr, CVBR_ERR_WRONG_LINK},
      {"nowhere:///main.tml#pay", false, nullptr, nullptr, CVBR_ERR_SERVICE},
      {too_long, false, nullptr, nullptr, CVBR_ERR_PAGE_OPEN},
      {kPay, false, [](uint32_t*) { return CRYPTO_FAILED; }, nullptr, CVBR_ERR_CRYPTO},
      {kPay, false, nullptr, [](const iomsg_header*, char*, int) { return IOMSG_ERR_BAD_MESSAGE; }, CVBR_ERR_PLUGIN},
      {"shop:///apps/main.tml#none", false, nullptr, nullptr, CVBR_ERR_SERVICE},
  };
  // A copy of the real functions, taken before the loop replaces them, so that a case without a
  // substitute gets the real one back.
  const outside_calls real = outside.calls();
  for (const Case& c : cases) {
    outside.calls().random = c.random != nullptr ? c.random : real.random;
    outside.calls().request_header = c.header != nullptr ? c.header : real.request_header;
    CallScrProps p = props_for(c.id.c_str());
    if (c.id_is_variable) {
      // props_for made the id a literal text; here it becomes the name of a variable, which does
      // not exist.
      ASSERT_EQ(VarlibValrefSet(&p.id, VALREF_VARNAME, c.id.c_str(), 0), 0);
    }
    EXPECT_EQ(CallDo(&p, next_), c.rc) << c.id;
    // Some cases fail after the service has been found, so the caller's service must still be, or
    // again be, the current one.
    EXPECT_STREQ(ServiceGetCurrent(), "SYST") << c.id;
    EXPECT_EQ(CallVasEnd(back_), CVBR_ERR_VAS_STACK_EMPTY) << c.id;
  }
  // Without a current service there is no caller to return to, and the call is refused. The id is
  // set back afterwards for what follows the test.
  service_set_current_id(nullptr);
  CallScrProps p = props_for(kPay);
  EXPECT_EQ(CallDo(&p, next_), CVBR_ERR_SERVICE);
  service_set_current_id("SYST");
}

TEST_F(CallTest, AReturnThatFailsLosesItsCall) {
  CallScrProps p = props_for(kPay);
  ASSERT_EQ(CallDo(&p, next_), 0);
  // The interface's return value names a variable the shop no longer has.
  ASSERT_EQ(ServiceAddInterfaceParam("pay", "gone", "no.such.var", 1), 0);
  EXPECT_EQ(CallVasEnd(back_), CVBR_ERR_SERVICE);
  EXPECT_STREQ(back_, "");
  // The failed return has already taken the call off the stack, so it cannot be tried again, and
  // no return address was given.
  EXPECT_EQ(CallVasEnd(back_), CVBR_ERR_VAS_STACK_EMPTY);
}

TEST_F(CallTest, ALongReplyGrowsItsBufferUpToItsLimit) {
  struct Case {
    std::size_t length;
    int rc;
  } cases[] = {{9000, 0}, {40000, 0}, {70000, CVBR_ERR_VAS_MSG_SIZE}};
  for (const Case& c : cases) {
    CallScrProps p = props_for(kPay);
    ASSERT_EQ(CallDo(&p, next_), 0);
    const std::string value(c.length, 'r');
    ASSERT_EQ(VarlibWrite(here(), "result", value.c_str()), 0) << c.length;
    EXPECT_EQ(CallVasEnd(back_), c.rc) << c.length;
    if (c.rc == 0) {
      EXPECT_EQ(text("call.res"), value);
    }
    // A failed return need not have restored the caller, so each case sets the system service
    // again; call.res is looked up from there.
    ServiceSet("SYSTEM");
  }
}

TEST_F(CallTest, CancelFreesEveryCall) {
  CallScrProps pay = props_for(kPay);
  ASSERT_EQ(CallDo(&pay, next_), 0);
  CallScrProps auth = props_for(kAuth);
  ASSERT_EQ(CallDo(&auth, next_), 0);
  CallsCancel();
  // Two calls were pending, and a single return already finds nothing, so both are gone.
  EXPECT_EQ(CallVasEnd(back_), CVBR_ERR_VAS_STACK_EMPTY);
}

// The block holds the request in its first half at most; the rest of the
// two halves is the reply's room.
TEST_F(CallTest, RequestSizes) {
  OutsideRecorder outside;
  struct Case {
    int args;
    std::size_t length;  // of each argument's value
    // N is 8192 for the short value. 9000 bytes do not fit in that and take 16384, so 32768 in
    // all; three values of 20000 exceed 32768 and take 65536, so 131072. Five of 30000 are
    // refused.
    uint32_t halves;     // 2 x N, 0: too large
  } cases[] = {{1, 10, 16384}, {1, 9000, 32768}, {3, 20000, 131072}, {5, 30000, 0}};
  for (const Case& c : cases) {
    outside.events.clear();
    CallScrProps p = props_for("pinpad.app", CALL_APP);
    const std::string value(c.length, 'v');
    p.num_args = c.args;
    for (int i = 0; i < c.args; ++i) p.args[i] = {"arg", text_ref(value.c_str())};
    const int rc = CallDo(&p, next_);
    if (c.halves == 0) {
      EXPECT_EQ(rc, CVBR_ERR_VAS_MSG_SIZE) << c.length;
      // A request that is too large is refused before the devices are closed or the plug-in is
      // reached.
      EXPECT_TRUE(outside.events.empty());
      continue;
    }
    // The exchange has taken place by now; the error is about its empty reply, and the sizes and
    // the request can still be checked.
    EXPECT_EQ(rc, CVBR_ERR_VAS_PARSE) << c.length;
    EXPECT_EQ(outside.size_in + outside.size_out, c.halves) << c.length;
    EXPECT_LE(outside.size_in, c.halves / 2) << c.length;
    iomsg_header hdr{};
    ASSERT_GT(iomsg_parse_header(outside.request.data(), static_cast<int>(outside.request.size()), &hdr), 0);
    EXPECT_EQ(std::string(hdr.tgt.str, static_cast<std::size_t>(hdr.tgt.len)), "pinpad.app");
    EXPECT_EQ(std::string(hdr.src.str, static_cast<std::size_t>(hdr.src.len)), "SYSTEM");
    EXPECT_EQ(hdr.argnum, c.args);
  }
}

TEST_F(CallTest, APluginGetsTheDevicesUnlessItShares) {
  OutsideRecorder outside;
  struct Case {
    uint8_t disp_ctrl;
    std::vector<std::string> events;
  } cases[] = {
      {0, {"depth 1", "close 1", "exchange pinpad.app", "init 1", "depth 0"}},
      {1, {"close 0", "exchange pinpad.app", "init 0"}},
  };
  for (const Case& c : cases) {
    outside.events.clear();
    CallScrProps p = props_for("pinpad.app", CALL_APP);
    p.disp_ctrl = c.disp_ctrl;
    // An address from an earlier call must not survive, so the buffer is filled to show that
    // CallDo empties it even when it fails.
    std::strcpy(next_, "stale");
    // This build's exchange gives an empty reply, whose header is missing.
    EXPECT_EQ(CallDo(&p, next_), CVBR_ERR_VAS_PARSE);
    EXPECT_EQ(outside.events, c.events);
    EXPECT_STREQ(next_, "");
    iomsg_header hdr{};
    ASSERT_GT(iomsg_parse_header(outside.request.data(), static_cast<int>(outside.request.size()), &hdr), 0);
    EXPECT_EQ(hdr.disp_ctrl, c.disp_ctrl);
  }
  // A plug-in answers within CallDo itself, so there is no call left to return from.
  EXPECT_EQ(CallVasEnd(back_), CVBR_ERR_VAS_STACK_EMPTY);
}

TEST_F(CallTest, ReturnValuesAreTakenByExactId) {
  // The order differs from the reply's, "amt" has no counterpart there, and the reply's "other" is
  // wanted by nobody; none of this is an error.
  const CallRetval retvals[] = {{"amt", "call.amt"}, {"res", "call.res"}, {"amount", "call.amount"}};
  const auto reply = reply_of({{"amount", "42"}, {"other", "x"}, {"res", "ok"}});
  ASSERT_EQ(call_store_reply(reply.data(), reply.size(), retvals, system_scope), 0);
  EXPECT_EQ(text("call.amount"), "42");
  EXPECT_EQ(text("call.res"), "ok");
  EXPECT_EQ(text("call.amt"), "");
}

TEST_F(CallTest, MalformedReplies) {
  const CallRetval retvals[] = {{"res", "call.res"}, {"bad", "no.such.var"}};
  auto two = reply_of({{"res", "1"}, {"res", "2"}});
  std::vector<char> cut(two.begin(), two.end() - 1);  // the second parameter cut short
  std::vector<char> missing(two);
  // The message is cut to the length of a reply with one parameter, exactly at the border between
  // the two, so just the number in the header gives it away.
  missing.resize(reply_of({{"res", "1"}}).size());  // announces two, holds one
  const auto unwritable = reply_of({{"bad", "x"}});
  struct Case {
    const char* what;
    const std::vector<char>* reply;
    int rc;
  } cases[] = {{"cut", &cut, CVBR_ERR_VAS_PARSE},
               {"missing", &missing, CVBR_ERR_VAS_PARSE},
               {"empty", nullptr, CVBR_ERR_VAS_PARSE},
               {"no such variable", &unwritable, CVBR_ERR_VARLIB}};
  for (const Case& c : cases) {
    // Gives the empty reply a valid pointer with the size 0, so that the size alone is what is
    // tested.
    const char empty = 0;
    const char* data = c.reply != nullptr ? c.reply->data() : &empty;
    const std::size_t size = c.reply != nullptr ? c.reply->size() : 0;
    EXPECT_EQ(call_store_reply(data, size, retvals, system_scope), c.rc) << c.what;
  }
}

TEST_F(CallTest, TheCallScreenPassesItsProperties) {
  ScreenBook book;
  book.install();
  book.pages = {{cvbr_context.uri, [](rnm_cx* r) {
                   r->type = CALL_SCREEN;
                   // With nothing to call, the screen's step succeeds at once, and the state
                   // wanted next shows that it ran through.
                   r->customScrProps.call.type = CALL_FUNC;
                 }}};
  cvbr_context.rnm = cvbr_open_screen(cvbr_context.uri);
  ASSERT_NE(cvbr_context.rnm, nullptr);
  EXPECT_EQ(process_call(), 0);
  EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_NEXTSC);
  RnmClose(cvbr_context.rnm);
  // The context is global and outlives the test, so it must not keep a pointer to the closed
  // screen.
  cvbr_context.rnm = nullptr;
}

}  // namespace
