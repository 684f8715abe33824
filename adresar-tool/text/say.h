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

// The one rule of Czech number agreement: the form for 1, for 2 to 4, or for 0 and 5 on (21
// and 22 too: "21 položek"). Of a word that agrees with a count, a verb too ("přibyla",
// "přibyly", "přibylo"); text/counts.h has the tool's phrases built on it.
std::string_view plural(long n, std::string_view one, std::string_view few, std::string_view many);

// The count and the noun agreeing with it: "1 položka", "3 položky", "7 položek".
std::string counted(long n, std::string_view one, std::string_view few, std::string_view many);
