#pragma once
// Labels keep their text in UTF-8; some game texts are typed one 16-bit text unit at a time.
// These helpers convert between the two and append units so that a text never holds half a
// character.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::text {

/// UTF-8 to 16-bit units; a malformed sequence becomes U+FFFD.
std::u16string ToUtf16(std::string_view utf8);
/// 16-bit units to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view utf16);
/// Code points in a UTF-8 text (continuation bytes are not counted).
std::size_t CountCharacters(std::string_view utf8);
/// Drops the last character of a UTF-8 text (nothing when empty).
void PopCharacter(std::string& utf8);

/// Appends 16-bit units to a UTF-8 text one at a time. A high surrogate is held back until its
/// low half arrives, so the text never holds half a character.
class Utf16Appender {
public:
    void Append(std::string& utf8, char16_t unit);
    /// True while a high surrogate waits for its pair.
    bool Holding() const { return high_ != 0; }
    /// Writes a held high surrogate that never got its pair (as U+FFFD) and forgets it.
    void Flush(std::string& utf8);

private:
    char16_t high_ = 0;
};

} // namespace engine::text
