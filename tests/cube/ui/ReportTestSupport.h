#pragma once

#include "PivotTestTable.h"
#include "pivot/TPivotEngine.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>
#include <memory>
#include <vector>

namespace orv::cube::ui::test {

// Sales of 3 regions with `countries` countries each over 4 years, every row in channel
// "Shop": enough rows and columns to fill several pages both ways.
pivot::test::TTestTable ManySales(int countries = 8);
// Region and Country as rows, Year as columns, Amount (sum) and Quantity (count) as data.
pivot::TPivotDefinition SalesArrangement(const pivot::TPivotSource& source);

// What a page painted: each text with its place (in painter units).
struct TPaintedText {
    QPointF at;
    QString text;
};

// A paint device that keeps the texts drawn on it and nothing else.
class TTextRecorder : public QPaintDevice {
public:
    TTextRecorder();
    ~TTextRecorder() override;
    QPaintEngine* paintEngine() const override;
    const std::vector<TPaintedText>& Texts() const;
    bool Contains(const QString& text) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class TEngine;
    std::unique_ptr<TEngine> engine_;
};

} // namespace orv::cube::ui::test
