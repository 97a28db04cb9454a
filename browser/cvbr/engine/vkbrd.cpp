// The keyboard's front end: configuration by model, the edit area with the
// title and the text being edited, and the one open widget.
#include "browser/cvbr/engine/vkbrd.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "browser/cvbr/engine/kbrd_widget.h"
#include "browser/cvbr/engine/vkbrd_errors.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"
#include "platforms/terminal/hmiopt/hmi_fonts.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "platforms/terminal/hmiopt/hmi_text.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "utils/common/module_state.h"
#include "utils/tracelog/log_error.h"

namespace {

constexpr uint32_t kAbsolute = 0xFF000000;
constexpr int kImageNameMax = 81;

// Lets the unique_ptr below destroy the widget through kbrd_widget_dtor.
struct widget_deleter {
  void operator()(kbrd_widget* w) const { kbrd_widget_dtor(w); }
};

// The keyboard's whole state. An empty g_ctx means that no keyboard is open; the two configuration
// pointers are borrowed and outlast a close.
struct vkbrd_state {
  std::unique_ptr<kbrd_widget, widget_deleter> g_ctx;
  const vkbrd_config* config = nullptr;
  const vkbrd_fpm_config* fpm_config = nullptr;
  err_descr err{};

  void reset() { *this = vkbrd_state{}; }
};

// Built on first use, so it is ready whenever another function asks for it.
vkbrd_state& vkbrd_st() {
  static vkbrd_state s;
  return s;
}

const zuk::StateReset reset_vkbrd{"vkbrd", [] { vkbrd_st().reset(); }};

int set_text_format(Color fg, const cvfont_attr& font) {
  if (HmiTextSetForeground(fg) < 0 || HmiTextSetTextWriteMode(1) < 0 || HmiTextSetTextUnderline(0) < 0 ||
      HmiTextFontSelect(font.family, font.size, font.style) < 0)
    return vkbrd_record(VKBRD_ERR_HMI, __LINE__);
  return 0;
}

// Measures in the font selected last, so set_text_format has to come first.
int extent(std::string_view text, HmiTE* te) {
  if (const int rc = HmiCanvTE(text.data(), static_cast<int16_t>(text.size()), te, 0); rc < 0)
    return vkbrd_record(VKBRD_ERR_HMI, __LINE__, rc);
  return 0;
}

// The platform takes the line (row) first, then the column.
int draw_at(int16_t x, int16_t y, std::string_view text) {
  // The view may be a cut piece with no terminator of its own, while the display call takes a C
  // string; the copy adds the zero.
  const std::string line(text);
  if (const int rc = HmiTextDisplayTextAscii(kAbsolute | static_cast<uint32_t>(y), kAbsolute | static_cast<uint32_t>(x),
                                             line.c_str());
      rc < 0)
    return vkbrd_record(VKBRD_ERR_HMI, __LINE__, rc);
  return 0;
}

int draw_edit_area(const vkbrd_fpm_config& fpm) {
  char path[kImageNameMax + 1] = {};
  if (const int rc = FileOpFileName(ST_IMAGES, fpm.edit_area_path, path, sizeof path); rc < 0)
    return vkbrd_record(VKBRD_ERR_HMI, __LINE__, rc);
  HmiCanv canvas{};
  if (const int rc = HmiFile2Canv(&canvas, path); rc < 0) return vkbrd_record(rc, __LINE__);
  // The display reads the block at its own depth; another depth would be
  // read past the canvas's end.
  if (canvas.depth != HmiGraphicGetColorDepth()) {
    HmiCanvFree(&canvas);
    return vkbrd_record(VKBRD_ERR_HMI, __LINE__);
  }
  const int rc = HmiGraphicBLTWrite(0, 0, canvas.bm, static_cast<uint32_t>(canvas.w), static_cast<uint32_t>(canvas.h),
                                    0, 0, static_cast<uint32_t>(canvas.w), static_cast<uint32_t>(canvas.h), 1,
                                    canvas.depth);
  // Freed before the result is looked at, so a failed write does not leak the canvas.
  HmiCanvFree(&canvas);
  if (rc < 0) return vkbrd_record(VKBRD_ERR_HMI, __LINE__, rc);
  return 0;
}

// Cuts the title twice, first to the configured number of characters and then, one character at a
// time from the end, until its measured width fits. A null title draws nothing and is no error.
int draw_title(const vkbrd_fpm_config& fpm, const char* title) {
  if (title == nullptr) return 0;
  if (const int rc = set_text_format(COLOR_BLACK, fpm.title.font); rc < 0) return rc;
  std::string_view text(title);
  if (text.size() > static_cast<std::size_t>(fpm.title.len)) text = text.substr(0, static_cast<std::size_t>(fpm.title.len));
  while (!text.empty()) {
    HmiTE te{};
    if (const int rc = extent(text, &te); rc < 0) return rc;
    if (te.w <= fpm.title.w) break;
    text.remove_suffix(1);
  }
  return draw_at(fpm.title.x, fpm.title.y, text);
}

}  // namespace

err_descr& vkbrd_err() { return vkbrd_st().err; }

// Hands the code back, so a caller can record and return in one statement. There is one
// descriptor: a later failure overwrites an earlier one.
int vkbrd_record(int code, int line, int platform_code, const char* file) {
  err_descr& e = vkbrd_st().err;
  e.code = code;
  e.file = file;
  e.line = line;
  e.platform_code = platform_code;
  return code;
}

void vkbrd_log() { log_error(&vkbrd_st().err, trace_module_list::VIRT_KBRD); }

