# Encodes a table of TML texts with tmlc into a C++ header of byte arrays.
# The table: cases introduced by a line "@@ <name>", each followed by its XML
# text; lines before the first case are comments.
#   cmake -DIN=<table>[|<table>...] -DOUT=<header> -DTMLC=<tmlc> -DWORK=<dir> [-DDICT=<dictionary>]
#     [-DFILES=<document>[|<document>...]] [-DSYMBOL=<prefix>] -P tml_table.cmake
# Several tables, separated by "|", make one header (each table's comment
# lines are its own, not the previous table's last case); DICT names tmlc's
# dictionary (tml when not given). FILES are whole documents, each a case
# named by its file name without extension (IN may then be empty). SYMBOL
# names the header's struct <prefix>_doc and table <prefix>_docs (tml_case
# when not given), so that one source can include two such headers.
if(NOT DEFINED SYMBOL)
  set(SYMBOL tml_case)
endif()
string(REPLACE "|" ";" tables "${IN}")
string(REPLACE "|" ";" documents "${FILES}")
set(text "")
foreach(document IN LISTS documents)
  get_filename_component(name ${document} NAME_WE)
  file(READ ${document} one)
  string(APPEND text "\n@@ ${name}\n${one}")
endforeach()
foreach(table_file IN LISTS tables)
  file(READ ${table_file} one)
  string(PREPEND one "\n")
  string(FIND "${one}" "\n@@ " first)
  if(NOT first EQUAL -1)
    string(SUBSTRING "${one}" ${first} -1 one)
    string(APPEND text "${one}")
  endif()
endforeach()
set(dict_args "")
if(DEFINED DICT)
  set(dict_args --dict ${DICT})
endif()
file(MAKE_DIRECTORY ${WORK})
set(body "")
set(table "")
set(index 0)
string(FIND "${text}" "\n@@ " at)
while(NOT at EQUAL -1)
  math(EXPR start "${at} + 4")
  string(SUBSTRING "${text}" ${start} -1 text)
  string(FIND "${text}" "\n" eol)
  string(SUBSTRING "${text}" 0 ${eol} name)
  string(STRIP "${name}" name)
  math(EXPR eol "${eol} + 1")
  string(SUBSTRING "${text}" ${eol} -1 text)
  string(FIND "${text}" "\n@@ " at)
  if(at EQUAL -1)
    set(xml "${text}")
  else()
    string(SUBSTRING "${text}" 0 ${at} xml)
  endif()
  file(WRITE ${WORK}/${name}.xml "${xml}")
  execute_process(COMMAND ${TMLC} ${dict_args} encode ${WORK}/${name}.xml ${WORK}/${name}.bin
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "tmlc refused case ${name}: ${err}")
  endif()
  file(READ ${WORK}/${name}.bin hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "inline constexpr unsigned char ${SYMBOL}_${index}[] = {${bytes}};\n")
  string(APPEND table "    {\"${name}\", ${SYMBOL}_${index}, sizeof ${SYMBOL}_${index}},\n")
  math(EXPR index "${index} + 1")
endwhile()
file(WRITE ${OUT}.tmp "// Generated from ${IN}${FILES} by tmlc; do not edit.\n#pragma once\n#include <cstddef>\n\n"
  "struct ${SYMBOL}_doc {\n  const char* name;\n  const unsigned char* bytes;\n  std::size_t size;\n};\n\n"
  "${body}\ninline constexpr ${SYMBOL}_doc ${SYMBOL}_docs[] = {\n${table}};\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
