/*
 * Converts between UTF-8, the program's internal text, and ISO 8859-1, and answers questions about
 * UTF-8 text. DecodeUtf8 is the single strict decoder, shared by validation and by the UTF-8 to
 * Latin-1 direction. It rejects truncated, overlong, surrogate and out-of-range sequences. The
 * counting helpers look only at whether each byte is a continuation byte, so they need no decoding
 * at all.
 */
#include "text/TextEncoding.h"

namespace orv::text {

namespace {

// A byte of the form 10xxxxxx can only continue a multi-byte sequence.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Length of the UTF-8 sequence starting at s[i] and its code point, or 0 when malformed.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The sequence length comes from the lead byte's high bits: 0xxxxxxx gives 1, 110xxxxx gives
    // 2, 1110xxxx gives 3 and 11110xxx gives 4. A stray continuation byte or a byte from 0xF8 up
    // gives 0.
    std::size_t len = b0 < 0x80           ? 1
                      : (b0 >> 5) == 0x6  ? 2
                      : (b0 >> 4) == 0xE  ? 3
                      : (b0 >> 3) == 0x1E ? 4
                                          : 0;
    if (len == 0 || i + len > s.size())
        return 0;
    cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
        if (!IsContinuationByte(s[i + k]))
            return 0;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    const bool overlong =
        (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    // A shortest-form check is needed because, for example, C0 80 decodes to U+0000, which is
    // below 0x80 for a 2-byte form, and is therefore rejected.
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8(text, i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

void AppendLatin1AsUtf8(std::string& out, std::string_view latin1) {
    for (const char c : latin1) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else {
            // A Latin-1 byte from 0x80 up becomes two bytes. For example, 0xE9 becomes C3 A9,
            // because 0xC0 | (0xE9 >> 6) = 0xC3 and 0x80 | (0xE9 & 0x3F) = 0xA9.
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
}

std::string Latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    AppendLatin1AsUtf8(out, latin1);
    return out;
}

std::string Utf8ToLatin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8(utf8, i, cp);
        if (len == 0) {
            // A byte that starts no valid sequence is copied unchanged and treated as one Latin-1
            // character. Decoding then resumes at the very next byte.
            out.push_back(utf8[i]);
            ++i;
            continue;
        }
        out.push_back(cp <= 0xFF ? static_cast<char>(cp) : '?');
        i += len;
    }
    return out;
}

std::size_t CodePointCount(std::string_view text) {
    std::size_t count = 0;
    // Counts every byte that is not a continuation byte, so "é" (C3 A9) counts as 1.
    for (const char c : text)
        count += !IsContinuationByte(c);
    return count;
}

std::size_t Utf8PrefixBytes(std::string_view text, std::size_t maxCodePoints) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsContinuationByte(text[i]))
            continue;
        // Returns the offset of the lead byte of the code point after the first maxCodePoints
        // ones. For "aéb" (61 C3 A9 62) with a limit of 2, this is 3.
        if (seen == maxCodePoints)
            return i;
        ++seen;
    }
    return text.size();
}

} // namespace orv::text
