// The confirm step: an authorised transaction joins its total in
// "reconcil.storage" and is stored in the record files.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "browser/trans/trans_errors.h"
#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_steps.h"
#include "browser/trans/trans_vars.h"
#include "utils/common/byte_order.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib.h"

namespace {

constexpr std::size_t kTypeSize = 2;
constexpr std::size_t kCurrencySize = 3;
constexpr std::size_t kCountAt = kTypeSize + kCurrencySize;
constexpr std::size_t kAmountAt = kCountAt + 4;

void put_field(uint8_t* field, std::size_t size, std::string_view text) {
  std::fill(field, field + size, uint8_t{0});
  std::copy_n(text.begin(), std::min(size, text.size()), field);
}

// Whether the total `t` is the one of `type` and `currency`: each compared
// as far as its field keeps it, so that every sale of a type and currency
// joins one total, however long the page wrote them.
bool total_of(std::span<const uint8_t> t, std::string_view type, std::string_view currency) {
  return txn_total_field(t.data(), kTypeSize) == type.substr(0, kTypeSize) &&
         txn_total_field(t.data() + kTypeSize, kCurrencySize) == currency.substr(0, kCurrencySize);
}

}  // namespace

std::string_view txn_total_field(const uint8_t* field, std::size_t size) {
  const auto* text = reinterpret_cast<const char*>(field);
  return {text, static_cast<std::size_t>(std::find(text, text + size, '\0') - text)};
}

void txn_total_add(std::vector<uint8_t>& storage, std::string_view type, std::string_view currency,
                   uint32_t amount) {
  for (std::size_t at = 0; at + TRANS_TOTAL_SIZE <= storage.size(); at += TRANS_TOTAL_SIZE) {
    std::span<uint8_t> t(storage.data() + at, TRANS_TOTAL_SIZE);
    if (total_of(t, type, currency)) {
      zuk::le::write32(t, kCountAt, zuk::le::read32(t, kCountAt) + 1);
      zuk::le::write32(t, kAmountAt, zuk::le::read32(t, kAmountAt) + amount);
      return;
    }
  }
  uint8_t entry[TRANS_TOTAL_SIZE];
  put_field(entry, kTypeSize, type);
  put_field(entry + kTypeSize, kCurrencySize, currency);
  std::span<uint8_t> t(entry);
  zuk::le::write32(t, kCountAt, 1);
  zuk::le::write32(t, kAmountAt, amount);
  storage.insert(storage.end(), entry, entry + TRANS_TOTAL_SIZE);
}

int64_t txn_signed_amount(std::string_view type, uint32_t amount) {
  const std::string_view kind = type.substr(0, kTypeSize);
  const bool paid_back = kind == "02" || kind == "20" || kind == "21";
  return paid_back ? -int64_t{amount} : int64_t{amount};
}

std::optional<int64_t> txn_totals_amount(std::span<const uint8_t> storage) {
  int64_t amount = 0;
  std::string_view first;
  for (std::size_t at = 0; at + TRANS_TOTAL_SIZE <= storage.size(); at += TRANS_TOTAL_SIZE) {
    const auto t = storage.subspan(at, TRANS_TOTAL_SIZE);
    const std::string_view currency = txn_total_field(t.data() + kTypeSize, kCurrencySize);
    if (at == 0) first = currency;
    if (currency != first) return std::nullopt;
    amount += txn_signed_amount(txn_total_field(t.data(), kTypeSize), zuk::le::read32(t, kAmountAt));
  }
  return amount;
}

bool txn_totals_can_take(std::span<const uint8_t> storage, std::string_view type, std::string_view currency,
                         uint32_t amount, uint32_t count) {
  if (count == UINT32_MAX) return false;
  for (std::size_t at = 0; at + TRANS_TOTAL_SIZE <= storage.size(); at += TRANS_TOTAL_SIZE) {
    const auto t = storage.subspan(at, TRANS_TOTAL_SIZE);
    if (total_of(t, type, currency))
      return zuk::le::read32(t, kCountAt) < UINT32_MAX && zuk::le::read32(t, kAmountAt) <= UINT32_MAX - amount;
  }
  return true;
}

int txn_day_takes(tml_scope* scope, const char* service, bool lenient) {
  const auto storage = trans_read_opaque(scope, "reconcil.storage");
  const auto type = trans_read_text(scope, "transaction.type");
  const auto currency = trans_read_text(scope, "transaction.currency");
  const auto amount = trans_read_uint(scope, "transaction.amount");
  const auto count = trans_read_uint(scope, "transaction.recon.txncount");
  const bool readable = storage && type && currency && amount && count;
  if (!readable && !lenient) return TRANS_ERR_VAR;
  // An approved sale that no file could store, or that its total would
  // wrap, would be a sale the gateway holds and the day never counts.
  if (!transrec_can_store(service)) return TRANS_ERR_RECSTORE;
  if (readable && !txn_totals_can_take(*storage, *type, *currency, *amount, *count))
    return TRANS_ERR_RECSTORE;
  return 0;
}

zuk::Result<txn_totals> txn_totals_with_sale(tml_scope* scope) {
  auto storage = trans_read_opaque(scope, "reconcil.storage");
  const auto currency = trans_read_text(scope, "transaction.currency");
  const auto type = trans_read_text(scope, "transaction.type");
  const auto amount = trans_read_uint(scope, "transaction.amount");
  const auto count = trans_read_uint(scope, "transaction.recon.txncount");
  if (!storage || !currency || !type || !amount || !count) return zuk::Error{TRANS_ERR_VAR};
  if (storage->size() % TRANS_TOTAL_SIZE != 0) return zuk::Error{TRANS_ERR_RECSTORE};
  txn_total_add(*storage, *type, *currency, *amount);
  return txn_totals{std::move(*storage), *count + 1};
}

namespace {

// Writes the totals' variables in memory only: nothing reaches the disk
// before the transaction data are committed (txn_write_totals).
bool set_totals(tml_scope* scope, const txn_totals& totals) {
  const bool set = trans_write_uint(scope, "transaction.recon.txncount", totals.count) &&
                   trans_write_opaque(scope, "reconcil.storage", totals.storage);
  txn_show_amount(scope);
  return set;
}

}  // namespace

int txn_write_totals(tml_scope* scope, const txn_totals& totals) {
  if (!set_totals(scope, totals)) return TRANS_ERR_VAR;
  return VarlibCommitTxnData(scope) < 0 ? TRANS_ERR_VAR : 0;
}

int txn_confirm(tml_scope* scope, txn_conf_types status) {
  if (status != TXN_CONF_AUTHORIZED) return 0;
  auto totals = txn_totals_with_sale(scope);
  if (!totals) return totals.error();
  // The record goes first: a cut before the totals are written leaves a
  // record they do not count, which the next power-on counts
  // (txn_totals_mend). Written the other way round, the totals would count
  // a sale that no record holds.
  if (const int rc = TransRecSaveTrans(scope); rc < 0) return rc;
  // The sale is stored, and counted from here on: a commit refused once is
  // made again, and one still refused leaves the disk's totals to the next
  // commit, or to the power-on, which counts them again from the records.
  // The answer is the sale's: stored and counted.
  if (!set_totals(scope, *totals)) return TRANS_ERR_VAR;
  if (VarlibCommitTxnData(scope) < 0 && VarlibCommitTxnData(scope) < 0)
    TRACE(TRANS, "Totals not saved: the records count the sale at the next power-on");
  return 0;
}
