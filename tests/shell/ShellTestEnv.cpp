/*
 * Builds what the shell tests run against. Each test gets a temporary copy of the build's program
 * folder with the server port rewritten in config.xml. TTestServer starts the server as a child
 * process with cheap test settings and polls it until it listens, and TSilentServer is a listener
 * that never answers. TTerminal sets the global program folder before creating the data service
 * and main window, and restores it when it is destroyed.
 */
#include "ShellTestEnv.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include "ModalCatcher.h"
#include "shell/ImageButton.h"
#include "shell/ProgramFolder.h"

using namespace Qt::StringLiterals;

namespace {

// Creates the target and recurses into subfolders. QFile::copy does not overwrite an existing
// file, and copy failures are ignored.
void CopyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QDir src(from);
    for (const QFileInfo& fi : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (fi.isDir()) {
            CopyTree(fi.filePath(), QDir(to).filePath(fi.fileName()));
        } else {
            QFile::copy(fi.filePath(), QDir(to).filePath(fi.fileName()));
        }
    }
}

}  // namespace

// Copies the listed files and folders, then rewrites the literal text port="7709" in config.xml to
// the given port, so 40123 becomes port="40123". If the build's config spells the port any other
// way, the replace changes nothing.
TTestProgramFolder::TTestProgramFolder(quint16 port) {
    const QDir build(QStringLiteral(ZT_PROGRAM_DIR));
    for (const QString& f : {u"custom.xml"_s, u"libNetDLL.so"_s}) {
        QFile::copy(build.filePath(f), dir_.filePath(f));
    }
    for (const QString& d :
         {u"CFG"_s, u"Img"_s, u"TopButton"_s, u"Web"_s, u"CD"_s, u"Finance"_s, u"Info"_s}) {
        CopyTree(build.filePath(d), dir_.filePath(d));
    }
    QFile in(build.filePath(u"config.xml"_s));
    in.open(QIODevice::ReadOnly);
    QByteArray config = in.readAll();
    config.replace("port=\"7709\"", "port=\"" + QByteArray::number(port) + "\"");
    QFile out(dir_.filePath(u"config.xml"_s));
    out.open(QIODevice::WriteOnly);
    out.write(config);
}

// A missing or unreadable file yields an empty array, which looks the same as an empty file.
QByteArray TTestProgramFolder::Read(const QString& relative) const {
    QFile f(File(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool TTestServer::Available() const {
#ifdef ZT_SERVER_PATH
    return true;
#else
    return false;
#endif
}

TTestServer::~TTestServer() {
    Stop();
}

// Stop comes first so that a second Start replaces the running process. data_ is created only
// once, so a restarted server sees the data folder of the earlier run.
bool TTestServer::Start(quint16 port) {
#ifdef ZT_SERVER_PATH
    Stop();
    if (!data_) data_ = std::make_unique<QTemporaryDir>();
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    // Password hashing at its production cost, and a market of several thousand
    // securities with years of history, would make every test in a sanitizer build take
    // long; a small market with a short history and cheap hashing serve the same flows.
    // The clock is a fixed mid-morning at real speed: the default follows the wall clock,
    // and a test run during the call auction or the lunch break would see no trades.
    process_->start(QStringLiteral(ZT_SERVER_PATH),
                    {u"--port"_s, QString::number(port), u"--data"_s, data_->path(),
                     u"--kdf-iterations"_s, u"1000"_s, u"--universe"_s, u"100"_s,
                     u"--history-start"_s, u"20261101"_s, u"--clock"_s, clock_});
    if (!process_->waitForStarted(10000)) return false;
    // With a fixed port, readiness means accepting a connection. The loop tries about every 300 ms
    // (a 200 ms connect wait plus a 100 ms sleep) for up to 60 s, and gives up early if the
    // process exits.
    if (port != 0) {
        // A fixed port: the server is up once it accepts.
        QDeadlineTimer until(60000);
        while (!until.hasExpired() && process_->state() == QProcess::Running) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            if (probe.waitForConnected(200)) {
                port_ = port;
                return true;
            }
            QThread::msleep(100);
        }
        return false;
    }
    // With port 0, the server reports the port it chose as the first line on standard output. The
    // loop reads until a newline appears and fails if the process ends or 60 s pass.
    QByteArray line;
    QDeadlineTimer deadline(60000);
    while (!line.contains('\n') && !deadline.hasExpired()) {
        process_->waitForReadyRead(100);
        line += process_->readAllStandardOutput();
        if (process_->state() != QProcess::Running) return false;
    }
    bool ok = false;
    // The text before the first newline is trimmed and parsed, so "40123\n" gives 40123.
    // Non-numeric text leaves ok false, and 0 also counts as failure.
    port_ = static_cast<quint16>(line.left(line.indexOf('\n')).trimmed().toUInt(&ok));
    return ok && port_ != 0;
#else
    Q_UNUSED(port);
    return false;
#endif
}

// Runs the same server binary a second time in --ctl mode against the running server's data folder
// and returns its standard output. The result is empty if no server was started or the command
// does not finish within 10 s.
QByteArray TTestServer::Control(const QString& command) const {
#ifdef ZT_SERVER_PATH
    if (!process_ || !data_) return {};
    QProcess ctl;
    ctl.start(QStringLiteral(ZT_SERVER_PATH), {u"--data"_s, data_->path(), u"--ctl"_s, command});
    if (!ctl.waitForFinished(10000)) return {};
    return ctl.readAllStandardOutput();
#else
    Q_UNUSED(command);
    return {};
#endif
}

// Asks the process to terminate, kills it after 10 s, then waits 5 s more. data_ and port_ are
// kept, so the next Start reuses the data folder.
void TTestServer::Stop() {
    if (!process_) return;
    process_->terminate();
    if (!process_->waitForFinished(10000)) process_->kill();
    process_->waitForFinished(5000);
    process_.reset();
}

// Port 0 picks a free port. Each accepted socket is parented to the server, so it stays open
// without ever being read and is deleted along with the server.
TSilentServer::TSilentServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        while (QTcpSocket* s = server_.nextPendingConnection()) s->setParent(&server_);
    });
}

