/*
 * Renames a table's qualifier throughout a parsed SELECT model. RenameTableReferences first
 * rebinds the joins. It stops there if another table still answers to the old reference. Otherwise
 * a local renamer walks the output field expressions, the WHERE and HAVING criteria trees, and the
 * GROUP BY and ORDER BY strings. Field nodes and sort entries are matched by their unquoted
 * leading qualifier and get the bare new reference. Free SQL text goes through ReplaceQualifier
 * with the quoted form of the new reference and the parser's name rules.
 */
#include "querybuilder/TQBAliasRename.h"

#include "querybuilder/QBQualifiers.h"
#include "querybuilder/QBStringUtils.h"
#include "querybuilder/TQBSelectParser.h"

namespace orv::qb {

namespace {

// Holds the old and new references with the parser's name rules and quote character, so one
// instance can rewrite any number of nodes and texts without looking them up again.
class TRenamer {
public:
    // FWritten is the new reference quoted by the scanner and is used only for SQL text. FNewRef
    // stays bare for field nodes and sort entries, which hold their names unquoted.
    TRenamer(TQBSelectParser& parser, const std::string& oldRef, const std::string& newRef)
        : FParser(parser), FRules(NameRulesOf(parser)), FOldRef(oldRef), FNewRef(newRef),
          FWritten(parser.Scanner().QuoteName(newRef)), FQuote(parser.Scanner().IdentQuoteChar()) {}

    std::string Text(const std::string& text) const {
        return ReplaceQualifier(text, FOldRef, FWritten, FRules);
    }

    // Expressions hold SQL text; string literals and parameter names hold no qualifiers; a
    // sub-select keeps its own table names, which may reuse the alias.
    void Node(TQBFunctionDef& node) const {
        // A node of the other kind whose trimmed text starts with SELECT counts as a sub-select.
        // Its text is left alone, but its arguments are still walked below.
        const bool subselect =
            node.Kind() == qekOther && StartsWithText(Trim(node.Text()), "SELECT");
        if (node.Kind() == qekField) {
            // A field reference holds its dotted name without quotes.
            const std::string qualifier = ExtractQualifier(node.Text(), FQuote, FQuote);
            // Only the qualifier's length is cut from the text, so the rest is kept: renaming old
            // to T2 turns old.Name into T2.Name. A field with no qualifier is left as it is.
            if (!qualifier.empty() && FParser.SameName(qualifier, FOldRef))
                node.SetText(FNewRef + node.Text().substr(qualifier.size()));
        } else if (node.Kind() != qekString && node.Kind() != qekParameter && !subselect) {
            std::string renamed = Text(node.Text());
            // The text is set only when it differs, so nodes the rename does not touch raise no
            // change notice.
            if (renamed != node.Text())
                node.SetText(std::move(renamed));
        }
        // Arguments are walked for every kind, so a call nested in another call is renamed at any
        // depth.
        for (int i = 0; i < node.ArgCount(); ++i)
            Node(node.Args()[i]);
    }

    void Criteria(TQBCriterions& group) const {
        for (const auto& criterion : group) {
            Node(criterion->LeftExpression());
            for (int i = 0; i < criterion->Operands().Count(); ++i)
                Node(criterion->Operands()[i]);
            // Group is reached only when IsGroup holds, so walking a plain criterion never creates
            // an empty group.
            if (criterion->IsGroup())
                Criteria(criterion->Group());
        }
    }

private:
    TQBSelectParser& FParser;
    TQBNameRules FRules;
    std::string FOldRef;
    std::string FNewRef;
    // The new reference as written in SQL text.
    std::string FWritten;
    char FQuote;
};

} // namespace

void RenameTableReferences(TQBSelectParser& parser, TQBTableDef& table, const std::string& oldRef,
                           const std::string& newRef) {
    // The guard on the model's change notifier lives until the function returns, so it covers
    // every edit below, the early return included.
    TQBUpdateGuard guard(parser.Changes());
    TQBJoinDefs& joins = parser.Joins();
    for (const auto& join : joins) {
        // The old values are kept so that ChangedFrom can be given the prior state, and it is
        // called only when some name really changed.
        const TQBJoinValues before = join->Values();
        bool changed = false;
        auto follow = [&](std::string& name, TQBTableDef*& link) {
            // A side follows when it is already bound to table, or when it is unbound and its name
            // matches the old reference. A side bound to another table is never touched, even if
            // its name matches.
            if (link == &table || (!link && !name.empty() && parser.SameName(name, oldRef))) {
                // A matching side whose name already equals newRef still gets its link set, but
                // does not by itself mark the join changed.
                changed = changed || name != newRef;
                name = newRef;
                link = &table;
            }
        };
        follow(join->LeftTable, join->LeftTableDef);
        follow(join->RightTable, join->RightTableDef);
        // The preferred table goes through a local string and is written back afterwards, unlike
        // the two sides above, which are handed to follow directly.
        std::string preferred = join->PreferredTable;
        follow(preferred, join->PreferredTableDef);
        join->PreferredTable = preferred;
        if (changed)
            join->ChangedFrom(before);
    }

    TQBTableDefs& tables = parser.Tables();
    // This check runs after the joins, since joins can be told apart by their links. It uses the
    // parser's SameName, so under case-insensitive rules T1 and t1 count as the same.
    for (const auto& other : tables)
        if (other.get() != &table && parser.SameName(other->Reference(), oldRef))
            return;

    const TRenamer renamer(parser, oldRef, newRef);
    // Every table's output fields are walked, not only table's own, because an expression in one
    // table's field can name another table's qualifier.
    for (const auto& owner : tables)
        for (int i = 0; i < owner->Fields().Count(); ++i)
            renamer.Node(owner->Fields()[i]);
    renamer.Criteria(parser.Where());
    renamer.Criteria(parser.Having());

    TQBGroupByItems& groupBy = parser.GroupBy();
    for (int i = 0; i < groupBy.Count(); ++i) {
        // GROUP BY entries are SQL text, so they take the quoted form through ReplaceQualifier.
        std::string renamed = renamer.Text(groupBy[i]);
        if (renamed != groupBy[i])
            groupBy.Set(i, std::move(renamed));
    }

    // Sort entries hold names without quotes, as the sorting panel shows them.
    TQBOrderByItems& orderBy = parser.OrderBy();
    const char q = parser.Scanner().IdentQuoteChar();
    for (int i = 0; i < orderBy.Count(); ++i) {
        // Renaming old to T2 turns the sort entry old.Total into T2.Total, and an entry with
        // another qualifier or none is skipped.
        const std::string qualifier = ExtractQualifier(orderBy[i], q, q);
        if (qualifier.empty() || !parser.SameName(qualifier, oldRef))
            continue;
        orderBy.Set(i, newRef + orderBy[i].substr(qualifier.size()));
    }
}

} // namespace orv::qb
