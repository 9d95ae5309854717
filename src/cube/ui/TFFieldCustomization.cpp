/*
 * Lets the user edit, for the field picked in a chooser, either a data field's summary type and
 * display format or the custom totals of a row or column field. Changes are written straight into
 * the document's layout table and custom-totals table. The constructor builds both panels once,
 * and every programmatic show runs FormShow, which picks the panel by mode, fills the chooser and
 * selects its first entry. That selection triggers cxComboBoxFieldListPropertiesChange, which
 * locates the field, sets FFieldChosen and refreshes the bound controls and their enabling. Edit
 * handlers store into the tables only while FShowing is false and a field is chosen.
 */
#include "cube/ui/TFFieldCustomization.h"

#include "cube/CubeFieldCustomization.h"
#include "cube/CubeSummaryText.h"
#include "cube/TCubeDocument.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orv::cube::ui {

namespace {

constexpr int kFieldListWidth = 161;
constexpr int kSummaryTypeColumnWidth = 90;
constexpr int kArrowButtonWidth = 32;
constexpr int kAvailableTotalsWidth = 130;
constexpr int kButtonWidth = 75;
// The Qt data role of an assigned total's row that holds its ID.
constexpr int kIdRole = Qt::UserRole;

QString FromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Produces one text per summary kind in enum order, so a list index equals the kind's numeric
// value. Both the available-totals list and the summary-type combo are filled from it.
QStringList SummaryTexts() {
    QStringList texts;
    for (int kind = 0; kind < pivot::PivotSummaryKindCount; ++kind)
        texts << FromStd(cube::SummaryTypeToText(static_cast<pivot::TPivotSummaryKind>(kind)));
    return texts;
}

QLabel* MakeLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    return label;
}

} // namespace

