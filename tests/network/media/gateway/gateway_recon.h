// The test gateway's books, for answering a reconciliation as a gateway
// would: every sale it approved (a post to the sales' address: its id and
// amount), and which of them were reconciled. The terminal's totals for a
// range of ids are "ok" when they count and sum exactly the sales approved
// in that range, which are then reconciled; else "failed" (always for a
// range whose start id lies after its end id), and the record files the
// terminal sends next reconcile the sales they hold. Each event
// becomes one line of the gateway's log ("reconciled <id> <amount>" the
// first time a sale is reconciled, "repeat <id>" after that), so that a
// test can count each sale once.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gateway {

// The two kinds of post to the reconciliation address, told apart by their
// document's root element: a day's totals and a stored record file.
enum class ReconKind { day, file };

// The kind of a post to the reconciliation address; nothing when its
// document is neither (or no document).
std::optional<ReconKind> recon_kind(const std::vector<std::uint8_t>& post);

class Books {
 public:
  // A post to the sales' address: recorded as approved when it carries a
  // transaction id. False when it is not a transaction.
  bool approve(const std::vector<std::uint8_t>& post);

  // A post to the reconciliation address: the totals' document, answered
  // "ok" or "failed" with the range it names, or a record file, answered
  // "ok" once its sales are reconciled. Nothing when it is neither. The
  // lines for the log are appended to `log`.
  std::optional<std::vector<std::uint8_t>> reconcile(const std::vector<std::uint8_t>& post, std::string& log);

 private:
  struct Sale {
    std::uint32_t amount = 0;
    bool reconciled = false;
  };
  void reconciled(std::uint32_t id, std::uint32_t amount, std::string& log);

  std::map<std::uint32_t, Sale> sales_;
};

// The reply to a reconciliation: element 47 with the range it answers, when
// given, and its status.
std::vector<std::uint8_t> recon_reply(const std::string& status, const std::string& start = {},
                                      const std::string& end = {});

}  // namespace gateway
