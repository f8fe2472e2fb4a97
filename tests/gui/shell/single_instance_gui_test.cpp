// The running instance and a later start, as two objects in one process: the running one
// listens in a thread of its own so that the later start's blocking hand-over can be answered.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <functional>

#include "gui/shell/single_instance_qt.h"

namespace vektrum::shell {
namespace {

class RunningInstance {
public:
    // `setUp` adjusts the instance before it listens.
    explicit RunningInstance(const QString& path, const std::function<void(SingleInstance&)>& setUp = {})
        : instance_(path) {
        if (setUp) setUp(instance_);
        thread_.start();
        instance_.moveToThread(&thread_);
        QObject::connect(
            &instance_, &SingleInstance::requestReceived, &instance_,
            [this](const InstanceRequest& r) {
                QMutexLocker lock(&mutex_);
                got_.push_back(r);
            },
            Qt::DirectConnection);
        QMetaObject::invokeMethod(
            &instance_, [this] { listening_ = instance_.Listen(); }, Qt::BlockingQueuedConnection);
    }
    ~RunningInstance() {
        QMetaObject::invokeMethod(
            &instance_, [this] { instance_.moveToThread(QCoreApplication::instance()->thread()); },
            Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    bool listening() const { return listening_; }
    // Asked in the instance's own thread.
    bool IsListening() {
        bool on = false;
        QMetaObject::invokeMethod(
            &instance_, [&] { on = instance_.IsListening(); }, Qt::BlockingQueuedConnection);
        return on;
    }
    int ConnectionCount() {
        int n = 0;
        QMetaObject::invokeMethod(
            &instance_, [&] { n = instance_.ConnectionCount(); }, Qt::BlockingQueuedConnection);
        return n;
    }
    // Waits up to `waitMs` for requests to arrive; returns those received.
    std::vector<InstanceRequest> Received(size_t atLeast, int waitMs = 2000) {
        for (int i = 0; i < waitMs / 10; ++i) {
            {
                QMutexLocker lock(&mutex_);
                if (got_.size() >= atLeast) return got_;
            }
            QThread::msleep(10);
        }
        QMutexLocker lock(&mutex_);
        return got_;
    }

private:
    QThread thread_;
    SingleInstance instance_;
    QMutex mutex_;
    std::vector<InstanceRequest> got_;
    bool listening_ = false;
};

TEST(SingleInstance, SecondStartHandsItsFileToTheRunningInstance) {
    QTemporaryDir dir;
    const QString path = dir.filePath("v.sock");
    RunningInstance first(path);
    ASSERT_TRUE(first.listening());

    // Owner-only access to the socket.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << (st.st_mode & 0777);
    EXPECT_EQ(st.st_uid, ::getuid());

    SingleInstance second(path);
    EXPECT_FALSE(second.Listen()) << "only one instance listens";
    EXPECT_TRUE(second.Send({"open", dir.filePath("prog.tnc"), {}}));
    EXPECT_TRUE(second.Send({"print", "relative.nc", {}}));
    EXPECT_TRUE(second.Send({"printto", dir.filePath("a.nc"), {"Lab", "drv", "port"}}));
    const auto got = first.Received(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].verb, "open");
    EXPECT_EQ(got[0].file, dir.filePath("prog.tnc"));
    EXPECT_EQ(got[1].verb, "print");
    EXPECT_TRUE(got[1].file.startsWith('/')) << "made absolute: the instance has its own directory";
    EXPECT_TRUE(got[1].file.endsWith("/relative.nc"));
    EXPECT_EQ(got[2].extra, (QStringList{"Lab", "drv", "port"}));
}

TEST(SingleInstance, MalformedRequestsAreDroppedAndRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("v.sock");
    RunningInstance first(path);
    ASSERT_TRUE(first.listening());
    SingleInstance later(path);
    EXPECT_FALSE(later.Send({"delete", dir.filePath("x"), {}}));  // not a verb of ours
    {
        QLocalSocket raw;  // claims a frame far larger than any request
        raw.connectToServer(path);
        ASSERT_TRUE(raw.waitForConnected(1000));
        QByteArray frame;
        QDataStream(&frame, QIODevice::WriteOnly) << quint32(0x7fffffff);
        raw.write(frame + QByteArray(64, 'x'));
        raw.waitForBytesWritten(1000);
        raw.waitForDisconnected(1000);
        EXPECT_EQ(raw.state(), QLocalSocket::UnconnectedState);
    }
    EXPECT_TRUE(later.Send({"open", dir.filePath("ok.tnc"), {}}));  // still serving
    const auto got = first.Received(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].file, dir.filePath("ok.tnc"));
}

TEST(SingleInstance, NobodyListeningAndLeftoverSocketFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("v.sock");
    SingleInstance alone(path);
    EXPECT_FALSE(alone.Send({"open", "/x.tnc", {}}, 300));
    {
        QFile leftover(path);  // a file in the way, as a crash would leave the socket behind
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(alone.Listen());
    EXPECT_TRUE(alone.IsListening());
}

// Environment variables set for the length of a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray* value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)) {
        old_ = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// A raw connection to the socket, as any program of the user could open.
int Connect(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    std::memcpy(addr.sun_path, p.constData(), std::size_t(p.size()));
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    return fd;
}

// True when the other end has closed the connection within `ms`.
bool ClosedWithin(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return false;
    char c;
    return ::read(fd, &c, 1) <= 0;
}

TEST(SingleInstance, DefaultSocketIsPerUserInAPrivateFolder) {
    const QString path = SingleInstance::DefaultSocketPath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/vektrum-%1.sock").arg(::getuid()))) << path.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(QFileInfo(path).path()).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u) << "runtime directory open to others";
}

// Without XDG_RUNTIME_DIR the socket goes into a folder of the user's own in TMPDIR; when
// someone else holds that place, there is no socket: the program neither listens there nor
// sends its files there.
TEST(SingleInstance, WithoutRuntimeFolderTheSocketIsPrivateOrNone) {
    QTemporaryDir tmp;
    ::chmod(QFile::encodeName(tmp.path()).constData(), 01777);
    const QByteArray tmpPath = QFile::encodeName(tmp.path());
    const ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    const ScopedEnv tmpDir("TMPDIR", &tmpPath);
    const QString own = tmp.filePath(QStringLiteral("vektrum-%1").arg(::getuid()));

    ASSERT_TRUE(QDir().mkdir(own));
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 4242, 4242), 0);  // another user's
    } else {
        ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0777), 0);  // open to everyone
    }
    EXPECT_EQ(SingleInstance::DefaultSocketPath(), QString());
    {
        // A squatter listening in the hostile folder hears nothing.
        const int squatter = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray where = QFile::encodeName(own + QStringLiteral("/vektrum-%1.sock").arg(::getuid()));
        std::memcpy(addr.sun_path, where.constData(), std::size_t(where.size()));
        ASSERT_EQ(::bind(squatter, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(::listen(squatter, 8), 0);
        SingleInstance later;
        EXPECT_FALSE(later.Listen());
        EXPECT_FALSE(later.Send({"open", tmp.filePath("secret-part.tnc"), {}}, 300));
        EXPECT_LT(::accept(squatter, nullptr, nullptr), 0) << "a start connected to the squatter";
        ::close(squatter);
    }
    ASSERT_TRUE(QDir(own).removeRecursively());
    const QString path = SingleInstance::DefaultSocketPath();
    EXPECT_EQ(QFileInfo(path).path(), own);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    RunningInstance first(path);
    EXPECT_TRUE(first.listening());
    EXPECT_TRUE(SingleInstance().Send({"open", tmp.filePath("p.tnc"), {}}));
    EXPECT_EQ(first.Received(1).size(), 1u);
}

// Both ends look at the other's user id before trusting it; a start does not even name its
// file to a listener of another user.
TEST(SingleInstance, PeersOfAnotherUserAreRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("v.sock");
    uid_t seenByRunning = 0;
    RunningInstance strict(path, [&](SingleInstance& s) {
        s.SetPeerCheck([&](uid_t peer) {
            seenByRunning = peer;
            return false;  // as if the later start ran as someone else
        });
    });
    ASSERT_TRUE(strict.listening());
    EXPECT_FALSE(SingleInstance(path).Send({"open", dir.filePath("a.tnc"), {}}, 1000));
    EXPECT_EQ(seenByRunning, ::getuid());
    EXPECT_TRUE(strict.Received(1, 300).empty());

    QTemporaryDir other;
    const QString otherPath = other.filePath("v.sock");
    RunningInstance running(otherPath);
    ASSERT_TRUE(running.listening());
    SingleInstance later(otherPath);
    later.SetPeerCheck([](uid_t) { return false; });  // as if another user listened there
    EXPECT_FALSE(later.Send({"open", dir.filePath("secret-part.tnc"), {}}, 1000));
    EXPECT_TRUE(running.Received(1, 300).empty()) << "the file's name went to an untrusted listener";
}

// Idle connections are few at a time and do not stay: a later start is still handed over.
TEST(SingleInstance, IdleConnectionsDoNotStopLaterStarts) {
    QTemporaryDir dir;
    const QString path = dir.filePath("v.sock");
    RunningInstance first(path, [](SingleInstance& s) {
        s.SetIdleTimeout(300);
        s.SetMaxConnections(8);
    });
    ASSERT_TRUE(first.listening());
    std::vector<int> idle;
    for (int i = 0; i < 1200; ++i) idle.push_back(Connect(path));
    EXPECT_TRUE(SingleInstance(path).Send({"open", dir.filePath("after-idle.tnc"), {}}));
    EXPECT_LE(first.ConnectionCount(), 8);
    EXPECT_TRUE(first.IsListening());
    EXPECT_TRUE(QFileInfo::exists(path));
    // One that starts a request and stops is dropped after the idle time.
    const int slow = Connect(path);
    ASSERT_EQ(::write(slow, "\0\0", 2), 2);
    EXPECT_TRUE(ClosedWithin(slow, 5000));
    for (int fd : idle) ::close(fd);
    ::close(slow);
    EXPECT_TRUE(SingleInstance(path).Send({"open", dir.filePath("later.tnc"), {}}));
    const auto got = first.Received(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].file, dir.filePath("after-idle.tnc"));
    EXPECT_EQ(got[1].file, dir.filePath("later.tnc"));
}

