# The layers of src/ as the build links them: one static library for each folder
# (taly_<folder>), each linked with the layer just below it, so that a program or
# a test links its layer and everything beneath in layer order. The layer check
# fails the build on any include of a folder that is not below the including one,
# and on a folder of src/ that no layer names.
#
# The bottom layer is the platform: which platform library a program gets (the
# host's, Win32's, the OS/2 or DOS stand-in's, or a "_test" twin) is the
# program's choice, so the layers link the interface library taly_platform, which
# stands for the library named by the linking program's TALY_PLATFORM property.

# From the bottom up; the folders of one layer use neither each other nor the
# layers above them.
set(TALY_LAYERS platform lists config "areas,logscan,stats" counters journal driver)

add_library(taly_platform INTERFACE)
target_link_libraries(taly_platform INTERFACE $<TARGET_PROPERTY:TALY_PLATFORM>)

# Every file of src/, so that a new folder that no layer names fails the check too.
file(GLOB_RECURSE taly_layer_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cc)
set(taly_layer_stamp ${CMAKE_BINARY_DIR}/layer_check.stamp)
string(REPLACE ";" "|" taly_layers_argument "${TALY_LAYERS}")
add_custom_command(OUTPUT ${taly_layer_stamp}
  COMMAND ${CMAKE_COMMAND} -DLAYERS=${taly_layers_argument} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src
          -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${taly_layer_stamp}
  DEPENDS ${taly_layer_sources} ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
  COMMENT "Checking that every include stays within the layers"
  VERBATIM)
add_custom_target(taly_layer_check ALL DEPENDS ${taly_layer_stamp})

# The libraries of the layer below folder's (taly_platform beneath the bottom one).
function(taly_libraries_below folder result)
  set(below taly_platform)
  foreach(layer IN LISTS TALY_LAYERS)
    string(REPLACE "," ";" folders "${layer}")
    if(folder IN_LIST folders)
      set(${result} ${below} PARENT_SCOPE)
      return()
    endif()
    list(TRANSFORM folders PREPEND taly_ OUTPUT_VARIABLE below)
  endforeach()
  message(FATAL_ERROR "${folder} is in none of the layers ${TALY_LAYERS}")
endfunction()

# taly_add_layer_library(<sources>...): the library of the current folder,
# taly_<folder>, linked with the layer below.
function(taly_add_layer_library)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  taly_libraries_below(${folder} below)
  add_library(taly_${folder} STATIC ${ARGN})
  target_include_directories(taly_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(taly_${folder} PUBLIC ${below})
  add_dependencies(taly_${folder} taly_layer_check)
endfunction()

# taly_link_layers(<target> <library> <platform library>): links target with a
# layer's library (and so with every layer beneath it) and the platform library.
function(taly_link_layers target library platform)
  target_link_libraries(${target} PRIVATE ${library})
  set_target_properties(${target} PROPERTIES TALY_PLATFORM ${platform})
endfunction()
