/*
 * Builds ISTP frames by hand and checks how they are sent, received, inflated and refused, and how
 * the login digest is laid out. Tests on the fixture share one fake network: a receive consumes
 * the bytes placed in its incoming stream, and what a send writes is collected in its sent bytes.
 * The link has to be opened before data moves. The allocation test goes round that network and
 * gives the frame reader its own callback, so that memory and bytes asked for can be counted.
 */
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "network/media/istp.h"
#include "tests/network/media/alloc_count.h"
#include "tests/network/media/fake_network.h"
#include "utils/common/errors.h"
#include "utils/common/sha1.h"

namespace {

using media_test::fake;
using media_test::vars;

class IstpTest : public media_test::NetTest {
 protected:
  void open_link() { ASSERT_EQ(0, istp_open(1, "127.0.0.1", 4433)); }

  // Rewinds the fake stream so that each call starts at its first byte. The payload is returned on
  // failure too, which lets callers check that a refused frame leaves nothing behind.
  std::vector<std::uint8_t> received(const std::vector<std::uint8_t>& stream, int& rc) {
    fake().incoming = stream;
    fake().read_at = 0;
    BufferHolder payload;
    rc = istp_receive(&payload);
    return payload.buffer;
  }
};

// Lengths are 24 bits, high byte first: 65537 becomes 01 00 01. Version 1 has eight header bytes,
// ending in the compression flag and the inflated length; other versions get the first four alone.
std::vector<std::uint8_t> header(std::uint8_t version, std::uint32_t len, std::uint8_t flag = 0,
                                 std::uint32_t inflated = 0) {
  std::vector<std::uint8_t> h = {version, std::uint8_t(len >> 16), std::uint8_t(len >> 8), std::uint8_t(len)};
  if (version == 1) {
    h.insert(h.end(), {flag, std::uint8_t(inflated >> 16), std::uint8_t(inflated >> 8), std::uint8_t(inflated)});
  }
  return h;
}

std::vector<std::uint8_t> text_bytes(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  // The text has 14 characters, so the index never reaches its terminating zero.
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>("gateway reply "[i % 14]);
  return v;
}

std::vector<std::uint8_t> zlib_compress(const std::vector<std::uint8_t>& data) {
  // On entry len is the room in the buffer, the worst case for this input; compress2 replaces it
  // with the packed size.
  uLongf len = compressBound(data.size());
  std::vector<std::uint8_t> out(len);
  EXPECT_EQ(Z_OK, compress2(out.data(), &len, data.data(), data.size(), 6));
  out.resize(len);
  return out;
}

// A stream that is sync-flushed but never finished, as the gateway sends it.
std::vector<std::uint8_t> zlib_sync_flushed(const std::vector<std::uint8_t>& data) {
  z_stream zs{};
  EXPECT_EQ(Z_OK, deflateInit(&zs, 6));
  // The extra 64 bytes leave room for the marker a sync flush appends.
  std::vector<std::uint8_t> out(compressBound(data.size()) + 64);
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  // The flush pushes out all the input but writes no final block or checksum, so the result is
  // Z_OK rather than Z_STREAM_END.
  EXPECT_EQ(Z_OK, deflate(&zs, Z_SYNC_FLUSH));
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

std::vector<std::uint8_t> frame(std::vector<std::uint8_t> h, const std::vector<std::uint8_t>& payload) {
  h.insert(h.end(), payload.begin(), payload.end());
  return h;
}

TEST_F(IstpTest, SendWritesTheHeaderAndLeavesTheBytesBeforeThePayload) {
  open_link();
  struct Case {
    std::size_t size;
    int rc;
    std::array<std::uint8_t, 8> head;
  };
  const Case cases[] = {
      {65536, 0, {0x01, 0x01, 0x00, 0x00, 0, 0, 0, 0}},
      {3, 0, {0x01, 0x00, 0x00, 0x03, 0, 0, 0, 0}},
      {0, 0, {0x01, 0x00, 0x00, 0x00, 0, 0, 0, 0}},
      {65537, ISTP_ERR_TOO_LONG, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    fake().sent.clear();
    // The payload starts ISTP_HEADER_SIZE bytes into the buffer, so there is owned memory in front
    // of it. Those bytes must read 0x5A again after the call, whether it succeeds or fails.
    std::vector<std::uint8_t> buf(ISTP_HEADER_SIZE + c.size, 0x5A);
    const std::vector<std::uint8_t> before(buf.begin(), buf.begin() + ISTP_HEADER_SIZE);
    EXPECT_EQ(c.rc, istp_send(buf.data() + ISTP_HEADER_SIZE, c.size));
    EXPECT_EQ(before, std::vector<std::uint8_t>(buf.begin(), buf.begin() + ISTP_HEADER_SIZE));
    if (c.rc != 0) {
      EXPECT_TRUE(fake().sent.empty());
      continue;
    }
    ASSERT_EQ(ISTP_HEADER_SIZE + c.size, fake().sent.size());
    EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), fake().sent.begin()));
    EXPECT_TRUE(std::all_of(fake().sent.begin() + 8, fake().sent.end(), [](auto b) { return b == 0x5A; }));
  }
}

