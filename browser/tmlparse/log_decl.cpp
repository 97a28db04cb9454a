#include "browser/tmlparse/log_decl.h"

#include "utils/common/error_codes.h"

namespace {

int no_logger_declare(const char*, int, const char*, tml_scope*) { return LOGGER_ERR_INTERNAL; }
int no_logger_add_var(const char*, tml_scope*, const char*) { return LOGGER_ERR_INTERNAL; }
int no_logger_add_layout(const char*, const char*, const uint8_t*, int, tml_scope*) { return LOGGER_ERR_INTERNAL; }
// Here 0 means success.
int nothing_to_save(tml_scope*) { return 0; }
// Here 0 is an answer, not a success code: the log does not record the variable.
int no_logger_var(const char*, const char*) { return 0; }

}  // namespace

zuk::Entry<int(const char*, int, const char*, tml_scope*)> compiler_ulog_declare{
    "ulog_declare", no_logger_declare, zuk::EntryNeed::required};
zuk::Entry<int(const char*, tml_scope*, const char*)> compiler_ulog_add_var{"ulog_add_var", no_logger_add_var,
                                                                            zuk::EntryNeed::required};
zuk::Entry<int(const char*, const char*, const uint8_t*, int, tml_scope*)> compiler_ulog_add_layout{
    "ulog_add_layout", no_logger_add_layout, zuk::EntryNeed::required};
zuk::Entry<int(tml_scope*)> compiler_ulog_decl_finalize{"ulog_decl_finalize", nothing_to_save,
                                                        zuk::EntryNeed::required};
zuk::Entry<int(const char*, const char*)> compiler_ulog_has_var{"ulog_has_var", no_logger_var,
                                                                zuk::EntryNeed::required};
