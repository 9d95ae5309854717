#pragma once
// The main window: the cube workspace. A menu bar, the pivot grid, the settings panel under
// it and a status bar; every user command is an action of FActionList, whose one update
// handler (ActionListUpdate) keeps the enabled states and check marks current.

#include "app/TActionList.h"
#include "cube/CubeLayoutFiles.h"
#include "cube/TCubeDocument.h"
#include "pivot/TPivotDefinition.h"

#include <QMainWindow>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace orv::config {
class TApplicationData;
}
namespace orv::config::ui {
class TFQuerySelection;
class TFRefreshSelection;
} // namespace orv::config::ui
namespace orv::cube {
class TCubeLoadRunner;
}
namespace orv::cube::ui {
class TFFieldCustomization;
class TPivotPrinting;
} // namespace orv::cube::ui
namespace orv::pivot {
class TPivotResult;
}
namespace orv::pivotgrid {
class TPivotGrid;
struct TPivotGridCellStyle;
} // namespace orv::pivotgrid
namespace orv::pivot {
struct TPivotHeaderCell;
}

namespace orv::app {

class TApplicationEvents;
class TFAbout;
class TMainStatusBar;
class TPivotBottomPanel;

class TFMain : public QMainWindow, private orv::cube::ICubeDocumentObserver {
    Q_OBJECT
public:
    static constexpr int kInitialWidth = 800;
    static constexpr int kInitialHeight = 550;
    static constexpr int kSettingsPanelHeight = 57;
    static constexpr int kMenuBarHeight = 23;
    static constexpr int kLogoSize = 41;
    static constexpr int kLogoRightDistance = 40;

    // `data` is the configuration data module (may be null: no source databases then).
    explicit TFMain(orv::config::TApplicationData* data = nullptr, QWidget* parent = nullptr);
    ~TFMain() override;

    // The dialogs the commands open; created by start-up, owned by their Qt parent.
    void SetAboutBox(TFAbout* about) { FAbout = about; }
    void SetDBSelection(QDialog* dialog) { FDBSelection = dialog; }
    void SetQueryBuilder(QDialog* dialog) { FQueryBuilder = dialog; }
    void SetQuerySelection(orv::config::ui::TFQuerySelection* dialog) { FQuerySelection = dialog; }
    void SetRefreshSelection(orv::config::ui::TFRefreshSelection* dialog) {
        FRefreshSelection = dialog;
    }

    // --- status and title -------------------------------------------------------------
    void ShowStatus(const QString& text);
    void ShowProgress(double maximum, double position);
    void UpdateTitle();
    QString StatusText() const;

    // --- the cube ---------------------------------------------------------------------
    orv::cube::TCubeDocument& Document() { return *FDocument; }
    QString CurrentCubeName() const;
    bool CubeModified() const;
    // The cube data table is open and holds at least one row.
    bool CubeLoaded();
    // A load runs (its fetching on another thread); the window stays responsive.
    bool Loading() const;
    // Stops the running load after the databases already handed over.
    void CancelLoad();

    // The save question shared by Connect, New Cube, Open Cube and the close question.
    // False: the caller must stop.
    bool ConfirmSaveChanges();

    // --- cube files and layouts -------------------------------------------------------
    // The folder "Cubes", where the four file dialogs start.
    QString CubesFolder() const { return FCubesFolder; }
    // The file commands' dialogs (children), kept between uses: the Save Cube As dialog
    // holds the cube's file, the Save Layout dialog the last layout.
    QFileDialog* OpenCubeDialog = nullptr;
    QFileDialog* SaveCubeAsDialog = nullptr;
    QFileDialog* OpenLayoutDialog = nullptr;
    QFileDialog* SaveLayoutDialog = nullptr;
    // Applies a layout (its three files) to the grid and the panel; nothing when it does not
    // exist. A file that is not part of a layout raises its error and changes nothing.
    void ApplyLayout(const QString& layoutPath);
    // Writes the layout captured from the grid, its custom totals and its settings.
    void SaveLayout(const QString& layoutPath);
    void SaveCubeSettings(const QString& layoutPath);
    void ApplyCubeSettings(const QString& layoutPath);
    // The settings the panel and the toggle commands show now.
    orv::cube::TCubeSettings CurrentSettings() const;

