/*
 * Supplies the demo's column lists without a database. BuiltInSchema returns a fixed order-entry
 * schema. AddColumnsNamedIn then widens a schema from a SELECT text in two passes. The first pass
 * records every table the parser finds, along with the plain columns listed for it. The second
 * pass scans the raw text for qualified names such as "C.CITY" and files each one under the table
 * that its qualifier refers to. A column that is already present is never added twice. GuessType
 * picks a type for a new column from its name alone.
 */
#include "DemoSchema.h"

#include "querybuilder/QBStringUtils.h"
#include "querybuilder/TQBIBSelectParser.h"

#include <regex>

namespace orv::qb::demo {

using enum memtable::TmtbFieldType;
using ui::TQBFieldSource;

TDemoSchema BuiltInSchema() {
    return {
        {"CUSTOMER",
         {{"CUST_NO", ftInteger},
          {"CUSTOMER", ftString},
          {"CONTACT_FIRST", ftString},
          {"CONTACT_LAST", ftString},
          {"PHONE_NO", ftString},
          {"ADDRESS_LINE1", ftString},
          {"CITY", ftString},
          {"COUNTRY", ftString},
          {"ON_HOLD", ftFixedChar}}},
        {"SALES",
         {{"PO_NUMBER", ftFixedChar},
          {"CUST_NO", ftInteger},
          {"SALES_REP", ftSmallint},
          {"ORDER_STATUS", ftString},
          {"ORDER_DATE", ftDateTime},
          {"SHIP_DATE", ftDateTime},
          {"QTY_ORDERED", ftInteger},
          {"TOTAL_VALUE", ftBCD},
          {"DISCOUNT", ftFloat}}},
        {"EMPLOYEE",
         {{"EMP_NO", ftSmallint},
          {"FIRST_NAME", ftString},
          {"LAST_NAME", ftString},
          {"PHONE_EXT", ftString},
          {"HIRE_DATE", ftDateTime},
          {"DEPT_NO", ftFixedChar},
          {"JOB_CODE", ftString},
          {"JOB_COUNTRY", ftString},
          {"SALARY", ftBCD},
          {"FULL_NAME", ftString}}},
        {"DEPARTMENT",
         {{"DEPT_NO", ftFixedChar},
          {"DEPARTMENT", ftString},
          {"HEAD_DEPT", ftFixedChar},
          {"MNGR_NO", ftSmallint},
          {"BUDGET", ftBCD},
          {"LOCATION", ftString},
          {"PHONE_NO", ftString}}},
        {"COUNTRY", {{"COUNTRY", ftString}, {"CURRENCY", ftString}}},
        {"PROJECT",
         {{"PROJ_ID", ftFixedChar},
          {"PROJ_NAME", ftString},
          {"PROJ_DESC", ftBlob},
          {"TEAM_LEADER", ftSmallint},
          {"PRODUCT", ftString}}},
    };
}

namespace {

// Decides by name alone, on the uppercased name. "CUST_NO", "PHONE_NO" and "ID" give ftInteger,
// "SHIP_DATE" gives ftDate, "UNIT_PRICE" gives ftFloat, and any other name gives ftString. The
// checks run in that order, so "DATE_NO" ends as ftInteger.
memtable::TmtbFieldType GuessType(const std::string& column) {
    const std::string upper = UpperCase(column);
    if (upper == "ID" || upper.ends_with("_ID") || upper.ends_with("_NO") || upper.ends_with("NO"))
        return ftInteger;
    if (upper.find("DATE") != std::string::npos)
        return ftDate;
    if (upper.find("AMOUNT") != std::string::npos || upper.find("PRICE") != std::string::npos)
        return ftFloat;
    return ftString;
}

// Keeps the list free of duplicates as judged by SameText, so a column from the built-in schema
// keeps its declared type and never gets a guessed one.
void AddColumn(TQBFieldSource& columns, const std::string& name) {
    for (const auto& column : columns)
        if (SameText(column.Name, name))
            return;
    columns.push_back({name, GuessType(name)});
}

} // namespace

// The parser's errors are swallowed, so a text that does not parse still goes through the regex
// pass with whatever tables were recognised.
void AddColumnsNamedIn(TDemoSchema& schema, const std::string& sql) {
    TQBIBSelectParser parser;
    parser.OnParserError = [](TQBSelectParser&, const std::string&, const std::string&, int, int) {
    };
    parser.ParseSQL(sql);
    std::map<std::string, std::string> tableOfReference;
    for (const auto& table : parser.Tables()) {
        if (table->IsPseudoTable())
            continue;
        // Both the alias and the real name map to the real name, so "CUSTOMER.CITY" and "C.CITY"
        // in "FROM CUSTOMER C" both reach the same entry. Keys are uppercased so that the later
        // lookup ignores case.
        tableOfReference[UpperCase(table->Reference())] = table->TableName();
        tableOfReference[UpperCase(table->TableName())] = table->TableName();
        // std::map::operator[] creates an empty column list for a table the schema does not know,
        // so the table appears even if no column is ever found for it.
        TQBFieldSource& columns = schema[table->TableName()];
        for (int i = 0; i < table->Fields().Count(); ++i)
            if (table->Fields()[i].Kind() == qekField && table->Fields()[i].Text() != "*" &&
                !table->Fields()[i].IsProcedureArgument())
                AddColumn(columns, table->Fields()[i].Text());
    }
    // Matches any IDENT.IDENT pair anywhere in the text, including inside string literals. A pair
    // whose qualifier names no table of the text is dropped by the lookup below.
    const std::regex qualified(R"(([A-Za-z_][A-Za-z0-9_$]*)\.([A-Za-z_][A-Za-z0-9_$]*))");
    for (auto it = std::sregex_iterator(sql.begin(), sql.end(), qualified);
         it != std::sregex_iterator(); ++it) {
        const auto table = tableOfReference.find(UpperCase((*it)[1].str()));
        if (table != tableOfReference.end())
            AddColumn(schema[table->second], (*it)[2].str());
    }
}

} // namespace orv::qb::demo
