# Shared build settings and helpers for every module.

add_compile_options(-Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual -Wsuggest-override -Wshadow)
option(ZUK_WERROR "Treat warnings as errors" OFF)
if(ZUK_WERROR)
  add_compile_options(-Werror)
endif()

# g++ 12 optimising reports out-of-bounds and overlapping copies inside its
# own standard library (std::string and std::vector code inlined into the
# caller) on paths that cannot run. These four stay on in Debug builds,
# which CI checks with warnings as errors, and are off in that compiler's
# optimised builds only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-Wno-array-bounds;-Wno-restrict;-Wno-stringop-overflow;-Wno-stringop-overread>")
endif()

# A compiler cache, when the machine has one, makes rebuilds of an unchanged
# tree nearly free.
find_program(ZUK_CCACHE ccache)
if(ZUK_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER ${ZUK_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ZUK_CCACHE})
endif()

# The gold linker links the many test programs in about two thirds of the
# default linker's time. Only under g++: with clang's sanitizer runtime it
# warns on every link.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=gold ZUK_HAVE_GOLD)
  if(ZUK_HAVE_GOLD)
    add_link_options(-fuse-ld=gold)
  endif()
endif()

if(ZUK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# zuk_library(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A module library; its headers are reached from the source root, as in
# #include "utils/common/byte_order.h".
function(zuk_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY ZUK_LIBRARIES ${target})
endfunction()

# Writes the project's libraries as configured, for the layer check
# (tools/layercheck) that CTest runs: each library's links, what it passes on
# to its users, and its sources in the source tree (whose directories hold
# its headers).
function(zuk_write_link_graph path)
  get_property(libraries GLOBAL PROPERTY ZUK_LIBRARIES)
  set(text "")
  foreach(lib IN LISTS libraries)
    string(APPEND text "library ${lib}\n")
    get_target_property(multiplicity ${lib} LINK_INTERFACE_MULTIPLICITY)
    if(multiplicity)
      string(APPEND text "multiplicity ${lib}\n")
    endif()
    get_target_property(links ${lib} LINK_LIBRARIES)
    foreach(dep IN LISTS links)
      if(dep)
        string(APPEND text "link ${lib} ${dep}\n")
      endif()
    endforeach()
    get_target_property(exports ${lib} INTERFACE_LINK_LIBRARIES)
    foreach(dep IN LISTS exports)
      # $<LINK_ONLY:...> is a private link: linked, not passed on.
      if(dep AND NOT dep MATCHES "^\\$<")
        string(APPEND text "export ${lib} ${dep}\n")
      endif()
    endforeach()
    get_target_property(sources ${lib} SOURCES)
    get_target_property(source_dir ${lib} SOURCE_DIR)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE absolute)
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${absolute}" NORMALIZE in_source)
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${absolute}" NORMALIZE generated)
      if(in_source AND NOT generated)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${absolute})
        string(APPEND text "source ${lib} ${relative}\n")
      endif()
    endforeach()
  endforeach()
  file(WRITE ${path} "${text}")
endfunction()

