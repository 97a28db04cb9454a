// The service manager: the known services with their subscription,
// activation and time windows, the active one and its variable scope, the
// gateway's orders, and the list kept in "cvbr.sm.cfg".
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "browser/services/service_errors.h"
#include "browser/services/service_states.h"
#include "utils/common/result.h"
#include "varlib/logic/valref.h"

// A window of date-times as integers; 0 leaves that side open.
struct dt_range {
  uint32_t start = 0;
  uint32_t end = 0;
};

struct serv_op {
  uint8_t active = 0;  // the operation was ordered
  dt_range when;
};

// One parameter or return value of an interface.
struct tml_ifc_parval {
  std::string id;    // its name in messages
  std::string name;  // the service's variable
};

// One named entry point of a service.
struct tml_interface {
  std::string id;
  valref next;  // the screen to start
  std::vector<tml_ifc_parval> params;
  std::vector<tml_ifc_parval> retvals;
};

// Flag bits of service_info::attr.
inline constexpr uint8_t SRV_ATTR_VISITED = 1;    // ServiceNext left it once
inline constexpr uint8_t SRV_ATTR_SYNC_DUE = 2;   // synchronisation due
inline constexpr uint8_t SRV_ATTR_SYNC_SENT = 4;  // updates sent

inline constexpr std::size_t SRV_ID_MAX = 4;
inline constexpr std::size_t SRV_NAME_MAX = 32;
inline constexpr std::size_t SRV_URI_MAX = 128;

struct service_info {
  std::list<tml_interface> interfaces;
  std::string id;    // four upper-case hexadecimal digits, or "SYST"
  std::string name;  // at most 32 characters
  std::string uri;   // at most 128 characters
  subs_state subscription = SRV_SU_SUBSCRIBED;
  serv_state state = SRV_ST_REGISTERED;
  uint32_t subscription_id = 0;
  uint32_t magcard_cfg_id = 0;
  uint32_t icc_cfg_id = 0;
  uint32_t hcl_cfg_id = 0;
  uint32_t varlib_cfg_id = 0;
  serv_op ops[SRV_OP_MAX]{};
  bool syst = false;
  bool cfg_check = false;
  uint8_t attr = 0;
};

// ServiceInfo's walk: to the first service, and to the next one.
inline constexpr const char* SRV_INFO_FIRST = "ZQQDG_VDKOAOX_GA-31/41/6522-29:70";
inline constexpr const char* SRV_INFO_NEXT = "QDPB_OYLJJUD_VK-19/27/6215-74:35";

// Power-on: rebuilds the list from "cvbr.sm.cfg" unless `blank`, registers
// SYSTEM on an empty list, makes SYSTEM active. 0 or an error.
int ServiceManagerInit(int blank);
// Declares the manager's variables in the system scope and saves the list;
// with `force_scope` commits the system scope.
int ServiceManagerCommit(int force_scope);
int ServiceManagerClose();
int ServiceManagerReset();
int ServiceManagerResetCfg();
int ServiceManagerSync();
int ServiceManagerPurge();

// 0 (same service), 1 (changed), 2 (first change away from the service
// left) or an error.
int ServiceNext(const char* name, char* uri);
int ServiceCheckState(service_info* service);
int ServiceSetURI(const char* name, const char* uri);
void ServiceSet(const char* name);
void ServiceRestore();
int ServiceIsSystem();

zuk::Result<service_info*> ServiceGetInfo(const char* id);
zuk::Result<service_info*> ServiceNameGetInfo(const char* name);
service_info* ServiceInfo(const char* id);
uint32_t ServiceGetNb(uint8_t type);
zuk::Result<const char*> ServiceGetId(const char* name);
zuk::Result<const char*> ServiceGetName(const char* id);
int ServiceGetMagCardId();
int ServiceGetIccId();
int ServiceGetHclId();

int ServiceProcessCommand(const char* service_name, serv_op_type op, int sub_id, uint32_t startdate,
                          uint32_t enddate);

// An inbound inter-application call: maps the message onto the interface,
// stores its parameters and gives the address to show (`next_uri` and
// `int_uri`: at least 129 bytes each).
int ServiceInterfaceRun(char* buff, int size, char* next_uri, char* int_uri);
// The reply to the call `int_uri` in `buff`; makes `src_serv` active again.
// The bytes written or an error.
int ServiceInterfaceReturn(char* buff, int size, char* int_uri, char* src_serv);
