// The variables objects: a document of declarations and settings applied to
// the active service's scope, or (the terminal's) to the system scope, as
// one change that is undone whole when any part fails.
#include <cstdint>

#include "browser/cfgm/cfgm_attrs.h"
#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/cfgm/cfgm_errors.h"
#include "browser/cfgm/cfgm_object.h"
#include "browser/cfgm/cfgm_response.h"
#include "browser/cfgm/cfgm_state.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/tml_attrs.h"
#include "browser/tmlparse/tml_compile.h"
#include "utils/common/common_globals.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/formatter.h"
#include "varlib/varlib.h"

namespace {

// The permissions of a declaration that gives none.
constexpr int kDefaultPerms = 24;

constexpr bxml_token_choice kVarTypes[] = {{cfgm_attrvalue_integer, TML_VAR_INT},
                                           {cfgm_attrvalue_string, TML_VAR_STRING},
                                           {cfgm_attrvalue_opaque, TML_VAR_OPAQUE},
                                           {cfgm_attrvalue_date, TML_VAR_DATE}};
// The attribute asks whether the variable is volatile, so yes and no map to the two storage
// classes.
constexpr bxml_token_choice kVarClasses[] = {{cfgm_attrvalue_yes, VAR_CLASS_VOLATILE},
                                             {cfgm_attrvalue_no, VAR_CLASS_PERSISTENT}};

// A value as the store takes it: a text, or opaque bytes.
struct var_value {
  // Stays null for an unspecified value, with the kind left as a string.
  const void* data = nullptr;
  tml_variable_type kind = TML_VAR_STRING;
  tml_opaque opaque{};

