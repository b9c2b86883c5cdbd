/*
 * Builds the registration dialog as five rows, each with a caption, an edit, a mark and one shared
 * space for a hint or an error, and then validates them. Leaving a non-empty edit runs Check,
 * which applies the regrules tests and marks the row through Fail or Pass. When the account,
 * mobile or e-mail passes, it is also sent to the data service, and the answer in mDispAccUsed
 * either shows the account tick or turns the row back to an error. The register button re-checks
 * the fields in order and sends the request; mDispRegister closes the dialog with OK on success.
 * The password meter refreshes on every keystroke.
 */
#include "NewRegFrm.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

#include "ImageButton.h"
#include "ProgramFolder.h"
#include "RegRules.h"
#include "UserAgreementFrm.h"
#include "ZtTheme.h"
#include "ZtoHintDialogFrm.h"
#include "core/DataService.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 540;
// Rows leave two lines under each edit for its hint or error.
constexpr int kRowTop = 164;
// The five rows sit at y 164, 224, 284, 344 and 404, and the button area starts at 464.
constexpr int kRowStep = 60;
// Edits span x 170..410. Marks, meter bars and the strength word are placed to the right of that.
constexpr int kEditLeft = 170;
constexpr int kEditWidth = 240;
const QColor kErrorColor(0xFF, 0x60, 0x50);

// Small label in the third font size, coloured through the palette's WindowText role.
QLabel* SmallLabel(const QString& text, QWidget* parent, const QColor& color) {
    auto* l = new QLabel(text, parent);
    l->setFont(TZtTheme::UiFont(TZtTheme::FontSize(3)));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

}  // namespace

TNewRegForm::TNewRegForm(QWidget* owner, TDataService& ds)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      ds_(ds),
      token_(ds.mAddListener(*this)) {
    setWindowTitle(u"注册"_s);
    setFixedSize(kWidth, kHeight);
    mBackBmp = LoadPicture(u"Img/RegBkg.bmp"_s);

    auto* close = new TImageButton(LoadPicture(u"Img/close.png"_s),
                                   LoadPicture(u"Img/closeHigh.png"_s), this);
    close->move(kWidth - 30, 10);
    // The close image rejects, so the caller's exec returns without OK.
    connect(close, &TImageButton::clicked, this, &QDialog::reject);

    BuildRow(
        fAccount, u"账号"_s,
        u"由字母或汉字开头，6-12位字母（不区分大小写）、汉字（占3位）、数字、下划线（不能出现在末尾）"_s,
        kRowTop);
    BuildRow(fPassword, u"密码"_s, u"6-16位（数字、字母），区分大小写"_s, kRowTop + kRowStep);
    BuildRow(fConfirm, u"确认密码"_s, QString(), kRowTop + 2 * kRowStep);
    BuildRow(fMobile, u"手机号码"_s,
             u"请输入11位手机号码，且以 13、14、15、18开头，以便获取正确的验证码。"_s,
             kRowTop + 3 * kRowStep);
    BuildRow(fEmail, u"安全邮箱"_s, u"建议使用常用邮箱为安全邮箱，便于找回帐号密码"_s,
             kRowTop + 4 * kRowStep);
    // Length limits: account 12, both passwords 16, mobile 11 and e-mail 36 characters.
    Edit(fAccount)->setMaxLength(12);
    Edit(fPassword)->setMaxLength(16);
    Edit(fConfirm)->setMaxLength(16);
    Edit(fMobile)->setMaxLength(11);
    Edit(fEmail)->setMaxLength(36);
    Edit(fPassword)->setEchoMode(QLineEdit::Password);
    Edit(fConfirm)->setEchoMode(QLineEdit::Password);

    // Strength meter to the right of the password.
    for (int i = 0; i < 3; ++i) {
        // Three 30×5 bars at x 438, 472 and 506, level with the password row at y 237. They stay
        // hidden until UpdateMeter rates a password above 0.
        shpPassWD_[i] = new QFrame(this);
        shpPassWD_[i]->setGeometry(kEditLeft + kEditWidth + 28 + i * 34, kRowTop + kRowStep + 13,
                                   30, 5);
        shpPassWD_[i]->setAutoFillBackground(true);
        shpPassWD_[i]->hide();
    }
    lblState_ = SmallLabel(QString(), this, zttheme::kText);
    // The strength word sits at x 542, to the right of the bars.
    lblState_->setGeometry(kEditLeft + kEditWidth + 132, kRowTop + kRowStep + 6, 30, 18);
    lblState_->hide();
    // The meter follows every change to the password text, not only leaving the field.
    connect(Edit(fPassword), &QLineEdit::textChanged, this, &TNewRegForm::UpdateMeter);

    lblRegister_ = MakeDialogButton(u"立即注册"_s, this);
    // bottom is 464, which puts the button at y 470..504 and the agreement line at 512, inside the
    // 540-pixel window.
    const int bottom = kRowTop + 5 * kRowStep;
    lblRegister_->setGeometry(kEditLeft, bottom + 6, kEditWidth, 34);
    connect(lblRegister_, &QPushButton::clicked, this, &TNewRegForm::mRegister);
    auto* agree = SmallLabel(u"点击提交注册表示同意"_s, this, zttheme::kDimText);
    agree->move(kEditLeft, bottom + 48);
    agree->adjustSize();
    auto* link = SmallLabel(u"用户协议"_s, this, QColor(0x6A, 0xA8, 0xF0));
    link->setObjectName(u"lblAgreement"_s);
    link->setCursor(Qt::PointingHandCursor);
    // Placed after the agreement text's adjusted width with a 4-pixel gap. eventFilter catches its
    // release by object name.
    link->move(kEditLeft + agree->width() + 4, bottom + 48);
    link->installEventFilter(this);
}

