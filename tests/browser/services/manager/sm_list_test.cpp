// The list: a blank start, ids, saving and loading "cvbr.sm.cfg", the walk.
#include <algorithm>

#include "tests/browser/services/manager/sm_fixture.h"
#include "utils/common/errors.h"

namespace {

using ServiceList = ServiceManagerTest;

// SYSTEM starts with its SUBSCRIBE and ENABLE entries active and both bounds 0, which is an open
// window, so it can run at any time. ServiceGetNb(0) counts it and ServiceGetNb(1) leaves it out.
TEST_F(ServiceList, BlankStartHasOnlyTheActiveSystemService) {
  ASSERT_EQ(1u, ServiceGetNb(0));
  EXPECT_EQ(0u, ServiceGetNb(1));
  service_info* s = ServiceInfo(nullptr);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ("SYST", s->id);
  EXPECT_EQ("SYSTEM", s->name);
  EXPECT_TRUE(s->syst);
  EXPECT_EQ(SRV_ST_ENABLED, s->state);
  EXPECT_EQ(SRV_SU_SUBSCRIBED, s->subscription);
  for (int op = 0; op < SRV_OP_MAX; ++op) {
    const bool ordered = op == SRV_OP_SUBSCRIBE || op == SRV_OP_ENABLE;
    EXPECT_EQ(ordered ? 1 : 0, s->ops[op].active) << op;
    EXPECT_EQ(0u, s->ops[op].when.start);
    EXPECT_EQ(0u, s->ops[op].when.end);
  }
  EXPECT_STREQ("SYST", ServiceGetCurrent());
  EXPECT_EQ(1, ServiceIsSystem());
  EXPECT_EQ(0, ServiceCheckState(s));
}

// New services go to the front of the list, and loading puts each record it reads at the front as
// well. The file holds beta, alpha, SYSTEM, so after a reload the walk gives SYSTEM, alpha, beta.
// Ids and fields are unaffected.
TEST_F(ServiceList, SavingThenLoadingReversesTheOrder) {
  add_service("alpha");
  add_service("beta");
  ASSERT_EQ(0, ServiceManagerCommit(1));
  EXPECT_EQ((std::vector<std::string>{"beta", "alpha", "SYSTEM"}), names());
  ASSERT_EQ(0, reload());
  EXPECT_EQ((std::vector<std::string>{"SYSTEM", "alpha", "beta"}), names());
  EXPECT_EQ("0001", (*ServiceNameGetInfo("alpha"))->id);
  EXPECT_EQ("0002", (*ServiceNameGetInfo("beta"))->id);
  EXPECT_EQ(7u, (*ServiceNameGetInfo("beta"))->subscription_id);
  EXPECT_STREQ("SYST", ServiceGetCurrent());
}

// Numbers of several bytes are stored lowest byte first, so 0x01020304 becomes 4, 3, 2, 1. Strings
// carry their NUL and have no fixed width, so the position of later fields depends on them.
TEST_F(ServiceList, RecordLayoutIsExact) {
  service_info s;
  s.syst = false;
  s.attr = 5;
  s.cfg_check = true;
  s.id = "00AB";
  s.name = "n";
  s.uri = "/u";
  s.subscription = SRV_SU_SUSPENDED;
  s.state = SRV_ST_DISABLED;
  s.subscription_id = 0x01020304;
  s.varlib_cfg_id = 0xA0B0C0D0;
  s.ops[SRV_OP_RETIRE] = {1, {0x11223344, 0x55667788}};
  std::vector<uint8_t> out;
  sm_write_record(s, out);
  std::vector<uint8_t> expected = {0, 5, 1, '0', '0', 'A', 'B', 0, 'n', 0, '/', 'u', 0, 1, 1,
                                   4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xD0, 0xC0, 0xB0, 0xA0};
  // Each order entry takes 9 bytes: active, then start and end with 4 bytes each. RETIRE comes
  // last, so six empty entries, 54 zero bytes, stand before it.
  expected.resize(expected.size() + 6 * 9, 0);
  for (uint8_t b : {1, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}) expected.push_back(b);
  EXPECT_EQ(expected, out);
}

// All three strings exceed their limits of 4, 32 and 128 characters. Cut to these, they give the
// longest possible record: 3 + 5 + 33 + 129 + 2 + 4 + 12 + 4 + 63 = 255 bytes, which must equal
// SM_RECORD_MAX.
TEST_F(ServiceList, LongStringsAreCutToTheirFields) {
  service_info s;
  s.id = "ABCDEF";
  s.name = std::string(40, 'n');
  s.uri = std::string(200, 'u');
  std::vector<uint8_t> out;
  sm_write_record(s, out);
  EXPECT_EQ(SM_RECORD_MAX, out.size());
  const auto back = sm_read_records(out);
  ASSERT_EQ(1u, back.size());
  EXPECT_EQ("ABCD", back[0].id);
  EXPECT_EQ(std::string(32, 'n'), back[0].name);
  EXPECT_EQ(std::string(128, 'u'), back[0].uri);
}

// A record that breaks off is not refused: what was read is kept and the rest becomes zero.
TEST_F(ServiceList, CutRecordReadsAsZerosAndStopsAtTheEnd) {
  service_info s;
  s.attr = 3;
  s.id = "0001";
  s.name = "cut";
  s.subscription_id = 0x01020304;
  s.ops[SRV_OP_SUBSCRIBE] = {1, {9, 9}};
  std::vector<uint8_t> out;
  sm_write_record(s, out);
  // Cut inside subscription_id: its two missing bytes and everything after are zeros.
  const std::size_t cut = 3 + 5 + 4 + 1 + 2 + 2;
  // 17 bytes remain: 3 single-byte fields, the id with its NUL (5), "cut" (4), the empty address
  // (1), two states and half of subscription_id. Its low bytes 04 03 survive and read as 0x0304.
  const auto back = sm_read_records(std::span<const uint8_t>(out).first(cut));
  ASSERT_EQ(1u, back.size());
  EXPECT_EQ(3, back[0].attr);
  EXPECT_EQ("cut", back[0].name);
  EXPECT_EQ(0x0304u, back[0].subscription_id);
  EXPECT_EQ(0, back[0].ops[SRV_OP_SUBSCRIBE].active);
  EXPECT_EQ(0u, back[0].ops[SRV_OP_SUBSCRIBE].when.start);

  // A string without its NUL ends at the value's end.
  const std::vector<uint8_t> open_string = {0, 0, 0, '1', '2', '3', '4', '5', '6'};
  // The id takes all the bytes up to the end but keeps only four. The surplus "56" must not turn
  // up as the name.
  const auto strings = sm_read_records(open_string);
  ASSERT_EQ(1u, strings.size());
  EXPECT_EQ("1234", strings[0].id);
  EXPECT_EQ("", strings[0].name);
}

// An empty list answers a null pointer to each form of the walk, yet ServiceIsSystem still says 1.
// After the last service, SRV_INFO_NEXT keeps answering null and does not start over.
TEST_F(ServiceList, WalkOnEmptyListAndPastTheEnd) {
  ServiceManagerClose();
  EXPECT_EQ(nullptr, ServiceInfo(SRV_INFO_FIRST));
  EXPECT_EQ(nullptr, ServiceInfo(SRV_INFO_NEXT));
  EXPECT_EQ(nullptr, ServiceInfo(nullptr));
  EXPECT_EQ(1, ServiceIsSystem());
  EXPECT_EQ(nullptr, ServiceGetCurrent());

  ASSERT_EQ(0, ServiceManagerInit(1));
  EXPECT_NE(nullptr, ServiceInfo(SRV_INFO_FIRST));
  EXPECT_EQ(nullptr, ServiceInfo(SRV_INFO_NEXT));
  EXPECT_EQ(nullptr, ServiceInfo(SRV_INFO_NEXT));
  // Other strings are not looked up as names; the active service comes back.
  EXPECT_EQ("SYSTEM", ServiceInfo("other")->name);
}

// Ids name the scopes, so two services sharing one would share variables. With "a" gone, "d" takes
// the freed 0001 and "e" the next free one, 0004.
TEST_F(ServiceList, IdsStayUniqueAfterRemoval) {
  EXPECT_EQ("0001", add_service("a")->id);
  EXPECT_EQ("0002", add_service("b")->id);
  EXPECT_EQ("0003", add_service("c")->id);
  ASSERT_EQ(0, ServiceProcessCommand("a", SRV_OP_RETIRE, 0, 0, 0));
  ASSERT_EQ(3u, ServiceGetNb(0));
  // The count (3) is the id of "c": the lowest free id is taken instead.
  EXPECT_EQ("0001", add_service("d")->id);
  EXPECT_EQ("0004", add_service("e")->id);
  std::vector<std::string> ids;
  for (service_info* s = ServiceInfo(SRV_INFO_FIRST); s != nullptr; s = ServiceInfo(SRV_INFO_NEXT)) ids.push_back(s->id);
  // Sorted so that equal ids would stand side by side, which is what adjacent_find looks for.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids.end(), std::adjacent_find(ids.begin(), ids.end()));
}

// Registration has to start from an empty scope, or the new service could read variables that
// belonged to another one.
TEST_F(ServiceList, NewServiceDoesNotInheritALeftoverScope) {
  // A scope under the next id, as a registration lost to a power cut leaves it.
  tml_scope* leftover = scope_of("0001");
  ASSERT_EQ(0, declare_string(leftover, "secret", "old"));
  ASSERT_EQ(0, VarlibCommit(leftover));
  service_info* s = add_service("fresh");
  ASSERT_EQ("0001", s->id);
  EXPECT_EQ(0, VarlibExists(*VarlibGetScope("0001"), "secret", 1));
}

// The name is cut to 32 characters both when it is stored and when it is looked up. Otherwise the
// second order with the 40-character name would not find the service; the count stays at SYSTEM
// plus one.
TEST_F(ServiceList, LongNamesAreFoundByTheirCutName) {
  const std::string name(40, 'n');
  add_service(name.c_str());
  ASSERT_EQ(0, ServiceProcessCommand(name.c_str(), SRV_OP_SUSPEND, 0, 0, 0));
  EXPECT_EQ(2u, ServiceGetNb(0));
  EXPECT_EQ(SRV_SU_SUSPENDED, (*ServiceNameGetInfo(name.substr(0, 32).c_str()))->subscription);
}

// A null id stands for the active service, and an address of 140 characters is cut to 128.
// ServiceManagerSync marks SYSTEM as well as the other service, while ServiceManagerResetCfg
// clears the configuration id and the check flag.
TEST_F(ServiceList, LookupsAndSetters) {
  add_service("alpha");
  EXPECT_STREQ("0001", *ServiceGetId("alpha"));
  EXPECT_STREQ("alpha", *ServiceGetName("0001"));
  EXPECT_STREQ("SYSTEM", *ServiceGetName(nullptr));
  EXPECT_EQ(SRV_ERR_NOT_FOUND, ServiceGetId("none").error());
  EXPECT_EQ(SRV_ERR_NOT_FOUND, ServiceGetInfo("0009").error());
  EXPECT_EQ(SRV_ERR_NOT_FOUND, ServiceSetURI("none", "/x"));
  ASSERT_EQ(0, ServiceSetURI("alpha", std::string(140, 'x').c_str()));
  EXPECT_EQ(128u, (*ServiceNameGetInfo("alpha"))->uri.size());

  service_info* a = *ServiceNameGetInfo("alpha");
  a->magcard_cfg_id = 4;
  a->cfg_check = true;
  ServiceManagerSync();
  EXPECT_EQ(SRV_ATTR_SYNC_DUE, a->attr & SRV_ATTR_SYNC_DUE);
  EXPECT_EQ(SRV_ATTR_SYNC_DUE, ServiceInfo(nullptr)->attr & SRV_ATTR_SYNC_DUE);
  ServiceManagerResetCfg();
  EXPECT_EQ(0u, a->magcard_cfg_id);
  EXPECT_FALSE(a->cfg_check);
}

// ServiceManagerInit(0) needs the saved list and must report its absence, whereas the fixture's
// ServiceManagerInit(1) starts from nothing. The variable store itself does open without its
// files.
TEST_F(ServiceList, StartWithoutTheVariableFails) {
  ServiceManagerClose();
  VarlibClose();
  std::filesystem::remove_all(root_ / "varlib");
  ASSERT_EQ(0, VarlibInit(0));
  EXPECT_EQ(SRV_ERR_INIT, ServiceManagerInit(0));
}

TEST_F(ServiceList, ErrorTexts) {
  EXPECT_STREQ("Service not found.", cvbr_strerror(-34401));
  EXPECT_STREQ("No TML intearface found", cvbr_strerror(-34413));
  EXPECT_STREQ("VARLIB call error", cvbr_strerror(-34414));
}

}  // namespace
