// A fresh store and a blank service manager per test, with a clock of the
// test's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "browser/services/manager/service_manager.h"
#include "browser/services/manager/sm_internal.h"
#include "browser/services/manager/sm_test_hooks.h"
#include "tests/varlib/varlib_fixture.h"

class ServiceManagerTest : public VarlibTest {
 protected:
  // What the clock answers: 0 with `now`, 1 unreadable, -34402 unconvertible.
  static inline int clock_answer = 0;
  static inline uint32_t now = 1000;

  void SetUp() override {
    VarlibTest::SetUp();
    clock_answer = 0;
    now = 1000;
    ServiceManagerClose();
    sm_set_now_reader([](uint32_t* out) {
      *out = now;
      return clock_answer;
    });
    sm_set_scope_opener(nullptr);
    ASSERT_EQ(0, ServiceManagerInit(1));
    ASSERT_EQ(0, ServiceManagerCommit(1));
  }

  void TearDown() override {
    ServiceManagerClose();
    sm_set_now_reader(nullptr);
    sm_set_scope_opener(nullptr);
    VarlibTest::TearDown();
  }

  // A subscribed and enabled service, open at all times.
  static service_info* add_service(const char* name) {
    EXPECT_EQ(0, ServiceProcessCommand(name, SRV_OP_SUBSCRIBE, 7, 0, 0));
    EXPECT_EQ(0, ServiceProcessCommand(name, SRV_OP_ENABLE, 7, 0, 0));
    auto s = ServiceNameGetInfo(name);
    return s ? *s : nullptr;
  }

  // Names of the list, front first.
  static std::vector<std::string> names() {
    std::vector<std::string> out;
    for (service_info* s = ServiceInfo(SRV_INFO_FIRST); s != nullptr; s = ServiceInfo(SRV_INFO_NEXT))
      out.push_back(s->name);
    return out;
  }

  // The manager's power-on from the store's files, as after a power cycle.
  static int reload() {
    ServiceManagerClose();
    VarlibClose();
    if (const int rc = VarlibInit(0); rc != 0) return rc;
    return ServiceManagerInit(0);
  }

  static std::vector<uint8_t> cfg_bytes() {
    auto v = VarlibRead(system_scope, "cvbr.sm.cfg");
    if (!v || *v == nullptr) return {};
    const auto* o = static_cast<const tml_opaque*>(*v);
    return {o->bytes, o->bytes + o->length};
  }
};
