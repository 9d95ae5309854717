#pragma once

#include "firebird/TFbValue.h"
#include "memtable/TmtbFieldDefs.h"

// How a Firebird result column becomes a column of the cube data table. One mapping for
// every result type, so that the loader, the tests and the documentation agree:
//
//   Firebird type                         cube column           value
//   SMALLINT                              SmallInt              exact
//   INTEGER                               Integer               exact
//   BIGINT                                LargeInt              exact
//   NUMERIC/DECIMAL(p,s), s > 0, stored   FMTBcd, size s        exact decimal (the scaled
//     as SMALLINT, INTEGER or BIGINT        (precision 4/9/18)    integer itself, never a
//                                                                 double)
//   FLOAT, DOUBLE PRECISION               Float                 as the client returns it
//   DATE                                  Date                  exact
//   TIME                                  Time                  to the millisecond
//   TIMESTAMP                             DateTime              to the millisecond
//   CHAR(n)                               FixedChar, size n     as stored, blank-padded
//   VARCHAR(n)                            String, size n        exact
//   CHAR(n)/VARCHAR(n) CHARACTER SET      Bytes / VarBytes,     raw bytes
//     OCTETS                                size n
//   BLOB SUB_TYPE TEXT                    Memo                  exact, any length
//   BLOB of any other sub-type            Blob                  raw bytes, any length
//   BOOLEAN                               Boolean               exact
//
// Any other type (arrays, the untyped NULL of "SELECT NULL", types of later server versions)
// raises ECubeError with UnsupportedColumnTypeText.
namespace orv::cube {

memtable::TmtbFieldDef CubeFieldDefOf(const fb::TFbColumn& column);

} // namespace orv::cube
