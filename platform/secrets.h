// Passwords in a form that only this user can read back: AES-GCM under a random key, which is kept in the settings
// folder in a file that nobody else may read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Base64 text. Nothing when the key can neither be read nor created.
std::optional<std::string> ProtectSecret(std::string_view secret);

// Nothing for a text that ProtectSecret did not make under this key.
std::optional<std::string> UnprotectSecret(std::string_view text);

} // namespace platform
