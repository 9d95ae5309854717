/*
 * Builds the shared sales data and pivot arrangement used by the report tests, and implements
 * TTextRecorder, a paint device whose engine ignores everything except text. ManySales and
 * SalesArrangement go together: the table's source feeds an engine, and SalesArrangement lays out
 * that engine's source. TTextRecorder hands its TEngine to each QPainter that paints on it. The
 * engine appends every drawn text with its mapped position, and Texts and Contains read that list
 * back.
 */
#include "ReportTestSupport.h"

#include <QPainter>
#include <QTextItem>
#include <algorithm>

namespace orv::cube::ui::test {

pivot::test::TTestTable ManySales(int countryCount) {
    std::vector<pivot::test::TTestTable::TText> regions, countries, channels;
    std::vector<pivot::test::TTestTable::TInt> years, quantities;
    std::vector<pivot::test::TTestTable::TReal> amounts;
    const char* const regionNames[] = {"North", "South", "West"};
    // Rows are appended region by region, country by country and year by year, one value to each
    // column vector at a time, so row i lines up across all six columns; countryCount 20 gives 3 ×
    // 20 × 4 = 240 rows.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < countryCount; ++c)
            for (int y = 0; y < 4; ++y) {
                regions.emplace_back(regionNames[r]);
                countries.emplace_back(std::string(regionNames[r]) + " " + std::to_string(c + 1));
                years.emplace_back(2020 + y);
                // Example: South 3 in 2023 (r 1, c 2, y 3) has amount 1000 + 20 + 3 + 0.5 = 1023.5
                // and quantity 1 + 2 + 3 = 6; North 1 in 2020 has amount 0.5.
                amounts.emplace_back(1000.0 * r + 10.0 * c + y + 0.5);
                quantities.emplace_back(r + c + y);
                channels.emplace_back("Shop");
            }
    pivot::test::TTestTable table;
    table.AddText("Region", regions);
    table.AddText("Country", countries);
    table.AddInt("Year", years);
    table.AddReal("Amount", amounts);
    table.AddInt("Quantity", quantities);
    table.AddText("Channel", channels);
    return table;
}

pivot::TPivotDefinition SalesArrangement(const pivot::TPivotSource& source) {
    auto definition = pivot::TPivotDefinition::FromSource(source);
    // Two decimals, so exported and printed amounts show at most two places.
    definition.FindField("Amount")->displayFormat = "0.00";
    definition.MoveField("Region", pivot::TPivotArea::pvaRow, 0);
    definition.MoveField("Country", pivot::TPivotArea::pvaRow, 1);
    definition.MoveField("Year", pivot::TPivotArea::pvaColumn, 0);
    definition.MoveField("Amount", pivot::TPivotArea::pvaData, 0);
    definition.MoveField("Quantity", pivot::TPivotArea::pvaData, 1);
    // Quantity counts rows instead of summing them, so each country and year gives 1.
    definition.FindField("Quantity")->summaryKind = pivot::TPivotSummaryKind::pskCount;
    return definition;
}

class TTextRecorder::TEngine : public QPaintEngine {
public:
    // Claims all features, so QPainter does not emulate any of them through other drawing calls.
    TEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        // The point is mapped through the painter's current transform, so texts drawn after a
        // translate or scale are stored in one frame and can be compared by position.
        texts.push_back({painter()->transform().map(at), item.text()});
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<TPaintedText> texts;
};

TTextRecorder::TTextRecorder() : engine_(std::make_unique<TEngine>()) {}
TTextRecorder::~TTextRecorder() = default;

QPaintEngine* TTextRecorder::paintEngine() const {
    return engine_.get();
}

const std::vector<TPaintedText>& TTextRecorder::Texts() const {
    return engine_->texts;
}

bool TTextRecorder::Contains(const QString& text) const {
    return std::any_of(engine_->texts.begin(), engine_->texts.end(),
                       [&](const TPaintedText& painted) { return painted.text == text; });
}

// Reports a 4000 by 4000 device at 96 dpi measuring 1000 mm each way; any metric not listed gives
// 0.
int TTextRecorder::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth:
    case PdmHeight:
        return 4000;
    case PdmWidthMM:
    case PdmHeightMM:
        return 1000;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDepth:
        return 32;
    case PdmNumColors:
        return 1 << 24;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
}

} // namespace orv::cube::ui::test
