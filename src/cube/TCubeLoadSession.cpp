/*
 * Puts the fetched rows of each database into the document's main table during a load. A session
 * disables the table's controls when it is built. Each Apply either records a failed outcome or,
 * on a full load, first takes the table structure from the first database that succeeds; it then
 * builds one feed per table field (a constant alias or query name, a directly copied column,
 * values converted in advance, or NULL) and bulk-appends every row. Finish fills in the summary,
 * enables the controls again and marks the cube modified; a session destroyed without Finish only
 * enables the controls again.
 */
#include "cube/TCubeLoadSession.h"

#include "cube/CubeTexts.h"
#include "cube/ECubeError.h"
#include "cube/TCubeDocument.h"
#include "memtable/TmtbBulkAppend.h"
#include "memtable/TmtbConvert.h"
#include "memtable/TmtbErrors.h"

namespace orv::cube {

namespace {

using memtable::TmtbFieldType;
using memtable::TmtbPhysicalKind;
using memtable::TmtbVariant;
using memtable::TnbmtMemTable;

constexpr const char* kDataBaseAlias = "DataBaseAlias";
constexpr const char* kQueryName = "QueryName";
// PrepareFeeds cuts the alias and the query name to these sizes with CutText.
constexpr int kDataBaseAliasSize = 25;
constexpr int kQueryNameSize = 50;
// The table copies at most this many column definitions from a query.
constexpr int kMaxCopiedColumns = 256;

// Both BCD types count as decimals, so a value passing between them goes through its text and the
// size is compared before a column is copied directly.
bool IsDecimal(TmtbFieldType type) {
    return type == TmtbFieldType::ftBCD || type == TmtbFieldType::ftFMTBcd;
}

// Where the values of one cube column come from.
struct TFieldFeed {
    // fsNull is the default: a table field with no fetched column of its name gets NULL in every
    // row.
    enum class TSource { fsNull, fsConstant, fsDirect, fsConverted } source = TSource::fsNull;
    TmtbPhysicalKind kind = TmtbPhysicalKind::pkText;
    int column = -1;                    // fsDirect: the fetched column
    std::string constant;               // fsConstant
    std::vector<TmtbVariant> converted; // fsConverted: physical values, one per row
    // Text of fsConstant and fsDirect: the table's dictionary code of the constant, and of
    // each different fetched text.
    std::uint32_t constantCode = 0;
    // Indexed by the fetched column's own text code and giving the table's code: if fetched code 1
    // is "x", then codes[1] is the table's code for "x".
    std::vector<std::uint32_t> codes;
};

// Looks the texts up in the table's dictionaries once, not once per row.
void ResolveTextCodes(memtable::TmtbBulkAppend& bulk, TnbmtMemTable& table,
                      std::vector<TFieldFeed>& feeds, const TCubeFetchedRows& rows) {
    // The feed index is the table field index, because PrepareFeeds builds one feed per field in
    // field order.
    for (std::size_t f = 0; f < feeds.size(); ++f) {
        TFieldFeed& feed = feeds[f];
        if (feed.kind != TmtbPhysicalKind::pkText)
            continue;
        const int field = static_cast<int>(f);
        if (feed.source == TFieldFeed::TSource::fsConstant) {
            // The constant is looked up once and serves every row of this database.
            feed.constantCode = bulk.TextCode(field, feed.constant);
        } else if (feed.source == TFieldFeed::TSource::fsDirect) {
            const memtable::TmtbField& target = table.Field(field);
            const std::size_t count = rows.DistinctTextCount(feed.column);
            feed.codes.resize(count);
            // Each different fetched text goes through CutText for the target field's type and
            // size and is looked up once, however many rows carry it.
            for (std::size_t i = 0; i < count; ++i)
                feed.codes[i] = bulk.TextCode(
                    field, memtable::convert::CutText(
                               target.DataType(), target.Size(),
                               rows.DistinctText(feed.column, static_cast<std::uint32_t>(i))));
        }
    }
}

// A value of a fetched column in the type of a cube column, as the cube column's type
// converts it; raises the type's conversion error. Decimals go between scales through their
// exact text.
TmtbVariant ConvertValue(const memtable::TmtbFieldDef& from, const memtable::TmtbField& to,
                         const TmtbVariant& physical) {
    // Null stays null without going through either conversion.
    if (memtable::IsNullVariant(physical))
        return {};
    // Only decimal-to-decimal takes the text route; every other pair goes through the source
    // type's public form, and PhysicalFromVariant then raises when the target type refuses the
    // value.
    TmtbVariant value =
        IsDecimal(from.type) && IsDecimal(to.DataType())
            ? TmtbVariant(memtable::convert::TextFromPhysical(from.type, from.size, physical))
            : memtable::convert::PublicFromPhysical(from.type, from.size, physical);
    return memtable::convert::PhysicalFromVariant(to.DataType(), to.Size(), value, to.FieldName());
}

std::vector<TFieldFeed> PrepareFeeds(TnbmtMemTable& table, const TCubeFetchedRows& rows,
                                     const std::string& alias, const std::string& queryName) {
    // Starts as one fsNull feed per table field.
    std::vector<TFieldFeed> feeds(static_cast<std::size_t>(table.FieldCount()));
    const memtable::TmtbField& aliasField = table.FieldByName(kDataBaseAlias);
    const memtable::TmtbField& queryField = table.FieldByName(kQueryName);
    for (int f = 0; f < table.FieldCount(); ++f) {
        const memtable::TmtbField& field = table.Field(f);
        TFieldFeed& feed = feeds[static_cast<std::size_t>(f)];
        feed.kind = memtable::PhysicalKindOf(field.DataType());
        // The fields are compared by address, so only these two fields become constants; a fetched
        // column with either name is never used, even on a refresh, where TakeStructure's check
        // does not run.
        if (&field == &aliasField || &field == &queryField) {
            feed.source = TFieldFeed::TSource::fsConstant;
            feed.constant = memtable::convert::CutText(field.DataType(), field.Size(),
                                                       &field == &aliasField ? alias : queryName);
            continue;
        }
        // Fields are matched to fetched columns by name with letter case ignored; an unmatched
        // field keeps fsNull.
        const int column = rows.FindColumn(field.FieldName());
        if (column < 0)
            continue;
        const memtable::TmtbFieldDef& def = rows.Columns()[static_cast<std::size_t>(column)];
        // A column is copied directly only when its type matches and, for decimals, its size
        // matches too: a BCD column of size 2 going into a BCD field of size 4 is converted row by
        // row.
        if (def.type == field.DataType() && (!IsDecimal(def.type) || def.size == field.Size())) {
            feed.source = TFieldFeed::TSource::fsDirect;
            feed.column = column;
            continue;
        }
        feed.source = TFieldFeed::TSource::fsConverted;
        // Every row is converted here, before Apply touches the table, so a conversion error
        // leaves the table as it was for this database.
        feed.converted.reserve(rows.RowCount());
        for (std::size_t r = 0; r < rows.RowCount(); ++r)
            feed.converted.push_back(ConvertValue(def, field, rows.PhysicalValue(column, r)));
    }
    return feeds;
}

void AppendPhysical(memtable::TmtbBulkAppend& bulk, const TmtbVariant& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // Any other variant alternative is appended as an integer through its ms member.
            if constexpr (std::is_same_v<T, std::monostate>)
                bulk.Null();
            else if constexpr (std::is_same_v<T, bool>)
                bulk.Bool(v);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                bulk.Int(v);
            else if constexpr (std::is_same_v<T, double>)
                bulk.Double(v);
            else if constexpr (std::is_same_v<T, std::string>)
                bulk.Text(v);
            else
                bulk.Int(v.ms);
        },
        value);
}

