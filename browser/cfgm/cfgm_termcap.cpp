// The capabilities object: the gateway learns what the terminal is; nothing
// of its answer is applied.
#include "browser/cfgm/cfgm_termcap.h"

#include <cstdio>

#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/cfgm/cfgm_errors.h"
#include "browser/cfgm/cfgm_object.h"
#include "browser/cfgm/cfgm_requests.h"
#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/bxml_writer.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "utils/tracelog/tracelog.h"

namespace {

constexpr const char* kTermcapUri = "/configuration/termcap";
constexpr const char* kBrowserVersion = "3.1.5.0";
// An element code holds its code page in the high byte and its tag in the low one: 0x0512 would
// give page 5, tag 0x12.
constexpr uint8_t kTermCapaPage = cfgm_element_term_capa >> 8;
constexpr uint8_t kTermCapaTag = cfgm_element_term_capa & 0xFF;

const char* flag(uint32_t bits, uint32_t bit) { return (bits & bit) != 0 ? "true" : "false"; }

const char* color_depth(uint32_t bits) {
  // Tested first, so a terminal with both colour bits reports "32" rather than "8".
  if ((bits & HW_TRUE_COLOR_SCR) != 0) return "32";
  return (bits & HW_COLOR_SCR) != 0 ? "8" : "1";
}

// Writes one field element made of attributes only: the tag, the name and its string, the value
// and its string. The single END closes the attribute list; the tag has no content bit, so no
// second END follows. A failure leaves the bytes already written and *pos after them.
int put_field(uint8_t** pos, const uint8_t* limit, const char* name, const char* value) {
  if (const int rc = cfgm_put(pos, limit, {BXML_TAG_ATTRS | cfgm_element_field, cfgm_attribute_name}); rc != 0)
    return rc;
  if (const int rc = write_string(pos, limit, name); rc != 0) return rc;
  if (const int rc = cfgm_put(pos, limit, {cfgm_attribute_value}); rc != 0) return rc;
  if (const int rc = write_string(pos, limit, value); rc != 0) return rc;
  return cfgm_put(pos, limit, {BXML_END});
}

// Accepts the reply without reading it, so its content cannot cause an error here.
int termcap_parse(tml_parser_state*) { return 0; }

}  // namespace

int termcap_cfgm_request(uint8_t* buffer, uint8_t* limit) {
  const uint32_t bits = terminal_info.capabilities;
  // Two ints of at most 11 characters, the "x" and the terminator need 24 bytes, so the text is
  // not cut.
  char resolution[32];
  std::snprintf(resolution, sizeof resolution, "%dx%d", HmiGraphicGetWidthUserAreaResolution(),
                HmiGraphicGetHeightUserAreaResolution());
  // The table only borrows its strings, resolution among them, so it has to be written out before
  // this function returns.
  const struct {
    const char* name;
    const char* value;
  } fields[] = {
      {"model", terminal_info.model_number},
      {"browser", kBrowserVersion},
      {"colordepth", color_depth(bits)},
      {"resolution", resolution},
      {"magcard", flag(bits, HW_MAG_READER)},
      {"iccemv", flag(bits, HW_SMART_READER)},
      {"cless", flag(bits, HW_CONTACTLESS)},
      {"pinpad", "false"},
      {"touch", flag(bits, HW_TOUCHSCREEN)},
      {"printer", flag(bits, HW_PRINTER)},
  };
  uint8_t* pos = buffer;
  // The field tags are single bytes without a page, so page 0 is selected first, whatever page the
  // enclosing element's tag came from.
  if (const int rc = cfgm_put(&pos, limit, {BXML_SWITCH_PAGE, 0}); rc != 0) return rc;
  for (const auto& f : fields)
    if (const int rc = put_field(&pos, limit, f.name, f.value); rc != 0) return rc;
  // Closes the element whose start tag the caller has written.
  if (const int rc = cfgm_put(&pos, limit, {BXML_END}); rc != 0) return rc;
  return static_cast<int>(pos - buffer);
}

// Adapts the byte count of termcap_cfgm_request to the advancing cursor of the object's
// cfg_request. On failure *pos stays where it was, though bytes after it may have been
// overwritten.
int termcap_cfgm_request_simple(const autoconfig_object*, uint8_t** pos, uint8_t* limit) {
  const int n = termcap_cfgm_request(*pos, limit);
  if (n < 0) return n;
  *pos += n;
  return 0;
}

int send_terminal_capabilities_request() {
  TRACE(CFGM, "Send terminal capabilities request");
  const cfgm_post_buffer buffer;
  if (buffer.data() == nullptr) return CFGM_ERR_MEMORY;
  // The object goes with the post so that its reply is checked and ignored
  // by the object's do-nothing operations.
  const autoconfig_object& object = g_terminal_capabilities_autoconfig;
  // The body is written by the callback: page switch and start tag first, then the object's own
  // cfg_request for the fields. Capturing the object by reference is sound because it is a global.
  return cfgm_queue_post(buffer, kTermcapUri, nullptr, &object, [&object](uint8_t** pos, uint8_t* limit) {
    if (const int rc = cfgm_put(pos, limit,
                                {BXML_SWITCH_PAGE, kTermCapaPage, BXML_TAG_CONTENT | kTermCapaTag});
        rc != 0)
      return rc;
    if (const int rc = object.cfg_request(&object, pos, limit); rc != 0) return rc;
    return cfgm_put(pos, limit, {BXML_END});
  });
}

// The initialisers are positional, so their order must follow the members of autoconfig_object.
// With constinit the object is ready before dynamic initialisation begins.
constinit const autoconfig_object g_terminal_capabilities_autoconfig{
    "cfgm.termcap_id",   "cfgm.termcap_ver",  0,
    "terminal-capabilities-configuration",    cfgm_element_term_capa,
    termcap_cfgm_request_simple,              "termcap.bxml",
    termcap_parse,       cfgm_nothing_to_do,  cfgm_nothing_to_do,
    cfgm_nothing_stored, std::nullopt,        CFGM_SLOT_TERMCAP};
