// The message service behind the simulation's amg* calls. The simulator's
// start-up installs the windows' service (it decodes what is sent, shows it
// and answers from the messages configured per screen); until then there is
// none and every call that needs it fails. Only plain types cross: the
// message bytes of the platform's record and their lengths.
#pragma once

#include <cstdint>

class SimMessageService {
 public:
  virtual ~SimMessageService() = default;

  // Shows `length` bytes of the variable-list message `msg` (512 bytes), sent
  // to the application `name` / the task `task_id`; returns when the user has
  // seen it. 0, or the platform's AMG_ERR_SYSTEM when it does not decode.
  virtual std::int16_t send(const char* name, const std::uint8_t* msg, std::uint32_t length) = 0;
  virtual std::int16_t send_id(std::int32_t task_id, const std::uint8_t* msg, std::uint32_t length) = 0;

  // Takes the next answer of the current screen into `msg` (512 bytes, null
  // when the caller gave no record), its type and length; the platform's
  // amgReceive result.
  virtual std::int16_t receive(std::int32_t timeout, std::uint8_t* msg, std::uint32_t* type,
                               std::uint32_t* length) = 0;

  // 0 when an answer is queued for the current screen, 2 when none.
  virtual std::int16_t check_queue() = 0;
};

// The service in force, or null when none is installed.
SimMessageService* sim_message_service();

// Installs `service` (null: none) and returns the one it replaced.
SimMessageService* sim_set_message_service(SimMessageService* service);
