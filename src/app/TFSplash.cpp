/*
 * Builds a fixed-size, frameless, always-on-top splash window, centres it on the primary screen
 * and paints it by hand. The constructor adds only one child, a white version label over the
 * banner's lower right corner; everything else (banner, picture, outlined title with its rule, the
 * maker lines and the outer frame) is drawn in paintEvent in that order. ShowAndPaint paints it
 * synchronously and drains pending events, so it appears before the event loop runs. TitleArea
 * gives the title's box to paintEvent and to callers alike.
 */
#include "app/TFSplash.h"

#include "app/Artwork.h"
#include "app/Globals.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace orv::app {

namespace {

constexpr QColor kFrameGrey{128, 128, 128};
constexpr int kVersionLabelWidth = 150;
constexpr int kVersionLabelHeight = 16;
constexpr int kMakerLinePixelSize = 11;

} // namespace

TFSplash::TFSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FSplash"));
    setFixedSize(kWidth, kHeight);
    // paintEvent fills the whole window white before drawing, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    LabelVersion = new QLabel(VersionLabelText(), this);
    LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
    LabelVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // On the banner's lower right corner.
    LabelVersion->setGeometry(kBannerRect.right() - 4 - kVersionLabelWidth,
                              kBannerRect.bottom() - 2 - kVersionLabelHeight, kVersionLabelWidth,
                              kVersionLabelHeight);
    // White text because the label sits on the banner; as a child it is painted over paintEvent's
    // output.
    QPalette labelPalette = LabelVersion->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::white);
    LabelVersion->setPalette(labelPalette);

    // Example: a 0,0 1920x1040 available area has centre (959,519) and rect() centre is (156,111),
    // so the window moves to (803,408); with no primary screen it stays where Qt puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFSplash::ShowAndPaint() {
    show();
    raise();
    // repaint() paints now instead of queueing an update that a stopped event loop would not
    // deliver.
    repaint();
    // Deliver the show and expose events so the window appears before the slow work starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QFont TFSplash::TitleFont() const {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(kTitlePixelSize);
    return font;
}

QRect TFSplash::TitleArea() const {
    const QFontMetrics metrics(TitleFont());
    // From (122,84) to 8 pixels short of the right edge: width 314-8-124 = 182, height the title
    // font's height plus 6.
    return QRect(kTitlePosition.x() - 2, kTitlePosition.y() - 2, kWidth - 8 - kTitlePosition.x(),
                 metrics.height() + 6);
}

void TFSplash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);

    PaintBanner(painter, kBannerRect);
    painter.setPen(kFrameGrey);
    // kBannerRect's bottom is 81, so the grey rule runs along row 82, just under the banner.
    painter.drawLine(kBannerRect.left(), kBannerRect.bottom() + 1, kBannerRect.right(),
                     kBannerRect.bottom() + 1);

    // The picture is inset 6 pixels each side, 93x93 at (14,96).
    PaintCubePicture(painter, kPictureRect.adjusted(6, 6, -6, -6));
    painter.setPen(kFrameGrey);
    painter.drawRect(kPictureRect.adjusted(-1, -1, 0, 0));

    const QColor shadow = palette().color(QPalette::Shadow);
    DrawOutlinedTitle(painter, kTitlePosition, QLatin1String(kProductName), TitleFont(), shadow,
                      kMoneyGreen);
    const QRect title = TitleArea();
    painter.setPen(kFrameGrey);
    painter.drawLine(title.left(), title.bottom(), title.right(), title.bottom());

    QFont makerFont = font();
    makerFont.setPixelSize(kMakerLinePixelSize);
    painter.setFont(makerFont);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics makerMetrics(makerFont);
    const int lineHeight = makerMetrics.lineSpacing();
    // The first maker line starts 6 pixels below the title's rule; each following line moves down
    // one lineSpacing.
    QRect line(title.left(), title.bottom() + 6, title.width(), lineHeight);
    for (const QString& text : MakerInformationLines()) {
        // Fonts differ between desktops; a line too long for one ends in an ellipsis.
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         makerMetrics.elidedText(text, Qt::ElideRight, line.width()));
        line.translate(0, lineHeight);
    }

    // The one-pixel grey frame round the whole window, drawn last so nothing covers it.
    painter.setPen(kFrameGrey);
    // A stroked QRect covers one pixel more than its size, so shrinking right and bottom by one
    // keeps the frame inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace orv::app
