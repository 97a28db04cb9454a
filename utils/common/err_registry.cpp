/*
 * Finds the text of an error code by scanning the module tables in order, row by row. err_tables
 * supplies the list and err_find takes whatever list it is given, so position in that list settles
 * which text wins for a shared code.
 */
#include "utils/common/err_registry.h"

#include <array>

std::span<const err_table> err_tables() {
  // Built on first use: the tables live in other translation units.
  static const std::array<err_table, 24> tables = {{
      {"err2str_imager", err2str_imager},
      {"err2str_icc", err2str_icc},
      {"err2str_vkbrd", err2str_vkbrd},
      {"err2str_mag", err2str_mag},
      {"err2str_pam", err2str_pam},
      {"err2str_istp", err2str_istp},
      {"err2str_varlib", err2str_varlib},
      {"err2str_cfgm", err2str_cfgm},
      {"err2str_bxml", err2str_bxml},
      {"str2err_initm", str2err_initm},
      {"err2str_cvbr", err2str_cvbr},
      {"err2str_rnm", err2str_rnm},
      {"err2str_http", err2str_http},
      {"err2str_ssl", err2str_ssl},
      {"err2str_fpm", err2str_fpm},
      {"err2str_common", err2str_common},
      {"err2str_logger", err2str_logger},
      {"err2str_hcl", err2str_hcl},
      {"err2str_peripheral", err2str_peripheral},
      {"err2str_cvmsg", err2str_cvmsg},
      {"err2str_pw", err2str_pw},
      {"err2str_trans", err2str_trans},
      {"err2str_services", err2str_services},
      {"err2str_platform", err2str_platform},
  }};
  // The span stays valid after the return because the array is static.
  return tables;
}

const char* err_find(std::span<const err_table> tables, int32_t code) {
  for (const err_table& table : tables) {
    for (const err2str& row : table.rows) {
      // A matching row without text does not end the search; a later row or table may still supply
      // one.
      if (row.code == code && row.str != nullptr) return row.str;
    }
  }
  return nullptr;
}
