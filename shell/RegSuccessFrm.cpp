/*
 * Shows a fixed 600×410 dialog painted with the login picture, or with the theme background when
 * the picture could not be loaded. It holds a centred greeting and one button that accepts the
 * dialog.
 */
#include "RegSuccessFrm.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "ProgramFolder.h"
#include "ZtTheme.h"
#include "ZtoHintDialogFrm.h"

using namespace Qt::StringLiterals;

TRegSuccessForm::TRegSuccessForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    setWindowTitle(u"注册成功"_s);
    setFixedSize(600, 410);
    mBackBmp = LoadPicture(u"Img/LoginBkg.bmp"_s);
    auto* text = new QLabel(u"恭喜你成为Zentaro的会员！"_s, this);
    text->setFont(TZtTheme::UiFont(16, true));
    QPalette pal = text->palette();
    pal.setColor(QPalette::WindowText, zttheme::kText);
    text->setPalette(pal);
    text->setAlignment(Qt::AlignCenter);
    text->setGeometry(0, 210, 600, 40);
    QPushButton* back = MakeDialogButton(u"返回登录"_s, this);
    back->setObjectName(u"btnBack"_s);
    // 225 plus half of 150 is 300, the middle of the 600-pixel width.
    back->setGeometry(225, 290, 150, 38);
    // Accepting makes exec return QDialog::Accepted to the caller.
    connect(back, &QPushButton::clicked, this, &QDialog::accept);
}

void TRegSuccessForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!mBackBmp.isNull()) {
        p.drawPixmap(0, 0, mBackBmp);
    } else {
        p.fillRect(rect(), zttheme::kBackground);
    }
}
