/*
 * Exercises TnbmtMemTable through its cursor calls: a record is started with Insert or Append,
 * filled through Field, then committed with Post or dropped with Cancel, and rows are read back by
 * walking First and Next until Eof. The tests cover where new rows land, column views, deleting
 * through a filter, unique indexes, LocateRow, auto-increment numbering, structure limits and
 * errors, value conversion, index key options, bulk appending and progress events. Each test
 * builds its own table, so no state carries over between tests.
 */
#include "TestTables.h"
#include "memtable/TmtbBulkAppend.h"
#include "memtable/TmtbErrors.h"

#include <gtest/gtest.h>

namespace orv::memtable::test {
namespace {

using enum TmtbFieldType;

// Walks from First to Eof and joins column 0 as text, each value followed by one space, so rows A,
// B, C give "A B C ". The cursor is left at Eof.
std::string Column0(TnbmtMemTable& t) {
    std::string out;
    for (t.First(); !t.Eof(); t.Next())
        out += t.Field(0).AsString() + " ";
    return out;
}

// Starts a record with Insert when insert is true and with Append otherwise, then sets field 0 and
// posts. A duplicate key makes Post throw out of this helper.
void Add(TnbmtMemTable& t, bool insert, const std::string& name) {
    insert ? t.Insert() : t.Append();
    t.Field(0).SetAsString(name);
    t.Post();
}

TEST(MemTableTest, InsertPlacesBeforeTheCurrentRecordAppendAtTheEnd) {
    TnbmtMemTable t;
    t.AddFieldDef("S", ftString, 10);
    t.Open();
    // Each Insert goes before the current record, which is the one just posted, so A, B, C end up
    // reversed as C B A.
    for (const char* s : {"A", "B", "C"})
        Add(t, true, s);
    EXPECT_EQ(Column0(t), "C B A ");
    // Insert in the middle goes before the current record and stays current.
    t.First();
    t.Next(); // B
    Add(t, true, "X");
    EXPECT_EQ(t.Field(0).AsString(), "X");
    // RecNo counts from 1, so X in the second row gives 2.
    EXPECT_EQ(t.RecNo(), 2);
    // Append ignores the cursor and always adds at the end.
    Add(t, false, "Z");
    EXPECT_EQ(Column0(t), "C X B A Z ");

    TnbmtMemTable a;
    a.AddFieldDef("S", ftString, 10);
    a.Open();
    for (const char* s : {"A", "B", "C"})
        Add(a, false, s);
    EXPECT_EQ(Column0(a), "A B C ");
}

TEST(MemTableTest, ColumnViewsFollowTheRowOrderWithoutDeletedRecords) {
    TnbmtMemTable t;
    t.AddFieldDef("S", ftString, 10);
    t.AddFieldDef("N", ftInteger);
    t.Open();
    // Each Insert goes before the previous row, so the rows run i = 5 4 3 2 1 0. Only row 3 leaves
    // N null.
    for (int i = 0; i < 6; ++i) {
        t.Insert();
        t.Field(0).SetAsString(i % 2 ? "odd" : "even");
        if (i != 3)
            t.Field(1).SetAsInteger(i);
        t.Post();
    }
    // Row order 5 4 3 2 1 0; delete 4 and 1.
    ASSERT_TRUE(t.LocateRow("N", int64_t(4)));
    t.Delete();
    ASSERT_TRUE(t.LocateRow("N", int64_t(1)));
    t.Delete();
    EXPECT_EQ(t.StoredRecordCount(), 4u);
    const TmtbColumnView s = t.Column(0);
    const TmtbColumnView n = t.Column(1);
    ASSERT_EQ(n.rowCount, 4u);
    // The rows left are 5, 3, 2, 0. The null N of row 3 reads as 0 in the value array, so only
    // nullWords tells it apart from the real 0.
    EXPECT_EQ(std::vector<int32_t>(n.int32s.begin(), n.int32s.end()),
              (std::vector<int32_t>{5, 0, 2, 0}));
    // Bit 1 marks the second row, which is row 3.
    EXPECT_EQ(n.nullWords[0], 0b0010u); // the record without N (i == 3)
    // codes[0] belongs to row 5 ("odd") and codes[3] to row 0 ("even").
    EXPECT_EQ(s.dictionary->Text(s.codes[0]), "odd");
    EXPECT_EQ(s.dictionary->Text(s.codes[3]), "even");
    EXPECT_EQ(s.codes[2], s.codes[3]); // equal texts share one code
    // The cursor still walks the same order after the store settled.
    EXPECT_EQ(Column0(t), "odd odd even even ");
}

TEST(MemTableTest, RefreshStyleDeletionOfManyRecordsStaysLinear) {
    // Deleting every record of one source one at a time through the filter, then inserting
    // the new ones at that place, as a cube refresh does. Quadratic work would not finish.
    TnbmtMemTable t;
    t.AddFieldDef("DataBaseAlias", ftString, 25);
    t.AddFieldDef("N", ftInteger);
    t.Open();
    constexpr int kRows = 300000;
    // The rows run from kRows - 1 down to 0. Every i divisible by 3 is "B", which gives 100000
    // such rows.
    for (int i = 0; i < kRows; ++i) {
        t.Insert();
        t.Field(0).SetAsString(i % 3 == 0 ? "B" : "A");
        t.Field(1).SetAsInteger(i);
        t.Post();
    }
    t.OnFilterRecord = [](TnbmtMemTable& table, bool& accept) {
        accept = table.Field(0).AsString() == "B";
    };
    t.SetFiltered(true);
    int deleted = 0;
    // Each Delete removes the current visible record, and the cursor moves on to another visible
    // one. The Eof and Bof check stops the loop if the filtered view is left with no position.
    while (!t.IsEmpty()) {
        t.Delete();
        ++deleted;
        if (t.Eof() && t.Bof())
            break;
    }
    t.SetFiltered(false);
    EXPECT_EQ(deleted, kRows / 3);
    for (int i = 0; i < 1000; ++i) {
        t.Insert();
        t.Field(0).SetAsString("B");
        t.Post();
    }
    // 300000 - 100000 + 1000 = 201000.
    EXPECT_EQ(t.RecordCount(), kRows - kRows / 3 + 1000);
    const TmtbColumnView n = t.Column(1);
    EXPECT_EQ(n.rowCount, size_t(kRows - kRows / 3 + 1000));
    // The new records went before the record current after the deletion (the first).
    EXPECT_TRUE(n.IsNull(999));
    EXPECT_EQ(n.int32s[1000], kRows - 1);
}

TEST(MemTableTest, UniqueIndexRefusesDuplicatesOnPostAndEdit) {
    TnbmtMemTable layout;
    DeclareLayoutTable(layout);
    layout.Open();
    Add(layout, false, "Year");
    Add(layout, false, "Amount");
    // A second "Year" breaks the unique FieldName index from DeclareLayoutTable.
    layout.Append();
    layout.Field(0).SetAsString("Year");
    EXPECT_THROW(layout.Post(), EMemTableDupKey);
    // A refused Post keeps the record in insert mode, so Cancel is needed before other work.
    EXPECT_EQ(layout.State(), TmtbDataSetState::dsInsert); // the failed post leaves insert mode
    layout.Cancel();
    EXPECT_EQ(layout.RecordCount(), 2);
    // The index orders the rows by FieldName, so Amount comes before Year, whatever order they
    // were added in.
    EXPECT_EQ(Column0(layout), "Amount Year ");

    // Editing a record to its own key is fine; to another's is not.
    ASSERT_TRUE(layout.LocateRow("FieldName", std::string("Amount")));
    layout.Edit();
    layout.Field(1).SetAsBoolean(true);
    layout.Post();
    layout.Edit();
    layout.Field(0).SetAsString("Year");
    try {
        layout.Post();
        ADD_FAILURE();
    } catch (const EMemTableDupKey& e) {
        EXPECT_STREQ(e.what(), "Duplicate index value. Operation aborted.");
    }
    layout.Cancel();
    // A changed key moves the record in the index.
    layout.Edit();
    layout.Field(0).SetAsString("Zone");
    layout.Post();
    EXPECT_EQ(layout.Field(0).AsString(), "Zone");
    // Renaming Amount to Zone moves it after Year in index order, and the cursor follows it to row
    // 2.
    EXPECT_EQ(layout.RecNo(), 2);
    EXPECT_EQ(Column0(layout), "Year Zone ");
}

TEST(MemTableTest, LocateFindsTheSameRowWithOrWithoutIndex) {
    // The indexed table has more than 20 records, so its search is a binary search; the
    // plain table is walked. Both must find the first match under the same rules.
    TnbmtMemTable indexed, plain;
    for (TnbmtMemTable* t : {&indexed, &plain}) {
        t->AddFieldDef("Name", ftString, 20);
        t->AddFieldDef("N", ftInteger);
        if (t == &indexed) {
            t->AddIndexDef("ByName", "Name");
            t->SetIndexName("ByName");
        }
        t->SetLocaleName("en_US");
        t->Open();
        for (int i = 0; i < 40; ++i) {
            t->Append();
            t->Field(0).SetAsString("name" + std::to_string(i));
            t->Field(1).SetAsInteger(i);
            t->Post();
        }
    }
    struct TCase {
        std::string key;
        TmtbLocateOptions options;
        int expectedN; // -1: not found
    };
    // "name3" with loPartialKey matches name3 itself before name30 to name39, both in append order
    // and in name order. So both tables expect N = 3.
    const TCase cases[] = {
        {"name17", 0, 17}, {"NAME17", 0, -1},          {"NAME17", loCaseInsensitive, 17},
        {"name99", 0, -1}, {"name3", loPartialKey, 3},
    };
    for (TnbmtMemTable* t : {&indexed, &plain}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.key + (t == &indexed ? " indexed" : " plain"));
            int scrolled = 0;
            // A successful locate must fire AfterScroll exactly once.
            t->AfterScroll = [&](TnbmtMemTable&) { ++scrolled; };
            const bool found = t->LocateRow("Name", c.key, c.options);
            EXPECT_EQ(found, c.expectedN >= 0);
            if (found) {
                EXPECT_EQ(t->Field(1).AsInteger(), c.expectedN);
                EXPECT_EQ(scrolled, 1);
            }
            // Clears the callback so that it does not keep referring to this loop's local counter.
            t->AfterScroll = nullptr;
        }
    }
    // Several fields are named with ';' and take one value each, in the same order. All of them
    // must match.
    EXPECT_TRUE(
        plain.LocateRow("Name;N", std::vector<TmtbVariant>{std::string("name5"), int64_t(5)}));
    EXPECT_FALSE(
        plain.LocateRow("Name;N", std::vector<TmtbVariant>{std::string("name5"), int64_t(6)}));
}

