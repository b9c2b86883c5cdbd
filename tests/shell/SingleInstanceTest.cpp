#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <cstring>
#include <functional>

#include "ModalCatcher.h"
#include "shell/SingleInstance.h"
#include "shell/StartAccount.h"
#include "shell/ZtApplication.h"

using namespace Qt::StringLiterals;

namespace {

QString UniqueName() {
    return QStringLiteral("ZtTest_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// Each test gets a runtime folder of its own, so no other terminal on the machine takes part;
// the environment is given back afterwards.
class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        savedHome_ = qgetenv("HOME");
        ::chmod(QFile::encodeName(runtime_.path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    }
    void TearDown() override {
        Restore("XDG_RUNTIME_DIR", savedRuntime_);
        Restore("HOME", savedHome_);
    }
    static void Restore(const char* name, const QByteArray& value) {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    QString Folder() const { return runtime_.path() + u"/zentaro"_s; }

    QTemporaryDir runtime_;
    QByteArray savedRuntime_, savedHome_;
};

TEST_F(SingleInstanceTest, SecondStartActivatesTheFirst) {
    const QString name = UniqueName();
    TSingleInstance first(name);
    ASSERT_EQ(first.TryBecomePrimary(), TSingleInstance::TRole::Primary);
    EXPECT_TRUE(first.SocketPath().startsWith(Folder() + u"/"_s));
    EXPECT_EQ(QFileInfo(Folder()).permissions() & 0x0077, 0);  // group and others: nothing
    QSignalSpy activated(&first, &TSingleInstance::activateRequested);
    QSignalSpy copied(&first, &TSingleInstance::copyDataReceived);

    TSingleInstance second(name);
    EXPECT_EQ(second.TryBecomePrimary(), TSingleInstance::TRole::Secondary);
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return activated.count() == 1; }));

    // Only "activate" and a 1128 message with a short security text do anything; each
    // connection carries one message.
    const QByteArray ignored[] = {
        "garbage\n",
        "1129 600000\n",
        "1128\n",
        "1128 \n",
        "1128 " + QByteArray(TSingleInstance::kMaxCopyText + 1, '6') + "\n",
        "1128 60\x01"
        "0000\n",
        "activate\nactivate\n1128 600000\n",  // only the first line of a connection counts
        QByteArray(4096, 'x'),                // never ends its line
    };
    for (const QByteArray& m : ignored) ASSERT_TRUE(second.SendToPrimary(m)) << m.constData();
    ASSERT_TRUE(second.SendToPrimary("1128 " + QByteArray(TSingleInstance::kMaxCopyText, '6')));
    ASSERT_TRUE(second.SendToPrimary("1128 600000\n"));
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return copied.count() == 2; }));
    EXPECT_EQ(copied.at(0).at(0).toInt(), 1128);
    EXPECT_EQ(copied.at(0).at(1).toString(), QString(TSingleInstance::kMaxCopyText, u'6'));
    EXPECT_EQ(copied.at(1).at(1).toString(), QStringLiteral("600000"));
    EXPECT_EQ(activated.count(), 2);
}

TEST_F(SingleInstanceTest, LockIsFreedWithTheFirst) {
    const QString name = UniqueName();
    {
        TSingleInstance first(name);
        ASSERT_EQ(first.TryBecomePrimary(), TSingleInstance::TRole::Primary);
    }
    TSingleInstance again(name);
    EXPECT_EQ(again.TryBecomePrimary(), TSingleInstance::TRole::Primary);
}

