// The serial barcode imager: its port ("COM4"), its control sequences and
// its small command protocol. Results are platform-style: 0 good, 2 pending,
// else one of the codes below or the port's own error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "utils/common/list.h"

inline constexpr std::int16_t IMG_ERR_NO_HANDLE = -16;
inline constexpr std::int16_t IMG_ERR_PORT_INIT = -4;
inline constexpr std::int16_t IMG_ERR_ANSWER = -6660;
inline constexpr std::int16_t IMG_ERR_TIMEOUT = -6661;
inline constexpr std::int16_t IMG_ERR_NO_DATA = -6662;
inline constexpr std::int16_t IMG_ERR_MEMORY = -6663;
inline constexpr std::int16_t IMG_ERR_SERIAL = -6664;

// One command of a list; `status` receives the imager's answer byte for it.
struct _img_command_elem {
  char* command;
  int status;
  list_head list;
};

// Ticks between the command prefix and the command text, and the longest
// wait for a command's answer.
inline constexpr std::uint32_t kImgCommandDelay = 31;
inline constexpr std::uint32_t kImgCommandTimeout = 500;

// The port's event bits of the imager's events 1..4; any other event names
// them all.
std::uint32_t imgEventGet(int imager_event);

// Opens and initialises the port (the channel name is not used): 0, the
// port's open error, or -4 when it cannot be initialised (it is closed).
std::int16_t imgOpen(const char* channel, std::uint32_t* handle);
std::int16_t imgClose(std::uint32_t handle);
// Cancels the event on the port; event 2 (reception) also deactivates the
// imager and empties the reception.
std::int16_t imgCancel(std::uint32_t handle, int imager_event);
// Sends the activate (flag 1) or deactivate (0) sequence, stopping at the
// first byte the port refuses.
std::int16_t imgOnOff(std::uint32_t handle, int flag);
std::int16_t imgSendBuffer(std::uint32_t handle, const std::uint8_t* buffer, std::size_t size);

// Sends the commands after the prefix sequence, each command's text joined by
// ";" and the list closed by the first character of `storage_table`; then
// waits for the answer and stores each command's status. -6663 for an empty
// list (nothing is sent), -6660 for an answer that does not match.
std::int16_t imgSendCommand(std::uint32_t handle, list_head* cmd_list, const char* storage_table);

// Asks the port for the imager's next answer.
std::int16_t imgRecieveAnswerReq(std::uint32_t handle);
// 0 or 2 as the port says, any failure -6664.
std::int16_t imgResultCheck(std::uint32_t handle, int imager_event);
// The answer once it is there: its bytes into `buffer` (at most max_size),
// their count in *out_size. 2 while nothing came; -6664 on a failed
// reception (the port is cancelled).
std::int16_t imgResultGet(std::uint32_t handle, std::uint8_t* buffer, std::size_t max_size, std::size_t* out_size);
// Requests and waits for the answer for up to `timeout` ticks: -6661 when
// none came, -6664 when the wait failed (the port is cancelled either way).
std::int16_t imgRecieveAnswerWait(std::uint32_t handle, std::uint8_t* buffer, std::size_t max_size,
                                  std::size_t* out_size, std::uint32_t timeout);
// One part of the answer, at most `max_size` bytes: 0 and the count, or
// -6662 when the part held nothing; `last` is set when the part was the
// short last one.
std::int16_t imgRecieveAnswerPart(std::uint32_t handle, std::uint8_t* buffer, std::size_t max_size,
                                  std::size_t* out_size, bool* last);

// The command text of a list: its size in *out_size; null for an empty
// list. Freed by the caller with delete[].
char* imgCommandBuild(list_head* cmd_list, const char* storage_table, std::size_t* out_size);
// Checks an answer against the commands and stores their statuses: 0, or
// -6660 when a command's text is not where it should be or the answer ends
// before its status byte.
std::int16_t imgProcessAnswer(list_head* cmd_list, std::span<const std::uint8_t> answer);

// The command list sent on the open barcode channel, kept with "." after the
// last command: as imgSendCommand, or -34683 when the channel is not open.
int ImgSendCommand(list_head* cmd_list);
