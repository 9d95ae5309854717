/*
 * Turns a display format pattern into a spreadsheet number format string. ExcelNumberFormat splits
 * the pattern into at most three sections and converts each with ConvertSection. ConvertSection
 * reads a section twice: first to count the integer placeholders and detect grouping, then to
 * write the digit codes, the decimal point and the exponent through a TSectionWriter. That writer
 * gathers runs of literal characters into one quoted run and escapes double quotes.
 */
#include "cube/export/ExcelNumberFormat.h"

#include "pivot/TPivotDisplayFormat.h"

#include <vector>

namespace orv::cube {

namespace {

// Characters the spreadsheet shows as they stand outside quotes.
bool IsPlainLiteral(char c) {
    return std::string_view("$-+/():!^&'~{}<>= ").find(c) != std::string_view::npos;
}

class TSectionWriter {
public:
    // Example: Literal("kg $") writes "kg" $; the quote is opened at k and closed by the space.
    void Literal(std::string_view text) {
        for (char c : text) {
            if (IsPlainLiteral(c)) {
                CloseQuote();
                out_ += c;
            } else if (c == '"') {
                CloseQuote();
                out_ += "\\\"";
            } else {
                if (!quoted_)
                    out_ += '"';
                quoted_ = true;
                out_ += c;
            }
        }
    }
    void Code(std::string_view code) {
        CloseQuote();
        out_ += code;
    }
    std::string Finish() {
        CloseQuote();
        return std::move(out_);
    }

private:
    // quoted_ persists between calls, so literal pieces from several calls share one quoted run
    // until a code or a plain character closes it.
    void CloseQuote() {
        if (quoted_)
            out_ += '"';
        quoted_ = false;
    }
    std::string out_;
    bool quoted_ = false;
};

std::string ConvertSection(std::string_view text) {
    // First pass: the integer placeholders and whether grouping is on, as the display format
    // reads them (a "," anywhere before the decimal point turns grouping on).
    int integerPlaces = 0;
    bool grouping = false;
    {
        bool point = false, exponent = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            // Quoted text and escaped characters are skipped so that their digits and commas are
            // not counted; a quote with no partner runs to the end.
            if (c == '"' || c == '\'') {
                const auto close = text.find(c, i + 1);
                i = close == std::string_view::npos ? text.size() : close;
            } else if (c == '\\') {
                ++i;
            } else if ((c == '0' || c == '#') && !point && !exponent) {
                ++integerPlaces;
            } else if (c == ',' && !point && !exponent) {
                grouping = true;
            } else if (c == '.' && !exponent) {
                point = true;
            } else if ((c == 'E' || c == 'e') && i + 1 < text.size() &&
                       (text[i + 1] == '+' || text[i + 1] == '-')) {
                exponent = true;
            }
        }
    }
    TSectionWriter out;
    bool point = false, exponent = false;
    int integerSeen = 0;
    // The grouping comma must stand between digit placeholders. Example: ",.00" has no integer
    // place and becomes #,##0.00, ",0" becomes #,0, and "0000," becomes 0,000 through the comma
    // added after the first placeholder.
    if (grouping && integerPlaces < 2)
        out.Code(integerPlaces == 0 ? "#,##0" : "#,");
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const auto close = text.find(c, i + 1);
            const auto stop = close == std::string_view::npos ? text.size() : close;
            out.Literal(text.substr(i + 1, stop - i - 1));
            i = stop;
        } else if (c == '\\' && i + 1 < text.size()) {
            out.Literal(text.substr(++i, 1));
        } else if ((c == '0' || c == '#') && !exponent) {
            out.Code(std::string_view(&c, 1));
            if (!point && ++integerSeen == 1 && grouping && integerPlaces >= 2)
                out.Code(",");
        } else if (c == ',' && !point && !exponent) {
            // grouping, placed above
        } else if (c == '.' && !point && !exponent) {
            // A second point falls through to Literal and is shown as text.
            point = true;
            out.Code(".");
        } else if ((c == 'E' || c == 'e') && i + 1 < text.size() &&
                   (text[i + 1] == '+' || text[i + 1] == '-') && !exponent) {
            // Example: "0.00E+000" gives E+000; "0.0e-" with no zeros after the sign gives E-0,
            // since at least one digit is written and the letter is always upper case.
            exponent = true;
            std::string code = "E";
            code += text[++i];
            int digits = 0;
            while (i + 1 < text.size() && text[i + 1] == '0') {
                ++digits;
                ++i;
            }
            code.append(static_cast<std::size_t>(std::max(1, digits)), '0');
            out.Code(code);
        } else {
            out.Literal(std::string_view(&c, 1));
        }
    }
    return out.Finish();
}

} // namespace

// Sections beyond the third are dropped. Example: sections 0.00 and an empty second give
// 0.00;-0.00, and an empty third adds nothing.
std::string ExcelNumberFormat(std::string_view pattern) {
    if (pattern.empty())
        return "General";
    auto sections = pivot::SplitDisplayFormatSections(pattern);
    if (sections.size() > 3)
        sections.resize(3);
    if (sections[0].empty())
        return "General";
    const std::string first = ConvertSection(sections[0]);
    std::string result = first;
    if (sections.size() >= 2) {
        result += ';';
        result += sections[1].empty() ? "-" + first : ConvertSection(sections[1]);
    }
    if (sections.size() >= 3 && !sections[2].empty()) {
        result += ';';
        result += ConvertSection(sections[2]);
    }
    return result;
}

} // namespace orv::cube
