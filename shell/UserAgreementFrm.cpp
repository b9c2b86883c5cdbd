/*
 * Builds the fixed-size agreement dialog: a borderless dark text browser fills the centre panel
 * and shows the license page from the program folder, or a plain notice when that file cannot be
 * opened.
 */
#include "UserAgreementFrm.h"

#include <QFile>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "ProgramFolder.h"

using namespace Qt::StringLiterals;

TUserAgreementForm::TUserAgreementForm(QWidget* owner) : TZtoBaseDialogForm(owner, u"用户协议"_s) {
    setFixedSize(545, 405);
    auto* layout = new QVBoxLayout(pnlCenter());
    layout->setContentsMargins(10, 8, 10, 10);
    browser_ = new QTextBrowser(pnlCenter());
    // A local page only: links are shown, never followed.
    browser_->setOpenLinks(false);
    browser_->setStyleSheet(u"QTextBrowser{background:#101010;color:#D0D0D0;border:none}"_s);
    layout->addWidget(browser_);
    const QString path = TProgramFolder::File(u"Web/license.htm"_s);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // Relative references inside the page, such as pictures or style sheets, resolve against
        // the Web folder.
        browser_->setSearchPaths({TProgramFolder::File(u"Web"_s)});
        browser_->setHtml(QString::fromUtf8(file.readAll()));
    } else {
        browser_->setPlainText(u"用户协议文件缺失，请重新安装Zentaro。"_s);
    }
}
