#pragma once
// The main window's status bar: a text panel, a progress bar, a Cancel button that shows
// while a long operation can be stopped, and the keyboard state (CAPS, NUM, SCRL and the
// insert state INS or OVR).

#include <QStatusBar>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace orv::app {

class TMainStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kHeight = 20;
    static constexpr int kTextWidth = 300;
    static constexpr int kProgressWidth = 100;

    explicit TMainStatusBar(QWidget* parent = nullptr);
    ~TMainStatusBar() override;

    // The text panel. `repaintNow` paints it before returning, for callers that keep the
    // event loop from running.
    void SetText(const QString& text, bool repaintNow);
    QString Text() const;

    // Any maximum and position; a maximum of 0 or less shows an empty bar.
    void SetProgress(double maximum, double position, bool repaintNow);
    double ProgressMaximum() const { return FMaximum; }
    double ProgressPosition() const { return FPosition; }
    // Work goes on whose end is not known: the bar runs to and fro until the next SetProgress.
    void SetProgressBusy(bool repaintNow);
    bool ProgressBusy() const;

    // The Cancel button (hidden unless shown here); clicking it raises CancelRequested.
    void ShowCancel(bool show);

    // Insert (true) or overwrite mode; the Insert key switches it.
    bool InsertMode() const { return FInsertMode; }

    QLabel* TextPanel() const { return FText; }
    QProgressBar* ProgressBar() const { return FProgress; }
    QPushButton* CancelButton() const { return FCancel; }
    QLabel* CapsIndicator() const { return FCaps; }
    QLabel* NumIndicator() const { return FNum; }
    QLabel* ScrollIndicator() const { return FScroll; }
    QLabel* InsertIndicator() const { return FInsert; }

    // Reads the lock states again and redraws the indicators.
    void UpdateKeyboardState();

Q_SIGNALS:
    void CancelRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* MakeIndicator(const QString& text);
    void ShowIndicator(QLabel* label, std::optional<bool> on);

    QLabel* FText = nullptr;           // child
    QProgressBar* FProgress = nullptr; // child
    QPushButton* FCancel = nullptr;    // child
    QLabel* FCaps = nullptr;           // child
    QLabel* FNum = nullptr;            // child
    QLabel* FScroll = nullptr;         // child
    QLabel* FInsert = nullptr;         // child
    QTimer* FLockPoll = nullptr;       // child
    double FMaximum = 0;
    double FPosition = 0;
    bool FInsertMode = true;
};

} // namespace orv::app
