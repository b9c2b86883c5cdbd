/*
 * Keeps one process-wide program folder: Resolve picks the arguments, then ZENTARO_HOME, then the
 * executable's folder, and Set stores the result as an absolute path for Path, File and
 * LoadPicture to read. Until Set runs the stored path is empty.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString& FolderPath() {
    static QString path;
    return path;
}

}  // namespace

QString TProgramFolder::Resolve(const QStringList& arguments) {
    QString chosen;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == u"--home"_s && i + 1 < arguments.size()) {
            chosen = arguments[i + 1];
            break;
        }
        if (a.startsWith(u"--home="_s)) {
            // Seven characters skip "--home=", so "--home=/opt/z" gives "/opt/z"; an empty value
            // falls through to the environment.
            chosen = a.mid(7);
            break;
        }
    }
    if (chosen.isEmpty()) chosen = qEnvironmentVariable("ZENTARO_HOME");
    if (chosen.isEmpty()) chosen = QCoreApplication::applicationDirPath();
    return QDir(chosen).absolutePath();
}

void TProgramFolder::Set(const QString& path) {
    FolderPath() = QDir(path).absolutePath();
}

const QString& TProgramFolder::Path() {
    return FolderPath();
}

QString TProgramFolder::File(const QString& relative) {
    return QDir(FolderPath()).filePath(relative);
}

QPixmap LoadPicture(const QString& relative) {
    QPixmap pixmap;
    pixmap.load(TProgramFolder::File(relative));
    return pixmap;
}
