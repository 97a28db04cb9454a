/*
 * Animates a block that bounces along a bar, drawn through whichever ProgBarDisplay is installed.
 * Both public progress calls pass through pbar, which checks the service's switch, to
 * progress_bar_info, which applies the time limit, picks the message, draws, moves the block and
 * shows the buffer.
 */
#include "utils/common/progress_bar.h"

#include <cstring>

#include "utils/common/module_state.h"
#include "utils/common/var_text_reader.h"

ProgBar progbar;

namespace {

const ProgBarDisplay* display = nullptr;

const zuk::StateReset reset_progress_bar{"progress_bar", [] {
                                           progbar.reset();
                                           display = nullptr;
                                         }};

constexpr const char* kDefaultMessage = "Processing ...";

void advance(ProgBar& bar) {
  // The left end runs 0..8: from 8 a step gives 9, 9 + 6 exceeds 14, and the block turns to 7;
  // from 0 it turns to 1, so neither end is drawn twice in a row.
  bar.pos += bar.step;
  if (bar.pos + PROGBAR_BLOCK_UNITS > PROGBAR_UNITS) {
    bar.pos = PROGBAR_UNITS - PROGBAR_BLOCK_UNITS - 1;
    bar.step = -1;
  } else if (bar.pos < 0) {
    bar.pos = 1;
    bar.step = 1;
  }
}

}  // namespace

ProgBarGeometry progbar_geometry(int width, int height) {
  ProgBarGeometry g{};
  // 112 is the bar's inner width, 14 units of 8 pixels.
  g.unit_x0 = (width - 112) / 2;
  g.bar_x = g.unit_x0 - 1;
  g.bar_y = height / 2 + 1;
  g.unit_y = height / 2 + 3;
  return g;
}

const ProgBarDisplay* progbar_set_display(const ProgBarDisplay* new_display) {
  const ProgBarDisplay* previous = display;
  display = new_display;
  return previous;
}

int progress_bar_info(const char* var_name, char is_refresh) {
  if (display == nullptr) return 0;
  ProgBar& bar = progbar;
  if (bar.patterns == nullptr) {
    bar.patterns = &progbar_patterns_for_depth(display->color_depth());
    // Drops the initial text, so that any first message counts as changed even on a refresh.
    bar.text[0] = '\0';
  }

  const uint32_t now = display->ticks();
  // Unsigned subtraction keeps the interval right when the tick count wraps; a count of 0 is never
  // held back.
  if (now != 0 && now - bar.last_ticks < PROGBAR_MIN_TICKS) return 0;
  bar.last_ticks = now;

  char message[PROGBAR_TEXT_SIZE];
  if (var_name == nullptr || !common_read_var_text(var_scope_ref::system, var_name, message)) {
    std::strncpy(message, kDefaultMessage, sizeof message);
  }
  message[sizeof message - 1] = '\0';

  const char* text = nullptr;
  if (message[0] != '\0' && (!is_refresh || std::strcmp(message, bar.text) != 0)) {
    std::memcpy(bar.text, message, sizeof bar.text);
    text = bar.text;
  }

  const int rc = display->draw(ProgBarFrame{!is_refresh, text, bar.pos, bar.patterns});
  if (rc < 0) return rc;
  advance(bar);
  const int shown = display->show();
  return shown < 0 ? shown : 0;
}

void pbar(const char* var_name, int refresh) {
  char enable[8];
  if (common_read_var_text(var_scope_ref::current_service, "cvbr.msg.enable", enable) &&
      std::strcmp(enable, "yes") != 0) {
    return;
  }
  progress_bar_info(var_name, refresh != 0 ? 1 : 0);
}

void progress_bar(const char* var_name) {
  pbar(var_name, 0);
}

void progress_bar_refresh(const char* var_name) {
  pbar(var_name, 1);
}
