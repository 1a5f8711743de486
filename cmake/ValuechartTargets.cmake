# Uniform settings for every target of our own: strict warnings, errors on
# warnings, and the repository root as the one include path.

function(valuechart_settings target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual -Wnull-dereference
    -Wimplicit-fallthrough -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # g++ 12 at -O3 reports std::string's operator+ as overlapping memcpy
    # (a known false positive of -Wrestrict), which would break Release builds.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(VALUECHART_HARDENING)
    # Debian's hardening=+all, with fortification at level 3 rather than 2, so
    # that copies into buffers whose size is known only at run time are
    # checked too. Fortified functions need the optimiser, so a Debug tree
    # goes without them; the compiler may have defined the level itself.
    target_compile_options(${target} PRIVATE
      -fstack-protector-strong -Wformat -Werror=format-security
      $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3>)
    target_link_options(${target} PRIVATE -Wl,-z,relro -Wl,-z,now)
  endif()
endfunction()

# A library of one folder; PUBLIC include root so "folder/Header.h" works.
function(valuechart_library target)
  add_library(${target} STATIC)
  target_sources(${target} PRIVATE ${ARGN})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  valuechart_settings(${target})
endfunction()

# One GoogleTest executable, registered case by case with CTest.
# valuechart_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2 [GUI] [SCALAR_ONLY_ALSO filter])
# With SCALAR_ONLY_ALSO the cases matching the gtest filter are registered a
# second time, suffixed ".ScalarOnly", run with the vector code's scalar
# twins forced (VALUECHART_SCALAR_ONLY=1): what processors without 256-bit
# vectors run.
function(valuechart_test name)
  cmake_parse_arguments(ARG "GUI" "SCALAR_ONLY_ALSO" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  valuechart_settings(${name})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} valuechart_gui_test_main GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  valuechart_sanitizer_environment(env)
  list(APPEND env "QT_QPA_PLATFORM=offscreen")
  # gtest_discover_tests passes its properties on as one flat list, so an
  # ENVIRONMENT of several variables would keep only the first and turn the
  # rest into stray properties (the sanitizer tree lost its LSan
  # suppressions and every TIMEOUT that way). env(1) in front of the test
  # sets them all, for the listing of the cases and for each run.
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR env ${env})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
  if(ARG_SCALAR_ONLY_ALSO)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      TEST_FILTER "${ARG_SCALAR_ONLY_ALSO}" TEST_SUFFIX ".ScalarOnly"
      PROPERTIES ENVIRONMENT "VALUECHART_SCALAR_ONLY=1" TIMEOUT 300)
  endif()
endfunction()

# Adds each folder that has a CMakeLists.txt of its own.
function(valuechart_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# The sanitizer settings of a test process (empty unless VALUECHART_SANITIZE).
# Pass X11 for a test that talks to a real X server: libxkbcommon-x11
# strndup()s key names out of X replies that are not NUL-terminated, which
# strict_string_checks calls a heap overflow.
function(valuechart_sanitizer_environment out)
  cmake_parse_arguments(ARG "X11" "" "" ${ARGN})
  set(env "")
  if(VALUECHART_SANITIZE)
    set(asan "detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1")
    if(NOT ARG_X11)
      string(APPEND asan ":strict_string_checks=1")
    endif()
    set(env
      "ASAN_OPTIONS=${asan}"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  endif()
  set(${out} "${env}" PARENT_SCOPE)
endfunction()
