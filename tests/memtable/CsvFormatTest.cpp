/*
 * Tests the CSV stream format of the memory table. On save it writes a definitions block, a header
 * row and record lines, and on load it parses these back into fields, index definitions and
 * records. Each test either builds a table with AddFieldDef, Open, Append and Post, or writes a
 * file by hand into the fixture's temporary directory, then checks file bytes with ReadFile or
 * table contents with Dump. A parameterised suite checks the encoding of each type, and the other
 * tests cover tolerant reading, the table state left after errors, flags and limits, batched
 * saving and multi-threaded parsing, each compared against a plain single-threaded result.
 */
#include "TestTables.h"
#include "memtable/TmtbErrors.h"
#include "memtable/TnbmtMemTableCSVStreamFormat.h"

#include <gtest/gtest.h>
#include <numeric>
#include <optional>

namespace orv::memtable::test {
namespace {

using enum TmtbFieldType;

// Ends every line, the last one included, with CR LF, the terminator the format writes; an empty
// list gives an empty string.
std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (const auto line : lines) {
        out.append(line);
        out += "\r\n";
    }
    return out;
}

// The expected start of a saved layout table: a version line, one definition line per field, the
// index block, then the header row. Each line is quoted as a whole, so the quotes inside it are
// doubled, and the header row ends with a trailing comma. Both the byte comparison and the
// header-only load test use it.
const std::string kLayoutDefinitions = Lines({
    R"("@@FILE VERSION@@","251")",
    R"("@@TABLEDEF START@@")",
    R"("FieldName=String,255,""FieldName"","""",255,Data,""""")",
    R"("Visible=Boolean,0,""Visible"","""",5,Data,""""")",
    R"("Area=SmallInt,0,""Area"","""",10,Data,""""")",
    R"("AreaIndex=SmallInt,0,""AreaIndex"","""",10,Data,""""")",
    R"("Width=Integer,0,""Width"","""",10,Data,""""")",
    R"("Caption=String,255,""Caption"","""",255,Data,""""")",
    R"("SummaryType=String,50,""SummaryType"","""",50,Data,""""")",
    R"("DisplayFormat=String,255,""DisplayFormat"","""",255,Data,""""")",
    R"("@@INDEXDEF START@@")",
    R"("mtbMemTableFieldDefIndexPrimary=""FieldName"",""mtbMemTableFieldDefIndexPrimary"",UNIQ")",
    R"("@@INDEXDEF END@@")",
    R"("@@TABLEDEF END@@")",
    R"("FieldName","Visible","Area","AreaIndex","Width","Caption","SummaryType","DisplayFormat",)",
});

// A null format leaves DisplayFormat null, while "" stores empty text; the save test expects these
// two to be written differently. AreaIndex is always 0 and Caption repeats the name.
void AddLayoutRow(TnbmtMemTable& t, const char* name, bool visible, int area, int width,
                  const char* summary, const char* format) {
    t.Append();
    t.FieldByName("FieldName").SetAsString(name);
    t.FieldByName("Visible").SetAsBoolean(visible);
    t.FieldByName("Area").SetAsInteger(area);
    t.FieldByName("AreaIndex").SetAsInteger(0);
    t.FieldByName("Width").SetAsInteger(width);
    t.FieldByName("Caption").SetAsString(name);
    t.FieldByName("SummaryType").SetAsString(summary);
    if (format)
        t.FieldByName("DisplayFormat").SetAsString(format);
    t.Post();
}

// Each test gets a fresh format, so a change to SaveFlags, LoadFlags or Threads made in one test
// does not reach the next.
class CsvFormatTest : public ::testing::Test {
protected:
    TTempDir dir;
    TnbmtMemTableCSVStreamFormat format;
};

