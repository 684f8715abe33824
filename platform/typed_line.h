// What a terminal in its line mode hands over of a typed line, as text. The line discipline
// passes the bytes of keys without a character (the arrows, Home, Delete, the function keys,
// Esc) on as they were sent, escape sequences among the letters: none of them is text, and none
// is stored in a field. Left and Right do not move in that line either; their sequences are
// dropped, not taken as editing the line.
//
// The filter is fed the bytes of the line in the order they arrive, in as many pieces as they
// come, and decodes a sequence with the key decoder, so that a key is dropped whole and the
// letters after it stay. An Esc that begins no sequence is dropped alone: Esc followed by a
// letter (as Alt with the letter sends it too) leaves the letter. A key of the keypad that
// gives a character in its application mode gives that character. Every other byte passes
// unchanged, the line break and bytes above 127 (of a character in any character set) included.
#pragma once

#include <string>
#include <string_view>

#include "platform/key_decoder.h"

namespace platform {

class TypedLineFilter {
  public:
    // Appends the text of bytes to text. A sequence cut off at the end of bytes is completed by
    // the next call.
    void take(std::string_view bytes, std::string& text);
    // The input has ended: a sequence begun is dropped, and the next byte starts afresh.
    void end();

  private:
    void take_byte(unsigned char byte, std::string& text);

    KeyDecoder decoder_;  // bytes above 127 are single codes to it: it never groups characters
};

}  // namespace platform
