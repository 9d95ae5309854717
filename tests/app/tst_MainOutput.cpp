// The main window's printing, export and chart commands, run through their actions with the
// dialogs answered as a user answers them.

#include "TTempDir.h"
#include "app/TFMain.h"
#include "cube/ui/TFChart.h"
#include "cube/ui/TFPrintPreview.h"
#include "cube/ui/TFReportDesign.h"
#include "cube/ui/TPivotPrinting.h"
#include "pivotgrid/TPivotGrid.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QChart>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>

using orv::app::TFMain;

namespace {

// Answers each modal window that opens with the next planned answer.
class TModalDriver {
public:
    using TAnswer = std::function<void(QWidget&)>;
    // Polls every 20 ms instead of hooking each dialog. The timer's ticks are handled inside
    // whatever modal exec() loop is running, so a driver made before a command runs still answers
    // the windows that command opens. The timer stops when the driver is destroyed at the end of
    // the test.
    TModalDriver() {
        Timer.setInterval(20);
        QObject::connect(&Timer, &QTimer::timeout, [this] { Answer(); });
        Timer.start();
    }
    // Used front first, one per modal window. Once it is empty, each further dialog is rejected,
    // which is how the tests play Cancel.
    std::deque<TAnswer> Answers;
    QStringList Seen; // class names of the windows answered, message texts for message boxes

private:
    // Takes two ticks per window. Traced: tick 1 finds dialog D, so Pending becomes D and nothing
    // else happens. Tick 2 finds D again, so Last becomes D and D gets the next answer. Later
    // ticks that still find D while it closes leave it alone because it equals Last. Both are
    // QPointers, so a destroyed window turns them null, and a new window at the same address is
    // not taken for the old one.
    void Answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == Last)
            return;
        // Answered on the tick after it was first seen, once its exec() loop surely runs: an
        // answer given while the dialog is still being shown would leave that loop waiting.
        if (modal != Pending) {
            Pending = modal;
            return;
        }
        Last = modal;
        auto* box = qobject_cast<QMessageBox*>(modal);
        // Recorded before answering, while the window is still open. Message boxes give their
        // text, so a test can check which question was asked.
        Seen << (box ? box->text() : QString::fromLatin1(modal->metaObject()->className()));
        // With no answer planned, a dialog is rejected. A modal widget that is not a QDialog is
        // only recorded and, being Last now, is left open.
        if (Answers.empty()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        // Taken off the deque before it runs, so each planned answer is used once, even when a
        // QVERIFY inside it fails and returns early.
        TAnswer answer = std::move(Answers.front());
        Answers.pop_front();
        answer(*modal);
    }
    QTimer Timer;
    QPointer<QWidget> Pending, Last;
};

// Builds the answer for a file dialog. The target's folder becomes the dialog's directory and only
// the bare name is typed into its file name field, so the command sees the name exactly as typed,
// before any extension is added or changed. A failing QVERIFY here returns from this lambda only.
TModalDriver::TAnswer ChooseFile(const QString& path) {
    return [path](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        QVERIFY(dialog);
        // The name typed in the folder shown, then Save.
        const QFileInfo file(path);
        dialog->setDirectory(file.absolutePath());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(file.fileName());
        static_cast<QDialog*>(dialog)->accept();
    };
}

// Clicks the button with the mouse rather than calling done(), so the box closes through its own
// button handling and reports that button as its result.
TModalDriver::TAnswer Click(QMessageBox::StandardButton button) {
    return [button](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        QVERIFY(box);
        QTest::mouseClick(box->button(button), Qt::LeftButton);
    };
}

// Gives an empty array for a missing or unreadable file, so a following startsWith or contains
// check fails instead of the test stopping with an error.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file that cannot be created fails the calling test; QVERIFY returns from this helper only, so
// the caller still goes on.
void WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

class TestMainOutput : public QObject {
    Q_OBJECT

    std::unique_ptr<orv::test::TTempDir> Folder;