TEST_F(CsvFormatTest, LayoutTableIsWrittenByteForByteAndReadsBack) {
    TnbmtMemTable layout("mtbMemTableFieldDef");
    DeclareLayoutTable(layout);
    layout.Open();
    AddLayoutRow(layout, "Region", true, 1, 100, "Sum", nullptr);
    AddLayoutRow(layout, "Year", false, 0, 60, "Count", "");
    AddLayoutRow(layout, "Amount", true, 3, 80, "Sum", "#0,0.00");
    const std::string path = dir.File("layout.ovc");
    layout.SaveThroughFormat(path, &format);

    // Rows come in FieldName order; a null is an empty column, an empty text two quotes.
    EXPECT_EQ(ReadFile(path),
              kLayoutDefinitions + Lines({
                                       R"("Amount","True","3","0","80","Amount","Sum","#0,0.00",)",
                                       R"("Region","True","1","0","100","Region","Sum",,)",
                                       R"("Year","False","0","0","60","Year","Count","",)",
                                   }));

    TnbmtMemTable loaded;
    loaded.LoadThroughFormat(path, &format);
    ASSERT_EQ(loaded.FieldCount(), 8);
    EXPECT_EQ(loaded.Field(5).DisplayName(), "Caption");
    EXPECT_EQ(loaded.Field(5).DisplayWidth(), 255);
    EXPECT_EQ(loaded.Field(1).DisplayWidth(), 5);
    // After loading, the index keeps its name, its field list and the UNIQ option.
    ASSERT_EQ(loaded.IndexDefs().size(), 1u);
    EXPECT_EQ(loaded.IndexDefs()[0].name, "mtbMemTableFieldDefIndexPrimary");
    EXPECT_EQ(loaded.IndexDefs()[0].fields, "FieldName");
    EXPECT_EQ(loaded.IndexDefs()[0].options, TmtbIndexOptions(ixUnique)); // no longer primary
    EXPECT_EQ(Dump(loaded), "Amount|True|3|0|80|Amount|Sum|#0,0.00\n"
                            "Region|True|1|0|100|Region|Sum|<null>\n"
                            "Year|False|0|0|60|Year|Count|\n");
    EXPECT_TRUE(loaded.FieldByName("DisplayFormat").IsNull() == false);

    // Written again, the file is the same bytes.
    loaded.SetIndexName("mtbMemTableFieldDefIndexPrimary");
    const std::string copy = dir.File("copy.ovc");
    loaded.SaveThroughFormat(copy, &format);
    EXPECT_EQ(ReadFile(copy), ReadFile(path));
}

TEST_F(CsvFormatTest, CubeColumnDefinitionLines) {
    TnbmtMemTable cube;
    cube.AddFieldDef("Amount", ftFloat);
    cube.AddFieldDef("DataBaseAlias", ftString, 25);
    cube.AddFieldDef("QueryName", ftString, 50);
    cube.Open();
    cube.Field(0).Required = true;
    cube.Field(0).ReadOnly = true;
    cube.Field(0).Visible = false;
    cube.Field(0).DisplayLabel = "Sum \"net\"";
    cube.Field(0).DefaultExpression = "0";
    const std::string path = dir.File("cube.ovq");
    cube.SaveThroughFormat(path, &format);
    const std::string text = ReadFile(path);
    // A definition line holds the name, type and size, the doubly quoted label, an empty quoted
    // item, the display width, any flags, Data, and the quoted default expression; for a string
    // field the display width equals its size, here 25.
    EXPECT_NE(text.find("\r\n\"DataBaseAlias=String,25,\"\"DataBaseAlias\"\",\"\"\"\",25,Data,"
                        "\"\"\"\"\"\r\n"),
              std::string::npos);
    // The label's quote is doubled once inside the quoted label and once more when the whole line
    // is quoted, so each original quote becomes four; REQ, RO and INV stand for Required, ReadOnly
    // and Visible=false, and a Float field gets display width 10.
    EXPECT_NE(text.find("\"Amount=Float,0,\"\"Sum \"\"\"\"net\"\"\"\"\"\",\"\"\"\",10,REQ,RO,INV,"
                        "Data,\"\"0\"\"\"\r\n"),
              std::string::npos);

    TnbmtMemTable loaded;
    loaded.LoadThroughFormat(path, &format);
    const TmtbField& amount = loaded.FieldByName("Amount");
    EXPECT_EQ(amount.DisplayName(), "Sum \"net\"");
    EXPECT_TRUE(amount.Required);
    EXPECT_TRUE(amount.ReadOnly);
    EXPECT_FALSE(amount.Visible);
    EXPECT_EQ(amount.DefaultExpression, "0");
    EXPECT_EQ(loaded.FieldByName("QueryName").Size(), 50);
}

// One row per stored type: a value, how it is written, and what it reads back as.
struct TRoundTrip {
    // Also becomes the test-name suffix through the instantiation's name lambda, so it must be a
    // valid gtest name made of letters, digits and underscores.
    const char* name;
    TmtbFieldType type;
    // For text types this is the maximum length kept, as the CutToSize case shows; it is 0 for the
    // fixed-width types.
    int size;
    TmtbVariant value;
    const char* written;                 // the column as it appears in the record line
    std::optional<std::string> readBack; // AsString after loading; nullopt: null
};

class CsvRoundTripTest : public ::testing::TestWithParam<TRoundTrip> {};

