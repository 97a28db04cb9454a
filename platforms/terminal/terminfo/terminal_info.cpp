#include "platforms/terminal/terminfo/terminal_info.h"

terminal_model terminal_info{};

void terminal_info_reset() {
  terminal_info = terminal_model{};
}
