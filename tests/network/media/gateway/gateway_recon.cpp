#include "tests/network/media/gateway/gateway_recon.h"

#include <algorithm>
#include <cstdlib>

#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/tmlparse/bxml_reader.h"
#include "browser/trans/trans_tokens.h"

namespace gateway {

namespace {

// A decimal number, digits only.
std::optional<std::uint32_t> number_of(const std::string& text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

// One element of a binary document: its page and token, its attributes by
// page x 256 + token, and the text inside it.
struct element {
  int page = 0;
  std::uint8_t token = 0;
  std::map<int, std::string> attrs;
  std::string text;

  std::optional<std::uint32_t> number(int attribute) const {
    const auto it = attrs.find(attribute);
    return it == attrs.end() ? std::nullopt : number_of(it->second);
  }
};

constexpr std::uint8_t kSwitch = BXML_SWITCH_PAGE, kEnd = BXML_END, kString = BXML_STR_I;
// The tokens the terminal writes, from the dictionaries it writes them by:
// the reconciliation element (page 0), a total and a record (page 1), and a
// record file's root (its tag code, read without the content bit); a
// transaction, its id and its fields (page 0).
constexpr std::uint8_t kRecon = TRANS_ELEM_RECON, kTotal = TRANS_ELEM_TOTAL, kRecord = TRANS_ELEM_RECORD;
constexpr std::uint8_t kFileRoot = TRANS_FILE_ROOT & 0x3F;
constexpr std::uint8_t kTransaction = cfgm_element_transaction, kTransactionId = cfgm_element_transaction_id,
                       kField = cfgm_element_field;
// Attributes: page 1 start id, end id, amount, count; page 0 id, status,
// a field's name and value.
constexpr int kStartId = 256 + TRANS_ATTR_STARTID, kEndId = 256 + TRANS_ATTR_ENDID,
              kAmount = 256 + TRANS_ATTR_AMOUNT, kCount = 256 + TRANS_ATTR_COUNT;
constexpr int kId = cfgm_attribute_id, kStatus = cfgm_attribute_status, kName = cfgm_attribute_name,
              kValue = cfgm_attribute_value;

// The elements of a document in order, nested or not: the documents this
// gateway reads are flat enough for that. Nothing when it is not one.
std::optional<std::vector<element>> elements_of(const std::vector<std::uint8_t>& b) {
  if (b.size() < 4 || b[0] != 3 || b[1] != 1 || b[2] != 4 || b[3] != 0) return std::nullopt;
  std::size_t at = 4;
  const auto string_at = [&](std::string& into) {
    const auto end = std::find(b.begin() + static_cast<std::ptrdiff_t>(at), b.end(), 0);
    if (end == b.end()) return false;
    into.assign(b.begin() + static_cast<std::ptrdiff_t>(at), end);
    at = static_cast<std::size_t>(end - b.begin()) + 1;
    return true;
  };
  std::vector<element> out;
  int page = 0;
  while (at < b.size()) {
    const std::uint8_t t = b[at++];
    if (t == kSwitch) {
      if (at >= b.size()) return std::nullopt;
      page = b[at++];
      continue;
    }
    if (t == kEnd) continue;
    if (t == kString) {
      if (out.empty() || !string_at(out.back().text)) return std::nullopt;
      continue;
    }
    element e{page, static_cast<std::uint8_t>(t & 0x3F), {}, {}};
    if ((t & 0x80) != 0) {
      int attr_page = page;
      for (;;) {
        if (at >= b.size()) return std::nullopt;
        const std::uint8_t a = b[at++];
        if (a == kEnd) break;
        if (a == kSwitch) {
          if (at >= b.size()) return std::nullopt;
          attr_page = b[at++];
          continue;
        }
        if (at >= b.size() || b[at++] != kString) return std::nullopt;
        std::string value;
        if (!string_at(value)) return std::nullopt;
        e.attrs[attr_page * 256 + a] = value;
      }
    }
    out.push_back(std::move(e));
  }
  return out;
}

// The books read a document as the kind its root says, so that a refusal
// by kind and the books never disagree on what a post was.
std::optional<ReconKind> kind_of(const element& root) {
  if (root.page != 0) return std::nullopt;
  if (root.token == kRecon) return ReconKind::day;
  if (root.token == kFileRoot) return ReconKind::file;
  return std::nullopt;
}

void text_attr(std::vector<std::uint8_t>& out, std::initializer_list<std::uint8_t> token, const std::string& text) {
  out.insert(out.end(), token);
  out.push_back(kString);
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

}  // namespace

std::vector<std::uint8_t> recon_reply(const std::string& status, const std::string& start, const std::string& end) {
  std::vector<std::uint8_t> out{3, 1, 4, 0, 0x80 | kRecon};
  if (!start.empty()) text_attr(out, {kSwitch, 1, kStartId - 256}, start);
  if (!end.empty()) text_attr(out, {kSwitch, 1, kEndId - 256}, end);
  text_attr(out, {kSwitch, 0, kStatus}, status);
  out.push_back(kEnd);
  return out;
}

std::optional<ReconKind> recon_kind(const std::vector<std::uint8_t>& post) {
  const auto doc = elements_of(post);
  if (!doc || doc->empty()) return std::nullopt;
  return kind_of(doc->front());
}

bool Books::approve(const std::vector<std::uint8_t>& post) {
  const auto doc = elements_of(post);
  if (!doc || doc->size() < 2 || (*doc)[0].token != kTransaction || (*doc)[1].token != kTransactionId) return false;
  const auto id = number_of((*doc)[1].text);
  if (!id) return false;
  std::uint32_t amount = 0;
  for (const element& e : *doc) {
    const auto name = e.attrs.find(kName);
    if (e.token == kField && name != e.attrs.end() && name->second == "transaction.amount")
      amount = e.number(kValue).value_or(0);
  }
  sales_[*id].amount = amount;
  return true;
}

void Books::reconciled(std::uint32_t id, std::uint32_t amount, std::string& log) {
  Sale& sale = sales_[id];
  if (sale.reconciled) {
    log += "repeat " + std::to_string(id) + "\n";
    return;
  }
  if (sale.amount == 0) sale.amount = amount;
  sale.reconciled = true;
  log += "reconciled " + std::to_string(id) + " " + std::to_string(sale.amount) + "\n";
}

std::optional<std::vector<std::uint8_t>> Books::reconcile(const std::vector<std::uint8_t>& post, std::string& log) {
  const auto doc = elements_of(post);
  if (!doc || doc->empty()) return std::nullopt;
  const element& root = (*doc)[0];
  const auto kind = kind_of(root);
  if (kind == ReconKind::file) {
    for (const element& e : *doc) {
      if (e.page != 1 || e.token != kRecord) continue;
      if (const auto id = e.number(kId)) reconciled(*id, e.number(kAmount).value_or(0), log);
    }
    return recon_reply("ok");
  }
  if (kind != ReconKind::day) return std::nullopt;
  const auto start = root.number(kStartId), end = root.number(kEndId);
  if (!start || !end) return std::nullopt;
  std::uint64_t count = 0, amount = 0;
  for (const element& e : *doc) {
    if (e.page != 1 || e.token != kTotal) continue;
    count += e.number(kCount).value_or(0);
    amount += e.number(kAmount).value_or(0);
  }
  const std::string range = std::to_string(*start) + ".." + std::to_string(*end);
  const std::string totals = std::to_string(count) + " " + std::to_string(amount);
  // No sales lie in a range that ends before it starts, and the map's bounds
  // would cross: "failed", so that the terminal sends its record files, as
  // for any day whose totals cannot be vouched for (a refusal would keep the
  // same day on the terminal, refused again at every end of day).
  if (*start > *end) {
    log += "reconciliation " + range + " " + totals + " failed: start after end\n";
    return recon_reply("failed", std::to_string(*start), std::to_string(*end));
  }
  std::uint64_t approved = 0, approved_amount = 0;
  const auto first = sales_.lower_bound(*start), last = sales_.upper_bound(*end);
  for (auto it = first; it != last; ++it) {
    ++approved;
    approved_amount += it->second.amount;
  }
  const bool ok = count == approved && amount == approved_amount;
  log += "reconciliation " + range + " " + totals +
         (ok ? " ok\n" : " failed: approved " + std::to_string(approved) + " " + std::to_string(approved_amount) + "\n");
  if (ok)
    for (auto it = first; it != last; ++it) reconciled(it->first, it->second.amount, log);
  return recon_reply(ok ? "ok" : "failed", std::to_string(*start), std::to_string(*end));
}

}  // namespace gateway
