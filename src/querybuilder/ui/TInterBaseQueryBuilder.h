#pragma once

#include "querybuilder/TQBIBSelectParser.h"
#include "querybuilder/ui/TCustomQueryBuilder.h"

namespace orv::qb::ui {

// The builder component on the InterBase/Firebird flavour of SQL: the one the program
// places in its query workbench.
class TInterBaseQueryBuilder : public TCustomQueryBuilder {
    Q_OBJECT
public:
    explicit TInterBaseQueryBuilder(QWidget* parent = nullptr);

    TQBIBSelectParser& IBParser() const { return static_cast<TQBIBSelectParser&>(Parser()); }
    TQBSQLDialect SQLDialect() const { return IBParser().Dialect(); }
    void SetSQLDialect(TQBSQLDialect dialect) { IBParser().SetDialect(dialect); }
    TQBIBSQLServer SQLServer() const { return IBParser().Server(); }
    void SetSQLServer(TQBIBSQLServer server) { IBParser().SetServer(server); }
};

} // namespace orv::qb::ui