void AppendRow(memtable::TmtbBulkAppend& bulk, const std::vector<TFieldFeed>& feeds,
               const TCubeFetchedRows& rows, std::size_t row) {
    // Values go in feed order, which is field order, and EndRecord closes the row.
    for (const TFieldFeed& feed : feeds) {
        switch (feed.source) {
        case TFieldFeed::TSource::fsNull:
            bulk.Null();
            break;
        case TFieldFeed::TSource::fsConstant:
            bulk.Code(feed.constantCode);
            break;
        case TFieldFeed::TSource::fsConverted:
            AppendPhysical(bulk, feed.converted[row]);
            break;
        case TFieldFeed::TSource::fsDirect:
            // Null is checked first because null rows hold placeholder zeros in the fetched
            // vectors.
            if (rows.IsNull(feed.column, row)) {
                bulk.Null();
                break;
            }
            switch (feed.kind) {
            case TmtbPhysicalKind::pkText:
                // Two lookups: the row's fetched code, then the table code that ResolveTextCodes
                // stored for it.
                bulk.Code(feed.codes[rows.TextCode(feed.column, row)]);
                break;
            case TmtbPhysicalKind::pkDouble:
                bulk.Double(rows.Double(feed.column, row));
                break;
            case TmtbPhysicalKind::pkBool:
                bulk.Bool(rows.Bool(feed.column, row));
                break;
            default:
                bulk.Int(rows.Int(feed.column, row));
                break;
            }
            break;
        }
    }
    bulk.EndRecord();
}

} // namespace

std::string TCubeDatabaseError::BoxText() const {
    return CantConnectToDatabaseText(database.databasePath, message);
}

TCubeLoadSession::TCubeLoadSession(TCubeDocument& document, const TCubeLoadJob& job)
    : m_document(document), m_refresh(job.refresh), m_queryName(job.queryName) {
    // The grid computes once, at the end, not after every database.
    m_document.m_main.DisableControls();
}

