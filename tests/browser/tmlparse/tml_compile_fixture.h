// Compiling the test pages (tml_cases.h, encoded by tmlc at build time) in
// the scope of a current service "svc", with the compiled screens kept here
// instead of in the page cache.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "browser/tmlparse/tml_compile.h"
#include "tests/browser/tmlparse/tml_compile_entries.h"
#include "tests/varlib/varlib_fixture.h"
#include "tml_cases.h"
#include "utils/common/container_of.h"
#include "utils/common/entry.h"

// Runs the compiler without a page cache: a page's bytes go in through `compile`, finished screens
// land in `screens` by name, and linked addresses collect in `links`.
class TmlCompileTest : public VarlibTest {
 protected:
  // Static because the store entry is a plain function pointer, so its lambda cannot capture the
  // fixture. `SetUp` therefore has to empty it for each test.
  static inline std::map<std::string, std::vector<uint8_t>> screens;
  static constexpr char kUri[] = "http://host/dir/page.tml";

  void SetUp() override {
    VarlibTest::SetUp();
    screens.clear();
    service_set_current_id("svc");
    scope = scope_of("svc");
    tml_compile_install_entries([](cache_elem*, const char* name, const void* buf, uint32_t len) {
      const auto* b = static_cast<const uint8_t*>(buf);
      // Copies the image, and a later screen of the same name replaces the earlier one.
      screens[name] = std::vector<uint8_t>(b, b + len);
      return 0;
    });
  }

  void TearDown() override {
    tml_free_links(&links);
    zuk::uninstall_entries();
    VarlibTest::TearDown();
  }

  static std::vector<uint8_t> doc(std::string_view name) {
    for (const tml_case_doc& c : tml_case_docs) {
      if (name == c.name) return {c.bytes, c.bytes + c.size};
    }
    ADD_FAILURE() << "no test page " << name;
    return {};
  }

  // Takes the bytes by value, so each call parses its own copy and the caller's document can be
  // altered or compiled again.
  int compile(std::vector<uint8_t> bytes) {
    return tml_parse_tml(bytes.data(), bytes.size(), kUri, &links, nullptr);
  }
  int compile(std::string_view name) { return compile(doc(name)); }

  std::vector<std::pair<std::string, uint8_t>> link_list() const {
    std::vector<std::pair<std::string, uint8_t>> out;
    // The list is circular: it ends on coming back to its head.
    for (const list_head* n = links.next; n != &links; n = n->next) {
      const auto* link = ZUK_CONTAINER_OF(n, const tml_resource_struct, list);
      out.emplace_back(link->href, link->rev);
    }
    return out;
  }

  tml_scope* scope = nullptr;
  list_head links;
};
