// Shows the visual query builder for a SELECT text: canvas and panels, the generated SQL
// below it (kept up to date), a box to paste other SQL into, and the known tables beside it
// (double-click one to add a window).
//
//   orvalon-querybuilder-demo [--types] [--tab N] [--screenshot FILE.png] "SELECT ..."
//
// --tab opens the tab N (0 Criteria, 1 Selection, 2 Grouping criteria, 3 Sorting).
//
// Columns come from a small built-in order-entry schema and from the names the text
// qualifies, so any SELECT can be looked at without a database.

#include "DemoSchema.h"
#include "querybuilder/EQBParserError.h"
#include "querybuilder/TQBIBSelectParser.h"
#include "querybuilder/ui/TInterBaseQueryBuilder.h"

#include <QApplication>
#include <QDockWidget>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

using namespace orv::qb;

namespace {

// The generated SQL can carry CRLF line ends and surrounding blank lines. This converts it to
// LF-only text and trims it, so the read-only view shows it compactly.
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
    int tab = 0;
    const QStringList arguments = QApplication::arguments();
    // Flags are consumed as they are found. Every other argument is joined with single spaces into
    // the SQL, so an unquoted SELECT spread over several arguments still works. For example,
    // "--tab 2 SELECT * FROM SALES" gives tab 2 and the SQL "SELECT * FROM SALES". A trailing
    // "--tab" with no value fails its size check and becomes part of the SQL.
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--types")
            showTypes = true;
        else if (arguments[i] == "--tab" && i + 1 < arguments.size())
            tab = arguments[++i].toInt();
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

    // The schema must hold the text's tables before the builder loads the text, because
    // OnGetTableFields answers from it.
    demo::TDemoSchema schema = demo::BuiltInSchema();
    demo::AddColumnsNamedIn(schema, sql.toStdString());

    QMainWindow window;
    auto* splitter = new QSplitter(Qt::Vertical, &window);
    auto* builder = new ui::TInterBaseQueryBuilder(splitter);
    ui::TQBWorkArea* canvas = &builder->Canvas();
    if (showTypes)
        builder->SetOptions(ui::qboShowFieldTypes);
    auto* bottom = new QWidget(splitter);
    auto* bottomLayout = new QGridLayout(bottom);
    bottomLayout->setContentsMargins(0, 4, 0, 0);
    auto* sqlView = new QPlainTextEdit(bottom);
    sqlView->setObjectName("GeneratedSQL");
    sqlView->setReadOnly(true);
    sqlView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* sqlInput = new QPlainTextEdit(bottom);
    sqlInput->setObjectName("SQLToLoad");
    sqlInput->setFont(sqlView->font());
    sqlInput->setPlaceholderText("Paste a SELECT here and press Load");
    auto* loadButton = new QPushButton("&Load", bottom);
    bottomLayout->addWidget(new QLabel("Generated SQL (live)", bottom), 0, 0);
    bottomLayout->addWidget(new QLabel("SQL to load", bottom), 0, 1);
    // The generated SQL spans both rows of the right column, so it sits beside the input box and
    // the Load button together.
    bottomLayout->addWidget(sqlView, 1, 0, 2, 1);
    bottomLayout->addWidget(sqlInput, 1, 1);
    bottomLayout->addWidget(loadButton, 2, 1, Qt::AlignRight);
    splitter->addWidget(builder);
    splitter->addWidget(bottom);
    // The canvas takes four parts of any extra height for each part the bottom pane takes.
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    window.setCentralWidget(splitter);

    auto* tablesDock = new QDockWidget("Tables", &window);
    auto* tableList = new QListWidget(tablesDock);
    // The list is filled once here from the schema as it stands at start-up.
    for (const auto& [name, columns] : schema)
        tableList->addItem(QString::fromStdString(name));
    tablesDock->setWidget(tableList);
    window.addDockWidget(Qt::LeftDockWidgetArea, tablesDock);

    // Captures the schema by reference; the schema lives in main until exec returns. An unknown
    // table name yields std::nullopt.
    builder->OnGetTableFields() =
        [&schema](const std::string& name) -> std::optional<ui::TQBTableFields> {
        const auto it = schema.find(name);
        if (it == schema.end())
            return std::nullopt;
        return ui::TQBTableFields{it->second, std::nullopt};
    };
    // When GetSQL throws, the error text replaces the SQL in the view, so a model that cannot be
    // turned into SQL is still shown as something.
    auto refreshSQL = [&] {
        try {
            sqlView->setPlainText(ReadableSQL(builder->GetSQL()));
        } catch (const std::exception& error) {
            sqlView->setPlainText(QString::fromUtf8(error.what()));
        }
    };
    QObject::connect(builder, &ui::TCustomQueryBuilder::ModelChanged, &window, refreshSQL);
    QObject::connect(tableList, &QListWidget::itemDoubleClicked, &window,
                     [&](QListWidgetItem* item) {
                         const std::string name = item->text().toStdString();
                         // The name comes from the list, which was filled from the schema, so
                         // operator[] finds an existing entry here.
                         canvas->AddTable(name, "", QPoint(0, 0), true, schema[name]);
                     });

    builder->Parser().OnParserError = [&window](TQBSelectParser&, const std::string& message,
                                                const std::string&, int, int) {
        QMessageBox::warning(&window, QApplication::applicationDisplayName(),
                             QString::fromStdString(message));
    };
    // Columns of the new text are added before SetSQL, so the windows it creates can get their
    // fields from OnGetTableFields. The view is refreshed whether or not SetSQL threw.
    auto load = [&](const QString& text) {
        demo::AddColumnsNamedIn(schema, text.toStdString());
        try {
            builder->SetSQL(text.toStdString());
        } catch (const std::exception& error) {
            QMessageBox::critical(&window, QApplication::applicationDisplayName(),
                                  QString::fromUtf8(error.what()));
        }
        refreshSQL();
    };
    QObject::connect(loadButton, &QPushButton::clicked, &window,
                     [&] { load(sqlInput->toPlainText()); });
    // The initial text is loaded before the windows are arranged, since the arrangement below
    // moves the windows that this load creates.
    load(sql);
    sqlInput->setPlainText(sql);
    builder->PageCtrl().setCurrentIndex(tab);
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
        "Drag a field onto a field of another table to join them; right-click a link for its "
        "properties.");
    window.setWindowTitle(QApplication::applicationDisplayName());
    window.resize(1200, 860);
    window.resizeDocks({tablesDock}, {150}, Qt::Horizontal);
    splitter->setSizes({640, 160});
    window.show();
    if (!screenshot.isEmpty()) {
        // The 300 ms delay lets the window show before grab() renders it. The file name is
        // captured by value, and the application quits after saving.
        QTimer::singleShot(300, &window, [&window, screenshot] {
            window.grab().save(screenshot);
            QApplication::quit();
        });
    }
    return QApplication::exec();
}
