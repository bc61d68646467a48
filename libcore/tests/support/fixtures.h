// Shared helpers of the core's tests: temporary folders, files, option sets and
// configurations.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace fixtures {

using ojson = nlohmann::ordered_json;

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
bool exists(const std::string& path);

// A complete option set as the client sends it.
ojson options(int mixedPort, const std::string& testUrl = "http://127.0.0.1:9/generate_204");

// A core configuration with the given outbounds followed by direct, block and dns-out.
ojson config(const ojson& outbounds);
ojson socksOutbound(const std::string& tag, int port, const std::string& user = {}, const std::string& password = {});

int threadCount();

}  // namespace fixtures
