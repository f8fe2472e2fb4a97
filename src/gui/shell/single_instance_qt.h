// One running program per user: the first start listens on a local socket in the user's runtime
// directory; a later start with a file hands "open FILE" or "print FILE" to it and ends. The
// socket is created with owner-only access, so no other user can send requests.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace vektrum::shell {

// A request from a later start: verb "open", "print" or "printto", the file as an absolute
// path, and for "printto" the printer, driver and port.
struct InstanceRequest {
    QString verb;
    QString file;
    QStringList extra;
};

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `socketPath` empty: DefaultSocketPath().
    explicit SingleInstance(QString socketPath = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // <runtime dir>/vektrum-<user id>.sock; the runtime directory is the user's own (mode 0700).
    static QString DefaultSocketPath();

    // Becomes the running instance: listens on the socket. A socket file that no instance
    // answers on (left by a crash) is removed first. False when another instance is running or
    // the socket cannot be made.
    bool Listen();
    bool IsListening() const;
    QString SocketPath() const { return path_; }

    // Hands the request to the running instance and waits for its acknowledgement. False when no
    // instance answered.
    bool Send(const InstanceRequest& request, int timeoutMs = 3000) const;

signals:
    // In the running instance: a later start asked for this.
    void requestReceived(const vektrum::shell::InstanceRequest& request);

private:
    void OnConnection();
    void OnReadable(QLocalSocket* socket);

    QString path_;
    QLocalServer* server_ = nullptr;
};

}  // namespace vektrum::shell
