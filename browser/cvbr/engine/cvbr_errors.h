// The engine's codes, the one pending browser error and its handling.
#pragma once

#include <cstdint>

struct cvbr_ctx;
using cvbr_ctx_t = cvbr_ctx;

inline constexpr int CVBR_ERR_INIT = -32600;
inline constexpr int CVBR_ERR_PERIPH_OPEN = -32601;
inline constexpr int CVBR_ERR_GRAPHIC = -32602;
inline constexpr int CVBR_ERR_NOT_INIT = -32603;
inline constexpr int CVBR_ERR_FILE_OPEN = -32604;
inline constexpr int CVBR_ERR_FILE_CREATE = -32605;
inline constexpr int CVBR_ERR_FILE_WRITE = -32606;
inline constexpr int CVBR_ERR_VARLIB = -32610;
inline constexpr int CVBR_ERR_INDICATORS = -32611;
inline constexpr int CVBR_ERR_RNM = -32612;
inline constexpr int CVBR_ERR_FPM = -32613;
inline constexpr int CVBR_ERR_VKBRD = -32614;
inline constexpr int CVBR_ERR_ULOG = -32615;
inline constexpr int CVBR_ERR_HTTP = -32616;
inline constexpr int CVBR_ERR_INITM = -32617;
inline constexpr int CVBR_ERR_NET_MEDIA = -32618;
inline constexpr int CVBR_ERR_UPDATE = -32619;
inline constexpr int CVBR_ERR_SERVICE = -32620;
inline constexpr int CVBR_ERR_TRANS = -32621;
inline constexpr int CVBR_ERR_PLUGIN = -32622;
inline constexpr int CVBR_ERR_CRYPTO = -32623;
inline constexpr int CVBR_ERR_SIGN_UNSUPPORTED = -32625;
inline constexpr int CVBR_ERR_NO_NEXTSC = -32626;
inline constexpr int CVBR_ERR_PAGE_OPEN = -32627;
inline constexpr int CVBR_ERR_WRONG_URI = -32628;
inline constexpr int CVBR_ERR_SETVAR = -32629;
inline constexpr int CVBR_ERR_NO_BADDATA = -32630;
inline constexpr int CVBR_ERR_CHECKBOX = -32631;
inline constexpr int CVBR_ERR_ECONN_INVALID = -32632;
inline constexpr int CVBR_ERR_STRTEMPLATE = -32633;
inline constexpr int CVBR_ERR_BATTERY = -32634;
inline constexpr int CVBR_ERR_PERIPH_INQUIRY = -32635;
inline constexpr int CVBR_ERR_BACKLIGHT = -32636;
inline constexpr int CVBR_ERR_SIGN_WIDGET = -32637;
inline constexpr int CVBR_ERR_TOUCH_CALIB = -32638;
inline constexpr int CVBR_ERR_NO_TOUCH = -32639;
inline constexpr int CVBR_ERR_MEMORY = -32640;
inline constexpr int CVBR_ERR_SCR_TYPE = -32641;
inline constexpr int CVBR_ERR_ECONN = -32642;
inline constexpr int CVBR_ERR_TIMER = -32643;
inline constexpr int CVBR_ERR_CALCFUNC = -32644;
inline constexpr int CVBR_ERR_WRONG_LINK = -32645;
inline constexpr int CVBR_ERR_SERVICE_UNAVAILABLE = -32646;
inline constexpr int CVBR_ERR_CACHE_ATTACKED = -32647;
inline constexpr int CVBR_ERR_SECURITY_KEY = -32648;
inline constexpr int CVBR_ERR_VAS_MSG_SIZE = -32649;
inline constexpr int CVBR_ERR_VAS_STACK = -32650;
inline constexpr int CVBR_ERR_VAS_PARSE = -32651;
inline constexpr int CVBR_ERR_VAS_STACK_EMPTY = -32652;
inline constexpr int CVBR_ERR_SCHEDULER = -32653;
inline constexpr int CVBR_ERR_SCHEDULER_SLOTS = -32654;

enum err_type : int {
  GENERIC_ERROR = 0,
  URI_ERROR = 1,
  FILE_ERROR = 2,
};

inline constexpr int CVBR_ERR_URI_SIZE = 129;

struct cvbr_err_ctx {
  int err_code = 0;
  int err_reason = 0;
  int err_screen_flag = 0;
  int err_line = 0;
  cvbr_ctx_t* cvbr_ctx = nullptr;
  err_type type = GENERIC_ERROR;
  union {
    char uri[CVBR_ERR_URI_SIZE];
    const char* file;
  } ctx{};
};

// The one error context.
extern cvbr_err_ctx* const cvbr_err;

void cvbr_err_ctx_reset();
// Records `code` raised at `line`; a pending code becomes the reason.
void cvbr_exception(int code, int line);
// As cvbr_exception with the failing callee's code as the reason.
void cvbr_exception_reason(int code, int reason, int line);
// As cvbr_exception, naming the address concerned (cut to 128 characters).
void cvbr_exception_uri(int code, const char* uri, int line);
// As cvbr_exception, naming the file concerned (the pointer is kept).
void cvbr_exception_file(int code, const char* file, int line);
// The pending code, 0 when none.
int cvbr_err_pending();

int cvbr_err_is_fatal(int code);
int cvbr_err_need_reason(int code);

// Writes the first error and the browser's error into "err.code.low" and
// "err.code.high" for the page that shows them; a failed write is traced.
void cvbr_write_err_codes(int32_t low, int32_t high);

// Reports and clears the pending error: 0 when an error page is to be shown
// (also when nothing is pending), 1 when the run must end.
int handle_error();
// Stores the error stack into the system log; -32640 when it cannot.
int submit_error();
