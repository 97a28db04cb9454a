// "cvbr.sm.interfaces": a service's interfaces in its own scope.
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "browser/services/manager/sm_internal.h"
#include "varlib/varlib.h"

namespace {

constexpr const char* kIfcVar = "cvbr.sm.interfaces";
constexpr uint8_t kMaxCount = std::numeric_limits<uint8_t>::max();

// Decides whether a text follows the type byte. Writer and reader both rely on it, so a change
// here alters the stored format on both sides.
bool has_text(int type) {
  return type == VALREF_STRING || type == VALREF_VARNAME || type == VALREF_SCRIPT || type == VALREF_EXP;
}

// The text stops at its first zero byte, since that byte is the terminator in the stored form and
// a second one would shift the fields after it. The bytes 'a', 'b', 0, 'c' are written as 'a',
// 'b', 0.
void put_text(std::vector<uint8_t>& out, std::string_view s) {
  const std::size_t n = std::min(s.find('\0'), s.size());
  out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
  out.push_back(0);
}

// Every read is checked against what remains.
class IfcReader {
 public:
  // Keeps a view of the unread bytes without owning them; they must outlive the reader. A read
  // that fails consumes nothing.
  explicit IfcReader(std::span<const uint8_t> bytes) : rest_(bytes) {}
  bool empty() const { return rest_.empty(); }
  std::optional<uint8_t> byte() {
    if (rest_.empty()) return std::nullopt;
    const uint8_t b = rest_.front();
    rest_ = rest_.subspan(1);
    return b;
  }
  std::optional<std::string> text() {
    // The terminator must lie within the remaining bytes. From 'p', 'a', 'y', 0, 7 this returns
    // "pay" and leaves the 7 for the next read.
    const auto* nul = static_cast<const uint8_t*>(std::memchr(rest_.data(), 0, rest_.size()));
    if (nul == nullptr) return std::nullopt;
    const auto len = static_cast<std::size_t>(nul - rest_.data());
    std::string s(reinterpret_cast<const char*>(rest_.data()), len);
    rest_ = rest_.subspan(len + 1);
    return s;
  }

 private:
  std::span<const uint8_t> rest_;
};

// The interface `iid` must already be in the service, because each pair is attached by looking it
// up. Pairs added before a failure stay there.
int read_parvals(IfcReader& in, service_info& service, const std::string& iid, int count, int retval) {
  for (int i = 0; i < count; ++i) {
    auto id = in.text();
    if (!id) return SRV_ERR_IFC_DESERIALIZE;
    auto name = in.text();
    if (!name) return SRV_ERR_IFC_DESERIALIZE;
    if (const int rc = sm_add_interface_param(service, iid.c_str(), id->c_str(), name->c_str(), retval); rc != 0)
      return rc;
  }
  return 0;
}

}  // namespace

// Writes the number of interfaces, then for each its id, type byte, optional text, two list counts
// and the pairs, parameters first. The counts are cut to one byte, so 256 entries would be written
// as 0: the sizes must be checked beforehand, as sm_save_interfaces does.
std::vector<uint8_t> sm_write_interfaces_value(const service_info& service) {
  std::vector<uint8_t> out;
  out.push_back(static_cast<uint8_t>(service.interfaces.size()));
  for (const tml_interface& ifc : service.interfaces) {
    put_text(out, ifc.id);
    out.push_back(static_cast<uint8_t>(ifc.next.type));
    if (has_text(ifc.next.type)) put_text(out, ifc.next.text);
    out.push_back(static_cast<uint8_t>(ifc.params.size()));
    out.push_back(static_cast<uint8_t>(ifc.retvals.size()));
    for (const auto* list : {&ifc.params, &ifc.retvals})
      for (const tml_ifc_parval& p : *list) {
        put_text(out, p.id);
        put_text(out, p.name);
      }
  }
  return out;
}

