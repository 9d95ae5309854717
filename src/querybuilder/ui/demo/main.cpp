// Shows the visual query builder's canvas for a SELECT text, with the criteria panels and
// the generated SQL below it and the known tables beside it (double-click one to add a
// window).
//
//   orvalon-querybuilder-demo [--types] [--having] [--screenshot FILE.png] "SELECT ..."
//
// Columns come from a small built-in order-entry schema and from the names the text
// qualifies, so any SELECT can be looked at without a database.

#include "DemoSchema.h"
#include "querybuilder/EQBParserError.h"
#include "querybuilder/TQBIBSelectParser.h"
#include "querybuilder/ui/TQBHavingPanel.h"
#include "querybuilder/ui/TQBModelSync.h"
#include "querybuilder/ui/TQBWherePanel.h"
#include "querybuilder/ui/TQBWorkArea.h"

#include <QApplication>
#include <QDockWidget>
#include <QFontDatabase>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

using namespace orv::qb;

namespace {

QString ReadableSQL(const std::string& sql) {
    QString text = QString::fromStdString(sql);
    text.replace("\r\n", "\n");
    return text.trimmed();
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName("Orvalon query builder");
    QString sql;
    QString screenshot;
    bool showTypes = false;
    bool showHaving = false;
    const QStringList arguments = QApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--types")
            showTypes = true;
        else if (arguments[i] == "--having")
            showHaving = true;
        else if (arguments[i] == "--screenshot" && i + 1 < arguments.size())
            screenshot = arguments[++i];
        else
            sql += (sql.isEmpty() ? "" : " ") + arguments[i];
    }
    if (sql.isEmpty())
        sql = "SELECT C.CUSTOMER, C.CITY, S.ORDER_DATE, S.TOTAL_VALUE, E.FULL_NAME "
              "FROM CUSTOMER C JOIN SALES S ON C.CUST_NO = S.CUST_NO "
              "LEFT JOIN EMPLOYEE E ON S.SALES_REP = E.EMP_NO "
              "WHERE S.ORDER_STATUS = 'shipped' ORDER BY S.ORDER_DATE DESC";

    demo::TDemoSchema schema = demo::BuiltInSchema();
    demo::AddColumnsNamedIn(schema, sql.toStdString());

    TQBIBSelectParser parser;
    QMainWindow window;
    auto* splitter = new QSplitter(Qt::Vertical, &window);
    auto* canvas = new ui::TQBWorkArea(splitter);
    if (showTypes)
        canvas->SetOptions(ui::qboShowFieldTypes);
    auto* tabs = new QTabWidget(splitter);
    auto* wherePanel = new ui::TQBWherePanel(tabs);
    auto* havingPanel = new ui::TQBHavingPanel(tabs);
    tabs->addTab(wherePanel, "Criteria");
    tabs->addTab(havingPanel, "Grouping criteria");
    for (ui::TQBCriterionPanel* panel : {static_cast<ui::TQBCriterionPanel*>(wherePanel),
                                         static_cast<ui::TQBCriterionPanel*>(havingPanel)}) {
        panel->SetWorkArea(canvas);
        panel->SetParser(&parser);
    }
    if (showHaving)
        tabs->setCurrentWidget(havingPanel);
    auto* sqlView = new QPlainTextEdit(splitter);
    sqlView->setReadOnly(true);
    sqlView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    splitter->addWidget(canvas);
    splitter->addWidget(tabs);
    splitter->addWidget(sqlView);
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 1);
    window.setCentralWidget(splitter);

    auto* tablesDock = new QDockWidget("Tables", &window);
    auto* tableList = new QListWidget(tablesDock);
    for (const auto& [name, columns] : schema)
        tableList->addItem(QString::fromStdString(name));
    tablesDock->setWidget(tableList);
    window.addDockWidget(Qt::LeftDockWidgetArea, tablesDock);

    ui::TQBModelSync sync(*canvas, parser);
    sync.OnGetTableFields =
        [&schema](const std::string& name) -> std::optional<ui::TQBTableFields> {
        const auto it = schema.find(name);
        if (it == schema.end())
            return std::nullopt;
        return ui::TQBTableFields{it->second, std::nullopt};
    };
    auto refreshSQL = [&] {
        try {
            sqlView->setPlainText(ReadableSQL(sync.GetSQL()));
        } catch (const std::exception& error) {
            sqlView->setPlainText(QString::fromUtf8(error.what()));
        }
    };
    QObject::connect(&sync, &ui::TQBModelSync::ModelChanged, &window, refreshSQL);
    for (ui::TQBCriterionPanel* panel : {static_cast<ui::TQBCriterionPanel*>(wherePanel),
                                         static_cast<ui::TQBCriterionPanel*>(havingPanel)})
        QObject::connect(panel, &ui::TQBCriterionPanel::ConditionsChanged, &window, refreshSQL);
    QObject::connect(tableList, &QListWidget::itemDoubleClicked, &window,
                     [&](QListWidgetItem* item) {
                         const std::string name = item->text().toStdString();
                         canvas->AddTable(name, "", QPoint(0, 0), true, schema[name]);
                     });

    parser.OnParserError = [&window](TQBSelectParser&, const std::string& message,
                                     const std::string&, int, int) {
        QMessageBox::warning(&window, QApplication::applicationDisplayName(),
                             QString::fromStdString(message));
    };
    try {
        sync.SetSQL(sql.toStdString());
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QApplication::applicationDisplayName(),
                              QString::fromUtf8(error.what()));
    }
    // Room between the windows, so that the links between them can be told apart.
    int x = 30, y = 30, rowHeight = 0;
    const auto& windows = canvas->TableWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        ui::TQBTable& table = **it;
        if (x > 30 && x + table.Width() > 860) {
            x = 30;
            y += rowHeight + 50;
            rowHeight = 0;
        }
        table.SetBounds(QRect(x, y + (x > 30 ? 25 : 0), table.Width(), table.Height()));
        x += table.Width() + 90;
        rowHeight = std::max(rowHeight, table.Height() + 25);
    }
    refreshSQL();
    window.statusBar()->showMessage(
        "Drag a field onto a field of another table to join them, or onto a condition below; "
        "right-click a link for its properties.");
    window.setWindowTitle(QApplication::applicationDisplayName());
    window.resize(1100, 720);
    window.resizeDocks({tablesDock}, {150}, Qt::Horizontal);
    splitter->setSizes({400, 170, 150});
    window.show();
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(300, &window, [&window, screenshot] {
            window.grab().save(screenshot);
            QApplication::quit();
        });
    }
    return QApplication::exec();
}
