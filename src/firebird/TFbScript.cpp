#include "firebird/TFbScript.h"

#include "firebird/FbApi.h"
#include "firebird/TFbAttachment.h"
#include "firebird/TFbTransaction.h"
#include "text/TextEncoding.h"

#include <algorithm>
#include <cctype>

namespace orv::fb {

namespace {

bool IsBlank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) ==
                      std::toupper(static_cast<unsigned char>(b));
           });
}

// "SET TERM ^ ;" (with the current terminator at its end) gives "^".
bool ParseSetTerm(std::string_view statement, std::string& newTerm) {
    std::string s = Trim(statement);
    if (!StartsWithNoCase(s, "SET"))
        return false;
    // SET and TERM must each be followed by whitespace, so SETTERM ^ and SET TERMINATOR ^ both
    // give false. The new terminator is the next run of non-space characters.
    std::size_t i = 3;
    if (i >= s.size() || !std::isspace(static_cast<unsigned char>(s[i])))
        return false;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    if (!StartsWithNoCase(s.substr(i), "TERM"))
        return false;
    i += 4;
    if (i >= s.size() || !std::isspace(static_cast<unsigned char>(s[i])))
        return false;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    std::size_t j = i;
    while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j])))
        ++j;
    newTerm = s.substr(i, j - i);
    return !newTerm.empty();
}

} // namespace

std::vector<std::string> SplitScript(std::string_view script) {
    std::vector<std::string> out;
    std::string term = ";";
    std::size_t start = 0;
    std::size_t i = 0;
    // The statement runs from start up to end and excludes the terminator. SET TERM lines are cut
    // at the old terminator: SET TERM ^ ; is cut at ';', which leaves SET TERM ^ and makes ^ the
    // new terminator. SET TERM ; ^ is then cut at '^' and gives ';' back. Comments stay in the
    // emitted text.
    auto emit = [&](std::size_t end) {
        const std::string_view statement = script.substr(start, end - start);
        std::string newTerm;
        if (ParseSetTerm(statement, newTerm))
            term = newTerm;
        else if (!IsBlank(statement))
            out.push_back(Trim(statement));
    };
    while (i < script.size()) {
        const char c = script[i];
        // A doubled quote, as in 'it''s', is read as two literals back to back, which gives the
        // same skip. An unclosed quote swallows the rest of the script.
        if (c == '\'' || c == '"') {
            const std::size_t close = script.find(c, i + 1);
            i = close == std::string_view::npos ? script.size() : close + 1;
            continue;
        }
        if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            const std::size_t eol = script.find('\n', i);
            i = eol == std::string_view::npos ? script.size() : eol + 1;
            continue;
        }
        if (c == '/' && i + 1 < script.size() && script[i + 1] == '*') {
            const std::size_t close = script.find("*/", i + 2);
            i = close == std::string_view::npos ? script.size() : close + 2;
            continue;
        }
        if (script.compare(i, term.size(), term) == 0) {
            emit(i);
            i += term.size();
            start = i;
            continue;
        }
        ++i;
    }
    // Text after the last terminator becomes a final statement unless it is blank.
    emit(script.size());
    return out;
}

void ExecuteScript(TFbTransaction& transaction, std::string_view script) {
    TFbAttachment& att = transaction.Attachment();
    for (const std::string& statement : SplitScript(script)) {
        const std::string latin1 = text::Utf8ToLatin1(statement);
        // First: it raises when the attachment is not connected, before its handle is used.
        Firebird::ITransaction* transactionHandle = transaction.Handle();
        detail::Call([&](Firebird::ThrowStatusWrapper* st) {
            att.Handle()->execute(st, transactionHandle, static_cast<unsigned>(latin1.size()),
                                  latin1.c_str(), static_cast<unsigned>(att.Dialect()), nullptr,
                                  nullptr, nullptr, nullptr);
        });
    }
}

} // namespace orv::fb
