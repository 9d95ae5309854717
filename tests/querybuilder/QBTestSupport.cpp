/*
 * Renders a parsed SELECT model as plain text so that tests can compare parse results as strings.
 * DescribeModel walks the tables and their fields, then the joins, WHERE, HAVING, GROUP BY, ORDER
 * BY and DISTINCT. Expressions go through DescribeNode, which recurses into arguments, and
 * condition trees go through DescribeGroup, which recurses into subgroups. KindName and GroupName
 * supply short labels. WithNewlines turns CR LF into LF.
 */
#include "QBTestSupport.h"

namespace orv::qb::test {

namespace {

// The switch has no default, so a value that matches none of the listed kinds falls through to
// "?".
const char* KindName(TQBExpressionKind kind) {
    switch (kind) {
    case qekOther:
        return "other";
    case qekFunction:
        return "func";
    case qekField:
        return "field";
    case qekInteger:
        return "int";
    case qekDecimal:
        return "dec";
    case qekString:
        return "str";
    case qekExpression:
        return "expr";
    case qekParameter:
        return "param";
    }
    return "?";
}

const char* GroupName(TQBGroupKind kind) {
    switch (kind) {
    case qgkAll:
        return "All";
    case qgkAny:
        return "Any";
    case qgkNone:
        return "None";
    case qgkNotAll:
        return "NotAll";
    case qgkNot:
        return "Not";
    }
    return "?";
}

// Recursion builds text:kind and adds the arguments in parentheses, separated by commas. A node
// with no arguments gets no parentheses, so a function with one field argument reads like
// F:func(X:field).
std::string DescribeNode(const TQBFunctionDef& node) {
    std::string text = node.Text() + ":" + KindName(node.Kind());
    if (node.Args().Count() > 0) {
        text += "(";
        for (int i = 0; i < node.Args().Count(); ++i)
            text += (i ? "," : "") + DescribeNode(node.Args()[i]);
        text += ")";
    }
    return text;
}

// A subgroup is written recursively in place of a condition. A plain condition is its left side,
// its operator caption, then its operands; the first operand follows a space and the rest are
// joined by "|", so two operands read " a|b".
std::string DescribeGroup(const TQBCriterions& group) {
    std::string text = std::string(GroupName(group.GroupKind())) + "(";
    for (int i = 0; i < group.Count(); ++i) {
        const TQBCriterion& criterion = group[i];
        if (i)
            text += ", ";
        if (criterion.IsGroup()) {
            text += DescribeGroup(criterion.Group());
            continue;
        }
        text += DescribeNode(criterion.LeftExpression()) + " " + criterion.OperatorCaption();
        for (int j = 0; j < criterion.Operands().Count(); ++j)
            text += (j ? "|" : " ") + DescribeNode(criterion.Operands()[j]);
    }
    return text + ")";
}

} // namespace

std::string DescribeModel(const TQBSelectParser& parser) {
    std::string text = "tables:";
    for (int t = 0; t < parser.Tables().Count(); ++t) {
        const TQBTableDef& table = parser.Tables()[t];
        // The first table starts with " [" and each later one with "; [". Procedure tables get
        // "proc" right after the closing bracket.
        text += (t ? "; [" : " [") + table.TableName() + "|" + table.Alias() + "]";
        if (table.TableKind() == qtbProcedure)
            text += "proc";
        for (int f = 0; f < table.Fields().Count(); ++f) {
            const TQBFieldDef& field = table.Fields()[f];
            text += (f ? ", " : " ") + DescribeNode(field);
            if (!field.Alias().empty())
                text += " AS " + field.Alias();
            text += " #" + std::to_string(field.Order());
        }
    }
    // Each section after tables is written only when it is not empty, so a model with no tables
    // reads just "tables:".
    if (parser.Joins().Count() > 0) {
        text += "\njoins:";
        for (int j = 0; j < parser.Joins().Count(); ++j) {
            const TQBJoinDef& join = parser.Joins()[j];
            text += (j ? ", " : " ") + join.LeftTable + "." + join.LeftField + join.Relate +
                    join.RightTable + "." + join.RightField + "/" + std::to_string(join.JoinType);
        }
    }
    if (parser.Where().Count() > 0)
        text += "\nwhere: " + DescribeGroup(parser.Where());
    if (parser.Having().Count() > 0)
        text += "\nhaving: " + DescribeGroup(parser.Having());
    if (parser.GroupBy().Count() > 0) {
        text += "\ngroup:";
        for (int i = 0; i < parser.GroupBy().Count(); ++i)
            text += (i ? ", " : " ") + parser.GroupBy()[i];
    }
    if (parser.OrderBy().Count() > 0) {
        text += "\norder:";
        for (int i = 0; i < parser.OrderBy().Count(); ++i)
            text += (i ? ", " : " ") + parser.OrderBy()[i] +
                    (parser.OrderBy().Direction(i) == qsdDescending ? " desc" : "");
    }
    if (parser.Distinct())
        text += "\ndistinct";
    return text;
}

std::string WithNewlines(const std::string& sql) {
    std::string text;
    for (size_t i = 0; i < sql.size(); ++i) {
        // Only a CR that is directly followed by LF is dropped, so "a\r\nb" becomes "a\nb". A lone
        // CR, or a CR at the very end, is kept.
        if (sql[i] == '\r' && i + 1 < sql.size() && sql[i + 1] == '\n')
            continue;
        text += sql[i];
    }
    return text;
}

} // namespace orv::qb::test