TEST_F(IstpTest, ReceivePassesPlainFramesThroughAndRefusesNewerVersions) {
  open_link();
  const auto payload = text_bytes(5);
  struct Case {
    std::vector<std::uint8_t> stream;
    int rc;
    std::vector<std::uint8_t> out;
  };
  // Without the compression flag the declared inflated length, 999 here, has no effect. The
  // payload limit is 65536, so 65537 is refused as too long, while a declared 9 with 5 bytes
  // present fails as a broken receive.
  const Case cases[] = {
      {frame(header(0, 5), payload), 0, payload},
      {frame(header(1, 5, 0, 999), payload), 0, payload},
      {frame(header(1, 0), {}), 0, {}},
      {frame(header(2, 5), payload), ISTP_ERR_VERSION, {}},
      {frame(header(1, 0xFFFFFF, 1, 0xFFFFFF), payload), ISTP_ERR_TOO_LONG, {}},
      {frame(header(0, 65537), payload), ISTP_ERR_TOO_LONG, {}},
      {frame(header(1, 9), payload), ISTP_ERR_RECEIVE, {}},  // stream ends inside the payload
      {{0x01, 0x00}, ISTP_ERR_RECEIVE, {}},                     // inside the header
  };
  for (const Case& c : cases) {
    int rc = 1;
    EXPECT_EQ(c.out, received(c.stream, rc));
    EXPECT_EQ(c.rc, rc);
  }
}

TEST_F(IstpTest, CompressedFramesInflateToTheDeclaredLength) {
  open_link();
  const auto data = text_bytes(100000);
  const auto packed = zlib_compress(data);
  const auto flushed = zlib_sync_flushed(data);
  std::vector<std::uint8_t> corrupt = packed;
  corrupt[packed.size() / 2] ^= 0xFF;
  // Byte 2 is the first after the two-byte zlib header, so the damage hits the start of the
  // deflate data as well as its middle.
  corrupt[2] ^= 0xFF;
  const std::vector<std::uint8_t> half(flushed.begin(), flushed.begin() + flushed.size() / 2);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> body;
    std::uint32_t declared;
    int rc;
  };
  // The 64k limit applies to the packed bytes, so 100000 inflated bytes are fine. The declared
  // length must match exactly: one more or one less fails. A flushed stream without an end passes
  // once it has yielded that length.
  const Case cases[] = {
      {"compress2", packed, 100000, 0},
      {"sync flush", flushed, 100000, 0},
      {"corrupt", corrupt, 100000, ISTP_ERR_UNCOMPRESS},
      {"ends short", half, 100000, ISTP_ERR_UNCOMPRESS},
      {"declared longer", packed, 100001, ISTP_ERR_UNCOMPRESS},
      {"declared shorter", packed, 99999, ISTP_ERR_UNCOMPRESS},
      {"declared 16 MiB", packed, 0xFFFFFF, ISTP_ERR_UNCOMPRESS},
      {"not zlib", text_bytes(40), 40, ISTP_ERR_UNCOMPRESS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int rc = 1;
    const auto out = received(frame(header(1, std::uint32_t(c.body.size()), 1, c.declared), c.body), rc);
    EXPECT_EQ(c.rc, rc);
    if (c.rc == 0) {
      EXPECT_EQ(data, out);
    } else {
      EXPECT_TRUE(out.empty());
    }
  }
}