    // Joins the name to the current test's temporary folder, which init() makes anew for each test
    // function and each data row.
    QString Path(const char* name) const { return QString::fromStdString(Folder->File(name)); }

    // The sales cube with Region and Country as rows, Year as columns and Amount as data,
    // North collapsed on screen.
    static void OpenSales(TFMain& window) {
        // The one-millisecond waits let the events posted by opening the cube and by editing the
        // definition be handled before the caller goes on.
        window.Document().OpenCubeData(ORV_SALES_CUBE);
        QTest::qWait(1);
        window.DBPivotGrid->EditDefinition([](orv::pivot::TPivotDefinition& d) {
            d.MoveField("Region", orv::pivot::TPivotArea::pvaRow, 0);
            d.MoveField("Country", orv::pivot::TPivotArea::pvaRow, 1);
            d.MoveField("Year", orv::pivot::TPivotArea::pvaColumn, 0);
            d.MoveField("Amount", orv::pivot::TPivotArea::pvaData, 0);
            // This one collapsed group is what the export test checks: its countries, Sweden among
            // them, must still be written.
            d.SetGroupExpanded("Region", {std::string("North")}, false);
        });
        QTest::qWait(1);
    }

private Q_SLOTS:
    void init() { Folder = std::make_unique<orv::test::TTempDir>("orvalon-output"); }
    void cleanup() { Folder.reset(); }