    // Print, preview, page setup and report design, with their settings for the run.
    orv::cube::ui::TPivotPrinting& Printing() { return *FPrinting; }

    // --- field customization (TFMainCustomize.cpp) ------------------------------------
    // The dialog of Custom Summary and Custom Totals, made on first use and kept hidden.
    orv::cube::ui::TFFieldCustomization* FieldCustomization();
    // Copies the custom-totals table into the pivot definition for the "Sort the" fields.
    void ApplyCustomTotals();
    // The bottom panel's two lists: the captions of the row and column fields ("Sort the")
    // and of the data fields ("field by").
    struct TFieldCaptionLists {
        QStringList sortFields;
        QStringList summaryFields;
    };
    TFieldCaptionLists SortComboLists() const;

    // --- the commands -----------------------------------------------------------------
    TActionList* ActionList = nullptr; // child
    TAction* ActionFileNewCube = nullptr;
    TAction* ActionFileOpenCube = nullptr;
    TAction* ActionFileSaveCube = nullptr;
    TAction* ActionFileSaveCubeAs = nullptr;
    TAction* ActionFileOpenLayout = nullptr;
    TAction* ActionFileSaveLayout = nullptr;
    TAction* ActionFilePrint = nullptr;
    TAction* ActionFilePreview = nullptr;
    TAction* ActionFilePageSetup = nullptr;
    TAction* ActionFileCustomize = nullptr;
    TAction* ActionFileExit = nullptr;
    TAction* ActionCubeDBSelection = nullptr;
    TAction* ActionCubeQueryBuilder = nullptr;
    TAction* ActionCubeDBConnect = nullptr;
    TAction* ActionCubeRefresh = nullptr;
    TAction* ActionCubeFieldList = nullptr;
    TAction* ActionCubeTotalLocationFar = nullptr;
    TAction* ActionCubeTotalLocationNear = nullptr;
    TAction* ActionCubeShowColumnTotals = nullptr;
    TAction* ActionCubeShowRowTotals = nullptr;
    TAction* ActionCubeShowColumnGrandTotals = nullptr;
    TAction* ActionCubeShowRowGrandTotals = nullptr;
    TAction* ActionCubeShowTotalsForSingleValues = nullptr;
    TAction* ActionCubeShowGrandTotalsForSingleValues = nullptr;
    TAction* ActionCubeShowColumnFields = nullptr;
    TAction* ActionCubeShowDataFields = nullptr;
    TAction* ActionCubeShowFilterFields = nullptr;
    TAction* ActionCubeShowFilterSeparator = nullptr;
    TAction* ActionCubeShowRowFields = nullptr;
    TAction* ActionCustomSummary = nullptr;
    TAction* ActionCustomTotals = nullptr;
    TAction* ActionExportExcel = nullptr;
    TAction* ActionExportText = nullptr;
    TAction* ActionExportHtml = nullptr;
    TAction* ActionExportXML = nullptr;
    TAction* ActionExportChart = nullptr;
    TAction* ActionHelpCreateSampleDatabases = nullptr;
    TAction* ActionAbout = nullptr;

    // --- the window's parts -----------------------------------------------------------
    QMenu* MenuFile = nullptr;                         // child
    QMenu* MenuCube = nullptr;                         // child
    QMenu* MenuHelp = nullptr;                         // child
    QMenu* PopupMenuFormat = nullptr;                  // child
    orv::pivotgrid::TPivotGrid* DBPivotGrid = nullptr; // child
    QLabel* ImageLogo = nullptr;                       // child
    TPivotBottomPanel* pnSettings = nullptr;           // child
    QToolButton* SpeedButton1 = nullptr;               // child
    QComboBox* cbxSortField = nullptr;                 // child
    QComboBox* cbxSortByField = nullptr;               // child
    QSpinBox* speTopCount = nullptr;                   // child
    QCheckBox* cbxTopValuesShowOthers = nullptr;       // child
    QPushButton* btnConnect = nullptr;                 // child
    QPushButton* btnFieldList = nullptr;               // child
    TMainStatusBar* dxStatusBar = nullptr;             // child

public Q_SLOTS:
    // A later copy of the program was started: bring this one to the front.
    void ApplicationEventsMessage();

protected:
    // Whether the window may close. Exit and the close box both come through here.
    virtual bool FormCloseQuery();

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Save Cube: in place, or through Save Cube As for an untitled cube.
    virtual void ActionFileSaveCubeExecute();
    // Shows a file command's dialog modally; the accepted file, or empty when cancelled.
    virtual QString ExecFileDialog(QFileDialog& dialog);

