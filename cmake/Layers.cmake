# The app's layers, lowest first, each the folder of app/src of its lower-case name. The build
# makes one library and one QML module of each (app/CMakeLists.txt), compiles each against the
# include roots of itself and the layers below only, and checks that no file includes a higher
# layer, by path or by a relative one (check_layers.cmake): all read this one map.
#   Core    the app's foundation: container, router, HTTP, database, widgets; the platform
#           (core/platform) and the core library's bindings (core/singbox)
#   Engine  profiles, connecting, proxies, statistics, the core's assets and options, logs
#   Panel   the panel's account, plans, orders, notices and support
#   Shell   the home page, the navigation shell, the intro, settings, the tray, the window,
#           updates and starting at login
#   App     the files directly in src/ (start-up, the providers) and the root views of app/qml
set(VARCEL_LAYERS Core Engine Panel Shell App)
set(VARCEL_LAYER_FOLDERS_Core core)
set(VARCEL_LAYER_FOLDERS_Engine engine)
set(VARCEL_LAYER_FOLDERS_Panel panel)
set(VARCEL_LAYER_FOLDERS_Shell shell)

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
