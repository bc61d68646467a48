# The app's layers, lowest first, and the folders of app/src each one holds. The build makes
# one library and one QML module of each (app/CMakeLists.txt) and checks that no file includes
# a higher layer (check_layers.cmake): both read this one map. A new feature folder goes into
# one of these lists; until then the layer check fails on it.
#   Core    the app's foundation: container, router, HTTP, database, widgets; the platform
#           and the core library's bindings
#   Engine  profiles, connecting, proxies, statistics, the core's assets and options, logs
#   Panel   the panel's account, plans, orders, notices and support
#   Shell   the home page, the navigation shell, the intro, settings, the tray, the window,
#           updates and starting at login
#   App     the files directly in src/ (start-up, the providers) and the root views of app/qml
set(VARCEL_LAYERS Core Engine Panel Shell App)
set(VARCEL_LAYER_FOLDERS_Core core platform singbox)
set(VARCEL_LAYER_FOLDERS_Engine
  features/profile features/connection features/proxy features/stats features/geo_asset
  features/config_option features/log)
set(VARCEL_LAYER_FOLDERS_Panel features/panel)
set(VARCEL_LAYER_FOLDERS_Shell
  features/home features/shell features/intro features/settings features/tray features/window
  features/app_update features/auto_start)

# The layer (a name of VARCEL_LAYERS) of `path`, relative to app/src; empty for a folder no
# layer holds. Files directly in src/ are the App layer's.
function(varcel_layer_of path out)
  if(NOT path MATCHES "/")
    set(${out} App PARENT_SCOPE)
    return()
  endif()
  foreach(layer IN LISTS VARCEL_LAYERS)
    foreach(folder IN LISTS VARCEL_LAYER_FOLDERS_${layer})
      string(LENGTH "${folder}/" length)
      string(SUBSTRING "${path}" 0 ${length} head)
      if(head STREQUAL "${folder}/")
        set(${out} ${layer} PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()
