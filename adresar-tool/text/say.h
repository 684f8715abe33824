// What the companion tool says: text for people on standard output, messages on standard
// error, both in the locale's character set. The tool's own texts are UTF-8.
#pragma once

#include <string>
#include <string_view>

// Appends text for people to standard output (buffered; see finish_output).
void say(std::string_view utf8);

// Writes what say() holds; false, with the failure reported, when standard output fails.
bool finish_output();

// A message on standard error, on a line of its own: "adresar-tool: " and the text.
void tell(std::string_view utf8);
// A warning: "adresar-tool: varování: " and the text.
void warn(std::string_view utf8);

// The Czech plural of a count: one, two to four, five and more ("1 položka", "3 položky",
// "7 položek").
std::string counted(long n, std::string_view one, std::string_view few, std::string_view many);