// Fills fields_[f] with the row's widgets. The caption is right-aligned in x 40..158, ending 12 px
// before the edit.
void TNewRegForm::BuildRow(TField f, const QString& caption, const QString& hint, int y) {
    auto* cap = new QLabel(caption, this);
    cap->setFont(TZtTheme::UiFont(TZtTheme::FontSize(1)));
    QPalette pal = cap->palette();
    pal.setColor(QPalette::WindowText, zttheme::kText);
    cap->setPalette(pal);
    cap->setGeometry(40, y, kEditLeft - 52, 30);
    cap->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    TRow& row = fields_[f];
    row.hintText = hint;
    row.edit = new QLineEdit(this);
    row.edit->setGeometry(kEditLeft, y, kEditWidth, 30);
    row.edit->setFont(TZtTheme::UiFont(TZtTheme::FontSize(1)));
    row.edit->setStyleSheet(
        u"QLineEdit{background:#161616;color:#E6E6E6;border:1px solid #505050;padding:0 6px}"
        "QLineEdit:focus{border-color:#E84B3C}"_s);
    row.edit->installEventFilter(this);
    row.mark = new QLabel(this);
    row.mark->setGeometry(kEditLeft + kEditWidth + 6, y + 7, 16, 16);
    row.mark->hide();
    row.error = SmallLabel(QString(), this, kErrorColor);
    // Hints and errors wrap onto a second line up to the window's right edge.
    const QRect below(kEditLeft, y + 31, kWidth - kEditLeft - 20, kRowStep - 32);
    // The error and the hint share one 410×28 rectangle, so Fail hides the hint and focus-in hides
    // the error; only one of them shows at a time.
    row.error->setGeometry(below);
    row.error->setWordWrap(true);
    row.error->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row.error->hide();
    row.hint = SmallLabel(hint, this, zttheme::kDimText);
    row.hint->setGeometry(below);
    row.hint->setWordWrap(true);
    row.hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row.hint->hide();
}

// Both getters trim, so the values sent for registration carry no surrounding spaces.
QString TNewRegForm::AccountText() const {
    return Edit(fAccount)->text().trimmed();
}
QString TNewRegForm::PasswordText() const {
    return Edit(fPassword)->text().trimmed();
}

