# Shared compile settings and helpers for the subsystem folders.
#
#   tavolin_library(name SOURCES ... [WIN_SOURCES ...] [NATIVE_SOURCES ...] [DEPS ...])
#   tavolin_test(name SOURCES ... [DEPS ...] [TIMEOUT s] [GUI] [BOOK_COPIES])
#   tavolin_ui_test(name COMMAND program args... [TIMEOUT s] [REG files...])
#                                                                    Windows build
#   tavolin_fuzzer(name SOURCES ... [DEPS ...] [CORPUS dir] [MAX_LEN n] [DICT file] [TIMEOUT s])
#                                  fuzz/, fuzz build (and its regressions natively)
#   tavolin_benchmark(name SOURCES ... [DEPS ...])         bench/, native build
#
# Unit tests live in tests/<subsystem>/ (read only with TAVOLIN_TESTS=ON),
# every fuzzer in fuzz/<name>_fuzzer.cpp, every benchmark in
# bench/<name>_benchmark.cpp; the helpers refuse other places and names.

set(TAVOLIN_SCRIPTS_DIR ${PROJECT_SOURCE_DIR}/scripts)

add_library(tavolin_options INTERFACE)
target_compile_options(tavolin_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
# scripts/test.sh (and so CI) builds every tree with warnings as errors.
option(TAVOLIN_WERROR "Treat compiler warnings as errors" OFF)
if(TAVOLIN_WERROR)
  target_compile_options(tavolin_options INTERFACE -Werror)
endif()
# Narrow string literals are Shift JIS, the program's text encoding. Clang
# (the fuzz build) has no execution character set but UTF-8: it compiles a
# mirror of the sources whose narrow literals are written as CP932 escapes
# (scripts/sjis-literals.py), so it sees the same bytes as GCC. The mirror is
# refreshed before every build; diagnostics name the original files.
set(TAVOLIN_SJIS_MIRROR "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_include_directories(tavolin_options INTERFACE ${PROJECT_SOURCE_DIR})
  target_compile_options(tavolin_options INTERFACE -fexec-charset=CP932)
else()
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  set(TAVOLIN_SJIS_MIRROR ${CMAKE_BINARY_DIR}/sjis-src)
  set(_tavolin_mirror_command ${Python3_EXECUTABLE} ${TAVOLIN_SCRIPTS_DIR}/sjis-literals.py
      ${PROJECT_SOURCE_DIR} ${TAVOLIN_SJIS_MIRROR})
  execute_process(COMMAND ${_tavolin_mirror_command} RESULT_VARIABLE _mirror_result)
  if(NOT _mirror_result EQUAL 0)
    message(FATAL_ERROR "mirroring the sources with Shift JIS literals failed")
  endif()
  add_custom_target(tavolin_sjis_mirror COMMAND ${_tavolin_mirror_command} VERBATIM)
  target_include_directories(tavolin_options INTERFACE ${TAVOLIN_SJIS_MIRROR})
endif()

# _tavolin_sources(out target sources...): the sources a target compiles;
# with the mirror, the mirrored copy of each project C/C++ source.
function(_tavolin_sources out target)
  if(NOT TAVOLIN_SJIS_MIRROR)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(result)
  foreach(src IN LISTS ARGN)
    get_filename_component(abs "${src}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} "${abs}")
    if(NOT rel MATCHES "^\\.\\./" AND EXISTS "${TAVOLIN_SJIS_MIRROR}/${rel}"
       AND abs MATCHES "\\.(c|cc|cpp|cxx)$")
      list(APPEND result "${TAVOLIN_SJIS_MIRROR}/${rel}")
    else()
      list(APPEND result "${src}")
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
function(_tavolin_after_mirror target)
  if(TAVOLIN_SJIS_MIRROR)
    add_dependencies(${target} tavolin_sjis_mirror)
  endif()
endfunction()
if(WIN32)
  target_compile_definitions(tavolin_options INTERFACE
    UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501 WINVER=0x0501)
endif()
if(TAVOLIN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TAVOLIN_FUZZ=ON needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  # Every library carries coverage and sanitizers; only fuzzer programs link
  # libFuzzer's main.
  target_compile_options(tavolin_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  target_link_options(tavolin_options INTERFACE -fsanitize=address,undefined)
endif()

# Test frameworks: GoogleTest built from Debian's sources for both platforms,
# built only where something links it.
if(TAVOLIN_TESTS AND NOT TARGET GTest::gtest_main)
  set(GTEST_SRC /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GTEST_SRC} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest_main ALIAS gtest_main)
    add_library(GTest::gmock ALIAS gmock)
  endif()
endif()

# The shared books and the build tree as a test program sees them. Tests get
# them through the environment (TAVOLIN_SHARED, TAVOLIN_BUILD) as Unix paths;
# the Wine runners hand them to Windows programs as Z:\... paths. These
# variables hold the program's form for command-line arguments.
function(tavolin_program_path out path)
  if(WIN32)
    string(REPLACE "/" "\\" p "${path}")
    set(${out} "Z:${p}" PARENT_SCOPE)
  else()
    set(${out} "${path}" PARENT_SCOPE)
  endif()
endfunction()
tavolin_program_path(TAVOLIN_SHARED_FOR_TESTS "${TAVOLIN_SHARED_DIR}")
tavolin_program_path(TAVOLIN_BUILD_FOR_TESTS "${CMAKE_BINARY_DIR}")
set(_tavolin_test_env
  "TAVOLIN_SHARED=${TAVOLIN_SHARED_DIR}" "TAVOLIN_BUILD=${CMAKE_BINARY_DIR}")

# Wine: one template prefix per build tree, made by the fixture test
# wine.unit.prefix; every test run works in its own copy of it.
set(TAVOLIN_WINE_TEMPLATE ${CMAKE_BINARY_DIR}/wine-template)
set(_tavolin_wine_unit ${TAVOLIN_SCRIPTS_DIR}/wine-unit.sh -T ${TAVOLIN_WINE_TEMPLATE})
set(_tavolin_wine_ui ${TAVOLIN_SCRIPTS_DIR}/wine-ui-test.sh -T ${TAVOLIN_WINE_TEMPLATE})
if(WIN32 AND CMAKE_CROSSCOMPILING)
  # Used by ctest (and by custom commands) for every program of this build.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${_tavolin_wine_unit})
endif()

# Called once from the top-level CMakeLists.txt after enable_testing().
function(tavolin_add_wine_fixture)
  if(NOT (WIN32 AND CMAKE_CROSSCOMPILING))
    return()
  endif()
  add_test(NAME wine.unit.prefix
    COMMAND ${TAVOLIN_SCRIPTS_DIR}/wine-prefix.sh ${TAVOLIN_WINE_TEMPLATE})
  set_tests_properties(wine.unit.prefix PROPERTIES
    FIXTURES_SETUP "wine_unit;wine_ui" TIMEOUT 900 LABELS wine)
endfunction()

# tavolin_library(name SOURCES ... [WIN_SOURCES ...] [NATIVE_SOURCES ...] [DEPS ...])
# WIN_SOURCES are built only for Windows, NATIVE_SOURCES only elsewhere.
function(tavolin_library name)
  cmake_parse_arguments(A "" "" "SOURCES;WIN_SOURCES;NATIVE_SOURCES;DEPS" ${ARGN})
  set(srcs ${A_SOURCES})
  if(WIN32)
    list(APPEND srcs ${A_WIN_SOURCES})
  else()
    list(APPEND srcs ${A_NATIVE_SOURCES})
  endif()
  _tavolin_sources(srcs ${name} ${srcs})
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC tavolin_options ${A_DEPS})
  _tavolin_after_mirror(${name})
endfunction()

# tavolin_test(name SOURCES ... [DEPS ...] [TIMEOUT s] [GUI]): one GoogleTest
# program, one ctest test. In the Windows build ctest runs it under Wine, in a
# private prefix; GUI gives it a private X server and virtual desktop too (for
# tests that make windows). TIMEOUT (default 600) bounds the program itself.
# BOOK_COPIES runs the program again on each compressed copy of the real
# books (tests <name>.ebzip-level0 and <name>.ebzip-level5, with
# TAVOLIN_BOOK_COPY set; see PrebuiltBook in tests/support).
set(TAVOLIN_BOOK_COPIES level0 level5)
function(tavolin_test name)
  cmake_parse_arguments(A "GUI;BOOK_COPIES" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} tavolin_test_support GTest::gtest_main GTest::gmock)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  if(WIN32 AND CMAKE_CROSSCOMPILING AND A_GUI)
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR "${_tavolin_wine_ui};-t;${A_TIMEOUT};--")
  endif()
  # ctest's own limit leaves the runner time to copy the prefix and clean up.
  math(EXPR ctest_timeout "${A_TIMEOUT} + 60")
  set(runs ${name})
  set(copies "")
  if(A_BOOK_COPIES)
    foreach(copy IN LISTS TAVOLIN_BOOK_COPIES)
      list(APPEND runs ${name}.ebzip-${copy})
      list(APPEND copies ${copy})
    endforeach()
  endif()
  set(copy "")
  foreach(run IN LISTS runs)
    add_test(NAME ${run} COMMAND ${name} --gtest_color=no)
    set_tests_properties(${run} PROPERTIES TIMEOUT ${ctest_timeout}
      ENVIRONMENT "${_tavolin_test_env};TAVOLIN_WINE_TIMEOUT=${A_TIMEOUT};TAVOLIN_BOOK_COPY=${copy}")
    if(WIN32)
      set_tests_properties(${run} PROPERTIES FIXTURES_REQUIRED wine_unit LABELS wine)
    endif()
    list(POP_FRONT copies copy)
  endforeach()
endfunction()

# tavolin_ui_test(name COMMAND program args... [TIMEOUT s] [REG files...]):
# runs one Windows program (typically a driver that starts the viewer) in a
# private world: its own prefix copy, X server, virtual desktop and
# wineserver, after importing the REG files (UTF-8 .reg, "Windows Registry
# Editor Version 5.00"). The test passes when the program exits with 0. A first COMMAND word that names an
# executable target becomes its path; give further programs as
# $<TARGET_FILE:target>. Only in the Windows build.
function(tavolin_ui_test name)
  if(NOT (WIN32 AND CMAKE_CROSSCOMPILING))
    return()
  endif()
  cmake_parse_arguments(A "" "TIMEOUT" "COMMAND;REG" ${ARGN})
  if(NOT A_COMMAND)
    message(FATAL_ERROR "tavolin_ui_test(${name}): COMMAND is required")
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  list(GET A_COMMAND 0 program)
  if(TARGET ${program})
    list(REMOVE_AT A_COMMAND 0)
    list(INSERT A_COMMAND 0 $<TARGET_FILE:${program}>)
  endif()
  set(reg_args)
  foreach(reg IN LISTS A_REG)
    get_filename_component(reg "${reg}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND reg_args -r ${reg})
  endforeach()
  add_test(NAME ${name}
    COMMAND ${_tavolin_wine_ui} -t ${A_TIMEOUT} ${reg_args} -- ${A_COMMAND})
  math(EXPR ctest_timeout "${A_TIMEOUT} + 60")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ctest_timeout}
    FIXTURES_REQUIRED wine_ui LABELS "wine;ui" ENVIRONMENT "${_tavolin_test_env}")
