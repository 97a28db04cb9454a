#include "platforms/simulator/gui/risk_mgmt_handler.h"

icc_verdict RiskManagmentHandler::askVerdict(int /*again*/) { return verdict; }
