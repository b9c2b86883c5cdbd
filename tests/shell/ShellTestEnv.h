// What the shell's integration tests run against: a program folder of their own (a copy of
// the build's, pointed at the test's server) and a real zentaro-server child process, or a
// listener that accepts connections and never answers.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>
#include <memory>

#include "core/DataService.h"
#include "core/KBWizard.h"
#include "shell/CredentialStore.h"
#include "shell/Main.h"
#include "shell/Navigator.h"
#include "shell/NewLoginFrm.h"
#include "shell/QtServiceHost.h"
#include "shell/StartupController.h"
#include "shell/ViewFactory.h"

// A fresh program folder whose "config.xml" names 127.0.0.1:`port`.
class TTestProgramFolder {
  public:
    explicit TTestProgramFolder(quint16 port);
    QString Path() const { return dir_.path(); }
    QString File(const QString& relative) const { return dir_.filePath(relative); }
    QByteArray Read(const QString& relative) const;

  private:
    QTemporaryDir dir_;
};

// zentaro-server on a loopback port, with its own data folder.
class TTestServer {
  public:
    TTestServer() = default;
    ~TTestServer();
    // Starts on `port` (0: any free port). False when the server did not come up.
    bool Start(quint16 port = 0);
    // The server's --clock for the next Start (a replayed day; default 10:00 at real speed).
    void SetClock(const QString& clock) { clock_ = clock; }
    void Stop();
    quint16 Port() const { return port_; }
    bool Available() const;
    // Sends an operator command (zentaro-server --ctl, e.g. "advance 2") and returns the
    // reply; "" when the server is not running.
    QByteArray Control(const QString& command) const;

  private:
    std::unique_ptr<QTemporaryDir> data_;
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
    QString clock_ = QStringLiteral("replay:2026-12-10T10:00@1");
};

// Accepts connections and keeps them open without ever answering.
class TSilentServer {
  public:
    TSilentServer();
    quint16 Port() const { return server_.serverPort(); }

  private:
    QTcpServer server_;
};

// A loopback port where nothing listens.
quint16 UnusedPort();

// One terminal (data service, main window, login window) over its own program folder.
class TTerminal {
  public:
    // `views`: the views the terminal can open (none by default); must outlive it.
    explicit TTerminal(quint16 port, const QString& startAccount = QString(),
                       const TViewFactory* views = nullptr);
    ~TTerminal();
    const TStatus& status() const { return status_; }
    TNewLoginForm* Login() const { return main_->Startup().LoginForm(); }
    TMainFrm* Main() const { return main_.get(); }
    TDataService& DS() const { return *ds_; }
    TCommandManager& Commands() { return commands_; }
    const TTestProgramFolder& Folder() const { return folder_; }
    // Shows the login window as the start-up does (without a modal loop of its own).
    void ShowLogin();
    // No attempt under way and the inputs open.
    bool Idle() const;
    // Shows the main window at 800 x 600, active, without the start-up's login window;
    // false when it did not come up.
    bool ShowMain();
    // Enters as a guest and waits for the end of start-up; false when it did not finish.
    bool StartAsGuest();

  private:
    TTestProgramFolder folder_;
    TQtServiceHost host_;
    TCredentialStore credentials_;
    TCommandManager commands_;
    TViewFactory noViews_;
    TStatus status_;
    std::unique_ptr<TDataService> ds_;
    std::unique_ptr<TMainFrm> main_;
};
