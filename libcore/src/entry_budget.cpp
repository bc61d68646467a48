/*
 * Keeps running totals for one profile, entries in one and JSON values in the other, and answers
 * an empty string while they are within bounds.
 */
#include "entry_budget.h"

#include "text.h"

#include <vector>

namespace core {

std::string EntryBudget::countEntry() {
    if (++count_ > kMaxEntries) return "the profile has more than " + groupedNumber(kMaxEntries) + " " + entries_;
    return {};
}

// Walks the tree with its own stack, so deep nesting cannot exhaust the call stack. Containers
// count too: {"a":[1,2]} adds 4.
std::string EntryBudget::countValues(const nlohmann::ordered_json& outbound) {
    std::vector<const nlohmann::ordered_json*> pending{&outbound};
    while (!pending.empty()) {
        const nlohmann::ordered_json* value = pending.back();
        pending.pop_back();
        ++values_;
        if (value->is_structured()) {
            for (const auto& child : *value) pending.push_back(&child);
        }
    }
    if (values_ > kMaxOutboundValues) return "the " + entries_ + " of the profile hold more than " + groupedNumber(kMaxOutboundValues) + " values";
    return {};
}

}  // namespace core
