/*
 * Timers are compared with one shared count that timers_step moves on; nothing fires by itself, so
 * an expiry is noticed only when the user calls timer_check. single_timer_init empties a timer's
 * link, and timer_add tests that link to avoid linking the same timer twice.
 */
#include "peripherals/timers/timers.h"

#include "utils/common/container_of.h"
#include "utils/common/module_state.h"

namespace {

constexpr std::uint32_t kStep = 10;

timers_head& timers_glob() {
  static timers_head h;
  return h;
}

void unlink_all() {
  list_head* head = &timers_glob().timers;
  // The head is read afresh each round, so no link of a removed timer is followed.
  while (!list_empty(head)) {
    timer* t = ZUK_CONTAINER_OF(head->next, timer, list);
    timer_off(t);
    list_del(&t->list);
  }
}

// Timers of users gone with the previous run are only forgotten, never
// written to.
const zuk::StateReset reset_timers{"timers", [] {
                                     list_init(&timers_glob().timers);
                                     timers_glob().cntr = 0;
                                   }};

}  // namespace

void timers_init() {
  list_init(&timers_glob().timers);
  timers_glob().cntr = 0;
}

void timers_close() { unlink_all(); }

void single_timer_init(timer* t) {
  list_init(&t->list);
  t->timeout = 0;
  timer_off(t);
}

void timer_add(timer* t, std::uint32_t timeout) {
  t->timeout = timeout;
  timer_off(t);
  if (list_empty(&t->list)) list_add_tail(&t->list, &timers_glob().timers);
}

// At count 50 a timeout of 30 gives a stop of 80: timer_check answers 0 at 80 and 1 at 90, then
// sets the next stop to 120.
void timer_on(timer* t, std::uint32_t timeout) {
  if (timeout != 0xFFFFFFFF) t->timeout = timeout;
  t->start = timers_glob().cntr;
  t->stop = t->start + t->timeout;
}

void timer_off(timer* t) {
  t->start = 0;
  t->stop = 0;
}

int timer_check(timer* t) {
  if (t->start == 0 && t->stop == 0) return 0;
  const std::uint32_t cntr = timers_glob().cntr;
  if (cntr <= t->stop) return 0;
  // A stop that wrapped past 2^32 lies below its start.
  if (t->stop <= t->start && cntr >= t->start) return 0;
  t->start = cntr;
  t->stop = cntr + t->timeout;
  return 1;
}

void timers_pause() { timers_glob().cntr = 0; }

void timers_resume() { timers_glob().cntr = 0; }

void timers_step() { timers_glob().cntr += kStep; }

std::uint32_t timers_counter() { return timers_glob().cntr; }
