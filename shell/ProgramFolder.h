// The program folder: where the configuration documents, cached market files, pictures and
// user data live. By default the folder of the executable; `--home DIR` or ZENTARO_HOME
// points the terminal at another one, so several installations can share one build.
//
// Set once at start, before any window is created; read on the main thread.
#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

class TProgramFolder {
  public:
    // Picks the folder from the arguments ("--home DIR" or "--home=DIR"), then the
    // environment, then the executable's folder. Returns the absolute path chosen.
    static QString Resolve(const QStringList& arguments);
    static void Set(const QString& path);
    static const QString& Path();
    // Absolute path of a file given relative to the folder ("Img/KBWiz.jpg").
    static QString File(const QString& relative);
};

// A picture of the program folder; a null pixmap when the file is missing or unreadable.
QPixmap LoadPicture(const QString& relative);
