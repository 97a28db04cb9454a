// Declarations: variables, user logs with their layouts, and interfaces.
#include <cstring>
#include <vector>

#include "browser/services/service_interfaces.h"
#include "browser/tmlparse/bxml_attr_table.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/log_decl.h"
#include "browser/tmlparse/tml_attrs.h"
#include "browser/tmlparse/tml_blocks.h"
#include "browser/tmlparse/tml_decl.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "utils/common/common_globals.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/formatter.h"
#include "varlib/logic/valref.h"
#include "varlib/varlib.h"

namespace {

constexpr std::size_t kLayoutCheckSize = 4096;

// 24 is 16 + 8, the value tml_perms_value gives for "RW": the first read and write bits, with the
// other three clear.
constexpr int kDefaultPerms = 24;
constexpr int kClassPersistent = 256;
constexpr int kClassVolatile = 512;
constexpr int kClassTxn = 1024;

// The defaults stand for attributes left out, so a declaration with just a name is a volatile
// string with no value, no format and permissions 24.
struct decl_vardcl {
  const char* name = nullptr;
  int vclass = kClassVolatile;
  tml_variable_type type = TML_VAR_STRING;
  tml_valref value;
  bool has_value = false;
  const char* format = nullptr;
  int perms = kDefaultPerms;
};

// The `volatile` attribute is not a plain yes or no: "txnvar" picks a third class. The numbers go
// to varlib as they are.
constexpr bxml_word_choice kVarClasses[] = {
    {"yes", kClassVolatile}, {"no", kClassPersistent}, {"txnvar", kClassTxn}};
constexpr bxml_word_choice kVarTypes[] = {
    {"integer", TML_VAR_INT}, {"string", TML_VAR_STRING}, {"opaque", TML_VAR_OPAQUE}, {"date", TML_VAR_DATE}};

// A permission text (R W X R W) into the bits of `*perms`.
bxml_attr perms_attr(int* perms) {
  // The target is written only when the text is valid, so a bad one leaves the default in place.
  // The lambda keeps the pointer, so the int must live until bxml_read_attrs has run.
  return bxml_attr::text(attr_perms).check([perms](tml_parser_state*, const char* text) {
    const int value = tml_perms_value(text);
    if (value < 0) return value;
    *perms = value;
    return 0;
  });
}

// A log's `vardcl`: only the name counts.
int parse_log_vardcl(tml_parser_state* ps, const char* log) {
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag) || tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  const char* name = nullptr;
  // The other three attributes are accepted and stepped over, so a log's `vardcl` may be written
  // like an ordinary one without changing the variable.
  bxml_attr rows[] = {
      bxml_attr::text(attr_name, &name).required(),
      bxml_attr::skip(attr_volatile),
      bxml_attr::skip(attr_type),
      bxml_attr::skip_string(attr_perms),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  if (compiler_ulog_add_var(log, ps->scope, name) < 0) return BXML_FAIL(BXML_ERR_LOGGER);
  return 0;
}

int parse_layout(tml_parser_state* ps, const char* log) {
  // Kept at the tag byte, because the stored layout runs from its tag through its END.
  uint8_t* const start = ps->p;
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag) || !tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  const char* name = nullptr;
  const char* id = nullptr;
  const char* cls = nullptr;
  bxml_attr rows[] = {
      bxml_attr::text(attr_name, &name).required(),
      bxml_attr::text(attr_id, &id, 32),
      bxml_attr::text(attr_class, &cls, 32),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  // Checked once against the log's variables (the block compiler binds it).
  tml_private* priv = tml_priv(ps);
  // Set only while the layout is compiled and cleared before `rc` is tested, so a failed layout
  // does not leave the log bound.
  priv->ulog = log;
  // Compiled once into a buffer of its own, the room a log display gives it.
  std::vector<uint8_t> out(kLayoutCheckSize);
  // The output pointers are swapped for the check and put back before any return. Otherwise `ps`
  // would go on pointing into `out` after the vector is freed, and the bytes written so far would
  // be lost from view.
  uint8_t* const saved[3] = {ps->buf_start, ps->buf, ps->buf_limit};
  ps->buf_start = out.data();
  ps->buf = out.data();
  ps->buf_limit = out.data() + out.size();
  const int rc = parse_blocks(ps, "layout", cls, id);
  ps->buf_start = saved[0];
  ps->buf = saved[1];
  ps->buf_limit = saved[2];
  priv->ulog = nullptr;
  if (rc != 0) return BXML_FAIL(rc);
  ++ps->p;  // the layout's END
  // What is stored is the WBXML source, not the compiled output, which is dropped with `out`. With
  // the tag at offset 100 and the END at 149, `p` is now 150 and the size 50.
  const auto size = static_cast<int>(ps->p - start);
  if (compiler_ulog_add_layout(log, name, start, size, ps->scope) < 0) return BXML_FAIL(BXML_ERR_LOGGER);
  return 0;
}

// Copies a parsed reference into the run time's own type: opaque data by length, since it may hold
// zero bytes, and the rest as text. An unspecified reference sets the type alone. The cast relies
// on both enums using the same numbers.
valref to_valref(const tml_valref& ref) {
  valref out;
  out.type = static_cast<valref_type>(ref.type);
  if (ref.type == tml_valref_opaque) {
    const auto* b = static_cast<const uint8_t*>(ref.data);
    out.bytes.assign(b, b + ref.length);
  } else if (ref.type != tml_valref_unspecified) {
    out.text = ref.text();
  }
  return out;
}

}  // namespace