// An empty value means no interfaces. Data ending exactly between two interfaces ends the loop
// without an error, while a cut inside one gives SRV_ERR_IFC_DESERIALIZE. Interfaces read before
// an error remain in the service.
int sm_read_interfaces_value(std::span<const uint8_t> bytes, service_info& service) {
  IfcReader in(bytes);
  auto count = in.byte();
  if (!count) return 0;
  for (int i = 0; i < *count && !in.empty(); ++i) {
    auto id = in.text();
    // The type is read only when the id was, so the single test below covers both.
    auto type = id ? in.byte() : std::nullopt;
    if (!type) return SRV_ERR_IFC_DESERIALIZE;
    valref next;
    // For another type no text follows, and `next` keeps its default values.
    if (has_text(*type)) {
      auto text = in.text();
      if (!text) return SRV_ERR_IFC_DESERIALIZE;
      next.type = static_cast<valref_type>(*type);
      next.text = std::move(*text);
    }
    auto params = in.byte();
    auto retvals = params ? in.byte() : std::nullopt;
    if (!retvals) return SRV_ERR_IFC_DESERIALIZE;
    // The interface goes in before its pairs because read_parvals finds it by id.
    if (const int rc = sm_add_interface(service, id->c_str(), next); rc != 0) return rc;
    if (const int rc = read_parvals(in, service, *id, *params, 0); rc != 0) return rc;
    if (const int rc = read_parvals(in, service, *id, *retvals, 1); rc != 0) return rc;
  }
  return 0;
}

int sm_save_interfaces(service_info& service) {
  if (service.syst) return 0;
  // Counts are single bytes and the value's length 16 bits: a longer list
  // cannot be written back whole.
  if (service.interfaces.size() > kMaxCount) return SRV_ERR_IFC_SERIALIZE;
  // A type without text is refused as well, since the reader would not restore it.
  for (const tml_interface& ifc : service.interfaces)
    if (!has_text(ifc.next.type) || ifc.params.size() > kMaxCount || ifc.retvals.size() > kMaxCount)
      return SRV_ERR_IFC_SERIALIZE;
  std::vector<uint8_t> bytes;
  try {
    bytes = sm_write_interfaces_value(service);
  } catch (const std::bad_alloc&) {
    return SRV_ERR_MEMORY;
  }
  // The largest value that fits is 65535 bytes; one more would wrap the 16-bit length to 0.
  if (bytes.size() > std::numeric_limits<uint16_t>::max()) return SRV_ERR_IFC_SERIALIZE;
  if (sm_open_scope(service.id.c_str()) != 0) return SRV_ERR_IFC_SERIALIZE;
  auto scope = VarlibGetScope(service.id.c_str());
  if (!scope) return SRV_ERR_IFC_SERIALIZE;
  // `value` only points at `bytes`, which therefore has to live until the write is done.
  const tml_opaque value{static_cast<uint16_t>(bytes.size()), bytes.data()};
  if (VarlibWrite(*scope, kIfcVar, &value) < 0) return SRV_ERR_IFC_SERIALIZE;
  return 0;
}

// Loading adds to the interfaces already in memory: one with the same id is replaced, the others
// stay.
int sm_load_interfaces(service_info& service) {
  if (service.syst) return 0;
  if (sm_open_scope(service.id.c_str()) != 0) return SRV_ERR_IFC_DESERIALIZE;
  auto scope = VarlibGetScope(service.id.c_str());
  if (!scope) return SRV_ERR_IFC_DESERIALIZE;
  auto value = VarlibRead(*scope, kIfcVar);
  if (!value) return SRV_ERR_IFC_DESERIALIZE;
  const auto* opaque = static_cast<const tml_opaque*>(*value);
  // A variable that exists but holds nothing means the service has no saved interfaces, whereas a
  // failed read above is an error.
  if (opaque == nullptr || opaque->length == 0 || opaque->bytes == nullptr) return 0;
  return sm_read_interfaces_value({opaque->bytes, opaque->length}, service);
}
