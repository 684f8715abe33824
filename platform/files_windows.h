// What the Windows files of the file layer share.
#pragma once

#include <windows.h>

#include <string>

#include "platform/files.h"

namespace platform::windows {

// The code page of the reasons in FileResult: 852 for the address book, UTF-8 for the tool.
extern unsigned int message_code_page;

// A file name (UTF-8; ASCII names are that too) as the system's wide characters.
std::wstring wide(const char* name);

// The system's message for an error code, in message_code_page.
std::string system_message(DWORD code);

// The failure of step on path, with the system's message for code.
FileResult windows_failure(FileStep step, const char* path, DWORD code);

}  // namespace platform::windows