// Each letter counts only in its own position, and '-' leaves that position's bit clear. "R-X"
// gives 16 + 4 = 20 and "rw-r" gives 16 + 8 + 2 = 26, while "W" fails because the first place
// belongs to R. An empty text gives 0.
int tml_perms_value(const char* text) {
  static constexpr char kLetters[] = "RWXRW";
  static constexpr int kBits[] = {16, 8, 4, 2, 1};
  // Keeps the index within the five letters and bits below.
  if (std::strlen(text) > 5) return BXML_ERR_ATTR_VALUE;
  int perms = 0;
  for (std::size_t i = 0; text[i] != '\0'; ++i) {
    const char c = text[i];
    if (c == '-') continue;
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    if (upper != kLetters[i]) return BXML_ERR_ATTR_VALUE;
    perms |= kBits[i];
  }
  return perms;
}

// Reads all attributes first, then checks the format and the name, and only then adds the
// variable, so a declaration refused by these checks leaves the scope unchanged.
int parse_vardcl(tml_parser_state* ps) {
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag) || tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  decl_vardcl d;
  // A value is kept as written: an inline string, or opaque bytes.
  bxml_attr rows[] = {
      bxml_attr::text(attr_name, &d.name).required(),
      bxml_attr::word(attr_volatile, &d.vclass, kVarClasses),
      bxml_attr::word(attr_type, &d.type, kVarTypes),
      bxml_attr::constant(attr_value, &d.value).given(&d.has_value),
      bxml_attr::text(attr_format, &d.format),
      perms_attr(&d.perms),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  // Checked after the whole list is read, because the format depends on the type and `type` may
  // come after `format`. By then `attr_last` may hold another attribute, so it is set back for the
  // error report.
  if (d.format != nullptr && VarlibFormatterValidate(d.format, d.type) != 0) {
    ps->attr_last = attr_format;
    return BXML_FAIL(BXML_ERR_FORMAT);
  }
  // A page may not reuse a name of the embedded service. That service's own document is exempt,
  // since it is the one declaring those names.
  if (!tml_priv(ps)->embedded && system_scope != nullptr && VarlibLookup(system_scope, d.name) != nullptr) {
    TRACE(TML_PARSER, "Variable %s already exists in Embedded Service.\n", d.name);
    return BXML_FAIL(BXML_ERR_EMBEDDED_VAR_EXISTS);
  }
  const void* value = nullptr;
  // Tells varlib the form the value is in, apart from the type wanted. An integer declared with
  // the value "5" is passed as a string together with TML_VAR_INT. With no value given, the
  // pointer stays null.
  tml_variable_type valtype = TML_VAR_STRING;
  // Declared outside the branch because `value` may point at it until VarlibAddToScope returns.
  tml_opaque opaque{};
  if (d.has_value) {
    if (d.value.type == tml_valref_opaque) {
      opaque.length = d.value.length;
      opaque.bytes = const_cast<uint8_t*>(static_cast<const uint8_t*>(d.value.data));
      value = &opaque;
      valtype = TML_VAR_OPAQUE;
    } else {
      value = d.value.text();
    }
  }
  if (VarlibAddToScope(ps->scope, d.name, d.type, value, valtype, d.perms, d.vclass, d.format) < 0) {
    return BXML_FAIL(BXML_ERR_VARLIB);
  }
  return 0;
}

