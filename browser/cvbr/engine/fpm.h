// Form processing: the input being edited, terminal forms, submits and
// user-log posts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct rnm_cx;
struct rnm_input;
struct rnm_focus_element;
struct tml_scope;

inline constexpr int FPM_ERR_UNKNOWN = -32201;
inline constexpr int FPM_ERR_INPUT_TYPE = -32202;
inline constexpr int FPM_ERR_RUNTIME = -32203;
inline constexpr int FPM_ERR_POST_ID = -32204;
inline constexpr int FPM_ERR_FORMAT = -32205;
inline constexpr int FPM_ERR_BADDATA = -32206;
inline constexpr int FPM_ERR_POST_BUFFER = -32207;
inline constexpr int FPM_ERR_INIT = -32210;
inline constexpr int FPM_ERR_LOG_SEND = -32211;
inline constexpr int FPM_ERR_MEMORY = -32216;
// A terminal form's exit time-out expired.
inline constexpr int FPM_ERR_EXIT = -32217;
inline constexpr int FPM_ERR_WRONG_EQUAL = -32251;
inline constexpr int FPM_ERR_NOT_EQUAL = -32252;
inline constexpr int FPM_ERR_WRONG_NOT_EQUAL = -32253;
inline constexpr int FPM_ERR_EQUAL = -32254;
inline constexpr int FPM_ERR_WRONG_MIN = -32255;
inline constexpr int FPM_ERR_TOO_SHORT = -32256;
inline constexpr int FPM_ERR_WRONG_MAX = -32257;
inline constexpr int FPM_ERR_TOO_LONG = -32258;
inline constexpr int FPM_ERR_ASSIGN = -32259;
inline constexpr int FPM_ERR_SHA1 = -32260;
inline constexpr int FPM_ERR_SHA1_CAST = -32261;
inline constexpr int FPM_ERR_WRONG_CHECK = -32263;
inline constexpr int FPM_ERR_TOO_BIG = -32264;
inline constexpr int FPM_ERR_TOO_SMALL = -32265;
inline constexpr int FPM_ERR_PASSWORD = -32278;

// Flags of a key code fed to the editor; the low byte is the key.
inline constexpr int FPM_KEY_IGNORE = 0x400;
inline constexpr int FPM_KEY_DIRECT = 0x1000;
inline constexpr int FPM_KEY_TICK = 0x4000;

// Keys the editor acts on besides digits and ".".
inline constexpr int FPM_KEY_CORRECT = 137;
inline constexpr int FPM_KEY_00 = 139;
inline constexpr int FPM_KEY_CLEAR = 254;

// Sizes of the editing buffers.
inline constexpr std::size_t FPM_BUF_SIZE = 128;
// The length limit of an input without a size.
inline constexpr int FPM_DEFAULT_LIMIT = 125;

// What the formatter says of a position of the text being typed.
inline constexpr uint8_t FPM_CHAR_DIGIT = 1;
inline constexpr uint8_t FPM_CHAR_LETTER = 2;
inline constexpr uint8_t FPM_CHAR_END = 3;

// The characters each key gives, keys "0" to "9" and "." (entry 10).
inline constexpr std::size_t FPM_KEYS = 11;
using fpm_key_table = std::array<std::string, FPM_KEYS>;

struct fpm_cx;
// Checks `text` against the input's limits and, with `store`, stores it
// into the input's variable: 0, -32206 (the reason is in
// "err.baddata_reason") or another negative code.
using fpm_validator = int (*)(fpm_cx* fpm, std::string_view text, bool store);

struct fpm_cx {
  rnm_cx* rnm = nullptr;
  tml_scope* scope = nullptr;
  int screen_type = 0;
  // The variable type edited; 255 before an input is prepared.
  uint8_t type = 255;
  rnm_input* input = nullptr;
  std::string format;
  fpm_validator accept = nullptr;
  // Multi-tap editing.
  int pos = 0;
  int blink_count = 0;
  int key_prev = 0;
  uint8_t modified = 0;
  uint8_t sign = 0;
  const fpm_key_table* lang_table = nullptr;
  char buf[FPM_BUF_SIZE] = {};
  char input_buf[FPM_BUF_SIZE] = {};
  uint8_t input_char[FPM_BUF_SIZE] = {};
  // The cursor of a text input shows as a blank on every other blink.
  uint8_t cursor_blank = 0;
  // The variable's value as the input was prepared from it, whole (the
  // buffers above hold what fits them): what a check of the input judges
  // when nothing was typed into it.
  std::string value;
  // The password inputs whose text passed its check on this screen: their
  // variables keep only the digest, which cannot be checked again.
  std::vector<const rnm_input*> passwords_passed;
};

// A context for display, terminal-form and submit screens; null otherwise.
fpm_cx* FpmInit(rnm_cx* rnm, tml_scope* scope);
void FpmClose(fpm_cx* fpm);
// FpmTForm's answers besides 0 (nothing to read, or the data was taken: on
// to the next screen) and the negative codes.
inline constexpr int FPM_TFORM_AGAIN = 1;            // nothing done: the form runs again
inline constexpr int FPM_TFORM_KEY = 2;              // a key ended the wait
inline constexpr int FPM_TFORM_TIMEOUT = 3;          // the plain time-out
inline constexpr int FPM_TFORM_VARIANT_TIMEOUT = 4;  // the next screen's variant time-out
// 0, one of the answers above, -32206 bad data, -32217 exit, or another
// negative code.
int FpmTForm(fpm_cx* fpm);

// Prepares the focused input for editing from its variable. 0; -32201
// without a focus element or context; -32202 when it is not a text, number,
// date or password input; a formatting code.
int FpmInputInit(fpm_cx* fpm, rnm_focus_element* focus);
// One key (with the flags above), or with `input_string` the whole text at
// once. `phone_like`: a digit key at a letter position cycles through the
// key's characters. 0 or a negative code.
int FpmInput(fpm_cx* fpm, int code, const char* input_string, int phone_like);
// With `submit`, checks the text and stores it into the input's variable
// (0, -32206 or another code); without, 0.
int FpmInputDone(fpm_cx* fpm, int submit);
// Checks the value the input's variable holds, whole, against the input's
// limits, as FpmInputDone does with `submit` once the text is typed, and
// leaves the variable as it is (a date is judged at the precision of the
// input's format): 0 (passed, or no text input to check: read-only, another
// kind, or a password whose text passed on this screen), -32206 or another
// negative code. The input is then the one prepared.
int FpmCheckInput(fpm_cx* fpm, rnm_focus_element* input);
// The display text without the cursor.
int FpmRemoveCursor(fpm_cx* fpm);

// 0 or 3 (the reply is a page) with the target address in `uri`; a negative
// code.
int FpmProcessSubmit(fpm_cx* fpm, char* uri, int size);
void fpm_setVariantTimeout(int seconds);
int fpm_getVariantTimeout();
// Posts the user log `log_name` of `scope` to `uri` for the service.
// -32207 without a post buffer, -32211 when the log has no address, or the
// post's result.
int Fpm_logsub(const char* service_id, const char* log_name, tml_scope* scope, const char* uri);

// The post buffer's allocation, replaced by tests (null: the HTTP client's);
// a replacement answers null or a buffer of http_post_alloc.
using fpm_post_alloc_fn = uint8_t* (*)(int size);
void fpm_set_post_alloc(fpm_post_alloc_fn fn);