TFFieldCustomization::TFFieldCustomization(TCubeDocument& document, QWidget* parent)
    : QDialog(parent), FDocument(document) {
    setObjectName(QStringLiteral("FFieldCustomization"));
    setWindowTitle(tr("Field Customization"));
    setModal(true);

    Label1 = MakeLabel(tr("Group Field:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cxComboBoxFieldList = new QComboBox(this);
    cxComboBoxFieldList->setObjectName(QStringLiteral("cxComboBoxFieldList"));
    cxComboBoxFieldList->setFixedWidth(kFieldListWidth);
    Label1->setBuddy(cxComboBoxFieldList);

    // The OK and Cancel buttons only trigger these actions, and the actions close the dialog.
    // Either path, button or action, therefore ends the dialog the same way.
    ActionFormOK = new QAction(tr("OK"), this);
    ActionFormOK->setObjectName(QStringLiteral("ActionFormOK"));
    ActionFormCancel = new QAction(tr("Cancel"), this);
    ActionFormCancel->setObjectName(QStringLiteral("ActionFormCancel"));
    cxButton1 = new QPushButton(ActionFormOK->text(), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setDefault(true);
    cxButton2 = new QPushButton(ActionFormCancel->text(), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    for (QPushButton* button : {cxButton1, cxButton2})
        button->setFixedWidth(kButtonWidth);

    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(cxComboBoxFieldList);
    top->addStretch();
    top->addWidget(cxButton1);
    top->addWidget(cxButton2);

    CreateTotalsPanel();
    CreateSummaryPanel();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PanelCustomTotals, 1);
    layout->addWidget(PanelCustomSummary, 1);

    connect(cxButton1, &QPushButton::clicked, ActionFormOK, &QAction::trigger);
    connect(cxButton2, &QPushButton::clicked, ActionFormCancel, &QAction::trigger);
    connect(ActionFormOK, &QAction::triggered, this, &QDialog::accept);
    connect(ActionFormCancel, &QAction::triggered, this, &QDialog::reject);
    connect(cxComboBoxFieldList, &QComboBox::currentIndexChanged, this,
            &TFFieldCustomization::cxComboBoxFieldListPropertiesChange);

    FormCreate();
    // The totals height is only the starting size. FormShow sets the final size for the mode of
    // each showing.
    setFixedSize(kWidth, kTotalsHeight);
}

void TFFieldCustomization::CreateTotalsPanel() {
    PanelCustomTotals = new QWidget(this);
    PanelCustomTotals->setObjectName(QStringLiteral("PanelCustomTotals"));

    cxListBoxAvaiableTotals = new QListWidget(PanelCustomTotals);
    cxListBoxAvaiableTotals->setObjectName(QStringLiteral("cxListBoxAvaiableTotals"));
    cxListBoxAvaiableTotals->setSelectionMode(QAbstractItemView::SingleSelection);
    cxListBoxAvaiableTotals->setFixedWidth(kAvailableTotalsWidth);
    auto* available = new QVBoxLayout;
    available->addWidget(MakeLabel(tr("Summary Type"), PanelCustomTotals));
    available->addWidget(cxListBoxAvaiableTotals);

    ActionAddOne = new QAction(this);
    ActionAddOne->setObjectName(QStringLiteral("ActionAddOne"));
    ActionRemoveOne = new QAction(this);
    ActionRemoveOne->setObjectName(QStringLiteral("ActionRemoveOne"));
    ActionRemoveAll = new QAction(this);
    ActionRemoveAll->setObjectName(QStringLiteral("ActionRemoveAll"));
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    const struct {
        QPushButton** button;
        const char* name;
        QString text;
        QAction* action;
    } buttons[] = {{&btnAddAll, "btnAddAll", QStringLiteral(">>"), ActionAddOne},
                   {&btnAddOne, "btnAddOne", QStringLiteral(">"), ActionAddOne},
                   {&btnRemoveOne, "btnRemoveOne", QStringLiteral("<"), ActionRemoveOne},
                   {&btnRemoveAll, "btnRemoveAll", QStringLiteral("<<"), ActionRemoveAll}};
    // Each arrow button only triggers its action, and the handlers hang on the actions.
    // Auto-default is turned off so that a focused arrow button cannot take Enter away from the
    // default OK button.
    for (const auto& def : buttons) {
        auto* button = new QPushButton(def.text, PanelCustomTotals);
        button->setObjectName(QLatin1String(def.name));
        button->setFixedWidth(kArrowButtonWidth);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, def.action, &QAction::trigger);
        arrows->addWidget(button);
        *def.button = button;
    }
    arrows->addStretch();
    connect(ActionAddOne, &QAction::triggered, this, &TFFieldCustomization::ActionAddOneExecute);
    connect(ActionRemoveOne, &QAction::triggered, this,
            &TFFieldCustomization::ActionRemoveOneExecute);
    connect(ActionRemoveAll, &QAction::triggered, this,
            &TFFieldCustomization::ActionRemoveAllExecute);

    DBGrid1 = new QTableWidget(0, 1, PanelCustomTotals);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setColumnWidth(0, kSummaryTypeColumnWidth);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Rows are set to the font height plus 4 pixels, so the one-column grid stays compact.
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    DBGrid1->setShowGrid(false);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The width fits the single column plus both frame edges and a vertical scroll bar. A long
    // list then gains a scroll bar without covering the column, and the horizontal bar is switched
    // off.
    DBGrid1->setFixedWidth(kSummaryTypeColumnWidth + 2 * DBGrid1->frameWidth() +
                           DBGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Moving in the grid moves the custom-totals table to the matching record, so the caption and
    // format editors follow the grid.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this,
            &TFFieldCustomization::DBGrid1CurrentRowChanged);
    auto* assigned = new QVBoxLayout;
    assigned->addWidget(MakeLabel(tr("Assigned Totals"), PanelCustomTotals));
    assigned->addWidget(DBGrid1);

    edtCaption = new QLineEdit(PanelCustomTotals);
    edtCaption->setObjectName(QStringLiteral("edtCaption"));
    edtTotalDisplayFormat = new QLineEdit(PanelCustomTotals);
    edtTotalDisplayFormat->setObjectName(QStringLiteral("edtTotalDisplayFormat"));
    connect(edtCaption, &QLineEdit::textEdited, this, &TFFieldCustomization::edtCaptionEdited);
    connect(edtTotalDisplayFormat, &QLineEdit::textEdited, this,
            &TFFieldCustomization::edtTotalDisplayFormatEdited);
    auto* texts = new QVBoxLayout;
    QLabel* caption = MakeLabel(tr("Caption"), PanelCustomTotals);
    caption->setBuddy(edtCaption);
    QLabel* format = MakeLabel(tr("Display Format"), PanelCustomTotals);
    format->setBuddy(edtTotalDisplayFormat);
    texts->addWidget(caption);
    texts->addWidget(edtCaption);
    texts->addWidget(format);
    texts->addWidget(edtTotalDisplayFormat);
    texts->addStretch();

    auto* layout = new QHBoxLayout(PanelCustomTotals);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(available);
    layout->addLayout(arrows);
    layout->addLayout(assigned);
    layout->addLayout(texts, 1);
}

void TFFieldCustomization::CreateSummaryPanel() {
    PanelCustomSummary = new QWidget(this);
    PanelCustomSummary->setObjectName(QStringLiteral("PanelCustomSummary"));
    cxComboBoxSummaryType = new QComboBox(PanelCustomSummary);
    cxComboBoxSummaryType->setObjectName(QStringLiteral("cxComboBoxSummaryType"));
    cxComboBoxSummaryType->setFixedWidth(kFieldListWidth);
    edtDisplayFormat = new QLineEdit(PanelCustomSummary);
    edtDisplayFormat->setObjectName(QStringLiteral("edtDisplayFormat"));
    // activated fires only on user choices, unlike currentIndexChanged. The programmatic
    // setCurrentIndex in ShowFieldDef therefore never writes the summary type back.
    connect(cxComboBoxSummaryType, &QComboBox::activated, this,
            &TFFieldCustomization::cxComboBoxSummaryTypeActivated);
    connect(edtDisplayFormat, &QLineEdit::textEdited, this,
            &TFFieldCustomization::edtDisplayFormatEdited);

    auto* layout = new QGridLayout(PanelCustomSummary);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* summary = MakeLabel(tr("Summary Type"), PanelCustomSummary);
    summary->setBuddy(cxComboBoxSummaryType);
    QLabel* format = MakeLabel(tr("Display Format"), PanelCustomSummary);
    format->setBuddy(edtDisplayFormat);
    layout->addWidget(summary, 0, 0);
    layout->addWidget(cxComboBoxSummaryType, 0, 1, Qt::AlignLeft);
    layout->addWidget(format, 1, 0);
    layout->addWidget(edtDisplayFormat, 1, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);
}

// Both lists start on the first summary type. The chooser's field list is filled later, on each
// showing.
void TFFieldCustomization::FormCreate() {
    const QStringList texts = SummaryTexts();
    cxListBoxAvaiableTotals->clear();
    cxListBoxAvaiableTotals->addItems(texts);
    cxListBoxAvaiableTotals->setCurrentRow(0);
    cxComboBoxSummaryType->clear();
    cxComboBoxSummaryType->addItems(texts);
    cxComboBoxSummaryType->setCurrentIndex(0);
}

void TFFieldCustomization::SetFieldLists(QStringList sortFields, QStringList summaryFields) {
    FSortFields = std::move(sortFields);
    FSummaryFields = std::move(summaryFields);
}

// Spontaneous show events come from the window system, for example when a minimized window is
// restored. Only a show() call resets the dialog for a new showing.
void TFFieldCustomization::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// The blocker keeps clearing and refilling the chooser from triggering a field lookup. The index
// is then left at -1, so the controls are first shown with nothing chosen. Setting index 0 at the
// end changes the index, which emits the signal and runs the lookup for the first field. With an
// empty list nothing is chosen and the editing controls stay disabled.
void TFFieldCustomization::FormShow() {
    PanelCustomTotals->hide();
    PanelCustomSummary->hide();
    FFieldChosen = false;
    {
        const QSignalBlocker blocker(cxComboBoxFieldList);
        cxComboBoxFieldList->clear();
        if (FCustomSummaryMode) {
            PanelCustomSummary->show();
            cxComboBoxFieldList->addItems(FSummaryFields);
            setFixedSize(kWidth, kSummaryHeight);
        } else {
            PanelCustomTotals->show();
            cxComboBoxFieldList->addItems(FSortFields);
            setFixedSize(kWidth, kTotalsHeight);
        }
        cxComboBoxFieldList->setCurrentIndex(-1);
    }
    // Centering comes after setFixedSize, so rect() already has the size for this mode.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ShowFieldDef();
    ShowAssignedTotals();
    UpdateEnabling();
    if (cxComboBoxFieldList->count() > 0)
        cxComboBoxFieldList->setCurrentIndex(0);
}

void TFFieldCustomization::cxComboBoxFieldListPropertiesChange() {
    const QString caption = cxComboBoxFieldList->currentText();
    // An index of -1 means the chooser was cleared or reset, not a user choice, so the document
    // tables are left alone.
    if (cxComboBoxFieldList->currentIndex() < 0)
        return;
    // A failed lookup clears FFieldChosen. That disables every editing control and stops all
    // stores until another field is found.
    FFieldChosen = LocateFieldDefByCaption(FDocument.CompanionTables(), caption.toStdString());
    ShowFieldDef();
    ShowAssignedTotals();
    UpdateEnabling();
    if (!FFieldChosen)
        QMessageBox::information(this, windowTitle(), tr("Not Found: ") + caption);
}

void TFFieldCustomization::ActionAddOneExecute() {
    // Adding to whatever row the layout table stands on would give another field a total.
    if (!FFieldChosen)
        return;
    const int row = cxListBoxAvaiableTotals->currentRow();
    if (row < 0)
        return;
    // The chosen list text is mapped back to its summary kind, because the list holds only texts.
    AddCustomTotal(FDocument.CompanionTables(), FDocument.Definition(),
                   SummaryKindFromText(cxListBoxAvaiableTotals->item(row)->text().toStdString()));
    ShowAssignedTotals();
    UpdateEnabling();
}

void TFFieldCustomization::ActionRemoveOneExecute() {
    if (!FFieldChosen)
        return;
    // No grid row is passed. The grid's choice reaches the document only through the custom-totals
    // table's current record, which DBGrid1CurrentRowChanged keeps in step.
    RemoveCustomTotal(FDocument.CompanionTables());
    ShowAssignedTotals();
    UpdateEnabling();
}

void TFFieldCustomization::ActionRemoveAllExecute() {
    if (!FFieldChosen)
        return;
    RemoveAllCustomTotals(FDocument.CompanionTables());
    ShowAssignedTotals();
    UpdateEnabling();
}

// The current ID is read before refilling, and the grid row with that ID becomes current again.
// For example, with IDs 7 and 9 and the table on 9, row 1 is marked. The blocker stops these
// programmatic changes from calling DBGrid1CurrentRowChanged and relocating the table. When no
// field is chosen the grid is simply emptied.
void TFFieldCustomization::ShowAssignedTotals() {
    const QSignalBlocker blocker(DBGrid1);
    DBGrid1->setRowCount(0);
    if (FFieldChosen) {
        memtable::TnbmtMemTable& totals = FDocument.mtbMemTableFieldDefCustomize();
        const std::vector<TCustomTotalRow> rows = CurrentCustomTotals(FDocument.CompanionTables());
        const bool haveCurrent = totals.Active() && totals.RecNo() >= 0;
        const long long current = haveCurrent ? totals.FieldByName("ID").AsLargeInt() : 0;
        DBGrid1->setRowCount(int(rows.size()));
        for (int i = 0; i < int(rows.size()); ++i) {
            auto* item = new QTableWidgetItem(QString::fromStdString(rows[size_t(i)].summaryType));
            item->setData(kIdRole, rows[size_t(i)].id);
            DBGrid1->setItem(i, 0, item);
            if (haveCurrent && rows[size_t(i)].id == current)
                DBGrid1->setCurrentCell(i, 0);
        }
    }
    ShowCurrentTotal();
}

void TFFieldCustomization::DBGrid1CurrentRowChanged() {
    // Each grid item carries its record's ID under kIdRole. Locating by that ID keeps the table's
    // current record matched to the grid row, whatever the grid's order.
    const QTableWidgetItem* item = DBGrid1->currentItem();
    if (item && FFieldChosen)
        FDocument.mtbMemTableFieldDefCustomize().LocateRow(
            "ID", memtable::TmtbVariant(std::int64_t{item->data(kIdRole).toLongLong()}));
    ShowCurrentTotal();
    UpdateEnabling();
}

void TFFieldCustomization::ShowCurrentTotal() {
    // FShowing makes the store helpers ignore anything that happens while the editors are being
    // filled. The editors are blanked unless a grid row and a table record are both current.
    FShowing = true;
    memtable::TnbmtMemTable& totals = FDocument.mtbMemTableFieldDefCustomize();
    const bool have =
        FFieldChosen && DBGrid1->currentRow() >= 0 && totals.Active() && totals.RecNo() >= 0;
    edtCaption->setText(have ? QString::fromStdString(totals.FieldByName("DisplayName").AsString())
                             : QString());
    edtTotalDisplayFormat->setText(
        have ? QString::fromStdString(totals.FieldByName("DisplayFormat").AsString()) : QString());
    FShowing = false;
}

// Reads the layout table's current record, which LocateFieldDefByCaption positioned. findText is
// exact and case sensitive, so a stored type that matches no list text leaves the combo blank
// (index -1).
void TFFieldCustomization::ShowFieldDef() {
    FShowing = true;
    memtable::TnbmtMemTable& layout = FDocument.mtbMemTableFieldDef();
    if (FFieldChosen) {
        cxComboBoxSummaryType->setCurrentIndex(cxComboBoxSummaryType->findText(
            QString::fromStdString(layout.FieldByName("SummaryType").AsString()),
            Qt::MatchExactly | Qt::MatchCaseSensitive));
        edtDisplayFormat->setText(
            QString::fromStdString(layout.FieldByName("DisplayFormat").AsString()));
    } else {
        cxComboBoxSummaryType->setCurrentIndex(-1);
        edtDisplayFormat->clear();
    }
    FShowing = false;
}

// Adding and the summary controls need only a chosen field. Remove All also needs at least one
// assigned total. Remove One and the caption and format editors need a current grid row as well.
void TFFieldCustomization::UpdateEnabling() {
    for (QWidget* control :
         {static_cast<QWidget*>(btnAddAll), static_cast<QWidget*>(btnAddOne),
          static_cast<QWidget*>(cxComboBoxSummaryType), static_cast<QWidget*>(edtDisplayFormat)})
        control->setEnabled(FFieldChosen);
    ActionAddOne->setEnabled(FFieldChosen);
    const bool haveTotals = FFieldChosen && DBGrid1->rowCount() > 0;
    const bool haveCurrent = haveTotals && DBGrid1->currentRow() >= 0;
    btnRemoveAll->setEnabled(haveTotals);
    ActionRemoveAll->setEnabled(haveTotals);
    btnRemoveOne->setEnabled(haveCurrent);
    ActionRemoveOne->setEnabled(haveCurrent);
    edtCaption->setEnabled(haveCurrent);
    edtTotalDisplayFormat->setEnabled(haveCurrent);
}

// A write goes through Edit, then the field, then Post on the table's current record. It happens
// only after a user edit, with a chosen field, a current grid row and a positioned record.
void TFFieldCustomization::StoreTotalText(const char* column, const QString& text) {
    memtable::TnbmtMemTable& totals = FDocument.mtbMemTableFieldDefCustomize();
    if (FShowing || !FFieldChosen || DBGrid1->currentRow() < 0 || totals.RecNo() < 0)
        return;
    totals.Edit();
    totals.FieldByName(column).SetAsString(text.toStdString());
    totals.Post();
}

// Writes to the layout table's current record, which is the chosen field's row. Unlike totals, no
// grid row is needed.
void TFFieldCustomization::StoreFieldDefText(const char* column, const QString& text) {
    memtable::TnbmtMemTable& layout = FDocument.mtbMemTableFieldDef();
    if (FShowing || !FFieldChosen || layout.RecNo() < 0)
        return;
    layout.Edit();
    layout.FieldByName(column).SetAsString(text.toStdString());
    layout.Post();
}

void TFFieldCustomization::edtCaptionEdited(const QString& text) {
    StoreTotalText("DisplayName", text);
}

void TFFieldCustomization::edtTotalDisplayFormatEdited(const QString& text) {
    StoreTotalText("DisplayFormat", text);
}

// activated can report -1, and that case writes nothing.
void TFFieldCustomization::cxComboBoxSummaryTypeActivated(int index) {
    if (index >= 0)
        StoreFieldDefText("SummaryType", cxComboBoxSummaryType->itemText(index));
}

void TFFieldCustomization::edtDisplayFormatEdited(const QString& text) {
    StoreFieldDefText("DisplayFormat", text);
}

} // namespace orv::cube::ui
