/*
 * Collects the texts a widget paints, with their positions, by rendering the widget into a paint
 * device whose engine keeps only text items. The device reports the widget's size and resolutions,
 * so text is laid out as on screen. The engine tracks the painter's transform so that each text is
 * placed in the widget's coordinates.
 */
#include "PaintedText.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QTransform>
#include <QWidget>

namespace orv::pivotgrid::test {

namespace {

// Keeps text items with their position; everything else drawn is dropped.
class TTextRecordingEngine : public QPaintEngine {
public:
    TTextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        // Only a changed transform is taken. drawTextItem receives points before the painter's
        // transform and maps them with the last transform kept here.
        if (state.state() & QPaintEngine::DirtyTransform)
            transform_ = state.transform();
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        texts.push_back({item.text(), transform_.map(p)});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
    }
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}
    Type type() const override { return QPaintEngine::User; }

    std::vector<TPaintedText> texts;

private:
    QTransform transform_;
};

// A device of the widget's size and resolution, so that texts are laid out as on screen.
class TTextRecorder : public QPaintDevice {
public:
    explicit TTextRecorder(const QWidget* widget) : widget_(widget) {}

    // The engine is mutable because paintEngine is const. The device owns the engine and, through
    // it, the recorded texts.
    QPaintEngine* paintEngine() const override { return &engine_; }
    std::vector<TPaintedText>& Texts() { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return widget_->width();
        case PdmHeight:
            return widget_->height();
        // The device pixel ratio is 1, so the scaled value is just the scale factor.
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        case PdmDevicePixelRatio:
            return 1;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDpiX:
            return widget_->logicalDpiX();
        case PdmDpiY:
            return widget_->logicalDpiY();
        case PdmPhysicalDpiX:
            return widget_->physicalDpiX();
        case PdmPhysicalDpiY:
            return widget_->physicalDpiY();
        case PdmWidthMM:
            return widget_->widthMM();
        case PdmHeightMM:
            return widget_->heightMM();
        }
        // Any metric not listed above reports 0.
        return 0;
    }

private:
    const QWidget* widget_;
    mutable TTextRecordingEngine engine_;
};

} // namespace

std::vector<TPaintedText> PaintedTexts(QWidget* widget) {
    TTextRecorder recorder(widget);
    // An empty region renders the whole widget. Passing DrawChildren without DrawWindowBackground
    // paints the children but not the background.
    widget->render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren);
    // Moves the texts out before the recorder and its engine are destroyed.
    return std::move(recorder.Texts());
}

} // namespace orv::pivotgrid::test
