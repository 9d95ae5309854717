/*
 * Checks how each Firebird column type comes through a cube load: the memtable field type, its
 * size, its text form, the raw value stored in the column and the default display format.
 * SetUpTestSuite builds one database and loads it once into a document that the whole suite
 * shares. Every test reads that document, so no test may change it or rely on where another test
 * left the cursor. The row with K=1 holds extreme or exact values; the row with K=2 sets only K
 * and leaves every other column NULL.
 */
#include "CubeTestSupport.h"
#include "TTempDir.h"
#include "cube/TCubeDocument.h"
#include "memtable/TmtbValueText.h"

#include <gtest/gtest.h>

namespace orv::cube {
namespace {

using memtable::TmtbFieldType;

// One column of every Firebird type, a row of values and a row of NULLs, loaded into a cube.
class CubeTypeMappingTest : public ::testing::Test {
protected:
    // This runs once per suite. The temporary folder and the document stay alive until
    // TearDownTestSuite, so the load cost is paid once for all tests.
    static void SetUpTestSuite() {
        dir = new orv::test::TTempDir("orvalon-cube-types");
        const std::string path = dir->File("types.fdb");
        test::CreateSourceDatabase(
            path,
            "CREATE TABLE T (K INTEGER, C_SMALLINT SMALLINT, C_INTEGER INTEGER, "
            "C_BIGINT BIGINT, C_NUM_S NUMERIC(4,2), C_NUM_I NUMERIC(9,3), "
            "C_NUM_B NUMERIC(18,4), C_DEC DECIMAL(4,1), C_FLOAT FLOAT, "
            "C_DOUBLE DOUBLE PRECISION, C_DATE DATE, C_TIME TIME, C_TIMESTAMP TIMESTAMP, "
            "C_CHAR CHAR(5), C_VARCHAR VARCHAR(20), C_MEMO BLOB SUB_TYPE TEXT, "
            "C_BLOB BLOB SUB_TYPE BINARY, C_BOOLEAN BOOLEAN, "
            "C_OCTETS CHAR(3) CHARACTER SET OCTETS, C_VAROCTETS VARCHAR(4) CHARACTER SET OCTETS);"
            "INSERT INTO T VALUES (1, -32768, 2147483647, -9223372036854775808, -0.05, "
            "123456.789, 12345678901234.5678, -999.9, 1.5, 0.1, '2007-03-05', '23:59:59.9990', "
            "'2007-03-05 13:45:30.1234', 'ab', 'café', 'a long text, café', x'DEAD00BEEF', "
            "TRUE, x'010203', x'FF00');"
            "INSERT INTO T (K) VALUES (2);");
        // The document is allocated here and freed in TearDownTestSuite, which also removes the
        // folder that holds the database file.
        document = new TCubeDocument;
        const TCubeLoadSummary summary = document->LoadCube(
            test::Job("SELECT * FROM T ORDER BY K", {test::Source(1, path, "A")}));
        // The streamed message is evaluated only when the assertion fails, that is when errors has
        // at least one entry, so errors[0] is never read on an empty vector.
        ASSERT_TRUE(summary.errors.empty()) << summary.errors[0].message;
    }
    static void TearDownTestSuite() {
        delete document;
        delete dir;
    }

    // The row of values is the last row of the table (the reverse of the fetch order).
    static memtable::TmtbField& ValueOf(const char* column) {
        // Last positions the shared cursor on the value row before the field is looked up; NullOf
        // does the same with First for the NULL row.
        auto& table = document->mtbMemTableMain();
        table.Last();
        return table.FieldByName(column);
    }
    static memtable::TmtbField& NullOf(const char* column) {
        auto& table = document->mtbMemTableMain();
        table.First();
        return table.FieldByName(column);
    }

