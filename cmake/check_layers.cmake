cmake_minimum_required(VERSION 3.20)
# Fails when a file of the app includes a file of a higher layer. The layers and their folders
# are those the build makes its libraries of (Layers.cmake). A layer builds on the ones below
# it, never on one above. A folder beside the layers' fails the check until it is given its layer.
# Run as: cmake -DSOURCE_DIR=<app/src> -P check_layers.cmake
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR is not a folder: ${SOURCE_DIR}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# The layer's index (see VARCEL_LAYERS) of `path`, relative to SOURCE_DIR; -1 for a folder
# no layer holds.
function(layer_of path out)
  varcel_layer_of("${path}" layer)
  if(layer)
    list(FIND VARCEL_LAYERS ${layer} index)
    set(${out} ${index} PARENT_SCOPE)
  else()
    set(${out} -1 PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(SORT files)
set(offenders "")
foreach(relative IN LISTS files)
  layer_of("${relative}" own)
  if(own EQUAL -1)
    list(APPEND offenders "${relative}: its folder has no layer")
    continue()
  endif()
  get_filename_component(folder "${relative}" DIRECTORY)
  file(STRINGS "${SOURCE_DIR}/${relative}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*$" "\\1" included "${line}")
    # By its path from src/, or beside the including file; anything else (the core's C API,
    # generated files) is outside the layers.
    # A relative path ("../../panel/…") counts by the file it names.
    if(EXISTS "${SOURCE_DIR}/${included}")
      set(target "${included}")
    elseif(folder AND EXISTS "${SOURCE_DIR}/${folder}/${included}")
      set(target "${folder}/${included}")
    else()
      continue()
    endif()
    cmake_path(NORMAL_PATH target)
    if(target MATCHES "^\\.\\./")
      continue()
    endif()
    layer_of("${target}" theirs)
    if(theirs GREATER own)
      list(GET VARCEL_LAYERS ${own} own_name)
      list(GET VARCEL_LAYERS ${theirs} their_name)
      list(APPEND offenders "${relative} (${own_name}) includes ${included} (${their_name})")
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "A layer includes a higher one:\n  ${text}")
endif()
message(STATUS "The layers include only downward (${SOURCE_DIR})")
