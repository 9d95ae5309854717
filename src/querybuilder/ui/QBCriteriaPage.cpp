#include "querybuilder/ui/QBCriteriaPage.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orv::qb::ui {

TQBCriteriaPage CreateCriteriaPage(QWidget* parent, TQBSelectParser& /*parser*/, bool having) {
    // The condition editors are not part of the builder yet: the conditions stay in the
    // model and in the generated SQL, and are edited in the SQL text meanwhile.
    auto* page = new QWidget(parent);
    page->setObjectName(having ? "QBHavingPanel" : "QBWherePanel");
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(having ? "Conditions on groups are edited in the SQL text."
                                    : "Conditions are edited in the SQL text.",
                             page);
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    layout->addWidget(label);
    return {page, {}, {}, {}, {}};
}

} // namespace orv::qb::ui
