// The page's UTF-8 decoding: the program's text, as bytes, to the whole
// characters the page's cells hold.
#ifndef PADDLEBALL_PLATFORM_WEB_UTF8_H
#define PADDLEBALL_PLATFORM_WEB_UTF8_H

#include <string>
#include <string_view>

namespace page {

// UTF-8 to whole characters, byte by byte, so that a character split between
// two writes is still one. A byte that cannot be part of a character is
// shown as U+FFFD.
class Utf8Decoder {
public:
    void decode(std::string_view bytes, std::u32string& out) {
        for (unsigned char byte : bytes) {
            if (left_ > 0 && (byte & 0xC0) == 0x80) {
                code_ = (code_ << 6) | (byte & 0x3F);
                if (--left_ == 0) {
                    const bool valid = code_ >= smallest_ && code_ <= 0x10FFFF &&
                                       (code_ < 0xD800 || code_ > 0xDFFF);
                    out += valid ? static_cast<char32_t>(code_) : kReplacement;
                }
                continue;
            }
            if (left_ > 0) {
                out += kReplacement;  // a character cut short
                left_ = 0;
            }
            if (byte < 0x80) {
                out += static_cast<char32_t>(byte);
            } else if ((byte & 0xE0) == 0xC0) {
                start(byte & 0x1F, 1, 0x80);
            } else if ((byte & 0xF0) == 0xE0) {
                start(byte & 0x0F, 2, 0x800);
            } else if ((byte & 0xF8) == 0xF0) {
                start(byte & 0x07, 3, 0x10000);
            } else {
                out += kReplacement;
            }
        }
    }

private:
    static constexpr char32_t kReplacement = 0xFFFD;
    void start(unsigned code, int left, unsigned smallest) {
        code_ = code;
        left_ = left;
        smallest_ = smallest;
    }
    unsigned code_ = 0, smallest_ = 0;
    int left_ = 0;
};

}  // namespace page

#endif