// The Tail column after V makes the record line end in ,"end", CR LF. Comparing only the file's
// tail checks V's column exactly, including an empty column for null, without depending on the
// definitions above it.
TEST_P(CsvRoundTripTest, WritesAndReadsBack) {
    const TRoundTrip& c = GetParam();
    TTempDir dir;
    TnbmtMemTableCSVStreamFormat format;
    TnbmtMemTable table;
    table.AddFieldDef("V", c.type, c.size);
    table.AddFieldDef("Tail", ftString, 5);
    table.Open();
    table.Append();
    table.Field(0).SetAsVariant(c.value);
    table.Field(1).SetAsString("end");
    table.Post();
    const std::string path = dir.File("t.ovq");
    table.SaveThroughFormat(path, &format);
    const std::string text = ReadFile(path);
    // For the Null case this is just ,"end", CR LF, so a null value is written as nothing before
    // the comma.
    const std::string expectedLine = std::string(c.written) + ",\"end\",\r\n";
    ASSERT_GE(text.size(), expectedLine.size());
    EXPECT_EQ(text.substr(text.size() - expectedLine.size()), expectedLine);

    TnbmtMemTable loaded;
    loaded.LoadThroughFormat(path, &format);
    ASSERT_EQ(loaded.RecordCount(), 1);
    // The column's type is rebuilt from the definitions block, not from the value.
    EXPECT_EQ(loaded.Field(0).DataType(), c.type);
    if (!c.readBack) {
        EXPECT_TRUE(loaded.Field(0).IsNull());
    } else {
        EXPECT_FALSE(loaded.Field(0).IsNull());
        EXPECT_EQ(loaded.Field(0).AsString(), *c.readBack);
    }
    EXPECT_EQ(loaded.Field(1).AsString(), "end");
}

TmtbVariant Ms(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    int64_t days;
    {
        // 5 March 2007 is day 39146 of the day count.
        const int a = (14 - mo) / 12, yy = y + 4800 - a, mm = mo + 12 * a - 3;
        // Julian day number formula. For 2007-03-05: a=0, yy=6807, mm=0,
        // jdn=5+0+2484555+1701-68+17-32045=2454165, and subtracting 2415019 gives 39146.
        const int64_t jdn =
            d + (153 * mm + 2) / 5 + 365 * int64_t(yy) + yy / 4 - yy / 100 + yy / 400 - 32045;
        days = jdn - 2415019; // Julian day of 30 Dec 1899
    }
    // Ms(1899,12,30,...) gives day 0, leaving only the time of day, which the Time case relies on;
    // the largest time part, 86399000 ms, fits in int.
    return TmtbDateTime{days * kMsPerDay + ((h * 60 + mi) * 60 + s) * 1000};
}