    // Each row pairs the name typed in the file dialog with the file that must appear. Traced:
    // "report" has no extension, so .txt is added. For Excel, "Report.txt" has its extension
    // replaced, giving Report.xlsx. "page.htm" becomes "page.html". "data.XML" already has the XML
    // extension in another case and is kept as typed. The start column holds each format's first
    // bytes; PK begins a zip archive, which an .xlsx is.
    void ExportWritesTheKindsFileWithEveryGroupExpanded_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("start"); // how the file begins
        QTest::newRow("text appended") << "ActionExportText"
                                       << "report"
                                       << "report.txt" << QByteArray("\t");
        QTest::newRow("excel replaces") << "ActionExportExcel"
                                        << "Report.txt"
                                        << "Report.xlsx" << QByteArray("PK");
        QTest::newRow("html") << "ActionExportHtml"
                              << "page.htm"
                              << "page.html" << QByteArray("<!DOCTYPE html>");
        QTest::newRow("xml kept") << "ActionExportXML"
                                  << "data.XML"
                                  << "data.XML" << QByteArray("<?xml");
    }
    void ExportWritesTheKindsFileWithEveryGroupExpanded() {
        QFETCH(QString, command);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QByteArray, start);
        TFMain window;
        OpenSales(window);
        TModalDriver driver;
        // Path takes a C string, so the row's QString passes through UTF-8.
        driver.Answers.push_back(ChooseFile(Path(chosen.toUtf8().constData())));
        auto* action = window.findChild<orv::app::TAction*>(command);
        QVERIFY(action);
        QVERIFY(action->Execute());
        // Exactly one window came up: no overwrite question and no error box.
        QCOMPARE(driver.Seen, QStringList{QStringLiteral("QFileDialog")});
        const QByteArray file = ReadAll(Path(written.toUtf8().constData()));
        QVERIFY2(file.startsWith(start), file.left(80).constData());
        // Skipped for Excel because the .xlsx is zip-compressed, so the country names are not in
        // its raw bytes.
        if (!command.endsWith(QLatin1String("Excel")))
            QVERIFY2(file.contains("Sweden"), "the collapsed group's countries are exported");
        // When the extension was changed, nothing may be written under the name as typed.
        if (chosen != written)
            QVERIFY(!QFile::exists(Path(chosen.toUtf8().constData())));
    }

    // The typed name Report.txt becomes Report.xlsx, which already exists. Traced: No at the
    // question keeps the old bytes and creates nothing. On the second run, Yes replaces them with
    // a workbook.
    void ExportAsksBeforeReplacingAFileTheUserDidNotChoose() {
        TFMain window;
        OpenSales(window);
        WriteText(Path("Report.xlsx"), "old");
        TModalDriver driver;
        driver.Answers = {ChooseFile(Path("Report.txt")), Click(QMessageBox::No)};
        window.ActionExportExcel->Execute();
        QCOMPARE(driver.Seen.size(), 2);
        // The question's text must name the file about to be replaced, not the one typed.
        QVERIFY2(driver.Seen[1].contains(QLatin1String("Report.xlsx")), qPrintable(driver.Seen[1]));
        QCOMPARE(ReadAll(Path("Report.xlsx")), QByteArray("old"));
        QVERIFY(!QFile::exists(Path("Report.txt")));

        driver.Answers = {ChooseFile(Path("Report.txt")), Click(QMessageBox::Yes)};
        window.ActionExportExcel->Execute();
        QVERIFY(ReadAll(Path("Report.xlsx")).startsWith("PK"));
    }

    void ExportCancelledWritesNothing() {
        TFMain window;
        OpenSales(window);
        TModalDriver driver; // rejects the file dialog
        window.ActionExportText->Execute();
        QCOMPARE(driver.Seen, QStringList{QStringLiteral("QFileDialog")});
        // is_empty on the whole folder shows that nothing was created, not even under a changed
        // name.
        QVERIFY(std::filesystem::is_empty(Folder->Path()));
    }

    // No cube is opened. The export still writes an HTML table for the empty grid, and the name
    // typed without an extension gets .html.
    void ExportWithoutACubeWritesTheEmptyGrid() {
        TFMain window;
        TModalDriver driver;
        driver.Answers.push_back(ChooseFile(Path("empty")));
        window.ActionExportHtml->Execute();
        QVERIFY(ReadAll(Path("empty.html")).contains("<table"));
    }

    // The inspector runs on each of the two chart windows. The first changes the title to Changed
    // and rejects. The second still shows Amount, so the chart is built from the pivot each time
    // rather than kept with its settings.
    void ChartCommandShowsThePivotAfreshEachTime() {
        TFMain window;
        OpenSales(window);
        int sets = -1;
        QString title;
        auto inspect = [&](QWidget& modal) {
            auto* chart = qobject_cast<orv::cube::ui::TFChart*>(&modal);
            QVERIFY(chart);
            title = chart->Chart()->title();
            // series().value(0) gives null when there is no series, and the cast gives null for
            // another kind of series; both are recorded as -1 sets.
            auto* bars = qobject_cast<QAbstractBarSeries*>(chart->Chart()->series().value(0));
            sets = bars ? static_cast<int>(bars->count()) : -1;
            orv::cube::ui::TChartSettings changed = chart->ChartSettings();
            changed.title = QStringLiteral("Changed");
            chart->SetChartSettings(changed);
            chart->reject();
        };
        TModalDriver driver;
        driver.Answers = {inspect, inspect};
        window.ActionExportChart->Execute();
        QCOMPARE(title, QStringLiteral("Amount"));
        QCOMPARE(sets, 2); // 2023, 2024
        window.ActionExportChart->Execute();
        QCOMPARE(title, QStringLiteral("Amount"));
        QVERIFY(!window.findChild<orv::cube::ui::TFChart*>()); // destroyed when closed
    }

    // The printer is pointed at a PDF file before the command runs, so accepting the print dialog
    // writes the grid there; %PDF is how a PDF file begins.
    void PrintGoesThroughThePrintDialogToAPdfFile() {
        TFMain window;
        OpenSales(window);
        QPrinter& printer = window.Printing().Printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Path("printed.pdf"));
        TModalDriver driver;
        driver.Answers.push_back([](QWidget& modal) {
            auto* dialog = qobject_cast<QPrintDialog*>(&modal);
            QVERIFY(dialog);
            dialog->accept();
        });
        window.ActionFilePrint->Execute();
        // Only the print dialog came up; no error box followed the printing.
        QCOMPARE(driver.Seen.size(), 1);
        QVERIFY(ReadAll(Path("printed.pdf")).startsWith("%PDF"));
    }

    // The preview's report is read while the dialog is open, then the dialog is rejected. The
    // sales grid with North collapsed fits on one page, and with nothing customized the report's
    // title is Orvalon.
    void PreviewShowsTheReportOfTheGridAsItIsNow() {
        TFMain window;
        OpenSales(window);
        int pages = 0;
        QString title;
        TModalDriver driver;
        driver.Answers.push_back([&](QWidget& modal) {
            auto* preview = qobject_cast<orv::cube::ui::TFPrintPreview*>(&modal);
            QVERIFY(preview);
            pages = preview->Report().PageCount();
            title = preview->Report().Settings().title;
            preview->reject();
        });
        window.ActionFilePreview->Execute();
        QCOMPARE(pages, 1);
        QCOMPARE(title, QStringLiteral("Orvalon"));
    }

    // The landscape radio button is found by its object name inside the page setup dialog and
    // clicked as a user would. Afterwards the printing settings hold Letter paper, landscape, and
    // a left margin of 12.7 mm, which is half an inch; the 0.1 mm tolerance absorbs unit rounding.
    // A report made later has a page wider than it is tall.
    void PageSetupKeepsThePageForLaterReports() {
        TFMain window;
        TModalDriver driver;
        driver.Answers.push_back([](QWidget& modal) {
            auto* dialog = qobject_cast<QPageSetupDialog*>(&modal);
            QVERIFY(dialog);
            auto* landscape = dialog->findChild<QRadioButton*>(QStringLiteral("landscape"));
            QVERIFY(landscape);
            landscape->click();
            dialog->accept();
        });
        window.ActionFilePageSetup->Execute();
        QCOMPARE(driver.Seen, QStringList{QStringLiteral("QPageSetupDialog")});
        const QPageLayout layout = window.Printing().Settings().pageLayout;
        QCOMPARE(layout.pageSize().id(), QPageSize::Letter);
        QCOMPARE(layout.orientation(), QPageLayout::Landscape);
        const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
        QVERIFY2(std::abs(margins.left() - 12.7) < 0.1,
                 qPrintable(QString::number(margins.left())));
        QCOMPARE(window.Printing().MakeReport().PageSize().width() >
                     window.Printing().MakeReport().PageSize().height(),
                 true);
    }

    // OK is clicked with the mouse, so the dialog's own accept path stores the typed title in the
    // printing settings. The second run types Lost and is rejected, and neither the stored
    // settings nor a newly made report may show that title.
    void CustomizeKeepsTheDesignForLaterReports() {
        TFMain window;
        TModalDriver driver;
        driver.Answers.push_back([](QWidget& modal) {
            auto* design = qobject_cast<orv::cube::ui::TFReportDesign*>(&modal);
            QVERIFY(design);
            design->edtTitle->setText(QStringLiteral("Quarterly"));
            QTest::mouseClick(design->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        });
        window.ActionFileCustomize->Execute();
        QCOMPARE(window.Printing().Settings().title, QStringLiteral("Quarterly"));
        // Cancelled: nothing changes.
        driver.Answers.push_back([](QWidget& modal) {
            auto* design = qobject_cast<orv::cube::ui::TFReportDesign*>(&modal);
            QVERIFY(design);
            design->edtTitle->setText(QStringLiteral("Lost"));
            design->reject();
        });
        window.ActionFileCustomize->Execute();
        QCOMPARE(window.Printing().Settings().title, QStringLiteral("Quarterly"));
        QCOMPARE(window.Printing().MakeReport().Settings().title, QStringLiteral("Quarterly"));
    }
};

QTEST_MAIN(TestMainOutput)
#include "tst_MainOutput.moc"
