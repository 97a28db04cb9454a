// A layout test with a variable scope for value references and a page
// cache holding the pictures a test stores.
#pragma once

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "browser/services/services.h"
#include "tests/browser/rnm/layout_fixture.h"
#include "varlib/varlib.h"

inline std::map<std::string, std::vector<uint8_t>> g_pictures;

// A colour picture of `w` x `h` pixels, all `fill`.
inline std::vector<uint8_t> picture(int w, int h, uint8_t fill = 7) {
  std::vector<uint8_t> data(6 + static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill);
  data[0] = 0;
  zuk::le::write16(data, 1, static_cast<uint16_t>(w));
  zuk::le::write16(data, 3, static_cast<uint16_t>(h));
  data[5] = 8;
  return data;
}

class PictureTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    g_pictures.clear();
    rnm_glob->getres_cb.is_cached = [](const char* uri, int) { return g_pictures.count(uri) != 0 ? 1 : 0; };
    rnm_glob->getres_cb.uri2data = [](const char* uri, uint8_t** data) {
      const auto it = g_pictures.find(uri);
      if (it == g_pictures.end()) return -1;
      *data = static_cast<uint8_t*>(std::malloc(it->second.size()));
      std::memcpy(*data, it->second.data(), it->second.size());
      return static_cast<int>(it->second.size());
    };
    ASSERT_EQ(0, VarlibInit(0));
    service_set_current_id("svc");
    auto scope = VarlibCreateScope("svc");
    ASSERT_TRUE(scope.ok());
    rnm_glob->scope = *scope;
  }
  void TearDown() override {
    rnm_glob->reset();
    VarlibClose();
    service_set_current_id(nullptr);
    LayoutTest::TearDown();
  }
  // Null writes an unspecified reference, "var:name" a variable's.
  static void put_ref(BodyRecords& b, const char* text) {
    if (text == nullptr) {
      b.u8(VALREF_UNSPECIFIED);
    } else if (std::string_view(text).starts_with("var:")) {
      b.u8(VALREF_VARNAME).str(text + 4);
    } else {
      b.u8(VALREF_STRING).str(text);
    }
  }
};