TEST(MemTableTest, FilteredDeleteOfTheLastVisibleRecordEndsAtEndOfData) {
    TnbmtMemTable t;
    t.AddFieldDef("S", ftString, 10);
    t.Open();
    // The filter below leaves the two "a" rows (the first and the third) visible, so the filtered
    // RecordCount is 2.
    for (const char* s : {"a", "b", "a", "c"})
        Add(t, false, s);
    t.OnFilterRecord = [](TnbmtMemTable& table, bool& accept) {
        accept = table.Field(0).AsString() == "a";
    };
    t.SetFiltered(true);
    EXPECT_EQ(t.RecordCount(), 2);
    t.Last();
    t.Delete();
    EXPECT_EQ(t.Field(0).AsString(), "a"); // moved back to the remaining visible one
    // This removes the last visible record, so the filtered view is empty and at Eof.
    t.Delete();
    EXPECT_TRUE(t.Eof());
    EXPECT_TRUE(t.IsEmpty());
    t.SetFiltered(false);
    // Only the unfiltered rows b and c remain.
    EXPECT_EQ(Column0(t), "b c ");
}

TEST(MemTableTest, AutoIncNumbersNewRecordsAndContinuesAfterEmptying) {
    TnbmtMemTable t;
    t.AddFieldDef("FieldName", ftString, 255);
    t.AddFieldDef("ID", ftAutoInc);
    t.Open();
    // The three F rows get IDs 0, 1 and 2.
    for (int i = 0; i < 3; ++i)
        Add(t, false, "F");
    t.Append();
    t.Cancel(); // a cancelled record does not use up its number
    // Emptying the table keeps the counter, so the next record, G, gets 3.
    t.RemoveAllRecords();
    Add(t, false, "G");
    t.Append();
    // This record's name stays unset, so Dump shows it as <null>|10. H then continues at 11.
    t.Field(1).SetAsInteger(10); // an explicit higher value raises the counter
    t.Post();
    Add(t, false, "H");
    EXPECT_EQ(Dump(t), "G|3\n<null>|10\nH|11\n");
    t.Close();
    t.Open(); // reopening empties the table and restarts numbering
    EXPECT_EQ(t.RecordCount(), 0);
    Add(t, false, "I");
    EXPECT_EQ(t.Field(1).AsInteger(), 0);
}

