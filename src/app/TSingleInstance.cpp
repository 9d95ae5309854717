#include "app/TSingleInstance.h"

#include "app/Globals.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <unistd.h>

namespace orv::app {

namespace {

// What a later copy sends; anything else on the socket is ignored.
constexpr QByteArrayView kWakeUpMessage = "Orvalon\n";

constexpr int kSocketStepMs = 1000;
constexpr int kRetryPauseMs = 50;

QString DefaultFolder() {
    // The runtime folder belongs to the user alone (mode 0700), so nobody else can
    // take our lock file or put a socket of theirs where we look for ours.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

} // namespace

QString DefaultSingleInstanceKey() {
    return QStringLiteral("%1-%2").arg(QLatin1String(kProductName)).arg(::getuid());
}

TSingleInstance::TSingleInstance(QObject* parent)
    : TSingleInstance(DefaultFolder(), DefaultSingleInstanceKey(), parent) {}

TSingleInstance::TSingleInstance(const QString& folder, const QString& key, QObject* parent)
    : QObject(parent), Folder(folder), Key(key) {}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::LockFileName() const {
    return QDir(Folder).filePath(Key + QStringLiteral(".lock"));
}

QString TSingleInstance::ServerName() const {
    return QDir(Folder).filePath(Key);
}

bool TSingleInstance::CheckSingleInstance() {
    Q_ASSERT(!SingleInstanceLock);
    QDir().mkpath(Folder);
    SingleInstanceLock = std::make_unique<QLockFile>(LockFileName());
    // Held for the whole run, so age says nothing; a lock is stale only when the process
    // that wrote it is gone, which QLockFile checks by process id and name.
    SingleInstanceLock->setStaleLockTime(0);
    if (SingleInstanceLock->tryLock(0)) {
        StartListening();
        return true;
    }
    if (SingleInstanceLock->error() != QLockFile::LockFailedError) {
        // Without a lock we cannot tell whether another copy uses the configuration
        // database, so we behave as if one did; say why, or the user sees nothing at all.
        qWarning("%s: cannot create the single-instance lock %s", kProductName,
                 qUtf8Printable(QDir::toNativeSeparators(LockFileName())));
    }
    const bool lockIsHeld = SingleInstanceLock->error() == QLockFile::LockFailedError;
    SingleInstanceLock.reset();
    SendWakeUp(lockIsHeld ? kWakeUpPatienceMs : 0);
    return false;
}

void TSingleInstance::StartListening() {
    Server = new QLocalServer(this);
    Server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a copy that crashed; we hold the lock, so nobody listens there.
    QLocalServer::removeServer(ServerName());
    connect(Server, &QLocalServer::newConnection, this, &TSingleInstance::AcceptConnection);
    if (!Server->listen(ServerName())) {
        // The program still runs; later copies just cannot bring it to the front.
        qWarning("%s: cannot listen on %s: %s", kProductName, qUtf8Printable(ServerName()),
                 qUtf8Printable(Server->errorString()));
    }
}

void TSingleInstance::AcceptConnection() {
    while (QLocalSocket* socket = Server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto readMessage = [this, socket] {
            if (socket->bytesAvailable() < kWakeUpMessage.size())
                return;
            const bool isWakeUp = socket->read(kWakeUpMessage.size()) == kWakeUpMessage;
            socket->disconnectFromServer();
            if (isWakeUp)
                Q_EMIT SingleInstanceMessage();
        };
        connect(socket, &QLocalSocket::readyRead, this, readMessage);
        readMessage(); // the bytes may already be buffered
    }
}

bool TSingleInstance::SendWakeUp(int patienceMs) const {
    QElapsedTimer clock;
    clock.start();
    do {
        QLocalSocket socket;
        socket.connectToServer(ServerName());
        if (socket.waitForConnected(kSocketStepMs)) {
            socket.write(kWakeUpMessage.data(), kWakeUpMessage.size());
            while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(kSocketStepMs)) {
            }
            const bool sent = socket.bytesToWrite() == 0;
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(kSocketStepMs);
            return sent;
        }
        // The first copy may have won the lock an instant ago and not be listening yet.
        QThread::msleep(kRetryPauseMs);
    } while (clock.elapsed() < patienceMs);
    return false;
}

} // namespace orv::app
