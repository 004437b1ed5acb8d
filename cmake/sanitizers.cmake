# The checking builds, each in a build directory of its own (scripts/run-tests.sh
# makes build-sanitize with both):
#   -DTALY_SANITIZE=ON  everything built with AddressSanitizer and
#                       UndefinedBehaviorSanitizer; any report ends the program
#   -DTALY_FUZZ=ON      clang only: the code instrumented for libFuzzer and the
#                       fuzz targets of fuzz/ built (needs the tests' fixtures)
option(TALY_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TALY_FUZZ "Build the libFuzzer targets of fuzz/ (clang only)" OFF)

if(TALY_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TALY_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TALY_FUZZ needs clang (libFuzzer), not ${CMAKE_CXX_COMPILER_ID}")
  endif()
  if(NOT TALY_BUILD_TESTS)
    message(FATAL_ERROR "TALY_FUZZ needs TALY_BUILD_TESTS: the fuzz targets use the tests' fixtures")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
