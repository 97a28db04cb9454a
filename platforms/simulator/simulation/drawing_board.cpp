// Until the board exists it takes no sample and holds no result.
#include "platforms/simulator/simulation/drawing_board.h"

bool drawingBoardProcess(int, std::int16_t, std::int16_t, int) { return false; }

bool drawingBoardHasResult(int) { return false; }

bool drawingBoardTakeResult(hmiTouchDrawBdResult_t*) { return false; }

void flushDrawingBoardBuffer(std::uint32_t) {}
