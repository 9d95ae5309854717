/*
 * Builds the query builder on an InterBase/Firebird select parser and names the widget
 * "QueryBuilder".
 */
#include "querybuilder/ui/TInterBaseQueryBuilder.h"

namespace orv::qb::ui {

TInterBaseQueryBuilder::TInterBaseQueryBuilder(QWidget* parent)
    : TCustomQueryBuilder(std::make_unique<TQBIBSelectParser>(), parent) {
    setObjectName("QueryBuilder");
}

} // namespace orv::qb::ui
