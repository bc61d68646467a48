// Base64 as subscriptions use it: standard or URL-safe alphabet, padding optional,
// white space and line breaks anywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace core {

std::optional<std::string> decodeBase64(std::string_view text);
std::string encodeBase64(std::string_view bytes);

}  // namespace core
