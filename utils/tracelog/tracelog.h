// Trace log: printf-style lines tagged with the module, time and severity.
#pragma once

#include <cstdarg>

enum trace_module_list {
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

// Module of plain traces; every trace site sets it just before __trace_impl.
extern trace_module_list __trace_module;

// Plain trace line of module __trace_module, no severity.
void __trace_impl(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Posted line with severity (0 INFO, 1 WARN, 2 ERR).
void tracelog_post(unsigned long severity, trace_module_list module, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// As tracelog_post; severity 2 also becomes err.description.
void tracelog_cv_post(unsigned long severity, trace_module_list module, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Sets the module and traces, as every trace site does.
#define TRACE(module, ...)      \
  do {                          \
    __trace_module = (module);  \
    __trace_impl(__VA_ARGS__);  \
  } while (0)
