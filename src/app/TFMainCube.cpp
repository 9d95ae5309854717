// The main window's cube loading: Connect and Refresh Cube, and the load itself, whose
// fetching runs on another thread while the window keeps repainting.

#include "app/Globals.h"
#include "app/TFMain.h"
#include "app/TMainStatusBar.h"
#include "config/TApplicationData.h"
#include "config/ui/TFQuerySelection.h"
#include "config/ui/TFRefreshSelection.h"
#include "cube/CubeLoadJobFromConfig.h"
#include "cube/CubeTexts.h"
#include "cube/TCubeLoadRunner.h"
#include "pivotgrid/TPivotGrid.h"

#include <QLocale>
#include <QMessageBox>

namespace orv::app {

TFMain::~TFMain() {
    // The load's thread stops before the document it fills goes.
    FLoadRunner.reset();
    DBPivotGrid->SetEngine(nullptr);
    FDocument->RemoveObserver(this);
}

QString TFMain::CurrentCubeName() const {
    return QString::fromStdString(FDocument->CurrentCubeName());
}

bool TFMain::CubeModified() const {
    return FDocument->CubeModified();
}

bool TFMain::Loading() const {
    return FLoadRunner && FLoadRunner->IsRunning();
}

bool TFMain::CubeLoaded() {
    orv::memtable::TnbmtMemTable& table = FDocument->mtbMemTableMain();
    return table.Active() && table.RecordCount() > 0;
}

// --- the document and the grid -------------------------------------------------------------

void TFMain::CubeDataChanged() {
    // The grid must not read the table again until the change is over; the change ends
    // when the event loop runs next (a load keeps its own bracket open longer).
    if (FDataChangeOpen)
        return;
    FDataChangeOpen = true;
    DBPivotGrid->BeginDataChange();
    QMetaObject::invokeMethod(this, &TFMain::FinishDataChange, Qt::QueuedConnection);
}

void TFMain::AttachEngine() {
    // Without a table there is nothing to total: the grid shows its field areas only.
    const bool haveTable = FDocument->mtbMemTableMain().Active();
    DBPivotGrid->SetEngine(haveTable ? &FDocument->Engine() : nullptr);
}

void TFMain::FinishDataChange() {
    if (!FDataChangeOpen)
        return;
    FDataChangeOpen = false;
    AttachEngine();
    RunShowingErrors([this] { DBPivotGrid->EndDataChange(); });
}

void TFMain::CubeDefinitionChanged() {
    if (FSyncingDefinition)
        return;
    FSyncingDefinition = true;
    try {
        DBPivotGrid->SetDefinition(FDocument->Definition());
    } catch (...) {
        FSyncingDefinition = false;
        throw;
    }
    FSyncingDefinition = false;
}

void TFMain::DBPivotGridDefinitionChanged() {
    if (FSyncingDefinition)
        return;
    FSyncingDefinition = true;
    FDocument->SetDefinition(DBPivotGrid->Definition());
    FSyncingDefinition = false;
}

void TFMain::CubeStateChanged() {
    UpdateTitle();
}

// --- the commands ----------------------------------------------------------------------

void TFMain::ActionCubeDBConnectExecute() {
    if (!ConfirmSaveChanges())
        return;
    if (!FQuerySelection || !FApplicationData)
        return;
    if (FQuerySelection->exec() != QDialog::Accepted)
        return;
    LoadCube(false);
}

void TFMain::ActionCubeRefreshExecute() {
    if (!FRefreshSelection || !FApplicationData)
        return;
    // The dialog shows the parameters of the cube's own query.
    FApplicationData->LocateQueryByName(FDocument->CurrentQueryName());
    if (FRefreshSelection->exec() != QDialog::Accepted)
        return;
    LoadCube(true);
}

// --- the load --------------------------------------------------------------------------------

void TFMain::LoadCube(bool refresh) {
    Q_ASSERT(!Loading() && FApplicationData);
    // Copied out of the configuration store here, on its own thread; the fetching never
    // touches the store.
    orv::cube::TCubeLoadJob job =
        refresh ? orv::cube::MakeCubeRefreshJob(*FApplicationData, FDocument->CurrentQueryName())
                : orv::cube::MakeCubeLoadJob(*FApplicationData);

    if (!FLoadRunner) {
        FLoadRunner = std::make_unique<orv::cube::TCubeLoadRunner>(*FDocument);
        using orv::cube::TCubeLoadRunner;
        connect(FLoadRunner.get(), &TCubeLoadRunner::LoadStatus, this, [this](const QString& text) {
            FLoadStatus = text;
            ShowStatus(text);
        });
        connect(FLoadRunner.get(), &TCubeLoadRunner::LoadProgress, this, &TFMain::ShowLoadProgress);
        connect(FLoadRunner.get(), &TCubeLoadRunner::DatabaseFailed, this,
                &TFMain::LoadDatabaseFailed);
        connect(FLoadRunner.get(), &TCubeLoadRunner::LoadFinished, this,
                [this](bool cancelled, const QString& failure) {
                    RunShowingErrors([&] { LoadFinished(cancelled, failure); });
                });
    }

    // The grid shows its field areas only until the cube is complete.
    DBPivotGrid->BeginDataChange();
    centralWidget()->setCursor(Qt::BusyCursor);
    dxStatusBar->ShowCancel(true);
    dxStatusBar->SetProgressBusy(true);
    FLoadStatus.clear();
    try {
        FLoadRunner->Start(std::move(job));
    } catch (...) {
        // No load runs: the window is given back before the error is shown.
        centralWidget()->unsetCursor();
        dxStatusBar->ShowCancel(false);
        dxStatusBar->SetProgress(0, 0, false);
        DBPivotGrid->EndDataChange();
        throw;
    }
    ActionList->Update();
}

void TFMain::ShowLoadProgress(qint64 position, qint64 maximum, qint64 total) {
    const QLocale locale;
    ShowStatus(tr("%1: %2 rows, %3 in all")
                   .arg(FLoadStatus, locale.toString(position), locale.toString(total)));
    // Rows keep coming while a database's count is not known: the bar shows that work goes on.
    if (maximum > 0)
        ShowProgress(double(maximum), double(position));
    else
        dxStatusBar->SetProgressBusy(true);
}

void TFMain::CancelLoad() {
    if (Loading()) {
        FLoadRunner->Cancel();
        ShowStatus(tr("Cancelling..."));
    }
}

void TFMain::LoadDatabaseFailed(const QString& boxText) {
    // The runner holds back the next database until the box is closed.
    QMessageBox::critical(this, QLatin1String(kProductName), boxText, QMessageBox::Ok);
}

void TFMain::LoadFinished(bool cancelled, const QString& loadFailure) {
    (void)cancelled;
    const bool refresh = FLoadRunner->IsRefresh();
    QString failure = loadFailure;
    // Whatever happened, the window is given back before any message.
    centralWidget()->unsetCursor();
    dxStatusBar->ShowCancel(false);
    FinishDataChange();
    AttachEngine();
    try {
        DBPivotGrid->EndDataChange();
    } catch (const std::exception& error) {
        if (failure.isEmpty())
            failure = QString::fromStdString(error.what());
    }
    ActionList->Update();
    if (!failure.isEmpty())
        ShowErrorBox(failure);
    else if (!refresh)
        // Like any command run from code: nothing happens when no rows came.
        ActionCubeFieldList->Execute();
    if (FCloseAfterLoad) {
        FCloseAfterLoad = false;
        close();
    }
}

} // namespace orv::app
