#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace orv::fb {

enum class TFbType {
    fbtChar,     // CHAR(n)
    fbtVarChar,  // VARCHAR(n)
    fbtSmallInt, // 16-bit, possibly scaled (NUMERIC/DECIMAL)
    fbtInteger,  // 32-bit, possibly scaled
    fbtBigInt,   // 64-bit, possibly scaled
    fbtFloat,
    fbtDouble,
    fbtDate,
    fbtTime,
    fbtTimestamp,
    fbtBlob,
    fbtBoolean,
    fbtOther,
};

// Description of one result column or one statement parameter.
struct TFbColumn {
    std::string name;     // the output name (alias when the SELECT gives one)
    std::string field;    // the underlying column name, if any
    std::string relation; // the underlying table or view, if any
    TFbType type = TFbType::fbtOther;
    int subType = 0; // blob sub-type: 1 = text
    int size = 0;    // characters for text, bytes otherwise
    int scale = 0;   // 0 or negative: number of decimals of a scaled integer
    int charset = 0; // Firebird character set id; 1 = OCTETS (binary)
    bool nullable = true;

    bool IsText() const { return type == TFbType::fbtChar || type == TFbType::fbtVarChar; }
    bool IsBinary() const {
        return (IsText() && charset == 1) || (type == TFbType::fbtBlob && subType != 1);
    }
};

// A date, a time of day or both; fraction in units of 1/10000 second, as Firebird keeps it.
struct TFbTimestamp {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, fraction = 0;
    friend bool operator==(const TFbTimestamp&, const TFbTimestamp&) = default;
};

// Scaled integer: value * 10^scale (scale <= 0).
struct TFbScaled {
    std::int64_t value = 0;
    int scale = 0;
    double ToDouble() const;
    std::string ToString() const; // exact, "." as decimal point
    friend bool operator==(const TFbScaled&, const TFbScaled&) = default;
};

// One value read from or bound to a statement; text is UTF-8 (binary values stay raw bytes).
using TFbValue =
    std::variant<std::monostate, std::string, std::int64_t, double, bool, TFbTimestamp, TFbScaled>;

} // namespace orv::fb