TEST(MemTableTest, CopyStructureAcceptsUpTo256FieldDefinitions) {
    TmtbFieldDefs defs;
    for (int i = 0; i < 257; ++i)
        defs.push_back({"F" + std::to_string(i), ftInteger, 0, false, 0});
    TnbmtMemTable t;
    try {
        // 257 definitions are one over the copy limit of 256.
        t.CopyStructureFrom(defs, mtcpoStructure | mtcpoProperties);
        ADD_FAILURE();
    } catch (const EMemTableError& e) {
        EXPECT_STREQ(e.what(), "Too many fielddefs. Please raise MTB_MAX_FIELDS value.");
    }
    // This brings the list back to 256 definitions.
    defs.pop_back();
    defs[1].type = ftCursor; // a type the table does not hold is dropped
    t.CopyStructureFrom(defs, mtcpoStructure | mtcpoProperties);
    t.AddFieldDef("DataBaseAlias", ftString, 25);
    t.AddFieldDef("QueryName", ftString, 50);
    t.Open();
    // One of the 256 copies is dropped because of its type, which leaves 255. The two added fields
    // make 257. These come after the limit check made by the copy.
    EXPECT_EQ(t.FieldCount(), 257);
    // Copied fields fill indexes 0 to 254, so DataBaseAlias, the first added field, lands at 255.
    EXPECT_EQ(t.Field(255).FieldName(), "DataBaseAlias");
    EXPECT_EQ(t.Field(255).DisplayWidth(), 25);
}

