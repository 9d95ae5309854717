#pragma once

#include <string>

namespace orv::qb::bench {

// A 200-line SELECT over 20 tables chained by joins (every third one outer), 60 output
// columns, 100 conditions and sort entries that fill it up. Every table has the columns
// ID, PARENT_ID, NAME, AMOUNT, CODE, CREATED and FLAG.
inline std::string LargeSelect() {
    constexpr int kTables = 20;
    constexpr int kConditions = 100;
    std::string sql = "SELECT DISTINCT\n";
    int lines = 1;
    // Three output columns per table, an aggregate-free mix of plain fields and expressions.
    for (int t = 1; t <= kTables; ++t) {
        const std::string a = "A" + std::to_string(t);
        sql += "  " + a + ".ID,\n";
        sql += "  " + a + ".NAME AS NAME_" + std::to_string(t) + ",\n";
        sql += "  " + a + ".AMOUNT * 2 + " + std::to_string(t) + (t < kTables ? ",\n" : "\n");
        lines += 3;
    }
    sql += "FROM\n  CUSTOMER_TABLE_1 A1\n";
    lines += 2;
    for (int t = 2; t <= kTables; ++t) {
        const std::string a = "A" + std::to_string(t);
        const std::string previous = "A" + std::to_string(t - 1);
        sql += (t % 3 == 0 ? "  LEFT OUTER JOIN " : "  INNER JOIN ") + std::string("TABLE_") +
               std::to_string(t) + " " + a + " ON " + previous + ".ID = " + a + ".PARENT_ID\n";
        ++lines;
    }
    sql += "WHERE\n";
    ++lines;
    for (int c = 0; c < kConditions; ++c) {
        const std::string a = "A" + std::to_string(c % kTables + 1);
        std::string condition;
        switch (c % 5) {
        case 0:
            condition = a + ".AMOUNT > " + std::to_string(c * 10);
            break;
        case 1:
            condition = a + ".NAME LIKE 'N" + std::to_string(c) + "%'";
            break;
        case 2:
            condition = a + ".CODE IN (1, 2, 3, " + std::to_string(c) + ")";
            break;
        case 3:
            condition = a + ".CREATED BETWEEN '2007-01-01' AND '2007-12-31'";
            break;
        default:
            condition = "(" + a + ".FLAG IS NULL OR " + a + ".FLAG = " + std::to_string(c) + ")";
            break;
        }
        sql += "  " + condition + (c + 1 < kConditions ? (c % 7 == 6 ? " OR\n" : " AND\n") : "\n");
        ++lines;
    }
    // Sort entries fill the statement up to 200 lines.
    sql += "ORDER BY\n";
    ++lines;
    for (int t = 1; lines < 200; ++t) {
        sql += "  A" + std::to_string(t) + ".ID" + (t % 2 == 0 ? " DESC" : "");
        sql += lines + 1 < 200 ? ",\n" : "\n";
        ++lines;
    }
    return sql;
}

} // namespace orv::qb::bench
