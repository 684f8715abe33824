// Base64 (RFC 4648) as the formats carry it: LDIF's values, vCard's ENCODING=b, mail's encoded
// words. One decoder, each format saying what else its text may hold.
#pragma once

#include <string>
#include <string_view>

// Appends the bytes of text to out. Characters in passed (white space, say) are passed over;
// padding ("=") ends the data, and only more padding and passed characters may follow it. False
// for any other character.
bool decode_base64(std::string_view text, std::string& out, std::string_view passed = {});

// Appends the bytes of text to out, passing over every character that is no base64 digit (white
// space, padding, whatever else a damaged value holds).
void decode_base64_leniently(std::string_view text, std::string& out);
