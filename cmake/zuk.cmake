# Shared build settings and helpers for every module.

add_compile_options(-Wall -Wextra)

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
endfunction()

# zuk_test(<target> SOURCES ... [DEPS ...] [ENV ...])
# One GoogleTest executable, registered case by case with CTest.
function(zuk_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENV" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "${ARG_ENV}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# zuk_bench(<target> SOURCES ... [DEPS ...]): built with the project, never run by CTest.
function(zuk_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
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

# zuk_fuzz(<name> SOURCES <entry.cpp> ... [DEPS ...] CORPUS <dir>)
# A fuzz entry point for one reader of untrusted input. SOURCES define
#   extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
# which must accept any bytes and return 0.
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
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES OR NOT ARG_CORPUS)
    message(FATAL_ERROR "zuk_fuzz(${name}) needs SOURCES and CORPUS")
  endif()
  if(ZUK_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND_STRING PROPERTY ZUK_FUZZ_TARGETS "${name}\t$<TARGET_FILE:${name}>\t${ARG_CORPUS}\n")
  endif()
  if(ZUK_TESTS)
    add_executable(${name}_replay ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/fuzz_replay_main.cpp)
    target_link_libraries(${name}_replay PRIVATE ${ARG_DEPS})
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${ARG_CORPUS})
  endif()
endfunction()
