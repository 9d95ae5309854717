// Opens a cube file and shows it in the pivot grid with its field list window.
//
//   orvalon-pivotgrid-demo [FILE.ovq] [--rows A,B] [--columns C] [--data D,E] [--filter F]
//
// Without a file name a file dialog asks for one. Fields not named stay in the field list.

#include "cube/TCubeDocument.h"
#include "pivotgrid/TPivotFieldListWindow.h"
#include "pivotgrid/TPivotGrid.h"

#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <exception>
#include <map>
#include <memory>

namespace {

using orv::pivot::TPivotArea;

struct TArrangement {
    std::map<TPivotArea, QStringList> areas;
};

TArrangement ParseArrangement(const QStringList& arguments, QString& file) {
    TArrangement arrangement;
    const std::map<QString, TPivotArea> options = {{"--rows", TPivotArea::pvaRow},
                                                   {"--columns", TPivotArea::pvaColumn},
                                                   {"--data", TPivotArea::pvaData},
                                                   {"--filter", TPivotArea::pvaFilter}};
    for (int i = 1; i < arguments.size(); ++i) {
        const auto option = options.find(arguments[i]);
        if (option != options.end() && i + 1 < arguments.size())
            arrangement.areas[option->second] = arguments[++i].split(',', Qt::SkipEmptyParts);
        else
            file = arguments[i];
    }
    return arrangement;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName("Orvalon pivot grid");
    QString file;
    const TArrangement arrangement = ParseArrangement(QApplication::arguments(), file);
    if (file.isEmpty())
        file = QFileDialog::getOpenFileName(nullptr, "Open Cube", {}, "Cube files (*.ovq)");
    if (file.isEmpty())
        return 0;

    // The cube (table, engine, field captions and formats) belongs to the document; the grid
    // only shows it.
    orv::cube::TCubeDocument document;
    QMainWindow window;
    auto* grid = new orv::pivotgrid::TPivotGrid(&window);
    window.setCentralWidget(grid);
    window.resize(1000, 700);
    window.setWindowTitle(QString("%1 - %2").arg(QApplication::applicationDisplayName(), file));
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        document.OpenCubeData(file.toStdString());
        QApplication::restoreOverrideCursor();
        orv::pivotgrid::TPivotGridUpdateLock lock(*grid);
        grid->SetEngine(&document.Engine());
        grid->SetDefinition(document.Definition());
        // Moved one by one, each field takes the width of its values.
        for (const auto& [area, names] : arrangement.areas)
            for (int i = 0; i < names.size(); ++i)
                grid->MoveField(names[i].toStdString(), area, i);
        lock.Release();
    } catch (const std::exception& error) {
        QApplication::restoreOverrideCursor();
        QMessageBox::critical(nullptr, QApplication::applicationDisplayName(),
                              QString::fromUtf8(error.what()));
        return 1;
    }
    // Totals headers in bold blue, as the main window shows them.
    grid->SetHeaderStyleHook([](orv::pivot::TPivotAxisKind,
                                const orv::pivot::TPivotHeaderCell& cell,
                                orv::pivotgrid::TPivotGridCellStyle& style) {
        if (!cell.isTotal)
            return;
        QFont bold = QApplication::font();
        bold.setBold(true);
        style.font = bold;
        style.textColor = QColor(Qt::blue);
    });
    QObject::connect(grid, &orv::pivotgrid::TPivotGrid::FieldPosChanged, &window,
                     [&window](const QString& column) {
                         window.statusBar()->showMessage(QString("Moved %1").arg(column), 3000);
                     });
    window.show();
    grid->FieldListWindow()->move(window.geometry().topLeft());
    grid->FieldListWindow()->show();
    return QApplication::exec();
}
