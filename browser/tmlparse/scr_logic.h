// The compiled logic of a screen image: binary operations, the variable
// settings with their conditions, string templates with their getvars,
// log-record references, and next-screen records with their variants.
//
// Layouts (offsets from the image start; NEXT 0 ends a chain):
//   binary operation  u8 op, value reference lo, value reference ro, formatter
//   setting           u8 0, u16 NEXT, binary operation (op 0-5), target name
//   condition         u8 1, u16 NEXT, binary operation (op 6-10), then nested
//                     settings up to NEXT (or the section end when NEXT is 0),
//                     each: u16 NEXT2, binary operation, target name
//   string template   u16 NEXT, u16 END, target name, template text, then
//                     getvars up to END, each: variable name, value reference
//   log-record ref    u16 NEXT, log name
//   next screen       value reference address (string), u16 END (after the
//                     last variant; 0 without variants), the variants, each:
//                     u16 NEXT, binary operation, u32 key, value reference
//                     address (string), value reference time-out (integer)
//
// The writers leave NEXT and END as placeholders and tell their offsets; the
// compiler fills them (scr_patch_here) once it knows what follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "browser/tmlparse/scr_valref.h"

// A comparison: both operands are written in the comparison type with the
// formatter, and the formatter follows them. Null operands are unspecified
// (a key or time-out variant).
struct scr_compare_src {
  uint8_t op = SCR_OP_EQUAL;
  const tml_valref* lo = nullptr;
  const tml_valref* ro = nullptr;
  valref_type type = VALREF_STRING;
  const char* formatter = nullptr;
};

// A variable setting: the operands are written as string value references
// (the run time deformats and converts them with the formatter).
struct scr_setvar_src {
  uint8_t op = SCR_OP_SET;
  const tml_valref* lo = nullptr;
  const tml_valref* ro = nullptr;
  const char* formatter = nullptr;
  const char* target = nullptr;
};

// An item of the settings section (`nested` false) or a setting inside a
// condition (`nested` true: no kind byte).
int scr_write_setvar(tml_parser_state* ps, const scr_setvar_src& setvar, bool nested, std::size_t* next_at);
// The head of a condition; its nested settings follow.
int scr_write_condition(tml_parser_state* ps, const scr_compare_src& cmp, std::size_t* next_at);

// The head of a string template; its getvars follow, then END is filled.
int scr_write_strtemplate(tml_parser_state* ps, const char* target, const char* text, std::size_t* next_at,
                          std::size_t* end_at);
// A getvar (of a template, or a posted variable): the name and the format as
// a string value reference (unspecified when there is none).
int scr_write_getvar(tml_parser_state* ps, const char* name, const tml_valref* format);

int scr_write_logrec(tml_parser_state* ps, const char* name, std::size_t* next_at);

// The head of a next-screen record; END stays 0 unless variants follow.
int scr_write_nextsc(tml_parser_state* ps, const tml_valref* uri, std::size_t* end_at);
struct scr_variant_src {
  scr_compare_src cmp;
  uint32_t key = 0;  // the key's scan code, 0 for none
  const tml_valref* uri = nullptr;
  const tml_valref* timeout = nullptr;
};
int scr_write_variant(tml_parser_state* ps, const scr_variant_src& variant, std::size_t* next_at);

// Readers. Texts point into the image. Chains must move forward and stay in
// their section, else SCR_ERR_BAD_IMAGE; an operation code above 10 gives
// SCR_ERR_BAD_OPERATION.
struct scr_binop_view {
  uint8_t op = 0;
  scr_valref_view lo;
  scr_valref_view ro;
  std::string_view formatter;
};
zuk::Result<scr_binop_view> scr_read_binop(ScrCursor& c);

struct scr_setvar_view {
  uint16_t next = 0;
  scr_binop_view bop;
  std::string_view target;
};
struct scr_setting_view {
  uint8_t kind = SCR_ITEM_SETVAR;
  uint16_t next = 0;
  scr_binop_view bop;
  std::string_view target;              // SCR_ITEM_SETVAR
  std::vector<scr_setvar_view> nested;  // SCR_ITEM_CONDITION
};
// The settings section of an image (empty when absent).
zuk::Result<std::vector<scr_setting_view>> scr_read_settings(std::span<const uint8_t> image);

struct scr_getvar_view {
  std::string_view name;
  scr_valref_view format;
};
struct scr_strtemplate_view {
  uint16_t next = 0;
  uint16_t end = 0;
  std::string_view target;
  std::string_view text;
  std::vector<scr_getvar_view> getvars;
};
zuk::Result<std::vector<scr_strtemplate_view>> scr_read_strtemplates(std::span<const uint8_t> image);
// Getvars (name, format) from the cursor up to offset `end`.
zuk::Result<std::vector<scr_getvar_view>> scr_read_getvars(ScrCursor& c, std::size_t end);

struct scr_logrec_view {
  uint16_t next = 0;
  std::string_view name;
};
zuk::Result<std::vector<scr_logrec_view>> scr_read_logrecs(std::span<const uint8_t> image);

struct scr_variant_view {
  uint16_t next = 0;
  scr_binop_view bop;
  uint32_t key = 0;
  scr_valref_view uri;
  scr_valref_view timeout;
};
struct scr_nextsc_view {
  scr_valref_view uri;
  uint16_t end = 0;
  std::vector<scr_variant_view> variants;
};
// The next-screen record at the cursor; the cursor ends after it.
zuk::Result<scr_nextsc_view> scr_read_nextsc(ScrCursor& c);
