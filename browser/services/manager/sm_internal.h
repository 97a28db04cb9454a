// The manager's own record and the steps its entry points share.
#pragma once

#include <cstdint>
#include <list>
#include <span>
#include <string_view>
#include <vector>

#include "browser/services/manager/service_manager.h"
#include "browser/services/manager/sm_test_hooks.h"

struct ServiceManagerState {
  std::list<service_info> list;  // front first
  service_info* active = nullptr;
  service_info* prev = nullptr;
  // ServiceInfo's walk; end() when it is past the last service.
  std::list<service_info>::iterator cursor = list.end();
  sm_now_reader now_reader = nullptr;
  sm_scope_opener scope_opener = nullptr;

  void reset();
};

ServiceManagerState& sm_state();

// Lookups from the front; null when absent.
service_info* sm_find_by_name(std::string_view name);
service_info* sm_find_by_id(std::string_view id);

// A zeroed service at the front of the list, with a free id.
zuk::Result<service_info*> sm_register(std::string_view name);
// Removes the service unless it is active or one of its cleanups fails;
// true when it went.
bool sm_remove(service_info* service);
// Writes the list into "cvbr.sm.cfg" (not committed).
int sm_save();
// Makes `target` active, closing and opening scopes.
int sm_change_service(service_info* target);
// Creates and commits the service's scope; -34407 on failure.
int sm_create_scope(const service_info& service);
// Non-zero when now lies inside `when` (the conversion failure -34402 too).
int sm_is_now(const dt_range& when);
// Opens a scope through the test seam or the store.
int sm_open_scope(const char* id);

// "cvbr.sm.cfg": one record per service.
inline constexpr std::size_t SM_RECORD_MAX = 255;
void sm_write_record(const service_info& service, std::vector<uint8_t>& out);
// Every record of `bytes`, in their order.
std::vector<service_info> sm_read_records(std::span<const uint8_t> bytes);

// "cvbr.sm.interfaces" of a service's scope.
int sm_save_interfaces(service_info& service);
int sm_load_interfaces(service_info& service);
std::vector<uint8_t> sm_write_interfaces_value(const service_info& service);
// Interfaces of a value; -34410 when cut short.
int sm_read_interfaces_value(std::span<const uint8_t> bytes, service_info& service);
int sm_add_interface(service_info& service, const char* iid, const valref& next);
int sm_add_interface_param(service_info& service, const char* iid, const char* id, const char* name,
                           int param_retval);
tml_interface* sm_find_interface(service_info& service, std::string_view iid);
void sm_install_interface_entries();
// The configuration manager's entries (browser/cfgm/cfgm_services.h).
void sm_install_cfgm_entries();
