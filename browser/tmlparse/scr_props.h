// The screen properties and the properties of the screen kinds in a screen
// image.
//
// Screen properties (header offset 6): an empty string; value references
// menu and cancel (string), beep and timeout (integer); the next-screen and
// error-screen records (scr_logic.h); the background: address (string),
// u8 repeat (0 repeat, 1 repeat-x, 2 repeat-y, 3 no-repeat), u8 attachment
// (0 scroll, 1 fixed).
//
// Screen-kind properties (header offset 8):
//   form       u16 offsets of the card list, the PIN-entry record and the
//              prompt block (0 absent); then an optional bad-data record,
//              and either a PIN-entry record (u8 length, u8 type, prompt,
//              u8 1 when blocks follow, then u16 END and the blocks) or card
//              entries (parser, parameters) and an optional prompt block
//   call_func  u8 index of the function
//   submit     value references target and description (string), u8 cache,
//              u8 answer expected, the connection-error next-screen record,
//              then u8 0 and the posted variables up to the section end
//              (name, value reference format), or u8 1 and the name of the
//              log. The content byte is written also when the element has
//              no content (0, no variables): the loader always reads it.
//   trans      u8 command; new: value reference type (string); submit:
//              value reference target (string), the connection-error
//              record, u8 0, posted variables; confirm: u8 status; record:
//              nothing
//   call       value reference identifier (string), u8 call type, u8
//              display control, value reference password (string), u8 count
//              of arguments, u8 count of return values, then the arguments
//              (identifier, value reference string), then the return values
//              (identifier, variable name); the two kinds cannot be told
//              apart by their bytes, so all arguments come first
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "browser/tmlparse/scr_logic.h"

// Screen properties up to the two next-screen records.
struct scr_screen_props_src {
  const tml_valref* menu = nullptr;
  const tml_valref* cancel = nullptr;
  const tml_valref* beep = nullptr;
  const tml_valref* timeout = nullptr;
};
int scr_write_screen_props(tml_parser_state* ps, const scr_screen_props_src& props);

struct scr_background {
  const char* address = nullptr;
  uint8_t repeat = 0;
  uint8_t attachment = 0;
};
// The background's address and repeat byte, and for the screen's own
// background (`screen_background`) the attachment byte.
int write_background(tml_parser_state* ps, const scr_background& bg, bool screen_background);

// Form: positions in the three offsets of its head.
inline constexpr std::size_t SCR_FORM_CARDS = 0;
inline constexpr std::size_t SCR_FORM_PINENTRY = 2;
inline constexpr std::size_t SCR_FORM_PROMPT = 4;
int scr_write_form_head(tml_parser_state* ps, std::size_t* head_at);
int scr_write_card(tml_parser_state* ps, const char* parser, const char* params);
// A PIN-entry record; with `has_content` END is reserved and its offset told.
int scr_write_pinentry(tml_parser_state* ps, uint8_t length, uint8_t type, const char* prompt,
                       bool has_content, std::size_t* end_at);

int scr_write_callfunc(tml_parser_state* ps, uint8_t index);

// Submit up to its connection-error record, which follows.
int scr_write_submit_head(tml_parser_state* ps, const tml_valref* tgt, const tml_valref* desc, uint8_t cache,
                          uint8_t ansexp);
// The content byte of posted variables (each then written by scr_write_getvar).
int scr_write_postvars_start(tml_parser_state* ps);
// The content byte of a submitted log and its name.
int scr_write_submit_log(tml_parser_state* ps, const char* name);

int scr_write_trans_new(tml_parser_state* ps, const tml_valref* type);
// A transaction submit up to its connection-error record, which follows,
// then scr_write_postvars_start and the posted variables.
int scr_write_trans_submit(tml_parser_state* ps, const tml_valref* tgt);
int scr_write_trans_confirm(tml_parser_state* ps, uint8_t status);
int scr_write_trans_record(tml_parser_state* ps);

// Call up to its two counts, which are left 0; `counts_at` is the offset of
// the argument count (the return-value count follows it), for scr_patch8.
int scr_write_call_head(tml_parser_state* ps, const tml_valref* id, uint8_t type, uint8_t display,
                        const tml_valref* password, std::size_t* counts_at);
int scr_write_call_arg(tml_parser_state* ps, const char* id, const tml_valref* value);
int scr_write_call_retval(tml_parser_state* ps, const char* id, const char* variable);

// Readers. Each takes a whole image (checked with scr_read_header) and
// fails with SCR_ERR_BAD_IMAGE when the section is absent, of another
// screen kind, or runs past its end.
struct scr_background_view {
  std::string_view address;
  uint8_t repeat = 0;
  uint8_t attachment = 0;
};
struct scr_screen_props_view {
  scr_valref_view menu;
  scr_valref_view cancel;
  scr_valref_view beep;
  scr_valref_view timeout;
  scr_nextsc_view next;
  scr_nextsc_view error;
  scr_background_view background;
};
zuk::Result<scr_screen_props_view> scr_read_screen_props(std::span<const uint8_t> image);

struct scr_card_view {
  std::string_view parser;
  std::string_view params;
};
struct scr_pinentry_view {
  uint8_t length = 0;
  uint8_t type = 0;
  std::string_view prompt;
  bool has_content = false;
  uint16_t end = 0;             // with content: the offset after its blocks
  std::size_t blocks = 0;       // with content: the offset of the first block
};
struct scr_form_view {
  uint16_t card_offset = 0;
  uint16_t pinentry_offset = 0;
  uint16_t prompt_offset = 0;
  std::optional<std::size_t> baddata;  // offset of the bad-data record
  std::vector<scr_card_view> cards;
  std::optional<scr_pinentry_view> pinentry;
};
zuk::Result<scr_form_view> scr_read_form(std::span<const uint8_t> image);

zuk::Result<uint8_t> scr_read_callfunc(std::span<const uint8_t> image);

struct scr_submit_view {
  scr_valref_view tgt;
  scr_valref_view desc;
  uint8_t cache = 0;
  uint8_t ansexp = 0;
  scr_nextsc_view econn;
  uint8_t content = SCR_SUBMIT_POSTVARS;
  std::vector<scr_getvar_view> postvars;  // SCR_SUBMIT_POSTVARS
  std::string_view log_name;              // SCR_SUBMIT_LOG
};
zuk::Result<scr_submit_view> scr_read_submit(std::span<const uint8_t> image);

struct scr_trans_view {
  uint8_t command = SCR_TRANS_NEW;
  scr_valref_view type;                   // new
  scr_valref_view tgt;                    // submit
  scr_nextsc_view econn;                  // submit
  std::vector<scr_getvar_view> postvars;  // submit
  uint8_t status = 0;                     // confirm
};
zuk::Result<scr_trans_view> scr_read_trans(std::span<const uint8_t> image);

struct scr_call_arg_view {
  std::string_view id;
  scr_valref_view value;
};
struct scr_call_retval_view {
  std::string_view id;
  std::string_view variable;
};
struct scr_call_view {
  scr_valref_view id;
  uint8_t type = 0;
  uint8_t display = 0;
  scr_valref_view password;
  std::vector<scr_call_arg_view> args;
  std::vector<scr_call_retval_view> retvals;
};
zuk::Result<scr_call_view> scr_read_call(std::span<const uint8_t> image);