// A listener that fails to accept (here: no descriptor left for the new connection) closes;
// it is made again, and later starts are handed over.
TEST(SingleInstance, ListenerLostToAFailedAcceptIsMadeAgain) {
    QTemporaryDir dir;
    const QString path = dir.filePath("v.sock");
    RunningInstance first(path);
    ASSERT_TRUE(first.listening());
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    bool lost = false;
    {
        int highest = 0;
        for (const QString& name :
             QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
            highest = std::max(highest, name.toInt());
        const rlimit tight{rlim_t(highest + 1), old.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
        std::vector<int> fillers;  // every free number below the limit taken
        for (int fd; (fd = ::dup(client)) >= 0;) fillers.push_back(fd);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(path);
        std::memcpy(addr.sun_path, p.constData(), std::size_t(p.size()));
        ::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        for (int i = 0; i < 100 && !lost; ++i) {
            QThread::msleep(10);
            lost = !first.IsListening();
        }
        for (int fd : fillers) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &old);
    }
    EXPECT_TRUE(lost) << "the accept did not fail";
    ::close(client);
    bool handed = false;
    for (int i = 0; i < 40 && !handed; ++i) {
        handed = SingleInstance(path).Send({"open", dir.filePath("after.tnc"), {}}, 200);
        if (!handed) QThread::msleep(100);
    }
    EXPECT_TRUE(handed);
    EXPECT_TRUE(first.IsListening());
}

}  // namespace
}  // namespace vektrum::shell
