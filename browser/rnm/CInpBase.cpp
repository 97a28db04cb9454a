#include "browser/rnm/CInpBase.h"

namespace zuk::rnm {

int CInpBase::init_value() {
  return 0;
}

int CInpBase::set_text(const char* /*text*/) {
  return 0;
}

int CInpBase::lock_text(int /*lock*/) {
  return 0;
}

}  // namespace zuk::rnm
