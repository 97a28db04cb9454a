// The HTTP client over the page cache: a power-cycled terminal with the
// cache started, the system variables the client reads kept in the cache
// fixture's table, and service names answered from a table here.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "browser/http/http_cache.h"
#include "browser/http/http_client.h"
#include "browser/http/http_parser.h"
#include "browser/services/service_updates_query.h"
#include "tests/browser/http/cache_fixture.h"
#include "tests/support/power_cycle.h"

class HttpTest : public CacheTest {
 protected:
  static inline std::map<std::string, std::string> names;

  void SetUp() override {
    zuk_test::power_cycle();
    CacheTest::SetUp();
    names = {{"SYST", "SYSTEM"}, {"SRV1", "Shop"}};
    vars["terminal.model"] = "M5100";
    service_name_entry.install([](const char* id) -> const char* {
      const auto it = names.find(id);
      return it != names.end() ? it->second.c_str() : nullptr;
    });
  }

  static std::vector<uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    for (int b : list) out.push_back(static_cast<uint8_t>(b));
    return out;
  }
  static void append(std::vector<uint8_t>& out, std::string_view text, bool zero = true) {
    out.insert(out.end(), text.begin(), text.end());
    if (zero) out.push_back(0);
  }
  static std::string agent() { return "Kelvane/3.1.5.0/" + vars["terminal.model"]; }
};
