/*
 * Turns a configuration document, received or installed, into applied settings. Both kinds meet in
 * cfgm_parse_response_and_configure, which has the object decode the document, then apply it, and
 * records the id and saves the services last. The received id in the module state links these
 * steps: cfgm_receive_id fills it and record_applied reads it once the object is configured.
 * parse_id and cfgm_expect_last_end check the start and the end of a document for the objects'
 * decoders.
 */
#include "browser/cfgm/cfgm_response.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "browser/cfgm/cfgm.h"
#include "browser/cfgm/cfgm_attrs.h"
#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/cfgm/cfgm_errors.h"
#include "browser/cfgm/cfgm_files.h"
#include "browser/cfgm/cfgm_state.h"
#include "browser/services/service_errors.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/tml_attrs.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/byte_order.h"
#include "utils/common/c_free.h"
#include "utils/common/errors.h"
#include "utils/files/file_io.h"
#include "utils/files/rfile.h"
#include "utils/tracelog/tracelog.h"

namespace {

// 65535 in an id attribute stands for no id.
constexpr uint32_t kNoId = 65535;

// The configuration dictionary while one document is read; the reader's
// dictionary is shared, so the previous one comes back after.
class cfgm_dictionary_in_use {
 public:
  // The previous dictionary is fetched by the initializer, before the body replaces it.
  cfgm_dictionary_in_use() : previous_(get_dictionary()) { set_dictionary(&cfgm_dictionary); }
  ~cfgm_dictionary_in_use() { set_dictionary(previous_); }
  cfgm_dictionary_in_use(const cfgm_dictionary_in_use&) = delete;
  cfgm_dictionary_in_use& operator=(const cfgm_dictionary_in_use&) = delete;

 private:
  const bxml_dictionary* previous_;
};

// Once its document was applied, the object's id reaches the service record
// and the services are saved, with what the document ordered.
int record_applied(const autoconfig_object& object) {
  const cfgm_received& received = cfgm_received_of(object);
  // An object without a service record, such as the service list, and a document without an id
  // skip this step, yet the commit below still runs.
  if (object.id_record && received.valid) {
    if (const int rc = cfgm_service_set_cfg_id(object.id_record->service, object.id_record->which, received.id);
        rc != 0)
      return rc;
  }
  return cfgm_service_commit(1);
}

}  // namespace

int parse_response(uint8_t* in, uint32_t size, const autoconfig_object& object) {
  // Lives until the return, so the failure trace below runs with the configuration dictionary
  // still set.
  const cfgm_dictionary_in_use dictionary;
  tml_parser_state ps{};
  parser_init(&ps, in, size, nullptr);
  int rc = 0;
  // At least one byte must follow the header: a size of 4 fails, 5 goes on. Testing the size first
  // also keeps memcmp within the data.
  if (size <= sizeof bxml_header) {
    rc = BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  } else if (std::memcmp(in, bxml_header, sizeof bxml_header) != 0) {
    rc = BXML_FAIL(BXML_ERR_BAD_CONTENT);
  } else {
    // The object's decoder starts at the root tag and never sees the header.
    ps.p += sizeof bxml_header;
    rc = object.cfg_parse_response(&ps);
  }
  if (rc < 0) {
    TRACE(CFGM, "Module: %s\n%s, code = %d\nOccured at: %d\nLast tag: <%s...\nAt: %d\nAttr: %s", object.name,
          cvbr_strerror(rc), rc, static_cast<int>(ps.p - ps.content), get_element_name(ps.elem_last),
          static_cast<int>(ps.elem_off), get_attribute_name(ps.attr_last));
  }
  return rc;
}

int cfgm_parse_response_and_configure(uint8_t* buf, uint32_t size, void* data) {
  const auto* object = static_cast<const autoconfig_object*>(data);
  // A request sent without an object has nothing its reply could apply.
  if (size == 0 || object == nullptr) return 0;
  // Emptied before decoding, so that an id left from an earlier document cannot be recorded for
  // this one.
  cfgm_received_of(*object) = {};
  int rc = parse_response(buf, size, *object);
  if (rc == 0) {
    rc = object->cfg_configure();
    if (rc == 0) rc = record_applied(*object);
  } else {
    // Callers see this one code for any decoding failure; parse_response has already traced a
    // negative code of the decoder.
    rc = CFGM_ERR_PARSE;
  }
  if (rc < 0) cfgm_trace_failure(*object, rc);
  (void)object->cfg_clear_parsed_data();  // what it could not remove goes with the next document
  // Emptied only after record_applied has used it, and on failure too, so that the id of a failed
  // document does not outlast it.
  cfgm_received_of(*object) = {};
  return rc;
}

