# In the Win32 cross build, a test program whose sources use POSIX process or
# file APIs (fork and waitpid for crash tests, chmod, ...) cannot be built; it
# runs in the host build only. Each such program is named when the build is
# configured, so that none drops out of the Win32 run unnoticed.

# taly_test_builds_for_target(<result> <name> <sources>...): <result> is FALSE
# when the program <name> is host only in this build.
function(taly_test_builds_for_target result name)
  set(${result} TRUE PARENT_SCOPE)
  if(NOT WIN32)
    return()
  endif()
  foreach(source ${ARGN})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    endif()
    file(READ ${source} text)
    if(text MATCHES "#include <(sys/[a-z]+|unistd|spawn|dirent|fcntl|pthread)\\.h>")
      message(STATUS "Host-only test program ${name}: ${source} uses POSIX APIs")
      set(${result} FALSE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()
