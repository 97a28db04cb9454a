// Messages between the terminal's applications: one message sent to another
// application and one taken from the queue, and a request handed to another
// application with its reply in one exchange block.
#pragma once

#include <cstdint>

// The transport's failures, mapped from the platform's message results.
inline constexpr int APP_ERR_FAILED = -34670;
inline constexpr int APP_ERR_UNKNOWN_APP = -34671;
inline constexpr int APP_ERR_TIMEOUT = -34672;
inline constexpr int APP_ERR_NO_MESSAGE = -34673;

// The most a message carries between applications; its record has room for
// more.
inline constexpr std::uint32_t APP_MESSAGE_MAX = 512;
// AppReceive's time-out that waits as long as it takes.
inline constexpr std::uint32_t APP_NO_TIMEOUT = 0xFFFFFFFF;

struct app_message {
  std::uint32_t length = 0;
  std::uint8_t msg[8192] = {};
};

// A request in the first size_in bytes of buff, room for the reply after it.
struct app_inout_buffs {
  uint32_t size_in = 0;
  uint32_t size_out = 0;
  char* buff = nullptr;
};

// Sends the first `length` bytes of `msg` to the application `destAppName`:
// 0, or -34670 for a message above 512 bytes (nothing is sent) or a null
// one, else the platform's result mapped.
int AppSend(const char* destAppName, const app_message* msg);
// Takes the next message into `msg` (time-out in platform ticks,
// APP_NO_TIMEOUT for none): 0; a message above 512 bytes is dropped with
// -34670; a platform failure mapped (-34671 unknown application, -34672 time
// out, -34673 no message, -34670 any other).
int AppReceive(std::uint32_t timeOut, app_message* msg);
// Whether the application is installed: this platform cannot tell, 0 always.
int AppCheck(const char* destAppName);

// Hands the request to the application `app_name` and leaves its reply
// after the request, `size_out` being the reply's size. This build has no
// transport for it: nothing is exchanged and the reply is empty (0, with
// size_out 0).
int AppSendReceive(char* app_name, uint32_t timeout, app_inout_buffs* buffs);

namespace zuk::terminal {

// The platform's message result as the transport's code.
int interapp_rc_converter(int platform_rc);

}  // namespace zuk::terminal
