#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QUuid>

#include "ModalCatcher.h"
#include "shell/SingleInstance.h"
#include "shell/ZtApplication.h"

namespace {

QString UniqueName() {
    return QStringLiteral("ZtTest_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

TEST(SingleInstanceTest, SecondStartActivatesTheFirst) {
    const QString name = UniqueName();
    TSingleInstance first(name);
    ASSERT_TRUE(first.TryBecomePrimary());
    QSignalSpy activated(&first, &TSingleInstance::activateRequested);
    QSignalSpy copied(&first, &TSingleInstance::copyDataReceived);

    TSingleInstance second(name);
    EXPECT_FALSE(second.TryBecomePrimary());
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return activated.count() == 1; }));

    ASSERT_TRUE(second.SendToPrimary("1128 600000\n"));
    ASSERT_TRUE(second.SendToPrimary("garbage\n"));
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return copied.count() == 1; }));
    EXPECT_EQ(copied.at(0).at(0).toInt(), 1128);
    EXPECT_EQ(copied.at(0).at(1).toString(), QStringLiteral("600000"));
}

TEST(SingleInstanceTest, LockIsFreedWithTheFirst) {
    const QString name = UniqueName();
    {
        TSingleInstance first(name);
        ASSERT_TRUE(first.TryBecomePrimary());
    }
    TSingleInstance again(name);
    EXPECT_TRUE(again.TryBecomePrimary());
}

TEST(StartParametersTest, StartAndAccountParameters) {
    const auto p = ParseStartParameters({QStringLiteral("zentaro"), QStringLiteral("ZtStart"),
                                         QStringLiteral("account:张三:d308c356")});
    EXPECT_TRUE(p.regularStart);
    EXPECT_EQ(p.startAccount, QStringLiteral("account:张三:d308c356"));
    // The program's own name does not count, a short "account" is ignored, and an empty
    // name ("account::") is a guest's start account.
    const auto q = ParseStartParameters({QStringLiteral("ZtStart"), QStringLiteral("account:")});
    EXPECT_FALSE(q.regularStart);
    EXPECT_TRUE(q.startAccount.isEmpty());
    EXPECT_EQ(ParseStartParameters({QStringLiteral("z"), QStringLiteral("account::")}).startAccount,
              QStringLiteral("account::"));
}

TEST(StartParametersTest, WithoutZtStartTheProgramEndsAtOnce) {
    QProcess p;
    p.start(QStringLiteral(ZT_TERMINAL_PATH),
            {QStringLiteral("--home"), QStringLiteral("/nonexistent")});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}

}  // namespace

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>

#include "ShellTestEnv.h"

namespace {

// Two real starts of the terminal over one program folder, with a runtime folder of their
// own so that no other terminal on the machine takes part.
TEST(TerminalProcessTest, SecondStartEndsAndSigtermClosesInOrder) {
    TTestProgramFolder folder(UnusedPort());
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_RUNTIME_DIR"_qs, runtime.path());
    env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    env.insert(u"ASAN_OPTIONS"_qs, u"detect_leaks=0"_qs);
    const QStringList args{u"ZtStart"_qs, u"--home"_qs, folder.Path()};
    // The code-table marks are written when the data service closes, so their file shows
    // that the program ended in order rather than being killed.
    QFile::remove(folder.File(u"CD/CodeCRCs.xml"_qs));

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(ZT_TERMINAL_PATH), args);
    ASSERT_TRUE(first.waitForStarted(10000));
    // The first start holds the guard once its socket exists.
    ASSERT_TRUE(TModalCatcher::WaitFor(
        [&] {
            return !QDir(runtime.path())
                        .entryList({u"Zentaro_1024*.lock"_qs}, QDir::Files | QDir::Hidden)
                        .isEmpty();
        },
        30000));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(ZT_TERMINAL_PATH), args);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // SIGTERM closes the window the orderly way: the documents are saved on the way out.
    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(folder.File(u"CD/CodeCRCs.xml"_qs)));
}

}  // namespace
