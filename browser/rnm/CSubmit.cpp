/*
 * Builds the submit screen and fills the render context's submit properties from the record in the
 * loader's screen image. Any failed step returns its code at once, and properties written before
 * it stay written.
 */
#include "browser/rnm/CSubmit.h"

#include <new>

#include "browser/rnm/rnm_cx.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_readers.h"
#include "browser/tmlparse/scr_logic_records.h"

namespace zuk::rnm {

std::unique_ptr<CSubmit> CSubmit::ctor(uint8_t fill_scrprops) {
  return screen_make<CSubmit>([&](CSubmit& self) { return self.CScreen::ctor(0, 0, fill_scrprops, 1); });
}

int CSubmit::load_screen_specific() {
  rnm_cx* cx = nullptr;
  CLoader* loader = nullptr;
  if (const int rc = kind_record(cx, loader); rc < 0) return rc;
  const auto view = scr_read_submit(loader->screen_image());
  if (!view) return rnm_reader_code(view.error());
  SubmitScrProps& submit = cx->customScrProps.submit;
  auto tgt = scr_valref_record(view->tgt);
  if (!tgt) return rnm_reader_code(tgt.error());
  auto desc = scr_valref_record(view->desc);
  if (!desc) return rnm_reader_code(desc.error());
  // Both values are converted before either is moved, so a bad desc leaves the old tgt in place.
  submit.tgt = std::move(*tgt);
  submit.desc = std::move(*desc);
  submit.cache = view->cache != 0 ? CACHE_ALLOW : CACHE_DENY;
  // The step through int8_t keeps the sign: 0xFF becomes -1.
  submit.ansexp = static_cast<AnsExp>(static_cast<int8_t>(view->ansexp));
  if (const int rc = nextsc_from_view(view->econn, &submit.econn); rc < 0) return rc;
  // A log submit ends with its name; any other content value is taken as a list of variables.
  if (view->content == SCR_SUBMIT_LOG) {
    submit.type = SUBMIT_LOG;
    try {
      submit.content.log_name = view->log_name;
    } catch (const std::bad_alloc&) {
      return RNM_ERR_MEMORY;
    }
    return 0;
  }
  submit.type = SUBMIT_POSTVARS;
  return get_varinfo(view->postvars, rnm_glob->scope, &submit.content.postvars);
}

}  // namespace zuk::rnm
