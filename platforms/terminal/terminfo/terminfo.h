// Terminal information: the terminal's identity (operating-system version,
// model, part and serial numbers, application name) read from the platform's
// identification record, its battery level, and the model description
// `terminal_info` (platforms/terminal/terminfo/terminal_info.h). Failures, including a
// buffer too small for the text and its NUL, give TERMINFO_ERR_FAILED (-34541).
#pragma once

#include <cstdint>

#include "utils/common/pw_error_codes.h"
#include "platforms/terminal/terminfo/terminal_info.h"

// The first two bytes of the platform's version as "%02x.%02x"; len > 5.
int TermInfoGetOSVersion(char* buf, int len);

// Four characters of the reference field from its first decimal digit on
// ("  ABC-8550-01" gives "8550"); fewer when the field ends first; size > 4.
int TermInfoGetTerminalModel(char* buf, int size);

// The reference field without its leading blanks; not empty; len > 15.
int TermInfoGetPartNumber(char* buf, int len);

// The serial number without its leading blanks; not empty; len > 19.
int TermInfoGetSerialNumber(char* buf, int len);

// The platform's application name, cut to 12 characters; len > 11.
int TermInfoGetAppName(char* buf, int len);

// The platform's battery level byte.
int TermInfoBattLevel(uint8_t* level);

// Writes "Y" into the system-scope variables terminal.has_netlib and
// terminal.has_ssllib; 0 or the first failing write's code.
int TermInfoCheckLibs();

// 0: the terminal has no secure-platform variant.
int TermInfoIsIngetrust();

// Writes a text into a variable of the system scope; 0 or a negative code.
// The variable store installs it when it starts (VarlibInit); until then
// TermInfoCheckLibs writes nothing.
using terminfo_var_writer = int (*)(const char* name, const char* value);

// Installs `fn` (nullptr removes it) and returns the previous one.
terminfo_var_writer terminfo_set_var_writer(terminfo_var_writer fn);

// The supported models, searched in order; the first row is the default.
inline constexpr int TERMINAL_MODEL_COUNT = 18;
extern const terminal_model terminal_models[TERMINAL_MODEL_COUNT];

// Fills terminal_info once from the row of the platform's model ("5100"
// when the model cannot be read, the first row when no row matches), with
// the optional imager and fingerprint bits turned on. Does nothing when
// terminal_info is already filled.
void terminal_model_init();
