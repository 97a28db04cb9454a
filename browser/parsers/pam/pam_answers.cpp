/*
 * Turns the replies of other applications into variables, in two formats. A variable list is
 * parsed twice with different callbacks, once to prove it whole and once to write it. A "301"
 * reply is walked item by item into a list of strings, and the variables are written after the
 * walk has accepted it.
 */
#include "browser/parsers/pam/pam_answers.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "browser/parsers/pam/pam.h"
#include "browser/parsers/pam/pam_convert.h"
#include "utils/cvmsg/iomsg301.h"
#include "utils/cvmsg/varlist.h"
#include "varlib/varlib.h"

namespace {

// Handed to the callback through user_data; rc keeps the first failure for pam_store_answer to
// return.
struct pam_answer_writer {
  tml_scope* scope;
  int rc = 0;
};

// The first pass needs only the parser's return value, so its items are dropped.
void check_only(const char*, io_variable_type, const void*, unsigned, void*) {}

void write_variable(const char* name, io_variable_type type, const void* value, unsigned, void* user_data) {
  auto* writer = static_cast<pam_answer_writer*>(user_data);
  // The callback has no result with which to stop the parser, so after a failure it ignores
  // further items. An item type beyond the table is skipped without an error.
  if (writer->rc != 0 || type >= pam::var_cnv_list.size()) return;
  if (pam::var_cnv_list[type].oe2tml(writer->scope, name, value) < 0) writer->rc = PAM_ERR_VAR_WRITE;
}

// One item of a "301" reply: its type and its value's bytes.
struct item301 {
  unsigned char type = 0;
  std::string_view value;
};

// The next item at `at`, which moves past it; nothing when it is cut short.
bool next_item(std::span<const std::uint8_t> reply, std::size_t& at, item301& item) {
  if (at >= reply.size()) return false;
  const char* start = reinterpret_cast<const char*>(reply.data() + at);
  const char* value = nullptr;
  const int size = iomsg301_mess_parse(start, static_cast<int>(reply.size() - at), &value);
  if (size < 0) return false;
  item.type = static_cast<unsigned char>(*start);
  // The parsed size counts from the start of the item, so the bytes before the value are taken
  // off: size 8 with the value 3 bytes in leaves 5.
  item.value = std::string_view(value, static_cast<std::size_t>(size) - static_cast<std::size_t>(value - start));
  at += static_cast<std::size_t>(size);
  return true;
}

// A text item's text: up to its terminator, or the whole value.
std::string_view text_of(std::string_view value) { return value.substr(0, value.find('\0')); }

// The reply's values, or nothing when it is refused.
bool read_reply(std::span<const std::uint8_t> reply, int num_out, std::vector<std::string>& values) {
  // The items must come in this order: version, direction, count, then the values.
  std::size_t at = 0;
  item301 item;
  if (!next_item(reply, at, item) || item.type != IOMSG301_VERSION || text_of(item.value) != "301") return false;
  if (!next_item(reply, at, item) || item.type != IOMSG301_DIRECTION || item.value.empty() || item.value[0] != 0)
    return false;
  if (!next_item(reply, at, item) || item.type != IOMSG301_PARAM_COUNT || item.value.empty()) return false;
  // Read as unsigned, so a byte of 200 means 200 values and not a negative count that would pass
  // the next test.
  const int count = static_cast<unsigned char>(item.value[0]);
  // Fewer values than num_out are accepted; the remaining output variables keep what they had.
  if (count > num_out) return false;
  for (int i = 0; i < count; ++i) {
    if (!next_item(reply, at, item) || item.type != IOMSG301_PARAM) return false;
    values.emplace_back(text_of(item.value));
  }
  return true;
}

}  // namespace

int pam_store_answer(tml_scope* scope, std::span<const std::uint8_t> answer) {
  const auto size = static_cast<unsigned>(answer.size());
  // Checked whole first: a broken answer writes nothing.
  if (iomsg_parse(answer.data(), size, check_only, nullptr) != static_cast<int>(size)) return PAM_ERR_TRANSPORT;
  pam_answer_writer writer{scope};
  iomsg_parse(answer.data(), size, write_variable, &writer);
  return writer.rc;
}

int plugin_store_reply(std::span<const std::uint8_t> reply, int num_out, char** out, tml_scope* scope) {
  std::vector<std::string> values;
  if (!read_reply(reply, num_out, values)) return PAM_ERR_MESSAGE;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Names are checked as they are reached, so values before a null name are already stored. A
    // reply without values needs no out at all.
    if (out == nullptr || out[i] == nullptr) return PAM_ERR_MESSAGE;
    if (VarlibCast(scope, out[i], values[i].c_str(), TML_VAR_STRING, nullptr, 0) < 0) return PAM_ERR_MESSAGE;
  }
  return 0;
}
