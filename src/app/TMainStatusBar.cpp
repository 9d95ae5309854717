#include "app/TMainStatusBar.h"

#include "app/KeyboardLocks.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cmath>

namespace orv::app {

namespace {

// The progress bar counts in these steps whatever the caller's scale.
constexpr int kProgressSteps = 1000;
// Lock keys can change outside the program (another window had the focus).
constexpr int kLockPollMs = 500;

// A flat panel: a thin frame, darker at the top and left, as status bar panels are drawn.
QLabel* SunkenPanel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral(
        "QLabel { border: 1px solid palette(midlight); border-top-color: palette(mid);"
        " border-left-color: palette(mid); padding: 0px 3px; }"));
    return label;
}

} // namespace

TMainStatusBar::TMainStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("dxStatusBar"));
    setFixedHeight(kHeight);
    setSizeGripEnabled(false);
    // The panels draw their own frames.
    setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));

    FText = SunkenPanel(this);
    FText->setObjectName(QStringLiteral("StatusText"));
    // Fixed: long texts (a database path in a load message) must not widen the panel.
    FText->setFixedWidth(kTextWidth);
    addWidget(FText);

    FProgress = new QProgressBar(this);
    FProgress->setObjectName(QStringLiteral("cxProgressBar"));
    FProgress->setFixedWidth(kProgressWidth);
    FProgress->setRange(0, kProgressSteps);
    FProgress->setValue(0);
    FProgress->setTextVisible(false);
    addWidget(FProgress);

    FCancel = new QPushButton(tr("Cancel"), this);
    FCancel->setObjectName(QStringLiteral("btnCancelLoad"));
    FCancel->setToolTip(tr("Stop loading after the database being fetched"));
    FCancel->setFixedHeight(kHeight - 2);
    FCancel->setFocusPolicy(Qt::NoFocus);
    FCancel->hide();
    connect(FCancel, &QPushButton::clicked, this, &TMainStatusBar::CancelRequested);
    addWidget(FCancel);

    auto* keyboard = new QWidget(this);
    keyboard->setObjectName(QStringLiteral("KeyboardState"));
    auto* layout = new QHBoxLayout(keyboard);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    FCaps = MakeIndicator(QStringLiteral("CAPS"));
    FNum = MakeIndicator(QStringLiteral("NUM"));
    FScroll = MakeIndicator(QStringLiteral("SCRL"));
    FInsert = MakeIndicator(QStringLiteral("OVR"));
    for (QLabel* label : {FCaps, FNum, FScroll, FInsert})
        layout->addWidget(label);
    layout->addStretch(1);
    addWidget(keyboard, 1);

    FLockPoll = new QTimer(this);
    FLockPoll->setInterval(kLockPollMs);
    connect(FLockPoll, &QTimer::timeout, this, &TMainStatusBar::UpdateKeyboardState);
    qApp->installEventFilter(this);
    UpdateKeyboardState();
    const TKeyboardLocks locks = ReadKeyboardLocks();
    if (locks.caps || locks.num || locks.scroll)
        FLockPoll->start();
}

TMainStatusBar::~TMainStatusBar() {
    qApp->removeEventFilter(this);
}

QLabel* TMainStatusBar::MakeIndicator(const QString& text) {
    QLabel* label = SunkenPanel(this);
    label->setObjectName(QStringLiteral("Indicator") + text);
    label->setAlignment(Qt::AlignCenter);
    label->setText(text);
    // Wide enough for the longest text of the panel, so INS and OVR take the same room.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("CAPS")) + 10);
    return label;
}

void TMainStatusBar::ShowIndicator(QLabel* label, std::optional<bool> on) {
    label->setEnabled(on.value_or(false));
    label->setToolTip(on ? QString()
                         : tr("The windowing system does not report the state of this key"));
}

void TMainStatusBar::UpdateKeyboardState() {
    const TKeyboardLocks locks = ReadKeyboardLocks();
    ShowIndicator(FCaps, locks.caps);
    ShowIndicator(FNum, locks.num);
    ShowIndicator(FScroll, locks.scroll);
    FInsert->setText(FInsertMode ? QStringLiteral("INS") : QStringLiteral("OVR"));
    FInsert->setEnabled(true);
}

bool TMainStatusBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        // A key event passes the native window, the focus widget and the parents that
        // ignore it; only the focus widget (or a window without one) counts.
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* focus = QApplication::focusWidget();
        const bool first =
            watched->isWidgetType() &&
            (watched == focus || (!focus && static_cast<QWidget*>(watched)->isWindow()));
        if (first) {
            if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Insert &&
                !key->isAutoRepeat()) {
                FInsertMode = !FInsertMode;
                UpdateKeyboardState();
            } else if (event->type() == QEvent::KeyRelease &&
                       (key->key() == Qt::Key_CapsLock || key->key() == Qt::Key_NumLock ||
                        key->key() == Qt::Key_ScrollLock)) {
                UpdateKeyboardState();
            }
        }
    }
    return QStatusBar::eventFilter(watched, event);
}

void TMainStatusBar::SetText(const QString& text, bool repaintNow) {
    if (FText->text() != text)
        FText->setText(text);
    if (repaintNow)
        FText->repaint();
}

QString TMainStatusBar::Text() const {
    return FText->text();
}

void TMainStatusBar::SetProgress(double maximum, double position, bool repaintNow) {
    FMaximum = maximum;
    FPosition = position;
    if (ProgressBusy())
        FProgress->setRange(0, kProgressSteps);
    int value = 0;
    if (maximum > 0 && std::isfinite(maximum) && std::isfinite(position))
        value = int(std::lround(std::clamp(position / maximum, 0.0, 1.0) * kProgressSteps));
    if (FProgress->value() != value)
        FProgress->setValue(value);
    if (repaintNow)
        FProgress->repaint();
}

void TMainStatusBar::SetProgressBusy(bool repaintNow) {
    FMaximum = 0;
    FPosition = 0;
    // A range without room is the bar's busy state.
    FProgress->setRange(0, 0);
    if (repaintNow)
        FProgress->repaint();
}

bool TMainStatusBar::ProgressBusy() const {
    return FProgress->maximum() == 0;
}

void TMainStatusBar::ShowCancel(bool show) {
    FCancel->setVisible(show);
}

} // namespace orv::app
