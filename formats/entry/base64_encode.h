// Base64 (RFC 4648) written: LDIF's values that are not plain text.
#pragma once

#include <string>
#include <string_view>

// The bytes as base64, padded, on one line.
std::string base64_encoded(std::string_view bytes);
