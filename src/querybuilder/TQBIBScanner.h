#pragma once

#include "querybuilder/TQBSQLScanner.h"

namespace orv::qb {

enum TQBSQLDialect { qibDialect1 = 0, qibDialect3 = 1 };

// Scanner of the InterBase/Firebird flavour. Unquoted names are read in capitals, as the
// server reads them. In dialect 3 the double quote encloses names that keep their case; in
// dialect 1 it encloses strings and names are never quoted.
class TQBIBScanner : public TQBSQLScanner {
public:
    TQBIBScanner();

    TQBSQLDialect Dialect() const { return FDialect; }
    void SetDialect(TQBSQLDialect dialect) {
        FDialect = dialect;
        InvalidateCharClasses();
    }

    bool IsAlpha(char ch) const override;
    bool IsIdentChar(char ch) const override;
    bool IsQuote(char ch) const override;
    bool IsIdentQuote(char ch) const override;
    bool QuoteAliases() const override { return true; }
    bool QuoteIdentifiers() const override { return FDialect == qibDialect3; }
    std::string StripIdentQuotes(std::string_view s) const override;
    std::string RequoteDottedIdentifier(std::string_view s, bool inQuote) const override;
    bool NeedsQuoting(std::string_view s) const override;
    std::string QuoteName(std::string_view s) const override;
    std::string QuoteNamePart(std::string_view s) const override;

    std::string DefaultKeywordsText() const override;
    std::string DefaultFunctionsText() const override;
    std::string DefaultArithmeticText() const override { return "+,-,*,/,||"; }
    void SetDefaultBooleanTexts() override;

private:
    TQBSQLDialect FDialect = qibDialect3;
};

} // namespace orv::qb
