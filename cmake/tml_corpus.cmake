# Encodes every page of a directory of TML texts (<name>.tml) with tmlc into
# <WORK>/<name>.bin and a C++ header of byte arrays listing them by name.
#   cmake -DIN_DIR=<dir> -DOUT=<header> -DTMLC=<tmlc> -DWORK=<dir> -P tml_corpus.cmake
file(GLOB pages ${IN_DIR}/*.tml)
list(SORT pages)
file(MAKE_DIRECTORY ${WORK})
set(body "")
set(table "")
set(index 0)
foreach(page IN LISTS pages)
  get_filename_component(name ${page} NAME_WE)
  execute_process(COMMAND ${TMLC} encode ${page} ${WORK}/${name}.bin RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "tmlc refused ${page}: ${err}")
  endif()
  file(READ ${WORK}/${name}.bin hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "inline constexpr unsigned char tml_corpus_${index}[] = {${bytes}};\n")
  string(APPEND table "    {\"${name}\", tml_corpus_${index}, sizeof tml_corpus_${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUT}.tmp "// Generated from ${IN_DIR} by tmlc; do not edit.\n#pragma once\n#include <cstddef>\n\n"
  "struct tml_corpus_page {\n  const char* name;\n  const unsigned char* bytes;\n  std::size_t size;\n};\n\n"
  "${body}\ninline constexpr tml_corpus_page tml_corpus_pages[] = {\n${table}};\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
