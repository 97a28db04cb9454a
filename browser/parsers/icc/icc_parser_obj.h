// The chip-card parser's transaction object: the kernel's buffers, the
// selection, the configuration records of the selected application and the
// card data gathered so far. One instance, allocated zero-filled by
// icc_emv_open and held in g_icc_parser.
#pragma once

#include <cstdint>

#include "browser/parsers/icc/icc_records.h"
#include "browser/parsers/icc/icc_tag_list.h"
#include "browser/parsers/icc/icc_term_data.h"
#include "browser/parsers/icc/icc_used_tags.h"
#include "platforms/terminal/emv/emv_kernel.h"

inline constexpr int ICC_VERSION_SIZE = 6;
inline constexpr int ICC_DEBUG_BUFFER_SIZE = 1024;
inline constexpr int ICC_APP_LIST_MAX = 64;

// The card's answer to final selection.
struct typ_icc_card_data {
  int16_t Card_status;
  uint16_t Length_Data;
  uint8_t Data[255];
};

// One candidate in the order of automatic selection.
struct emv_app_desc {
  uint8_t idx;  // index in the selection result
  uint8_t api;  // application priority indicator
};

enum icc_emv_processing_state : int {
  NO_TRANSACTION = 0,
  INIT_APP_STATE = 1,
  FIN_SEL_APP_STATE = 2,
  GET_CVM_STATE = 3,
  RISK_MGM_STATE = 4,
};

// Sizes of the kernel buffers: a 16-bit big-endian length, then the data.
inline constexpr int DOBJ_LIST_EMV_SIZE = 100;
inline constexpr int TLV_COLLECTION_EMV_SIZE = 800;
inline constexpr int DOBJ_LIST_APPLI_SIZE = 200;
inline constexpr int TLV_COLLECTION_APPLI_SIZE = 800;
inline constexpr int CARD_ANSWER_BUF_SIZE = 257;
inline constexpr int APPL_DATA_BUFFER_SIZE = 256;
inline constexpr int TRANSACTION_DATA_BUF_SIZE = 256;

struct _icc_parser_obj {
  uint8_t emv_select_version[ICC_VERSION_SIZE];
  uint8_t emv_transaction_version[ICC_VERSION_SIZE];
  typ_icc_card_data smc_card_answer;
  uint8_t debug_buffer[ICC_DEBUG_BUFFER_SIZE];  // the kernel's trace of its last call
  amgSelectionResult_t selection_result;
  amgEmvSelectionDebug_t selection_debug;
  uint8_t aid_index;  // candidate tried or selected
  emv_app_desc emv_appli_list[ICC_APP_LIST_MAX];
  tag_list tmp_tags;
  tag_list DObjListEMVTagList;
  tag_list DObjListAppliTagList;
  uint8_t DObjListEMV[DOBJ_LIST_EMV_SIZE];                // tags the kernel requests
  uint8_t TLVCollectionEMV[TLV_COLLECTION_EMV_SIZE];      // the application's answers
  uint8_t DObjListAppli[DOBJ_LIST_APPLI_SIZE];            // tags the application wants back
  uint8_t TLVCollectionAppli[TLV_COLLECTION_APPLI_SIZE];  // the kernel's answers
  used_tags_from_icc used_tags;
  uint8_t card_answer_buf[CARD_ANSWER_BUF_SIZE];
  uint8_t appl_data_buffer[APPL_DATA_BUFFER_SIZE];
  uint8_t transaction_data_buf[TRANSACTION_DATA_BUF_SIZE];
  emv_card_provider emvCardProvider;
  emv_card_appl emvCardAppl;
  emv_rsa_key RsaData;
  amgEMVCVEntryOption_t EntryOption;
  icc_emv_processing_state state;
  uint8_t cvm_list_end;
  uint8_t final_select_manual;
  uint8_t found_in_hcl;
  uint8_t CardActionAnalysisPhase;  // 1 first action analysis, 2 second
  uint8_t TransControlStatus;       // 1 while cancelling
  emv_term_data TermEmvData;
  int CardIsPowered;
};

// Null until icc_emv_open.
extern _icc_parser_obj* g_icc_parser;

// g_icc_parser zero-filled: allocated when absent, else the same object
// reused. Null when memory fails.
_icc_parser_obj* icc_parser_obj_acquire();
// Frees g_icc_parser (null afterwards).
void icc_parser_obj_release();

// The platform's handle of the registered debug buffer (0: none), kept
// apart from the object so that zero-filling a reused object keeps it; DF42
// carries it to the kernel.
extern uint32_t g_icc_debug_handle;

// Constants of the proprietary-data context.
extern const uint8_t MasterCardRID[5];
extern const uint8_t VisaRID[5];
extern const uint8_t JCBRID[5];
extern const uint8_t g_prop_tags_data_mc[7];
extern const uint8_t g_prop_tags_data_jcb[7];
