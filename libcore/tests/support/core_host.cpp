// Runs the core in a process of its own under a given open-file limit, so that a test's
// clients and servers do not share the limit:
//   core_host <working dir> <mixed port> <soft limit> <hard limit> [configuration file]
// Prints "started" once the core runs (or the status that ended the start), then serves
// until its standard input closes, stops the core and exits.
#include "core_api.h"
#include "support/fixtures.h"
#include "support/port_harness.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) return 2;
    std::string dir = argv[1];
    int mixedPort = std::atoi(argv[2]);
    rlimit limit{static_cast<rlim_t>(std::atol(argv[3])), static_cast<rlim_t>(std::atol(argv[4]))};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        std::printf("setrlimit failed\n");
        return 3;
    }
    int64_t status = harness_open_port();
    setupOnce(const_cast<CorePortApi*>(harness_api()));
    if (std::string(setup(dir.c_str(), dir.c_str(), "/tmp", status, 0)) != "") return 4;
    changeConfigOptions(fixtures::options(mixedPort).dump().c_str());
    std::string config = argc == 6 ? argv[5] : dir + "/configs.json";
    if (argc == 5) fixtures::writeFile(config, fixtures::config(fixtures::ojson::array()).dump());
    start(config.c_str(), 0);
    std::string last;
    while (char* text = harness_next(status, 5000)) {
        last = text;
        std::free(text);
        if (last != "{\"status\":\"Starting\"}") break;
    }
    std::printf("%s\n", last == "{\"status\":\"Started\"}" ? "started" : last.c_str());
    std::fflush(stdout);
    char c;
    while (read(STDIN_FILENO, &c, 1) > 0) {
    }
    stop();
    if (char* text = harness_next(status, 5000)) std::free(text);  // Stopping
    if (char* text = harness_next(status, 5000)) std::free(text);  // Stopped
    return 0;
}
