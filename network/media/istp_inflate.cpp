// Inflating compressed replies. The gateway sync-flushes its stream, so a
// reply need not carry the stream's end: it is whole when all input is
// consumed and exactly the declared length came out.
#include <zlib.h>

#include <algorithm>
#include <new>
#include <vector>

#include "network/media/istp.h"

namespace {

constexpr std::size_t kInflateChunk = 32768;
constexpr std::size_t kFirstRoom = 4096;

// Ends the stream however the function leaves.
struct InflateStream {
  z_stream zs{};
  bool open = false;
  ~InflateStream() {
    if (open) inflateEnd(&zs);
  }
};

// Gives the stream more room once it has filled what it had: twice what came
// out so far, never past the declared length, so that the room follows the
// output and not what the header claims.
void grow_room(z_stream& zs, std::vector<std::uint8_t>& buf, std::size_t declared) {
  const std::size_t produced = buf.size();
  const std::size_t room = std::min(declared, std::max(kFirstRoom, 2 * produced));
  buf.reserve(room);
  buf.resize(room);
  zs.next_out = buf.data() + produced;
  zs.avail_out = static_cast<uInt>(room - produced);
}

int inflate_into(std::span<const std::uint8_t> in, std::size_t declared, std::vector<std::uint8_t>& buf) {
  InflateStream stream;
  if (inflateInit(&stream.zs) != Z_OK) return ISTP_ERR_UNCOMPRESS;
  stream.open = true;
  z_stream& zs = stream.zs;
  std::uint8_t spare = 0;  // zlib wants an output pointer even for no room
  zs.next_out = &spare;
  zs.avail_out = 0;

  std::size_t fed = 0;
  int ret = Z_OK;
  // Each pass either consumes input or produces output, else zlib answers
  // Z_BUF_ERROR; the loop is bounded by the input and the declared length.
  while (true) {
    if (zs.avail_in == 0 && fed < in.size()) {
      const std::size_t chunk = std::min(kInflateChunk, in.size() - fed);
      zs.next_in = const_cast<Bytef*>(in.data() + fed);
      zs.avail_in = static_cast<uInt>(chunk);
      fed += chunk;
    }
    if (zs.avail_out == 0 && buf.size() < declared) grow_room(zs, buf, declared);
    ret = inflate(&zs, Z_SYNC_FLUSH);
    if (ret != Z_OK) break;
    if (zs.avail_in == 0 && fed == in.size()) break;
  }
  const bool consumed = zs.avail_in == 0 && fed == in.size();
  const bool whole = ret == Z_STREAM_END || (ret == Z_OK && consumed);
  return whole && zs.total_out == declared ? 0 : ISTP_ERR_UNCOMPRESS;
}

}  // namespace

int inflate_buf(std::span<const std::uint8_t> in, std::size_t declared, BufferHolder& out) {
  buffer_holder_free(out);
  int rc = ISTP_ERR_MEMORY;
  try {
    rc = inflate_into(in, declared, out.buffer);
  } catch (const std::bad_alloc&) {
  }
  if (rc != 0) buffer_holder_free(out);
  return rc;
}
