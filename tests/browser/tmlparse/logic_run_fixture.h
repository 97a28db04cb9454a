// Compiled logic as the store runs it: the records are written by the
// screen-image writers, read back by the image readers and handed over as
// the loader does, then run in the scope of a service "svc".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "browser/tmlparse/scr_header.h"
#include "browser/tmlparse/scr_logic.h"
#include "browser/tmlparse/scr_logic_records.h"
#include "tests/browser/tmlparse/scr_out_fixture.h"
#include "tests/varlib/fixed_zone_fixture.h"
#include "varlib/logic/compiled_logic.h"

// One item of a settings section: a setting, or a condition with its settings.
struct SettingSrc {
  scr_setvar_src setvar;
  bool condition = false;
  scr_compare_src cmp;
  std::vector<scr_setvar_src> nested;
};
inline SettingSrc setting(const scr_setvar_src& s) {
  return {s, false, {}, {}};
}
inline SettingSrc condition(const scr_compare_src& c, std::vector<scr_setvar_src> nested) {
  return {{}, true, c, std::move(nested)};
}

// A template with its getvars (name, format).
struct TemplateSrc {
  const char* target;
  const char* text;
  std::vector<std::pair<const char*, const tml_valref*>> getvars;
};

inline tml_valref int_ref(const int32_t& value) {
  return {tml_valref_int, &value, sizeof value};
}
inline tml_valref script_ref(const char* text) {
  return tml_valref_text(tml_valref_script, text);
}
inline tml_valref exp_ref(const char* text) {
  return tml_valref_text(tml_valref_exp, text);
}

class LogicRun : public FixedZoneTest {
 protected:
  void SetUp() override {
    FixedZoneTest::SetUp();
    scope = scope_of("svc");
    ASSERT_NE(nullptr, scope);
  }

  // A value reference as the writer stores it and the loader reads it.
  static valref ref(const tml_valref* src, valref_type type = VALREF_STRING, const char* format = nullptr) {
    ScrOut out(256);
    EXPECT_EQ(0, valref_write(&out.ps, src, type, format));
    ScrCursor cursor(out.image());
    auto view = scr_read_valref(cursor);
    EXPECT_TRUE(view.ok()) << view.error();
    auto record = scr_valref_record(view.ok() ? *view : scr_valref_view{});
    EXPECT_TRUE(record.ok()) << record.error();
    return record.ok() ? std::move(*record) : valref{};
  }

  // The settings section of an image holding `items`.
  static std::vector<setvar> settings(const std::vector<SettingSrc>& items) {
    ScrOut out;
    EXPECT_EQ(0, scr_header_start(&out.ps));
    scr_mark_section(&out.ps, SCR_HDR_SETVARS);
    std::size_t next = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i != 0) scr_patch_here(&out.ps, next);
      if (!items[i].condition) {
        EXPECT_EQ(0, scr_write_setvar(&out.ps, items[i].setvar, false, &next));
        continue;
      }
      EXPECT_EQ(0, scr_write_condition(&out.ps, items[i].cmp, &next));
      std::size_t nested_next = 0;
      for (std::size_t j = 0; j < items[i].nested.size(); ++j) {
        if (j != 0) scr_patch_here(&out.ps, nested_next);
        EXPECT_EQ(0, scr_write_setvar(&out.ps, items[i].nested[j], true, &nested_next));
      }
    }
    scr_header_finish(&out.ps, EMPTY_SCREEN);
    auto list = scr_load_setvars(out.image());
    EXPECT_TRUE(list.ok()) << list.error();
    return list.ok() ? std::move(*list) : std::vector<setvar>{};
  }

  // The string-templates section of an image holding `items`.
  static std::vector<strtemplate> templates(const std::vector<TemplateSrc>& items) {
    ScrOut out;
    EXPECT_EQ(0, scr_header_start(&out.ps));
    scr_mark_section(&out.ps, SCR_HDR_STRTEMPLATES);
    std::size_t next = 0, end = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i != 0) scr_patch_here(&out.ps, next);
      EXPECT_EQ(0, scr_write_strtemplate(&out.ps, items[i].target, items[i].text, &next, &end));
      for (const auto& [name, format] : items[i].getvars)
        EXPECT_EQ(0, scr_write_getvar(&out.ps, name, format));
      scr_patch_here(&out.ps, end);
    }
    scr_header_finish(&out.ps, EMPTY_SCREEN);
    auto list = scr_load_strtemplates(out.image());
    EXPECT_TRUE(list.ok()) << list.error();
    return list.ok() ? std::move(*list) : std::vector<strtemplate>{};
  }

  // The variants of a next-screen record holding `items`.
  static std::vector<tml_variant> variants(const std::vector<scr_variant_src>& items) {
    const tml_valref fallback = str_ref("default.tml");
    ScrOut out;
    std::size_t end = 0, next = 0;
    EXPECT_EQ(0, scr_write_nextsc(&out.ps, &fallback, &end));
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i != 0) scr_patch_here(&out.ps, next);
      EXPECT_EQ(0, scr_write_variant(&out.ps, items[i], &next));
    }
    scr_patch_here(&out.ps, end);
    ScrCursor cursor(out.image());
    auto record = scr_read_nextsc(cursor);
    EXPECT_TRUE(record.ok()) << record.error();
    if (!record.ok()) return {};
    auto list = scr_variant_records(record->variants);
    EXPECT_TRUE(list.ok()) << list.error();
    return list.ok() ? std::move(*list) : std::vector<tml_variant>{};
  }

  // A variable's value as text, or "<error N>".
  std::string shown(const char* name) const {
    valref r;
    EXPECT_EQ(0, VarlibValrefSet(&r, VALREF_VARNAME, name, 0));
    auto text = VarlibValref(&r, scope);
    return text.ok() ? text->str() : "<error " + std::to_string(text.error()) + ">";
  }

  int declare(const char* name, tml_variable_type type, const void* value, tml_variable_type valtype,
              const char* formatter = nullptr) const {
    return VarlibAddToScope(scope, name, type, value, valtype, 24, 256, formatter);
  }
  int declare_date(const char* name, const tml_datetime& value) const {
    return declare(name, TML_VAR_DATE, &value, TML_VAR_DATE);
  }

  tml_scope* scope = nullptr;
};
