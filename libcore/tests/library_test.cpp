// The built libcore.so as the client opens it: exactly the eleven functions, no work
// at load time.
#include "core_api.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(SharedLibrary, ExportsTheElevenFunctionsAndNothingElse) {
    int threads = fixtures::threadCount();
    void* lib = dlopen(VARCEL_CORE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    EXPECT_EQ(fixtures::threadCount(), threads);
    for (const char* name : {"setupOnce", "setup", "parse", "changeConfigOptions", "start", "stop", "restart",
                             "startCommandClient", "stopCommandClient", "selectOutbound", "urlTest"}) {
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    }
    for (const char* internal : {"_ZN4core4Core8instanceEv", "_ZN4core12decodeBase64ESt17basic_string_viewIcSt11char_traitsIcEE"})
        EXPECT_EQ(dlsym(lib, internal), nullptr) << internal;

    // Opened only for parse: it answers without any set-up and starts no thread.
    fixtures::TempDir dir;
    fixtures::writeFile(dir.file("in.tmp"), "socks5://u:p@127.0.0.1:1080#S\n");
    auto parseFn = reinterpret_cast<CoreParseFn>(dlsym(lib, "parse"));
    EXPECT_STREQ(parseFn(dir.file("out.json").c_str(), dir.file("in.tmp").c_str(), 0), "");
    auto startFn = reinterpret_cast<CoreStartFn>(dlsym(lib, "start"));
    EXPECT_STREQ(startFn(dir.file("out.json").c_str(), 0), "the core is not set up: call setup first");
    EXPECT_EQ(fixtures::threadCount(), threads);
    dlclose(lib);
}

}  // namespace