// Marks the row not accepted, swaps the hint for the error text and shows the error picture. The
// focus moves only on button checks, so a check on leaving a field does not pull the user back.
void TNewRegForm::Fail(TField f, const QString& message, bool fromButton) {
    TRow& row = fields_[f];
    row.accepted = false;
    row.hint->hide();
    row.mark->setPixmap(LoadPicture(u"Img/Error.png"_s));
    row.mark->show();
    row.error->setText(message);
    row.error->show();
    if (fromButton) row.edit->setFocus();
}

// Marks the row accepted and hides the error. A tick is shown only when asked for, as it is for
// the confirm row and for a server-confirmed account.
void TNewRegForm::Pass(TField f, bool withMark) {
    TRow& row = fields_[f];
    row.accepted = true;
    row.error->hide();
    if (withMark) {
        row.mark->setPixmap(LoadPicture(u"Img/Right.png"_s));
        row.mark->show();
    } else {
        row.mark->hide();
    }
}

bool TNewRegForm::Check(TField f, bool fromButton) {
    // Checks run on the trimmed text: " abc123 " is tested as "abc123".
    const std::string text = fields_[f].edit->text().trimmed().toStdString();
    switch (f) {
        case fAccount:
            if (!regrules::IsValidAccount(text)) {
                // A bad account reuses the row's own rule hint as its error.
                Fail(f, fields_[f].hintText, fromButton);
                return false;
            }
            // The account passes without a tick; the server's answer in mDispAccUsed decides the
            // tick.
            Pass(f, false);
            // Kind 0 asks about the account, 1 the mobile and 2 the e-mail, the same kinds that
            // mDispAccUsed reads.
            ds_.mAskAccUsed(0, text);
            return true;
        case fPassword:
            switch (regrules::CheckPassword(text)) {
                case regrules::TPasswordCheck::BadLength:
                    Fail(f, u"密码长度限制在6-16之间"_s, fromButton);
                    return false;
                case regrules::TPasswordCheck::BadCharacters:
                    Fail(f, u"密码只能包括数字和字母，区分大小写"_s, fromButton);
                    return false;
                case regrules::TPasswordCheck::Ok:
                    break;
            }
            Pass(f, false);
            // A passing password also refreshes the meter.
            UpdateMeter();
            return true;
        case fConfirm:
            // An empty confirm always fails. Otherwise it is compared with the trimmed password.
            if (text.empty() || text != PasswordText().toStdString()) {
                Fail(f, u"两次输入的密码不同"_s, fromButton);
                return false;
            }
            Pass(f, true);
            return true;
        case fMobile:
            if (!regrules::IsValidMobile(text)) {
                Fail(f, u"手机号码格式填写有误"_s, fromButton);
                return false;
            }
            Pass(f, false);
            ds_.mAskAccUsed(1, text);
            return true;
        case fEmail:
            if (!regrules::IsValidEmail(text)) {
                Fail(f, u"电子邮箱格式填写有误"_s, fromButton);
                return false;
            }
            Pass(f, false);
            ds_.mAskAccUsed(2, text);
            return true;
        // kFieldCount is not a field and fails.
        case kFieldCount:
            break;
    }
    return false;
}

// Rates the untrimmed password and paints the first strength_ bars in that level's colour and the
// rest grey. For example, strength 2 gives two orange bars, one grey bar and the medium word. At 0
// the bars and the word hide, so the empty colour at index 0 is never seen.
void TNewRegForm::UpdateMeter() {
    strength_ = regrules::PasswordStrength(Edit(fPassword)->text().toStdString());
    static const QColor kColors[4] = {QColor(), QColor(250, 5, 34), QColor(251, 88, 7),
                                      QColor(1, 253, 1)};
    static const QString kNames[4] = {QString(), u"弱"_s, u"中"_s, u"强"_s};
    for (int i = 0; i < 3; ++i) {
        QPalette pal = shpPassWD_[i]->palette();
        pal.setColor(QPalette::Window, i < strength_ ? kColors[strength_] : QColor(192, 192, 192));
        shpPassWD_[i]->setPalette(pal);
        shpPassWD_[i]->setVisible(strength_ > 0);
    }
    QPalette pal = lblState_->palette();
    pal.setColor(QPalette::WindowText, kColors[strength_]);
    lblState_->setPalette(pal);
    lblState_->setText(kNames[strength_]);
    lblState_->setVisible(strength_ > 0);
}

