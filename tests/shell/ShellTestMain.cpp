// Test entry of the Qt test programs (shell, quote lists): a QApplication on the offscreen
// platform around GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "shell/ProgramFolder.h"
#include "shell/ZtTheme.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // No desktop secret store in tests: the credential store must do without one.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TProgramFolder::Set(QStringLiteral(ZT_PROGRAM_DIR));
    TZtTheme::Install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
