#pragma once

namespace orv::qb {

// The InterBase ROWS clause: ROWS n [TO m] [BY k] [PERCENT] [WITH TIES].
struct TQBIBOptions {
    bool Percent = false;
    bool WithTies = false;
    int Rows = 0;
    int RowsBy = 0;
    int RowsTo = 0;

    void Reset() { *this = TQBIBOptions{}; }
    void Assign(const TQBIBOptions& source) { *this = source; }
    bool operator==(const TQBIBOptions&) const = default;
};

// The Firebird FIRST n SKIP m clause.
struct TQBFBOptions {
    int FirstCount = 0;
    int SkipCount = 0;

    void Reset() { *this = TQBFBOptions{}; }
    void Assign(const TQBFBOptions& source) { *this = source; }
    bool operator==(const TQBFBOptions&) const = default;
};

} // namespace orv::qb
