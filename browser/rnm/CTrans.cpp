/*
 * Turns the transaction part of a screen image into the render context's transaction properties.
 * load_screen_specific gets the context and the loader from kind_record, refuses a command above
 * the known range, has scr_read_trans parse the image, and then copies the data that belongs to
 * the command found. Reader errors are translated by rnm_reader_code.
 */
#include "browser/rnm/CTrans.h"

#include "browser/rnm/rnm_cx.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_readers.h"
#include "browser/tmlparse/scr_logic_records.h"

namespace zuk::rnm {

std::unique_ptr<CTrans> CTrans::ctor(uint8_t fill_scrprops) {
  return screen_make<CTrans>([&](CTrans& self) { return self.CScreen::ctor(0, 0, fill_scrprops, 1); });
}

int CTrans::load_screen_specific() {
  rnm_cx* cx = nullptr;
  CLoader* loader = nullptr;
  if (const int rc = kind_record(cx, loader); rc < 0) return rc;
  // An unknown command is told apart from a damaged record.
  if (loader->get_cust_scr_props_len() > 0 && loader->screen_image()[loader->pos()] > SCR_TRANS_RECORD) {
    return RNM_ERR_TRANS_COMMAND;
  }
  const auto view = scr_read_trans(loader->screen_image());
  if (!view) return rnm_reader_code(view.error());
  TransScrProps& trans = cx->customScrProps.trans;
  // Set before the body is filled, so after a failure below it can name a command whose data is
  // incomplete.
  trans.type = view->command;
  switch (view->command) {
    case SCR_TRANS_NEW: {
      auto type = scr_valref_record(view->type);
      if (!type) return rnm_reader_code(type.error());
      trans.body.txnnew.type = std::move(*type);
      return 0;
    }
    case SCR_TRANS_SUBMIT: {
      txn_submit& s = trans.body.txnsubmit;
      auto tgt = scr_valref_record(view->tgt);
      if (!tgt) return rnm_reader_code(tgt.error());
      s.tgt = std::move(*tgt);
      if (const int rc = nextsc_from_view(view->econn, &s.econn); rc < 0) return rc;
      return get_varinfo(view->postvars, rnm_glob->scope, &s.postvars);
    }
    case SCR_TRANS_CONFIRM:
      // The step through int8_t keeps the sign of a one-byte status: 0xFF becomes -1.
      trans.body.txnconfirm = static_cast<txn_conf_types>(static_cast<int8_t>(view->status));
      return 0;
    default:
      return 0;
  }
}

}  // namespace zuk::rnm
