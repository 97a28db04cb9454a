// Fuzz entry point of the communication plug-in's replies: the first byte
// says whether the channel reports the reply's length (bit 0), the second
// where the name reply ends and the connect reply begins; the replies are
// the rest. A channel that reports the length hands exactly those bytes; one
// that does not (as the simulated one) hands them in the platform's record,
// zero-padded to its size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "platforms/simulator/simulation/api/gma.h"
#include "platforms/terminal/network/gcl_media.h"
#include "tests/utils/tracelog/fuzz_quiet_trace.h"
#include "utils/common/byte_order.h"
#include "utils/common/module_state.h"
#include "utils/common/pw_error_codes.h"

namespace {

struct PgReplies {
  bool reported = false;
  std::vector<std::uint8_t> name;
  std::vector<std::uint8_t> connect;
  std::uint32_t last_id = 0;
  std::vector<std::uint8_t> handed;  // the buffer of the last receive
};

PgReplies& replies() {
  static PgReplies r;
  return r;
}

const PgChannelOps kFuzzPg{
    [](const char*, std::uint32_t* handle) {
      *handle = 1;
      return std::int16_t{0};
    },
    [](std::uint32_t) { return std::int16_t{0}; },
    [](std::uint32_t, const std::uint8_t* data, std::uint16_t length) {
      if (length < 4) std::abort();
      replies().last_id = zuk::le::read32(std::span{data, 4});
      return std::int16_t{0};
    },
    [](std::uint32_t*, std::uint8_t** buff, std::uint16_t* length, std::uint32_t) {
      PgReplies& r = replies();
      const bool name = r.last_id == GMA_PG_NAME_REQUEST;
      const std::vector<std::uint8_t>& part = name ? r.name : r.connect;
      const std::size_t record = name ? GEN_PLUGIN_COMM_PG_NAME_SIZE : GMA_MSG_START_CONNECT_REPLY_SIZE;
      const bool reported = r.reported && !part.empty() && part.size() <= 0xFFFF;
      // A fresh allocation of the exact size, so that a read past it is seen.
      r.handed = std::vector<std::uint8_t>(reported ? part.size() : std::max(part.size(), record));
      std::copy(part.begin(), part.end(), r.handed.begin());
      *length = reported ? static_cast<std::uint16_t>(part.size()) : 0;
      *buff = r.handed.data();
      return std::int16_t{0};
    },
};

// Asks for the name, then connects under a name of its own (so that a
// refused name still lets the connect reply be read).
void exchange_both(char (&name)[19], int& name_rc, int& connect_rc) {
  zuk::reset_all_state();
  zuk_fuzz::quiet_trace();
  gcl_pg_set_channel(&kFuzzPg);
  std::memset(name, 0x55, sizeof name);
  name_rc = gcl_pg_name_get(name);
  connect_rc = gcl_pg_request_send("commEth", 1, 100);
  gcl_pg_set_channel(nullptr);
}

// The platform's own records must give the name and a connection.
bool proven() {
  PgReplies& r = replies();
  r.reported = false;
  r.name.assign(GEN_PLUGIN_COMM_PG_NAME_SIZE, 0);
  zuk::le::write32(r.name, 0, GMA_PG_NAME_REPLY);
  zuk::le::write16(r.name, 4, 20);
  r.name[6] = 254;
  std::memcpy(r.name.data() + 9, "commEth", 7);
  r.connect.assign(GMA_MSG_START_CONNECT_REPLY_SIZE, 0);
  zuk::le::write32(r.connect, 0, GMA_START_CONNECT_REPLY);
  zuk::le::write16(r.connect, 4, 4);
  zuk::le::write32(r.connect, 8, 2);
  char name[19];
  int name_rc = -1;
  int connect_rc = -1;
  exchange_both(name, name_rc, connect_rc);
  return name_rc == 0 && std::strcmp(name, "commEth") == 0 && connect_rc == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = proven();
  if (!ready) std::abort();
  PgReplies& r = replies();
  r.reported = size > 0 && (data[0] & 1) != 0;
  const std::span<const std::uint8_t> rest = size > 2 ? std::span{data + 2, size - 2} : std::span<const std::uint8_t>{};
  const std::size_t cut = std::min<std::size_t>(size > 1 ? data[1] : 0, rest.size());
  r.name.assign(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(cut));
  r.connect.assign(rest.begin() + static_cast<std::ptrdiff_t>(cut), rest.end());
  char name[19];
  int name_rc = -1;
  int connect_rc = -1;
  exchange_both(name, name_rc, connect_rc);
  if (name_rc != 0 && name_rc != PG_ERR_NOT_FOUND) std::abort();
  // The name always ends within its room; a refused one is empty.
  if (std::memchr(name, '\0', sizeof name) == nullptr || (name_rc != 0 && name[0] != '\0')) std::abort();
  if (connect_rc != 0 && connect_rc != PG_ERR_CONFIG && connect_rc != PG_ERR_FAILED) std::abort();
  return 0;
}
