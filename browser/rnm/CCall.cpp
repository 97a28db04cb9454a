/*
 * Decodes a call screen's record from the loader's screen image and copies it into the call
 * properties of the render context.
 */
#include "browser/rnm/CCall.h"

#include "browser/rnm/rnm_cx.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_readers.h"
#include "browser/tmlparse/scr_logic_records.h"

namespace zuk::rnm {

std::unique_ptr<CCall> CCall::ctor(uint8_t fill_scrprops) {
  return screen_make<CCall>([&](CCall& self) { return self.CScreen::ctor(0, 0, fill_scrprops, 1); });
}

int CCall::load_screen_specific() {
  rnm_cx* cx = nullptr;
  CLoader* loader = nullptr;
  if (const int rc = kind_record(cx, loader); rc < 0) return rc;
  const auto view = scr_read_call(loader->screen_image());
  if (!view) return rnm_reader_code(view.error());
  // The loops below index the context's arrays by these counts, so oversized lists are refused
  // before anything is written.
  if (view->args.size() > CALL_MAX_PARAMS || view->retvals.size() > CALL_MAX_PARAMS)
    return RNM_ERR_CALL_PARAMS;
  CallScrProps& call = cx->customScrProps.call;
  // Both references are converted before the first field is assigned, so a failure in either
  // leaves the context's call properties as they were.
  auto id = scr_valref_record(view->id);
  if (!id) return rnm_reader_code(id.error());
  auto passwd = scr_valref_record(view->password);
  if (!passwd) return rnm_reader_code(passwd.error());
  call.id = std::move(*id);
  // 0 and 1 have kinds of their own; any other value, such as 2, becomes CALL_FUNC.
  call.type = view->type == 0 ? CALL_VAS : view->type == 1 ? CALL_APP : CALL_FUNC;
  call.disp_ctrl = view->display;
  call.passwd = std::move(*passwd);
  call.num_args = static_cast<int>(view->args.size());
  call.num_retvals = static_cast<int>(view->retvals.size());
  for (std::size_t i = 0; i < view->args.size(); ++i) {
    auto val = scr_valref_record(view->args[i].value);
    if (!val) return rnm_reader_code(val.error());
    call.args[i].id = view->args[i].id;
    call.args[i].val = std::move(*val);
  }
  // Unlike an argument, a return value needs no reference conversion: it only names the variable.
  for (std::size_t i = 0; i < view->retvals.size(); ++i) {
    call.retvals[i].id = view->retvals[i].id;
    call.retvals[i].name = view->retvals[i].variable;
  }
  return 0;
}

}  // namespace zuk::rnm
