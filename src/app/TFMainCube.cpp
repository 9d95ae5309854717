// The main window's cube loading: Connect and Refresh Cube, and the load itself, whose
// fetching runs on another thread while the window keeps repainting.

#include "app/Globals.h"
#include "app/TCubeLoadThread.h"
#include "app/TFMain.h"
#include "app/TFMainLoadRun.h"
#include "app/TMainStatusBar.h"
#include "config/TApplicationData.h"
#include "config/ui/TFQuerySelection.h"
#include "config/ui/TFRefreshSelection.h"
#include "cube/CubeLoadJobFromConfig.h"
#include "cube/CubeTexts.h"
#include "cube/TCubeLoadSession.h"
#include "pivotgrid/TPivotGrid.h"

#include <QMessageBox>

namespace orv::app {

TFMain::~TFMain() {
    // The load's thread stops before the document it fills goes.
    FLoad.reset();
    DBPivotGrid->SetEngine(nullptr);
    FDocument->RemoveObserver(this);
}

QString TFMain::CurrentCubeName() const {
    return QString::fromStdString(FDocument->CurrentCubeName());
}

bool TFMain::CubeModified() const {
    return FDocument->CubeModified();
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
    try {
        DBPivotGrid->EndDataChange();
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromStdString(error.what()));
    }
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
    Q_ASSERT(!FLoad && FApplicationData);
    // Copied out of the configuration store here, on its own thread; the fetching never
    // touches the store.
    orv::cube::TCubeLoadJob job =
        refresh ? orv::cube::MakeCubeRefreshJob(*FApplicationData, FDocument->CurrentQueryName())
                : orv::cube::MakeCubeLoadJob(*FApplicationData);

    auto run = std::make_unique<TLoadRun>();
    run->refresh = refresh;
    run->session = std::make_unique<orv::cube::TCubeLoadSession>(*FDocument, job);
    run->thread = std::make_unique<TCubeLoadThread>(std::move(job));
    TCubeLoadThread* thread = run->thread.get();
    connect(thread, &TCubeLoadThread::Status, this, &TFMain::ShowStatus);
    connect(thread, &TCubeLoadThread::Progress, this, &TFMain::ShowProgress);
    connect(thread, &TCubeLoadThread::DatabaseLoaded, this, &TFMain::LoadDatabaseArrived);
    connect(thread, &TCubeLoadThread::Finished, this, &TFMain::LoadThreadFinished);

    // The grid shows its field areas only until the cube is complete.
    DBPivotGrid->BeginDataChange();
    centralWidget()->setCursor(Qt::BusyCursor);
    dxStatusBar->ShowCancel(true);
    FLoad = std::move(run);
    ActionList->Update();
    thread->Start();
}

void TFMain::CancelLoad() {
    if (FLoad && FLoad->thread) {
        FLoad->thread->Cancel();
        ShowStatus(tr("Cancelling..."));
    }
}

void TFMain::LoadDatabaseArrived(std::shared_ptr<orv::cube::TCubeDatabaseOutcome> outcome) {
    if (!FLoad)
        return;
    FLoad->pending.push_back(std::move(outcome));
    PumpLoad();
}

void TFMain::LoadThreadFinished(bool cancelled) {
    if (!FLoad)
        return;
    FLoad->threadFinished = true;
    FLoad->cancelled = cancelled;
    PumpLoad();
}

void TFMain::PumpLoad() {
    // Re-entered from the event loop of an error box: the outer call goes on afterwards.
    if (!FLoad || FLoad->showingError || FLoad->finishing)
        return;
    while (!FLoad->pending.empty()) {
        std::shared_ptr<orv::cube::TCubeDatabaseOutcome> outcome =
            std::move(FLoad->pending.front());
        FLoad->pending.pop_front();
        const std::optional<orv::cube::TCubeDatabaseError> error =
            FLoad->session->Apply(std::move(*outcome));
        if (error) {
            FLoad->showingError = true;
            QMessageBox::critical(this, QLatin1String(kProductName),
                                  QString::fromStdString(error->BoxText()), QMessageBox::Ok);
            FLoad->showingError = false;
        }
    }
    if (FLoad->threadFinished)
        FinishLoad();
}

void TFMain::FinishLoad() {
    FLoad->finishing = true;
    const bool refresh = FLoad->refresh;
    QString failure;
    try {
        if (!refresh)
            ShowStatus(QString::fromUtf8(orv::cube::kLoadingCube.data(),
                                         qsizetype(orv::cube::kLoadingCube.size())));
        FLoad->session->Finish(FLoad->cancelled);
    } catch (const std::exception& error) {
        failure = QString::fromStdString(error.what());
    }
    // Whatever happened, the window is given back before any message.
    FLoad.reset();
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
