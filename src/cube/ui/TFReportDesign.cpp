/*
 * A dialog that edits a copy of TPivotReportSettings. The constructor builds the form and loads
 * the copy's values into the controls. A font picked through btnFontClick goes straight into the
 * copy, while the title, the part checkboxes and the orientation are read from the controls only
 * when Settings() is called. The caller gets nothing back unless it asks for Settings() after the
 * dialog is accepted, so Cancel discards everything, including a chosen font.
 */
#include "cube/ui/TFReportDesign.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orv::cube::ui {

// settings_ also carries the fields that have no control here (page size, margins, header and
// footer distances), so they pass through Settings() unchanged.
TFReportDesign::TFReportDesign(const TPivotReportSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setObjectName(QStringLiteral("TFReportDesign"));
    setWindowTitle(tr("Report Design"));

    edtTitle = new QLineEdit(settings.title, this);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    btnFont = new QPushButton(this);
    btnFont->setObjectName(QStringLiteral("btnFont"));
    auto* top = new QFormLayout;
    top->addRow(tr("&Title:"), edtTitle);
    top->addRow(tr("&Font:"), btnFont);

    // The checkboxes are children of the group box, so the box's layout places them.
    auto* parts = new QGroupBox(tr("Print"), this);
    cbxFilterArea = new QCheckBox(tr("Fi&lter area"), parts);
    cbxFilterArea->setObjectName(QStringLiteral("cbxFilterArea"));
    cbxFieldHeaders = new QCheckBox(tr("Field &headers"), parts);
    cbxFieldHeaders->setObjectName(QStringLiteral("cbxFieldHeaders"));
    cbxTotals = new QCheckBox(tr("T&otals"), parts);
    cbxTotals->setObjectName(QStringLiteral("cbxTotals"));
    auto* partsLayout = new QVBoxLayout(parts);
    partsLayout->addWidget(cbxFilterArea);
    partsLayout->addWidget(cbxFieldHeaders);
    partsLayout->addWidget(cbxTotals);

    // Both radio buttons share this group box as parent, which makes them auto-exclusive.
    auto* page = new QGroupBox(tr("Page"), this);
    rbPortrait = new QRadioButton(tr("&Portrait"), page);
    rbPortrait->setObjectName(QStringLiteral("rbPortrait"));
    rbLandscape = new QRadioButton(tr("&Landscape"), page);
    rbLandscape->setObjectName(QStringLiteral("rbLandscape"));
    cbxFitToPageWidth = new QCheckBox(tr("Fit to page &width"), page);
    cbxFitToPageWidth->setObjectName(QStringLiteral("cbxFitToPageWidth"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(rbPortrait);
    pageLayout->addWidget(rbLandscape);
    pageLayout->addWidget(cbxFitToPageWidth);

    auto* groups = new QHBoxLayout;
    groups->addWidget(parts);
    groups->addWidget(page);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnFont, &QPushButton::clicked, this, &TFReportDesign::btnFontClick);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(groups);
    layout->addWidget(buttons);

    cbxFilterArea->setChecked(settings.filterArea);
    cbxFieldHeaders->setChecked(settings.fieldHeaders);
    cbxTotals->setChecked(settings.totals);
    cbxFitToPageWidth->setChecked(settings.fitToPageWidth);
    // Any orientation other than landscape is shown as portrait.
    const bool landscape = settings.pageLayout.orientation() == QPageLayout::Landscape;
    rbLandscape->setChecked(landscape);
    // Both buttons are set, so exactly one of them starts checked whatever the incoming
    // orientation.
    rbPortrait->setChecked(!landscape);
    ShowFont();
}

TPivotReportSettings TFReportDesign::Settings() const {
    // Starting from settings_ keeps the font chosen through btnFontClick and every field without a
    // control.
    TPivotReportSettings settings = settings_;
    settings.title = edtTitle->text();
    settings.filterArea = cbxFilterArea->isChecked();
    settings.fieldHeaders = cbxFieldHeaders->isChecked();
    settings.totals = cbxTotals->isChecked();
    settings.fitToPageWidth = cbxFitToPageWidth->isChecked();
    // Only the orientation of the page layout is changed; page size and margins stay as they were.
    settings.pageLayout.setOrientation(rbLandscape->isChecked() ? QPageLayout::Landscape
                                                                : QPageLayout::Portrait);
    return settings;
}

void TFReportDesign::ShowFont() {
    const QFont& font = settings_.font;
    // A font sized in pixels has a positive pixelSize and shows as "px"; otherwise the point size
    // is shown.
    const QString size = font.pixelSize() > 0 ? tr("%1 px").arg(font.pixelSize())
                                              : tr("%1 pt").arg(font.pointSizeF());
    btnFont->setText(QStringLiteral("%1, %2").arg(font.family(), size));
}

void TFReportDesign::btnFontClick() {
    bool ok = false;
    // The font dialog opens on the current font; cancelling leaves `ok` false and changes nothing.
    const QFont font = QFontDialog::getFont(&ok, settings_.font, this, tr("Font"));
    if (!ok)
        return;
    // The font is stored in the copy at once, since no control holds it; Settings() later passes
    // it on.
    settings_.font = font;
    ShowFont();
}

} // namespace orv::cube::ui
