// Inflating compressed replies. The gateway sync-flushes its stream, so a
// reply need not carry the stream's end: it is whole when all input is
// consumed and exactly the declared length came out.
#include <zlib.h>

#include <algorithm>

#include "network/media/istp.h"

namespace {

constexpr std::size_t kInflateChunk = 32768;

// Ends the stream however the function leaves.
struct InflateStream {
  z_stream zs{};
  bool open = false;
  ~InflateStream() {
    if (open) inflateEnd(&zs);
  }
};

}  // namespace

int inflate_buf(const BufferHolder& in, BufferHolder& out) {
  const std::size_t declared = out.size();
  InflateStream stream;
  if (inflateInit(&stream.zs) != Z_OK) return ISTP_ERR_UNCOMPRESS;
  stream.open = true;
  z_stream& zs = stream.zs;
  std::uint8_t spare = 0;  // zlib wants an output pointer even for no room
  zs.next_out = declared != 0 ? out.buffer.data() : &spare;
  zs.avail_out = static_cast<uInt>(declared);

  std::size_t fed = 0;
  int ret = Z_OK;
  // Each pass either consumes input or produces output, else zlib answers
  // Z_BUF_ERROR; the loop is bounded by the input and the declared length.
  while (true) {
    if (zs.avail_in == 0 && fed < in.size()) {
      const std::size_t chunk = std::min(kInflateChunk, in.size() - fed);
      zs.next_in = const_cast<Bytef*>(in.buffer.data() + fed);
      zs.avail_in = static_cast<uInt>(chunk);
      fed += chunk;
    }
    ret = inflate(&zs, Z_SYNC_FLUSH);
    if (ret != Z_OK) break;
    if (zs.avail_in == 0 && fed == in.size()) break;
  }
  const bool consumed = zs.avail_in == 0 && fed == in.size();
  const bool whole = ret == Z_STREAM_END || (ret == Z_OK && consumed);
  if (!whole || zs.total_out != declared) {
    buffer_holder_free(out);
    return ISTP_ERR_UNCOMPRESS;
  }
  return 0;
}