const vkbrd_descr* vkbrd_get_config() { return vkbrd_config_of(terminal_info.model_number); }

// A model without a keyboard description leaves the previous selection in place.
void vkbrd_select_config() {
  const vkbrd_descr* d = vkbrd_get_config();
  if (d == nullptr) return;
  vkbrd_st().config = d->config;
  vkbrd_st().fpm_config = d->fpm_config;
}

const vkbrd_config* vkbrd_current_config() { return vkbrd_st().config; }

// Closes an open keyboard, then selects the configuration, which the widget's constructor reads
// through vkbrd_current_config. Each later step runs only while rc is 0. A terminal with no
// configuration also gets 0, so vkbrd_is_active is what tells whether a keyboard really opened.
int vkbrd_init(char* title, char* inp_txt) {
  vkbrd_close();
  vkbrd_select_config();
  vkbrd_state& s = vkbrd_st();
  if (s.config == nullptr || s.fpm_config == nullptr) return 0;
  const vkbrd_fpm_config& fpm = *s.fpm_config;
  int rc = 0;
  if (HmiGraphicPixelFill(static_cast<uint32_t>(fpm.edit.x), static_cast<uint32_t>(fpm.edit.y),
                          static_cast<uint32_t>(fpm.edit.w), static_cast<uint32_t>(fpm.edit.h), COLOR_WHITE, 1) < 0)
    rc = vkbrd_record(VKBRD_ERR_HMI, __LINE__);
  if (rc == 0) {
    s.g_ctx.reset(kbrd_widget_ctor(fpm.kbrd.x, fpm.kbrd.y));
    // The constructor has already recorded the reason, so recording again here would overwrite it.
    if (!s.g_ctx) rc = VKBRD_ERR_RUNTIME;
  }
  if (rc == 0) rc = draw_edit_area(fpm);
  if (rc == 0) rc = draw_title(fpm, title);
  if (rc == 0) rc = vkbrd_display_text(inp_txt);
  // Logs the recorded cause and drops the widget, so a failed start does not count as active. The
  // caller gets the general code, whatever step failed.
  if (rc < 0) {
    vkbrd_log();
    s.g_ctx.reset();
    return VKBRD_ERR_RUNTIME;
  }
  return 0;
}

// Also fine with nothing open, which vkbrd_init relies on.
void vkbrd_close() { vkbrd_st().g_ctx.reset(); }

int vkbrd_is_active() { return vkbrd_st().g_ctx ? 1 : 0; }

// Blocks in the widget until it has a result. Calling it with no open keyboard is recorded and
// logged as an error.
int vkbrd_run() {
  if (!vkbrd_st().g_ctx) {
    vkbrd_record(VKBRD_ERR_RUNTIME, __LINE__);
    vkbrd_log();
    return VKBRD_ERR_RUNTIME;
  }
  const int r = kbrd_widget_run(vkbrd_st().g_ctx.get());
  if (r < 0) vkbrd_log();
  return r;
}

int vkbrd_clean_dfs() { return 0; }

// Clears the edit area and writes the text into it, broken into rows by width, not at words. It
// needs the selected configuration but no open widget. Text that does not fit in the height is
// left out without an error.
int vkbrd_display_text(char* text) {
  if (text == nullptr) return 0;
  const vkbrd_fpm_config* cfg = vkbrd_st().fpm_config;
  if (cfg == nullptr) return 0;
  const auto& e = cfg->edit;
  int rc = set_text_format(COLOR_BLACK, e.font);
  if (rc == 0 && HmiTextSetBackground(COLOR_WHITE) < 0) rc = vkbrd_record(VKBRD_ERR_HMI, __LINE__);
  if (rc == 0 && HmiGraphicPixelFill(static_cast<uint32_t>(e.x), static_cast<uint32_t>(e.y), static_cast<uint32_t>(e.w),
                                     static_cast<uint32_t>(e.h), COLOR_WHITE, 1) < 0)
    rc = vkbrd_record(VKBRD_ERR_HMI, __LINE__);
  std::string_view rest(text);
  int row = e.y;
  const int bottom = e.y + e.h;
  while (rc == 0 && !rest.empty() && row < bottom) {
    // The longest prefix that fits the area's width.
    std::size_t n = 0;
    HmiTE line{};
    // Measures ever longer prefixes and keeps the last that fits. With an area 100 wide and
    // characters that each add 30, three give 90 and the fourth 120, so n ends at 3.
    for (std::size_t k = 1; k <= rest.size(); ++k) {
      HmiTE te{};
      if ((rc = extent(rest.substr(0, k), &te)) < 0) break;
      if (te.w > e.w) break;
      n = k;
      line = te;
    }
    // When not even one character fits, n stays 0 and the text would never get shorter, so the
    // loop has to end here.
    if (rc < 0 || n == 0) break;
    int height = line.h;
    // A row measured with no height borrows that of a blank, so the next row still moves down.
    if (height == 0) {
      HmiTE blank{};
      if ((rc = extent(" ", &blank)) < 0) break;
      height = blank.h;
    }
    // Draws whole rows only: in an area 40 high with rows of 16, two are drawn, as the third would
    // end at 48.
    if (row + height > bottom) break;
    if ((rc = draw_at(e.x, static_cast<int16_t>(row), rest.substr(0, n))) < 0) break;
    // A zero height would draw the same row for ever.
    row += height > 0 ? height : 1;
    rest.remove_prefix(n);
  }
  // Failures inside the loop break out with rc set and are logged here, in one place.
  if (rc < 0) {
    vkbrd_log();
    return VKBRD_ERR_HMI;
  }
  return 0;
}
