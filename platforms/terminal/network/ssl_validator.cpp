/*
 * Judges a gateway's certificate chain in steps and stops at the first that settles it: the
 * results of the chain check, then the dates of the first certificate against the terminal's
 * clock, then its common name. The reason for a refusal travels as the pending socket error, since
 * the result itself is just 0 or -1.
 */
#include "platforms/terminal/network/ssl_validator.h"

#include <chrono>
#include <cstdint>
#include <optional>

#include "platforms/terminal/datetime/datetime.h"
#include "platforms/terminal/network/ssl_socket.h"
#include "utils/common/pw_error_codes.h"

namespace {

std::optional<std::int64_t> seconds_of(int year, int month, int day, int hour, int min, int sec) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                            std::chrono::day{static_cast<unsigned>(day)}};
  // Second 60 is let through for leap seconds; date.ok() turns down days such as 30 February.
  if (!date.ok() || hour > 23 || min > 59 || sec > 60) return std::nullopt;
  // For example, 2 January 1970 at 01:00:00 gives 86400 + 3600 = 90000.
  return sys_days{date}.time_since_epoch().count() * std::int64_t{86400} + hour * 3600 + min * 60 + sec;
}

int refuse(int code) {
  setSocketError(code);
  return -1;
}

}  // namespace

int ssl_cert_validator(const std::vector<tls_cert_info>& chain, const char* expected_name, void*) {
  for (const auto& cert : chain) {
    if (!cert.verified) return refuse(NT_ERR_SSL_CERT_INVALID);
  }
  if (chain.empty()) return refuse(NT_ERR_SSL_CERT_INVALID);
  const tls_cert_info& peer = chain.front();
  // Dates that cannot be read would let the certificate pass at any date.
  if (!peer.not_before || !peer.not_after) return refuse(NT_ERR_SSL_CERT_INVALID);
  DATETIME now_dt{};
  if (GetDateTime(&now_dt) != 0) return 0;
  const auto now = seconds_of(now_dt.year, now_dt.month, now_dt.day, now_dt.hour, now_dt.min, now_dt.sec);
  if (!now) return 0;
  if (*now < *peer.not_before || *peer.not_after < *now) return refuse(NT_ERR_SSL_CERT_EXPIRED);
  if (expected_name != nullptr && peer.subject_cn != expected_name) return refuse(NT_ERR_SSL_CERT_CN);
  return 0;
}
