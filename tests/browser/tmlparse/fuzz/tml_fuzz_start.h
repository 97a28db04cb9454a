// The set-up of the compiler's fuzz entry points, the unit tests' own
// (tml_compile_entries.h) around a store: a current service "svc", the
// logger, a service manager taking every interface, and the page cache's
// entries. The terminal's variables are declared as a terminal has them
// before a service's page comes: the browser's own (err.*, cvbr.*,
// terminal.*) by its embedded pages compiled as the embedded service, the
// card and payment variables by the shop gateway's terminal variables
// document, applied by the configuration manager. So a page reading them
// compiles whole, as the shop's pages do. It ends by compiling a page of
// the corpus, which must give result 0 or 1 and at least one screen, and
// every page of the shop, each of which must compile whole, so that a
// set-up that stops reaching the compiler, or a shop page the set-up no
// longer compiles to its end, fails the fuzzer and its replay at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "browser/cfgm/cfgm_object.h"
#include "browser/cfgm/cfgm_response.h"
#include "browser/cfgm/cfgm_services.h"
#include "browser/services/service_interfaces.h"
#include "browser/services/services.h"
#include "browser/tmlparse/tml_compile.h"
#include "tests/browser/tmlparse/tml_compile_entries.h"
#include "tests/varlib/fuzz_store.h"
#include "tml_corpus.h"
#include "tml_fuzz_embedded.h"
#include "tml_fuzz_shop.h"
#include "tml_fuzz_terminal_vars.h"
#include "utils/logger/logger.h"
#include "varlib/varlib.h"

namespace tml_fuzz {

inline std::size_t screens_stored = 0;

// A page of the current service compiled from `uri`, its links freed; the
// compiler's result.
inline int compile(std::vector<uint8_t>& page, const char* uri = "http://host/dir/page.tml") {
  list_head links;
  const int rc = tml_parse_tml(page.data(), page.size(), uri, &links, nullptr);
  tml_free_links(&links);
  return rc;
}

inline int compile(const unsigned char* bytes, std::size_t size, const char* uri = "http://host/dir/page.tml") {
  std::vector<uint8_t> doc(bytes, bytes + size);
  return compile(doc, uri);
}

// The browser's own variables, declared by its embedded pages compiled as
// the embedded service does at power-on.
inline bool declare_browser_vars() {
  service_set_current_id(VARLIB_SYSTEM_SERVICE);
  bool ok = true;
  for (const emb_page_doc& page : emb_page_docs) {
    const std::string uri = std::string("emb://") + page.name + ".tml";
    const int rc = compile(page.bytes, page.size, uri.c_str());
    ok = ok && (rc == 0 || rc == 1);
  }
  service_set_current_id("svc");
  return ok;
}

// The card and payment variables, declared by the gateway's terminal
// document applied as its reply is; the service records it writes to stand
// for the service manager.
inline bool declare_terminal_vars() {
  cfgm_service_get.install([](const char*, cfgm_service* out) {
    *out = cfgm_service{};
    return 0;
  });
  cfgm_service_set_cfg_id.install([](const char*, cfgm_cfg, uint32_t) { return 0; });
  bool ok = true;
  for (const terminal_vars_doc& doc : terminal_vars_docs) {
    std::vector<uint8_t> reply(doc.bytes, doc.bytes + doc.size);
    ok = ok && cfgm_parse_response_and_configure(reply.data(), static_cast<uint32_t>(reply.size()),
                                                 const_cast<autoconfig_object*>(&g_terminal_autoconfig)) == 0;
  }
  return ok;
}

// The store with the terminal's variables, the logger and the entries; no
// page of a service compiled yet.
inline bool prepare(const char* name) {
  if (zuk_fuzz::start_store(name) == nullptr) return false;
  const ServiceInterfaceEntries interfaces = service_interface_entries();
  interfaces.add.install([](const char*, const valref*) { return 0; });
  interfaces.add_param.install([](const char*, const char*, const char*, int) { return 0; });
  interfaces.save.install([] { return 0; });
  tml_compile_install_entries([](cache_elem*, const char*, const void*, uint32_t) {
    ++screens_stored;
    return 0;
  });
  // The logger first: the embedded pages declare logs.
  return log_init() == 0 && declare_browser_vars() && declare_terminal_vars();
}

// The shop's pages that do not compile to their end, each said with the
// compiler's failure.
inline int shop_pages_cut_short() {
  int cut = 0;
  for (const shop_page_doc& page : shop_page_docs) {
    const int rc = compile(page.bytes, page.size);
    if (rc == 0 || rc == 1) continue;
    std::fprintf(stderr, "the shop's page %s does not compile whole: %s\n", page.name,
                 tml_last_failure().line.c_str());
    ++cut;
  }
  return cut;
}

inline bool start(const char* name) {
  if (!prepare(name) || shop_pages_cut_short() != 0) return false;
  for (const tml_corpus_page& page : tml_corpus_pages) {
    if (std::string_view(page.name) != "menu") continue;
    screens_stored = 0;
    const int rc = compile(page.bytes, page.size);
    return (rc == 0 || rc == 1) && screens_stored > 0;
  }
  return false;
}

}  // namespace tml_fuzz
