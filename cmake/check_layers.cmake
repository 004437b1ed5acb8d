# Fails when the includes of src/ leave the layers: every `#include "folder/..."`
# or `#include <folder/...>` of a file in src/<own>/ whose folder is one of src/
# must name <own> or a folder of a lower layer, and every folder of src/ must be
# named by a layer. Includes of other roots (the tests' support and fixtures,
# system headers such as <sys/stat.h>) are not the layers' business.
#   cmake "-DLAYERS=platform|lists|config|areas,logscan,stats|counters|journal|driver"
#         -DSOURCE_DIR=<src> -P check_layers.cmake
# (the layers from the bottom up, the folders of one layer apart by commas)
cmake_minimum_required(VERSION 3.20)

string(REPLACE "|" ";" LAYERS "${LAYERS}")

# rank_<folder>: the position of the folder's layer, from 0 at the bottom.
set(rank 0)
set(folders_all "")
foreach(layer IN LISTS LAYERS)
  string(REPLACE "," ";" folders "${layer}")
  foreach(folder IN LISTS folders)
    set(rank_${folder} ${rank})
    list(APPEND folders_all ${folder})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

set(faults "")

# Every folder of src/ is in a layer, or its files would be checked by nobody.
file(GLOB entries LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
set(folders_present "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY ${SOURCE_DIR}/${entry})
    list(APPEND folders_present ${entry})
    if(NOT DEFINED rank_${entry})
      list(APPEND faults "  src/${entry}/ is in none of the layers")
    endif()
  endif()
endforeach()

set(include_pattern "^[ \t]*#[ \t]*include[ \t]*[\"<]([A-Za-z0-9_]+)/")
foreach(folder IN LISTS folders_present)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cc)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "${include_pattern}")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "${include_pattern}.*" "\\1" used "${line}")
      if(NOT used IN_LIST folders_present OR used STREQUAL folder)
        continue()
      endif()
      if(NOT DEFINED rank_${used} OR NOT DEFINED rank_${folder})
        continue()  # reported above as a folder of no layer
      endif()
      if(NOT rank_${used} LESS rank_${folder})
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
        string(STRIP "${line}" line)
        list(APPEND faults "  src/${shown}: ${line} (${used} is not below ${folder})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" shown)
  message(FATAL_ERROR "Includes against the layers (${LAYERS}):\n${shown}")
endif()
