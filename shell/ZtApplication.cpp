/*
 * Starts the terminal. It parses the command line, takes a start account handed over through a
 * descriptor or a file, and runs the start sequence in RunTerminal. That sequence checks the
 * launcher's start parameter, sets the program folder, arms termination handling, claims the
 * single instance and installs the theme. It then lets TZtApplication build the host, credentials,
 * command manager, data service and main window in that order, and shows the window before the
 * event loop runs.
 */
#include "ZtApplication.h"

#include <QApplication>
#include <cstdio>

#include "CredentialStore.h"
#include "Main.h"
#include "ProgramFolder.h"
#include "QtServiceHost.h"
#include "SignalWatcher.h"
#include "SingleInstance.h"
#include "StartAccount.h"
#include "StartTrace.h"
#include "ZtTheme.h"
#include "ZtoHintDialogFrm.h"
#include "core/DataService.h"
#include "core/KBWizard.h"

using namespace Qt::StringLiterals;

TStartParameters ParseStartParameters(const QStringList& arguments) {
    TStartParameters p;
    // Index 0 is the program path; an argument that takes a value consumes the next one by
    // advancing i.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const bool hasNext = i + 1 < arguments.size();
        if (a == u"ZtStart"_s) {
            p.regularStart = true;
        } else if (a.size() >= 9 && a.startsWith(u"account"_s)) {
            p.startAccount = a;
        } else if (a == u"--account-fd"_s && hasNext) {
            bool ok = false;
            const int fd = arguments[++i].toInt(&ok);
            // A non-numeric or negative descriptor leaves -1, which means no descriptor.
            p.accountFd = ok && fd >= 0 ? fd : -1;
        } else if (a == u"--account-file"_s && hasNext) {
            p.accountFile = arguments[++i];
        }
    }
    return p;
}

bool TakeHandedAccount(TStartParameters* parameters, QString* error) {
    QString text;
    // A descriptor wins over a file; with neither, the parameters stay as parsed and the call
    // succeeds.
    if (parameters->accountFd >= 0) {
        text = ReadAccountFromDescriptor(parameters->accountFd, error);
    } else if (!parameters->accountFile.isEmpty()) {
        text = ReadAccountFromFile(parameters->accountFile, error);
    } else {
        return true;
    }
    // The readers report failure through `error`, so a non-empty error means nothing usable was
    // read.
    if (!error->isEmpty()) return false;
    if (text.size() < 9 || !text.startsWith(u"account"_s)) {
        *error = u"交给程序的启动账号不是 account:用户名:密码摘要 的形式"_s;
        return false;
    }
    // This replaces any account given directly on the command line.
    parameters->startAccount = text;
    return true;
}

TZtApplication::TZtApplication() = default;

TZtApplication::~TZtApplication() {
    // Reverse order of creation: the window (and its login window) first; then the data
    // service, which saves its documents and disconnects; then what it used.
    main_.reset();
    ds_.reset();
    commands_.reset();
    credentials_.reset();
    host_.reset();
}

bool TZtApplication::Start(const TStartParameters& parameters, const TViewFactory& views,
                           QString* error) {
    host_ = std::make_unique<TQtServiceHost>();
    credentials_ = std::make_unique<TCredentialStore>();
    commands_ = std::make_unique<TCommandManager>();
    TDataServiceOptions options;
    // The data service receives raw pointers to the host and the command manager, which is why the
    // destructor frees it before them.
    options.programDir = TProgramFolder::Path().toStdString();
    options.host = host_.get();
    options.commands = commands_.get();
    options.trace = [](std::string_view text) {
        std::fprintf(stderr, "zentaro: %.*s\n", static_cast<int>(text.size()), text.data());
    };
    const TStatus s = TDataService::Create(std::move(options), &ds_);
    if (!s.ok()) {
        *error = QString::fromStdString(s.message());
        return false;
    }
    // A network fault is only printed; the program still starts and shows its window.
    if (!ds_->NetStatus().ok()) {
        std::fprintf(stderr, "zentaro: %s\n", ds_->NetStatus().ToString().c_str());
    }
    ds_->mBeforeInit();
    main_ = std::make_unique<TMainFrm>(*ds_, *host_, *credentials_, *commands_, views,
                                       parameters.startAccount);
    return true;
}

int RunTerminal(int argc, char** argv, const TViewFactory& views) {
    TraceStart("main");
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Zentaro"_s);
    QApplication::setOrganizationName(u"Zentaro"_s);
    // Closing the last window does not end the event loop; it ends only when something quits it,
    // as the termination handler below does.
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QApplication::arguments();
    TStartParameters parameters = ParseStartParameters(arguments);
    // Read, the digest leaves the command line that other users see in the process list.
    HideStartAccount(argc, argv);
    QString accountError;
    if (!TakeHandedAccount(&parameters, &accountError)) {
        // A failed hand-over is only printed; startup continues with whatever account the command
        // line gave.
        std::fprintf(stderr, "zentaro: %s\n", accountError.toLocal8Bit().constData());
    }
    if (!parameters.regularStart) {
        // Started without the start parameter (not through the launcher): no window.
        std::fprintf(stderr, "zentaro: start with the parameter ZtStart (scripts/run does)\n");
        return 0;
    }
    // The folder is set before any service reads files from the program folder.
    TProgramFolder::Set(TProgramFolder::Resolve(arguments));
    // Taken from the start, so that a termination request at any point ends the program
    // through its orderly path once the event loop runs.
    TSignalWatcher signals_;
    TZtApplication services;
    QObject::connect(&signals_, &TSignalWatcher::terminationRequested, &app, [&services] {
        // Before the main window exists, a termination request just quits the event loop.
        if (TMainFrm* main = services.MainForm()) {
            main->mCloseNow();
        } else {
            QApplication::quit();
        }
    });

    TSingleInstance guard(u"Zentaro_1024"_s);
    switch (guard.TryBecomePrimary()) {
        case TSingleInstance::TRole::Primary:
            break;
        // Another instance is already primary, so this one ends quietly with status 0.
        case TSingleInstance::TRole::Secondary:
            return 0;
        case TSingleInstance::TRole::Refused:
            std::fprintf(stderr, "zentaro: %s\n", guard.Error().toLocal8Bit().constData());
            mShowMessage(nullptr, guard.Error(), u"提示"_s);
            return 1;
    }

    // The theme is installed before Start, which builds the main window.
    TZtTheme::Install();
    QString error;
    if (!services.Start(parameters, views, &error)) {
        mShowMessage(nullptr, error, u"提示"_s);
        return 1;
    }
    TMainFrm* main = services.MainForm();
    // These are connected only after Start, because the main window is the receiving object.
    QObject::connect(&guard, &TSingleInstance::activateRequested, main,
                     &TMainFrm::mActivateFromOtherInstance);
    QObject::connect(&guard, &TSingleInstance::copyDataReceived, main, &TMainFrm::mCopyData);
    main->show();
    TraceStart("main-window-shown");
    return QApplication::exec();
}
