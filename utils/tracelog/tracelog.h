// Trace log: printf-style lines tagged with the module, time and severity.
//
// A plain trace line goes to the file "tracelog" (ST_TRACELOG, emptied at the
// first line of a run) and to the standard error stream. A posted line (with
// a severity) is also recorded in the system log, and printed when that
// record cannot be made; an error line posted by tracelog_cv_post also
// becomes err.description. Only the main task (mainTaskID) traces, and a
// trace issued while a line is being written or a violation note printed
// (by the printer, which traces what it prints) is dropped. Nothing here
// ever fails its caller or allocates.
#pragma once

#include <cstdarg>
#include <cstddef>

// Scoped, so that short names such as SSL clash with nothing a module
// includes; TRACE takes the bare name. A scoped name cannot hide another, so
// -Wshadow's complaint about one (SSL after <openssl/ssl.h>) is silenced.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class trace_module_list {
  AUDIO = 0,
  CFGM = 1,
  FPM = 2,
  CACHE = 3,
  HTTP_PARSER = 4,
  HTTP_CLIENT = 5,
  INITM = 6,
  MAIN_APP = 7,
  CARD_PARSER = 8,
  ICC_EMV_PARSER = 9,
  RNM = 10,
  TML_PARSER = 11,
  VARLIB = 12,
  ISTP = 13,
  NET_MEDIA = 14,
  LNET_COMMON = 15,
  LNET_MODEM = 16,
  LNET_ETH = 17,
  LNET_COM = 18,
  LNET_GPRS = 19,
  SSL = 20,
  SIMUL = 21,
  PERIPHERAL = 22,
  IMG = 23,
  HMI = 24,
  FPM_PERIPHERAL = 25,
  IMG_LIB = 26,
  PAM = 27,
  VIRT_KBRD = 28,
  INDICATORS = 29,
  IRPC = 30,
  CV_UTILS = 31,
  FONTS = 32,
  LOGGER = 33,
  HCL = 34,
  CVMSG = 35,
  WRAPPER = 36,
  TRANS = 37,
};
#pragma GCC diagnostic pop

// Module of plain traces; every trace site sets it just before __trace_impl.
extern trace_module_list __trace_module;

// A whole line with its terminator fits in this many bytes; a longer message
// is cut.
inline constexpr std::size_t TRACE_LINE_SIZE = 256;

// Severity of plain traces, printed as four blanks.
inline constexpr unsigned long TRACE_NO_SEVERITY = static_cast<unsigned long>(-1);

// Plain trace line of module __trace_module, no severity: file and standard
// error only.
void __trace_impl(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Posted line with severity (0 INFO, 1 WARN, 2 ERR): file, standard error,
// system log, and the printer when the system log record fails.
void tracelog_post(unsigned long severity, trace_module_list module, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// As tracelog_post; severity 2 also writes the line in its printer form into
// err.description (see err_description.h).
void tracelog_cv_post(unsigned long severity, trace_module_list module, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Builds a posted line in the shared line buffer, records it in the system
// log (printing it when that fails) and returns the buffer, which then holds
// the printer form. The caller holds the re-entrance flag.
char* tracelog_post_va(unsigned long severity, trace_module_list module, const char* fmt, va_list ap)
    __attribute__((format(printf, 3, 0)));

// Builds one line into `buffer` (TRACE_LINE_SIZE bytes): "HH:MM:SS.mmm" of
// the local clock, the module right-aligned in 6, the severity in 4, then
// the message; writes it to the trace file and to standard error; then turns
// the buffer into its printer form ("HH:MM:SS module severity\n" and the
// message). Returns `buffer`; `*trc` (when given) points at the message.
char* tracelog_trace_string(char** trc, char* buffer, unsigned long severity, trace_module_list module,
                            const char* fmt, va_list ap) __attribute__((format(printf, 5, 0)));

// The module's short name, "UNDEF" outside the table.
const char* tracelog_module_name(trace_module_list module);

// "INFO", "WARN", "ERR", or "" for any other severity.
const char* tracelog_severity(unsigned long severity);

// Appends the line and a line break to the trace file; the first call of a
// run empties the file first. A file that cannot be written loses the line.
void put_to_file(const char* str);

// Prints each non-empty line of `str` (tracelog_print) when the terminal has
// a printer.
void tracelog_print_format(const char* str);

// Prints `str` in slices of 24 characters, one printed line each.
void tracelog_print(const char* str);

// A trace from another task: prints the lines of the first 32 characters of
// the format as they are, printer or not. Nothing reaches the file. A note
// asked for while a line or another note is under way is dropped.
void tracelog_violation(const char* fmt);

// Sets the module and traces, as every trace site does.
#define TRACE(module, ...)                        \
  do {                                            \
    __trace_module = trace_module_list::module;   \
    __trace_impl(__VA_ARGS__);                    \
  } while (0)
