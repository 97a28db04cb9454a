// The handlers the browsing states call: links, screens, peripheral
// results, forms and the screens that run something.
#pragma once

#include <span>

#include "browser/cvbr/engine/cvbr_outcome.h"
#include "platforms/terminal/async/async_per.h"

struct valref;
struct NextSc;

// Finalisation modes of the focus.
inline constexpr int CVBR_FIN_RESET = 0;
inline constexpr int CVBR_FIN_SUBMIT = 1;

// Wanted state with the pass-through substitutions; the current state
// becomes the wanted one.
void set_state(int s);
void next_state();

// True when a screen's menu, cancel or error reference names a link: a screen
// without the attribute carries the document's default, the empty text,
// which is no link.
bool cvbr_has_link(const valref& ref);

int cvbr_follow_link(const char* link, int same_service);
// On to the screen's next screen, after the form check when `check_form`
// (a submit; a reset goes on unchecked). A failure is recorded in cvbr_err.
void cvbr_next_screen(bool check_form);
int follow_valref_link(const valref* ref);
// The first variant whose condition holds, else the default target, into
// `dst` (at most 128 characters).
int process_nextsc(const NextSc* nextsc, std::span<char> dst);
int change_service(int keep);

int screen_init(int skip_rnm_init, int light_init);
int screen_refresh();
int screen_close();
int screen_timeout_set(int* timeout);
int screen_navigate(int dir);
int vkbrd_navigate(int dir);

int wait_peripheral(async_res* res);
int keyboard_widget(async_res* res);
// Proceed; reset when the screen's time-out link was followed; exit; or a
// negative code.
cvbr::Step handle_per_res(async_res* res);
int process_key(int key);
int process_touch(const async_res* res);
// Proceed (the form runs again unless a next state was asked for), exit, or
// a negative code.
cvbr::Step process_tform();
int process_baddata();
// Every input of the form the user may edit checked against its own limits,
// in the order of the page, before the form goes on to its next screen: 0
// when all pass; 2 when one is refused (it has the focus, and the bad-data
// state shows its refusal); or a negative code.
int cvbr_form_check();
int stop_baddata();
// The built-in function `number`: proceed (on to the next screen), stay
// (the screen was set up again), exit, or a negative code.
cvbr::Step process_callfunc(int number);
int process_submit();
int process_trans();
int process_call();
int process_return();
void sound_key(int key);
