// The failure trace of the reader's functions: "Error on <function>:<line>"
// under TML_PARSER, then the code handed back.
#pragma once

#include "utils/tracelog/tracelog.h"

inline int bxml_fail(const char* function, int line, int code) {
  TRACE(TML_PARSER, "Error on %s:%d", function, line);
  return code;
}

#define BXML_FAIL(code) bxml_fail(__func__, __LINE__, (code))