// A folder someone else could enter, or a link to one, is refused with a message naming it.
TEST_F(SingleInstanceTest, FolderThatIsNotPrivateIsRefused) {
    struct TCase {
        const char* what;
        std::function<void(const QString& folder)> make;
    };
    QTemporaryDir elsewhere;
    const TCase cases[] = {
        {"readable by others",
         [](const QString& f) {
             ASSERT_TRUE(QDir().mkdir(f));
             ::chmod(QFile::encodeName(f).constData(), 0755);
         }},
        {"writable by the group",
         [](const QString& f) {
             ASSERT_TRUE(QDir().mkdir(f));
             ::chmod(QFile::encodeName(f).constData(), 0770);
         }},
        {"a link to a private folder",
         [&](const QString& f) {
             ::chmod(QFile::encodeName(elsewhere.path()).constData(), 0700);
             ASSERT_TRUE(QFile::link(elsewhere.path(), f));
         }},
        {"a file",
         [](const QString& f) {
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(Folder());
        QDir(Folder()).removeRecursively();
        c.make(Folder());
        TSingleInstance guard(UniqueName());
        EXPECT_EQ(guard.TryBecomePrimary(), TSingleInstance::TRole::Refused);
        EXPECT_TRUE(guard.Error().contains(Folder())) << guard.Error().toStdString();
        EXPECT_FALSE(guard.SendToPrimary("activate\n"));
    }
}

// Without a runtime folder the guard uses one in the home folder, never a shared one.
TEST_F(SingleInstanceTest, WithoutRuntimeFolderTheHomeFolderIsUsed) {
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("HOME", QFile::encodeName(runtime_.path()));
    TSingleInstance guard(UniqueName());
    ASSERT_EQ(guard.TryBecomePrimary(), TSingleInstance::TRole::Primary);
    EXPECT_TRUE(guard.SocketPath().startsWith(runtime_.path() + u"/.cache/zentaro/zentaro/"_s))
        << guard.SocketPath().toStdString();

    qunsetenv("HOME");
    TSingleInstance homeless(UniqueName());
    EXPECT_EQ(homeless.TryBecomePrimary(), TSingleInstance::TRole::Refused);
    EXPECT_FALSE(homeless.Error().isEmpty());
}

// A peer of another user is dropped before it is read, even when it reaches the socket.
TEST_F(SingleInstanceTest, PeerOfAnotherUserIsDropped) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    const QString name = UniqueName();
    TSingleInstance first(name);
    ASSERT_EQ(first.TryBecomePrimary(), TSingleInstance::TRole::Primary);
    QSignalSpy activated(&first, &TSingleInstance::activateRequested);
    QSignalSpy copied(&first, &TSingleInstance::copyDataReceived);

    const QByteArray path = QFile::encodeName(first.SocketPath());
    const pid_t child = ::fork();
    if (child == 0) {
        // Another user as far as the socket's credentials go; the file-system identity stays
        // root so that the private folder can still be passed.
        if (::seteuid(65534) != 0) ::_exit(2);
        ::setfsuid(0);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(3);
        const char message[] = "1128 600001\n";
        if (::write(fd, message, sizeof message - 1) != sizeof message - 1) ::_exit(4);
        char c;
        // Waits for the other side to close, so the message was there to be read.
        while (::read(fd, &c, 1) > 0) {
        }
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_TRUE(
        TModalCatcher::WaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // A message of this user's own, sent after, is the only one that arrives.
    TSingleInstance second(name);
    ASSERT_TRUE(second.SendToPrimary("1128 600000\n"));
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return copied.count() >= 1; }));
    EXPECT_EQ(copied.count(), 1);
    EXPECT_EQ(copied.at(0).at(1).toString(), QStringLiteral("600000"));
    EXPECT_EQ(activated.count(), 0);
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

// The start account handed over on a descriptor or in a private file, never on the command
// line; a file anyone else could read or plant is not used.
TEST(StartParametersTest, AccountHandedOverWithoutTheCommandLine) {
    const QString account = u"account:张三:d308c356689ee8b4a99eaea2ed524dd1"_s;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const QByteArray bytes = account.toUtf8() + "\n";
    ASSERT_EQ(::write(fds[1], bytes.constData(), bytes.size()), bytes.size());
    ::close(fds[1]);
    auto p = ParseStartParameters(
        {u"zentaro"_s, u"ZtStart"_s, u"--account-fd"_s, QString::number(fds[0])});
    QString error;
    ASSERT_TRUE(TakeHandedAccount(&p, &error)) << error.toStdString();
    EXPECT_EQ(p.startAccount, account);
    EXPECT_EQ(::fcntl(fds[0], F_GETFD), -1);  // closed once read

    QTemporaryDir dir;
    const QString path = dir.filePath(u"account"_s);
    struct TCase {
        const char* what;
        std::function<void()> make;
        bool taken;
        bool removed;
    };
    const auto writeFile = [&](QFile::Permissions perms) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(account.toUtf8());
        f.close();
        f.setPermissions(perms);
    };
    const TCase cases[] = {
        {"private", [&] { writeFile(QFile::ReadOwner | QFile::WriteOwner); }, true, true},
        {"readable by others",
         [&] { writeFile(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther); }, false, false},
        {"a link to a private file",
         [&] {
             const QString target = dir.filePath(u"target"_s);
             QFile::remove(target);
             QFile f(target);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(account.toUtf8());
             f.close();
             f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
             ASSERT_TRUE(QFile::link(target, path));
         },
         false, false},
        {"missing", [] {}, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        c.make();
        auto q = ParseStartParameters({u"zentaro"_s, u"ZtStart"_s, u"--account-file"_s, path});
        QString fileError;
        EXPECT_EQ(TakeHandedAccount(&q, &fileError), c.taken) << fileError.toStdString();
        EXPECT_EQ(q.startAccount, c.taken ? account : QString());
        EXPECT_EQ(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink(), c.removed);
    }
}

// The older form still starts the account, and the digest no longer shows in the process's
// command line once read.
TEST(StartParametersTest, DigestIsBlankedInTheCommandLine) {
    char program[] = "zentaro";
    char start[] = "ZtStart";
    char given[] = "account:trader01:d308c356";
    char colons[] = "account:a:b:c";
    char nameOnly[] = "account:trader01";
    char* argv[] = {program, start, given, colons, nameOnly, nullptr};
    HideStartAccount(5, argv);
    EXPECT_STREQ(given, "account:trader01:********");
    EXPECT_STREQ(colons, "account:a:***");
    EXPECT_STREQ(nameOnly, "account:trader01");
    EXPECT_STREQ(start, "ZtStart");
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
            return !QDir(runtime.path() + u"/zentaro"_qs)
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
