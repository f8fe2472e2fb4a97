// The running instance and a later start, as two objects in one process: the running one
// listens in a thread of its own so that the later start's blocking hand-over can be answered.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

#include "gui/shell/single_instance_qt.h"

namespace vektrum::shell {
namespace {

class RunningInstance {
public:
    explicit RunningInstance(const QString& path) : instance_(path) {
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
    // Waits a little for requests to arrive; returns those received.
    std::vector<InstanceRequest> Received(size_t atLeast) {
        for (int i = 0; i < 200; ++i) {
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

TEST(SingleInstance, DefaultSocketIsPerUserInTheRuntimeDirectory) {
    const QString path = SingleInstance::DefaultSocketPath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/vektrum-%1.sock").arg(::getuid()))) << path.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "runtime directory open to others";
}

}  // namespace
}  // namespace vektrum::shell