# The GoogleTest headers, parsed once for every test program: each test
# target reuses this precompiled header.
function(zuk_gtest_pch)
  if(TARGET zuk_gtest_pch)
    return()
  endif()
  # An executable like the tests, so that it is compiled with their flags
  # (position-independent, which Qt's tests require anyway).
  add_executable(zuk_gtest_pch ${PROJECT_SOURCE_DIR}/cmake/gtest_pch.cpp)
  set_target_properties(zuk_gtest_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(zuk_gtest_pch PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  target_precompile_headers(zuk_gtest_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
endfunction()

# The same for the test programs that link the windows' library, and so
# Qt's flags: one precompiled header for all of them.
function(zuk_gtest_toolkit_pch)
  if(TARGET zuk_gtest_toolkit_pch)
    return()
  endif()
  add_executable(zuk_gtest_toolkit_pch ${PROJECT_SOURCE_DIR}/cmake/gtest_pch.cpp)
  target_link_libraries(zuk_gtest_toolkit_pch PRIVATE simgui GTest::gtest GTest::gmock GTest::gtest_main)
  target_precompile_headers(zuk_gtest_toolkit_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
endfunction()

# zuk_test(<target> [TOOLKIT] SOURCES ... [DEPS ...] [ENV ...] [SHARDS n])
# One GoogleTest executable, registered with CTest as one test (starting a
# process per case costs far more than the cases), or as n shards of it that
# CTest runs side by side. TOOLKIT: the test links the windows' library, and
# so Qt, whose flags differ: it shares the toolkit tests' precompiled header.
# LONG: among the longest tests; CTest starts it before the others, so that
# a fresh build (with no timings of an earlier run) does not end waiting on
# it alone.
function(zuk_test target)
  cmake_parse_arguments(ARG "TOOLKIT;LONG" "SHARDS" "SOURCES;DEPS;ENV" ${ARGN})
  zuk_gtest_pch()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(ARG_TOOLKIT)
    zuk_gtest_toolkit_pch()
    target_precompile_headers(${target} REUSE_FROM zuk_gtest_toolkit_pch)
  else()
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_precompile_headers(${target} REUSE_FROM zuk_gtest_pch)
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  set(cost 0)
  if(ARG_LONG)
    set(cost 1000)
  endif()
  if(ARG_SHARDS EQUAL 1)
    add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "${ARG_ENV}" COST ${cost})
  else()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${target}_${shard} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${target}_${shard} PROPERTIES ENVIRONMENT
        "${ARG_ENV};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}" COST ${cost})
    endforeach()
  endif()
endfunction()

# zuk_bench(<target> SOURCES ... [DEPS ...]): built with the project; CTest
# times nothing, but where the tests are built too it runs each benchmark
# alone once (scripts/bench_alone.sh), so that none leans on another's set-up.
function(zuk_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  if(ZUK_TESTS)
    add_test(NAME ${target}_alone COMMAND ${PROJECT_SOURCE_DIR}/scripts/bench_alone.sh $<TARGET_FILE:${target}>)
  endif()
endfunction()

# Fuzzing. With -DZUK_FUZZ=ON (clang only) every object is built with
# libFuzzer's coverage instrumentation, so that the fuzzers see into the
# libraries they call.
if(ZUK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZUK_FUZZ needs clang: configure with CXX=clang++ CC=clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)

  # fuzz_targets.txt in the build directory lists every fuzz target, one
  # line each, tab-separated: name, binary, corpus directory. scripts/fuzz.sh
  # reads it, so that a new zuk_fuzz call needs no other list.
  set_property(GLOBAL PROPERTY ZUK_FUZZ_TARGETS "")
  function(zuk_write_fuzz_targets)
    get_property(lines GLOBAL PROPERTY ZUK_FUZZ_TARGETS)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_targets.txt CONTENT "${lines}")
  endfunction()
  cmake_language(DEFER CALL zuk_write_fuzz_targets)
endif()

# zuk_fuzz(<name> SOURCES <entry.cpp> ... [DEPS ...] CORPUS <dir> [SEEDS <dir> SEEDS_FROM <target>])
# A fuzz entry point for one reader of untrusted input. SOURCES define
#   extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
# which must accept any bytes and return 0. SEEDS is a directory of seeds
# that <target> makes at build time from sources that change (pages that
# others edit), so that no checked-in copy goes stale: the fuzzer starts
# from it beside CORPUS, and the replay feeds it too.
# - With ZUK_FUZZ=ON, <name> is a libFuzzer binary. Best configured with
#   -DZUK_SANITIZE=ON; run it on a scratch copy of the corpus, e.g.
#   cp -r <dir> /tmp/c && build/.../<name> /tmp/c -max_total_time=60
#   scripts/fuzz.sh does so for every target.
# - With ZUK_TESTS=ON, the same entry point is also linked with a small
#   driver (cmake/fuzz_replay_main.cpp) into <name>_replay, and the CTest test
#   <name>_replay feeds it every file below CORPUS (checked in; an empty
#   corpus fails). Under ZUK_SANITIZE the seeds, and any crashing input added
#   to CORPUS later, thus run under the sanitizers with the unit tests.
function(zuk_fuzz name)
  cmake_parse_arguments(ARG "" "CORPUS;SEEDS;SEEDS_FROM" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES OR NOT ARG_CORPUS)
    message(FATAL_ERROR "zuk_fuzz(${name}) needs SOURCES and CORPUS")
  endif()
  if(ARG_SEEDS AND NOT ARG_SEEDS_FROM)
    message(FATAL_ERROR "zuk_fuzz(${name}): SEEDS needs SEEDS_FROM, the target that makes them")
  endif()
  if(ZUK_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    if(ARG_SEEDS_FROM)
      add_dependencies(${name} ${ARG_SEEDS_FROM})
    endif()
    set_property(GLOBAL APPEND_STRING PROPERTY ZUK_FUZZ_TARGETS
      "${name}\t$<TARGET_FILE:${name}>\t${ARG_CORPUS}\t${ARG_SEEDS}\n")
  endif()
  if(ZUK_TESTS)
    # The replay's main is compiled once for every entry point.
    if(NOT TARGET zuk_fuzz_replay_main)
      add_library(zuk_fuzz_replay_main STATIC ${PROJECT_SOURCE_DIR}/cmake/fuzz_replay_main.cpp)
      target_include_directories(zuk_fuzz_replay_main PRIVATE ${PROJECT_SOURCE_DIR})
    endif()
    add_executable(${name}_replay ${ARG_SOURCES})
    target_link_libraries(${name}_replay PRIVATE ${ARG_DEPS} zuk_fuzz_replay_main)
    if(ARG_SEEDS_FROM)
      add_dependencies(${name}_replay ${ARG_SEEDS_FROM})
    endif()
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${ARG_CORPUS} ${ARG_SEEDS})
  endif()
endfunction()

# zuk_tml_docs(<target> <name> [SYMBOL <prefix>] [DICT <dictionary>] [TABLES <table>...] [FILES <document>...])
# Gives <target> the header "<name>.h": TML tables (cases "@@ <case>") and
# whole documents encoded by tmlc at build time (cmake/tml_table.cmake), as
# <prefix>_docs[] {name, bytes, size}. Encoded once, by the target <name>,
# for all targets that name it.
function(zuk_tml_docs target name)
  cmake_parse_arguments(ARG "" "SYMBOL;DICT" "TABLES;FILES" ${ARGN})
  set(dir ${CMAKE_BINARY_DIR}/generated/${name})
  if(NOT TARGET ${name})
    string(JOIN "|" tables ${ARG_TABLES})
    string(JOIN "|" files ${ARG_FILES})
    set(args -DOUT=${dir}/${name}.h -DTMLC=$<TARGET_FILE:tmlc> -DWORK=${dir}/docs -DIN=${tables} -DFILES=${files})
    if(ARG_SYMBOL)
      list(APPEND args -DSYMBOL=${ARG_SYMBOL})
    endif()
    if(ARG_DICT)
      list(APPEND args -DDICT=${ARG_DICT})
    endif()
    add_custom_command(OUTPUT ${dir}/${name}.h
      COMMAND ${CMAKE_COMMAND} ${args} -P ${PROJECT_SOURCE_DIR}/cmake/tml_table.cmake
      DEPENDS ${ARG_TABLES} ${ARG_FILES} tmlc ${PROJECT_SOURCE_DIR}/cmake/tml_table.cmake
      COMMENT "Encoding ${name}" VERBATIM)
    add_custom_target(${name} DEPENDS ${dir}/${name}.h)
  endif()
  add_dependencies(${target} ${name})
  target_include_directories(${target} PRIVATE ${dir})
endfunction()

# zuk_tml_corpus(<target>)
# Gives <target> the header "tml_corpus.h": the pages of tests/corpus/tml
# (TML texts, one page per <name>.tml) encoded by tmlc at build time, as
# tml_corpus_pages[] {name, bytes, size}. The pages are encoded once for all
# targets that ask for them.
function(zuk_tml_corpus target)
  set(dir ${CMAKE_BINARY_DIR}/generated/tml_corpus)
  if(NOT TARGET tml_corpus_pages)
    file(GLOB pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/corpus/tml/*.tml)
    add_custom_command(OUTPUT ${dir}/tml_corpus.h
      COMMAND ${CMAKE_COMMAND} -DIN_DIR=${PROJECT_SOURCE_DIR}/tests/corpus/tml -DOUT=${dir}/tml_corpus.h
        -DTMLC=$<TARGET_FILE:tmlc> -DWORK=${dir}/pages -P ${PROJECT_SOURCE_DIR}/cmake/tml_corpus.cmake
      DEPENDS ${pages} tmlc ${PROJECT_SOURCE_DIR}/cmake/tml_corpus.cmake
      COMMENT "Encoding the corpus of TML pages")
    add_custom_target(tml_corpus_pages DEPENDS ${dir}/tml_corpus.h)
  endif()
  add_dependencies(${target} tml_corpus_pages)
  target_include_directories(${target} PRIVATE ${dir})
endfunction()
