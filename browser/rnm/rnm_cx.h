// The render context of the open screen, held by the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_nextsc.h"
#include "varlib/logic/compiled_logic.h"
#include "varlib/logic/valref.h"

struct tml_scope;

// What a terminal form carries for the engine.
struct FormScrProps {
  void* baddata = nullptr;  // the form's bad-data screen, null when none
};

enum submit_type : int {
  SUBMIT_POSTVARS = 0,
  SUBMIT_LOG = 1,
};
enum AnsExp : int8_t {
  ANSWER_EXPECTED_NO = 0,
  ANSWER_EXPECTED = 1,
};

// Posted variables: names with their formats resolved now, as text.
struct post_vars {
  std::vector<std::string> names;
  // Null where the format is unspecified.
  std::vector<std::optional<std::string>> formatters;
  int size = 0;
};

// What a submit screen carries for the engine.
struct SubmitScrProps {
  valref tgt{};
  valref desc{};
  NextSc econn{};  // the connection-error screen
  submit_type type = SUBMIT_POSTVARS;
  struct {
    post_vars postvars;    // SUBMIT_POSTVARS
    std::string log_name;  // SUBMIT_LOG
  } content;
  AnsExp ansexp = ANSWER_EXPECTED_NO;
};

// What a function-call screen carries for the engine.
struct CallfuncScrProps {
  int number = 0;  // the built-in function
};

// What a transaction screen carries for the engine.
struct TransScrProps {
  std::vector<uint8_t> props{};  // the transaction properties; byte 0: 1 when connection errors go to econn
  NextSc econn{};
};

// The properties of the screen's kind; only the one of its type is filled.
struct CustomScrProps {
  FormScrProps form{};
  SubmitScrProps submit{};
  CallfuncScrProps callfunc{};
  TransScrProps trans{};
};

struct rnm_cx {
  // The address the context was opened with.
  std::string uri;
  void* screen = nullptr;
  void* data = nullptr;
  int initf = 1;
  tml_scope* pntScope = nullptr;
  ScrType orig_type = EMPTY_SCREEN;
  ScrType type = EMPTY_SCREEN;
  valref menu{};
  valref cancel{};
  NextSc nextsc{};
  NextSc errorsc{};
  std::vector<setvar> setvars{};
  std::vector<strtemplate> strtmpls{};
  std::vector<logrec_ref> logrecs{};
  CustomScrProps customScrProps{};
};
