#pragma once

#include "memtable/TnbmtMemTable.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::memtable {

class TmtbCommon;

// What takes part in a save or a load; each flag is set separately for saving and loading.
enum TmtbStreamFlag : uint32_t {
    sfData = 1u << 0,              // records
    sfCalculated = 1u << 1,        // calculated fields
    sfLookup = 1u << 2,            // lookup fields
    sfNonVisible = 1u << 3,        // fields whose Visible flag is off
    sfBlobs = 1u << 4,             // blob and memo fields
    sfDef = 1u << 5,               // field definitions (reading them rebuilds the table)
    sfIndexDef = 1u << 6,          // index definitions
    sfFiltered = 1u << 7,          // save: suspend the filter, so that all records are written
    sfDeltas = 1u << 8,            // save: refused by text formats
    sfAppend = 1u << 9,            // save: write at the end of an existing file
    sfFieldKind = 1u << 10,        // save: name each field's real kind
    sfFromStart = 1u << 11,        // load: read from the start of the file
    sfQuoteOnlyStrings = 1u << 12, // quote only text and binary values
    sfNoHeader = 1u << 13,         // no header line
};
using TmtbStreamFlags = uint32_t;

// Base of the formats a table loads from and saves to: which fields and records take part
// and the steps around a load or save. A format object keeps only its settings between
// calls.
class TmtbCustomStreamFormat {
public:
    virtual ~TmtbCustomStreamFormat() = default;
    virtual std::string_view Version() const { return "1.00"; }

    TmtbStreamFlags SaveFlags =
        sfData | sfNonVisible | sfBlobs | sfDef | sfIndexDef | sfFiltered | sfFieldKind;
    TmtbStreamFlags LoadFlags = sfData | sfNonVisible | sfBlobs | sfDef | sfIndexDef | sfFromStart;

    virtual void Save(TnbmtMemTable& table, const std::string& fileName) = 0;
    virtual void Load(TnbmtMemTable& table, const std::string& fileName) = 0;

protected:
    // Fields written, in field order.
    std::vector<int> SaveFields(const TnbmtMemTable& table) const;
    bool TakesPartInLoad(const TmtbField& field) const;

    // Table hooks for the derived formats.
    static TmtbCommon& Store(TnbmtMemTable& table) { return *table.m_store; }
    static void BeginLoad(TnbmtMemTable& table);
    static void EndLoad(TnbmtMemTable& table); // may raise the duplicate-key error
    static void BeginSave(TnbmtMemTable& table, bool suspendFilter, bool& wasFiltered);
    static void EndSave(TnbmtMemTable& table, bool wasFiltered);
    static void Progress(TnbmtMemTable& table, int percent, TmtbProgressCode code) {
        table.Progress(percent, code);
    }
    // Intermediate progress of a load or save: every whole percent between 0 and 100 is
    // reported once and in order, however the work advances (one big step fills in the
    // percentages it passed). Begin and end (0 and 100) belong to BeginLoad/EndLoad and
    // BeginSave/EndSave.
    class TProgressSteps {
    public:
        TProgressSteps(TnbmtMemTable& table, TmtbProgressCode code)
            : m_table(table), m_code(code) {}
        void Report(unsigned long long done, unsigned long long total) {
            if (total == 0)
                return;
            const int percent = static_cast<int>(
                std::min<unsigned long long>(99, done >= total ? 99 : done * 100 / total));
            while (m_last < percent)
                Progress(m_table, ++m_last, m_code);
        }

    private:
        TnbmtMemTable& m_table;
        TmtbProgressCode m_code;
        int m_last = 0;
    };
    static void ClearStructure(TnbmtMemTable& table);
    static TmtbField& AddLoadedField(TnbmtMemTable& table, const TmtbFieldDef& def);
    // Storage ids of the records in the order of the current index (settled first). Returns
    // true, leaving ids empty, when that order is simply every stored record in turn.
    static bool RecordsInCurrentOrder(TnbmtMemTable& table, bool applyFilter,
                                      std::vector<uint32_t>& ids);
    static void NoteAutoIncMax(TnbmtMemTable& table, int64_t value);
    // Applies recode to every name and text of the structure (field names, display labels,
    // edit masks, default expressions, index definitions): a load that learns late that its
    // file is not UTF-8 decodes them again, as it does the values.
    static void RecodeStructure(TnbmtMemTable& table,
                                const std::function<std::string(std::string_view)>& recode);
    static void ResetAutoInc(TnbmtMemTable& table) { table.ResetAutoInc(); }
    static int AutoIncField(const TnbmtMemTable& table) { return table.m_autoIncField; }
};

} // namespace orv::memtable
