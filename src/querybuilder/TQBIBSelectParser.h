#pragma once

#include "querybuilder/TQBIBOptions.h"
#include "querybuilder/TQBIBScanner.h"
#include "querybuilder/TQBSelectParser.h"

namespace orv::qb {

enum TQBIBSQLServer { qssDontCare = 0, qssInterBase = 1, qssFireBird = 2 };

// SELECT parser of the InterBase/Firebird flavour: Firebird's FIRST/SKIP after SELECT,
// InterBase's trailing ROWS clause, CONTAINING and STARTING WITH, and name comparison by
// dialect (exact in dialect 3, ignoring case in dialect 1).
class TQBIBSelectParser : public TQBSelectParser {
public:
    TQBIBSelectParser();

    TQBIBSQLServer Server() const { return FServer; }
    void SetServer(TQBIBSQLServer server);
    // Changes made through the references are not told; the setters tell them.
    TQBIBOptions& IBOptions() { return FIBOptions; }
    const TQBIBOptions& IBOptions() const { return FIBOptions; }
    void SetIBOptions(const TQBIBOptions& options);
    TQBFBOptions& FBOptions() { return FFBOptions; }
    const TQBFBOptions& FBOptions() const { return FFBOptions; }
    void SetFBOptions(const TQBFBOptions& options);

    // The scanner's dialect; dialect 1 when the scanner is not of this flavour.
    TQBSQLDialect Dialect() const;
    void SetDialect(TQBSQLDialect dialect);

    std::string GetSQL() override;
    void Clear() override;
    bool CaseSensitive() const override;
    void SetCaseSensitive(bool) override {}
    // The flavour cannot tell a procedure without arguments from a table by its text.
    bool WritesEmptyProcedureArguments() const override { return false; }

    // "FIRST n SKIP m " or "".
    std::string FirstSkipText() const;
    // "ROWS n TO m BY k PERCENT WITH TIES" or "".
    std::string RowsText() const;

protected:
    std::unique_ptr<TQBSQLScanner> CreateScanner() override;
    void FillOperators() override;
    void ParseDistinct() override;
    void ParseExtra() override;

private:
    // Reads the integer after a clause word; false (and psError) when there is none.
    bool ReadClauseInteger(int& value);

    // The scanner this parser created; names are compared on every look-up, so the dialect
    // is read through it without a cast.
    TQBIBScanner* FIBScanner = nullptr;
    TQBIBSQLServer FServer = qssDontCare;
    TQBIBOptions FIBOptions;
    TQBFBOptions FFBOptions;
};

} // namespace orv::qb
