#include "browser/rnm/CVarPixmap.h"

#include "browser/rnm/rnm_unbuilt.h"

namespace zuk::rnm {

std::unique_ptr<CVarPixmap> CVarPixmap::ctor(const char* /*uri*/, HmiCanv* /*canv*/) {
  return unbuilt_element<CVarPixmap>();
}

}  // namespace zuk::rnm
