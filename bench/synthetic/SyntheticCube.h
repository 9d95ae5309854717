#pragma once

#include "memtable/TnbmtMemTable.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A deterministic synthetic cube for benchmarks: the same seed and row count give the same
// table on every machine.
//
//   TnbmtMemTable cube;
//   orv::bench::FillSyntheticCube(cube, 1'000'000);           // defines, opens and fills
//   orv::bench::WriteSyntheticCube("cube.ovq", 1'000'000);     // the same rows as a cube file,
//                                                             // streamed
//
// Columns (field order): Region String(20) 8 values; Country String(30) 60 values, each in
// one region; Product String(30) 2,000 values; Customer String(30) 200,000 values;
// OrderDate Date over 2004-2007; Year SmallInt; Month SmallInt; Quantity Integer 1-100;
// Amount Float (quantity times a per-product price, in cents); DataBaseAlias String(25)
// 3 values; QueryName String(50) 1 value. No nulls.
namespace orv::bench {

inline constexpr uint64_t kSyntheticSeed = 20070305;

void DefineSyntheticCube(memtable::TnbmtMemTable& table);
// Closes the table, defines the columns, opens it and appends `rows` records.
void FillSyntheticCube(memtable::TnbmtMemTable& table, size_t rows, uint64_t seed = kSyntheticSeed);
// Saves the rows FillSyntheticCube makes through the CSV stream format, a batch of rows at a
// time: memory holds one batch, whatever the row count.
void WriteSyntheticCube(const std::string& fileName, size_t rows, uint64_t seed = kSyntheticSeed,
                        size_t rowsPerBatch = size_t(1) << 22);

// Bytes the rows would take as plain typed columns (text as 4-byte codes plus the distinct
// texts once, SmallInt 2 bytes, Integer and Date 4, Float 8): the yardstick for memory.
size_t RawColumnBytes(size_t rows);

} // namespace orv::bench
