#include <array>
#include <cstddef>

#include "utils/tracelog/tracelog.h"

namespace {

struct tracelog_elem {
  trace_module_list type;
  const char* name;
};

// Indexed by the module's value; each name fits the 6 places of the line.
constexpr std::array<tracelog_elem, 38> tracelog_elem_list = {{
    {AUDIO, "AUDIO"},       {CFGM, "CFGM"},
    {FPM, "FPM"},           {CACHE, "CACHE"},
    {HTTP_PARSER, "HTTPP"}, {HTTP_CLIENT, "HTTPC"},
    {INITM, "INITM"},       {MAIN_APP, "MAIN"},
    {CARD_PARSER, "CARD"},  {ICC_EMV_PARSER, "EMV"},
    {RNM, "RNM"},           {TML_PARSER, "TML"},
    {VARLIB, "VARLIB"},     {ISTP, "ISTP"},
    {NET_MEDIA, "MEDIA"},   {LNET_COMMON, "LNET"},
    {LNET_MODEM, "MODEM"},  {LNET_ETH, "ETH"},
    {LNET_COM, "COM"},      {LNET_GPRS, "GPRS"},
    {SSL_LAYER, "SSL"},     {SIMUL, "SIMUL"},
    {PERIPHERAL, "PER"},    {IMG, "IMG"},
    {HMI, "HMI"},           {FPM_PERIPHERAL, "FPMPER"},
    {IMG_LIB, "IMGLIB"},    {PAM, "PAM"},
    {VIRT_KBRD, "VIRTKB"},  {INDICATORS, "IND"},
    {IRPC, "IRPC"},         {CV_UTILS, "UTILS"},
    {FONTS, "FONTS"},       {LOGGER, "LOGGER"},
    {HCL, "HCL"},           {CVMSG, "CVMSG"},
    {WRAPPER, "PFWRAP"},    {TRANS, "TRANS"},
}};

constexpr bool table_in_order() {
  for (std::size_t i = 0; i < tracelog_elem_list.size(); ++i) {
    if (static_cast<std::size_t>(tracelog_elem_list[i].type) != i) return false;
  }
  return true;
}
static_assert(table_in_order());

}  // namespace

const char* tracelog_module_name(trace_module_list module) {
  const auto index = static_cast<std::size_t>(static_cast<unsigned>(module));
  return index < tracelog_elem_list.size() ? tracelog_elem_list[index].name : "UNDEF";
}

const char* tracelog_severity(unsigned long severity) {
  switch (severity) {
    case 0:
      return "INFO";
    case 1:
      return "WARN";
    case 2:
      return "ERR";
    default:
      return "";
  }
}
