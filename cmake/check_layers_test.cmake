# The layer check on small trees of its own: includes within the layers pass in
# both spellings; an include of a folder that is not below, in either spelling,
# and a folder that no layer names each fail the check with a line that names it.
#   cmake -DCHECK=<check_layers.cmake> -DWORK_DIR=<scratch directory> -P check_layers_test.cmake
cmake_minimum_required(VERSION 3.20)

set(layers "base|left,right|top")
set(failures 0)

# check_tree(<name> <expect: pass or the text the failure must hold> <path=include>...):
# a tree of base/, left/, right/ and top/ with a header each, plus the files given.
function(check_tree name expect)
  set(tree ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${tree})
  foreach(folder base left right top)
    file(WRITE ${tree}/${folder}/own.h "#pragma once\n#include \"${folder}/own.h\"\n#include <sys/stat.h>\n")
  endforeach()
  foreach(file_and_include IN LISTS ARGN)
    string(REPLACE "=" ";" parts "${file_and_include}")
    list(GET parts 0 path)
    list(GET parts 1 include)
    file(APPEND ${tree}/${path} "${include}\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DLAYERS=${layers} -DSOURCE_DIR=${tree} -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(ok FALSE)
  if(expect STREQUAL "pass")
    if(result EQUAL 0)
      set(ok TRUE)
    endif()
  elseif(NOT result EQUAL 0)
    string(FIND "${out}" "${expect}" at)
    if(at GREATER -1)
      set(ok TRUE)
    endif()
  endif()
  if(NOT ok)
    message(SEND_ERROR "${name}: expected ${expect}, the check gave ${result}:\n${out}")
  endif()
  file(REMOVE_RECURSE ${tree})
endfunction()

check_tree(within pass
  "top/a.cc=#include \"left/own.h\"" "top/a.cc=#include <right/own.h>" "left/b.cc=#include <base/own.h>"
  "left/b.cc=#include \"support/test_files.h\"" "left/b.cc=#include <gtest/gtest.h>"
  "base/c.cc=#  include   <base/own.h>")
check_tree(quoted_upward "src/base/x.cc: #include \"top/own.h\" (top is not below base)"
  "base/x.cc=#include \"top/own.h\"")
check_tree(angled_upward "src/left/x.h: #include <top/own.h> (top is not below left)"
  "left/x.h=#include <top/own.h>")
check_tree(angled_sideways "src/left/deep/x.cc: #include <right/own.h> (right is not below left)"
  "left/deep/x.cc=#include <right/own.h>")
check_tree(folder_of_no_layer "src/extra/ is in none of the layers"
  "extra/x.cc=#include \"base/own.h\"")
