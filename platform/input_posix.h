// Standard input's own buffer (input_posix.cpp), as the terminal's line mode meets it.
#pragma once

namespace platform::posix {

// A new span of line input begins. An end of input typed at the terminal (Ctrl+D on an empty
// line) ended the span before it only, so standard input is read again; a pipe or a file that
// ended has nothing more to give and stays ended.
void resume_after_typed_end();

}  // namespace platform::posix