endfunction()

# _tavolin_check_place(kind folder suffix name sources...): a fuzzer or
# benchmark declared outside its folder, or not named <what><suffix> with its
# code in <what><suffix>.cpp, fails the configure in every build, so none goes
# missing from its runner unnoticed.
function(_tavolin_check_place kind folder suffix name)
  if(NOT CMAKE_CURRENT_SOURCE_DIR STREQUAL "${PROJECT_SOURCE_DIR}/${folder}")
    message(FATAL_ERROR "${kind}(${name}): declare it in ${folder}/CMakeLists.txt")
  endif()
  if(NOT name MATCHES "^[a-z0-9_]+${suffix}$")
    message(FATAL_ERROR "${kind}(${name}): the name must end in ${suffix}")
  endif()
  if(NOT "${name}.cpp" IN_LIST ARGN)
    message(FATAL_ERROR "${kind}(${name}): its code goes in ${folder}/${name}.cpp")
  endif()
endfunction()

# tavolin_fuzzer(name SOURCES ... [DEPS ...] [CORPUS dir] [MAX_LEN n] [DICT file] [TIMEOUT s]):
# a libFuzzer program (LLVMFuzzerTestOneInput) in fuzz/, named <what>_fuzzer,
# built only with -DTAVOLIN_FUZZ=ON under clang. Its seed corpus is
# fuzz/corpus/<name>/ unless CORPUS names another folder; it must exist. A
# dictionary (DICT) sits beside the fuzzer as <name>.dict. TIMEOUT (default
# 2) bounds the seconds one input may take; an input that takes longer is a
# fault. scripts/fuzz.sh runs every fuzzer listed in <build>/fuzzers.txt.
#
# Every input that ever found a fault is kept in fuzz/regressions/<name>/.
# The native test build runs the fuzzer's entry function over those and over
# its seed corpus (the ctest fuzz.<name>, without libFuzzer or sanitizers);
# the fuzz build runs them under the sanitizers before each fuzzing run.
add_custom_target(tavolin_fuzzers)
function(tavolin_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS;MAX_LEN;DICT;TIMEOUT" "SOURCES;DEPS" ${ARGN})
  _tavolin_check_place(tavolin_fuzzer fuzz _fuzzer ${name} ${A_SOURCES})
  if(NOT A_CORPUS)
    set(A_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  endif()
  get_filename_component(A_CORPUS "${A_CORPUS}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT IS_DIRECTORY "${A_CORPUS}")
    message(FATAL_ERROR "tavolin_fuzzer(${name}): no seed corpus ${A_CORPUS}")
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 2)
  endif()
  set(regressions ${CMAKE_CURRENT_SOURCE_DIR}/regressions/${name})
  if(NOT TAVOLIN_FUZZ)
    if(TAVOLIN_TESTS AND NOT WIN32)
      add_executable(${name}_regressions ${A_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/regression_main.cpp)
      target_link_libraries(${name}_regressions PRIVATE ${A_DEPS} tavolin_options)
      add_test(NAME fuzz.${name} COMMAND ${name}_regressions ${A_CORPUS} ${regressions})
      set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 120 ENVIRONMENT "${_tavolin_test_env}")
    endif()
    return()
  endif()
  _tavolin_sources(srcs ${name} ${A_SOURCES})
  add_executable(${name} ${srcs})
  _tavolin_after_mirror(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS} tavolin_options)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(tavolin_fuzzers ${name})
  if(NOT A_MAX_LEN)
    set(A_MAX_LEN 65536)
  endif()
  if(A_DICT)
    get_filename_component(A_DICT "${A_DICT}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  # name, program, seed corpus, max_len, seconds per input, regression
  # inputs, dictionary (tab-separated; the one field that may be empty last)
  set_property(GLOBAL APPEND PROPERTY TAVOLIN_FUZZER_LINES
    "${name}\t$<TARGET_FILE:${name}>\t${A_CORPUS}\t${A_MAX_LEN}\t${A_TIMEOUT}\t${regressions}\t${A_DICT}")
endfunction()

# tavolin_benchmark(name SOURCES ... [DEPS ...]): a Google Benchmark program
# in bench/, named <what>_benchmark, native build only. Built with the rest,
# never run by ctest; scripts/bench.sh runs them all and prints the figures.
add_custom_target(tavolin_benchmarks)
function(tavolin_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  _tavolin_check_place(tavolin_benchmark bench _benchmark ${name} ${A_SOURCES})
  if(WIN32 OR TAVOLIN_FUZZ)
    return()
  endif()
  if(NOT TARGET benchmark::benchmark)
    find_package(benchmark QUIET)
    if(NOT benchmark_FOUND)
      message(FATAL_ERROR "Google Benchmark not found (scripts/setup.sh installs libbenchmark-dev)")
    endif()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} tavolin_options benchmark::benchmark benchmark::benchmark_main)
  add_dependencies(tavolin_benchmarks ${name})
  set_property(GLOBAL APPEND PROPERTY TAVOLIN_BENCHMARK_LINES "${name}\t$<TARGET_FILE:${name}>")
endfunction()

# Called once at the end of the top-level CMakeLists.txt: writes the lists of
# fuzzers and benchmarks the scripts run.
function(tavolin_write_program_lists)
  get_property(fuzzers GLOBAL PROPERTY TAVOLIN_FUZZER_LINES)
  get_property(benchmarks GLOBAL PROPERTY TAVOLIN_BENCHMARK_LINES)
  list(JOIN fuzzers "\n" fuzz_text)
  list(JOIN benchmarks "\n" bench_text)
  if(fuzz_text)
    string(APPEND fuzz_text "\n")
  endif()
  if(bench_text)
    string(APPEND bench_text "\n")
  endif()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers.txt CONTENT "${fuzz_text}")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/benchmarks.txt CONTENT "${bench_text}")
endfunction()