// Strings: null is an empty column and "" is two quotes; % is doubled, CR LF becomes %c%n, and NUL
// in a memo becomes %0. String fields are cut at their size, counted in UTF-8 characters, and at a
// NUL. Floats keep up to 15 significant digits (0.1+0.2 gives 0.3) and use an exponent when very
// small or large. LargeInt holds 2^53+1, which a double cannot. Dates are written day/month/year,
// and a DateTime at midnight drops its time.
INSTANTIATE_TEST_SUITE_P(
    StoredTypes, CsvRoundTripTest,
    ::testing::Values(
        TRoundTrip{"Null", ftString, 10, {}, "", std::nullopt},
        TRoundTrip{"EmptyText", ftString, 10, std::string(), "\"\"", ""},
        TRoundTrip{"Percent", ftString, 20, std::string("50% off"), "\"50%% off\"", "50% off"},
        TRoundTrip{"LineBreak", ftString, 20, std::string("a\r\nb"), "\"a%c%nb\"", "a\r\nb"},
        TRoundTrip{"Quote", ftString, 20, std::string("say \"hi\""), "\"say \"\"hi\"\"\"",
                   "say \"hi\""},
        TRoundTrip{"CutToSize", ftString, 3, std::string("abcdef"), "\"abc\"", "abc"},
        TRoundTrip{"CutAtNul", ftString, 10, std::string("ab\0cd", 5), "\"ab\"", "ab"},
        TRoundTrip{"Utf8CutByCharacter", ftString, 2, std::string("\xC3\xA9t\xC3\xA9"),
                   "\"\xC3\xA9t\"", "\xC3\xA9t"},
        TRoundTrip{"MemoKeepsNul", ftMemo, 0, std::string("a\0b%", 4), "\"a%0b%%\"",
                   std::string("a\0b%", 4)},
        TRoundTrip{"Bytes", ftBytes, 4, std::string("\x01\x02\xFF", 3), "\"!(P_\"",
                   std::string("\x01\x02\xFF", 3)},
        TRoundTrip{"BooleanTrue", ftBoolean, 0, true, "\"True\"", "True"},
        TRoundTrip{"BooleanFalse", ftBoolean, 0, false, "\"False\"", "False"},
        TRoundTrip{"SmallInt", ftSmallint, 0, int64_t(-32768), "\"-32768\"", "-32768"},
        TRoundTrip{"Word", ftWord, 0, int64_t(65535), "\"65535\"", "65535"},
        TRoundTrip{"Integer", ftInteger, 0, int64_t(-7), "\"-7\"", "-7"},
        TRoundTrip{"LargeInt", ftLargeint, 0, int64_t(-9007199254740993), "\"-9007199254740993\"",
                   "-9007199254740993"},
        TRoundTrip{"AutoInc", ftAutoInc, 0, int64_t(41), "\"41\"", "41"},
        TRoundTrip{"Float", ftFloat, 0, 1234.5, "\"1234.5\"", "1234.5"},
        TRoundTrip{"FloatFifteenDigits", ftFloat, 0, 0.1 + 0.2, "\"0.3\"", "0.3"},
        TRoundTrip{"FloatSmall", ftFloat, 0, 0.000001234, "\"1.234E-6\"", "1.234E-6"},
        TRoundTrip{"FloatLarge", ftFloat, 0, 1e20, "\"1E20\"", "1E20"},
        TRoundTrip{"Currency", ftCurrency, 0, -0.5, "\"-0.5\"", "-0.5"},
        TRoundTrip{"BCD", ftBCD, 4, std::string("12.3400"), "\"12.34\"", "12.34"},
        TRoundTrip{"BCDWhole", ftBCD, 2, std::string("-7"), "\"-7\"", "-7"},
        TRoundTrip{"FMTBcd", ftFMTBcd, 6, std::string("0.000001"), "\"0.000001\"", "0.000001"},
        TRoundTrip{"Date", ftDate, 0, Ms(2007, 3, 5), "\"05/03/2007\"", "05/03/2007"},
        TRoundTrip{"Time", ftTime, 0, Ms(1899, 12, 30, 7, 5, 9), "\"07:05:09\"", "07:05:09"},
        TRoundTrip{"DateTimeMidnight", ftDateTime, 0, Ms(2007, 3, 5), "\"05/03/2007\"",
                   "05/03/2007"},
        TRoundTrip{"DateTime", ftDateTime, 0, Ms(2007, 3, 5, 23, 59, 1), "\"05/03/2007 23:59:01\"",
                   "05/03/2007 23:59:01"},
        TRoundTrip{"Guid", ftGuid, 38, std::string("{01234567-89AB-CDEF-0123-456789ABCDEF}"),
                   "\"{01234567-89AB-CDEF-0123-456789ABCDEF}\"",
                   "{01234567-89AB-CDEF-0123-456789ABCDEF}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CsvFormatTest, ReadingVariantsGiveTheSameTable) {
    // Defines a String column A of size 10 and an Integer column B; every variant below must load
    // to the same three rows.
    const std::string head =
        "\"@@TABLEDEF START@@\"\r\n\"A=String,10,\"\"A\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
        "\"B=Integer,0,\"\"B\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
        "\"@@TABLEDEF END@@\"\r\n";
    // The quoted comma in "y, z" stays in the value. An empty column for B reads as null, while ""
    // for A reads as empty text.
    const std::string expected = "x|1\ny, z|<null>\n|3\n";
    struct TVariant {
        const char* name;
        std::string body;
    };
    // Covers line terminators, a missing trailing comma, blank lines, a missing final terminator,
    // unquoted values, columns matched by header name in any order, unknown header columns
    // ignored, and header names matched regardless of letter case.
    const TVariant variants[] = {
        {"CR LF", "\"A\",\"B\",\r\n\"x\",\"1\",\r\n\"y, z\",,\r\n\"\",\"3\",\r\n"},
        {"LF only", "\"A\",\"B\",\n\"x\",\"1\",\n\"y, z\",,\n\"\",\"3\",\n"},
        {"CR CR LF", "\"A\",\"B\",\r\r\n\"x\",\"1\",\r\r\n\"y, z\",,\r\r\n\"\",\"3\",\r\r\n"},
        {"blank lines, no last terminator",
         "\"A\",\"B\"\r\n\r\n\"x\",\"1\"\n\n\"y, z\",\r\n\"\",3"},
        {"unquoted values", "A,B,\r\nx,1,\r\n\"y, z\",,\r\n\"\",3,\r\n"},
        {"columns swapped", "\"B\",\"A\",\r\n\"1\",\"x\",\r\n,\"y, z\",\r\n\"3\",\"\",\r\n"},
        {"unknown column skipped",
         "\"A\",\"Other\",\"B\",\r\n\"x\",\"?\",\"1\",\r\n\"y, z\",\"?\",,\r\n"
         "\"\",,\"3\",\r\n"},
        {"header in other letter case",
         "\"a\",\"b\",\r\n\"x\",\"1\",\r\n\"y, z\",,\r\n\"\",\"3\",\r\n"},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        const std::string path = dir.File("v.ovq");
        WriteFile(path, head + v.body);
        TnbmtMemTable table;
        table.LoadThroughFormat(path, &format);
        EXPECT_EQ(Dump(table), expected);
    }
}

TEST_F(CsvFormatTest, LineSplittingRules) {
    // Quoted values run to a lone quote and eat the character after it; an unclosed quote
    // keeps the text up to its last doubled quote; a missing column stays null.
    const std::string head =
        "\"@@TABLEDEF START@@\"\r\n\"A=String,20,\"\"A\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
        "\"B=String,20,\"\"B\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
        "\"@@TABLEDEF END@@\"\r\n\"A\",\"B\",\r\n";
    WriteFile(dir.File("s.ovq"), head + "\"a\"X\"b\"\r\n"       // X after the quote is eaten
                                        "\"a\"\"b\"\"c\r\n"     // unclosed
                                        "\"abc\r\n"             // unclosed, no doubled quote
                                        "only\r\n"              // B missing
                                        "\"p\"\"\",\"%q%\"\r\n" // unknown escape, trailing %
    );
    TnbmtMemTable table;
    table.LoadThroughFormat(dir.File("s.ovq"), &format);
    // Row by row: a|b; the unclosed "a""b""c keeps a"b" with its pairs undoubled; "abc with no
    // doubled quote gives empty text; only gets a null B; "p""" gives p", and %q% gives q.
    EXPECT_EQ(Dump(table), "a|b\na\"b\"|<null>\n|<null>\nonly|<null>\np\"|q\n");
}

// Exact "True" gives True, and any other letter case or "" gives False. Only an empty column gives
// null, so for Boolean "" is not null the way it is for text.
TEST_F(CsvFormatTest, BooleanIsTrueOnlyForTheExactText) {
    WriteFile(
        dir.File("b.ovq"),
        "\"@@TABLEDEF START@@\"\r\n\"F=Boolean,0,\"\"F\"\",\"\"\"\",5,Data,\"\"\"\"\"\r\n"
        "\"@@TABLEDEF END@@\"\r\n\"F\",\r\n\"True\",\r\n\"true\",\r\n\"TRUE\",\r\n\"\",\r\n,\r\n");
    TnbmtMemTable table;
    table.LoadThroughFormat(dir.File("b.ovq"), &format);
    EXPECT_EQ(Dump(table), "True\nFalse\nFalse\nFalse\n<null>\n");
}

// A file that ends right after the header row still opens the table with all 8 fields and no
// records.
TEST_F(CsvFormatTest, HeaderOnlyFileGivesAnEmptyTableWithItsStructure) {
    WriteFile(dir.File("h.ovc"), kLayoutDefinitions);
    TnbmtMemTable table;
    table.LoadThroughFormat(dir.File("h.ovc"), &format);
    EXPECT_TRUE(table.Active());
    EXPECT_EQ(table.FieldCount(), 8);
    EXPECT_EQ(table.RecordCount(), 0);
}

// With no definitions in the file, the open table keeps its fields and its old row. Header names
// are matched to fields, so C is ignored and A, which has no column, stays null, and the new row
// is appended after the existing one.
TEST_F(CsvFormatTest, LoadAddsToRecordsPresentWhenTheFileHasNoDefinitions) {
    TnbmtMemTable table;
    table.AddFieldDef("A", ftString, 5);
    table.AddFieldDef("B", ftInteger);
    table.Open();
    table.Append();
    table.Field(0).SetAsString("old");
    table.Post();
    WriteFile(dir.File("d.csv"), "\"B\",\"C\",\r\n\"2\",\"x\",\r\n");
    table.LoadThroughFormat(dir.File("d.csv"), &format);
    EXPECT_EQ(Dump(table), "old|<null>\n<null>|2\n");
}

// The failure table: message, and what stays in the table.
TEST_F(CsvFormatTest, MalformedFilesRaiseTheFormatsErrors) {
    const std::string defs =
        "\"@@TABLEDEF START@@\"\r\n\"A=String,5,\"\"A\"\",\"\"\"\",5,Data,\"\"\"\"\"\r\n"
        "\"N=Integer,0,\"\"N\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n";
    struct TCase {
        const char* name;
        std::string file;
        std::string message;
        bool active;
        int records;
    };
    const TCase cases[] = {
        {"unknown type", defs + "\"X=Strung,5,\"\"X\"\",\"\"\"\",5,Data,\"\"\"\"\"\r\n",
         "Unknown field type (Strung) in CSV file. (X=Strung,5,\"X\",\"\",5,Data,\"\")", false, 0},
        {"type the table does not hold", defs + "\"X=Cursor,0\"\r\n",
         "Unknown field type (Cursor) in CSV file. (X=Cursor,0)", false, 0},
        {"no matching column", defs + "\"@@TABLEDEF END@@\"\r\n\"Z\",\r\n\"1\",\r\n",
         "Couldnt determine field count for load.", true, 0},
        {"value that does not convert",
         defs + "\"@@TABLEDEF "
                "END@@\"\r\n\"A\",\"N\",\r\n\"a\",\"1\",\r\n\"b\",\"2x\",\r\n\"c\",\"3\",\r\n",
         "'2x' is not a valid integer value (line 7)", true, 1},
        {"out of range", defs + "\"@@TABLEDEF END@@\"\r\n\"N\",\r\n\"2147483648\",\r\n",
         "2147483648 is not a valid value for field 'N'. The allowed range is -2147483648 to "
         "2147483647 (line 6)",
         true, 0},
        {"duplicate unique key",
         defs +
             "\"@@INDEXDEF START@@\"\r\n\"I=\"\"A\"\",\"\"I\"\",UNIQ\"\r\n\"@@INDEXDEF END@@\"\r\n"
             "\"@@TABLEDEF END@@\"\r\n\"A\",\r\n\"k\",\r\n\"j\",\r\n\"k\",\r\n",
         "Duplicate index value. Operation aborted.", true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir.File("bad.ovq"), c.file);
        TnbmtMemTable table;
        int progressEnd = 0;
        // Counts load progress reaching 100. Every case expects exactly one such report and
        // controls enabled again, so the steps after a load must run on every error path.
        table.OnProgress = [&](TnbmtMemTable&, int percent, TmtbProgressCode code) {
            if (code == TmtbProgressCode::mtpcLoad && percent == 100)
                ++progressEnd;
        };
        try {
            table.LoadThroughFormat(dir.File("bad.ovq"), &format);
            ADD_FAILURE() << "no error";
        } catch (const EMemTableError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(table.Active(), c.active);
        EXPECT_EQ(table.RecordCount(), c.records);
        EXPECT_EQ(progressEnd, 1); // the after-step ran
        EXPECT_FALSE(table.ControlsDisabled());
    }
}

// A missing file, a missing directory and a null format each throw EMemTableError. The open table
// is still active afterwards.
TEST_F(CsvFormatTest, MissingFileRaisesBeforeTouchingTheTable) {
    TnbmtMemTable table;
    table.AddFieldDef("A", ftString, 5);
    table.Open();
    EXPECT_THROW(table.LoadThroughFormat(dir.File("none.ovq"), &format), EMemTableError);
    EXPECT_THROW(table.SaveThroughFormat(dir.File("no/such/dir/x.ovq"), &format), EMemTableError);
    EXPECT_THROW(table.LoadThroughFormat(dir.File("none.ovq"), nullptr), EMemTableError);
    // Saving deltas is rejected for this format with its own message.
    format.SaveFlags |= sfDeltas;
    try {
        table.SaveThroughFormat(dir.File("x.ovq"), &format);
        ADD_FAILURE();
    } catch (const EMemTableError& e) {
        EXPECT_STREQ(e.what(), "Saving deltas is supported only in binary format.");
    }
    EXPECT_TRUE(table.Active());
}

// The save writes every record, not only the one row the filter shows, and the filter is still on
// afterwards. The AutoInc values 0, 1, 2 are read back as stored.
TEST_F(CsvFormatTest, FilteredTableSavesAllRowsAndStaysFiltered) {
    TnbmtMemTable totals;
    totals.AddFieldDef("FieldName", ftString, 255);
    totals.AddFieldDef("ID", ftAutoInc);
    totals.Open();
    for (const char* name : {"Region", "Year", "Region"}) {
        totals.Append();
        totals.Field(0).SetAsString(name);
        totals.Post();
    }
    totals.OnFilterRecord = [](TnbmtMemTable& t, bool& accept) {
        accept = t.Field(0).AsString() == "Year";
    };
    totals.SetFiltered(true);
    ASSERT_EQ(totals.RecordCount(), 1);
    totals.SaveThroughFormat(dir.File("t.ovd"), &format);
    EXPECT_TRUE(totals.Filtered());
    EXPECT_EQ(totals.RecordCount(), 1);
    TnbmtMemTable loaded;
    loaded.LoadThroughFormat(dir.File("t.ovd"), &format);
    EXPECT_EQ(Dump(loaded), "Region|0\nYear|1\nRegion|2\n");
    // Auto-increment continues after the highest value read.
    loaded.Append();
    loaded.Post();
    EXPECT_EQ(loaded.Field(1).AsInteger(), 3);
}

// SaveLimit 3 writes only the first three of 250 rows and clears SavedCompletely, and save
// progress still runs from 0 to 100. With sfQuoteOnlyStrings the integer column is unquoted.
TEST_F(CsvFormatTest, OptionalSettingsLimitsAndProgress) {
    TnbmtMemTable table;
    table.AddFieldDef("S", ftString, 10);
    table.AddFieldDef("N", ftInteger);
    table.Open();
    for (int i = 0; i < 250; ++i) {
        table.Append();
        table.Field(0).SetAsString("r" + std::to_string(i));
        table.Field(1).SetAsInteger(i);
        table.Post();
    }
    std::vector<int> saved;
    table.OnProgress = [&](TnbmtMemTable&, int percent, TmtbProgressCode code) {
        if (code == TmtbProgressCode::mtpcSave)
            saved.push_back(percent);
    };
    // Only texts quoted, no header, no definitions: read back by field order.
    format.SaveFlags = sfData | sfQuoteOnlyStrings | sfNoHeader;
    table.SaveLimit = 3;
    table.SaveThroughFormat(dir.File("plain.csv"), &format);
    EXPECT_FALSE(table.SavedCompletely);
    EXPECT_EQ(ReadFile(dir.File("plain.csv")), "\"r0\",0,\r\n\"r1\",1,\r\n\"r2\",2,\r\n");
    EXPECT_EQ(saved.front(), 0);
    EXPECT_EQ(saved.back(), 100);
    format.SaveFlags |= sfAppend;
    table.SaveThroughFormat(dir.File("plain.csv"), &format);
    // Each line, such as "r0",0, followed by CR LF, is 9 bytes, so one save is 27 bytes and
    // sfAppend adds another 27.
    EXPECT_EQ(ReadFile(dir.File("plain.csv")).size(), 2 * 27u); // written twice

    TnbmtMemTable copy;
    copy.AddFieldDef("S", ftString, 10);
    copy.AddFieldDef("N", ftInteger);
    copy.Open();
    // Without a header, columns map to fields by position. LoadLimit 4 stops after four of the six
    // rows and clears LoadedCompletely.
    format.LoadFlags = sfData | sfNoHeader;
    copy.LoadLimit = 4;
    copy.LoadThroughFormat(dir.File("plain.csv"), &format);
    EXPECT_FALSE(copy.LoadedCompletely);
    EXPECT_EQ(Dump(copy), "r0|0\nr1|1\nr2|2\nr0|0\n");
}

TEST_F(CsvFormatTest, RecordsSavedInBatchesGiveTheFileOfOneSave) {
    const auto define = [](TnbmtMemTable& t) {
        t.AddFieldDef("Name", ftString, 30);
        t.AddFieldDef("Day", ftDate);
        t.AddFieldDef("Amount", ftFloat);
        t.Open();
    };
    // Rows [from, to); each batch's texts differ, so its dictionary codes do too.
    const auto append = [](TnbmtMemTable& t, int from, int to) {
        for (int i = from; i < to; ++i) {
            t.Append();
            // Every seventh name has a percent sign and a line break, so escaping is tested across
            // batches. Every fifth row leaves Day null.
            t.Field(0).SetAsString(i % 7 == 0 ? "100%\r\nsure" : "row " + std::to_string(i / 3));
            if (i % 5 != 0)
                t.Field(1).SetAsInteger(39000 + i);
            t.Field(2).SetAsFloat(i * 0.1);
            t.Post();
        }
    };
    constexpr int kRows = 100;
    TnbmtMemTable whole;
    define(whole);
    append(whole, 0, kRows);
    format.Threads = 2;
    struct TCase {
        int batch;
        long long limit;
    };
    // Limits 20 and 21 with batch 7 end one row before and exactly at the end of the third batch
    // (3*7=21); limit 50 with batch 10 ends on a batch boundary.
    for (const TCase c : {TCase{1, -1}, TCase{7, -1}, TCase{kRows, -1}, TCase{7, 20}, TCase{7, 21},
                          TCase{10, 50}, TCase{10, kRows}}) {
        SCOPED_TRACE(testing::Message() << "batch " << c.batch << ", limit " << c.limit);
        whole.SaveLimit = c.limit;
        whole.SaveThroughFormat(dir.File("whole.ovq"), &format);
        TnbmtMemTable batches;
        define(batches);
        batches.SaveLimit = c.limit;
        int next = 0;
        // Replaces the batch with up to c.batch rows starting at next, and returns false once all
        // kRows have been handed out. next is captured by reference, so the position carries
        // across calls from SaveInBatches.
        const auto nextBatch = [&] {
            if (next == kRows)
                return false;
            batches.RemoveAllRecords();
            append(batches, next, std::min(kRows, next + c.batch));
            next = std::min(kRows, next + c.batch);
            return true;
        };
        // The first batch must already be in the table when SaveInBatches starts, since the
        // callback is only asked for the ones after it.
        nextBatch();
        format.SaveInBatches(batches, dir.File("batches.ovq"), nextBatch);
        EXPECT_EQ(ReadFile(dir.File("batches.ovq")), ReadFile(dir.File("whole.ovq")));
        EXPECT_EQ(batches.SavedCompletely, whole.SavedCompletely);
    }
}

TEST_F(CsvFormatTest, PartsParsedInParallelGiveTheSameTable) {
    // Large enough to be split; every part boundary must fall between records.
    TnbmtMemTable table;
    table.AddFieldDef("Name", ftString, 30);
    table.AddFieldDef("N", ftInteger);
    table.AddFieldDef("X", ftFloat);
    table.Open();
    for (int i = 0; i < 120000; ++i) {
        table.Append();
        table.Field(0).SetAsString("name " + std::to_string(i % 977));
        if (i % 3 != 0)
            table.Field(1).SetAsInteger(i);
        table.Field(2).SetAsFloat(i * 0.25);
        table.Post();
    }
    format.Threads = 1;
    table.SaveThroughFormat(dir.File("one.ovq"), &format);
    format.Threads = 4;
    table.SaveThroughFormat(dir.File("four.ovq"), &format);
    // Saving with four threads must give the same bytes as saving with one.
    EXPECT_EQ(ReadFile(dir.File("one.ovq")), ReadFile(dir.File("four.ovq")));

    TnbmtMemTable serial, parallel;
    format.Threads = 1;
    serial.LoadThroughFormat(dir.File("one.ovq"), &format);
    format.Threads = 4;
    parallel.LoadThroughFormat(dir.File("one.ovq"), &format);
    ASSERT_EQ(parallel.RecordCount(), 120000);
    // Compares each column of the serial and parallel loads: nulls row by row, text through each
    // table's own dictionary rather than by code, and the int32 and double storage as a whole.
    for (int f = 0; f < 3; ++f) {
        const TmtbColumnView a = serial.Column(f), b = parallel.Column(f);
        for (size_t r = 0; r < a.rowCount; ++r) {
            ASSERT_EQ(a.IsNull(r), b.IsNull(r)) << r;
            if (a.kind == TmtbPhysicalKind::pkText) {
                ASSERT_EQ(a.dictionary->Text(a.codes[r]), b.dictionary->Text(b.codes[r])) << r;
            }
        }
        EXPECT_TRUE(std::equal(a.int32s.begin(), a.int32s.end(), b.int32s.begin(), b.int32s.end()));
        EXPECT_TRUE(
            std::equal(a.doubles.begin(), a.doubles.end(), b.doubles.begin(), b.doubles.end()));
    }
    format.Threads = 4;
    parallel.SaveThroughFormat(dir.File("again.ovq"), &format);
    // Saving the table that was parsed in parallel gives the single-threaded file again.
    EXPECT_EQ(ReadFile(dir.File("again.ovq")), ReadFile(dir.File("one.ovq")));
}

TEST_F(CsvFormatTest, ConversionErrorInALaterPartKeepsEveryEarlierRecord) {
    std::string file =
        "\"@@TABLEDEF START@@\"\r\n\"N=Integer,0,\"\"N\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
        "\"@@TABLEDEF END@@\"\r\n\"N\",\r\n";
    for (int i = 0; i < 400000; ++i)
        file += "\"" + std::to_string(i) + "\",\r\n";
    file += "\"bad\",\r\n\"1\",\r\n";
    WriteFile(dir.File("late.ovq"), file);
    // With two threads the bad value falls in a later part. Every record from earlier parts is
    // kept, up to 399999, and the "1" after the error is not loaded.
    format.Threads = 2;
    TnbmtMemTable table;
    try {
        table.LoadThroughFormat(dir.File("late.ovq"), &format);
        ADD_FAILURE();
    } catch (const EMemTableFormatError& e) {
        EXPECT_EQ(e.Line(), 400005);
    }
    EXPECT_EQ(table.RecordCount(), 400000);
    table.Last();
    EXPECT_EQ(table.Field(0).AsInteger(), 399999);
}

} // namespace
} // namespace orv::memtable::test
