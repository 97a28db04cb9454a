#include "browser/rnm/CLog.h"

#include "browser/rnm/rnm_unbuilt.h"

namespace zuk::rnm {

std::unique_ptr<CLog> CLog::ctor(CPositioner* /*par_posr*/, Color /*background*/) { return unbuilt_element<CLog>(); }

}  // namespace zuk::rnm
