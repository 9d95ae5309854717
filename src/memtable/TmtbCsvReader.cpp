// Loading through the CSV stream format.
#include "memtable/TmtbCommon.h"
#include "memtable/TmtbConvert.h"
#include "memtable/TmtbCsvRecordParser.h"
#include "memtable/TmtbCsvText.h"
#include "memtable/TmtbErrors.h"
#include "memtable/TmtbValueText.h"
#include "memtable/TnbmtMemTableCSVStreamFormat.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace orv::memtable {

namespace {

constexpr size_t kMinBytesPerThread = 1 << 20;
constexpr size_t kProgressStep = 100 * 8192; // one progress report per 100 blocks of 8 KiB

std::string UpperAZ(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return out;
}

int ParseIntItem(const std::vector<std::string>& items, size_t i) {
    if (i >= items.size())
        return 0;
    int64_t v;
    if (!valuetext::ParseInt(items[i], v) || v < INT32_MIN || v > INT32_MAX)
        throw EMemTableError(valuetext::NotValidMessage(items[i], TmtbFieldType::ftInteger));
    return static_cast<int>(v);
}

// Reads a file into memory: mapped when the platform allows, copied otherwise.
class TFileData {
public:
    explicit TFileData(const std::string& fileName) : m_file(QString::fromStdString(fileName)) {
        if (!m_file.open(QIODevice::ReadOnly))
            throw EMemTableError("Cannot open file \"" + fileName + "\". " +
                                 m_file.errorString().toStdString());
        const qint64 size = m_file.size();
        if (size > 0) {
            if (uchar* data = m_file.map(0, size)) {
                m_begin = reinterpret_cast<const char*>(data);
                m_end = m_begin + size;
                return;
            }
        }
        m_copy = m_file.readAll();
        m_begin = m_copy.constData();
        m_end = m_begin + m_copy.size();
    }
    const char* Begin() const { return m_begin; }
    const char* End() const { return m_end; }

private:
    QFile m_file;
    QByteArray m_copy;
    const char* m_begin = nullptr;
    const char* m_end = nullptr;
};

} // namespace

void TnbmtMemTableCSVStreamFormat::Load(TnbmtMemTable& table, const std::string& fileName) {
    const TFileData data(fileName);
    LoadFromMemory(table, std::string_view(data.Begin(), size_t(data.End() - data.Begin())));
}