void TNewRegForm::mDispAccUsed(int32_t kind, int32_t result) {
    // For the account, 0 shows the tick, 1 means taken and any other value is an unknown error.
    // For the mobile and e-mail only a non-zero result changes the row.
    if (kind == 0) {
        if (result == 0) {
            Pass(fAccount, true);
        } else {
            Fail(fAccount, result == 1 ? u"该账号已被使用"_s : u"未知错误"_s, false);
        }
    } else if (kind == 1 && result != 0) {
        Fail(fMobile, result == 1 ? u"该手机号码已被注册"_s : u"未知错误"_s, false);
    } else if (kind == 2 && result != 0) {
        Fail(fEmail, result == 1 ? u"该邮箱已被注册"_s : u"未知错误"_s, false);
    }
}

void TNewRegForm::mRegister() {
    // Required fields are checked in order, and the first failure stops registration and takes the
    // focus. The mobile and e-mail are optional and are checked only when filled.
    for (TField f : {fAccount, fPassword, fConfirm}) {
        if (!Check(f, true)) return;
    }
    for (TField f : {fMobile, fEmail}) {
        if (!fields_[f].edit->text().trimmed().isEmpty() && !Check(f, true)) return;
    }
    // A failing status shows a hint at once. The answer to a sent request arrives later in
    // mDispRegister.
    const TStatus s = ds_.mAskRegister(AccountText().toStdString(), PasswordText().toStdString(), 0,
                                       0, 0, "", Edit(fEmail)->text().trimmed().toStdString(),
                                       Edit(fMobile)->text().trimmed().toStdString());
    if (!s.ok()) ::mShowHint(this, u"配置文件损坏，请重新安装Zentaro！"_s);
}

void TNewRegForm::mDispRegister(int32_t result) {
    // 0 closes the dialog with OK. 1 and 97..99 show a hint, and 97..99 also return the focus to
    // the account. Any other result changes nothing.
    if (result == 0) {
        accept();
    } else if (result == 1) {
        ::mShowHint(this, u"对不起，该用户名已被人使用，请换个用户名试试。"_s);
    } else if (result >= 97 && result <= 99) {
        ::mShowHint(this, u"用户名/密码格式不正确。"_s);
        Edit(fAccount)->setFocus();
    }
}

void TNewRegForm::ShowAgreement() {
    // Created on the stack, shown modally and destroyed when exec returns.
    TUserAgreementForm agreement(this);
    agreement.exec();
}

void TNewRegForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!mBackBmp.isNull()) {
        p.drawPixmap(0, 0, mBackBmp);
    } else {
        p.fillRect(rect(), zttheme::kBackground);
    }
}

void TNewRegForm::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && windowHandle()) windowHandle()->startSystemMove();
}

bool TNewRegForm::eventFilter(QObject* watched, QEvent* event) {
    // Any mouse release on the agreement link opens the agreement and is consumed.
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == u"lblAgreement"_s) {
        ShowAgreement();
        return true;
    }
    for (int i = 0; i < kFieldCount; ++i) {
        TRow& row = fields_[i];
        if (watched != row.edit) continue;
        if (event->type() == QEvent::FocusIn) {
            // Focus-in hides every row's hint. It then shows this row's hint only when the edit is
            // empty and the row has hint text, which the confirm row lacks.
            for (TRow& other : fields_) other.hint->hide();
            if (row.edit->text().isEmpty() && !row.hintText.isEmpty()) {
                row.error->hide();
                row.hint->show();
            }
        } else if (event->type() == QEvent::FocusOut) {
            row.hint->hide();
            // An empty field is not checked and stays not accepted.
            if (!row.edit->text().trimmed().isEmpty()) {
                // fromButton is false, so a failed check does not pull the focus back while it
                // moves on.
                Check(static_cast<TField>(i), false);
            } else {
                // An emptied field is no longer accepted but keeps any error it was showing.
                row.accepted = false;
            }
        }
    }
    // Events are passed on, so the edits still receive their focus changes.
    return QDialog::eventFilter(watched, event);
}
