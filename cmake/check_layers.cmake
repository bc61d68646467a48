cmake_minimum_required(VERSION 3.20)
# Fails when a file of the app's lower layers (core/, platform/) includes a feature: features
# build on those layers, never the other way round.
# Run as: cmake -DSOURCE_DIR=<app/src> -P check_layers.cmake
file(GLOB_RECURSE lower_files "${SOURCE_DIR}/core/*.h" "${SOURCE_DIR}/core/*.cpp"
     "${SOURCE_DIR}/platform/*.h" "${SOURCE_DIR}/platform/*.cpp")
# Not moved yet: the database's typed tables name the records of their features (they move
# next to their DAOs when the database stops naming its tables), and the shared HTTP client
# follows the core's mixed-port option itself.
set(not_yet_moved core/database/profile_entries.h core/database/geo_asset_entries.h
    core/http_client/app_http_client.cpp)
set(offenders "")
foreach(file IN LISTS lower_files)
  file(RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
  if(relative IN_LIST not_yet_moved)
    continue()
  endif()
  file(STRINGS "${file}" upward REGEX "^[ \t]*#[ \t]*include[ \t]+\"features/")
  if(upward)
    list(APPEND offenders "${relative}: ${upward}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "core/ and platform/ may not include features/:\n  ${text}")
endif()
