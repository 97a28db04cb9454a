#include "platforms/terminal/network/ssl_validator.h"

#include <chrono>
#include <string>

#include "platforms/terminal/datetime/datetime.h"
#include "platforms/terminal/network/ssl_socket.h"
#include "utils/common/pw_error_codes.h"

namespace {

std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
  int v = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

std::optional<std::int64_t> seconds_of(int year, int month, int day, int hour, int min, int sec) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                            std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok() || hour > 23 || min > 59 || sec > 60) return std::nullopt;
  return sys_days{date}.time_since_epoch().count() * std::int64_t{86400} + hour * 3600 + min * 60 + sec;
}

int refuse(int code) {
  setSocketError(code);
  return -1;
}

}  // namespace

std::optional<std::int64_t> ssl_cert_time(std::string_view text) {
  // UTCTime carries years to 2049, GeneralizedTime those from 2050 on.
  const std::size_t year_digits = text.size() == 13 ? 2 : text.size() == 15 ? 4 : 0;
  if (year_digits == 0 || text.back() != 'Z') return std::nullopt;
  auto year = digits(text, 0, year_digits);
  if (!year) return std::nullopt;
  if (year_digits == 2) *year += *year < 50 ? 2000 : 1900;
  std::optional<int> f[5];
  for (std::size_t i = 0; i < 5; ++i) f[i] = digits(text, year_digits + 2 * i, 2);
  for (const auto& v : f) {
    if (!v) return std::nullopt;
  }
  return seconds_of(*year, *f[0], *f[1], *f[2], *f[3], *f[4]);
}

int ssl_cert_validator(const std::vector<tls_cert_info>& chain, const char* expected_name, void*) {
  for (const auto& cert : chain) {
    if (!cert.verified) return refuse(NT_ERR_SSL_CERT_INVALID);
  }
  if (chain.empty()) return refuse(NT_ERR_SSL_CERT_INVALID);
  const tls_cert_info& peer = chain.front();
  DATETIME now_dt{};
  if (GetDateTime(&now_dt) != 0) return 0;
  const auto now = seconds_of(now_dt.year, now_dt.month, now_dt.day, now_dt.hour, now_dt.min, now_dt.sec);
  if (!now) return 0;
  const auto not_before = ssl_cert_time(peer.not_before);
  const auto not_after = ssl_cert_time(peer.not_after);
  if ((not_before && *now < *not_before) || (not_after && *not_after < *now)) return refuse(NT_ERR_SSL_CERT_EXPIRED);
  if (expected_name != nullptr && peer.subject_cn != expected_name) return refuse(NT_ERR_SSL_CERT_CN);
  return 0;
}
