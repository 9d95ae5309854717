/*
 * Shows a TPivotReport one page at a time as an image inside a scroll area. The toolbar buttons,
 * the page spin box and the zoom combo all end in SetPage or ShowPage. SetPage clamps the page and
 * stores it in page_. ShowPage brings the controls in line with page_ and repaints the image at
 * the zoom ZoomFactor picks, times the screen's device pixel ratio. A resize of the scroll area's
 * viewport reaches eventFilter, which repaints under the fitting zooms. The Print button runs the
 * print dialog on the shared printer and hands the chosen range to PrintPivotReport.
 */
#include "cube/ui/TFPrintPreview.h"

#include "cube/ui/TPivotPrinting.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace orv::cube::ui {

namespace {

// Builds a text-only tool button owned by `parent`; the object name lets the button be found by
// name.
QToolButton* MakeButton(QWidget* parent, const QString& text, const QString& name) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(name);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

TFPrintPreview::TFPrintPreview(TPivotReport report, QPrinter& printer, QWidget* parent)
    : QDialog(parent), report_(std::move(report)), printer_(printer) {
    setObjectName(QStringLiteral("TFPrintPreview"));
    setWindowTitle(tr("Print Preview - %1").arg(report_.Settings().title));
    setModal(true);
    resize(800, 700);

    auto* bar = new QHBoxLayout;
    btnPrint = MakeButton(this, tr("&Print..."), QStringLiteral("btnPrint"));
    btnFirst = MakeButton(this, tr("First"), QStringLiteral("btnFirst"));
    btnPrevious = MakeButton(this, tr("Previous"), QStringLiteral("btnPrevious"));
    spePage = new QSpinBox(this);
    spePage->setObjectName(QStringLiteral("spePage"));
    // The max keeps the range valid for a report with no pages, in which case the box shows 1.
    spePage->setRange(1, std::max(1, report_.PageCount()));
    lbPageCount = new QLabel(tr("of %1").arg(report_.PageCount()), this);
    lbPageCount->setObjectName(QStringLiteral("lbPageCount"));
    btnNext = MakeButton(this, tr("Next"), QStringLiteral("btnNext"));
    btnLast = MakeButton(this, tr("Last"), QStringLiteral("btnLast"));
    cbxZoom = new QComboBox(this);
    cbxZoom->setObjectName(QStringLiteral("cbxZoom"));
    // The item order must match the TZoom enumerators, because SetZoom and ZoomFactor use the
    // combo index as a TZoom.
    cbxZoom->addItems({tr("Whole Page"), tr("Page Width"), tr("100%")});
    btnClose = MakeButton(this, tr("&Close"), QStringLiteral("btnClose"));
    for (QWidget* widget : std::initializer_list<QWidget*>{btnPrint, btnFirst, btnPrevious, spePage,
                                                           lbPageCount, btnNext, btnLast, cbxZoom})
        bar->addWidget(widget);
    bar->addStretch(1);
    bar->addWidget(btnClose);

    sbxPage = new QScrollArea(this);
    sbxPage->setObjectName(QStringLiteral("sbxPage"));
    sbxPage->setAlignment(Qt::AlignCenter);
    sbxPage->setBackgroundRole(QPalette::Dark);
    imgPage = new QLabel;
    imgPage->setObjectName(QStringLiteral("imgPage"));
    sbxPage->setWidget(imgPage);
    // The filter watches the viewport rather than the dialog, so the fitting zooms follow the room
    // actually left for the page.
    sbxPage->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(sbxPage, 1);

    connect(btnFirst, &QToolButton::clicked, this, [this] { SetPage(0); });
    // Stepping past either end is harmless, because SetPage clamps the page.
    connect(btnPrevious, &QToolButton::clicked, this, [this] { SetPage(page_ - 1); });
    connect(btnNext, &QToolButton::clicked, this, [this] { SetPage(page_ + 1); });
    // With no pages this asks for page -1, which SetPage clamps to 0.
    connect(btnLast, &QToolButton::clicked, this, [this] { SetPage(report_.PageCount() - 1); });
    // The spin box counts from 1 and page_ from 0.
    connect(spePage, &QSpinBox::valueChanged, this, [this](int value) { SetPage(value - 1); });
    connect(cbxZoom, &QComboBox::currentIndexChanged, this, [this] { ShowPage(); });
    connect(btnPrint, &QToolButton::clicked, this, &TFPrintPreview::btnPrintClick);
    connect(btnClose, &QToolButton::clicked, this, &QDialog::reject);
    // The first paint is called directly, because SetPage(0) would return early while page_ is
    // already 0.
    ShowPage();
}

void TFPrintPreview::SetPage(int page) {
    // Clamps into [0, PageCount()-1]; for example, 7 in a report of 5 pages gives 4. The max(0, …)
    // keeps the upper bound from falling below the lower one when there are no pages. Asking for
    // the page already shown repaints nothing.
    page = std::clamp(page, 0, std::max(0, report_.PageCount() - 1));
    if (page == page_)
        return;
    page_ = page;
    ShowPage();
}

void TFPrintPreview::SetZoom(TZoom zoom) {
    // Changing the index emits currentIndexChanged, and that repaints through ShowPage; setting
    // the index already chosen repaints nothing.
    cbxZoom->setCurrentIndex(zoom);
}

double TFPrintPreview::ZoomFactor() const {
    const QSizeF page = report_.PageSize();
    // Keeps 16 pixels of slack in each direction, so a fitted page does not touch the scroll bars.
    const QSize room = sbxPage->viewport()->size() - QSize(16, 16);
    switch (static_cast<TZoom>(cbxZoom->currentIndex())) {
    case pzWholePage:
        // Whole Page takes the smaller of the two ratios. For example, a page of 800 x 1100 units
        // in a room of 784 x 684 gives min(0.98, 0.62) = 0.62. The 0.1 floor keeps a tiny viewport
        // from producing a near-empty image.
        return std::max(0.1, std::min(room.width() / page.width(), room.height() / page.height()));
    case pzPageWidth:
        return std::max(0.1, room.width() / page.width());
    // Actual size falls through to 1.0, one pixel per report unit.
    case pzActualSize:
        break;
    }
    return 1.0;
}

QImage TFPrintPreview::PageImage(int page, double zoom) const {
    const QSizeF size = report_.PageSize() * zoom;
    // toSize rounds the scaled page to whole pixels.
    QImage image(size.toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Scaling the painter lets PaintPage draw in report units at any zoom.
    painter.scale(zoom, zoom);
    report_.PaintPage(painter, page);
    return image;
}

void TFPrintPreview::ShowPage() {
    // Without the blocker, setValue would emit valueChanged and re-enter SetPage from inside the
    // repaint.
    const QSignalBlocker block(spePage);
    spePage->setValue(page_ + 1);
    btnFirst->setEnabled(page_ > 0);
    btnPrevious->setEnabled(page_ > 0);
    btnNext->setEnabled(page_ + 1 < report_.PageCount());
    btnLast->setEnabled(page_ + 1 < report_.PageCount());
    // The page is painted at physical pixels and then tagged with the ratio, so it shows at its
    // logical size and stays sharp. At ratio 2 and zoom 0.5, for example, it is painted at zoom
    // 1.0.
    const qreal ratio = devicePixelRatioF();
    QImage image = PageImage(page_, ZoomFactor() * ratio);
    image.setDevicePixelRatio(ratio);
    imgPage->setPixmap(QPixmap::fromImage(image));
    // The label is not resized by the scroll area itself, so it is sized to the new pixmap here.
    imgPage->resize(imgPage->sizeHint());
}

bool TFPrintPreview::eventFilter(QObject* watched, QEvent* event) {
    // The fitting zooms follow the room the page has, which the layout settles only after the
    // dialog itself has its size.
    if (watched == sbxPage->viewport() && event->type() == QEvent::Resize &&
        cbxZoom->currentIndex() != pzActualSize)
        ShowPage();
    return QDialog::eventFilter(watched, event);
}

void TFPrintPreview::btnPrintClick() {
    QPrintDialog dialog(&printer_, this);
    // The dialog numbers pages from 1, the report from 0.
    dialog.setMinMax(1, report_.PageCount());
    dialog.setFromTo(1, report_.PageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only an explicit page range uses from/to. Any other choice prints the whole report, because
    // 0 and -1 mean first to last.
    const bool range = printer_.printRange() == QPrinter::PageRange;
    try {
        PrintPivotReport(report_, printer_, range ? printer_.fromPage() - 1 : 0,
                         range ? printer_.toPage() - 1 : -1);
    } catch (const std::exception& error) {
        // A failed print is reported in a message box, and the preview stays open.
        QMessageBox::critical(this, tr("Error"), QString::fromUtf8(error.what()));
    }
}

} // namespace orv::cube::ui
