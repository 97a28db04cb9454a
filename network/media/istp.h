// The framing of every message between the terminal and the gateway: an
// 8-byte header (version, 24-bit length, compression flag, 24-bit inflated
// length; big-endian) before a payload of at most 64 KB. Replies may arrive
// zlib-compressed. Also builds the login digest frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "utils/common/buffer_holder.h"

inline constexpr int32_t ISTP_ERR_VARIABLE = -33200;
inline constexpr int32_t ISTP_ERR_SEND = -33201;
inline constexpr int32_t ISTP_ERR_RECEIVE = -33202;
inline constexpr int32_t ISTP_ERR_CREDENTIALS = -33203;
inline constexpr int32_t ISTP_ERR_MEMORY = -33204;
inline constexpr int32_t ISTP_ERR_UNCOMPRESS = -33205;
inline constexpr int32_t ISTP_ERR_VERSION = -33206;
inline constexpr int32_t ISTP_ERR_TOO_LONG = -33207;

inline constexpr std::size_t ISTP_HEADER_SIZE = 8;
inline constexpr std::size_t ISTP_MAX_PAYLOAD = 65536;

// Opens the link: service 1 is the browser's own connection, which carries
// the login digest. 0 or the connection's code.
int istp_open(int service, const char* ip, int port);

// Sends one frame with the `size` bytes at `data` as payload. The caller
// leaves 8 writable bytes before `data` (callers reserve them for the
// header); they are the same after the call. -33207 above 64 KB, nothing
// sent.
int istp_send(std::uint8_t* data, std::size_t size);

// Receives one frame into `payload`, inflated when the frame says so; on
// failure `payload` is empty.
int istp_receive(BufferHolder* payload);

// Brings the link down; always 0.
int istp_close(int strict);

// Builds the login digest frame into `holder`, whose size on entry is the
// room available, and sets its size to the frame's length.
int istp_prepare_digest(BufferHolder* holder);

// Inflates `in` into `out`, which grows with what comes out and never past
// `declared`; `out` then holds exactly `declared` bytes. -33205 for a corrupt
// stream or one that does not produce exactly the declared length, -33204
// when memory runs out; `out` is empty on failure.
int inflate_buf(std::span<const std::uint8_t> in, std::size_t declared, BufferHolder& out);

// Reads exactly `into.size()` bytes of the stream; 0, or non-zero when it
// cannot.
using istp_read_fn = std::function<int(std::span<std::uint8_t> into)>;

// Reads one frame through `read`: the header, the payload, and its
// inflation. A payload length above 64 KB is refused (-33207) before anything
// is allocated or read. 0 or an ISTP_ERR_* code; `payload` is empty on
// failure.
int istp_read_frame(const istp_read_fn& read, BufferHolder& payload);

// Writes the header of a sent frame of `size` payload bytes.
void istp_write_header(std::span<std::uint8_t, ISTP_HEADER_SIZE> header, std::uint32_t size);
