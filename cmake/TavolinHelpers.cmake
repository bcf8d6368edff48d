# Shared compile settings and helpers for the subsystem folders.

add_library(tavolin_options INTERFACE)
target_include_directories(tavolin_options INTERFACE ${PROJECT_SOURCE_DIR})
# Narrow string literals are Shift JIS, the program's text encoding.
target_compile_options(tavolin_options INTERFACE
  -fexec-charset=CP932 -Wall -Wextra -Wno-unused-parameter)
if(WIN32)
  target_compile_definitions(tavolin_options INTERFACE
    UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501 WINVER=0x0501)
endif()
if(TAVOLIN_FUZZ)
  target_compile_options(tavolin_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(tavolin_options INTERFACE -fsanitize=address,undefined)
endif()

# Test frameworks: GoogleTest built from Debian's sources for both platforms.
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

# The shared books as the test programs see them (a Windows path under Wine).
if(WIN32)
  string(REPLACE "/" "\\\\" _shared_win "${TAVOLIN_SHARED_DIR}")
  set(TAVOLIN_SHARED_FOR_TESTS "Z:${_shared_win}")
  string(REPLACE "/" "\\\\" _build_win "${CMAKE_BINARY_DIR}")
  set(TAVOLIN_BUILD_FOR_TESTS "Z:${_build_win}")
else()
  set(TAVOLIN_SHARED_FOR_TESTS "${TAVOLIN_SHARED_DIR}")
  set(TAVOLIN_BUILD_FOR_TESTS "${CMAKE_BINARY_DIR}")
endif()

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
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC tavolin_options ${A_DEPS})
endfunction()

# tavolin_test(name SOURCES ... DEPS ...): one GoogleTest program, one ctest
# test. In the Windows build ctest runs it under Wine.
function(tavolin_test name)
  if(NOT TAVOLIN_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} tavolin_test_support GTest::gtest_main GTest::gmock)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "TAVOLIN_SHARED=${TAVOLIN_SHARED_FOR_TESTS};TAVOLIN_BUILD=${TAVOLIN_BUILD_FOR_TESTS}")
  if(WIN32)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_unit)
  endif()
endfunction()
