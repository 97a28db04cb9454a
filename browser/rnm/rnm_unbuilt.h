// The creator of an element class whose layout does not exist yet: it
// records the class and -32902, as for a child the block does not know.
#pragma once

#include <memory>

#include "browser/rnm/rnm_class.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"

namespace zuk::rnm {

template <typename T>
std::unique_ptr<T> unbuilt_element() {
  record_last_object(T::clss);
  rnm_glob->err.rnm_errno = RNM_ERR_INIT;
  return nullptr;
}

}  // namespace zuk::rnm
