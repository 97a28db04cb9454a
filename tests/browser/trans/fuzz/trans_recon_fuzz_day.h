// The days of the reconcile step's fuzz entry point as its model makes
// them, without the engine: sales, the record files that hold them, their
// totals and the figures a page is shown of them, each by the model's own
// rule, so that the engine's rule is checked rather than copied.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_rec_file.h"
#include "utils/common/byte_order.h"

namespace recon_fuzz {

using Bytes = std::vector<uint8_t>;

constexpr char kService[] = "SVC1";

// A sale as a record keeps it. `pad` fills the record with a message, so
// that few sales fill a file.
struct Sale {
  uint32_t id = 0;
  std::string type = "01";
  uint32_t amount = 50;
  std::string currency = "978";
  std::size_t pad = 0;
};

// The record of a sale: its element with an attribute each (page, token,
// inline text), then END.
inline Bytes record_of(const Sale& s) {
  Bytes out{0x00, 0x01, 0x86};
  const auto attr = [&out](uint8_t page, uint8_t token, std::string_view text) {
    out.insert(out.end(), {0x00, page, token, 0x03});
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0x00);
  };
  attr(0, 0x17, std::to_string(s.id));  // the id
  attr(0, 0x36, s.type);
  attr(1, 0x05, std::to_string(s.amount));
  attr(1, 0x07, s.currency);
  if (s.pad != 0) attr(1, 0x0A, std::string(s.pad, 'x'));  // the message
  out.push_back(0x01);
  return out;
}

// What a day's sales come to, as a page is shown them.
struct Figures {
  uint32_t count = 0;
  std::optional<int64_t> amount = 0;  // none for several currencies
  uint32_t endid = 0;                 // the id of its last sale
};

// A reversal ("02"), a refund ("20") or a deposit ("21") pays money out:
// the first two characters of the type decide, however long it is.
inline int64_t signed_amount(std::string_view type, uint32_t amount) {
  const std::string_view kind = type.substr(0, 2);
  return kind == "02" || kind == "20" || kind == "21" ? -int64_t{amount} : int64_t{amount};
}

inline Figures figures_of(const std::vector<Sale>& sales) {
  Figures f;
  int64_t amount = 0;
  bool one_currency = true;
  for (const Sale& s : sales) {
    amount += signed_amount(s.type, s.amount);
    one_currency = one_currency && s.currency == sales.front().currency;
    f.endid = std::max(f.endid, s.id);
  }
  f.count = static_cast<uint32_t>(sales.size());
  f.amount = one_currency ? std::optional(amount) : std::nullopt;
  return f;
}

// An amount as the page is shown it: digits, a minus before them when more
// was paid out than taken; empty for several currencies.
inline std::string amount_text(std::optional<int64_t> amount) {
  return amount ? std::to_string(*amount) : std::string{};
}

// The totals with their count and ids.
struct Totals {
  Bytes storage;
  uint32_t start = 0;
  uint32_t end = 0;
  uint32_t count = 0;
  bool operator==(const Totals&) const = default;
};

// One total of 13 bytes per type and currency: the type's first two
// characters, the currency's first three, the count and the amount
// (little-endian), in the order the sales first meet them.
inline Totals totals_of(const std::vector<Sale>& sales) {
  Totals t;
  for (const Sale& s : sales) {
    Bytes key(5, 0);
    std::copy_n(s.type.begin(), std::min<std::size_t>(2, s.type.size()), key.begin());
    std::copy_n(s.currency.begin(), std::min<std::size_t>(3, s.currency.size()), key.begin() + 2);
    std::size_t at = 0;
    while (at < t.storage.size() && !std::equal(key.begin(), key.end(), t.storage.begin() + static_cast<long>(at)))
      at += 13;
    if (at == t.storage.size()) {
      t.storage.insert(t.storage.end(), key.begin(), key.end());
      t.storage.resize(t.storage.size() + 8, 0);
    }
    zuk::le::write32(t.storage, at + 5, zuk::le::read32(t.storage, at + 5) + 1);
    zuk::le::write32(t.storage, at + 9, zuk::le::read32(t.storage, at + 9) + s.amount);
    t.start = t.start == 0 ? s.id : std::min(t.start, s.id);
    t.end = std::max(t.end, s.id);
    ++t.count;
  }
  return t;
}

// The amount of totals, read by the same rule: each total's type as far
// as its field keeps it.
inline std::optional<int64_t> amount_of(std::span<const uint8_t> storage) {
  int64_t amount = 0;
  for (std::size_t at = 0; at + 13 <= storage.size(); at += 13) {
    if (!std::equal(storage.begin() + 2, storage.begin() + 5, storage.begin() + static_cast<long>(at) + 2))
      return std::nullopt;
    const auto* type = reinterpret_cast<const char*>(storage.data() + at);
    amount += signed_amount(std::string_view(type, type[0] == 0 ? 0 : type[1] == 0 ? 1 : 2),
                            zuk::le::read32(storage, at + 9));
  }
  return amount;
}