TEST_F(IstpTest, InflateFeedsLargeInputsInPieces) {
  // Random-looking data barely compresses, so the input spans several pieces.
  std::vector<std::uint8_t> data(200000);
  std::uint32_t x = 12345;
  // The top byte is taken because the low bits of such a generator repeat after short periods. The
  // fixed seed gives the same data on each run.
  for (auto& b : data) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  BufferHolder in;
  in.buffer = zlib_sync_flushed(data);
  ASSERT_GT(in.size(), 3u * 32768u);
  BufferHolder out;
  // Called directly because this input is larger than the 65536 bytes a frame may carry.
  ASSERT_EQ(0, inflate_buf(in.bytes(), data.size(), out));
  EXPECT_EQ(data, out.buffer);
}

// Reads a frame from `stream` as the connection would, counting what the
// reader allocates and how many bytes it asks of the stream.
struct CountedRead {
  int rc = 1;
  media_test::AllocTally tally;
  // Also the read position: a read that does not fit fails without advancing it, so it never
  // passes the end of the stream.
  std::size_t asked = 0;
};

CountedRead read_counted(const std::vector<std::uint8_t>& stream) {
  CountedRead r;
  const istp_read_fn read = [&](std::span<std::uint8_t> into) {
    if (stream.size() - r.asked < into.size()) return -1;
    std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(r.asked), into.size(), into.begin());
    r.asked += into.size();
    return 0;
  };
  BufferHolder payload;
  {
    // The callback and the payload holder exist before counting starts, and the tally is taken
    // before the counter goes out of scope.
    media_test::AllocCount count;
    r.rc = istp_read_frame(read, payload);
    r.tally = count.tally();
  }
  if (r.rc != 0) {
    EXPECT_TRUE(payload.buffer.empty());
  }
  return r;
}

TEST(IstpFrame, HeaderAloneDecidesNoAllocation) {
  // Longer than any frame: refused on the header, nothing allocated or read.
  const CountedRead over = read_counted(header(1, 0xFFFFFF, 1, 0xFFFFFF));
  EXPECT_EQ(ISTP_ERR_TOO_LONG, over.rc);
  EXPECT_EQ(0u, over.tally.blocks);
  EXPECT_EQ(ISTP_HEADER_SIZE, over.asked);

  // 80,000 zeros pack into about 100 bytes; the header claims 16 MiB. The
  // inflated buffer follows what came out, not the claim.
  const std::vector<std::uint8_t> zeros(80000, 0);
  uLongf packed_len = compressBound(zeros.size());
  std::vector<std::uint8_t> packed(packed_len);
  ASSERT_EQ(Z_OK, compress2(packed.data(), &packed_len, zeros.data(), zeros.size(), 9));
  packed.resize(packed_len);
  ASSERT_LE(packed.size(), 100u);
  const CountedRead bomb = read_counted(frame(header(1, std::uint32_t(packed.size()), 1, 0xFFFFFF), packed));
  EXPECT_EQ(ISTP_ERR_UNCOMPRESS, bomb.rc);
  EXPECT_GT(bomb.tally.blocks, 0u);
  // At most 160,000 bytes in one block, which allows a buffer that grows by doubling but not one
  // sized from the claimed 16,777,215.
  EXPECT_LE(bomb.tally.largest, 2 * zeros.size());
}

