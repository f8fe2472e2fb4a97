#include "gui/shell/single_instance_qt.h"

#include <unistd.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace vektrum::shell {

namespace {

// A request is one frame: a 32-bit length and a QStringList {verb, file, extra...} in
// QDataStream form. Frames larger than this are not read: nothing legitimate comes near it.
constexpr quint32 kMaxFrame = 64 * 1024;
constexpr char kAck = '\x06';

QByteArray Encode(const InstanceRequest& r) {
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << (QStringList{r.verb, r.file} + r.extra);
    QByteArray frame;
    QDataStream head(&frame, QIODevice::WriteOnly);
    head << quint32(body.size());
    return frame + body;
}

bool KnownVerb(const QString& v) {
    return v == QLatin1String("open") || v == QLatin1String("print") || v == QLatin1String("printto");
}

}  // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), path_(socketPath.isEmpty() ? DefaultSocketPath() : std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();  // removes the socket file
}

QString SingleInstance::DefaultSocketPath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    if (!QFileInfo::exists(dir)) {
        // Made owner-only from the start: the socket is reached through this directory.
        const QFileInfo info(dir);
        QDir().mkpath(info.path());
        QDir().mkdir(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return QDir(dir).filePath(QStringLiteral("vektrum-%1.sock").arg(::getuid()));
}

bool SingleInstance::Listen() {
    if (server_) return server_->isListening();
    // With access options Qt binds the socket aside and renames it into place, which would
    // silently take the name over from a running instance: ask first whether one answers.
    {
        QLocalSocket probe;
        probe.connectToServer(path_);
        if (probe.waitForConnected(500)) return false;  // another instance runs
    }
    QLocalServer::removeServer(path_);  // a socket file nobody answers on, left by a crash
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path_)) {
        delete server;
        return false;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
    return true;
}

bool SingleInstance::IsListening() const { return server_ && server_->isListening(); }

void SingleInstance::OnConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        if (socket->bytesAvailable() > 0) OnReadable(socket);
    }
}

void SingleInstance::OnReadable(QLocalSocket* socket) {
    if (socket->property("vektrumDone").toBool()) return;
    if (socket->bytesAvailable() < qint64(sizeof(quint32))) return;
    quint32 length = 0;
    {
        const QByteArray head = socket->peek(sizeof(quint32));
        QDataStream in(head);
        in >> length;
    }
    if (length > kMaxFrame) {
        socket->setProperty("vektrumDone", true);
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(sizeof(quint32) + length)) return;
    socket->read(sizeof(quint32));
    const QByteArray body = socket->read(length);
    socket->setProperty("vektrumDone", true);

    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_0);
    QStringList fields;
    in >> fields;
    if (in.status() != QDataStream::Ok || fields.size() < 2 || !KnownVerb(fields[0]) || fields[1].isEmpty()) {
        socket->abort();
        return;
    }
    socket->write(QByteArray(1, kAck));
    socket->flush();
    socket->disconnectFromServer();
    emit requestReceived(InstanceRequest{fields[0], fields[1], fields.mid(2)});
}

bool SingleInstance::Send(const InstanceRequest& request, int timeoutMs) const {
    InstanceRequest r = request;
    r.file = QFileInfo(r.file).absoluteFilePath();
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(Encode(r));
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs)) return false;
    }
    return socket.read(1) == QByteArray(1, kAck);
}

}  // namespace vektrum::shell
