// The render context of the open screen, held by the engine between RnmInit
// and RnmClose.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "browser/rnm/CScreen.h"
#include "browser/rnm/rnm_nextsc.h"
#include "browser/rnm/rnm_scrprops.h"
#include "browser/tmlparse/scr_layout.h"
#include "varlib/logic/compiled_logic.h"
#include "varlib/logic/valref.h"

struct tml_scope;

struct rnm_cx {
  // The address the context was opened with.
  std::string uri;
  // The screen built for the address.
  std::unique_ptr<zuk::rnm::CScreen> screen;
  // The screen shown and navigated: `screen`, or a bad-data screen.
  zuk::rnm::CScreen* data = nullptr;
  // 1 until the first render.
  int initf = 0;
  tml_scope* pntScope = nullptr;
  ScrType orig_type = EMPTY_SCREEN;
  ScrType type = EMPTY_SCREEN;
  std::string encoding;
  valref menu;
  valref cancel;
  NextSc nextsc;
  NextSc errorsc;
  std::vector<setvar> setvars;
  std::vector<strtemplate> strtmpls;
  std::vector<logrec_ref> logrecs;
  CustomScrProps customScrProps;
};
