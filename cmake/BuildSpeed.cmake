# What keeps a clean build and a one-file rebuild fast. Nothing here changes what is built.

# Headers that most of the app's units include, heavy to parse and never edited here.
set(VARCEL_PCH_APP
  <chrono> <functional> <map> <memory> <optional> <stdexcept> <string> <unordered_map>
  <variant> <vector>
  <QByteArray> <QDateTime> <QHash> <QJSEngine> <QList> <QObject> <QPointer> <QString>
  <QStringList> <QTimer> <QUrl> <QVariant> <QQmlEngine> <QtQml/qqmlregistration.h>
  <QNetworkAccessManager> <QNetworkReply>
  <QCoroTask> <QCoroSignal> <QCoroTimer> <QCoroNetworkReply>
  <nlohmann/json.hpp> <tl/expected.hpp>)

# The same for the tests, which add the test frameworks and the view classes they drive.
set(VARCEL_PCH_TESTS ${VARCEL_PCH_APP}
  <QFile> <QDir> <QTemporaryDir> <QSignalSpy> <QTest> <QQuickItem> <QQuickView>
  <QQmlComponent> <QCoreApplication> <gtest/gtest.h> <gmock/gmock.h>)

# The development core is plain C++: its units share the JSON library and the standard headers.
set(VARCEL_PCH_CORE
  <algorithm> <atomic> <chrono> <cstdint> <functional> <map> <memory> <mutex> <optional>
  <string> <string_view> <thread> <unordered_map> <vector> <nlohmann/json.hpp>)

# mold, then lld, links the large test binary and the app library in a fraction of ld's time.
option(VARCEL_FAST_LINKER "Link with mold or lld when available" ON)
if(VARCEL_FAST_LINKER AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  find_program(VARCEL_MOLD mold)
  find_program(VARCEL_LLD ld.lld)
  if(VARCEL_MOLD)
    add_link_options(-fuse-ld=mold)
  elseif(VARCEL_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Code that only the tests, benchmarks and the local panel run keeps line tables for backtraces
# and gdb, without the full debug information (a third of its compile time and most of its
# link time). The client, its app library and the core keep the build type's full -g.
function(varcel_test_code)
  foreach(target IN LISTS ARGN)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-g1>)
    endif()
  endforeach()
endfunction()

# The test binaries' own code (fixtures, assertions, fakes' glue) is compiled for debugging
# rather than speed: -Og takes about 40% less compile time than -O2 there. The code under test
# keeps the build type's optimisation; benchmarks and the local panel keep it too, since they
# time or serve what is measured.
function(varcel_test_binary)
  varcel_test_code(${ARGN})
  foreach(target IN LISTS ARGN)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Og>)
    endif()
  endforeach()
endfunction()

# Clean builds (CI, a first scripts/run) compile the large targets in batches of sources, which
# parses each header and instantiates each template once per batch instead of once per file.
# Turn it off in a build folder where you rebuild one file at a time:
#   cmake -B build -DVARCEL_UNITY_BUILD=OFF
option(VARCEL_UNITY_BUILD "Compile the app, its tests and the core in batches" ON)
function(varcel_unity_build target batch_size)
  if(VARCEL_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch_size})
    # A file's own types in an unnamed namespace look like a header's to GCC inside a batch.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()
