/*
 * Converts text between UTF-8 and UTF-16 one code point at a time: Next decodes UTF-8 for
 * PutUtf16, and joined surrogate pairs go out through PutUtf8. Malformed input does not stop a
 * conversion; it leaves U+FFFD in the output and decoding goes on. The two Put functions check
 * nothing, so lone surrogates must be replaced before the call. Utf16Appender keeps state between
 * calls, so a run of units that may end on a high surrogate needs a closing Flush.
 */
#include "engine/text/Utf16.h"

namespace engine::text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHigh(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void PutUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void PutUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // U+1F600 leaves 0xF600 here: the top ten bits give D83D and the low ten give DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

// Decodes one code point at `i`, moving past it; malformed input gives U+FFFD for one byte.
char32_t Next(std::string_view s, std::size_t& i) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits tell how many continuation bytes follow: 110 means one, 1110 two,
    // 11110 three.
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    if (extra == 0) {
        ++i;
        return b;
    }
    // Only one byte is skipped, so E2 82 at the end of a text gives U+FFFD twice: 82 is then read
    // as a stray byte.
    if (extra < 0 || i + extra >= s.size()) { // a stray or cut-off sequence
        ++i;
        return kReplacement;
    }
    char32_t c = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cb = static_cast<unsigned char>(s[i + k]);
        if ((cb & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (cb & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are not characters.
    static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (c < kMin[extra] || c > 0x10FFFF || IsHigh(c) || IsLow(c)) {
        ++i;
        return kReplacement;
    }
    i += extra + 1;
    return c;
}

} // namespace

std::u16string ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for the whole result: no byte yields more than one unit, and four-byte sequences
    // yield two.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();)
        PutUtf16(out, Next(utf8, i));
    return out;
}

std::string ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t u = utf16[i];
        if (IsHigh(u) && i + 1 < utf16.size() && IsLow(utf16[i + 1])) {
            PutUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else {
            PutUtf8(out, IsHigh(u) || IsLow(u) ? kReplacement : u);
        }
    }
    return out;
}

std::size_t CountCharacters(std::string_view utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80;
    return n;
}

void PopCharacter(std::string& utf8) {
    while (!utf8.empty()) {
        unsigned char c = static_cast<unsigned char>(utf8.back());
        utf8.pop_back();
        // Continuation bytes come off first; the lead or ASCII byte ends the character.
        if ((c & 0xC0) != 0x80) break;
    }
}

void Utf16Appender::Append(std::string& utf8, char16_t unit) {
    if (high_ && IsLow(unit)) {
        PutUtf8(utf8, 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00));
        high_ = 0;
        return;
    }
    // A high surrogate still held here cannot be completed by this unit, so it goes out as U+FFFD
    // first, which keeps the order.
    Flush(utf8);
    if (IsHigh(unit)) {
        high_ = unit;
        return;
    }
    PutUtf8(utf8, IsLow(unit) ? kReplacement : unit);
}

void Utf16Appender::Flush(std::string& utf8) {
    if (!high_) return;
    PutUtf8(utf8, kReplacement);
    high_ = 0;
}

} // namespace engine::text
