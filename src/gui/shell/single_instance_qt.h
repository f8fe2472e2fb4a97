// One running program per user: the first start listens on a local socket in a folder of the
// user's own (closed to others); a later start with a file hands "open FILE" or "print FILE" to
// it and ends. Both ends check that the other runs as the same user before trusting it. When no
// private folder can be had, there is no socket and every start runs on its own.
#pragma once

#include <sys/types.h>

#include <QList>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QLocalServer;
class QTimer;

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
    // Whether a peer running as this user id may be trusted.
    using PeerCheck = std::function<bool(uid_t peer)>;

    // `socketPath` empty: DefaultSocketPath().
    explicit SingleInstance(QString socketPath = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // <private folder>/vektrum-<user id>.sock, the folder being $XDG_RUNTIME_DIR when it is the
    // user's own and closed to others, else $TMPDIR/vektrum-<user id> (made 0700). Empty when
    // neither is private.
    static QString DefaultSocketPath();

    // Becomes the running instance: listens on the socket. A socket file that no instance
    // answers on (left by a crash) is removed first. False when another instance is running, the
    // socket's folder is not private, or the socket cannot be made. Once listening, a listener
    // lost (as to a failed accept) is made again.
    bool Listen();
    bool IsListening() const;
    QString SocketPath() const { return path_; }

    // Hands the request to the running instance and waits for its acknowledgement. False when no
    // instance of this user answered.
    bool Send(const InstanceRequest& request, int timeoutMs = 3000) const;

    // The peer check of both ends; by default the peer's user id must be this process's.
    void SetPeerCheck(PeerCheck check) { peerCheck_ = std::move(check); }
    // A connection that has not sent a whole request in this time is dropped.
    void SetIdleTimeout(int ms) { idleMs_ = ms; }
    // At most this many connections at a time: a new one drops the oldest.
    void SetMaxConnections(int n) { maxConnections_ = n; }
    int ConnectionCount() const;

signals:
    // In the running instance: a later start asked for this.
    void requestReceived(const vektrum::shell::InstanceRequest& request);

private:
    bool PeerTrusted(qintptr descriptor) const;
    bool StartServer();
    void OnConnection();
    void OnReadable(QLocalSocket* socket);
    void KeepListening();

    QString path_;
    QLocalServer* server_ = nullptr;
    QTimer* watch_ = nullptr;
    PeerCheck peerCheck_;
    int idleMs_ = 3000;
    int maxConnections_ = 8;
    QList<QPointer<QLocalSocket>> connections_;
};

}  // namespace vektrum::shell
