#include "formats/entry/base64.h"

namespace {

int digit_of(char ch) {
    if (ch >= 'A' && ch <= 'Z') {
        return ch - 'A';
    }
    if (ch >= 'a' && ch <= 'z') {
        return ch - 'a' + 26;
    }
    if (ch >= '0' && ch <= '9') {
        return ch - '0' + 52;
    }
    if (ch == '+') {
        return 62;
    }
    return ch == '/' ? 63 : -1;
}

// Six bits a digit, a byte out whenever eight are there.
class Bits {
  public:
    explicit Bits(std::string& out) : out_(out) {}
    void add(int digit) {
        bits_ = ((bits_ << 6) | static_cast<unsigned>(digit)) & 0xFFFFFF;
        count_ += 6;
        if (count_ >= 8) {
            count_ -= 8;
            out_ += static_cast<char>((bits_ >> count_) & 0xFF);
        }
    }

  private:
    std::string& out_;
    unsigned bits_ = 0;
    int count_ = 0;
};

}  // namespace

bool decode_base64(std::string_view text, std::string& out, std::string_view passed) {
    Bits bits(out);
    bool padded = false;
    for (const char ch : text) {
        if (passed.find(ch) != std::string_view::npos) {
            continue;
        }
        if (ch == '=') {
            padded = true;
            continue;
        }
        const int digit = digit_of(ch);
        if (digit < 0 || padded) {
            return false;
        }
        bits.add(digit);
    }
    return true;
}

void decode_base64_leniently(std::string_view text, std::string& out) {
    Bits bits(out);
    for (const char ch : text) {
        const int digit = digit_of(ch);
        if (digit >= 0) {
            bits.add(digit);
        }
    }
}
