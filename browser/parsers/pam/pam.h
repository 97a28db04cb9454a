// Data exchanged with other applications of the terminal: the "pam"
// parser's variable lists and the plug-in call of message "301".
#pragma once

#include <cstdint>

#include "varlib/varlib_types.h"

inline constexpr int PAM_ERR_BADDATA = -33701;
inline constexpr int PAM_ERR_SCOPE = -33702;
inline constexpr int PAM_ERR_VAR_READ = -33703;
inline constexpr int PAM_ERR_VAR_WRITE = -33704;
inline constexpr int PAM_ERR_TRANSPORT = -33706;
inline constexpr int PAM_ERR_SERVICE = -33707;
inline constexpr int PAM_ERR_CRYPTO = -33708;
inline constexpr int PAM_ERR_MEMORY = -33709;
inline constexpr int PAM_ERR_MESSAGE = -33710;
inline constexpr int PAM_ERR_NOT_INSTALLED = -33711;
// A plug-in call whose message could not be sent or received.
inline constexpr int PAM_ERR_PLUGIN_TRANSPORT = -33751;

enum plugin_type {
  RUN_PG_DLL = 0,
  RUN_PG_APP = 1,
  RUN_PG_ADDON = 2,
};

// The "pam" command "read_data": sends the variables that
// cvbr.3rdparty.var_list names (";" between names) to the application
// cvbr.3rdparty.app_name and writes the variables of its answer. The
// peripherals and the display are the other application's meanwhile.
int exec_pam_read_data(int timeout, std::uint32_t* mask);

// Calls the plug-in `name` with message "301": the current service's name,
// the hash of `psswd`, and `num_in` values (for RUN_PG_ADDON the texts of
// `in`, else the formatted texts of the variables `in` names in `scope`);
// the values of its answer go, as strings, into the variables `out` names.
// 0, and the plug-in is marked started; else -33707 (no current service),
// -33708 (no hash), -33710 (a value or the answer), -33711 (no such
// application), -33751 (the transport).
int run_plugin(const char* name, plugin_type type, const char* psswd, int num_in, char** in, int num_out, char** out,
               tml_scope* scope);
