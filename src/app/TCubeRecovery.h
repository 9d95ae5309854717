#pragma once
// The recovery folder: a cube with unsaved changes, kept when the session ends (logout,
// shutdown, a termination signal) with nobody there to answer the save question, so that the
// next start can offer it again.
//
// The folder "Recovery" in the user's data folder holds the cube's four files under the name
// "cube" and where the cube came from (its name and files), so that once reopened it is saved
// where it would have been. It is written in a folder of its own first and renamed when
// complete: a session cut short while writing leaves no half of a cube to offer.

#include <QString>
#include <functional>

namespace orv::app {

class TCubeRecovery {
public:
    // What the cube was called and where its files are (empty for a cube never saved).
    struct TOrigin {
        QString cubeName;
        QString cubeFile;
        QString layoutFile;
    };

    // `folder` empty: "Recovery" in the user's data folder.
    explicit TCubeRecovery(QString folder = {});

    const QString& Folder() const { return FFolder; }
    // A complete recovery is there.
    bool Exists() const;
    QString DataFile() const;
    QString LayoutFile() const;
    // Read from the folder; raises when it cannot be read.
    TOrigin Origin() const;

    // Replaces the recovery: `writeCube` writes the data file it is given and the layout
    // beside it; then `origin` is written. Raises when anything cannot be written.
    void Write(const TOrigin& origin,
               const std::function<void(const QString& dataFile)>& writeCube);
    // Deletes the recovery.
    void Remove();

private:
    QString FFolder;
};

} // namespace orv::app
