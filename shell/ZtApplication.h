// The process entry of the terminal: the start parameters, the single-instance guard, and
// the global services, created in order and freed in reverse: the data service's host, the
// keyboard wizard's command list, the data service, the main window.
//
// Main thread.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class TCommandManager;
class TCredentialStore;
class TDataService;
class TMainFrm;
class TQtServiceHost;
class TSignalWatcher;
class TViewFactory;

struct TStartParameters {
    bool regularStart = false;  // "ZtStart" was given
    QString startAccount;       // "account:name:digest", or empty
};
// Reads the parameters as the program gets them (the first is the program itself).
TStartParameters ParseStartParameters(const QStringList& arguments);

class TZtApplication {
  public:
    TZtApplication();
    ~TZtApplication();
    TZtApplication(const TZtApplication&) = delete;
    TZtApplication& operator=(const TZtApplication&) = delete;

    // Creates the services and the main window for the program folder already set, with
    // the views `views` can make (it must outlive this object). On failure returns false
    // with a message for the user.
    bool Start(const TStartParameters& parameters, const TViewFactory& views, QString* error);

    TMainFrm* MainForm() const { return main_.get(); }
    TDataService* DataService() const { return ds_.get(); }

  private:
    std::unique_ptr<TQtServiceHost> host_;
    std::unique_ptr<TCredentialStore> credentials_;
    std::unique_ptr<TCommandManager> commands_;
    std::unique_ptr<TDataService> ds_;
    std::unique_ptr<TMainFrm> main_;
};

// Everything main() does, with the views the program is built with; returns the process's
// exit code.
int RunTerminal(int argc, char** argv, const TViewFactory& views);
