# Checks that the programs carry none of the test hooks: no symbol that only the
# test build of the platform layer defines (the fault seam's controls and hooks,
# the settable clock) may appear in a program's symbol table.
#   cmake -DNM=nm -DTEST_OBJECTS=a.o|b.o -DPROGRAM_OBJECTS=c.o|d.o -DPROGRAMS=taly|taly2
#         -P check_no_test_hooks.cmake
# TEST_OBJECTS are the objects of the test build's own hook sources, PROGRAM_OBJECTS
# those of the programs' variants (whose symbols, such as the clock, are allowed).
cmake_minimum_required(VERSION 3.20)

function(fail what)
  message(FATAL_ERROR "test hook check: ${what}")
endfunction()

# The external symbols of the program's own namespace that the files define (no
# weak ones: those are shared template and library code), one mangled name a list
# item.
function(defined_symbols result files)
  set(names "")
  foreach(file IN LISTS files)
    execute_process(COMMAND ${NM} --defined-only --extern-only --format=posix ${file}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      fail("${NM} ${file} failed: ${err}")
    endif()
    string(REGEX MATCHALL "[^\n]+" lines "${out}")
    foreach(line IN LISTS lines)
      if(line MATCHES "^(_ZN4taly[^ ]*) [TDBR] ")
        list(APPEND names ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  set(${result} ${names} PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" test_objects "${TEST_OBJECTS}")
string(REPLACE "|" ";" program_objects "${PROGRAM_OBJECTS}")
string(REPLACE "|" ";" programs "${PROGRAMS}")

defined_symbols(hooks "${test_objects}")
defined_symbols(allowed "${program_objects}")
list(REMOVE_ITEM hooks ${allowed})
list(LENGTH hooks hook_count)
if(hook_count LESS 5)
  fail("only ${hook_count} test hook symbols found in ${TEST_OBJECTS}; the check would prove nothing")
endif()

foreach(program IN LISTS programs)
  defined_symbols(symbols "${program}")
  list(LENGTH symbols symbol_count)
  if(symbol_count LESS 100)
    fail("${program} has only ${symbol_count} symbols (stripped?); the check would prove nothing")
  endif()
  foreach(hook IN LISTS hooks)
    list(FIND symbols ${hook} at)
    if(NOT at EQUAL -1)
      fail("${program} carries the test hook ${hook}")
    endif()
  endforeach()
  message(STATUS "${program}: none of the ${hook_count} test hook symbols")
endforeach()
