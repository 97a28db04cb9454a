// The configuration objects: each names what the gateway sends for it, how
// its request element is written, how its reply is decoded, made current,
// cleared away, and removed with a service.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "browser/cfgm/cfgm_services.h"

struct tml_parser_state;

// Where an object's applied id is kept in the service records.
struct cfgm_id_record {
  cfgm_cfg which;
  const char* service;  // "SYST", or null for the active service
};

struct autoconfig_object {
  const char* id_variable_name_id;   // the applied id's variable, or null
  const char* id_variable_name_ver;  // the applied version's variable, or null
  char variable_for_terminal;        // 1: those live in the system scope, 0: the service's
  const char* name;                  // as sent in requests
  uint16_t config_type_value;        // the root element of its documents
  // Writes the request element at *pos (advanced), bounded by `limit`: 0,
  // or -32306 when it does not fit.
  int (*cfg_request)(const autoconfig_object* object, uint8_t** pos, uint8_t* limit);
  const char* source_filename;  // the installed document
  // Decodes a reply document (header skipped) into parsed data and
  // temporary files: 0 or a code.
  int (*cfg_parse_response)(tml_parser_state* ps);
  // Makes the parsed data current: final files, id variables.
  int (*cfg_configure)();
  // Frees the parsed data and removes the temporary files, whatever happened.
  int (*cfg_clear_parsed_data)();
  // Removes what is stored for the service `sid` (null: the active one).
  int (*remove)(const char* sid);
  std::optional<cfgm_id_record> id_record;  // where an applied id goes, if anywhere
  uint8_t slot;                             // its parsed state (cfgm_state.h)
};

extern const autoconfig_object g_mag_autoconfig;
extern const autoconfig_object g_icc_autoconfig;
extern const autoconfig_object g_hcl_autoconfig;
extern const autoconfig_object g_varlib_autoconfig;
extern const autoconfig_object g_service_autoconfig;
extern const autoconfig_object g_terminal_autoconfig;
extern const autoconfig_object g_terminal_capabilities_autoconfig;

// The objects of every service, in the order of their requests and of the
// installed documents: mag, icc, hcl, varlib, services.
extern const std::span<const autoconfig_object* const> g_autoconfig_list;

// Slots of the objects' parsed state; a test object takes CFGM_SLOT_TEST.
enum cfgm_slot : uint8_t {
  CFGM_SLOT_MAG,
  CFGM_SLOT_ICC,
  CFGM_SLOT_HCL,
  CFGM_SLOT_VARLIB,
  CFGM_SLOT_SERVICE,
  CFGM_SLOT_TERMINAL,
  CFGM_SLOT_TERMCAP,
  CFGM_SLOT_TEST,
  CFGM_SLOTS,
};

// The operations of an object that keeps nothing: 0.
int cfgm_nothing_to_do();
int cfgm_nothing_stored(const char* sid);

// The request element of an object: request_type with its name and the id
// last applied (the active service's for the service objects, SYSTEM's for
// the terminal, 0 for others).
int cfgm_request_simple(const autoconfig_object* object, uint8_t** pos, uint8_t* limit);
