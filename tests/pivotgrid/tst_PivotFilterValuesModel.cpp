// The filter popup's checklist model under Qt's model tester, through every change the popup
// makes: new values, a search that narrows and widens the rows, check marks one by one and
// for every row shown.

#include "pivotgrid/TPivotFilterValuesModel.h"

#include <QAbstractItemModelTester>
#include <QTest>

using orv::pivotgrid::TPivotFieldValue;
using orv::pivotgrid::TPivotFilterValuesModel;

namespace {

std::vector<TPivotFieldValue> Countries() {
    std::vector<TPivotFieldValue> values;
    values.push_back({std::monostate{}, QString(), true});
    for (const char* name : {"Austria", "Belgium", "France", "Germany", "Spain"})
        values.push_back({std::string(name), QString::fromUtf8(name), true});
    values.push_back({std::int64_t(42), QStringLiteral("42"), false});
    return values;
}

QStringList Labels(const TPivotFilterValuesModel& model) {
    QStringList labels;
    for (int row = 0; row < model.rowCount(); ++row)
        labels << model.index(row).data().toString();
    return labels;
}

} // namespace

class TestPivotFilterValuesModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsTheModelContractThroughEveryChange() {
        TPivotFilterValuesModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        model.SetValues(Countries());
        QCOMPARE(model.rowCount(), 7);
        QCOMPARE(model.CheckedCount(), std::size_t(6));
        QVERIFY(model.ShownValues().has_value());

        // A search narrows the rows; checking acts on the rows shown only.
        model.SetSearchText(QStringLiteral("an"));
        QCOMPARE(Labels(model), (QStringList{"France", "Germany"}));
        model.SetVisibleChecked(false);
        QCOMPARE(model.CheckedCount(), std::size_t(4));
        QVERIFY(model.setData(model.index(1), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(model.index(1).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
        QVERIFY(!model.setData(model.index(0), QStringLiteral("Italy"), Qt::EditRole));

        // A search that finds nothing, then none: every row is back with its own mark.
        model.SetSearchText(QStringLiteral("zz"));
        QCOMPARE(model.rowCount(), 0);
        model.SetVisibleChecked(true);
        model.SetSearchText(QString());
        QCOMPARE(model.rowCount(), 7);
        QCOMPARE(model.index(3).data(Qt::CheckStateRole).value<Qt::CheckState>(),
                 Qt::Unchecked); // France
        QCOMPARE(model.index(6).data(Qt::CheckStateRole).value<Qt::CheckState>(),
                 Qt::Unchecked); // 42

        model.SetVisibleChecked(true);
        QCOMPARE(model.CheckedCount(), model.ValueCount());
        QVERIFY(!model.ShownValues().has_value());

        model.SetValues({});
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.CheckedCount(), std::size_t(0));
    }
};

QTEST_MAIN(TestPivotFilterValuesModel)
#include "tst_PivotFilterValuesModel.moc"
