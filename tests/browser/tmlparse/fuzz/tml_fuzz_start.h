// The set-up of the compiler's fuzz entry points, the unit tests' own
// (tml_compile_entries.h) around a store: a current service "svc", the
// logger, a service manager taking every interface, and the page cache's
// entries. It ends by compiling a page of the corpus, which must give result
// 0 or 1 and at least one screen, so that a set-up that stops reaching the
// compiler fails the fuzzer and its replay at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "browser/services/service_interfaces.h"
#include "browser/tmlparse/tml_compile.h"
#include "tests/browser/tmlparse/tml_compile_entries.h"
#include "tests/varlib/fuzz_store.h"
#include "tml_corpus.h"
#include "utils/logger/logger.h"

namespace tml_fuzz {

inline std::size_t screens_stored = 0;

// A page of service "svc" compiled, its links freed; the compiler's result.
inline int compile(std::vector<uint8_t>& page) {
  list_head links;
  const int rc = tml_parse_tml(page.data(), page.size(), "http://host/dir/page.tml", &links, nullptr);
  tml_free_links(&links);
  return rc;
}

inline bool start(const char* name) {
  if (zuk_fuzz::start_store(name) == nullptr) return false;
  int32_t counter = 0;
  if (VarlibAddToScope(system_scope, "cvbr.ulog_cntr", TML_VAR_INT, &counter, TML_VAR_INT, 24, 512, nullptr) != 0)
    return false;
  if (log_init() != 0) return false;
  const ServiceInterfaceEntries interfaces = service_interface_entries();
  interfaces.add.install([](const char*, const valref*) { return 0; });
  interfaces.add_param.install([](const char*, const char*, const char*, int) { return 0; });
  interfaces.save.install([] { return 0; });
  tml_compile_install_entries([](cache_elem*, const char*, const void*, uint32_t) {
    ++screens_stored;
    return 0;
  });
  for (const tml_corpus_page& page : tml_corpus_pages) {
    if (std::string_view(page.name) != "menu") continue;
    std::vector<uint8_t> doc(page.bytes, page.bytes + page.size);
    screens_stored = 0;
    const int rc = compile(doc);
    return (rc == 0 || rc == 1) && screens_stored > 0;
  }
  return false;
}

}  // namespace tml_fuzz
