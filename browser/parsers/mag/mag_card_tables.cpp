#include "browser/parsers/mag/mag_card_tables.h"

#include <string>

#include "browser/services/services.h"
#include "utils/common/module_state.h"

namespace {

struct mag_card_tables_state {
  mag_tables tables;
  std::string service;  // whose tables they are
  bool read = false;
  void reset() { *this = mag_card_tables_state{}; }
};

mag_card_tables_state& card_tables_state() {
  static mag_card_tables_state st;
  return st;
}

const zuk::StateReset reset_mag_card_tables{"mag_card_tables", [] { card_tables_state().reset(); }};

}  // namespace

zuk::Result<mag_tables*> mag_card_tables(bool verdicts) {
  mag_card_tables_state& st = card_tables_state();
  const char* sid = ServiceGetCurrent();
  const std::string service = sid != nullptr ? sid : "";
  if (!st.read || st.service != service) {
    st.read = false;
    if (const int rc = mag_tables_open(st.tables, verdicts); rc != 0) return zuk::Error{rc};
    st.service = service;
    st.read = true;
  } else if (verdicts && !st.tables.with_verdicts) {
    if (const int rc = mag_tables_add_verdicts(st.tables); rc != 0) {
      mag_card_tables_forget();
      return zuk::Error{rc};
    }
  }
  return &st.tables;
}

void mag_card_tables_forget() {
  // Only marked: an IIN check that has configuration applied (which runs
  // "init") reads them again into the same object while it holds it.
  mag_card_tables_state& st = card_tables_state();
  st.read = false;
  st.service.clear();
}
