// Fuzz entry point of the log readers: any bytes as a user log's file, read
// to the end forwards and backwards through a layout, coming back once to a
// place saved after the second record. Each reading must end, and every
// rendering fit the output buffer's limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "browser/services/services.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "tests/varlib/fuzz_store.h"
#include "utils/files/file_io.h"
#include "utils/logger/log_iter.h"
#include "utils/logger/logger.h"
#include "utils/logger/ulog.h"
#include "varlib/varlib.h"

namespace {

tml_scope* scope = nullptr;
std::string log_file;

// A store and a logger in a directory of their own, with a log "L" of the
// variable "v" and its layout "row" showing it.
bool start() {
  if (!fuzz_store_start("logiter")) return false;
  int32_t limit = 100000;
  for (const char* name : {"cvbr.log_size", "cvbr.log_size_limit", "cvbr.ulog_cntr"}) {
    if (VarlibAddToScope(system_scope, name, TML_VAR_INT, &limit, TML_VAR_INT, 24, 512, nullptr) != 0) return false;
  }
  if (log_init() != 0) return false;
  service_set_current_id("svc");
  auto svc = VarlibCreateScope("svc");
  if (!svc) return false;
  scope = *svc;
  if (VarlibAddToScope(scope, "v", TML_VAR_STRING, "abc", TML_VAR_STRING, 24, 512, nullptr) != 0) return false;
  // <layout name="row"><p><getvar name="v"/></p></layout>
  const uint8_t layout[] = {0xC0 | element_layout, attr_name, 0x03, 'r', 'o', 'w', 0x00, 0x01, 0x40 | element_p,
                            0x80 | element_getvar, attr_name, 0x03, 'v', 0x00, 0x01, 0x01, 0x01};
  if (ulog_declare("L", 24, "", scope) != 0 || ulog_add_var("L", scope, "v") != 0 ||
      ulog_add_layout("L", "row", layout, sizeof layout, scope) != 0) {
    return false;
  }
  ulog_ctx* ulog = nullptr;
  if (get_ulog_and_check_perms("L", scope, &ulog, ULOG_READ) != 0) return false;
  log_file = ulog_path(ulog->file_name);
  return true;
}

void read_through(int reverse, std::size_t size) {
  if (init_log_parsing(scope, "L", "row", 1, reverse, 0) != 0) std::abort();
  tml_log_marker marker;
  bool marked = false;
  bool went_back = false;
  // Each call consumes at least one byte of the file, or ends the reading.
  for (std::size_t calls = 0;; ++calls) {
    if (calls > 2 * size + 4) std::abort();
    uint8_t* out = nullptr;
    int n = -1;
    const int rc = log_parse(&out, &n);
    if (rc < 0) break;
    if (n < 0 || n > ULOG_RECORD_MAX || (n > 0 && out == nullptr)) std::abort();
    if (calls == 1 && rc == 1) marked = log_parser_marker(&marker) == 0;
    if (rc == 0) {
      if (!marked || went_back) break;
      if (log_parser_goto(&marker) != 0) break;
      went_back = true;
    }
  }
  log_parsing_finalize();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = start();
  if (!ready) std::abort();
  if (size > 0x8000) return 0;
  if (file_write(log_file.c_str(), data, static_cast<uint32_t>(size)) != 0) std::abort();
  read_through(0, size);
  read_through(1, size);
  return 0;
}
