cmake_minimum_required(VERSION 3.20)
# Fails when a file of the app includes a file of a higher layer. The layers, lowest first:
#   Core   core/, platform/, singbox/
#   Engine features/ profile, connection, proxy, stats, geo_asset, config_option, log
#   Panel  features/panel/
#   Shell  features/ home, shell, intro, settings, tray, window, app_update, auto_start
#   App    the files directly in src/ (start-up, the providers)
# A layer builds on the ones below it, never on one above. A new feature folder fails the
# check until it is given its layer here.
# Run as: cmake -DSOURCE_DIR=<app/src> -P check_layers.cmake
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR is not a folder: ${SOURCE_DIR}")
endif()

set(layer_names Core Engine Panel Shell App)
set(engine_features profile connection proxy stats geo_asset config_option log)
set(shell_features home shell intro settings tray window app_update auto_start)

# The layer's index (see layer_names) of `path`, relative to SOURCE_DIR; -1 for an unknown
# feature folder.
function(layer_of path out)
  if(path MATCHES "^(core|platform|singbox)/")
    set(${out} 0 PARENT_SCOPE)
  elseif(path MATCHES "^features/([^/]+)/")
    set(feature "${CMAKE_MATCH_1}")
    if(feature IN_LIST engine_features)
      set(${out} 1 PARENT_SCOPE)
    elseif(feature STREQUAL "panel")
      set(${out} 2 PARENT_SCOPE)
    elseif(feature IN_LIST shell_features)
      set(${out} 3 PARENT_SCOPE)
    else()
      set(${out} -1 PARENT_SCOPE)
    endif()
  elseif(NOT path MATCHES "/")
    set(${out} 4 PARENT_SCOPE)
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
    if(EXISTS "${SOURCE_DIR}/${included}")
      set(target "${included}")
    elseif(folder AND EXISTS "${SOURCE_DIR}/${folder}/${included}")
      set(target "${folder}/${included}")
    else()
      continue()
    endif()
    layer_of("${target}" theirs)
    if(theirs GREATER own)
      list(GET layer_names ${own} own_name)
      list(GET layer_names ${theirs} their_name)
      list(APPEND offenders "${relative} (${own_name}) includes ${included} (${their_name})")
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "A layer includes a higher one:\n  ${text}")
endif()
message(STATUS "The layers include only downward (${SOURCE_DIR})")