    // The cube loading of Connect and Refresh Cube; the load goes on in the event loop.
    void LoadCube(bool refresh);

private:
    void CreateActions();
    void CreateMenus();
    void CreateCentralArea();
    void CreateSettingsPanel(QWidget* parent);
    void CreateFileCommands();

    void ActionFileNewCubeExecute();
    void ActionFileOpenCubeExecute();
    void ActionFileOpenCubeAccept(const QString& fileName);
    void ActionFileSaveCubeAsExecute();
    void ActionFileSaveCubeAsAccept(const QString& fileName);
    void ActionFileOpenLayoutExecute();
    void ActionFileOpenLayoutAccept(const QString& fileName);
    void ActionFileSaveLayoutExecute();
    void ActionFileSaveLayoutAccept(const QString& fileName);
    // Saves the data table with the progress bar following the save.
    void SaveCubeData(const QString& fileName);
    void DBPivotGridFieldPosChanged(const QString& columnName);
    void DBPivotGridStylesGetColumnGroupStyle(orv::pivot::TPivotAxisKind axis,
                                              const orv::pivot::TPivotHeaderCell& cell,
                                              orv::pivotgrid::TPivotGridCellStyle& style);
    void PlaceLogo();

    void ActionListUpdate();
    void ApplicationEventsIdle();
    void ApplicationEventsHint(const QString& hint);

    void ActionCubeDBConnectExecute();
    void ActionCubeRefreshExecute();
    void ActionCubeFieldListExecute();
    void ActionCubeDBSelectionExecute();
    void ActionAboutExecute();
    void ActionHelpCreateSampleDatabasesExecute();
    void ActionCustomSummaryExecute();
    void ActionCustomTotalsExecute();

    // Printing, export and chart (TFMainOutput.cpp).
    void CreateOutputCommands();
    // The pivot as the grid arranges it, every group expanded or as shown; null without a
    // cube table.
    std::shared_ptr<const orv::pivot::TPivotResult> OutputResult(bool expanded);
    void ExportPivot(int kind);
    void ActionExportChartExecute();
    void ViewToggleExecute(TAction& action, bool orv::pivot::TPivotOptions::*option);
    void TotalsLocationExecute(orv::pivot::TPivotTotalsLocation location);
    void DBPivotGridContextPopup(const QPoint& position);

    // ICubeDocumentObserver
    void CubeDataChanged() override;
    void CubeDefinitionChanged() override;
    void CubeStateChanged() override;
    void CubeFieldsReset() override;
    void FinishDataChange();
    void AttachEngine();
    void DBPivotGridDefinitionChanged();

    // The end of a load, on the window's side.
    void LoadDatabaseFailed(const QString& boxText);
    void LoadFinished(bool cancelled, const QString& failure);

    orv::config::TApplicationData* FApplicationData = nullptr;
    std::unique_ptr<orv::cube::TCubeDocument> FDocument;
    std::unique_ptr<orv::cube::TCubeLoadRunner> FLoadRunner; // goes before the document
    bool FDataChangeOpen = false;    // a queued FinishDataChange will end the grid's bracket
    bool FSyncingDefinition = false; // the grid and the document are being made equal
    bool FCloseAfterLoad = false;
    orv::config::ui::TFQuerySelection* FQuerySelection = nullptr;
    orv::config::ui::TFRefreshSelection* FRefreshSelection = nullptr;
    TApplicationEvents* FApplicationEvents = nullptr;   // child
    orv::cube::ui::TPivotPrinting* FPrinting = nullptr; // child
    TFAbout* FAbout = nullptr;
    QDialog* FDBSelection = nullptr;
    orv::cube::ui::TFFieldCustomization* FFieldCustomization = nullptr; // child
    QDialog* FQueryBuilder = nullptr;                                   // the query workbench
    // The eleven toggles and the view option each one shows and sets.
    struct TViewToggle {
        TAction* action;
        bool orv::pivot::TPivotOptions::*option;
    };
    std::vector<TViewToggle> FViewToggles;
    QString FHint; // the long hint under the pointer; empty when there is none
    QString FCubesFolder;
};

} // namespace orv::app