// The port is free when this returns, but nothing holds it, so another process could take it
// before it is used.
quint16 UnusedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// folder_ is built from the port in the initializer, and the global program folder is set before
// the data service is created, so the service reads the rewritten config.xml. If Create fails, the
// constructor returns with main_ null, so status() must be checked before Login() or Main().
TTerminal::TTerminal(quint16 port, const QString& startAccount, const TViewFactory* views)
    : folder_(port) {
    TProgramFolder::Set(folder_.Path());
    TDataServiceOptions o;
    o.programDir = folder_.Path().toStdString();
    o.host = &host_;
    o.commands = &commands_;
    status_ = TDataService::Create(std::move(o), &ds_);
    if (!status_.ok()) return;
    ds_->mBeforeInit();
    main_ = std::make_unique<TMainFrm>(*ds_, host_, credentials_, commands_,
                                       views ? *views : noViews_, startAccount);
    // Short limits keep the time-out and countdown tests quick.
    Login()->SetLimits({1500, 1500, 2});
}

// The main window is destroyed before the data service it references. The global program folder is
// then reset to the build folder for later tests.
TTerminal::~TTerminal() {
    main_.reset();
    ds_.reset();
    TProgramFolder::Set(QStringLiteral(ZT_PROGRAM_DIR));
}

void TTerminal::ShowLogin() {
    Login()->show();
    Login()->mPrepareShow();
}

bool TTerminal::Idle() const {
    return !(ds_->miStatus() & dsbit::kLoggingIn) && Login()->edtID()->isEnabled() &&
           !Login()->ConnectTimer.isActive() && !Login()->LoginTimer.isActive();
}

// The start-up's init timer is stopped after show and again after setGeometry, so the start-up
// sequence and its login window do not run. The method then waits until the window is exposed and
// active.
bool TTerminal::ShowMain() {
    main_->show();
    main_->Startup().InitTimer.stop();
    main_->setGeometry(0, 0, 800, 600);
    main_->Startup().InitTimer.stop();
    if (!QTest::qWaitForWindowExposed(main_.get())) return false;
    main_->activateWindow();
    return QTest::qWaitForWindowActive(main_.get());
}

bool TTerminal::StartAsGuest() {
    ShowLogin();
    // Emitting clicked skips mouse delivery; the wait ends when start-up stops initialising, or
    // fails after 60 s.
    emit Login()->imgGuest()->clicked();
    return TModalCatcher::WaitFor([this] { return !main_->Startup().mbIniting(); }, 60000);
}