  explicit var_value(const tml_valref& ref) {
    if (ref.type == tml_valref_opaque) {
      // The bytes are not copied, so the referenced data must outlive this object. The const_cast
      // only suits the member's pointer type.
      opaque = {ref.length, const_cast<uint8_t*>(static_cast<const uint8_t*>(ref.data))};
      data = &opaque;
      kind = TML_VAR_OPAQUE;
    } else if (ref.type != tml_valref_unspecified) {
      data = ref.text();
    }
  }
  // For an opaque value data points at this object's own member; a copy would still point into the
  // original.
  var_value(const var_value&) = delete;
  var_value& operator=(const var_value&) = delete;
};

// An element of attributes only: -32310 without any (the name missing),
// -32307 with content.
int attributes_only(tml_parser_state* ps, uint8_t tag) {
  // The name is required, so an element with no attributes at all is reported as lacking it.
  if (!tml_has_attrs(tag)) return tml_missing(ps, cfgm_attribute_name);
  if (tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  return 0;
}

int check_format(tml_parser_state* ps, const char* format, tml_variable_type type) {
  if (format == nullptr || VarlibFormatterValidate(format, type) == 0) return 0;
  // By now the attributes have all been read, so the failure is pinned on the format rather than
  // on whichever came last.
  ps->attr_last = cfgm_attribute_format;
  return BXML_FAIL(BXML_ERR_FORMAT);
}

// Declares one variable. The locals hold the defaults for absent attributes: a volatile string
// with the default permissions and no format.
int parse_vardcl(tml_parser_state* ps, tml_scope* scope) {
  const uint8_t tag = tml_take_tag(ps);
  if (const int rc = attributes_only(ps, tag); rc != 0) return rc;
  const char* name = nullptr;
  const char* format = nullptr;
  tml_variable_type type = TML_VAR_STRING;
  int vclass = VAR_CLASS_VOLATILE;
  int perms = kDefaultPerms;
  tml_valref value;
  bxml_attr rows[] = {
      bxml_attr::text(cfgm_attribute_name, &name).once().required(),
      bxml_attr::token(cfgm_attribute_type, &type, kVarTypes).once(),
      bxml_attr::constant(cfgm_attribute_value, &value).once(),
      bxml_attr::text(cfgm_attribute_perms).once().check([&perms](tml_parser_state*, const char* text) {
        // A negative result is an error code and ends the reading of the attributes; perms then
        // keeps its default.
        const int bits = tml_perms_value(text);
        if (bits < 0) return bits;
        perms = bits;
        return 0;
      }),
      bxml_attr::token(cfgm_attribute_volatile, &vclass, kVarClasses).once(),
      bxml_attr::text(cfgm_attribute_format, &format).once(),
  };
  if (const int rc = cfgm_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  // Checked after the whole list is read, because the type it depends on may come after the
  // format.
  if (const int rc = check_format(ps, format, type); rc != 0) return rc;
  // A service may not declare a name that the system scope already has. The test is skipped when
  // the target is the system scope itself or when there is none.
  if (scope != system_scope && system_scope != nullptr && VarlibLookup(system_scope, name) != nullptr) {
    TRACE(CFGM, "Variable %s already exists in Embedded Service.\n", name);
    return CFGM_ERR_EMBEDDED_VAR_EXISTS;
  }
  const var_value v(value);
  // Two types are passed: the declared one and the form the value arrives in. An integer declared
  // with the text "5" goes in as TML_VAR_INT with a value of kind TML_VAR_STRING.
  if (VarlibAddToScope(scope, name, type, v.data, v.kind, perms, vclass, format) < 0) return CFGM_ERR_PARSE;
  return 0;
}

// Sets a variable; unlike a declaration it must carry a value, and it has no type, permissions or
// class of its own.
int parse_setvar(tml_parser_state* ps, tml_scope* scope) {
  const uint8_t tag = tml_take_tag(ps);
  if (const int rc = attributes_only(ps, tag); rc != 0) return rc;
  const char* name = nullptr;
  const char* format = nullptr;
  tml_valref value;
  bxml_attr rows[] = {
      bxml_attr::text(cfgm_attribute_name, &name).once().required(),
      bxml_attr::constant(cfgm_attribute_value, &value).once().required(),
      bxml_attr::text(cfgm_attribute_format, &format).once(),
  };
  if (const int rc = cfgm_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  if (format != nullptr) {
    // The format is checked against the variable's stored type, so the variable has to exist
    // first. Without a format this test is skipped and VarlibCast alone decides.
    if (VarlibExists(scope, name, 0) != 1) return CFGM_ERR_RESPONSE;
    if (const int rc = check_format(ps, format, VarlibGetType(scope, name)); rc != 0) return rc;
  }
  const var_value v(value);
  if (VarlibCast(scope, name, v.data, v.kind, format, 1) < 0) return CFGM_ERR_PARSE;
  return 0;
}

// The declarations and settings of a document's root, up to its END.
int parse_variables(tml_parser_state* ps, tml_scope* scope) {
  // Elements are applied in document order as they are read, so a setting can follow the
  // declaration it relies on. The first failure stops the loop and leaves the undoing to the
  // caller.
  for (;;) {
    const int code = get_elem(ps);
    if (code < 0) return BXML_FAIL(code);
    if (code == BXML_ELEM_END) break;
    int rc = 0;
    if (code == cfgm_element_setvar) {
      rc = parse_setvar(ps, scope);
    } else if (code == cfgm_element_vardcl) {
      rc = parse_vardcl(ps, scope);
    } else {
      rc = BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
    }
    if (rc != 0) return rc;
  }
  // Bytes after the root's END are an error too, and since it is returned from here, the caller
  // undoes the variables for it as well.
  return cfgm_expect_last_end(ps);
}

int parse_varlib_configuration(tml_parser_state* ps, tml_scope* scope, const autoconfig_object& object) {
  const int code = get_elem(ps);
  if (code < 0) return BXML_FAIL(code);
  if (code != cfgm_element_varlib_configuration) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag)) return tml_missing(ps, cfgm_attribute_id);
  uint32_t id = 0;
  if (const int rc = parse_id(ps, tag, &id); rc != 0) return rc;
  // Precedes the undo point, so a refused id leaves the scope untouched.
  if (const int rc = cfgm_receive_id(object, id); rc != 0) return rc;
  // A root with an id and no content is valid: it changes no variable and needs no undo point.
  if (!tml_has_content(tag)) return 0;
  // Must come before the first variable is applied; without an undo point nothing is attempted, as
  // a later failure could not be reversed.
  if (cfgm_scope_backup(scope) != 0) return CFGM_ERR_CONFIGURE;
  const int rc = parse_variables(ps, scope);
  if (rc != 0) (void)VarlibUndo(scope);  // back to the undo point just taken: nothing else to do
  return rc;
}

zuk::Result<tml_scope*> service_scope() {
  auto scope = VarlibGetScope(nullptr);
  // Both a failed lookup and a null scope end in the same code, so callers can use the result
  // without a null test.
  if (!scope || *scope == nullptr) return zuk::Error{CFGM_ERR_SCOPE};
  return *scope;
}

zuk::Result<tml_scope*> terminal_scope() {
  if (system_scope == nullptr) return zuk::Error{CFGM_ERR_SCOPE};
  return system_scope;
}

int parse_with(tml_parser_state* ps, zuk::Result<tml_scope*> scope, const autoconfig_object& object) {
  if (!scope) return scope.error();
  return parse_varlib_configuration(ps, *scope, object);
}

// The ids go to the variables, and the document's changes are made final
// before the service record says they were applied.
int configure_with(zuk::Result<tml_scope*> scope, const autoconfig_object& object) {
  if (!scope) return scope.error();
  // If the ids cannot be written, the commit is not reached.
  if (const int rc = cfgm_write_received_id(object); rc != 0) return rc;
  return VarlibCommit(*scope) < 0 ? CFGM_ERR_CONFIGURE : 0;
}

// The scope is looked up afresh here and again in configure_varlib, so the active service must be
// the same for both, or the commit would go to another scope than the changes.
int parse_service_var_config(tml_parser_state* ps) { return parse_with(ps, service_scope(), g_varlib_autoconfig); }
int parse_terminal_var_config(tml_parser_state* ps) {
  return parse_with(ps, terminal_scope(), g_terminal_autoconfig);
}
int configure_varlib() { return configure_with(service_scope(), g_varlib_autoconfig); }
int configure_varlib_term() { return configure_with(terminal_scope(), g_terminal_autoconfig); }

}  // namespace

constinit const autoconfig_object g_varlib_autoconfig{
    "cfgm.var_id",           "cfgm.var_ver",         0,
    "varlib-configuration",  cfgm_element_varlib_configuration,
    cfgm_request_simple,     "var.bxml",             parse_service_var_config,
    configure_varlib,        cfgm_nothing_to_do,     cfgm_nothing_stored,
    cfgm_id_record{cfgm_cfg::varlib, nullptr},       CFGM_SLOT_VARLIB};

// Shares the root element, request and file name with the service object. What differs is the id
// variables, the "SYST" record, the slot and the two functions, which work on the system scope.
constinit const autoconfig_object g_terminal_autoconfig{
    "cfgm.varlib_id",        "cfgm.varlib_ver",      1,
    "varlib-configuration",  cfgm_element_varlib_configuration,
    cfgm_request_simple,     "var.bxml",             parse_terminal_var_config,
    configure_varlib_term,   cfgm_nothing_to_do,     cfgm_nothing_stored,
    cfgm_id_record{cfgm_cfg::varlib, "SYST"},        CFGM_SLOT_TERMINAL};
