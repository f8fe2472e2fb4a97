#include "gui/shell/single_instance_qt.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <span>

#include "core/ipc/instance_request.h"
#include "core/ipc/private_folder.h"

namespace vektrum::shell {

namespace {

constexpr char kAck = '\x06';
// How often a lost listener is looked for.
constexpr int kWatchMs = 1000;

bool FolderIsPrivate(const QString& socketPath) {
    return ipc::IsPrivateFolder(QFile::encodeName(QFileInfo(socketPath).path()).toStdString(), ::getuid());
}

ipc::InstanceRequest ToWire(const InstanceRequest& r) {
    ipc::InstanceRequest w;
    w.verb = r.verb.toStdString();
    w.file = QFile::encodeName(QFileInfo(r.file).absoluteFilePath()).toStdString();
    for (const QString& e : r.extra) w.extra.push_back(e.toStdString());
    return w;
}

InstanceRequest FromWire(const ipc::InstanceRequest& w) {
    InstanceRequest r;
    r.verb = QString::fromStdString(w.verb);
    r.file = QFile::decodeName(QByteArray::fromStdString(w.file));
    for (const std::string& e : w.extra) r.extra << QString::fromStdString(e);
    return r;
}

}  // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent),
      path_(socketPath.isEmpty() ? DefaultSocketPath() : std::move(socketPath)),
      peerCheck_([](uid_t peer) { return peer == ::getuid(); }) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();  // removes the socket file
}

QString SingleInstance::DefaultSocketPath() {
    const std::string folder =
        ipc::PrivateRuntimeFolder(std::getenv("XDG_RUNTIME_DIR"), std::getenv("TMPDIR"), ::getuid());
    if (folder.empty()) return {};
    return QFile::decodeName(QByteArray::fromStdString(folder)) +
           QStringLiteral("/vektrum-%1.sock").arg(::getuid());
}

bool SingleInstance::PeerTrusted(qintptr descriptor) const {
    ucred cred{};
    socklen_t length = sizeof cred;
    if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return peerCheck_ && peerCheck_(cred.uid);
}

bool SingleInstance::Listen() {
    if (server_) return server_->isListening();
    if (!StartServer()) return false;
    // A listener that fails to accept (no descriptors left) closes itself and removes its
    // socket file; then later starts would find nobody. It is made again.
    watch_ = new QTimer(this);
    connect(watch_, &QTimer::timeout, this, &SingleInstance::KeepListening);
    watch_->start(kWatchMs);
    return true;
}

bool SingleInstance::StartServer() {
    if (path_.isEmpty() || !FolderIsPrivate(path_)) return false;
    // With access options Qt binds the socket aside and renames it into place, which would
    // silently take the name over from a running instance: ask first whether one answers.
    {
        QLocalSocket probe;
        probe.connectToServer(path_);
        if (probe.waitForConnected(500)) return false;  // another instance runs
    }
    QLocalServer::removeServer(path_);  // a socket file nobody answers on, left by a crash
    auto* server = server_ ? server_ : new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path_)) {
        if (server != server_) delete server;
        return false;
    }
    if (server != server_) {
        server_ = server;
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
    }
    return true;
}

void SingleInstance::KeepListening() {
    if (server_ && !server_->isListening()) StartServer();
}

bool SingleInstance::IsListening() const { return server_ && server_->isListening(); }

int SingleInstance::ConnectionCount() const {
    return int(
        std::count_if(connections_.begin(), connections_.end(), [](const auto& c) { return !c.isNull(); }));
}

void SingleInstance::OnConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!PeerTrusted(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // At most so many at a time: the oldest, which has had the longest to send its request,
        // makes room, so a start that sends at once is always heard.
        connections_.removeIf([](const QPointer<QLocalSocket>& c) { return c.isNull(); });
        while (connections_.size() >= std::max(1, maxConnections_)) {
            QLocalSocket* oldest = connections_.takeFirst();
            oldest->abort();
            oldest->deleteLater();
        }
        connections_.append(socket);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        QTimer::singleShot(idleMs_, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0) OnReadable(socket);
    }
}

void SingleInstance::OnReadable(QLocalSocket* socket) {
    if (socket->state() != QLocalSocket::ConnectedState || socket->property("vektrumDone").toBool()) return;
    const QByteArray head = socket->peek(qint64(4 + ipc::kMaxRequestBody));
    const ipc::ParsedFrame frame = ipc::ParseInstanceFrame(
        std::span(reinterpret_cast<const std::uint8_t*>(head.constData()), std::size_t(head.size())));
    switch (frame.status) {
        case ipc::FrameStatus::Incomplete:
            return;
        case ipc::FrameStatus::Invalid:
            socket->abort();
            socket->deleteLater();
            return;
        case ipc::FrameStatus::Complete:
            break;
    }
    socket->read(qint64(frame.consumed));
    socket->setProperty("vektrumDone", true);  // one request per connection
    socket->write(QByteArray(1, kAck));
    socket->flush();
    socket->disconnectFromServer();
    emit requestReceived(FromWire(frame.request));
}

bool SingleInstance::Send(const InstanceRequest& request, int timeoutMs) const {
    if (path_.isEmpty() || !FolderIsPrivate(path_)) return false;
    const std::string frame = ipc::EncodeInstanceFrame(ToWire(request));
    if (frame.empty()) return false;
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(timeoutMs)) return false;
    // Nothing, not even the file's name, goes to a listener of another user.
    if (!PeerTrusted(socket.socketDescriptor())) return false;
    socket.write(frame.data(), qint64(frame.size()));
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs)) return false;
    }
    return socket.read(1) == QByteArray(1, kAck);
}

}  // namespace vektrum::shell