    // The members are static because SetUpTestSuite and the static accessors have no test object
    // to hold them.
    static orv::test::TTempDir* dir;
    static TCubeDocument* document;
};

orv::test::TTempDir* CubeTypeMappingTest::dir = nullptr;
TCubeDocument* CubeTypeMappingTest::document = nullptr;

// Size is 0 for types without a length. For FMTBcd it is the scale (NUMERIC(4,2) gives 2), and for
// character and octet types it is the declared length.
struct TMapped {
    const char* column;
    TmtbFieldType type;
    int size;
    std::string text; // the value as the table's text form gives it
};

// DOUBLE and FLOAT both map to ftFloat. CHAR keeps its padding ("ab" becomes five characters).
// Times lose their milliseconds in the text form, and dates read day/month/year. The binary values
// are built with an explicit length because they contain a zero byte.
TEST_F(CubeTypeMappingTest, EveryTypeHasItsColumnTypeAndExactValueAndNull) {
    const std::vector<TMapped> cases = {
        {"C_SMALLINT", TmtbFieldType::ftSmallint, 0, "-32768"},
        {"C_INTEGER", TmtbFieldType::ftInteger, 0, "2147483647"},
        {"C_BIGINT", TmtbFieldType::ftLargeint, 0, "-9223372036854775808"},
        {"C_NUM_S", TmtbFieldType::ftFMTBcd, 2, "-0.05"},
        {"C_NUM_I", TmtbFieldType::ftFMTBcd, 3, "123456.789"},
        {"C_NUM_B", TmtbFieldType::ftFMTBcd, 4, "12345678901234.5678"},
        {"C_DEC", TmtbFieldType::ftFMTBcd, 1, "-999.9"},
        {"C_FLOAT", TmtbFieldType::ftFloat, 0, "1.5"},
        {"C_DOUBLE", TmtbFieldType::ftFloat, 0, "0.1"},
        {"C_DATE", TmtbFieldType::ftDate, 0, "05/03/2007"},
        {"C_TIME", TmtbFieldType::ftTime, 0, "23:59:59"},
        {"C_TIMESTAMP", TmtbFieldType::ftDateTime, 0, "05/03/2007 13:45:30"},
        {"C_CHAR", TmtbFieldType::ftFixedChar, 5, "ab   "},
        {"C_VARCHAR", TmtbFieldType::ftString, 20, "café"},
        {"C_MEMO", TmtbFieldType::ftMemo, 0, "a long text, café"},
        {"C_BLOB", TmtbFieldType::ftBlob, 0, std::string("\xDE\xAD\x00\xBE\xEF", 5)},
        {"C_BOOLEAN", TmtbFieldType::ftBoolean, 0, "True"},
        {"C_OCTETS", TmtbFieldType::ftBytes, 3, "\x01\x02\x03"},
        {"C_VAROCTETS", TmtbFieldType::ftVarBytes, 4, std::string("\xFF\x00", 2)},
    };
    // Each case checks its value row and the NULL row; streaming the column name tells which case
    // failed.
    for (const TMapped& c : cases) {
        memtable::TmtbField& value = ValueOf(c.column);
        EXPECT_EQ(value.DataType(), c.type) << c.column;
        EXPECT_EQ(value.Size(), c.size) << c.column;
        EXPECT_EQ(value.AsString(), c.text) << c.column;
        EXPECT_TRUE(NullOf(c.column).IsNull()) << c.column;
    }
}

// Index 1 in the raw column arrays is the value row. NUMERIC(18,4) keeps 12345678901234.5678 as
// the integer 123456789012345678 with scale 4. A timestamp is days times kMsPerDay plus the
// milliseconds of the day, and its fraction .1234 becomes 123 ms.
TEST_F(CubeTypeMappingTest, ScaledIntegersKeepEveryDigitAndTimesTheirMilliseconds) {
    auto& table = document->mtbMemTableMain();
    const auto decimal = table.Column(table.FieldByName("C_NUM_B").Index());
    ASSERT_EQ(decimal.decimalScale, 4);
    // More digits than a double holds: the mantissa itself, not a rounded double.
    EXPECT_EQ(decimal.int64s[1], 123456789012345678LL);

    // DaysFromCivil gives the same day number that the DATE column stores as int32, so one value
    // checks both the date and the day part of the timestamp.
    const int day = memtable::valuetext::DaysFromCivil(2007, 3, 5);
    const auto timestamp = table.Column(table.FieldByName("C_TIMESTAMP").Index());
    EXPECT_EQ(timestamp.int64s[1],
              int64_t(day) * memtable::kMsPerDay + ((13 * 60 + 45) * 60 + 30) * 1000 + 123);
    const auto time = table.Column(table.FieldByName("C_TIME").Index());
    // (23*60+59)*60+59 = 86399 seconds, so 23:59:59.999 is stored as 86399999 ms.
    EXPECT_EQ(time.int32s[1], ((23 * 60 + 59) * 60 + 59) * 1000 + 999);
    const auto date = table.Column(table.FieldByName("C_DATE").Index());
    EXPECT_EQ(date.int32s[1], day);
}

// INTEGER gets a grouping format, and NUMERIC and DOUBLE get a decimal one. BIGINT and VARCHAR get
// an empty format, which means the text form is used as it is.
TEST_F(CubeTypeMappingTest, DefaultFormatsFollowTheColumnTypes) {
    const auto& definition = document->Definition();
    EXPECT_EQ(definition.FindField("C_INTEGER")->displayFormat, "#0,0;-#0,0; ");
    EXPECT_EQ(definition.FindField("C_NUM_B")->displayFormat, "#0,0.00##;-#0,0.00##; ");
    EXPECT_EQ(definition.FindField("C_DOUBLE")->displayFormat, "#0,0.00##;-#0,0.00##; ");
    EXPECT_EQ(definition.FindField("C_BIGINT")->displayFormat, "");
    EXPECT_EQ(definition.FindField("C_VARCHAR")->displayFormat, "");
}

} // namespace
} // namespace orv::cube
