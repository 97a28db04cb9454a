// The pool of offline posts shown or printed: the context's screen reopened
// on one of the embedded templates, by printer and show mode.
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "browser/rnm/CPrint.h"
#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_cx.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "platforms/terminal/terminfo/terminal_caps.h"
#include "utils/common/common_globals.h"
#include "varlib/varlib.h"

using namespace zuk::rnm;

namespace {

// The values index `kModeNames` and pick the template within a group of four, so all three must
// keep the same order.
enum show_mode_type : int { show_header = 0, show_name = 1, show_value = 2, show_desc = 3 };

// Indexed by 4 x (the terminal has a printer) + show mode.
constexpr std::array<const char*, 8> kPostTemplates = {
    "emb://embedded.tml#posts_d_comp", "emb://embedded.tml#posts_d_part", "emb://embedded.tml#posts_d_full",
    "emb://embedded.tml#posts_d_desc", "emb://embedded.tml#posts_p_comp", "emb://embedded.tml#posts_p_part",
    "emb://embedded.tml#posts_p_full", "emb://embedded.tml#posts_p_desc",
};
constexpr std::array<std::string_view, 4> kModeNames = {"HEADER", "NAME", "VALUE", "DESC"};
constexpr std::size_t kModeNameMax = 16;

// Reads the mode without regard to case: "value" becomes "VALUE" and gives 2. A missing, null,
// unknown or overlong text falls back to the header mode.
int show_mode() {
  const auto value = VarlibRead(system_scope, "cvbr.posts_print_mode");
  if (!value || *value == nullptr) return show_header;
  const auto* text = static_cast<const char*>(*value);
  // The scan is bounded, so a text of 16 characters or more is rejected without being read to its
  // end.
  const std::size_t len = strnlen(text, kModeNameMax);
  if (len >= kModeNameMax) return show_header;
  std::string upper(text, len);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (std::size_t i = 0; i < kModeNames.size(); ++i) {
    if (upper == kModeNames[i]) return static_cast<int>(i);
  }
  return show_header;
}

int posts_failed(int rc) {
  RNM_TRACE_FAIL();
  return rnm_error_handler(rc);
}

}  // namespace

int RnmPrintOfflinePosts(rnm_cx* ctx, int has_posts) {
  if (ctx == nullptr) return posts_failed(RNM_ERR_RUNTIME);
  const char* label = has_posts != 0 ? "CV offline posts" : "No offline posts in\nthe terminal pool";
  // Written before the close, so a failure here leaves the current screen open.
  if (VarlibWrite(system_scope, "cvbr.posts_print.header_label", label) < 0) return posts_failed(RNM_ERR_VARLIB);
  rnm_close_screen(ctx, 1);
  // With a printer (1) and mode VALUE (2) the index is 4 x 1 + 2 = 6, the "posts_p_full" template.
  // The printer answer must be 0 or 1 to stay inside the eight entries.
  const int index = 4 * terminal_has_printer() + show_mode();
  int rc = rnm_open_screen(ctx, kPostTemplates[static_cast<std::size_t>(index)], 1, has_posts & 0xFF);
  // The close above destroyed the old screen, so `ctx->screen` can be used only when the open
  // returned 0.
  if (rc == 0) rc = ctx->screen->load_objects();
  if (ctx->type != CALL_SCREEN) rnm_glob->loader.reset();
  return rc < 0 ? posts_failed(rc) : 0;
}
