// The main window's field customization: Custom Summary, Custom Totals and the copying of
// the custom-totals table into the pivot definition.

#include "app/TFMain.h"
#include "app/TPivotBottomPanel.h"
#include "cube/CubeFieldCustomization.h"
#include "cube/ui/TFFieldCustomization.h"

namespace orv::app {

namespace {

std::vector<std::string> ToStdStrings(const QStringList& texts) {
    std::vector<std::string> list;
    list.reserve(std::size_t(texts.size()));
    for (const QString& text : texts)
        list.push_back(text.toStdString());
    return list;
}

} // namespace

orv::cube::ui::TFFieldCustomization* TFMain::FieldCustomization() {
    if (!FFieldCustomization)
        FFieldCustomization = new orv::cube::ui::TFFieldCustomization(*FDocument, this);
    return FFieldCustomization;
}

TFMain::TFieldCaptionLists TFMain::SortComboLists() const {
    // The chooser offers what the bottom panel's "Sort the" and "field by" lists hold.
    return {pnSettings->SortFieldItems(), pnSettings->SortByFieldItems()};
}

void TFMain::ActionCustomSummaryExecute() {
    orv::cube::ui::TFFieldCustomization* dialog = FieldCustomization();
    TFieldCaptionLists lists = SortComboLists();
    dialog->SetCustomSummaryMode(true);
    dialog->SetFieldLists(std::move(lists.sortFields), std::move(lists.summaryFields));
    if (dialog->exec() != QDialog::Accepted)
        return;
    // With nothing chosen the layout table stands on some other field's row.
    if (dialog->FieldChosen())
        orv::cube::ApplyCustomSummary(*FDocument);
}

void TFMain::ActionCustomTotalsExecute() {
    orv::cube::ui::TFFieldCustomization* dialog = FieldCustomization();
    TFieldCaptionLists lists = SortComboLists();
    dialog->SetCustomSummaryMode(false);
    dialog->SetFieldLists(std::move(lists.sortFields), std::move(lists.summaryFields));
    if (dialog->exec() == QDialog::Accepted)
        ApplyCustomTotals();
}

void TFMain::ApplyCustomTotals() {
    orv::cube::ApplyCustomTotals(*FDocument, ToStdStrings(SortComboLists().sortFields));
}

} // namespace orv::app
