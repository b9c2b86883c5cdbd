#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QUuid>
#include <gtest/gtest.h>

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
    p.start(QStringLiteral(ZT_TERMINAL_PATH), {QStringLiteral("--home"), QStringLiteral("/nonexistent")});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}

}  // namespace
