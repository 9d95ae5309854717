/*
 * Lays out the fixed-size about box by hand. The title sits with the version beside it on one
 * baseline, the maker lines below, a Close button at the bottom right, and a wrapped licence
 * notice fitted above the separator line. paintEvent draws the banner, the logo and that separator
 * over the white background. showEvent centres the box on the screen each time it is shown.
 */
#include "app/TFAbout.h"

#include "app/Artwork.h"
#include "app/Globals.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace orv::app {

namespace {

constexpr QColor kSeparatorGrey{128, 128, 128};
constexpr int kMargin = 12;
constexpr int kTitlePixelSize = 16;
constexpr int kTextPixelSize = 11;
constexpr int kLicencePixelSize = 10;
constexpr int kLogoSize = 48;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

// adjustSize sizes each label to its text at once, so callers can use its geometry to place the
// next label.
QLabel* MakeLabel(const QString& text, int pixelSize, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->adjustSize();
    return label;
}

} // namespace

TFAbout::TFAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FAbout"));
    setWindowTitle(tr("About"));
    setFixedSize(kWidth, kHeight);
    setModal(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    const int top = kBannerHeight + 10;
    LabelTitle = MakeLabel(QLatin1String(kProductName), kTitlePixelSize, true, this);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    LabelTitle->move(kMargin, top);

    LabelVersion = MakeLabel(VersionLabelText(), kTextPixelSize, false, this);
    LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
    // Beside the title, on its baseline.
    const int titleBaseline = top + QFontMetrics(LabelTitle->font()).ascent();
    // The version's top is the title's baseline minus the version font's ascent, which puts both
    // texts on one baseline; the smaller version font therefore starts lower than the title.
    LabelVersion->move(LabelTitle->geometry().right() + 10,
                       titleBaseline - QFontMetrics(LabelVersion->font()).ascent());

    int y = LabelTitle->geometry().bottom() + 6;
    for (const QString& text : MakerInformationLines()) {
        QLabel* line = MakeLabel(text, kTextPixelSize, false, this);
        line->move(kMargin, y);
        // Each line starts directly below the previous one's bottom, so y ends just under the last
        // maker line.
        y = line->geometry().bottom() + 1;
    }

    btnClose = new QPushButton(tr("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(kWidth - kMargin - kButtonWidth, kHeight - 10 - kButtonHeight,
                          kButtonWidth, kButtonHeight);
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    // Under the maker lines across the whole width, as many lines as the font needs; the
    // rest of the box is fixed, so a larger font takes the room of the gap above the line.
    LabelLicence = MakeLabel(LicenceNoticeText(), kLicencePixelSize, false, this);
    LabelLicence->setObjectName(QStringLiteral("LabelLicence"));
    LabelLicence->setWordWrap(true);
    LabelLicence->setTextFormat(Qt::RichText);
    LabelLicence->setOpenExternalLinks(true);
    const int width = kWidth - 2 * kMargin;
    const int height = LabelLicence->heightForWidth(width);
    // The notice starts five pixels below the maker lines unless that would bring it within two
    // pixels of the separator; then it moves up. The separator lies at 204 (button top 212 less
    // 8). With y at 120, a 40-pixel notice goes at 125 and an 80-pixel one at 122.
    LabelLicence->setGeometry(kMargin, qMin(y + 5, SeparatorY() - 2 - height), width, height);
}

int TFAbout::SeparatorY() const {
    return btnClose->geometry().top() - 8;
}

void TFAbout::showEvent(QShowEvent* event) {
    // Centred on the screen rather than over the main window.
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TFAbout::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    PaintBanner(painter, QRect(0, 0, kWidth, kBannerHeight));
    painter.drawPixmap(kWidth - kMargin - kLogoSize, kBannerHeight + 10, CubePixmap(kLogoSize));
    painter.setPen(kSeparatorGrey);
    painter.drawLine(kMargin, SeparatorY(), kWidth - kMargin, SeparatorY());
}

} // namespace orv::app
