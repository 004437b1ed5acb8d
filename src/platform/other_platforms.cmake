# The builds besides the host's taly: the Win32 console program talyw.exe (cross
# built with cmake/mingw-w64-x86_64.cmake), and on the host the two stand-in
# builds taly2 (the OS/2 services over the host) and taly-dos (the host's services
# with the DOS name limits). Every build links the same layers above the platform.

# taly_add_program(<name> <platform library>): the program with that platform layer.
function(taly_add_program name platform)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/src/driver/main.cc)
  taly_link_layers(${name} taly_driver ${platform})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()

if(WIN32)
  taly_add_platform(taly_platform_win32 ${TALY_PLATFORM_COMMON}
    console_win32.cc directory_index_win32.cc drive_map_win32.cc errors_win32.cc files_win32.cc handle_write_win32.cc
    instance_lock_win32.cc local_calendar_win32.cc name_limits_host.cc native_paths_win32.cc priority_none.cc
    process_win32.cc replacement_file_win32.cc replacement_leftovers_win32.cc)
  foreach(library taly_platform_win32 taly_platform_win32_test)
    target_compile_definitions(${library} PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX)
  endforeach()
  taly_add_program(talyw taly_platform_win32)
  taly_add_test(platform_test cp437_test.cc drive_map_test.cc path_parts_test.cc file_name_match_test.cc files_win32_test.cc
    replacement_file_test.cc replacement_file_win32_test.cc
    instance_lock_win32_test.cc replacement_group_test.cc replacement_leftovers_test.cc)
else()
  taly_add_platform(taly_platform_os2 ${TALY_PLATFORM_COMMON} ${TALY_PLATFORM_POSIX}
    doscalls_os2.cc instance_lock_os2.cc name_limits_os2.cc priority_os2.cc)
  taly_add_program(taly2 taly_platform_os2)
  if(TALY_BUILD_TESTS)
    add_executable(os2_platform_test doscalls_os2_test.cc)
    target_link_libraries(os2_platform_test PRIVATE taly_platform_os2 GTest::gtest_main)
    gtest_discover_tests(os2_platform_test DISCOVERY_MODE PRE_TEST)
  endif()

  taly_add_platform(taly_platform_dos ${TALY_PLATFORM_COMMON} ${TALY_PLATFORM_POSIX}
    instance_lock_none.cc name_limits_dos.cc priority_none.cc)
  taly_add_program(taly-dos taly_platform_dos)
endif()
