// The entries of the layers above: their fallbacks are what holds before
// power-on, with no pipeline, no service manager and no card parser.
#include "browser/cfgm/cfgm_card_parser.h"
#include "browser/cfgm/cfgm_pipeline.h"
#include "browser/cfgm/cfgm_services.h"
#include "browser/services/service_errors.h"

namespace {

// Neither callback is called, so a caller must not wait for a reply after a 0.
int nothing_queued(const char*, const char*, const char*, uint8_t*, uint32_t, cfgm_reply_fn, cfgm_error_fn, void*) {
  return 0;
}
int no_reply_awaited() { return 0; }

// The record is left unwritten, so the result must be looked at before it is used.
int no_service(const char*, cfgm_service*) { return SRV_ERR_NO_RECORD; }
// Having no services is an empty walk and not an error; the record is not written here either.
int no_service_to_walk(bool, cfgm_service*) { return 0; }
// An id cannot be kept without a service record, so this fails instead of passing for stored.
int no_service_record(const char*, cfgm_cfg, uint32_t) { return SRV_ERR_NO_RECORD; }
// With no list there is nothing to lose, so saving succeeds.
int no_list_to_save(int) { return 0; }
int no_service_for_order(const char*, serv_op_type, int, uint32_t, uint32_t) { return SRV_ERR_NO_RECORD; }
int no_service_named(const char*, const char*) { return SRV_ERR_NO_RECORD; }

// 0 lets a reload of the card tables succeed while no parser exists to be told.
int no_parser(const char*, const char*, int) { return 0; }

}  // namespace

// Each fallback must have exactly the signature of its entry.
zuk::Entry<int(const char*, const char*, const char*, uint8_t*, uint32_t, cfgm_reply_fn, cfgm_error_fn, void*)>
    cfgm_post_request{"http_cfgm_post", nothing_queued, zuk::EntryNeed::required};
zuk::Entry<int()> cfgm_process_replies{"http_process_updates", no_reply_awaited, zuk::EntryNeed::required};

zuk::Entry<int(const char*, cfgm_service*)> cfgm_service_get{"cfgm_service_get", no_service,
                                                              zuk::EntryNeed::required};
zuk::Entry<int(bool, cfgm_service*)> cfgm_service_walk{"cfgm_service_walk", no_service_to_walk,
                                                        zuk::EntryNeed::required};
zuk::Entry<int(const char*, cfgm_cfg, uint32_t)> cfgm_service_set_cfg_id{
    "cfgm_service_set_cfg_id", no_service_record, zuk::EntryNeed::required};
zuk::Entry<int(int)> cfgm_service_commit{"ServiceManagerCommit", no_list_to_save, zuk::EntryNeed::required};
zuk::Entry<int(const char*, serv_op_type, int, uint32_t, uint32_t)> cfgm_service_command{
    "ServiceProcessCommand", no_service_for_order, zuk::EntryNeed::required};
zuk::Entry<int(const char*, const char*)> cfgm_service_set_uri{"ServiceSetURI", no_service_named,
                                                                zuk::EntryNeed::required};

// The one entry here not marked as required: running without a card parser is allowed for.
zuk::Entry<int(const char*, const char*, int)> cfgm_do_single_parser{"do_single_parser", no_parser};
