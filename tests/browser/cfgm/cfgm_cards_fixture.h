// The card objects over an active service "Shop": their table files read
// back by record.
#pragma once

#include <string>

#include "tests/browser/cfgm/cfgm_docs.h"
#include "tests/browser/cfgm/cfgm_fixture.h"
#include "utils/common/byte_order.h"

class CardTables : public CfgmTest {
 protected:
  // The base set-up comes first, as the service is added to the manager that it prepares.
  void SetUp() override {
    CfgmTest::SetUp();
    id = activate("Shop");
  }

  // With id "0001", path("mib") is "c:/cfgm/c0001mib".
  std::string path(const char* name) const { return "c:/cfgm/c" + id + name; }
  // The file's raw bytes, with no restoring from a backup; a missing file reads as empty.
  Bytes table(const char* name) const { return file(path(name)); }

  // Stops after parsing, so a test sees the parser's own code; apply() goes on to configure the
  // service.
  static int parse(const autoconfig_object& object, const char* name) {
    Bytes d = cfgm_test::doc(name);
    return parse_response(d.data(), static_cast<uint32_t>(d.size()), object);
  }
  static int apply(const autoconfig_object& object, const char* name) { return reply(object, cfgm_test::doc(name)); }

  static std::string text(const Bytes& b, std::size_t at, std::size_t n) {
    return {b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n)};
  }
  // Two bytes, the low one first, read as signed.
  static int16_t i16(const Bytes& b, std::size_t at) { return static_cast<int16_t>(zuk::le::read16(b, at)); }

  std::string id;
};