int parse_logdcl(tml_parser_state* ps) {
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag) || !tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  const char* name = nullptr;
  const char* css = nullptr;
  int perms = kDefaultPerms;
  bxml_attr rows[] = {
      bxml_attr::text(attr_name, &name).required(),
      perms_attr(&perms),
      bxml_attr::text(attr_css, &css),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  // The log is declared before its children are read, since each variable and layout is added to
  // it by name.
  if (compiler_ulog_declare(name, perms, css != nullptr ? css : "", ps->scope) < 0) {
    return BXML_FAIL(BXML_ERR_LOGGER);
  }
  bool has_var = false;
  // Children are handled in document order, so when a layout is checked, only the variables listed
  // before it have been added to the log.
  for (;;) {
    const int code = get_elem(ps);
    if (code < 0) return BXML_FAIL(code);
    if (code == BXML_ELEM_END) break;
    int rc = 0;
    if (code == element_vardcl) {
      rc = parse_log_vardcl(ps, name);
      has_var = true;
    } else if (code == element_layout) {
      rc = parse_layout(ps, name);
    } else {
      return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
    }
    if (rc != 0) return BXML_FAIL(rc);
  }
  if (!has_var) {
    // The last element read is a child here, so it is set back to make the error name the log
    // itself.
    ps->elem_last = element_logdcl;
    return BXML_FAIL(BXML_ERR_SCHEME);
  }
  // get_elem leaves `p` on the END when it reports one, so it is stepped over here.
  ++ps->p;
  return 0;
}

int parse_interface(tml_parser_state* ps) {
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  const char* id = nullptr;
  tml_valref next;
  bxml_attr rows[] = {bxml_attr::text(attr_id, &id).required(), bxml_attr::valref(attr_next, &next)};
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  tml_priv(ps)->interfaces = true;
  const valref root = to_valref(next);
  // Registered before the children are read, because each parameter is added under the interface's
  // `id`.
  if (ServiceAddInterface(id, &root) < 0) return BXML_FAIL(BXML_ERR_INTERFACE);
  if (!tml_has_content(tag)) return 0;
  for (;;) {
    const int code = get_elem(ps);
    if (code < 0) return BXML_FAIL(code);
    if (code == BXML_ELEM_END) break;
    if (code != element_retval && code != element_param) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
    const uint8_t child = tml_take_tag(ps);
    if (!tml_has_attrs(child) || tml_has_content(child)) return BXML_FAIL(BXML_ERR_SCHEME);
    const char* pid = nullptr;
    const char* pname = nullptr;
    bxml_attr child_rows[] = {bxml_attr::text(attr_id, &pid).required(),
                              bxml_attr::text(attr_name, &pname).required()};
    if (const int rc = bxml_read_attrs(ps, child, child_rows); rc != 0) return BXML_FAIL(rc);
    // The last argument tells a return value (1) from a parameter (0); the two are otherwise read
    // alike.
    if (ServiceAddInterfaceParam(id, pid, pname, code == element_retval ? 1 : 0) < 0) {
      return BXML_FAIL(BXML_ERR_INTERFACE);
    }
  }
  ++ps->p;
  return 0;
}
