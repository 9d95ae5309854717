#pragma once
// The query workbench: connects to one source database at a time, lists its tables, views
// and procedures, keeps one SQL editor per open saved query plus the scratch editor, holds
// the visual builder, runs queries into a result grid and stores them in the configuration
// database.
//
// Created once and shown modally; closing hides it (editor tabs and builder content stay)
// and ends the connection, so the window is always disconnected when shown. Errors of the
// database and the builder are shown in the standard error box; the window stays usable.

#include "firebird/TFbAttachment.h"

#include <QDialog>
#include <QElapsedTimer>
#include <cstdint>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QMimeData;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QToolBar;
class QWidget;

namespace orv::fb {
class TFbStatement;
class TFbTransaction;
} // namespace orv::fb
namespace orv::config {
class TApplicationData;
namespace ui {
class TConfigGrid;
class TConfigNavigator;
} // namespace ui
} // namespace orv::config

namespace orv::workbench {

class TMetadataTree;
class TQueryResultModel;
class TSqlEditor;
class TWorkbenchBuilderPage;

class TFQueryBuilder : public QDialog {
    Q_OBJECT
public:
    TFQueryBuilder(config::TApplicationData& data, QWidget* parent = nullptr);
    ~TFQueryBuilder() override;

    // --- state --------------------------------------------------------------------------
    bool Connected() const;
    TSqlEditor* CurrentEditor() const { return FCurrentEditor; }
    int EditorCount() const;
    TSqlEditor* Editor(int tab) const;
    bool Executing() const { return FExecuting; }

    // --- commands (each re-checks its enabling rule and does nothing while disabled) ------
    void ActionListUpdate();
    bool Run(QAction* action);

    void Connect();
    void Disconnect();
    void LoadMetadataTree();
    // Adds the tree's selected object to the builder; X, Y in the builder's coordinates
    // place the new window unless one of them is 0.
    void AddObjectToBuilder(int x, int y);
    void LoadQueryFromFile(const QString& fileName);
    void SaveQueryToFile(const QString& fileName);
    void OpenRepositoryQuery();
    void SaveRepositoryQuery();
    void ImportToBuilder();
    void ExportFromBuilder();
    void ExecuteQuery();
    void CancelQuery();
    void ClearCurrent();
    void UpdateCaption();

    // The commands, in tool bar order.
    QAction* actConnect = nullptr;
    QAction* actDisconnect = nullptr;
    QAction* actLoadFromFile = nullptr;
    QAction* actSaveToFile = nullptr;
    QAction* actLoadFromRep = nullptr;
    QAction* actSaveToRep = nullptr;
    QAction* actImportToBuilder = nullptr;
    QAction* actExportFromBuilder = nullptr;
    QAction* actExecuteQuery = nullptr;
    QAction* actClear = nullptr;

    // The window's parts, named as users and tests know them.
    QToolBar* ToolBar = nullptr;
    QComboBox* cxComboBoxDBList = nullptr;
    config::ui::TConfigGrid* cxGridQueriesList = nullptr;
    config::ui::TConfigNavigator* QueriesNavigator = nullptr;
    TMetadataTree* cxTreeViewObjectList = nullptr;
    QTabWidget* cxPageControl = nullptr;
    QWidget* cxTabBuilder = nullptr;
    QWidget* cxTabSQL = nullptr;
    QWidget* cxTabResult = nullptr;
    TWorkbenchBuilderPage* QueryBuilder = nullptr;
    QTabWidget* cxPageEditors = nullptr;
    TSqlEditor* cxMemoNewQuery = nullptr;
    QTableView* cxGridQBResult = nullptr;
    TQueryResultModel* QBResultModel = nullptr;
    QLabel* lbResultStatus = nullptr;
    QPushButton* btnCancelQuery = nullptr;

    static constexpr int kWidth = 783;
    static constexpr int kHeight = 540;

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    // Escape closes nothing here: closing ends the connection, so it goes through the close
    // button and its question only. While a query runs, Escape stops it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateActions();
    void CreateLayout();
    QWidget* CreateRepositoryPane();
    QWidget* CreateResultPage();
    TSqlEditor* NewEditor(QWidget* parent);
    void ScheduleUpdate();
    // Load Query and Save Query: the file dialog, then the file.
    void RunFileCommand(bool load);

    void FillDatabaseList();
    void AfterConnect();
    void CloseConnection();
    bool EditorHasText() const;
    bool BuilderHasTables() const;
    bool PageActive(QWidget* page) const;
    void ShowPage(QWidget* page);
    void SetResultPageVisible(bool visible);
    void ShowError(const QString& message);
    void ShowResultStatus();
    // Closes the result's cursor and forgets what was said about it.
    void CloseResult();

    void cxPageEditorsChange(int index);
    bool cxPageEditorsCanClose(int index);
    bool FormCloseQuery();
    void FormClose();
    bool QueryBuilderDragOver(const QMimeData& data);
    void QueryBuilderDragDrop(QPoint point);
    void QueryBuilderParserError(const std::string& message, const std::string& token,
                                 int scannerPosition);
    bool LocateQuery(std::int64_t id);
    // Raises the message naming the parameters that have no saved value.
    void BindSavedParamValues(fb::TFbStatement& statement);
    std::string QueryRowText() const;

    config::TApplicationData& FData;
    fb::TFbAttachment FUserDatabase; // pFIBUserDatabase
    std::unique_ptr<fb::TFbTransaction> FUserTransaction;
    std::string FConnectedAlias;
    TSqlEditor* FCurrentEditor = nullptr;
    bool FExecuting = false;
    bool FCancelRequested = false;
    qint64 FExecuteMs = 0;
    bool FUpdatePending = false;
};

} // namespace orv::workbench
