#pragma once

// One fuzz input run through the query builder: the first byte picks the flavour, dialect,
// server and formatting; the rest is the statement. Shared by the libFuzzer target and the
// test that replays the kept corpus.

#include "querybuilder/EQBParserError.h"
#include "querybuilder/TQBIBSelectParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace orv::qb::fuzz {

// Stops the run when an invariant breaks; under libFuzzer this keeps the input.
inline void Require(bool condition) {
    if (!condition)
        std::abort();
}

inline std::unique_ptr<TQBSelectParser> MakeParser(std::uint8_t options) {
    std::unique_ptr<TQBSelectParser> parser;
    if (options & 0x01) {
        auto ib = std::make_unique<TQBIBSelectParser>();
        ib->SetDialect((options & 0x02) ? qibDialect1 : qibDialect3);
        ib->SetServer(static_cast<TQBIBSQLServer>(((options >> 2) & 3) % 3));
        parser = std::move(ib);
    } else {
        parser = std::make_unique<TQBSelectParser>();
    }
    parser->ScriptFormat().KeywordsFormat = static_cast<TQBFormatMode>((options >> 4) & 3);
    parser->ScriptFormat().AlwaysBracketConditions = (options & 0x40) == 0;
    if (options & 0x80)
        parser->OnParserError = [](TQBSelectParser&, const std::string&, const std::string&, int,
                                   int) {};
    return parser;
}

// Parses, writes, reads the written text again and changes the model the way the canvas
// does; every step must end in a model or a reported error.
inline void RunInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return;
    const std::uint8_t options = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::unique_ptr<TQBSelectParser> parser = MakeParser(options);
    try {
        parser->ParseSQL(text);
    } catch (const EQBParserError& error) {
        Require(error.ErrorCode() >= 1 && error.ErrorCode() <= 5);
        return;
    }
    std::string first;
    try {
        first = parser->GetSQL();
    } catch (const std::runtime_error&) {
        return; // joins that form no chain
    }
    // What the Firebird flavour wrote in dialect 3, it reads back. The base flavour writes
    // aliases unquoted unless told otherwise, dialect 1 cannot quote names, and a name that
    // itself begins and ends with a double quote reads as already quoted when written, so
    // those texts need not read back.
    const bool namesWithQuotes = text.find("\"\"") != std::string::npos;
    if (parser->Valid() && !first.empty() && (options & 0x03) == 0x01 && !namesWithQuotes) {
        // Reading normalises join conditions so that the joined table is on the right; from
        // the second generation on, the text no longer changes.
        std::unique_ptr<TQBSelectParser> again = MakeParser(options & 0x7f);
        try {
            again->ParseSQL(first);
            Require(again->Valid());
            const std::string second = again->GetSQL();
            again->ParseSQL(second);
            Require(again->Valid());
            Require(again->GetSQL() == second);
        } catch (const std::runtime_error&) {
            Require(false);
        }
    }
    try {
        TQBTableDefs& tables = parser->Tables();
        if (tables.Count() > 0)
            tables[tables.Count() - 1].SetAlias("Z");
        if (tables.Count() > 1) {
            TQBTableDef& target = tables[1];
            parser->AbsorbTableFields(target, {"A", "B", "X"});
        }
        if (tables.Count() > 0) {
            tables.Remove(&tables[0]);
            const std::vector<TQBFieldDef*> fields = tables.FieldsInOrder();
            for (size_t i = 0; i < fields.size(); ++i)
                Require(fields[i]->Order() == static_cast<int>(i));
        }
        parser->GetSQL();
    } catch (const std::runtime_error&) {
    }
}

} // namespace orv::qb::fuzz