TEST(MemTableTest, FieldValuesAreCutAndChecked) {
    // The name given here starts the text of the not-found error below.
    TnbmtMemTable t("mtbMemTableMain");
    t.AddFieldDef("S", ftString, 3);
    t.AddFieldDef("Small", ftSmallint);
    t.AddFieldDef("D", ftDate);
    t.Open();
    // Values can only be set while a record is in insert or edit mode.
    EXPECT_THROW(t.Field(0).SetAsString("x"), EMemTableError); // not in edit mode
    t.Append();
    // The text is cut to the field size of 3.
    t.Field(0).SetAsString(std::string("abcdef"));
    EXPECT_EQ(t.Field(0).AsString(), "abc");
    // An embedded NUL ends the stored text.
    t.Field(0).SetAsString(std::string("a\0bc", 4));
    EXPECT_EQ(t.Field(0).AsString(), "a");
    // 40000 is out of range for a smallint.
    EXPECT_THROW(t.Field(1).SetAsInteger(40000), EMemTableError);
    EXPECT_THROW(t.Field(1).SetAsString("12a"), EMemTableError);
    // An empty string stores null for a numeric field, not 0.
    t.Field(1).SetAsString("");
    EXPECT_TRUE(t.Field(1).IsNull());
    t.Field(2).SetAsString("5/3/2007");
    EXPECT_EQ(t.Field(2).AsString(), "05/03/2007");
    t.Field(0).ReadOnly = true;
    try {
        t.Field(0).SetAsString("z");
        ADD_FAILURE();
    } catch (const EMemTableError& e) {
        EXPECT_STREQ(e.what(), "Field S is read only");
    }
    try {
        t.FieldByName("Nope");
        ADD_FAILURE();
    } catch (const EMemTableError& e) {
        EXPECT_STREQ(e.what(), "mtbMemTableMain: Field 'Nope' not found");
    }
    // FindField returns nullptr where FieldByName throws. It matches names without regard to case.
    EXPECT_EQ(t.FindField("nope"), nullptr);
    EXPECT_EQ(t.FindField("small"), &t.Field(1));
}

TEST(MemTableTest, StructureErrors) {
    struct TCase {
        const char* name;
        std::function<void(TnbmtMemTable&)> setUp;
        std::string message;
    };
    const TCase cases[] = {
        {"no fields", [](TnbmtMemTable&) {}, "There must be at least one field"},
        {"unsupported type", [](TnbmtMemTable& t) { t.AddFieldDef("Nested", ftADT); },
         "Fielddef Nested (Nested) Datatype 26 not supported."},
        {"index without fields",
         [](TnbmtMemTable& t) {
             t.AddFieldDef("A", ftString, 5);
             t.AddIndexDef("I", "");
         },
         "Missing Name or FieldNames in IndexDef!"},
        {"unindexable field",
         [](TnbmtMemTable& t) {
             t.AddFieldDef("Notes", ftMemo);
             t.AddIndexDef("I", "Notes");
         },
         "Can't index on field Notes"},
    };
    // In each case Open must fail with the exact message and leave the table inactive.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TnbmtMemTable t;
        c.setUp(t);
        try {
            t.Open();
            ADD_FAILURE();
        } catch (const EMemTableError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_FALSE(t.Active());
    }
    TnbmtMemTable t;
    t.AddFieldDef("A", ftString, 5);
    t.Open();
    // Two field names with only one value is refused.
    EXPECT_THROW(t.LocateRow("A;A", std::vector<TmtbVariant>{std::string("x")}), EMemTableError);
}

