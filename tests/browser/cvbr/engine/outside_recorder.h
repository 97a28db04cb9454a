// Records what call screens and terminal forms ask outside the browser, in
// order, and answers as the test says; the real calls are used for the rest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "browser/cvbr/engine/outside_calls.h"
#include "platforms/terminal/inter_app/inter_app.h"
#include "platforms/terminal/pinentry/pinentry.h"

class OutsideRecorder {
 public:
  OutsideRecorder() {
    current() = this;
    calls_ = outside();
    calls_.set_color_depth = [](int depth) { return current()->note("depth " + std::to_string(depth)); };
    calls_.peripherals_close = [](int disp) { return current()->note("close " + std::to_string(disp)); };
    calls_.peripherals_init = [](int disp) { return current()->note("init " + std::to_string(disp)); };
    calls_.app_send_receive = [](char* name, uint32_t to, app_inout_buffs* buffs) {
      OutsideRecorder& r = *current();
      r.note("exchange " + std::string(name));
      r.request.assign(buffs->buff, buffs->buff + buffs->size_in);
      r.size_in = buffs->size_in;
      r.size_out = buffs->size_out;
      return AppSendReceive(name, to, buffs);
    };
    calls_.pin_entry = [](pinentry_config* cfg, pinentry_result* out, uint32_t timeout) {
      OutsideRecorder& r = *current();
      r.note("pin " + std::to_string(timeout));
      r.pin_request = *cfg;
      r.prompt = cfg->prompt != nullptr ? cfg->prompt : "";
      *out = r.pin_result;
      return r.pin_answer;
    };
    calls_.set_plugin_status = [](const char* name, int status) {
      current()->note("plugin " + std::string(name) + " " + std::to_string(status));
    };
    calls_.handle_sys_key = [](int key) {
      current()->note("key " + std::to_string(key));
      return current()->key_answer;
    };
    previous_ = outside_set(&calls_);
  }
  ~OutsideRecorder() {
    outside_set(previous_);
    current() = nullptr;
  }
  OutsideRecorder(const OutsideRecorder&) = delete;
  OutsideRecorder& operator=(const OutsideRecorder&) = delete;

  // Replaces one call after construction (the struct is the one installed).
  outside_calls& calls() { return calls_; }

  std::vector<std::string> events;
  // The last request handed to the plug-in and its block's sizes then.
  std::vector<char> request;
  uint32_t size_in = 0;
  uint32_t size_out = 0;
  // The last PIN-entry request, and what PIN entry answers.
  pinentry_config pin_request{};
  std::string prompt;
  int pin_answer = PINENTRY_ERR_NO_PINPAD;
  pinentry_result pin_result{};
  int key_answer = 0;

 private:
  static OutsideRecorder*& current() {
    static OutsideRecorder* r = nullptr;
    return r;
  }
  int note(std::string event) {
    events.push_back(std::move(event));
    return 0;
  }

  outside_calls calls_{};
  const outside_calls* previous_ = nullptr;
};
