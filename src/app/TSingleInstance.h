#pragma once
// One running copy per user. The first copy holds a lock file for its whole life and
// listens on a local socket; a later copy finds the lock taken, sends the wake-up through
// the socket and ends. The lock decides who is first, atomically, so two copies started at
// the same moment cannot both win; the socket is only the wake-up channel.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace orv::app {

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // `folder` holds the lock file and the socket; it must belong to the user alone.
    // The default is the user's runtime folder and a key made of the product name and the
    // user id, so two users of one machine never meet.
    explicit TSingleInstance(QObject* parent = nullptr);
    TSingleInstance(const QString& folder, const QString& key, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // True: this is the first copy; it keeps the lock and answers wake-ups from now on.
    // False: another copy runs (or the lock cannot be made at all); the wake-up has been
    // sent if that copy could be reached, and the caller should end with exit code 0.
    // Needs a QCoreApplication; call it once.
    bool CheckSingleInstance();

    QString LockFileName() const;
    QString ServerName() const;

    // How long a later copy keeps trying to reach a first copy that holds the lock but
    // is not listening yet (it may have won the lock a moment ago).
    static constexpr int kWakeUpPatienceMs = 5000;

Q_SIGNALS:
    // A later copy asked this one to come to the front.
    void SingleInstanceMessage();

private:
    void StartListening();
    void AcceptConnection();
    bool SendWakeUp(int patienceMs) const;

    QString Folder;
    QString Key;
    std::unique_ptr<QLockFile> SingleInstanceLock;
    QLocalServer* Server = nullptr; // child of this object
};

// The default key: product name and user id.
QString DefaultSingleInstanceKey();

} // namespace orv::app
