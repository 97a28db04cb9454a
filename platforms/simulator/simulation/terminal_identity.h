// The simulated terminal's static identity, as the platform's identification
// services report it. The terminal identity file fills it at start-up;
// without that file every text is unset and the version is 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zuk::sim {

struct TerminalIdentity {
  std::optional<std::string> model;
  std::optional<std::string> serial;
  std::optional<std::string> manufacturer_id;
  std::optional<std::string> reference_id;
  std::optional<std::string> manufacturing_date;
  std::optional<std::string> prk_name;
  std::optional<std::string> app_name;
  std::optional<std::string> program_name;
  std::optional<std::string> version;
  // Low byte the major, high byte the minor version number.
  std::uint16_t version_id = 0;

  void reset() { *this = TerminalIdentity{}; }
};

TerminalIdentity& terminal_identity();

}  // namespace zuk::sim
