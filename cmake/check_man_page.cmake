# Renders a manual page as man would (with the preprocessors its first line
# names) and fails on any warning or error, or when a switch of the program is
# not told: cmake -DGROFF=... -DPAGE=... -P this.
cmake_minimum_required(VERSION 3.20)
if(NOT GROFF)
  message(FATAL_ERROR "groff is not installed (Debian: apt-get install groff-base)")
endif()
file(STRINGS "${PAGE}" first_line LIMIT_COUNT 1)
file(READ "${PAGE}" page)

# A first line '\" t names the preprocessors (t: tbl, e: eqn, p: pic, r: refer).
set(preprocessors "")
if(first_line MATCHES "^'\\\\\" ([a-z]+)")
  string(REGEX REPLACE "(.)" "-\\1;" preprocessors "${CMAKE_MATCH_1}")
endif()
if(page MATCHES "\n\\.TS" AND NOT "-t" IN_LIST preprocessors)
  message(FATAL_ERROR "${PAGE} has a table but its first line does not name tbl ('\\\" t)")
endif()

execute_process(COMMAND "${GROFF}" ${preprocessors} -man -Tutf8 -ww -z "${PAGE}"
                RESULT_VARIABLE result ERROR_VARIABLE warnings)
string(JOIN " " options ${preprocessors} -man -Tutf8 -ww -z)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff ${options} ${PAGE} (exit ${result}):\n${warnings}")
endif()

# Every switch the program takes is told in the rendered page.
execute_process(COMMAND "${GROFF}" ${preprocessors} -man -Tascii -P-cbou "${PAGE}"
                OUTPUT_VARIABLE text ERROR_QUIET)
foreach(switch /c /f /i /s /? /h --help --version)
  string(FIND "${text}" "${switch}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} does not tell the switch ${switch}")
  endif()
endforeach()
message(STATUS "${PAGE} renders without warnings (groff ${options}) and tells every switch")
