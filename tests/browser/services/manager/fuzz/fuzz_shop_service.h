// The store and the service manager started for a fuzz harness, with the
// service "Shop" registered, enabled and current: what the readers of a
// service's tables need before their first input.
#pragma once

#include "browser/services/manager/service_manager.h"
#include "tests/varlib/fuzz_store.h"

namespace zuk_fuzz {

inline void start_shop_service(const char* harness) {
  expect(start_store(harness) != nullptr, "the store does not start");
  expect(ServiceManagerInit(1) == 0 && ServiceManagerCommit(1) == 0, "the service manager does not start");
  expect(ServiceProcessCommand("Shop", SRV_OP_SUBSCRIBE, 7, 0, 0) == 0 &&
             ServiceProcessCommand("Shop", SRV_OP_ENABLE, 7, 0, 0) == 0,
         "no service can be registered");
  auto shop = ServiceNameGetInfo("Shop");
  expect(shop.ok(), "the service is not registered");
  service_set_current_id((*shop)->id.c_str());
}

}  // namespace zuk_fuzz
