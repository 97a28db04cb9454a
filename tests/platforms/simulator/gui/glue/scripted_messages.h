// A message service for tests: records what the platform is asked to send
// and hands out queued answers, one per receive. Installed for its lifetime.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platforms/simulator/gui/glue/sim_messages.h"

class ScriptedMessages : public SimMessageService {
 public:
  struct Sent {
    std::string name;
    std::vector<std::uint8_t> bytes;
  };
  struct Answer {
    std::int16_t rc = 0;
    std::vector<std::uint8_t> bytes;
    // The length reported; -1: the bytes' size.
    std::int64_t length = -1;
  };

  ScriptedMessages() : previous_(sim_set_message_service(this)) {}
  ~ScriptedMessages() override {
    if (sim_message_service() == this) sim_set_message_service(previous_);
  }
  ScriptedMessages(const ScriptedMessages&) = delete;
  ScriptedMessages& operator=(const ScriptedMessages&) = delete;

  // Installs it again, as after a power cycle, which removes any service.
  void install() { sim_set_message_service(this); }

  void answer(std::vector<std::uint8_t> bytes) { answers.push_back({0, std::move(bytes), -1}); }
  void fail_receive(std::int16_t rc) { answers.push_back({rc, {}, -1}); }

  std::int16_t send(const char* name, const std::uint8_t* msg, std::uint32_t length) override {
    sent.push_back({name, std::vector<std::uint8_t>(msg, msg + length)});
    if (on_send) on_send();
    return send_rc;
  }
  std::int16_t send_id(std::int32_t task_id, const std::uint8_t* msg, std::uint32_t length) override {
    return send(std::to_string(task_id).c_str(), msg, length);
  }
  std::int16_t receive(std::int32_t timeout, std::uint8_t* msg, std::uint32_t* type,
                       std::uint32_t* length) override {
    timeouts.push_back(timeout);
    if (answers.empty()) return kNoMessage;
    Answer next = std::move(answers.front());
    answers.pop_front();
    if (next.rc != 0) return next.rc;
    if (msg == nullptr) return 0;
    std::copy_n(next.bytes.begin(), std::min<std::size_t>(next.bytes.size(), kRecordSize), msg);
    if (type != nullptr) *type = 0;
    *length = next.length >= 0 ? static_cast<std::uint32_t>(next.length) : static_cast<std::uint32_t>(next.bytes.size());
    return 0;
  }
  std::int16_t check_queue() override { return answers.empty() ? 2 : 0; }

  std::vector<Sent> sent;
  std::deque<Answer> answers;
  std::vector<std::int32_t> timeouts;
  std::int16_t send_rc = 0;
  // Runs inside each send, while the sender waits.
  std::function<void()> on_send;

 private:
  static constexpr std::size_t kRecordSize = 512;
  static constexpr std::int16_t kNoMessage = -4356;
  SimMessageService* previous_;
};
