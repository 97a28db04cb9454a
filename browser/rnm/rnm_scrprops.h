// The properties a screen kind reads from its image for the engine: forms,
// function calls, calls, submits and transactions.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "browser/rnm/CBaddata.h"
#include "browser/rnm/CPindata.h"
#include "browser/rnm/rnm_nextsc.h"
#include "browser/rnm/rnm_readers.h"
#include "platforms/terminal/pinentry/pinentry.h"
#include "varlib/logic/valref.h"

struct CardsListItem {
  std::string strParser;
  std::string strParserParams;
};

struct PinpadProperties {
  uint8_t length = 0;
  pinentry_type type = PINENTRY_EMV;
  std::string strPrompt;
  std::unique_ptr<zuk::rnm::CPindata> pntPindata;
};

struct FormScrProps {
  std::unique_ptr<zuk::rnm::CBaddata> baddata;
  // The accepted cards, in order.
  std::vector<CardsListItem> pntCards;
  std::unique_ptr<PinpadProperties> pntPinpad;
};

struct CallfuncScrProps {
  NextSc error;
  uint8_t name = 0;
};

enum call_type : int {
  CALL_VAS = 0,
  CALL_APP = 1,
  CALL_FUNC = 2,
};

// The most arguments and return values of a call.
inline constexpr int CALL_MAX_PARAMS = 32;

// Texts of arguments and return values point into the screen image, which
// the loader of a call screen keeps until the context is closed.
struct CallArg {
  std::string_view id;
  valref val;
};
struct CallRetval {
  std::string_view id;
  std::string_view name;
};

struct CallScrProps {
  valref id;
  call_type type = CALL_VAS;
  uint8_t disp_ctrl = 0;
  valref passwd;
  int num_args = 0;
  int num_retvals = 0;
  std::array<CallArg, CALL_MAX_PARAMS> args{};
  std::array<CallRetval, CALL_MAX_PARAMS> retvals{};
};

enum submit_type : int {
  SUBMIT_POSTVARS = 0,
  SUBMIT_LOG = 1,
};
enum CacheCtrl : int {
  CACHE_DENY = 0,
  CACHE_ALLOW = 1,
};
enum AnsExp : int8_t {
  ANSWER_EXPECTED_NO = 0,
  ANSWER_EXPECTED = 1,
};

struct SubmitScrProps {
  valref tgt;
  valref desc;
  NextSc econn;
  submit_type type = SUBMIT_POSTVARS;
  struct {
    post_vars postvars;    // SUBMIT_POSTVARS
    std::string log_name;  // SUBMIT_LOG
  } content;
  CacheCtrl cache = CACHE_DENY;
  AnsExp ansexp = ANSWER_EXPECTED_NO;
};

enum txn_conf_types : int8_t {
  TXN_CONF_CANCELED = 0,
  TXN_CONF_FAILED = 1,
  TXN_CONF_AUTHORIZED = 2,
  TXN_CONF_DECLINED = 3,
  TXN_CONF_UNKN = -1,
};

struct txn_types {
  valref type;
};
struct txn_submit {
  valref tgt;
  NextSc econn;
  post_vars postvars;
};

// The steps of a transaction screen, in the order a transaction runs them.
enum trans_step_type : uint8_t {
  TRANS_STEP_NEW = 0,
  TRANS_STEP_SUBMIT = 1,
  TRANS_STEP_CONFIRM = 2,
  TRANS_STEP_RECONCILE = 3,
};

struct TransScrProps {
  uint8_t type = TRANS_STEP_NEW;  // a trans_step_type, as the image gives it
  struct {
    txn_types txnnew;
    txn_submit txnsubmit;
    txn_conf_types txnconfirm = TXN_CONF_CANCELED;
  } body;
};

// What the screen's kind filled.
struct CustomScrProps {
  FormScrProps form;
  SubmitScrProps submit;
  CallfuncScrProps callfunc;
  TransScrProps trans;
  CallScrProps call;
};
