/*
 * Builds the form screen and reads the data particular to forms from the loader into the render
 * context. The loader's offsets decide what is read: cards come before the PIN entry, so at most
 * one of the two is filled in a call.
 */
#include "browser/rnm/CForm.h"

#include <new>

#include "browser/rnm/rnm_cx.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"

namespace zuk::rnm {

std::unique_ptr<CForm> CForm::ctor(coord width, coord height, uint8_t fill_scrprops) {
  return screen_make<CForm>([&](CForm& self) { return self.CScreen::ctor(width, height, fill_scrprops, 1); });
}

int CForm::load_screen_specific() {
  rnm_cx* cx = nullptr;
  CLoader* loader = nullptr;
  if (const int rc = kind_record(cx, loader); rc < 0) return rc;
  FormScrProps& form = cx->customScrProps.form;
  if (loader->state == LDR_ST_BADDATA) {
    form.baddata = CBaddata::ctor();
    if (!form.baddata) return rnm_glob->err.rnm_errno;
  }
  try {
    if (loader->card_offset != 0) {
      loader->move_to(loader->card_offset, LDR_ST_CARDS);
      if (loader->get_bin_data() == nullptr) return rnm_glob->err.rnm_errno;
      bool ended = false;
      for (const scr_card_view& card : loader->form->cards) {
        // Copied into strings of their own, because the views point into the loader's data.
        form.pntCards.push_back({std::string(card.parser), std::string(card.params)});
        // The byte behind the terminating zero: params at offset 10 with length 3 give 14. A
        // nonzero flag there ends the list early.
        const auto* after = reinterpret_cast<const uint8_t*>(card.params.data()) + card.params.size() + 1;
        if (loader->get_last_block_flag(after) != 0) {
          ended = true;
          break;
        }
      }
      // An empty list still closes its end.
      if (!ended) (void)loader->get_last_block_flag();
    } else if (loader->pindpad_offset != 0) {
      loader->move_to(loader->pindpad_offset, LDR_ST_PINPAD);
      if (loader->get_bin_data() == nullptr) return rnm_glob->err.rnm_errno;
      const scr_pinentry_view& pin = *loader->form->pinentry;
      form.pntPinpad = std::make_unique<PinpadProperties>();
      form.pntPinpad->length = pin.length;
      // Passing through int8_t keeps the sign, so a byte of 0xFF becomes -1.
      form.pntPinpad->type = static_cast<pinentry_type>(static_cast<int8_t>(pin.type));
      form.pntPinpad->strPrompt = pin.prompt;
      if (loader->state == LDR_ST_PINDATA) {
        form.pntPinpad->pntPindata = CPindata::ctor();
        if (!form.pntPinpad->pntPindata) return rnm_glob->err.rnm_errno;
        // Only borrowed: the PIN data belongs to pntPinpad, which must outlive the use of this
        // pointer.
        cx->data = form.pntPinpad->pntPindata.get();
      }
    }
  } catch (const std::bad_alloc&) {
    // String copies, push_back and make_unique can throw; cards added before that stay in the
    // form.
    return RNM_ERR_MEMORY;
  }
  return 0;
}

}  // namespace zuk::rnm
