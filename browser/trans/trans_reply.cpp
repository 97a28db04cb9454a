// The gateway's reply to a submit: the message fields written to their
// variables.
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/trans/trans_errors.h"
#include "browser/trans/trans_steps.h"
#include "browser/trans/trans_tokens.h"
#include "utils/common/c_free.h"
#include "varlib/cast.h"
#include "varlib/varlib.h"

namespace {

// Turns a submit's reply into variable writes in two passes. The first walks the document with one
// TransReader, which every helper moves forward, so the calls must follow the order of the
// elements; it gathers name and value pairs and gives up at the first token out of place. The
// second writes each pair in reply order, letting the type of the target variable, not the reply,
// decide how the text is converted.
constexpr const char* kDateFormat = "DD MM YYYY hh:mm:ss GMT";

// The next element must be `tag` (compared in its low six bits).
bool element(TransReader& r, uint8_t tag) {
  const auto token = r.sticky_token();
  return token && (*token & BXML_TAG_CODE) == tag;
}

std::optional<std::string_view> sticky_string(TransReader& r) {
  if (!r.skip_switches()) return std::nullopt;
  return r.inline_string();
}

// The whole text as a decimal number of the integer's range.
std::optional<int32_t> decimal(const std::string& text) {
  // Digits with an optional minus: strtoll alone would also take leading
  // white space and a plus.
  const std::size_t first = !text.empty() && text.front() == '-' ? 1 : 0;
  // Refuses an empty text and a lone minus: for "-", first is 1 and so is the size.
  if (first >= text.size() || text[first] < '0' || text[first] > '9') return std::nullopt;
  // strtoll sets errno on overflow but never clears it, so an older error would otherwise refuse a
  // good number.
  errno = 0;
  char* end = nullptr;
  const long long n = std::strtoll(text.c_str(), &end, 10);
  // The end check refuses trailing characters, as in "12a"; "2147483648" parses whole but is one
  // past INT32_MAX and is refused too.
  if (errno != 0 || end != text.c_str() + text.size() || n < INT32_MIN || n > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(n);
}

int write_value(tml_scope* scope, const std::string& name, const std::string& text) {
  switch (VarlibGetType(scope, name.c_str())) {
    case TML_VAR_INT: {
      const auto n = decimal(text);
      if (!n) return BXML_ERR_ATTR_VALUE;
      return VarlibWrite(scope, name.c_str(), &*n);
    }
    case TML_VAR_STRING:
      return VarlibWrite(scope, name.c_str(), text.c_str());
    case TML_VAR_OPAQUE: {
      // The opaque size has 16 bits: 65536 bytes would be cast to a size of 0.
      if (text.size() > UINT16_MAX) return BXML_ERR_ATTR_VALUE;
      // The opaque takes a pointer to non-const bytes, so it points into this copy, which must
      // live until the write returns.
      std::string bytes = text;
      const tml_opaque o{static_cast<uint16_t>(bytes.size()),
                         bytes.empty() ? nullptr : reinterpret_cast<uint8_t*>(bytes.data())};
      return VarlibWrite(scope, name.c_str(), &o);
    }
    case TML_VAR_DATE: {
      void* out = nullptr;
      const int n = VarlibConvert(text.c_str(), TML_VAR_STRING, TML_VAR_DATE, kDateFormat, &out);
      // Takes over the converted buffer before the check below, so that each return path frees it.
      const std::unique_ptr<void, zuk::CFree> owned(out);
      if (n != static_cast<int>(sizeof(tml_datetime)) || out == nullptr) return BXML_ERR_ATTR_VALUE;
      return VarlibWrite(scope, name.c_str(), out);
    }
    default:
      return TRANS_ERR_VAR;
  }
}

struct reply_field {
  std::string name;
  std::string value;
};

// One field's attributes, name and value, up to their END.
std::optional<reply_field> read_field(TransReader& r) {
  std::optional<std::string> name;
  std::optional<std::string> value;
  for (;;) {
    const auto token = r.sticky_token();
    if (!token) return std::nullopt;
    if (*token == BXML_END) break;
    // Page and token together tell an attribute: token 5 on page 1 is 261, on page 0 just 5.
    const int attribute = r.page() * 256 + *token;
    std::optional<std::string>* slot = attribute == cfgm_attribute_name    ? &name
                                       : attribute == cfgm_attribute_value ? &value
                                                                           : nullptr;
    // An unknown attribute or a second name or value spoils the whole reply; the two may come in
    // either order.
    if (slot == nullptr || slot->has_value()) return std::nullopt;
    const auto text = sticky_string(r);
    if (!text) return std::nullopt;
    *slot = std::string(*text);
  }
  if (!name || !value) return std::nullopt;
  return reply_field{std::move(*name), std::move(*value)};
}

// The fields of a whole, well-formed reply; nullopt for any other structure.
std::optional<std::vector<reply_field>> read_reply(std::span<const uint8_t> reply) {
  TransReader r(reply);
  if (!r.header() || !element(r, cfgm_element_transaction) || !element(r, cfgm_element_transaction_id) ||
      !sticky_string(r))
    return std::nullopt;
  if (const auto end = r.sticky_token(); !end || *end != BXML_END) return std::nullopt;
  if (!element(r, cfgm_element_message_response)) return std::nullopt;
  std::vector<reply_field> fields;
  for (;;) {
    const auto token = r.sticky_token();
    if (!token) return std::nullopt;
    if (*token == BXML_END) {
      // The END just read closes the message response; a second must follow to close the
      // transaction. A response without fields is accepted and gives an empty list.
      const auto last = r.sticky_token();
      if (!last || *last != BXML_END) return std::nullopt;
      return fields;
    }
    // read_field reads attributes up to their END, so a field tag without the attribute flag is
    // refused here.
    if ((*token & BXML_TAG_CODE) != cfgm_element_field || (*token & BXML_TAG_ATTRS) == 0) return std::nullopt;
    auto field = read_field(r);
    if (!field) return std::nullopt;
    fields.push_back(std::move(*field));
  }
}

}  // namespace

int txn_sub_resp(uint8_t* content, uint32_t len, void* data) {
  auto* scope = static_cast<tml_scope*>(data);
  if (scope == nullptr) {
    const auto current = VarlibGetScope(nullptr);
    if (!current) return TRANS_ERR_VAR;
    scope = *current;
  }
  // Nothing is written from a reply that is not whole.
  const auto fields = read_reply({content, content != nullptr ? len : 0});
  if (!fields) return TRANS_ERR_ELEMENT;
  // The first failing write ends the loop with its code; fields written before it keep their new
  // values.
  for (const reply_field& f : *fields)
    if (const int rc = write_value(scope, f.name, f.value); rc < 0) return rc;
  return 0;
}
