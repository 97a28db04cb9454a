// The display content of a form's PIN entry, shown instead of the form's
// own: exactly one PIN input, drawn in a window of its own, its picture
// reaching the display only while the PIN add-on runs.
#pragma once

#include <memory>

#include "browser/rnm/CScreen.h"

namespace zuk::rnm {

class CPindata : public CScreen {
 public:
  static constexpr Class clss{"CPindata"};

  // From the PIN-data content the loader stands on. Null with the error
  // recorded (-32943 for content other than one PIN input).
  static std::unique_ptr<CPindata> ctor();
  // The picture to the display while the add-on named by
  // card.pin.addon.name runs; -32944 when that name cannot be read.
  int send_graphics_data() override;

 private:
  int build();
};

}  // namespace zuk::rnm
