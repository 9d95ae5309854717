/*
 * Implements the query builder's text helpers on 8-bit strings, changing case for ASCII letters
 * only. The quoting functions come in pairs. QuoteWith doubles a same-character quote and Unquote
 * undoes that. QualifierDot finds the last unquoted dot for ExtractQualifier and ExtractName.
 * EncodePascalString puts text with control characters on one line, and DecodePascalString reads
 * it back. HitTestPolyline tests a point against line segments: exactly for horizontal and
 * vertical segments, and through SegmentManhattanDistance for slanted ones.
 */
#include "querybuilder/QBStringUtils.h"

#include <algorithm>
#include <cstdlib>

namespace orv::qb {

std::string UpperCase(std::string_view s) {
    std::string result(s);
    for (char& ch : result)
        ch = AsciiUpper(ch);
    return result;
}

std::string LowerCase(std::string_view s) {
    std::string result(s);
    for (char& ch : result)
        ch = AsciiLower(ch);
    return result;
}

int CompareText(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Both sides are compared in capitals as unsigned bytes, so letters order without regard
        // to case and bytes from 0x80 up sort after ASCII.
        const auto ca = static_cast<unsigned char>(AsciiUpper(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // A proper prefix sorts first: "AB" comes before "abc".
    return a.size() < b.size() ? -1 : 1;
}

bool StartsWithText(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

std::string Trim(std::string_view s) {
    size_t first = 0;
    size_t last = s.size();
    // Every byte up to and including space counts as blank, control characters among them.
    while (first < last && static_cast<unsigned char>(s[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ')
        --last;
    return std::string(s.substr(first, last - first));
}

std::string QuoteWith(std::string_view s, char open, char close) {
    std::string result;
    result.reserve(s.size() + 2);
    result += open;
    // Example: a'b quoted with ' on both sides gives 'a''b'. With different open and close
    // characters, such as brackets, nothing inside is escaped.
    if (open == close) {
        for (char ch : s) {
            result += ch;
            if (ch == open)
                result += ch;
        }
    } else {
        result += s;
    }
    result += close;
    return result;
}

std::string QuoteIfNotQuoted(std::string_view s, char open, char close) {
    // Text that already starts with open and ends with close is returned as it stands, even if its
    // inner quotes are not doubled.
    if (!s.empty() && s.front() == open && s.back() == close)
        return std::string(s);
    return QuoteWith(s, open, close);
}

std::string Unquote(std::string_view s, char open, char close) {
    if (s.size() < 2 || s.front() != open)
        return std::string(s);
    // Example: 'a''b'x gives a'b; whatever follows the closing quote is dropped, and without a
    // closing quote the text runs to the end.
    if (open == close) {
        // Inner text runs to the first quote that is not doubled.
        std::string result;
        size_t i = 1;
        while (i < s.size()) {
            if (s[i] == open) {
                if (i + 1 < s.size() && s[i + 1] == open) {
                    result += open;
                    i += 2;
                    continue;
                }
                break;
            }
            result += s[i++];
        }
        return result;
    }
    // With distinct quotes only the outer pair is removed; a missing close leaves s untouched.
    if (s.back() == close)
        return std::string(s.substr(1, s.size() - 2));
    return std::string(s);
}

namespace {

// Index of the last dot outside quotes, or npos.
size_t QualifierDot(std::string_view s, char open, char close) {
    // Scans from the end, and nesting counts quotes that are still open backwards. With one quote
    // character it toggles. Example: in S."T.X" the dot inside the quotes is passed over and index
    // 1 is returned.
    int nesting = 0;
    for (size_t i = s.size(); i-- > 0;) {
        const char ch = s[i];
        if (open == close && ch == open) {
            nesting = nesting == 0 ? 1 : 0;
        } else if (ch == close) {
            ++nesting;
        } else if (ch == open) {
            if (nesting > 0)
                --nesting;
        } else if (ch == '.' && nesting == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

} // namespace

std::string ExtractQualifier(std::string_view s, char open, char close) {
    const size_t dot = QualifierDot(s, open, close);
    // Without a dot the qualifier is empty, and ExtractName returns the whole of s.
    return dot == std::string_view::npos ? std::string() : std::string(s.substr(0, dot));
}

std::string ExtractName(std::string_view s, char open, char close) {
    const size_t dot = QualifierDot(s, open, close);
    return dot == std::string_view::npos ? std::string(s) : std::string(s.substr(dot + 1));
}

int PosCase(std::string_view sub, std::string_view s, bool caseSensitive) {
    if (caseSensitive) {
        const size_t at = s.find(sub);
        // Converts the 0-based find result to 1-based, so 0 can mean absent.
        return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
    }
    const std::string upperSub = UpperCase(sub);
    const std::string upperS = UpperCase(s);
    const size_t at = upperS.find(upperSub);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

bool HasOperatorChar(std::string_view s) {
    if (Trim(s).empty())
        return false;
    // Any of these characters counts wherever it appears in s.
    return s.find_first_of("*+,-/|") != std::string_view::npos;
}

void UpperCaseList(std::vector<std::string>& list) {
    for (std::string& entry : list)
        entry = UpperCase(entry);
}

// Example with q ' and sep #: a, CR, LF, b is quoted to 'a CR LF b', then the control run closes
// the literal, adds #13#10 and reopens it, giving ''a'#13#10'b'' after the outer wrap.
std::string EncodePascalString(std::string_view s, char q, char sep) {
    const std::string quoted = QuoteWith(s, q, q);
    std::string body;
    body.reserve(quoted.size() + 8);
    bool inControlRun = false;
    for (char ch : quoted) {
        const auto code = static_cast<unsigned char>(ch);
        // Each run of control characters closes the literal once, and the next printable character
        // reopens it.
        if (code < 32) {
            if (!inControlRun)
                body += q;
            inControlRun = true;
            body += sep;
            body += std::to_string(code);
        } else {
            if (inControlRun)
                body += q;
            inControlRun = false;
            body += ch;
        }
    }
    std::string result;
    result.reserve(body.size() + 2);
    result += q;
    result += body;
    result += q;
    return result;
}

std::string DecodePascalString(std::string_view s, char q, char sep) {
    // Drops the outer pair that EncodePascalString adds; after that, quoted runs and sep codes
    // alternate.
    if (s.size() >= 2 && s.front() == q && s.back() == q)
        s = s.substr(1, s.size() - 2);
    std::string result;
    result.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const char ch = s[i];
        if (ch == q) {
            ++i;
            while (i < s.size()) {
                if (s[i] == q) {
                    if (i + 1 < s.size() && s[i + 1] == q) {
                        result += q;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                result += s[i++];
            }
        } else if (ch == sep) {
            ++i;
            size_t codeEnd = i;
            // A code ends at the next sep or quote, so #13#10 yields two codes.
            while (codeEnd < s.size() && s[codeEnd] != sep && s[codeEnd] != q)
                ++codeEnd;
            const std::string_view code = s.substr(i, codeEnd - i);
            // A code that is not a number of one character is skipped.
            bool digits = !code.empty() && code.size() <= 3;
            for (char c : code)
                digits = digits && c >= '0' && c <= '9';
            if (digits) {
                const int value = std::atoi(std::string(code).c_str());
                // A three-digit code above 255, such as #300, passes the digit test but adds
                // nothing.
                if (value < 256)
                    result += static_cast<char>(value);
            }
            i = codeEnd;
        } else {
            // Characters outside quotes and codes are kept as they are.
            result += ch;
            ++i;
        }
    }
    return result;
}

namespace {

// Smallest |dx| + |dy| between p and the segment a-b, found by bisection along the longer
// axis: the distance is convex along the segment, so the search follows its slope.
long long SegmentManhattanDistance(TQBPoint a, TQBPoint b, TQBPoint p) {
    // Works in long long, so differences of int coordinates cannot overflow.
    const long long dx = static_cast<long long>(b.X) - a.X;
    const long long dy = static_cast<long long>(b.Y) - a.Y;
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    const long long steps = alongX ? std::llabs(dx) : std::llabs(dy);
    auto distanceAt = [&](long long step) {
        // Point at step units along the longer axis, the other axis interpolated.
        long long x;
        long long y;
        if (alongX) {
            x = a.X + (dx >= 0 ? step : -step);
            // The shorter axis is dy * step / steps, rounded half away from zero. Example: from
            // (0, 0) to (10, 3), step 5 gives y = (15 + 5) / 10 = 2.
            y = a.Y + (steps == 0 ? 0 : (dy * step + (dy >= 0 ? steps / 2 : -steps / 2)) / steps);
        } else {
            y = a.Y + (dy >= 0 ? step : -step);
            x = a.X + (steps == 0 ? 0 : (dx * step + (dx >= 0 ? steps / 2 : -steps / 2)) / steps);
        }
        return std::llabs(x - p.X) + std::llabs(y - p.Y);
    };
    long long low = 0;
    long long high = steps;
    while (low < high) {
        const long long mid = low + (high - low) / 2;
        // If the next step is no closer, the minimum lies at mid or before it; otherwise it lies
        // after mid.
        if (distanceAt(mid) <= distanceAt(mid + 1))
            high = mid;
        else
            low = mid + 1;
    }
    return distanceAt(low);
}

} // namespace

int HitTestPolyline(const std::vector<TQBPoint>& points, TQBPoint point, int tolerance) {
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const TQBPoint a = points[i];
        const TQBPoint b = points[i + 1];
        bool hit;
        // Vertical segment: the point must lie within the segment's Y span and at most tolerance
        // away in X; the ends get no extra tolerance along the segment.
        if (a.X == b.X) {
            hit = point.Y >= std::min(a.Y, b.Y) && point.Y <= std::max(a.Y, b.Y) &&
                  std::abs(point.X - a.X) <= tolerance;
        } else if (a.Y == b.Y) {
            hit = point.X >= std::min(a.X, b.X) && point.X <= std::max(a.X, b.X) &&
                  std::abs(point.Y - a.Y) <= tolerance;
        } else {
            // Slanted segments use the Manhattan distance, so the area that counts as a hit is a
            // diamond around each point rather than a circle.
            hit = SegmentManhattanDistance(a, b, point) <= tolerance;
        }
        // The first matching segment wins, so overlapping segments report the lower index.
        if (hit)
            return static_cast<int>(i);
    }
    // Fewer than two points form no segment and give -1.
    return -1;
}

} // namespace orv::qb
