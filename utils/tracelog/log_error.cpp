#include "utils/tracelog/log_error.h"

#include <cstring>

void log_error(const err_descr* descr, trace_module_list module) {
  if (descr == nullptr) return;
  const int shown_code = descr->platform_code != 0 ? descr->platform_code : descr->code;
  const char* file = descr->file != nullptr ? descr->file : "";
  if (const char* slash = std::strrchr(file, '/')) file = slash + 1;
  tracelog_cv_post(2, module, "%s\nerror code: %d\nfile: %s\nline: %d", cvbr_errlow(descr->code),
                   shown_code, file, static_cast<int>(descr->line));
}
