/*
 * Lays out a two-row grid of controls that edit the sort and top-value settings of the pivot field
 * chosen in "Sort the", writing each change into the grid through EditDefinition. The lists hold
 * captions, and every handler finds the field again by caption, so no field pointer is kept across
 * definition changes. Choosing a sort field loads its settings into the other controls with
 * SyncingSortControls set, which stops their handlers from writing back; user edits go through
 * EditSortField. List upkeep (fill, add, remove) runs under signal blockers so no handler fires,
 * and StoreSettings and ApplySettings carry the panel's state to and from TCubeSettings.
 */
#include "app/TPivotBottomPanel.h"

#include "app/Globals.h"
#include "pivotgrid/TPivotGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <limits>

namespace orv::app {

using orv::pivot::TPivotArea;
using orv::pivot::TPivotField;

namespace {

constexpr int kSortFieldWidth = 127;
constexpr int kSortByFieldWidth = 161;
constexpr int kTopCountWidth = 57;

QString CaptionOf(const TPivotField& field) {
    return QString::fromStdString(field.DisplayCaption());
}

// Only row and column fields can be sorted; data fields feed the other list, and fields in any
// other area appear in neither.
bool InSortList(TPivotArea area) {
    return area == TPivotArea::pvaRow || area == TPivotArea::pvaColumn;
}

QStringList Items(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

} // namespace

TPivotBottomPanel::TPivotBottomPanel(orv::pivotgrid::TPivotGrid& grid, QWidget* parent)
    : QFrame(parent), FGrid(grid) {
    setObjectName(QStringLiteral("pnSettings"));
    setFixedHeight(kHeight);

    FLayout = new QGridLayout(this);
    FLayout->setContentsMargins(4, 3, 4, 3);
    FLayout->setHorizontalSpacing(6);
    FLayout->setVerticalSpacing(4);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("!"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFixedSize(23, 22);
    SpeedButton1->setToolTip(tr("Reload sorted fields list"));
    SpeedButton1->setStatusTip(tr("Reload sorted fields list"));
    SpeedButton1->setStyleSheet(QStringLiteral("QToolButton { color: red; font-weight: bold; }"));
    FLayout->addWidget(SpeedButton1, 0, 0);

    auto label = [this](const QString& text, const QString& name, Qt::Alignment alignment) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setAlignment(alignment | Qt::AlignVCenter);
        return l;
    };
    lbSortThe = label(tr("Sort the"), QStringLiteral("lbSortThe"), Qt::AlignRight);
    FLayout->addWidget(lbSortThe, 0, 1);
    cbxSortField = new QComboBox(this);
    cbxSortField->setObjectName(QStringLiteral("cbxSortField"));
    cbxSortField->setFixedWidth(kSortFieldWidth);
    FLayout->addWidget(cbxSortField, 0, 2);
    lbSortBy = label(tr("field by"), QStringLiteral("lbSortBy"), Qt::AlignHCenter);
    FLayout->addWidget(lbSortBy, 0, 3);
    cbxSortByField = new QComboBox(this);
    cbxSortByField->setObjectName(QStringLiteral("cbxSortByField"));
    cbxSortByField->setFixedWidth(kSortByFieldWidth);
    // The by-list spans columns 4 and 5, the "Others" box columns 3 to 5; column 6 stretches,
    // which keeps column 7 (AddCommandButtons) at the right edge.
    FLayout->addWidget(cbxSortByField, 0, 4, 1, 2);

    lbShowTop = label(tr("Show only"), QStringLiteral("lbShowTop"), Qt::AlignRight);
    FLayout->addWidget(lbShowTop, 1, 1);
    speTopCount = new QSpinBox(this);
    speTopCount->setObjectName(QStringLiteral("speTopCount"));
    speTopCount->setFixedWidth(kTopCountWidth);
    // Range 0..0 until a chosen sort field sets the maximum from its distinct value count.
    speTopCount->setRange(0, 0);
    lbValues = label(tr("values"), QStringLiteral("lbValues"), Qt::AlignLeft);
    auto* topLine = new QHBoxLayout;
    topLine->setSpacing(6);
    topLine->addWidget(speTopCount);
    topLine->addWidget(lbValues);
    topLine->addStretch(1);
    FLayout->addLayout(topLine, 1, 2);
    cbxTopValuesShowOthers = new QCheckBox(tr("Show remaining values as \"Others\""), this);
    cbxTopValuesShowOthers->setObjectName(QStringLiteral("cbxTopValuesShowOthers"));
    cbxTopValuesShowOthers->setChecked(true);
    FLayout->addWidget(cbxTopValuesShowOthers, 1, 3, 1, 3);
    FLayout->setColumnStretch(6, 1);

    connect(SpeedButton1, &QToolButton::clicked, this, &TPivotBottomPanel::SpeedButton1Click);
    // currentIndexChanged also fires for unblocked changes made in code, which is how SelectItem
    // in ApplySettings reaches these handlers.
    connect(cbxSortField, &QComboBox::currentIndexChanged, this,
            &TPivotBottomPanel::cbxSortFieldPropertiesChange);
    connect(cbxSortByField, &QComboBox::currentIndexChanged, this,
            &TPivotBottomPanel::cbxSortByFieldPropertiesChange);
    // A choice from the list, also of the item already selected.
    connect(cbxSortByField, &QComboBox::activated, this,
            &TPivotBottomPanel::cbxSortByFieldPropertiesCloseUp);
    // valueChanged also fires for setValue in cbxSortFieldPropertiesChange; SyncingSortControls
    // keeps that from writing back.
    connect(speTopCount, &QSpinBox::valueChanged, this,
            &TPivotBottomPanel::speTopCountPropertiesChange);
    connect(cbxTopValuesShowOthers, &QCheckBox::toggled, this,
            &TPivotBottomPanel::cbxTopValuesShowOthersPropertiesChange);
    // Both lists are empty here, so every control starts disabled.
    UpdateControlStates();
}

void TPivotBottomPanel::AddCommandButtons(QPushButton* upper, QPushButton* lower) {
    FLayout->addWidget(upper, 0, 7);
    FLayout->addWidget(lower, 1, 7);
}

// --- the lists ----------------------------------------------------------------------------

const TPivotField* TPivotBottomPanel::GetSortField() const {
    // Two fields whose captions differ only in letter case both resolve to the first in field
    // order. The returned pointer points into the grid's definition.
    if (cbxSortField->currentIndex() < 0)
        return nullptr;
    const QString text = cbxSortField->currentText();
    for (const TPivotField& field : FGrid.Definition().fields)
        if (CaptionOf(field).compare(text, Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

void TPivotBottomPanel::ClearSortCombos() {
    // Emptied lists select nothing, so the change handlers have nothing to do.
    const QSignalBlocker sortBlock(cbxSortField);
    const QSignalBlocker byBlock(cbxSortByField);
    cbxSortField->clear();
    cbxSortByField->clear();
}

void TPivotBottomPanel::FillSortCombos() {
    // ClearSortCombos' blockers end when it returns, so the lists are blocked again for the
    // refill.
    ClearSortCombos();
    const QSignalBlocker sortBlock(cbxSortField);
    const QSignalBlocker byBlock(cbxSortByField);
    for (const TPivotField& field : FGrid.Definition().fields) {
        if (InSortList(field.area))
            cbxSortField->addItem(CaptionOf(field));
        else if (field.area == TPivotArea::pvaData)
            cbxSortByField->addItem(CaptionOf(field));
    }
    // A drop-down list selects its first item when it gets one; these start unselected.
    cbxSortField->setCurrentIndex(-1);
    cbxSortByField->setCurrentIndex(-1);
}

void TPivotBottomPanel::AddItemOnce(QComboBox& combo, const QString& text) {
    // An exact, case-sensitive match, so "Sales" and "sales" can both be listed.
    if (combo.findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
        return;
    const QSignalBlocker block(&combo);
    const int selected = combo.currentIndex();
    // Appending leaves existing indices unchanged, and setting the saved index (possibly -1)
    // undoes the automatic selection that adding to an empty list makes.
    combo.addItem(text);
    combo.setCurrentIndex(selected);
}

void TPivotBottomPanel::RemoveItem(QComboBox& combo, const QString& text) {
    const int index = combo.findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0)
        return;
    // Example: items A, B, C with C selected; removing A moves C to index 1 and it is selected
    // there again. Removing C while it is selected leaves nothing selected.
    const bool wasSelected = combo.currentIndex() == index;
    const QString selectedText = combo.currentText();
    {
        const QSignalBlocker block(&combo);
        combo.removeItem(index);
        // Removing an item must not select another one.
        combo.setCurrentIndex(wasSelected ? -1 : combo.findText(selectedText));
    }
}

void TPivotBottomPanel::DBPivotGridFieldPosChanged(const QString& columnName) {
    // Column names the definition does not know are ignored.
    const TPivotField* field = FGrid.Definition().FindField(columnName.toStdString());
    if (!field)
        return;
    const QString caption = CaptionOf(*field);
    // Each list is brought in line with the field's new area, so a moved field ends in at most one
    // list; other fields are untouched.
    if (InSortList(field->area))
        AddItemOnce(*cbxSortField, caption);
    else
        RemoveItem(*cbxSortField, caption);
    if (field->area == TPivotArea::pvaData)
        AddItemOnce(*cbxSortByField, caption);
    else
        RemoveItem(*cbxSortByField, caption);
}

QStringList TPivotBottomPanel::SortFieldItems() const {
    return Items(*cbxSortField);
}

QStringList TPivotBottomPanel::SortByFieldItems() const {
    return Items(*cbxSortByField);
}

void TPivotBottomPanel::SpeedButton1Click() {
    // The refill drops both selections, so the top count and the "Others" box become disabled.
    FillSortCombos();
    UpdateControlStates();
}

// --- enabled states -------------------------------------------------------------------------

void TPivotBottomPanel::UpdateControlStates(bool allowed) {
    // `allowed` false disables everything; otherwise the top count also needs a selection in both
    // lists.
    cbxSortField->setEnabled(allowed && cbxSortField->count() > 0);
    cbxSortByField->setEnabled(allowed && cbxSortByField->count() > 0);
    speTopCount->setEnabled(allowed && cbxSortField->currentIndex() >= 0 &&
                            cbxSortByField->currentIndex() >= 0);
    cbxTopValuesShowOthers->setEnabled(speTopCount->isEnabled());
}

// --- the change handlers ----------------------------------------------------------------------

void TPivotBottomPanel::cbxSortFieldPropertiesChange() {
    const TPivotField* field = GetSortField();
    if (!field)
        return;
    // Copies: filling the controls may not change the field, but the definition may be
    // replaced by anything the controls' signals reach.
    const std::string sortBy = field->sortBySummaryField;
    const int topCount = field->topValueCount;
    const bool showOthers = field->showOthers;
    std::size_t distinct = 0;
    // Without a callback the limit is 0, and setValue below clamps the shown count to 0.
    if (DistinctValueCount)
        distinct = DistinctValueCount(field->columnName);

    // Set before the selection, value and check change, so the handlers they trigger return early
    // instead of editing the field.
    SyncingSortControls = true;
    // An empty or unknown stored sort-by field leaves the by-list's selection as it was.
    if (!sortBy.empty())
        if (const TPivotField* by = FGrid.Definition().FindField(sortBy))
            SelectItem(*cbxSortByField, CaptionOf(*by));
    // The maximum first, so that the value is not cut to the previous field's limit.
    speTopCount->setMaximum(static_cast<int>(std::min<std::size_t>(
        distinct, static_cast<std::size_t>(std::numeric_limits<int>::max()))));
    speTopCount->setValue(topCount);
    cbxTopValuesShowOthers->setChecked(showOthers);
    SyncingSortControls = false;
    // Passing isEnabled() keeps every control disabled while the panel itself is.
    UpdateControlStates(isEnabled());
}

void TPivotBottomPanel::cbxSortByFieldPropertiesChange() {
    if (SyncingSortControls || !GetSortField())
        return;
    std::string sortBy;
    // With nothing selected sortBy stays empty, which clears the field's sort-by; otherwise the
    // caption is mapped back to the first matching field's column name.
    if (cbxSortByField->currentIndex() >= 0) {
        const QString text = cbxSortByField->currentText();
        for (const TPivotField& field : FGrid.Definition().fields)
            if (CaptionOf(field).compare(text, Qt::CaseInsensitive) == 0) {
                sortBy = field.columnName;
                break;
            }
    }
    EditSortField([&sortBy](TPivotField& field) { field.sortBySummaryField = sortBy; });
}

void TPivotBottomPanel::cbxSortByFieldPropertiesCloseUp() {
    // activated also fires when the already selected item is chosen again, so that choice is
    // written once more.
    cbxSortByFieldPropertiesChange();
}

void TPivotBottomPanel::speTopCountPropertiesChange() {
    if (SyncingSortControls || !GetSortField())
        return;
    const int value = speTopCount->value();
    EditSortField([value](TPivotField& field) { field.topValueCount = value; });
}

void TPivotBottomPanel::cbxTopValuesShowOthersPropertiesChange() {
    if (SyncingSortControls || !GetSortField())
        return;
    const bool checked = cbxTopValuesShowOthers->isChecked();
    EditSortField([checked](TPivotField& field) { field.showOthers = checked; });
}

void TPivotBottomPanel::EditSortField(const std::function<void(TPivotField&)>& edit) {
    const TPivotField* field = GetSortField();
    if (!field)
        return;
    // The name is copied because the pointer refers to the current definition, which
    // EditDefinition may replace; the field is looked up by name in the definition being edited,
    // and the edit is skipped if it is not there.
    const std::string name = field->columnName;
    RunShowingErrors([&] {
        FGrid.EditDefinition([&](orv::pivot::TPivotDefinition& definition) {
            if (TPivotField* target = definition.FindField(name))
                edit(*target);
        });
    });
}

// --- stored settings --------------------------------------------------------------------------

void TPivotBottomPanel::SelectItem(QComboBox& combo, const QString& text) {
    // MatchFixedString without MatchCaseSensitive ignores letter case; no match gives -1, which
    // clears the selection.
    combo.setCurrentIndex(combo.findText(text, Qt::MatchFixedString));
}

void TPivotBottomPanel::StoreSettings(orv::cube::TCubeSettings& settings) const {
    // Captions, not column names, are stored; an empty string means nothing was selected.
    settings.sortField =
        cbxSortField->currentIndex() >= 0 ? cbxSortField->currentText().toStdString() : "";
    settings.sortByField =
        cbxSortByField->currentIndex() >= 0 ? cbxSortByField->currentText().toStdString() : "";
    settings.showOnlyXXValues = speTopCount->value();
    settings.showRemainingAsOthers = cbxTopValuesShowOthers->isChecked();
}

void TPivotBottomPanel::ApplySettings(const orv::cube::TCubeSettings& settings) {
    // Order matters: selecting the sort field first loads its settings, so the by-field, count and
    // check changes below are written by their handlers into that field.
    if (!settings.sortField.empty())
        SelectItem(*cbxSortField, QString::fromStdString(settings.sortField));
    if (!settings.sortByField.empty())
        SelectItem(*cbxSortByField, QString::fromStdString(settings.sortByField));
    // Without a sort field (the stored one is not in this cube) no field limits the count:
    // the stored number stays as it is, for the next save of the layout, instead of being cut
    // to the limit of whatever field was chosen before.
    if (!GetSortField() && settings.showOnlyXXValues > speTopCount->maximum())
        speTopCount->setMaximum(settings.showOnlyXXValues);
    speTopCount->setValue(settings.showOnlyXXValues);
    cbxTopValuesShowOthers->setChecked(settings.showRemainingAsOthers);
}

} // namespace orv::app
