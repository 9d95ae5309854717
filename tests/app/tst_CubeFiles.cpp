// The main window's cube files and presentation controls, driven with the keyboard and the
// mouse: Open Cube, Save Cube As, Save Cube, Open Layout, the bottom panel's lists and
// handlers, and the check marks that follow a stored layout.

#include "TFileSizeLimit.h"
#include "TTempDir.h"
#include "app/TFMain.h"
#include "app/TPivotBottomPanel.h"
#include "cube/CubeLayoutFiles.h"
#include "cube/TCubeDocument.h"
#include "pivotgrid/TPivotFieldListWindow.h"
#include "pivotgrid/TPivotGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QMessageBox>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

using orv::app::TFMain;
using orv::pivot::TPivotArea;

namespace {

// Answers the modal windows that open: message boxes with the next planned button (OK when
// none is planned), other dialogs rejected.
class TModalDriver {
public:
    TModalDriver() {
        Timer.setInterval(20);
        QObject::connect(&Timer, &QTimer::timeout, [this] { Answer(); });
        Timer.start();
    }
    std::deque<QMessageBox::StandardButton> Answers;
    QStringList Texts;

private:
    void Answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            QMessageBox::StandardButton answer = QMessageBox::Ok;
            if (!Answers.empty()) {
                answer = Answers.front();
                Answers.pop_front();
            }
            Texts << box->text();
            QTest::mouseClick(box->button(answer), Qt::LeftButton);
        } else if (auto* other = qobject_cast<QDialog*>(modal)) {
            other->reject();
        }
    }
    QTimer Timer;
};

// The main window with its file dialogs answered by the test: each one takes the next planned
// file name, or is cancelled when none is planned. The dialogs themselves are Qt's.
class TFMainFiles : public TFMain {
public:
    std::deque<QString> FileNames;
    QStringList DialogTitles;

protected:
    QString ExecFileDialog(QFileDialog& dialog) override {
        DialogTitles << dialog.windowTitle();
        if (FileNames.empty())
            return {};
        const QString name = FileNames.front();
        FileNames.pop_front();
        return name;
    }
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sales by region, customer and product: two regions, five customers.
void WriteSalesCube(const std::string& path) {
    orv::cube::TCubeDocument document;
    auto& table = document.mtbMemTableMain();
    for (const char* column : {"Region", "Customer", "Product"})
        table.AddFieldDef(column, orv::memtable::TmtbFieldType::ftString, 20);
    table.AddFieldDef("Amount", orv::memtable::TmtbFieldType::ftFloat);
    table.Open();
    for (int i = 0; i < 10; ++i) {
        table.Append();
        table.FieldByName("Region").SetAsString(i % 2 ? "North" : "South");
        table.FieldByName("Customer").SetAsString("C" + std::to_string(i % 5));
        table.FieldByName("Product").SetAsString(i % 3 ? "Pears" : "Apples");
        table.FieldByName("Amount").SetAsFloat(10.0 * (i + 1));
        table.Post();
    }
    document.SaveCubeData(path);
}

QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Chooses an item of a drop-down list with the keyboard.
void ChooseByKeys(QComboBox* combo, const QString& text) {
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < combo->count() && combo->currentText() != text; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentText(), text);
}

} // namespace

class TestCubeFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<orv::test::TTempDir> Folder;
    QString Sales;

    std::unique_ptr<TFMainFiles> MakeWindow() {
        auto window = std::make_unique<TFMainFiles>();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("main window not exposed");
        return window;
    }

    // A shortcut of the main window, which must be the active one (the field list window
    // takes the focus when it shows).
    static void Press(TFMain& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTRY_VERIFY(!QApplication::activeModalWidget());
        window.DBPivotGrid->FieldListWindow()->hide();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        window.DBPivotGrid->setFocus();
        QTRY_VERIFY(window.isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), window.DBPivotGrid);
        QTest::keyClick(window.DBPivotGrid, key, modifiers);
    }

    // Open Cube with Ctrl+O, typing the name into the dialog.
    static void OpenCube(TFMainFiles& window, TModalDriver&, const QString& fileName) {
        window.FileNames.push_back(fileName);
        Press(window, Qt::Key_O, Qt::ControlModifier);
        QTRY_VERIFY(window.CubeLoaded());
        QTRY_VERIFY(window.DBPivotGrid->HasEngine() && !window.DBPivotGrid->IsDataChanging());
    }

    // Drags a field's button to the right end of an area, as the user does.
    static void Drag(TFMain& window, const char* column, TPivotArea area) {
        orv::pivotgrid::TPivotGrid& grid = *window.DBPivotGrid;
        // A save or load brackets the grid's data until the event loop runs.
        QTRY_VERIFY(!grid.IsDataChanging());
        // The field list window lies over the grid's corner; out of the way, a drop lands in
        // the grid.
        grid.FieldListWindow()->hide();
        const QRect button = grid.FieldButtonRect(column);
        QVERIFY2(!button.isEmpty(), column);
        const auto& geometry = grid.Geometry();
        QRect target;
        switch (area) {
        case TPivotArea::pvaRow:
            target = geometry.rowFieldArea;
            break;
        case TPivotArea::pvaColumn:
            target = geometry.columnFieldArea;
            break;
        case TPivotArea::pvaData:
            target = geometry.dataFieldArea;
            break;
        case TPivotArea::pvaFilter:
            target = geometry.filterArea;
            break;
        }
        const QPoint from(button.left() + button.width() / 3, button.center().y());
        const QPoint to(target.right() - 4, target.center().y());
        QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(grid.viewport(), from + (to - from) * i / 4);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, to);
        const auto* field = grid.Definition().FindField(column);
        QVERIFY2(field && field->visible && field->area == area, column);
    }

    // Puts fields into areas by code (no move is reported) and reloads the panel's lists.
    static void Arrange(TFMain& window,
                        std::initializer_list<std::pair<const char*, TPivotArea>> places) {
        for (const auto& [column, area] : places)
            window.DBPivotGrid->MoveField(column, area, 99);
        QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase() {
        Folder = std::make_unique<orv::test::TTempDir>("orvalon-cubefiles");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(Folder->File("data")));
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(Folder->File("cache")));
        Sales = QString::fromStdString(Folder->File("Sales.ovq"));
        WriteSalesCube(Sales.toStdString());
    }
    void cleanupTestCase() { Folder.reset(); }

    void dialogsStartInTheCubesFolder() {
        TFMain window;
        QVERIFY(QFileInfo(window.CubesFolder()).isDir());
        QCOMPARE(QFileInfo(window.CubesFolder()).fileName(), QString("Cubes"));
        const std::tuple<QFileDialog*, QString, QString, QString> dialogs[] = {
            {window.OpenCubeDialog, "Open Cube", "Orvalon Data (*.ovq)", "ovq"},
            {window.SaveCubeAsDialog, "Save Cube", "Orvalon Data (*.ovq)", "ovq"},
            {window.OpenLayoutDialog, "Open Layout", "Orvalon Layout Customization (*.ovc)", "ovc"},
            {window.SaveLayoutDialog, "Save Layout", "Orvalon Layout Customization (*.ovc)", "ovc"},
        };
        for (const auto& [dialog, title, filter, suffix] : dialogs) {
            QCOMPARE(dialog->windowTitle(), title);
            QCOMPARE(dialog->nameFilters().constFirst(), filter);
            QCOMPARE(dialog->defaultSuffix(), suffix);
            QCOMPARE(dialog->directory().absolutePath(), QDir(window.CubesFolder()).absolutePath());
        }
        QCOMPARE(window.OpenCubeDialog->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(window.SaveLayoutDialog->acceptMode(), QFileDialog::AcceptSave);
    }

    // A data file alone: every field hidden in the field list, both lists empty.
    void openCubeWithoutCompanions() {
        auto window = MakeWindow();
        TModalDriver driver;
        OpenCube(*window, driver, Sales);
        QCOMPARE(window->DialogTitles, QStringList{"Open Cube"});
        QCOMPARE(window->windowTitle(), QString("Orvalon [Sales.ovq]"));
        QVERIFY(!window->CubeModified());
        QVERIFY(window->DBPivotGrid->FieldListWindow()->isVisible());
        for (const auto& field : window->DBPivotGrid->Definition().fields)
            QVERIFY2(!field.visible && field.area == TPivotArea::pvaFilter,
                     field.columnName.c_str());
        QCOMPARE(window->cbxSortField->count(), 0);
        QCOMPARE(window->cbxSortByField->count(), 0);
        QTRY_VERIFY(!window->cbxSortField->isEnabled());
        QCOMPARE(window->SaveCubeAsDialog->selectedFiles(), QStringList{Sales});
        QCOMPARE(QFileInfo(window->SaveLayoutDialog->selectedFiles().constFirst()).fileName(),
                 QString("Sales.ovc"));
    }

    // The save question comes before the dialog; Cancel keeps the cube.
    void openCubeAsksTheSaveQuestionFirst() {
        auto window = MakeWindow();
        TModalDriver driver;
        OpenCube(*window, driver, Sales);
        window->Document().SetCubeModified(true);
        driver.Answers.push_back(QMessageBox::Cancel);
        window->FileNames.push_back(Sales);
        Press(*window, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(driver.Texts, QStringList{"Save changes to Sales.ovq?"});
        QCOMPARE(window->DialogTitles, QStringList{"Open Cube"}); // only the first opening
        QVERIFY(window->CubeModified());
    }

    // Save Cube As writes the four files and names the cube; Save Cube then writes them
    // again without a dialog.
    void saveAsThenSaveAgainWithoutADialog() {
        auto window = MakeWindow();
        TModalDriver driver;
        OpenCube(*window, driver, Sales);
        const QString a = QString::fromStdString(Folder->File("A"));
        window->FileNames.push_back(a + ".ovq");
        window->ActionFileSaveCubeAs->trigger();
        for (const char* ext : {".ovq", ".ovc", ".ovd", ".ove"})
            QVERIFY2(QFileInfo::exists(a + ext), ext);
        QCOMPARE(window->windowTitle(), QString("Orvalon [A.ovq]"));
        QVERIFY(!window->CubeModified());

        Arrange(*window, {{"Region", TPivotArea::pvaFilter}});
        Drag(*window, "Region", TPivotArea::pvaRow);
        QVERIFY(window->CubeModified());
        const int dialogs = window->DialogTitles.size();
        Press(*window, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(window->DialogTitles.size(), dialogs);
        QVERIFY(!window->CubeModified());
        QCOMPARE(window->windowTitle(), QString("Orvalon [A.ovq]"));

        orv::cube::TCubeDocument reopened;
        reopened.OpenCubeData((a + ".ovq").toStdString());
        QVERIFY(orv::cube::ApplyLayoutFields(reopened, (a + ".ovc").toStdString()));
        const auto* region = reopened.Definition().FindField("Region");
        QVERIFY(region->visible && region->area == TPivotArea::pvaRow);
    }

    // New Cube keeps the name: the next cube is saved over the files of the one opened before,
    // without a dialog.
    void newCubeIsSavedOverTheCubeOpenedBefore() {
        auto window = MakeWindow();
        TModalDriver driver;
        const QString c = QString::fromStdString(Folder->File("C.ovq"));
        QFile::copy(Sales, c);
        OpenCube(*window, driver, c);
        Press(*window, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(!window->CubeLoaded());
        QCOMPARE(window->windowTitle(), QString("Orvalon [C.ovq]"));
        QTRY_VERIFY(!window->ActionFileSaveCube->isEnabled());

        // Rows arrive (as a load brings them); the command follows at the next idle moment.
        auto& table = window->Document().mtbMemTableMain();
        table.Append();
        table.FieldByName("Region").SetAsString("East");
        table.FieldByName("Amount").SetAsFloat(1);
        table.Post();
        QTRY_VERIFY(window->ActionFileSaveCube->isEnabled());
        const int dialogs = window->DialogTitles.size();
        Press(*window, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(window->DialogTitles.size(), dialogs);
        QCOMPARE(driver.Texts, QStringList{});
        orv::cube::TCubeDocument saved;
        saved.OpenCubeData(c.toStdString());
        QCOMPARE(saved.mtbMemTableMain().RecordCount(), 1);
        QVERIFY(QFileInfo::exists(QString::fromStdString(Folder->File("C.ovc"))));
    }

    // A save that cannot be written says so, keeps the files that were there and leaves the
    // cube marked as changed.
    void failedSaveKeepsTheFilesAndTheChange() {
        auto window = MakeWindow();
        TModalDriver driver;
        OpenCube(*window, driver, Sales);
        const QString b = QString::fromStdString(Folder->File("B.ovq"));
        window->FileNames.push_back(b);
        window->ActionFileSaveCubeAs->trigger();
        QVERIFY(QFileInfo::exists(b));
        const std::string before = ReadFile(b.toStdString());
        const std::string layoutBefore = ReadFile(Folder->File("B.ovc"));
        Arrange(*window, {{"Region", TPivotArea::pvaFilter}});
        Drag(*window, "Region", TPivotArea::pvaRow);
        QVERIFY(window->CubeModified());
        {
            orv::test::TFileSizeLimit limit(100);
            Press(*window, Qt::Key_S, Qt::ControlModifier);
        }
        QCOMPARE(driver.Texts.size(), 1);
        QVERIFY(window->CubeModified());
        QCOMPARE(ReadFile(b.toStdString()), before);
        QCOMPARE(ReadFile(Folder->File("B.ovc")), layoutBefore);
    }

    // The lists follow the areas: row and column fields in "Sort the", data fields in
    // "field by", neither for the filter area; each caption once. A move marks the cube.
    void listsFollowTheFieldsAreas() {
        auto window = MakeWindow();
        TModalDriver driver;
        OpenCube(*window, driver, Sales);
        Arrange(*window, {{"Region", TPivotArea::pvaFilter}, {"Amount", TPivotArea::pvaFilter}});
        QVERIFY(!window->CubeModified());

        Drag(*window, "Region", TPivotArea::pvaRow);
        QVERIFY(window->CubeModified());
        QCOMPARE(Items(window->cbxSortField), QStringList{"Region"});
        QCOMPARE(window->cbxSortField->currentIndex(), -1); // nothing chosen by adding
        Drag(*window, "Region", TPivotArea::pvaColumn);
        QCOMPARE(Items(window->cbxSortField), QStringList{"Region"});
        Drag(*window, "Region", TPivotArea::pvaData);
        QCOMPARE(Items(window->cbxSortField), QStringList{});
        QCOMPARE(Items(window->cbxSortByField), QStringList{"Region"});
        Drag(*window, "Region", TPivotArea::pvaFilter);
        QCOMPARE(Items(window->cbxSortField), QStringList{});
        QCOMPARE(Items(window->cbxSortByField), QStringList{});

        // A hidden row field stays listed, also after the reload button.
        Drag(*window, "Region", TPivotArea::pvaRow);
        window->DBPivotGrid->HideField("Region");
        QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
        QCOMPARE(Items(window->cbxSortField), QStringList{"Region"});

        // The selected field moved away: nothing is selected, no other item jumps in.
        Arrange(*window, {{"Customer", TPivotArea::pvaRow}, {"Product", TPivotArea::pvaRow}});
        ChooseByKeys(window->cbxSortField, "Customer");
        Drag(*window, "Customer", TPivotArea::pvaFilter);
        QCOMPARE(window->cbxSortField->currentIndex(), -1);
    }

    // Each field keeps its own sort and top-value settings; the panel shows the chosen one's.
    void sortFieldShowsEachFieldsOwnSettings() {
        auto window = MakeWindow();
        TModalDriver driver;
        OpenCube(*window, driver, Sales);
        Arrange(*window, {{"Region", TPivotArea::pvaRow},
                          {"Customer", TPivotArea::pvaRow},
                          {"Amount", TPivotArea::pvaData}});
        QCOMPARE(Items(window->cbxSortField), (QStringList{"Region", "Customer"}));
        QCOMPARE(Items(window->cbxSortByField), QStringList{"Amount"});
        // Disabled until both lists have a selection.
        QTRY_VERIFY(window->cbxSortField->isEnabled());
        QVERIFY(!window->speTopCount->isEnabled());
        ChooseByKeys(window->cbxSortField, "Customer");
        QTRY_VERIFY(!window->speTopCount->isEnabled());
        ChooseByKeys(window->cbxSortByField, "Amount");
        QTRY_VERIFY(window->speTopCount->isEnabled());
        QVERIFY(window->cbxTopValuesShowOthers->isEnabled());
        QCOMPARE(window->speTopCount->maximum(), 5); // five customers

        window->speTopCount->setFocus();
        window->speTopCount->selectAll();
        QTest::keyClicks(window->speTopCount, "2");
        if (!window->cbxTopValuesShowOthers->isChecked())
            QTest::mouseClick(window->cbxTopValuesShowOthers, Qt::LeftButton, {},
                              QPoint(6, window->cbxTopValuesShowOthers->height() / 2));
        const auto* customer = window->DBPivotGrid->Definition().FindField("Customer");
        QCOMPARE(customer->topValueCount, 2);
        QVERIFY(customer->showOthers);
        QCOMPARE(customer->sortBySummaryField, std::string("Amount"));
        const auto result = window->DBPivotGrid->Result();
        QVERIFY(result);
        bool others = false;
        for (std::size_t i = 0; i < result->Rows().ItemCount(); ++i)
            others |= result->Rows().Caption(i).find("Others") != std::string::npos;
        QVERIFY(others);

        ChooseByKeys(window->cbxSortField, "Region");
        QCOMPARE(window->speTopCount->value(), 0);
        QCOMPARE(window->speTopCount->maximum(), 2);
        QVERIFY(!window->cbxTopValuesShowOthers->isChecked());
        ChooseByKeys(window->cbxSortField, "Customer");
        QCOMPARE(window->speTopCount->value(), 2);
        QVERIFY(window->cbxTopValuesShowOthers->isChecked());
        QVERIFY(!window->CubeModified()); // sorting and top values are no moves
    }

    // A cube whose layout stores near totals without column totals and a top-3 sort: the
    // grid, the panel and the check marks all show it, also after the next idle moment.
    void storedSettingsShowInGridPanelAndMarks() {
        const std::string path = Folder->File("Stored.ovq");
        {
            orv::cube::TCubeDocument document;
            document.OpenCubeData(Sales.toStdString());
            auto definition = document.Definition();
            definition.MoveField("Customer", TPivotArea::pvaRow, 0);
            definition.MoveField("Amount", TPivotArea::pvaData, 0);
            document.SetDefinition(definition);
            document.SaveCubeData(path);
            orv::cube::TCubeSettings settings;
            settings.sortField = "Customer";
            settings.sortByField = "Amount";
            settings.showOnlyXXValues = 3;
            settings.showRemainingAsOthers = true;
            settings.totalsLocation = 1;
            settings.view.showColumnTotals = false;
            settings.view.showDataFields = false;
            orv::cube::SaveLayout(document, orv::cube::ChangeFileExt(path, ".ovc"), settings);
        }
        auto window = MakeWindow();
        TModalDriver driver;
        OpenCube(*window, driver, QString::fromStdString(path));
        QCOMPARE(window->cbxSortField->currentText(), QString("Customer"));
        QCOMPARE(window->cbxSortByField->currentText(), QString("Amount"));
        QCOMPARE(window->speTopCount->value(), 3);
        QVERIFY(window->cbxTopValuesShowOthers->isChecked());
        const auto* customer = window->DBPivotGrid->Definition().FindField("Customer");
        QCOMPARE(customer->topValueCount, 3);
        QVERIFY(customer->showOthers);
        const auto& options = window->DBPivotGrid->Options();
        QCOMPARE(options.totalsLocation, orv::pivot::TPivotTotalsLocation::ptlNear);
        QVERIFY(!options.showColumnTotals && !options.showDataFields && options.showRowTotals);
        QTest::qWait(50); // idle moments pass
        QVERIFY(window->ActionCubeTotalLocationNear->isChecked());
        QVERIFY(!window->ActionCubeTotalLocationFar->isChecked());
        QVERIFY(!window->ActionCubeShowColumnTotals->isChecked());
        QVERIFY(!window->ActionCubeShowDataFields->isChecked());
        QVERIFY(window->ActionCubeShowRowTotals->isChecked());
        QVERIFY(!window->CubeModified());

        // Saving the layout again stores what the controls show.
        window->FileNames.push_back(QString::fromStdString(Folder->File("Again.ovc")));
        Press(*window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        orv::cube::TCubeDocument scratch;
        const auto again = orv::cube::LoadCubeSettings(scratch, Folder->File("Again.ovc"));
        QVERIFY(again);
        QCOMPARE(again->sortField, std::string("Customer"));
        QCOMPARE(again->showOnlyXXValues, 3);
        QCOMPARE(again->totalsLocation, 1);
        QVERIFY(!again->view.showColumnTotals);
    }

    // A stored sort field this cube lacks selects nothing, and no field limits the stored
    // "Show only" count: it is shown and saved again as it was, not cut to the limit of the
    // field chosen before.
    void storedSortFieldTheCubeLacksKeepsTheTopCount() {
        const std::string path = Folder->File("Elsewhere.ovq");
        {
            orv::cube::TCubeDocument document;
            document.OpenCubeData(Sales.toStdString());
            document.SaveCubeData(path);
            orv::cube::TCubeSettings settings;
            settings.sortField = "Branch"; // a column of another cube
            settings.showOnlyXXValues = 7;
            orv::cube::SaveLayout(document, orv::cube::ChangeFileExt(path, ".ovc"), settings);
        }
        auto window = MakeWindow();
        TModalDriver driver;
        // The field chosen before allows at most two values (two regions).
        OpenCube(*window, driver, Sales);
        Arrange(*window, {{"Region", TPivotArea::pvaRow}});
        ChooseByKeys(window->cbxSortField, "Region");
        QCOMPARE(window->speTopCount->maximum(), 2);

        OpenCube(*window, driver, QString::fromStdString(path));
        QCOMPARE(window->cbxSortField->currentIndex(), -1);
        QCOMPARE(window->speTopCount->value(), 7);
        window->FileNames.push_back(QString::fromStdString(Folder->File("Kept.ovc")));
        Press(*window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        orv::cube::TCubeDocument scratch;
        const auto kept = orv::cube::LoadCubeSettings(scratch, Folder->File("Kept.ovc"));
        QVERIFY(kept);
        QCOMPARE(kept->showOnlyXXValues, 7);
        QVERIFY(driver.Texts.isEmpty());
    }

    // A file that is not a layout is refused with its name; the arrangement stays.
    void openLayoutOfAnotherKindChangesNothing() {
        auto window = MakeWindow();
        TModalDriver driver;
        OpenCube(*window, driver, Sales);
        Arrange(*window, {{"Region", TPivotArea::pvaRow}});
        const auto before = window->DBPivotGrid->Definition();
        window->FileNames.push_back(Sales);
        Press(*window, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(window->DialogTitles.last(), QString("Open Layout"));
        QCOMPARE(driver.Texts.size(), 1);
        QVERIFY2(driver.Texts.first().contains("not part of a cube layout"),
                 qPrintable(driver.Texts.first()));
        QCOMPARE(window->DBPivotGrid->Definition(), before);
        QCOMPARE(Items(window->cbxSortField), QStringList{"Region"});
    }
};

QTEST_MAIN(TestCubeFiles)
#include "tst_CubeFiles.moc"
