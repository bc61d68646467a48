// The members the user selected in selector groups, kept in "selected.json" in the working
// directory so that the next start of the same profile begins with them (the real core
// keeps them in its cache file). The file belongs to one profile, the last one in which a
// member was selected; it is read defensively (size, nesting and member count bounded, a
// wrong shape ignored) and written atomically, mode 0600.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace core {

constexpr const char* kSelectionFile = "selected.json";
constexpr size_t kMaxSelectionFileBytes = 1 << 20;
constexpr size_t kMaxSelections = 1000;  // groups on record

struct Selections {
    std::string profile;                       // the configuration path they belong to
    std::map<std::string, std::string> chosen;  // group tag -> member tag
};

// What the file of `workingDir` holds; empty selections when it is missing. `problem` is set
// when the file exists but cannot be used ("is not valid JSON", ...).
Selections readSelections(const std::string& workingDir, std::string& problem);
// "" or why the file cannot be written.
std::string writeSelections(const std::string& workingDir, const Selections& selections);

}  // namespace core
