// The records of "cvbr.sm.cfg".
#include <array>
#include <cstring>

#include "browser/services/manager/sm_internal.h"
#include "utils/common/byte_order.h"

namespace {

// Each text field is its longest content plus the closing NUL.
constexpr std::size_t kIdField = SRV_ID_MAX + 1;
constexpr std::size_t kNameField = SRV_NAME_MAX + 1;
constexpr std::size_t kUriField = SRV_URI_MAX + 1;
constexpr std::size_t kOpBytes = 1 + 4 + 4;
// Three flag bytes, two state bytes, five 32-bit ids and the operations: 3 + 2 + 20 + 7 * 9 = 88
// bytes.
constexpr std::size_t kFixedBytes = 3 + 2 + 5 * 4 + SRV_OP_MAX * kOpBytes;
// Ties the layout to SM_RECORD_MAX, which sm_save relies on for its reservation. A field added to
// the record has to be counted here too.
static_assert(kFixedBytes + kIdField + kNameField + kUriField == SM_RECORD_MAX);

// strlen stops at the first NUL inside the string. Copying beyond it would make the reader end the
// text early and take the remainder for the next fields.
void put_string(std::vector<uint8_t>& out, const std::string& s, std::size_t max) {
  const std::size_t n = std::min(std::strlen(s.c_str()), max);
  out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
  out.push_back(0);
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  std::array<uint8_t, 4> b{};
  zuk::le::write32(b, 0, v);
  out.insert(out.end(), b.begin(), b.end());
}

// Reads past the end give zeros, so that a cut record loads as zeros.
class RecordReader {
 public:
  // Keeps a view, not a copy: the bytes must outlive the reader.
  explicit RecordReader(std::span<const uint8_t> bytes) : rest_(bytes) {}

  bool empty() const { return rest_.empty(); }

  uint8_t byte() {
    if (rest_.empty()) return 0;
    const uint8_t b = rest_.front();
    rest_ = rest_.subspan(1);
    return b;
  }

  uint32_t u32() {
    std::array<uint8_t, 4> b{};
    for (uint8_t& x : b) x = byte();
    return zuk::le::read32(b);
  }

  // Up to the NUL or the end of the value; cut to `max` characters.
  std::string text(std::size_t max) {
    const auto* nul = static_cast<const uint8_t*>(std::memchr(rest_.data(), 0, rest_.size()));
    const std::size_t len = nul != nullptr ? static_cast<std::size_t>(nul - rest_.data()) : rest_.size();
    std::string s(reinterpret_cast<const char*>(rest_.data()), std::min(len, max));
    // Steps over the whole stored text, even the part cut off by `max`, so that the next field
    // starts in the right place. With "ABC", NUL and `max` 2 the result is "AB" and reading goes
    // on after the NUL. The min covers a text with no NUL.
    rest_ = rest_.subspan(std::min(len + 1, rest_.size()));
    return s;
  }

 private:
  std::span<const uint8_t> rest_;
};

}  // namespace

// The order of the fields is the storage format. Records follow each other without count or
// separator, so sm_read_records must take the same fields in the same order.
void sm_write_record(const service_info& s, std::vector<uint8_t>& out) {
  out.push_back(s.syst ? 1 : 0);
  out.push_back(s.attr);
  out.push_back(s.cfg_check ? 1 : 0);
  put_string(out, s.id, SRV_ID_MAX);
  put_string(out, s.name, SRV_NAME_MAX);
  put_string(out, s.uri, SRV_URI_MAX);
  out.push_back(static_cast<uint8_t>(s.subscription));
  out.push_back(static_cast<uint8_t>(s.state));
  for (uint32_t v : {s.subscription_id, s.magcard_cfg_id, s.icc_cfg_id, s.hcl_cfg_id, s.varlib_cfg_id}) put32(out, v);
  for (const serv_op& op : s.ops) {
    out.push_back(op.active);
    put32(out, op.when.start);
    put32(out, op.when.end);
  }
}

std::vector<service_info> sm_read_records(std::span<const uint8_t> bytes) {
  std::vector<service_info> out;
  RecordReader in(bytes);
  // Each turn consumes at least the first byte, so the loop ends even on a cut value; the fields
  // missing from the last record become zero or empty.
  while (!in.empty()) {
    service_info& s = out.emplace_back();
    s.syst = in.byte() != 0;
    s.attr = in.byte();
    s.cfg_check = in.byte() != 0;
    s.id = in.text(SRV_ID_MAX);
    s.name = in.text(SRV_NAME_MAX);
    s.uri = in.text(SRV_URI_MAX);
    // The state bytes are taken without a range check; ServiceCheckState answers not runnable for
    // values it does not handle.
    s.subscription = static_cast<subs_state>(in.byte());
    s.state = static_cast<serv_state>(in.byte());
    s.subscription_id = in.u32();
    s.magcard_cfg_id = in.u32();
    s.icc_cfg_id = in.u32();
    s.hcl_cfg_id = in.u32();
    s.varlib_cfg_id = in.u32();
    for (serv_op& op : s.ops) {
      op.active = in.byte();
      op.when.start = in.u32();
      op.when.end = in.u32();
    }
  }
  return out;
}
