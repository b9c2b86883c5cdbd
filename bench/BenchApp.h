// The one Qt application of a benchmark program, made on first use, offscreen. The
// benchmarks' fixtures are function statics destroyed at exit, and every widget must go
// while the application and Qt's own statics still exist. Statics are destroyed in the
// reverse order of their making, and every fixture calls this first: the application and
// the statics a widget's teardown reads (the current GL context's per-thread slot) are
// made before any fixture is complete, so they outlive them all.
#pragma once

#include <QApplication>
#include <QOpenGLContext>

inline QApplication& BenchApp() {
    static int argc = 1;
    static char name[] = "zt_bench";
    static char* argv[] = {name, nullptr};
    static QApplication app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return QApplication(argc, argv);
    }();
    static const bool touched = [] {
        (void)QOpenGLContext::currentContext();
        return true;
    }();
    (void)touched;
    return app;
}