TCubeLoadSession::~TCubeLoadSession() {
    // After Finish the controls are already enabled again, so only an unfinished session does it
    // here.
    if (!m_finished)
        m_document.m_main.EnableControls();
}

void TCubeLoadSession::TakeStructure(const TCubeFetchedRows& rows) {
    // Both checks come before ClearCube, so a database that fails them leaves the old cube in
    // place.
    if (rows.ColumnCount() > kMaxCopiedColumns)
        throw memtable::EMemTableError(std::string(memtable::msg::kTooManyFieldDefs));
    for (const char* reserved : {kDataBaseAlias, kQueryName})
        if (const int column = rows.FindColumn(reserved); column >= 0)
            throw ECubeError(
                ReservedColumnText(rows.Columns()[static_cast<std::size_t>(column)].name));
    // The old cube goes only now that a database answered.
    m_document.ClearCube();
    TnbmtMemTable& table = m_document.m_main;
    m_document.InvalidateSource();
    // The two added fields come after the copied columns, so they are always the last two fields
    // of the table.
    table.Close();
    table.CopyStructureFrom(rows.Columns(), memtable::mtcpoStructure | memtable::mtcpoProperties |
                                                memtable::mtcpoFieldIndex);
    table.AddFieldDef(kDataBaseAlias, TmtbFieldType::ftString, kDataBaseAliasSize);
    table.AddFieldDef(kQueryName, TmtbFieldType::ftString, kQueryNameSize);
    table.Open();
    // Later databases of the same load reuse this structure instead of replacing it.
    m_structureTaken = true;
}

void TCubeLoadSession::DeleteRowsOfAlias(const std::string& alias) {
    TnbmtMemTable& table = m_document.m_main;
    memtable::TmtbField& aliasField = table.FieldByName(kDataBaseAlias);
    // Next is called only for a kept row; after a Delete the cursor's current row is examined
    // again.
    table.First();
    while (!table.Eof()) {
        // Rows with a null alias are always kept.
        if (!aliasField.IsNull() && aliasField.AsString() == alias)
            table.Delete();
        else
            table.Next();
    }
    table.First();
}

std::optional<TCubeDatabaseError> TCubeLoadSession::Apply(TCubeDatabaseOutcome outcome) {
    std::optional<TCubeDatabaseError> error;
    // A failed fetch is recorded without touching the table.
    if (!outcome.Succeeded()) {
        error = TCubeDatabaseError{outcome.database, outcome.error};
    } else {
        try {
            const TCubeFetchedRows& rows = *outcome.rows;
            // Only a full load takes the structure, from the first database that succeeds; a
            // refresh keeps the table's fields.
            if (!m_refresh && !m_structureTaken)
                TakeStructure(rows);
            TnbmtMemTable& table = m_document.m_main;
            std::vector<TFieldFeed> feeds =
                PrepareFeeds(table, rows, outcome.database.aliasName, m_queryName);
            m_document.InvalidateSource();
            if (m_refresh)
                DeleteRowsOfAlias(outcome.database.aliasName);
            const std::size_t count = rows.RowCount();
            // Tested after the deletion, so a refresh that removes every row also takes the
            // reverse-order path.
            const bool empty = table.StoredRecordCount() == 0;
            memtable::TmtbBulkAppend bulk(table);
            bulk.Reserve(count);
            ResolveTextCodes(bulk, table, feeds, rows);
            if (empty) {
                // Into an empty table the reverse order is simply appended.
                for (std::size_t i = count; i-- > 0;)
                    AppendRow(bulk, feeds, rows, i);
                bulk.Finish();
            } else {
                for (std::size_t i = 0; i < count; ++i)
                    AppendRow(bulk, feeds, rows, i);
                bulk.FinishBeforeFirst();
            }
            // Counted only once all rows are in; an exception before this point skips the counts
            // and is recorded as the database's error.
            ++m_summary.databasesLoaded;
            m_summary.rowsAdded += count;
        } catch (const std::exception& e) {
            // Any std::exception from structure, conversion or appending becomes this database's
            // error with its text, and the next outcome is applied as usual.
            error = TCubeDatabaseError{outcome.database, e.what()};
        }
    }
    // Both kinds of failure go into the summary and are also returned for the caller's error box.
    if (error)
        m_summary.errors.push_back(*error);
    return error;
}

TCubeLoadSummary TCubeLoadSession::Finish(bool cancelled) {
    m_summary.cancelled = cancelled;
    m_finished = true;
    m_document.m_main.EnableControls();
    // When no database answered, the cube is the one before, arrangement and all: nothing to
    // save and nothing to reset.
    if (m_summary.databasesLoaded == 0)
        return m_summary;
    // The cube is marked modified only when at least one database loaded, and only a full load
    // also resets the pivot fields.
    m_document.SetCubeModified(true);
    if (!m_refresh)
        m_document.ResetPivotFields();
    return m_summary;
}

} // namespace orv::cube