// The link is never opened. Sending still returns 0 but drops the bytes, while receiving fails
// without touching the complete frame that is waiting.
TEST_F(IstpTest, ClosedConnectionMovesNoData) {
  std::vector<std::uint8_t> buf(ISTP_HEADER_SIZE + 4, 1);
  EXPECT_EQ(0, istp_send(buf.data() + ISTP_HEADER_SIZE, 4));
  EXPECT_TRUE(fake().sent.empty());
  int rc = 0;
  fake().incoming = frame(header(0, 1), {7});
  EXPECT_TRUE(received(fake().incoming, rc).empty());
  EXPECT_EQ(ISTP_ERR_RECEIVE, rc);
  EXPECT_EQ(0u, fake().read_at);
}

TEST_F(IstpTest, DigestFrame) {
  BufferHolder h;
  h.buffer.assign(512, 0xEE);
  ASSERT_EQ(0, istp_prepare_digest(&h));
  // The length 0x1A is 26: two bytes of terminal id, four of the unique id (42 is 0x2A, high byte
  // first) and 20 of SHA-1. The hash covers the password followed by the unique id as decimal
  // text. The 512-byte buffer shrinks to the 34 bytes used.
  std::vector<std::uint8_t> want = {0x01, 0x00, 0x00, 0x1A, 0, 0, 0, 0, 'T', '1', 0x00, 0x00, 0x00, 0x2A};
  std::array<std::uint8_t, SHA1_DIGEST_SIZE> sha{};
  sha1_state s;
  s.update(std::span{reinterpret_cast<const std::uint8_t*>("pw42"), 4});
  s.final(sha);
  want.insert(want.end(), sha.begin(), sha.end());
  EXPECT_EQ(want, h.buffer);
}

TEST_F(IstpTest, DigestFailures) {
  struct Case {
    const char* var;
    const char* value;  // nullptr: the variable is missing
    std::size_t room;
    int rc;
  };
  // A missing variable and an empty password give different errors. The whole frame takes 8 + 26 =
  // 34 bytes, so room for 33 is refused and 34 is just enough.
  const Case cases[] = {
      {"cvbr.unique_id", nullptr, 512, ISTP_ERR_VARIABLE},
      {"terminal.itid", nullptr, 512, ISTP_ERR_VARIABLE},
      {"terminal.password", nullptr, 512, ISTP_ERR_VARIABLE},
      {"terminal.password", "", 512, ISTP_ERR_CREDENTIALS},
      {"terminal.itid", "T1", 33, ISTP_ERR_MEMORY},
      {"terminal.itid", "T1", 34, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.var);
    // Restores what the previous case erased or changed, so each case fails for its own variable.
    media_test::set_socket_defaults();
    if (c.value == nullptr) {
      vars().erase(c.var);
    } else {
      vars()[c.var] = c.value;
    }
    BufferHolder h;
    h.buffer.resize(c.room);
    EXPECT_EQ(c.rc, istp_prepare_digest(&h));
  }
}

// A first argument of 1 hands the 34-byte digest to the connection, and 0 hands over an empty one.
// The second open must clear the digest left by the first.
TEST_F(IstpTest, OpenForTheBrowserCarriesTheDigestAndSetUpDoesNot) {
  ASSERT_EQ(0, istp_open(1, "127.0.0.1", 4433));
  EXPECT_EQ(34u, fake().last_digest.size());
  EXPECT_EQ("127.0.0.1", fake().last_ip);
  EXPECT_EQ(NT_PDIAL_NO, fake().last_pdial);
  ASSERT_EQ(0, istp_open(0, "127.0.0.1", 4433));
  EXPECT_TRUE(fake().last_digest.empty());
  EXPECT_EQ(0, istp_close(1));
  EXPECT_EQ(1, fake().disconnects);
}

TEST(IstpErrors, TableTexts) {
  EXPECT_STREQ("ISTP packet is longer than 64k", cvbr_strerror(ISTP_ERR_TOO_LONG));
  EXPECT_STREQ("Unable to uncompress incoming message", cvbr_strerror(ISTP_ERR_UNCOMPRESS));
}

}  // namespace
