/*
 * Turns a service's log declarations into bytes and back. Writer and parser walk the same order:
 * the number of logs, then for each log its layout and variable counts, name, style address,
 * permissions, file name, variables and layouts. Numbers take two bytes and texts end with a zero
 * byte, so a change on one side needs the same change on the other and makes bytes already stored
 * unreadable.
 */
#include "utils/logger/ulog_cfg.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "utils/common/byte_order.h"
#include "utils/common/error_codes.h"

namespace {

// Low byte first: 300 is stored as 2C 01 in hexadecimal.
void put16(std::vector<uint8_t>& out, std::size_t n) {
  uint8_t b[2];
  zuk::le::write16(b, 0, static_cast<uint16_t>(n));
  out.insert(out.end(), b, b + 2);
}

// The zero byte is how the reader finds the end, so a text must not contain one itself.
void put_text(std::vector<uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

// Walks the bytes from front to back. A read that does not fit returns nothing and leaves pos_
// where it was, so pos_ never passes the end and the subtractions cannot wrap. The texts are views
// into the given bytes and must be copied before those go away.
class CfgReader {
 public:
  explicit CfgReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  std::optional<uint16_t> u16() {
    if (bytes_.size() - pos_ < 2) return std::nullopt;
    const uint16_t v = zuk::le::read16(bytes_, pos_);
    pos_ += 2;
    return v;
  }
  std::optional<std::string_view> text() {
    const auto* start = bytes_.data() + pos_;
    const void* zero = std::memchr(start, 0, bytes_.size() - pos_);
    if (zero == nullptr) return std::nullopt;
    const auto len = static_cast<std::size_t>(static_cast<const uint8_t*>(zero) - start);
    // Steps over the text and its zero byte.
    pos_ += len + 1;
    return std::string_view(reinterpret_cast<const char*>(start), len);
  }
  bool done() const { return pos_ == bytes_.size(); }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// Cuts a text that is too long so that the terminator always fits: a 13-byte file name field keeps
// at most 12 characters.
template <std::size_t N>
void copy_fixed(char (&dst)[N], std::string_view src) {
  const std::size_t n = src.size() < N - 1 ? src.size() : N - 1;
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

}  // namespace

std::vector<uint8_t> ulog_cfg_serialize(const ulog_scope_head& head) {
  std::vector<uint8_t> out;
  put16(out, head.loggers.size());
  for (const auto& ulog : head.loggers) {
    put16(out, ulog->layouts.size());
    put16(out, ulog->vars.size());
    put_text(out, ulog->name);
    put_text(out, ulog->css_uri);
    put16(out, ulog->perms);
    put_text(out, ulog->file_name);
    for (const auto& var : ulog->vars) put_text(out, var);
    for (const auto& layout : ulog->layouts) {
      put_text(out, layout.name);
      // The variable's name takes its whole field.
      const std::size_t at = out.size();
      // The field is 23 bytes whatever the name's length, the rest being zeros. The parser reads
      // it as a text and expects 22 characters, so a name must fill the field up to its terminator
      // to be read back.
      out.resize(at + ULOG_LAYOUT_VAR_SIZE, 0);
      std::memcpy(out.data() + at, layout.tmlvar_name, std::strlen(layout.tmlvar_name));
    }
  }
  return out;
}

// All or nothing: the first mismatch returns the error and drops the logs built so far.
zuk::Result<std::vector<std::unique_ptr<ulog_ctx>>> ulog_cfg_parse(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return zuk::Error{LOGGER_ERR_CONFIG_LOAD};
  CfgReader in(bytes);
  const auto count = in.u16();
  if (!count) return zuk::Error{LOGGER_ERR_CONFIG_LOAD};
  std::vector<std::unique_ptr<ulog_ctx>> logs;
  for (uint16_t i = 0; i < *count; ++i) {
    auto ulog = std::make_unique<ulog_ctx>();
    const auto layouts = in.u16();
    const auto vars = in.u16();
    const auto name = in.text();
    const auto css = in.text();
    const auto perms = in.u16();
    const auto file = in.text();
    if (!layouts || !vars || !name || !css || !perms || !file) return zuk::Error{LOGGER_ERR_CONFIG_LOAD};
    ulog->name = *name;
    copy_fixed(ulog->css_uri, *css);
    ulog->perms = *perms;
    copy_fixed(ulog->file_name, *file);
    // The count comes from the bytes themselves, but each pass uses up at least one byte, so a
    // count that is too large ends in an error once they run out.
    for (uint16_t v = 0; v < *vars; ++v) {
      const auto var = in.text();
      if (!var) return zuk::Error{LOGGER_ERR_CONFIG_LOAD};
      ulog->vars.emplace_back(*var);
    }
    for (uint16_t l = 0; l < *layouts; ++l) {
      const auto lname = in.text();
      const auto var = in.text();
      if (!lname || !var || var->size() != ULOG_LAYOUT_VAR_SIZE - 1) return zuk::Error{LOGGER_ERR_CONFIG_LOAD};
      ulog_layout& layout = ulog->layouts.emplace_back();
      layout.name = *lname;
      copy_fixed(layout.tmlvar_name, *var);
    }
    logs.push_back(std::move(ulog));
  }
  // Bytes left over mean that the counts and the content disagree.
  if (!in.done()) return zuk::Error{LOGGER_ERR_CONFIG_LOAD};
  return logs;
}
