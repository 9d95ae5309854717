#pragma once
// The start-up splash: shown while the configuration store and the windows are created.

#include <QPoint>
#include <QRect>
#include <QWidget>

class QLabel;

namespace orv::app {

class TFSplash : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 314;
    static constexpr int kHeight = 224;
    static constexpr int kTitlePixelSize = 37;
    static constexpr QRect kBannerRect{1, 1, 312, 81};
    static constexpr QRect kPictureRect{8, 90, 105, 105};
    static constexpr QPoint kTitlePosition{124, 86};

    explicit TFSplash(QWidget* parent = nullptr);

    // Shows the splash and paints it at once: the event loop is not running yet.
    void ShowAndPaint();

    // The area the outlined title and the line under it take.
    QRect TitleArea() const;

    QLabel* LabelVersion = nullptr; // child

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont TitleFont() const;
};

} // namespace orv::app