void TnbmtMemTableCSVStreamFormat::LoadFromMemory(TnbmtMemTable& table, std::string_view bytes) {
    BeginLoad(table);
    std::exception_ptr failure;
    try {
        LoadBody(table, bytes.data(), bytes.data() + bytes.size());
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        EndLoad(table);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TnbmtMemTableCSVStreamFormat::ReadFieldLine(TnbmtMemTable& table, const std::string& text,
                                                 long long lineNumber) {
    const size_t eq = text.find('=');
    const std::string name = text.substr(0, eq);
    const std::vector<std::string> items = csv::SplitDefinitionItems(
        eq == std::string::npos ? std::string_view() : std::string_view(text).substr(eq + 1));
    const std::optional<TmtbFieldType> type = FieldTypeFromName(items[0]);
    if (!type || !IsAcceptedType(*type))
        throw EMemTableFormatError(msg::UnknownFieldType(items[0], text), lineNumber);
    const size_t n = items.size();
    std::string kind = "Data";
    std::string defaultExpression;
    size_t flagsEnd = n;
    if (n > 6) {
        defaultExpression = items[n - 1];
        kind = items[n - 2];
        flagsEnd = n - 2;
    } else if (n == 6) {
        kind = items[5];
        flagsEnd = 5;
    }
    bool required = false, readOnly = false, invisible = false;
    for (size_t i = 5; i < flagsEnd; ++i) {
        required = required || items[i] == "REQ";
        readOnly = readOnly || items[i] == "RO";
        invisible = invisible || items[i] == "INV";
    }
    TmtbFieldDef def;
    def.name = name;
    def.type = *type;
    def.size = ParseIntItem(items, 1);
    def.required = required;
    TmtbField& field = AddLoadedField(table, def);
    field.DisplayLabel = n > 2 ? items[2] : std::string();
    field.EditMask = n > 3 ? items[3] : std::string();
    field.ExplicitWidth = ParseIntItem(items, 4);
    field.ReadOnly = readOnly;
    field.Visible = !invisible;
    field.FieldKind = FieldKindFromName(kind);
    field.DefaultExpression = defaultExpression;
}

void TnbmtMemTableCSVStreamFormat::ReadIndexLine(TnbmtMemTable& table, const std::string& text) {
    const size_t eq = text.find('=');
    const std::vector<std::string> items = csv::SplitDefinitionItems(
        eq == std::string::npos ? std::string_view() : std::string_view(text).substr(eq + 1));
    TmtbIndexDef def;
    def.name = items.size() > 1 ? items[1] : text.substr(0, eq);
    def.fields = items[0];
    for (size_t i = 2; i < items.size(); ++i) {
        if (items[i] == "DESC")
            def.options |= ixDescending;
        else if (items[i] == "CASE")
            def.options |= ixCaseInsensitive;
        else if (items[i] == "NONMT")
            def.options |= ixNonMaintained;
        else if (items[i] == "UNIQ")
            def.options |= ixUnique;
    }
    table.IndexDefs().push_back(std::move(def));
}

void TnbmtMemTableCSVStreamFormat::LoadBody(TnbmtMemTable& table, const char* begin,
                                            const char* end) {
    if (begin == end)
        return;
    const char quote = CSVQuote;
    const char delimiter = m_fieldDelimiter;
    const bool loadDefs = LoadFlags & sfDef;
    const bool loadIndexDefs = loadDefs && (LoadFlags & sfIndexDef);

    // Definitions, then the header line.
    csv::TmtbCsvLineReader reader(begin, end);
    std::string_view line;
    long long lineNumber = 0;
    bool inDefinitions = false, inIndexes = false, haveLine = false;
    const char* recordsBegin = end;
    while (reader.Next(line)) {
        ++lineNumber;
        const std::vector<csv::TmtbCsvValue> values = csv::SplitValues(line, quote, delimiter);
        const std::string first = values.empty() || !values[0] ? std::string() : *values[0];
        if (first == "@@FILE VERSION@@")
            continue;
        if (first == "@@TABLEDEF START@@") {
            inDefinitions = true;
            if (loadDefs)
                ClearStructure(table);
        } else if (first == "@@INDEXDEF START@@") {
            inIndexes = true;
            if (loadIndexDefs)
                table.IndexDefs().clear();
        } else if (first == "@@INDEXDEF END@@") {
            inIndexes = false;
        } else if (first == "@@TABLEDEF END@@") {
            inDefinitions = false;
            table.Open();
        } else if (inDefinitions) {
            if (inIndexes) {
                if (loadIndexDefs)
                    ReadIndexLine(table, first);
            } else if (loadDefs) {
                ReadFieldLine(table, first, lineNumber);
            }
        } else {
            haveLine = true;
            recordsBegin = (LoadFlags & sfNoHeader) ? line.data() : reader.Position();
            break;
        }
    }

    // Columns: the header's names, or the fields' display names.
    std::vector<std::optional<std::string>> columns;
    if (haveLine && !(LoadFlags & sfNoHeader)) {
        columns = csv::SplitValues(line, quote, delimiter);
    } else {
        if (haveLine)
            --lineNumber; // that line is the first record
        for (int f = 0; f < table.FieldCount(); ++f)
            columns.emplace_back(table.Field(f).DisplayName());
    }
    TmtbCsvRecordPlan plan;
    plan.quote = quote;
    plan.delimiter = delimiter;
    plan.trueText = CSVTrueString;
    bool anyColumn = false;
    for (const auto& column : columns) {
        int match = -1;
        if (column) {
            const std::string name = UpperAZ(*column);
            for (int f = 0; f < table.FieldCount() && match < 0; ++f)
                if (UpperAZ(table.Field(f).DisplayName()) == name)
                    match = f;
            if (match >= 0 && !TakesPartInLoad(table.Field(match)))
                match = -1;
        }
        anyColumn = anyColumn || match >= 0;
        plan.columnField.push_back(match);
    }
    if (!anyColumn)
        throw EMemTableFormatError(std::string(msg::kNoFieldCount), lineNumber);
    if (!(LoadFlags & sfData))
        return;
    table.Open();
    for (int f = 0; f < table.FieldCount(); ++f) {
        const TmtbField& field = table.Field(f);
        TmtbCsvRecordPlan::TField fp;
        fp.type = field.DataType();
        fp.size = field.Size();
        fp.name = field.FieldName();
        if (!field.DefaultExpression.empty() && fp.type != TmtbFieldType::ftLargeint) {
            fp.hasDefault = true;
            fp.defaultValue =
                convert::PhysicalFromText(fp.type, fp.size, field.DefaultExpression, fp.name);
        }
        plan.fields.push_back(std::move(fp));
    }
    ReadRecords(table, plan, begin, recordsBegin, end, lineNumber);
}

void TnbmtMemTableCSVStreamFormat::ReadRecords(TnbmtMemTable& table, const TmtbCsvRecordPlan& plan,
                                               const char* fileBegin, const char* begin,
                                               const char* end, long long linesBefore) {
    ResetAutoInc(table);
    table.LoadedCompletely = true;
    TmtbCommon& store = Store(table);
    std::vector<TmtbColumn>& columns = store.Columns();

    // Parts split at line ends: a line never holds a line break, so each part is whole
    // records.
    unsigned threads = Threads ? Threads : std::max(1u, std::thread::hardware_concurrency());
    threads = std::min<unsigned>(threads, 16);
    const size_t bytes = size_t(end - begin);
    threads = std::max<size_t>(1, std::min<size_t>(threads, bytes / kMinBytesPerThread));
    if (table.LoadLimit > 0)
        threads = 1;
    std::vector<const char*> bounds{begin};
    for (unsigned t = 1; t < threads; ++t) {
        const char* b = std::max(bounds.back(), begin + bytes * t / threads);
        while (b < end && !csv::IsLineEnd(*b))
            ++b;
        bounds.push_back(b);
    }
    bounds.push_back(end);
    const size_t parts = bounds.size() - 1;

    std::vector<size_t> lines(parts);
    {
        std::vector<std::jthread> counters;
        for (size_t p = 1; p < parts; ++p)
            counters.emplace_back([&, p] { lines[p] = csv::CountLines(bounds[p], bounds[p + 1]); });
        lines[0] = csv::CountLines(bounds[0], bounds[1]);
    }
    if (table.LoadLimit > 0 && lines[0] > size_t(table.LoadLimit)) {
        lines[0] = size_t(table.LoadLimit);
        table.LoadedCompletely = false;
    }
    size_t total = 0;
    for (const size_t n : lines)
        total += n;
    if (total == 0)
        return;
    store.CountNewRecords(total);

    const size_t firstRow = store.StorageRows();
    for (auto& column : columns)
        column.ExtendRows(total);
    std::vector<std::unique_ptr<TmtbCsvRecordParser>> parsers;
    size_t row = firstRow;
    for (size_t p = 0; p < parts; ++p) {
        parsers.push_back(std::make_unique<TmtbCsvRecordParser>(plan, columns, row, lines[p]));
        row += lines[p];
    }

    std::atomic<size_t> bytesDone{0};
    {
        std::vector<std::jthread> workers;
        for (size_t p = 1; p < parts; ++p)
            workers.emplace_back([&, p] { parsers[p]->Run(bounds[p], bounds[p + 1], &bytesDone); });
        // This thread parses the first part and reports progress for all of them.
        const size_t fileSize = size_t(end - fileBegin);
        const size_t headBytes = size_t(begin - fileBegin);
        int lastPercent = -1;
        size_t nextReport = 0;
        std::atomic<size_t> ownBytes{0};
        auto report = [&] {
            const size_t done = headBytes + bytesDone.load() + ownBytes.load();
            if (done < nextReport)
                return;
            nextReport = done + kProgressStep;
            const int percent = static_cast<int>(done * 100 / fileSize);
            if (percent != lastPercent && percent < 100) {
                Progress(table, percent, TmtbProgressCode::mtpcLoad);
                lastPercent = percent;
            }
        };
        parsers[0]->Run(bounds[0], bounds[1], &ownBytes, report);
        report();
        for (auto& worker : workers) {
            while (worker.joinable()) {
                worker.join();
                report();
            }
        }
    }

    // Keep every record before the first value that did not convert.
    size_t kept = 0;
    long long failedLine = -1;
    std::string error;
    long long lineBase = linesBefore;
    for (size_t p = 0; p < parts; ++p) {
        const TmtbCsvRecordParser& parser = *parsers[p];
        kept += parser.RowsDone();
        if (parser.Failed()) {
            failedLine = lineBase + static_cast<long long>(parser.RowsDone()) + 1;
            error = parser.Error();
            break;
        }
        lineBase += static_cast<long long>(lines[p]);
    }
    size_t remaining = kept;
    for (size_t p = 0; p < parts && remaining > 0; ++p) {
        const size_t rows = std::min(remaining, parsers[p]->RowsDone());
        parsers[p]->Merge(rows);
        remaining -= rows;
    }
    parsers.clear();
    for (auto& column : columns)
        column.TruncateRows(firstRow + kept);
    store.RowOrder().AppendRange(static_cast<uint32_t>(firstRow), kept);

    const int autoInc = AutoIncField(table);
    if (autoInc >= 0) {
        const TmtbColumn& column = columns[size_t(autoInc)];
        for (size_t r = firstRow; r < firstRow + kept; ++r)
            if (!column.IsNull(r))
                NoteAutoIncMax(table, column.IntAt(r));
    }
    if (failedLine >= 0)
        throw EMemTableFormatError(error + " (line " + std::to_string(failedLine) + ")",
                                   failedLine);
}

} // namespace orv::memtable
