// The main window's file commands: New Cube, Open Cube, Save Cube, Save Cube As, Open
// Layout and Save Layout, and applying and saving a layout through the grid and the panel.

#include "app/TFMain.h"
#include "app/TPivotBottomPanel.h"
#include "config/ConfigLocation.h"
#include "cube/CubeLayoutFiles.h"
#include "pivotgrid/TPivotFieldListWindow.h"
#include "pivotgrid/TPivotGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>

namespace orv::app {

namespace {

// Save Cube compares the current cube name with this text and sends a cube that still carries it
// to Save Cube As.
constexpr char kUntitledCube[] = "New untitled cube";

// Converts to the file system's local 8-bit encoding, so that paths handed to the document as
// std::string name the same files the dialogs showed; QFile::decodeName turns them back.
std::string Path(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

// Goes through the encoded path and back, so the extension is changed by the cube library's rule
// rather than by Qt's.
QString ChangeFileExt(const QString& fileName, std::string_view extension) {
    return QFile::decodeName(
        QByteArray::fromStdString(orv::cube::ChangeFileExt(Path(fileName), extension)));
}

// The hourglass while a file operation runs, given back however it ends.
class THourglass {
public:
    // Qt keeps override cursors on a stack, so nested hourglasses balance: Save Cube As holds one
    // while SaveLayout sets a second, and each destructor pops its own.
    THourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~THourglass() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor twice and pop one belonging to an outer hourglass.
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};

} // namespace

// Must run before any file command, since the four dialogs and the actions' handlers are made
// here.
void TFMain::CreateFileCommands() {
    // The cubes folder is made at once, so that every dialog can start there.
    FCubesFolder = QString::fromStdString(orv::config::CubesFolder());
    QDir().mkpath(FCubesFolder);

    // Each dialog is a child of the window, lives as long as it, and keeps the folder and file it
    // was last left on between openings.
    auto makeDialog = [this](const QString& name, const QString& title, const QStringList& filters,
                             const QString& suffix, bool save) {
        auto* dialog = new QFileDialog(this, title, FCubesFolder);
        dialog->setObjectName(name);
        dialog->setNameFilters(filters);
        dialog->setDefaultSuffix(suffix);
        // Not the platform's dialog, so its name field and that field's completer are Qt widgets,
        // which ExecFileDialog can reach.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Saving accepts a name that does not exist yet; opening accepts only an existing file.
        dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog->setSizeGripEnabled(true);
        return dialog;
    };
    const QStringList cubeFilters{tr("Orvalon Data (*.ovq)"), tr("All files (*)")};
    const QStringList layoutFilters{tr("Orvalon Layout Customization (*.ovc)"),
                                    tr("All Files (*)")};
    // The default suffix is the extension without its leading dot.
    const QString cubeSuffix = QString::fromLatin1(orv::cube::kCubeDataExt.substr(1));
    const QString layoutSuffix = QString::fromLatin1(orv::cube::kLayoutExt.substr(1));
    OpenCubeDialog = makeDialog(QStringLiteral("OpenCubeDialog"), tr("Open Cube"), cubeFilters,
                                cubeSuffix, false);
    SaveCubeAsDialog = makeDialog(QStringLiteral("SaveCubeAsDialog"), tr("Save Cube"), cubeFilters,
                                  cubeSuffix, true);
    OpenLayoutDialog = makeDialog(QStringLiteral("OpenLayoutDialog"), tr("Open Layout"),
                                  layoutFilters, layoutSuffix, false);
    SaveLayoutDialog = makeDialog(QStringLiteral("SaveLayoutDialog"), tr("Save Layout"),
                                  layoutFilters, layoutSuffix, true);

    // The Accept methods are kept apart from the dialogs, so the cube and layout files can also be
    // opened or saved without asking.
    ActionFileNewCube->OnExecute = [this] { ActionFileNewCubeExecute(); };
    ActionFileOpenCube->OnExecute = [this] { ActionFileOpenCubeExecute(); };
    ActionFileSaveCube->OnExecute = [this] { ActionFileSaveCubeExecute(); };
    ActionFileSaveCubeAs->OnExecute = [this] { ActionFileSaveCubeAsExecute(); };
    ActionFileOpenLayout->OnExecute = [this] { ActionFileOpenLayoutExecute(); };
    ActionFileSaveLayout->OnExecute = [this] { ActionFileSaveLayoutExecute(); };
}

// Returns the first chosen file, or an empty string when the dialog was cancelled or nothing was
// chosen; every caller takes the empty string as "do nothing".
QString TFMain::ExecFileDialog(QFileDialog& dialog) {
    const int answer = dialog.exec();
    // The name's completion list can outlive the dialog that was accepted with Return.
    const auto completers = dialog.findChildren<QCompleter*>();
    for (QCompleter* completer : completers)
        if (completer->popup())
            completer->popup()->hide();
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// --- New Cube -----------------------------------------------------------------------------

void TFMain::ActionFileNewCubeExecute() {
    // The name stays: a later Save Cube writes over the previous cube's files.
    if (ConfirmSaveChanges())
        FDocument->ClearCube();
}

// --- Open Cube ----------------------------------------------------------------------------

void TFMain::ActionFileOpenCubeExecute() {
    // Opening replaces the cube in memory, so its changes are offered for saving first.
    if (!ConfirmSaveChanges())
        return;
    // Empty means the dialog was cancelled: the cube in memory stays as it is.
    const QString fileName = ExecFileDialog(*OpenCubeDialog);
    if (!fileName.isEmpty())
        ActionFileOpenCubeAccept(fileName);
}

// The field list is hidden during the read and shown again afterwards. The inner block gives back
// the hourglass and the table's previous progress handler before the field list appears, and also
// when OpenCubeData throws, in which case the field list is not shown.
void TFMain::OpenCubeData(const QString& fileName) {
    ShowStatus(tr("Loading data"));
    DBPivotGrid->FieldListWindow()->hide();
    {
        THourglass hourglass;
        orv::memtable::TnbmtMemTable& table = FDocument->mtbMemTableMain();
        // Table progress is given in percent, so the bar's maximum is 100.
        auto progress =
            std::exchange(table.OnProgress,
                          [this](orv::memtable::TnbmtMemTable&, int percent,
                                 orv::memtable::TmtbProgressCode) { ShowProgress(100, percent); });
        const auto restoreProgress =
            qScopeGuard([&table, &progress] { table.OnProgress = std::move(progress); });
        FDocument->OpenCubeData(Path(fileName));
    }
    ActionCubeFieldList->Execute();
}

// Besides recording the name and both files in the document, preselects them in the Save Cube As
// and Save Layout dialogs, so those open on the current files.
void TFMain::SetCubeFiles(const QString& cubeName, const QString& cubeFile,
                          const QString& layoutFile) {
    FDocument->SetCurrentCubeName(cubeName.toStdString());
    FDocument->SetCubeFileName(Path(cubeFile));
    FDocument->SetLayoutFileName(Path(layoutFile));
    SaveCubeAsDialog->selectFile(cubeFile);
    SaveLayoutDialog->selectFile(layoutFile);
}

void TFMain::ActionFileOpenCubeAccept(const QString& fileName) {
    OpenCubeData(fileName);
    // The layout is looked for beside the data file under the same name with the layout extension.
    const QString layoutName = ChangeFileExt(fileName, orv::cube::kLayoutExt);
    // The cube's own file is known before its layout is applied: a layout that fails must
    // not leave Save Cube writing to the files of the cube opened before.
    SetCubeFiles(QFileInfo(fileName).fileName(), fileName, layoutName);
    // The data just read counts as saved; the layout is applied only after this.
    FDocument->SetCubeModified(false);
    ApplyLayout(layoutName);
}

// --- Save Cube, Save Cube As ----------------------------------------------------------------

void TFMain::SaveCubeData(const QString& fileName) {
    orv::memtable::TnbmtMemTable& table = FDocument->mtbMemTableMain();
    // The same progress swap as when opening; there is no hourglass here, because Save Cube and
    // Save Cube As already hold one.
    auto progress = std::exchange(
        table.OnProgress, [this](orv::memtable::TnbmtMemTable&, int percent,
                                 orv::memtable::TmtbProgressCode) { ShowProgress(100, percent); });
    const auto restoreProgress =
        qScopeGuard([&table, &progress] { table.OnProgress = std::move(progress); });
    FDocument->SaveCubeData(Path(fileName));
}

// The layout is written beside the data under the same name. If writing the data throws, no layout
// is written and the callers never clear the modified flag.
void TFMain::SaveCubeFiles(const QString& fileName) {
    SaveCubeData(fileName);
    SaveLayout(ChangeFileExt(fileName, orv::cube::kLayoutExt));
}

void TFMain::ActionFileSaveCubeAsExecute() {
    const QString fileName = ExecFileDialog(*SaveCubeAsDialog);
    if (!fileName.isEmpty())
        ActionFileSaveCubeAsAccept(fileName);
}

// The new file and cube name are recorded only after both files were written, so a failed save
// leaves Save Cube aimed at the previous files.
void TFMain::ActionFileSaveCubeAsAccept(const QString& fileName) {
    THourglass hourglass;
    SaveCubeFiles(fileName);
    FDocument->SetCubeFileName(Path(fileName));
    SaveCubeAsDialog->selectFile(fileName);
    FDocument->SetCurrentCubeName(QFileInfo(fileName).fileName().toStdString());
    FDocument->SetCubeModified(false);
}

void TFMain::ActionFileSaveCubeExecute() {
    // An untitled cube, or one whose file is not known, gets its name in the dialog.
    if (CurrentCubeName() == QLatin1String(kUntitledCube) || FDocument->CubeFileName().empty()) {
        // Runs the action's handler, which opens the Save Cube As dialog.
        ActionFileSaveCubeAs->Execute();
        return;
    }
    THourglass hourglass;
    // Reverses Path, giving the dialog-side name of the stored file.
    const QString fileName =
        QFile::decodeName(QByteArray::fromStdString(FDocument->CubeFileName()));
    SaveCubeFiles(fileName);
    FDocument->SetCubeModified(false);
}

// --- layouts ----------------------------------------------------------------------------------

void TFMain::ActionFileOpenLayoutExecute() {
    const QString fileName = ExecFileDialog(*OpenLayoutDialog);
    if (!fileName.isEmpty())
        ActionFileOpenLayoutAccept(fileName);
}

void TFMain::ActionFileOpenLayoutAccept(const QString& fileName) {
    DBPivotGrid->FieldListWindow()->hide();
    // ApplyLayout shows the field list again once the file exists, even when applying fails.
    ApplyLayout(fileName);
}

void TFMain::ActionFileSaveLayoutExecute() {
    const QString fileName = ExecFileDialog(*SaveLayoutDialog);
    if (!fileName.isEmpty())
        ActionFileSaveLayoutAccept(fileName);
}

void TFMain::ActionFileSaveLayoutAccept(const QString& fileName) {
    // Recorded only after a successful write, so a failing save keeps the previous layout name.
    SaveLayout(fileName);
    FDocument->SetLayoutFileName(Path(fileName));
    SaveLayoutDialog->selectFile(fileName);
}

// Collects what the panel, the totals location (0 far, 1 near, the same numbers ApplyCubeSettings
// reads back) and the view toggles show now.
orv::cube::TCubeSettings TFMain::CurrentSettings() const {
    orv::cube::TCubeSettings settings;
    pnSettings->StoreSettings(settings);
    settings.totalsLocation = ActionCubeTotalLocationFar->isChecked() ? 0 : 1;
    // Each toggle pairs an action with a pointer to a member; settings.view and the grid's options
    // are read through the same pointer, so they share that member type.
    for (const TViewToggle& toggle : FViewToggles)
        settings.view.*toggle.option = toggle.action->isChecked();
    return settings;
}

void TFMain::SaveLayout(const QString& layoutPath) {
    THourglass hourglass;
    orv::cube::SaveLayout(*FDocument, Path(layoutPath), CurrentSettings());
}

void TFMain::SaveCubeSettings(const QString& layoutPath) {
    orv::cube::SaveCubeSettings(*FDocument, Path(layoutPath), CurrentSettings());
}

// Does nothing when the file is not there, for example a cube saved without a layout; the field
// list is then not shown either.
void TFMain::ApplyLayout(const QString& layoutPath) {
    if (!QFileInfo(layoutPath).isFile())
        return;
    // Runs on leaving, also on an exception, after the inner block has released the update lock
    // and the hourglass.
    const auto showFieldList = qScopeGuard([this] { ActionCubeFieldList->Execute(); });
    {
        THourglass hourglass;
        // One computation for the whole layout, also when a step fails.
        orv::pivotgrid::TPivotGridUpdateLock updates(*DBPivotGrid);
        orv::cube::ApplyLayoutFields(*FDocument, Path(layoutPath));
        // Refilled from the fields just applied, before the stored settings are put into the
        // panel.
        pnSettings->FillSortCombos();
        ApplyCubeSettings(layoutPath);
    }
}

// Leaves everything as it is when no settings can be read from the file.
void TFMain::ApplyCubeSettings(const QString& layoutPath) {
    const std::optional<orv::cube::TCubeSettings> settings =
        orv::cube::LoadCubeSettings(*FDocument, Path(layoutPath));
    if (!settings)
        return;
    pnSettings->ApplySettings(*settings);
    // Changed on a copy and set once, so the grid takes all the options together.
    orv::pivot::TPivotOptions options = DBPivotGrid->Options();
    // A stored value other than 0 or 1 leaves the totals location as it is, while the view toggles
    // are still applied.
    if (settings->totalsLocation == 0) {
        ActionCubeTotalLocationFar->setChecked(true);
        options.totalsLocation = orv::pivot::TPivotTotalsLocation::ptlFar;
    } else if (settings->totalsLocation == 1) {
        ActionCubeTotalLocationNear->setChecked(true);
        options.totalsLocation = orv::pivot::TPivotTotalsLocation::ptlNear;
    }
    for (const TViewToggle& toggle : FViewToggles) {
        const bool on = settings->view.*toggle.option;
        toggle.action->setChecked(on);
        options.*toggle.option = on;
    }
    DBPivotGrid->SetOptions(options);
}

} // namespace orv::app
