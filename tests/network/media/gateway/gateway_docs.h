// The terminal's documents as it posts them to its gateway, for the tests
// of the test gateway: a sale, the day's totals and a record file.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace gateway_docs {

using bytes = std::vector<std::uint8_t>;

// `token`, then `value` as an inline string.
inline void text(bytes& out, std::initializer_list<std::uint8_t> token, const std::string& value) {
  out.insert(out.end(), token);
  out.push_back(0x03);
  out.insert(out.end(), value.begin(), value.end());
  out.push_back(0);
}

// A sale as the terminal posts it: its id, then its fields.
inline bytes sale(const std::string& id, const std::string& amount) {
  bytes out{3, 1, 4, 0, 0x6A, 0x6B};
  text(out, {}, id);
  out.insert(out.end(), {0x01, 0x6C});
  for (const auto& [name, value] : {std::pair<std::string, std::string>{"transaction.message.id", "0"},
                                    {"transaction.amount", amount}, {"shop.cvm", "paper"}}) {
    text(out, {0xAD, 0x20}, name);
    text(out, {0x37}, value);
    out.push_back(0x01);
  }
  out.insert(out.end(), {0x01, 0x01});
  return out;
}

// The totals as the terminal sends them: one total per {count, amount}.
inline bytes totals(const std::string& start, const std::string& end,
             std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> each) {
  std::uint32_t count = 0;
  for (const auto& t : each) count += t.first;
  bytes out{3, 1, 4, 0, 0x00, 0x00, 0xEF};
  text(out, {0x00, 0x01, 0x0B}, start);
  text(out, {0x00, 0x01, 0x0C}, end);
  text(out, {0x00, 0x01, 0x0D}, std::to_string(count));
  text(out, {0x00, 0x01, 0x0E}, std::to_string(each.size()));
  out.push_back(0x01);
  int i = 0;
  for (const auto& [n, amount] : each) {
    out.insert(out.end(), {0x00, 0x01, 0x85});
    text(out, {0x00, 0x00, 0x17}, std::to_string(i++));
    text(out, {0x00, 0x00, 0x3F}, "01");
    text(out, {0x00, 0x01, 0x07}, "978");
    text(out, {0x00, 0x01, 0x05}, std::to_string(amount));
    text(out, {0x00, 0x01, 0x0F}, std::to_string(n));
    out.push_back(0x01);
  }
  out.push_back(0x01);
  return out;
}

// A record file as the terminal sends it: {id, amount} per record.
inline bytes records(std::initializer_list<std::pair<std::string, std::string>> each) {
  bytes out{3, 1, 4, 0, 0x7F};
  for (const auto& [id, amount] : each) {
    out.insert(out.end(), {0x00, 0x01, 0x86});
    text(out, {0x00, 0x00, 0x17}, id);
    text(out, {0x00, 0x01, 0x10}, "20261214103000");
    text(out, {0x00, 0x00, 0x36}, "01");
    text(out, {0x00, 0x01, 0x05}, amount);
    out.push_back(0x01);
  }
  out.push_back(0x01);
  return out;
}

}  // namespace gateway_docs
