// Failure codes of the renderer: -32901 .. -32944. They reach the trace, the
// err.* variables and the engine, so they never change; their texts are in
// utils/common/errtables/err_rnm.cpp.
#pragma once

#include <cstdint>

inline constexpr int32_t RNM_ERR_MEMORY = -32901;
inline constexpr int32_t RNM_ERR_INIT = -32902;
inline constexpr int32_t RNM_ERR_POSITION = -32903;
inline constexpr int32_t RNM_ERR_LINE_WIDTH = -32904;
inline constexpr int32_t RNM_ERR_CHECKBOX_VAR_TYPE = -32905;
inline constexpr int32_t RNM_ERR_VARLIB = -32906;
inline constexpr int32_t RNM_ERR_TEXT_WIDTH = -32907;
inline constexpr int32_t RNM_ERR_RENDERING = -32908;
inline constexpr int32_t RNM_ERR_VALREF = -32909;
inline constexpr int32_t RNM_ERR_FILE = -32910;
inline constexpr int32_t RNM_ERR_CANVAS = -32911;
inline constexpr int32_t RNM_ERR_DATE_VAR_TYPE = -32912;
inline constexpr int32_t RNM_ERR_RETRIEVE = -32913;
inline constexpr int32_t RNM_ERR_CRC = -32914;
inline constexpr int32_t RNM_ERR_LOADER = -32915;
inline constexpr int32_t RNM_ERR_SETVAR = -32916;
inline constexpr int32_t RNM_ERR_LOG = -32917;
inline constexpr int32_t RNM_ERR_BPP = -32918;
inline constexpr int32_t RNM_ERR_8BPP_MONO = -32919;
inline constexpr int32_t RNM_ERR_IMAGE_SIZE = -32920;
inline constexpr int32_t RNM_ERR_OUT_OF_PAPER = -32921;
inline constexpr int32_t RNM_ERR_PRINTING = -32922;
inline constexpr int32_t RNM_ERR_RETRIEVE_IMAGES = -32924;
inline constexpr int32_t RNM_ERR_HMI = -32926;
inline constexpr int32_t RNM_ERR_GC = -32927;
inline constexpr int32_t RNM_ERR_FONT = -32928;
inline constexpr int32_t RNM_ERR_TEXT_POSITION = -32929;
inline constexpr int32_t RNM_ERR_BADDATA = -32930;
inline constexpr int32_t RNM_ERR_FOCUS_IMAGE = -32931;
inline constexpr int32_t RNM_ERR_LOGREC = -32932;
inline constexpr int32_t RNM_ERR_STRTEMPLATE = -32933;
inline constexpr int32_t RNM_ERR_TABLE_COLUMNS = -32934;
inline constexpr int32_t RNM_ERR_COLOR_MONO = -32935;
inline constexpr int32_t RNM_ERR_IMAGE_VAR_TYPE = -32936;
inline constexpr int32_t RNM_ERR_LIST_VALUE = -32937;
inline constexpr int32_t RNM_ERR_RUNTIME = -32938;
inline constexpr int32_t RNM_ERR_TABLE_FREEZE = -32939;
inline constexpr int32_t RNM_ERR_CALL_PARAMS = -32941;
inline constexpr int32_t RNM_ERR_IMAGE_VAR_EMPTY = -32942;
inline constexpr int32_t RNM_ERR_PIN_INPUTS = -32943;

// Errors that are the engine's business (the printer's paper): traced by
// their text alone.
inline constexpr int32_t transparent_errors[] = {RNM_ERR_OUT_OF_PAPER, RNM_ERR_PRINTING};

// An unknown transaction command: a code with no text of its own, traced as
// the common look-up's "Unknown error: -32940".
inline constexpr int32_t RNM_ERR_TRANS_COMMAND = -32940;
