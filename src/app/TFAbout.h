#pragma once
// The about box: created once at start-up, hidden between uses.

#include <QDialog>

class QLabel;
class QPushButton;

namespace orv::app {

class TFAbout : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 393;
    static constexpr int kHeight = 247;
    static constexpr int kBannerHeight = 97;

    explicit TFAbout(QWidget* parent = nullptr);

    QLabel* LabelTitle = nullptr;    // child
    QLabel* LabelVersion = nullptr;  // child
    QLabel* LabelLicence = nullptr;  // child
    QPushButton* btnClose = nullptr; // child

    // The line between the text and the button; the text stays above it.
    int SeparatorY() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orv::app
