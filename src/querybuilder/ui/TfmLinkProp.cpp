/*
 * Modal dialog that edits one link: FillFrom loads the join's windows, the two field names, the
 * operator and outer-join flags and sizes the dialog to fit them, exec runs it, and Apply writes
 * the chosen join type and operator back to the link, its model condition and the work area.
 * Execute calls these in order, so nothing changes unless the dialog is accepted. Widgets are
 * placed by hand in LayOut, which runs after filling and on every resize, while the height stays
 * fixed.
 */
#include "querybuilder/ui/TfmLinkProp.h"

#include "querybuilder/TQBSelectParser.h"
#include "querybuilder/ui/QBModelJoins.h"
#include "querybuilder/ui/TQBLink.h"
#include "querybuilder/ui/TQBTable.h"
#include "querybuilder/ui/TQBWorkArea.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <stdexcept>

namespace orv::qb::ui {

namespace {

// Used both to fix the height and to size the dialog.
constexpr int DialogHeight = 156;

// A window as the dialog names it: the table name, with its key when that differs.
QString DialogCaption(const TQBTable& table) {
    // Example: table orders with key o reads "orders (o)"; with key orders it reads "orders".
    QString text = QString::fromStdString(table.TableName());
    if (table.Key() != table.TableName())
        text += " (" + QString::fromStdString(table.Key()) + ")";
    return text;
}

} // namespace

TfmLinkProp::TfmLinkProp(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName("fmLinkProp");
    setWindowTitle("Link properties");
    setModal(true);
    setSizeGripEnabled(true);

    laCaption = new QLabel(this);
    laCaption->setObjectName("laCaption");
    QFont bold = laCaption->font();
    bold.setBold(true);
    laCaption->setFont(bold);
    laCaption->setAlignment(Qt::AlignCenter);
    laLeftField = new QLabel(this);
    laLeftField->setObjectName("laLeftField");
    laLeftField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    laRightField = new QLabel(this);
    laRightField->setObjectName("laRightField");
    laRightField->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cbConditions = new QComboBox(this);
    cbConditions->setObjectName("cbConditions");
    cbConditions->setEditable(true);
    // Half the combo's size hint, but never under 49 pixels.
    cbConditions->setFixedWidth(std::max(49, cbConditions->sizeHint().width() / 2));
    chLeftOuter = new QCheckBox(this);
    chLeftOuter->setObjectName("chLeftOuter");
    chRightOuter = new QCheckBox(this);
    chRightOuter->setObjectName("chRightOuter");
    buOK = new QPushButton("OK", this);
    buOK->setObjectName("buOK");
    buOK->setDefault(true);
    buCancel = new QPushButton("Cancel", this);
    buCancel->setObjectName("buCancel");
    connect(buOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(chLeftOuter, &QCheckBox::clicked, this, &TfmLinkProp::chLeftOuterClick);
    connect(chRightOuter, &QCheckBox::clicked, this, &TfmLinkProp::chRightOuterClick);

    setFixedHeight(DialogHeight);
    resize(341, DialogHeight);
    setMinimumWidth(FMinimumWidth);
}

void TfmLinkProp::SetOperators(const QStringList& operators) {
    cbConditions->clear();
    cbConditions->addItems(operators);
}

// Unless FFullOuterAllowed is set, checking one outer box clears the other.
void TfmLinkProp::chLeftOuterClick(bool checked) {
    if (checked && !FFullOuterAllowed)
        chRightOuter->setChecked(false);
}

void TfmLinkProp::chRightOuterClick(bool checked) {
    if (checked && !FFullOuterAllowed)
        chLeftOuter->setChecked(false);
}

void TfmLinkProp::FillFrom(const TQBLink& link) {
    const TQBTable& table1 = *link.Join().Table1;
    const TQBTable& table2 = *link.Join().Table2;
    laCaption->setText("join tables: " + DialogCaption(table1) + " and " + DialogCaption(table2));
    laLeftField->setText(QString::fromStdString(link.Item1().Name));
    laRightField->setText(QString::fromStdString(link.Item2().Name));
    chLeftOuter->setText("Include all from " + QString::fromStdString(table1.TableName()));
    chRightOuter->setText("Include all from " + QString::fromStdString(table2.TableName()));
    const TQBJoinType type = link.Join().JoinType;
    // A full outer join checks both boxes.
    chLeftOuter->setChecked(type == qjtLeftOuter || type == qjtFullOuter);
    chRightOuter->setChecked(type == qjtRightOuter || type == qjtFullOuter);
    cbConditions->setCurrentText(QString::fromStdString(link.Operator()));

    const QFontMetrics metrics(font());
    const QFontMetrics boldMetrics(laCaption->font());
    // Each box gets its text width plus 28 for the indicator and spacing.
    const int leftBox = metrics.horizontalAdvance(chLeftOuter->text()) + 20 + 8;
    const int rightBox = metrics.horizontalAdvance(chRightOuter->text()) + 20 + 8;
    chLeftOuter->setFixedWidth(leftBox);
    chRightOuter->setFixedWidth(rightBox);
    const int widerLabel = std::max(metrics.horizontalAdvance(laLeftField->text()),
                                    metrics.horizontalAdvance(laRightField->text()));
    // Example: labels of 60 and 80 with a 49 wide combo need 2*80+49+22 = 231, so the 360 floor
    // wins unless the caption or boxes are wider.
    FMinimumWidth = std::max({boldMetrics.horizontalAdvance(laCaption->text()) + 22,
                              2 * widerLabel + cbConditions->width() + 22,
                              2 * std::max(leftBox, rightBox) + 28, 360});
    setMinimumWidth(FMinimumWidth);
    if (width() < FMinimumWidth)
        resize(FMinimumWidth, DialogHeight);
    LayOut();
}

void TfmLinkProp::Apply(TQBLink& link) {
    TQBWorkArea& workArea = link.WorkArea();
    const bool left = chLeftOuter->isChecked();
    const bool right = chRightOuter->isChecked();
    // Both boxes give full outer, one gives left or right outer, none gives inner.
    const TQBJoinType type =
        left && right ? qjtFullOuter : (left ? qjtLeftOuter : (right ? qjtRightOuter : qjtInner));
    link.SetOperator(cbConditions->currentText().trimmed().toStdString());
    // An empty or blank operator falls back to "=".
    if (link.Operator().empty())
        link.SetOperator("=");
    if (TQBSelectParser* parser = workArea.Parser()) {
        const TQBJoin& join = link.Join();
        // Looked up in join order, the same order CreateLink gave the link's items.
        const TQBConditionMatch match = FindCondition(
            *parser, join.Table1->Key(), link.Item1().Name, join.Table2->Key(), link.Item2().Name);
        SetConditionFromLink(match, type, link.Operator());
    }
    // The type is set on the join, so it changes for every link between these two windows.
    workArea.SetJoinType(link.Join(), type);
}

int TfmLinkProp::Execute(TQBLink* link) {
    // Throws std::invalid_argument for a null link.
    if (!link)
        throw std::invalid_argument("Invalid link");
    FillFrom(*link);
    const int result = exec();
    if (result == QDialog::Accepted)
        Apply(*link);
    return result;
}

void TfmLinkProp::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayOut();
}

// Centres the combo with the field labels on either side of it, puts the outer boxes 8 pixels
// apart about the centre, and sets the buttons 10 pixels above the bottom.
void TfmLinkProp::LayOut() {
    const int w = width();
    const int centre = w / 2;
    const int rowHeight = cbConditions->sizeHint().height();
    laCaption->setGeometry(8, 10, w - 16, laCaption->sizeHint().height());
    const int fieldsTop = 16 + laCaption->sizeHint().height();
    cbConditions->move(centre - cbConditions->width() / 2, fieldsTop);
    cbConditions->setFixedHeight(rowHeight);
    laLeftField->setGeometry(8, fieldsTop, cbConditions->x() - 8 - 4, rowHeight);
    laRightField->setGeometry(cbConditions->x() + cbConditions->width() + 1 + 4, fieldsTop,
                              w - (cbConditions->x() + cbConditions->width() + 1 + 4) - 8,
                              rowHeight);
    const int boxesTop = fieldsTop + rowHeight + 8;
    const int boxHeight = chLeftOuter->sizeHint().height();
    chLeftOuter->setGeometry(centre - 4 - chLeftOuter->width(), boxesTop, chLeftOuter->width(),
                             boxHeight);
    chRightOuter->setGeometry(centre + 4, boxesTop, chRightOuter->width(), boxHeight);
    // Buttons are at least 75 pixels wide and sit 40 pixels apart about the centre.
    const QSize button(std::max(75, buOK->sizeHint().width()), buOK->sizeHint().height());
    const int buttonsTop = height() - button.height() - 10;
    buOK->setGeometry(centre - 20 - button.width(), buttonsTop, button.width(), button.height());
    buCancel->setGeometry(centre + 20, buttonsTop, button.width(), button.height());
}

} // namespace orv::qb::ui