TEST(MemTableTest, IndexSuffixOptionsOrderTheKeys) {
    TnbmtMemTable t;
    t.AddFieldDef("S", ftString, 10);
    t.AddFieldDef("N", ftInteger);
    // Each field can carry options after ':'. The expected dump shows S compared byte by byte ("B"
    // before "a") and N sorted descending within equal S.
    t.AddIndexDef("I", "S:L;N:D");
    t.SetIndexName("I");
    t.Open();
    for (auto [s, n] : {std::pair{"b", 1}, {"B", 2}, {"a", 3}, {"b", 4}}) {
        t.Append();
        t.Field(0).SetAsString(s);
        t.Field(1).SetAsInteger(n);
        t.Post();
    }
    // A null N sorts below every value, so in descending order it comes after a|3.
    Add(t, false, "a"); // N null: lower than any value, so last when descending
    // Ordinal: "B" < "a" < "b"; N descending within equal S.
    EXPECT_EQ(Dump(t), "B|2\na|3\na|<null>\nb|4\nb|1\n");
}

TEST(MemTableTest, BulkAppendFillsColumnsAndRebuildsIndexes) {
    TnbmtMemTable t;
    // "alice" is cut to "ali" by this 3-character size.
    t.AddFieldDef("Name", ftString, 3);
    t.AddFieldDef("D", ftDate);
    t.AddFieldDef("ID", ftAutoInc);
    t.AddIndexDef("ByName", "Name", ixUnique);
    t.SetIndexName("ByName");
    t.Open();
    {
        // The appended records show up in Dump only after this block ends and the bulk-append
        // object is destroyed.
        TmtbBulkAppend append(t);
        // TextCode gets a code for "zed" in column 0 ahead of time. Code then stores it without
        // passing the text again.
        const uint32_t zed = append.TextCode(0, "zed");
        // Values are given in field order, one call per field, and EndRecord closes each row.
        for (const char* name : {"bob", "alice"}) {
            append.Text(name);
            // The date field reads this integer back as 05/03/2007.
            append.Int(39146);
            append.Int(7);
            append.EndRecord();
        }
        append.Code(zed);
        append.Null();
        append.Null();
        append.EndRecord();
    }
    EXPECT_EQ(Dump(t), "ali|05/03/2007|7\nbob|05/03/2007|7\nzed|<null>|<null>\n");
    Add(t, false, "new");
    // The bulk append gave ID 7 explicitly, so the counter continues at 8.
    EXPECT_EQ(t.FieldByName("ID").AsInteger(), 8); // numbering continues after bulk values

    TmtbBulkAppend duplicate(t);
    duplicate.Text("bob");
    duplicate.Null();
    duplicate.Null();
    duplicate.EndRecord();
    // "bob" already exists under the unique index, so Finish throws the duplicate-key error.
    EXPECT_THROW(duplicate.Finish(), EMemTableDupKey);
    // Controls are enabled again even though Finish threw.
    EXPECT_FALSE(t.ControlsDisabled());
}

TEST(MemTableTest, ProgressAndControlsAroundEmptying) {
    TnbmtMemTable t;
    t.AddFieldDef("S", ftString, 10);
    t.Open();
    std::vector<std::pair<int, TmtbProgressCode>> events;
    t.OnProgress = [&](TnbmtMemTable&, int p, TmtbProgressCode c) { events.emplace_back(p, c); };
    // Emptying a table that is already empty.
    t.RemoveAllRecords();
    EXPECT_TRUE(events.empty()); // mtpcEmpty is not among the default flags
    t.ProgressFlags |= ProgressFlag(TmtbProgressCode::mtpcEmpty);
    Add(t, false, "x");
    t.RemoveAllRecords();
    EXPECT_EQ(events, (std::vector<std::pair<int, TmtbProgressCode>>{
                          {0, TmtbProgressCode::mtpcEmpty}, {100, TmtbProgressCode::mtpcEmpty}}));
    EXPECT_TRUE(t.Active());
    EXPECT_EQ(t.RecordCount(), 0);
    // An empty table reports RecNo -1.
    EXPECT_EQ(t.RecNo(), -1);
}

} // namespace
} // namespace orv::memtable::test
