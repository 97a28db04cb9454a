// Alignments of layout elements.
#pragma once

#include <cstdint>

enum HAlign : uint8_t {
  alignLeft = 0,
  alignRight = 1,
  alignCenter = 2,
  alignAuto = 127,
};

// CUnit starts out with alignBaseline; unlike HAlign, there is no automatic value here.
enum VAlign : uint8_t {
  alignTop = 0,
  alignBottom = 1,
  alignMiddle = 2,
  alignBaseline = 3,
};
