// The eleven C functions. Each copies its arguments, does its work (or what the test
// script forces), traces the call when asked and answers a buffer that stays valid
// until the next call of the same function on the same thread.
#include "core_api.h"

#include "core.h"
#include "test_hooks.h"
#include "text.h"

#include <exception>
#include <string>

namespace {

using core::Core;
using nlohmann::ordered_json;

// Constructing a std::string from a null pointer is undefined, so null becomes an empty string.
std::string text(const char* s) { return s == nullptr ? std::string() : std::string(s); }

// The common path of the exported functions. A forced answer from the script replaces the work
// entirely, so the core is not touched by that call. The command is part of the script lookup, and
// functions without one pass -1. argPort is the port the caller supplied, if any, for the scripted
// posts.
template <typename Work>
std::string run(const char* function, int command, const ordered_json& args, Work&& work, int64_t argPort = 0) {
    std::string answer;
    core::hooks::ScriptedCall scripted = core::hooks::lookup(function, command);
    if (scripted.forceAnswer) {
        answer = scripted.answer;
    } else {
        // No exception may leave through the C functions, whose callers cannot catch it; it
        // becomes the answer text instead.
        try {
            answer = work();
        } catch (const std::exception& e) {
            answer = std::string("internal error: ") + e.what();
        } catch (...) {
            answer = "internal error";
        }
    }
    // Cleaned before the trace, so that the trace and the caller get the same text.
    answer = core::sanitizeUtf8(answer);
    core::hooks::trace(function, args, answer);
    // The scripted posts go out after the trace but before the function returns, so a listener may
    // see them ahead of the answer.
    core::hooks::deliver(scripted.posts, argPort);
    return answer;
}

}  // namespace

extern "C" {

void setupOnce(void* portApi) {
    // Only whether a pointer was given is traced, as an address would differ from run to run.
    const char* given = portApi == nullptr ? "null" : "api";
    run("setupOnce", -1, ordered_json::array({given}), [&] {
        Core::instance().setupOnce(portApi);
        return std::string();
    });
}

const char* setup(const char* baseDir, const char* workingDir, const char* tempDir, long long statusPort,
                  unsigned char debug) {
    // Static storage keeps the bytes behind c_str() alive after the return; a plain local would
    // leave the caller a dangling pointer. The next assignment may free the old buffer, so text
    // that is needed longer must be copied.
    static thread_local std::string answer;
    std::string base = text(baseDir), working = text(workingDir), temp = text(tempDir);
    // The debug flag appears in the trace but is not passed to the core.
    answer = run("setup", -1, ordered_json::array({base, working, temp, statusPort, debug}),
                 [&] { return Core::instance().setup(base, working, temp, statusPort); });
    return answer.c_str();
}

const char* parse(const char* configPath, const char* tempPath, unsigned char debug) {
    static thread_local std::string answer;
    std::string path = text(configPath), temp = text(tempPath);
    answer = run("parse", -1, ordered_json::array({path, temp, debug}), [&] { return Core::instance().parse(path, temp); });
    return answer.c_str();
}

const char* changeConfigOptions(const char* optionsJson) {
    static thread_local std::string answer;
    core::ParsedJson options = core::parseOptionSet(text(optionsJson));  // read once, for the check and the trace
    // The masked copy is built only while tracing; otherwise the argument list stays empty and the
    // work is saved.
    ordered_json args = core::hooks::tracing() ? ordered_json::array({core::hooks::maskedOptions(options)}) : ordered_json::array();
    answer = run("changeConfigOptions", -1, args, [&] { return Core::instance().changeOptions(options); });
    return answer.c_str();
}

const char* start(const char* configPath, unsigned char disableMemoryLimit) {
    static thread_local std::string answer;
    std::string path = text(configPath);
    // disableMemoryLimit is recorded in the trace and has no effect on the start; restart treats
    // it the same way.
    answer = run("start", -1, ordered_json::array({path, disableMemoryLimit}), [&] { return Core::instance().start(path); });
    return answer.c_str();
}

const char* stop(void) {
    static thread_local std::string answer;
    answer = run("stop", -1, ordered_json::array(), [&] { return Core::instance().stop(); });
    return answer.c_str();
}

const char* restart(const char* configPath, unsigned char disableMemoryLimit) {
    static thread_local std::string answer;
    std::string path = text(configPath);
    answer = run("restart", -1, ordered_json::array({path, disableMemoryLimit}), [&] { return Core::instance().restart(path); });
    return answer.c_str();
}

const char* startCommandClient(int command, long long port) {
    static thread_local std::string answer;
    // The port is passed twice: inside the lambda for the real client, and as argPort so that
    // scripted posts can reach the same listener when the answer is forced.
    answer = run("startCommandClient", command, ordered_json::array({command, port}),
                 [&] { return Core::instance().startCommandClient(command, port); }, port);
    return answer.c_str();
}

const char* stopCommandClient(int command) {
    static thread_local std::string answer;
    answer = run("stopCommandClient", command, ordered_json::array({command}),
                 [&] { return Core::instance().stopCommandClient(command); });
    return answer.c_str();
}

const char* selectOutbound(const char* groupTag, const char* outboundTag) {
    static thread_local std::string answer;
    std::string group = text(groupTag), outbound = text(outboundTag);
    answer = run("selectOutbound", -1, ordered_json::array({group, outbound}),
                 [&] { return Core::instance().selectOutbound(group, outbound); });
    return answer.c_str();
}

const char* urlTest(const char* groupTag) {
    static thread_local std::string answer;
    std::string group = text(groupTag);
    answer = run("urlTest", -1, ordered_json::array({group}), [&] { return Core::instance().urlTest(group); });
    return answer.c_str();
}

}  // extern "C"