void cfgm_trace_failure(const autoconfig_object& object, int code) {
  TRACE(CFGM, "Module: %s\n%s (%d)\n", object.name, cvbr_strerror(code), code);
}

int cfgm_error_process(int code, void*) { return code; }

int parse_file_and_configure(const autoconfig_object& object, const char* filename) {
  char path[CFGM_PATH_SIZE];
  const int named = filename != nullptr ? cfgm_file_name(filename, nullptr, path, sizeof path)
                                        : FileOpFileName(ST_EMB_APP, object.source_filename, path, sizeof path);
  if (named != 0) return 2;  // no such file can exist
  const uint32_t fid = rfile_open_read(path);
  // The error is asked for at once, before another file operation. Only an absent path gives 2;
  // any other failure to open is a read error.
  if (fid == 0) return FileOpFileErrnoGet() == FILEOP_ERR_PATH_NOT_FOUND ? 2 : CFGM_ERR_FILE_READ;
  void* raw = nullptr;
  uint32_t size = 0;
  const int read = file_read_fd(fid, &raw, &size);
  (void)FileOpFileClose(fid);  // read whole already
  // Takes the buffer over before the result is checked, so it is freed on the failing path too;
  // otherwise it lives until the document has been applied. An empty file then behaves like an
  // empty reply and gives 0.
  std::unique_ptr<void, zuk::CFree> contents(raw);
  if (read != 0) return CFGM_ERR_FILE_READ;
  return cfgm_parse_response_and_configure(static_cast<uint8_t*>(raw), size, const_cast<autoconfig_object*>(&object));
}

int parse_id(tml_parser_state* ps, uint8_t tag, uint32_t* id) {
  uint8_t field[4] = {};
  bool given = false;
  bxml_attr rows[] = {bxml_attr::integer(cfgm_attribute_id, field, {4, false, 0, UINT32_MAX}).once().given(&given)};
  if (const int rc = cfgm_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  const uint32_t value = zuk::le::read32(field);
  // The flag, not the value, tells whether the attribute came, since 0 is accepted as an id.
  if (!given || value == kNoId) return tml_missing(ps, cfgm_attribute_id);
  *id = value;
  // *id is already written when these checks fail, so a caller may use it only when the result is
  // 0.
  if (tml_has_content(tag)) {
    if (ps->p >= ps->limit) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  } else if (ps->p != ps->limit) {
    return BXML_FAIL(BXML_ERR_TRAILING_DATA);
  }
  return 0;
}

int cfgm_receive_id(const autoconfig_object& object, uint32_t id) {
  if (object.id_record) {
    cfgm_service service;
    // Checked while decoding, so that a missing record stops the document before anything is
    // configured, not when record_applied comes to write the id.
    if (cfgm_service_get(object.id_record->service, &service) != 0) return BXML_FAIL(SRV_ERR_NO_RECORD);
  }
  cfgm_received_of(object) = {true, id};
  return 0;
}

int cfgm_write_received_id(const autoconfig_object& object) {
  const cfgm_received& received = cfgm_received_of(object);
  // Without a received id the variables keep their values. The call belongs between decoding and
  // the end of the document, when the id is emptied.
  if (!received.valid) return 0;
  uint32_t id = 0, ver = 0;
  CFGM_Split_Id_And_Version(received.id, &id, &ver);
  return cfgm_update_id(&object, id, ver);
}

int cfgm_expect_last_end(tml_parser_state* ps) {
  if (const int rc = tml_expect_end(ps); rc != 0) return BXML_FAIL(rc);
  if (ps->p != ps->limit) return BXML_FAIL(BXML_ERR_TRAILING_DATA);
  return 0;
}
