# Fails when a file of src/ includes a header of a folder that is not below its
# own in the layers: every "folder/..." include of a file in src/<own>/ must name
# <own> or a folder of a lower layer. Includes of other roots (the tests' support
# and fixtures, system headers) are not the layers' business.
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
foreach(folder IN LISTS folders_all)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cc)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/.*" "\\1" used "${line}")
      if(NOT DEFINED rank_${used} OR used STREQUAL folder)
        continue()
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