// One record file of a start: its name where it is, its bytes as a file
// set apart closes it (the END byte at its used size), whether it is the
// service's current file (then the END byte is not yet there), and its
// sales.
struct Unit {
  std::string name;
  trans_files set = trans_files::own;
  Bytes closed;
  uint32_t used = 0;
  bool open = false;
  std::vector<Sale> sales;

  // The document a post of the file carries: from the header through the
  // END byte.
  std::span<const uint8_t> document() const { return {closed.data() + 4, used - 4 + 1}; }
  bool is_document(const Bytes& body) const {
    const auto doc = document();
    return std::equal(body.begin(), body.end(), doc.begin(), doc.end());
  }
  // Whether `bytes` are the file where it is: the own current file still
  // open, any other closed.
  bool is(const Bytes& bytes, bool as_open) const {
    if (bytes.size() != closed.size()) return false;
    if (!as_open) return bytes == closed;
    return bytes[used] == 0 && std::equal(bytes.begin(), bytes.begin() + used, closed.begin()) &&
           std::equal(bytes.begin() + used + 1, bytes.end(), closed.begin() + used + 1);
  }
  Bytes bytes() const {
    Bytes b = closed;
    if (open) b[used] = 0;
    return b;
  }
};

inline std::string prefix_of(trans_files set) {
  return set == trans_files::kept ? "-" : set == trans_files::asked ? "_" : "";
}

// The files of `groups` in `set`, as the terminal writes its own and moves
// them: each group but the last in a rotated file "<id>NN", closed, the
// last in the current file "<id>", closed once set apart.
inline std::vector<Unit> files_of(const std::vector<std::vector<Sale>>& groups, trans_files set) {
  std::vector<Unit> out;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    Unit u;
    u.set = set;
    char nn[3] = {};
    if (g + 1 < groups.size()) std::snprintf(nn, sizeof nn, "%02X", static_cast<unsigned>(g + 1));
    u.name = prefix_of(set) + kService + nn;
    u.closed.assign(TRANS_FILE_SIZE, 0);
    const uint8_t head[] = {0x03, 0x01, 0x04, 0x00, 0x7F};
    std::copy(std::begin(head), std::end(head), u.closed.begin() + 4);
    u.used = TRANS_FILE_EMPTY;
    for (const Sale& s : groups[g]) {
      const Bytes r = record_of(s);
      std::copy(r.begin(), r.end(), u.closed.begin() + u.used);
      u.used += static_cast<uint32_t>(r.size());
    }
    zuk::le::write32(u.closed, 0, u.used);
    u.closed[u.used] = 0x01;
    u.open = set == trans_files::own && g + 1 == groups.size();
    u.sales = groups[g];
    out.push_back(std::move(u));
  }
  return out;
}

// The sales `first` to `last`: type "01" and 50 each, or, `paid_back`,
// the types and amounts of a day with money paid out (a refund "20", one
// of a longer type, a deposit "21", a reversal "02").
inline std::vector<Sale> sales(uint32_t first, uint32_t last, bool paid_back) {
  static const Sale mixed[] = {{1, "01", 250}, {2, "20", 120},   {3, "200000", 35},
                               {4, "21", 80},  {5, "02", 60},    {6, "0100", 45}};
  std::vector<Sale> out;
  for (uint32_t id = first; id <= last; ++id) {
    Sale s{id};
    if (paid_back && id >= 1 && id <= std::size(mixed)) s = mixed[id - 1];
    out.push_back(s);
  }
  return out;
}

// Own files that fill every own name: a sale in each rotated file
// "<id>01" .. "<id>FF", and a current file above the size that rotates it,
// so that no sale can be stored. From the sale `first` on.
inline std::vector<std::vector<Sale>> full_groups(uint32_t first, bool paid_back) {
  std::vector<std::vector<Sale>> groups;
  uint32_t id = first;
  for (int nn = 1; nn <= 0xFF; ++nn, ++id) groups.push_back(sales(id, id, paid_back));
  std::vector<Sale> last;
  for (uint32_t used = TRANS_FILE_EMPTY; used <= TRANS_ROTATE_ABOVE; ++id) {
    Sale s{id};
    s.pad = 280;
    used += static_cast<uint32_t>(record_of(s).size());
    last.push_back(s);
  }
  groups.push_back(std::move(last));
  return groups;
}

}  // namespace recon_fuzz
