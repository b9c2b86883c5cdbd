// TNewLoginForm: layout, pictures, check images and the login button.
#include "NewLoginFrm.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWindow>

#include "CredentialStore.h"
#include "FindPwdFrm.h"
#include "ImageButton.h"
#include "NewRegFrm.h"
#include "ProgramFolder.h"
#include "ZtTheme.h"
#include "core/DataService.h"

using namespace Qt::StringLiterals;

namespace {

// Fixed dialog size in pixels, passed to setFixedSize, so the hand-placed widget coordinates below
// stay valid.
constexpr int kWidth = 600;
constexpr int kHeight = 410;
// Left edge of the 300-pixel form column, which spans x 150..450 and is centred in the 600-pixel
// window.
constexpr int kFormLeft = 150;

// Creates a child label in the theme's UI font, coloured through the palette's WindowText role,
// which QLabel uses for its text. Ownership passes to `parent`.
QLabel* MakeLabel(const QString& text, QWidget* parent, const QColor& color, int points) {
    auto* l = new QLabel(text, parent);
    l->setFont(TZtTheme::UiFont(points));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

// Creates a frameless, transparent line edit so the frame picture, drawn behind it by a separate
// label, shows through. Only the text colour comes from the style sheet.
QLineEdit* MakeEdit(QWidget* parent, const QString& placeholder) {
    auto* e = new QLineEdit(parent);
    e->setPlaceholderText(placeholder);
    e->setFrame(false);
    e->setFont(TZtTheme::UiFont(TZtTheme::FontSize(0)));
    e->setStyleSheet(u"QLineEdit{background:transparent;color:#E6E6E6;border:none}"_s);
    return e;
}

}  // namespace

// The pointing cursor and strong focus let Tab reach the painted button, and keyPressEvent lets
// the keyboard click it.
TLoginButton::TLoginButton(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void TLoginButton::SetText(const QString& text) {
    text_ = text;
    update();
}

void TLoginButton::SetValue(int value) {
    // Clamped to 0..100 so the fill below never leaves the button. For example, adding 10 at 95
    // stores 100.
    value_ = qBound(0, value, 100);
    update();
}

void TLoginButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so antialiased edges fall on pixel centres; a 300-wide button gives r
    // 299 wide.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? QColor(0xC9, 0x37, 0x2C) : QColor(0x7A, 0x2A, 0x24));
    p.drawRoundedRect(r, 3, 3);
    if (value_ > 0) {
        // The loading progress fills the button from the left.
        QRectF fill = r;
        // At value_ 40 on the 299-wide rectangle the fill is 119.6 px wide.
        fill.setWidth(r.width() * value_ / 100.0);
        p.setBrush(QColor(0xF0, 0x6A, 0x50));
        p.drawRoundedRect(fill, 3, 3);
    }
    // The caption is drawn last, over both the base and the fill, centred in the whole widget
    // rectangle.
    p.setPen(Qt::white);
    p.setFont(TZtTheme::UiFont(TZtTheme::FontSize(0), true));
    p.drawText(rect(), Qt::AlignCenter, text_);
}

void TLoginButton::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left release inside the button clicks, so pressing and then dragging off the button
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

void TLoginButton::keyPressEvent(QKeyEvent* event) {
    // Return, Enter and Space click. Every other key goes to QWidget, so focus handling keeps
    // working.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Stores references to the data service and the credential store, which must outlive the form. The
// window is frameless, so it paints its own background, offers its own close image and moves
// itself in mousePressEvent.
TNewLoginForm::TNewLoginForm(QWidget* owner, TDataService& ds, TCredentialStore& credentials,
                             const QString& startAccount)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      ds_(ds),
      credentials_(credentials),
      startAccount_(startAccount) {
    setWindowTitle(u"登录"_s);
    setFixedSize(kWidth, kHeight);
    // A picture that fails to load leaves mBackBmp null, and paintEvent then fills with the theme
    // background.
    mBackBmp = LoadPicture(u"Img/LoginBkg.bmp"_s);
    BuildWidgets();

    // Connect and login checks tick every 50 ms and the reconnection countdown once a second.
    // RegTimer fires once, 1 ms after start, so the registration window opens from the event loop
    // once the login window has shown.
    ConnectTimer.setInterval(50);
    LoginTimer.setInterval(50);
    ReConnectTimer.setInterval(1000);
    RegTimer.setInterval(1);
    RegTimer.setSingleShot(true);
    connect(&ConnectTimer, &QTimer::timeout, this, &TNewLoginForm::OnConnectTick);
    connect(&LoginTimer, &QTimer::timeout, this, &TNewLoginForm::OnLoginTick);
    connect(&ReConnectTimer, &QTimer::timeout, this, &TNewLoginForm::OnReConnectTick);
    connect(&RegTimer, &QTimer::timeout, this, &TNewLoginForm::OnRegister);
    // The callback records whether a secret store is available, then refreshes the remember
    // tooltip and note to match.
    credentials_.Probe(this, [this](bool available) {
        noSecretStore_ = !available;
        ShowRememberNote();
    });
    // Registers the form for the data service's login answer and start-up notifications; the token
    // is kept in token_.
    token_ = ds_.mAddListener(*this);
}

TNewLoginForm::~TNewLoginForm() {
    // Drops any wait cursor this form pushed, so it does not outlive the window.
    SetBusyCursor(false);
}

void TNewLoginForm::BuildWidgets() {
    imgClose_ = new TImageButton(LoadPicture(u"Img/close.png"_s),
                                 LoadPicture(u"Img/closeHigh.png"_s), this);
    // Close image at x 570, 30 pixels in from the right edge.
    imgClose_->move(kWidth - 30, 10);
    // closedByUser is emitted before reject, so its listeners act while the dialog is still open.
    connect(imgClose_, &TImageButton::clicked, this, [this] {
        emit closedByUser();
        reject();
    });

    lblHint_ = MakeLabel(QString(), this, QColor(0xFF, 0x9A, 0x40), TZtTheme::FontSize(2));
    // The hint line sits just above the account frame, at y 158..176, and starts hidden.
    lblHint_->setGeometry(kFormLeft, 158, 300, 18);
    lblHint_->hide();

    idFrame_ = new QLabel(this);
    idFrame_->setPixmap(LoadPicture(u"Img/IDUnFocus.png"_s));
    idFrame_->setGeometry(kFormLeft, 180, 300, 40);
    edtID_ = MakeEdit(this, u"输入账号"_s);
    edtID_->setObjectName(u"edtID"_s);
    // Inset 46 px into its frame and 246 px wide, the edit spans x 196..442 inside the frame's
    // 150..450.
    edtID_->setGeometry(kFormLeft + 46, 185, 246, 30);
    edtID_->setMaxLength(32);

    passFrame_ = new QLabel(this);
    passFrame_->setPixmap(LoadPicture(u"Img/PassUnFocus.png"_s));
    passFrame_->setGeometry(kFormLeft, 230, 300, 40);
    edtPassword_ = MakeEdit(this, u"输入密码"_s);
    edtPassword_->setObjectName(u"edtPassword"_s);
    edtPassword_->setEchoMode(QLineEdit::Password);
    edtPassword_->setGeometry(kFormLeft + 46, 235, 246, 30);
    edtPassword_->setMaxLength(16);
    // Both edits are filtered so that eventFilter can swap their frame pictures on focus changes.
    edtID_->installEventFilter(this);
    edtPassword_->installEventFilter(this);

    const QPixmap unchecked = LoadPicture(u"Img/unchecked.png"_s);
    // Both pictures of each check image are the same. SetRemember and SetAutoLogin replace them to
    // show the ticked state.
    imgRemember_ = new TImageButton(unchecked, unchecked, this);
    imgRemember_->move(kFormLeft, 283);
    auto* lblRemember = MakeLabel(u"记住密码"_s, this, zttheme::kDimText, TZtTheme::FontSize(2));
    lblRemember->move(kFormLeft + 20, 280);
    imgAutoLogin_ = new TImageButton(unchecked, unchecked, this);
    imgAutoLogin_->move(kFormLeft + 100, 283);
    auto* lblAuto = MakeLabel(u"自动登录"_s, this, zttheme::kDimText, TZtTheme::FontSize(2));
    lblAuto->move(kFormLeft + 120, 280);
    connect(imgRemember_, &TImageButton::clicked, this, [this] { SetRemember(!mbRemember_); });
    connect(imgAutoLogin_, &TImageButton::clicked, this, [this] { SetAutoLogin(!mbAutoLogin_); });

    lblForget_ = MakeLabel(u"忘记密码"_s, this, QColor(0x6A, 0xA8, 0xF0), TZtTheme::FontSize(2));
    lblForget_->setCursor(Qt::PointingHandCursor);
    lblForget_->move(kFormLeft + 248, 280);
    // A QLabel has no click signal, so the label's left release is caught in eventFilter.
    lblForget_->installEventFilter(this);

    btnLogin_ = new TLoginButton(this);
    btnLogin_->setObjectName(u"btnLogin"_s);
    btnLogin_->setGeometry(kFormLeft, 308, 300, 38);
    btnLogin_->SetText(u"登录"_s);
    connect(btnLogin_, &TLoginButton::clicked, this, &TNewLoginForm::OnLoginButton);

    auto* lblOther =
        MakeLabel(u"没有账号，您也可以："_s, this, zttheme::kDimText, TZtTheme::FontSize(3));
    lblOther->move(30, 362);
    img5M_ = new TImageButton(LoadPicture(u"Img/FastRegist.bmp"_s),
                              LoadPicture(u"Img/FastRegistDown.bmp"_s), this);
    imgQQ_ = new TImageButton(LoadPicture(u"Img/QQRegist.png"_s),
                              LoadPicture(u"Img/QQRegistDown.png"_s), this);
    imgGuest_ = new TImageButton(LoadPicture(u"Img/GuestAccess.png"_s),
                                 LoadPicture(u"Img/GuestAccessDown.png"_s), this);
    img5M_->move(186, 356);
    imgQQ_->move(306, 356);
    imgGuest_->move(426, 356);
    // QQ login needs the embedded web view; until it exists the button is shown disabled.
    imgQQ_->setEnabled(false);
    imgQQ_->setToolTip(u"QQ登录暂不可用"_s);
    connect(img5M_, &TImageButton::clicked, this, &TNewLoginForm::OnRegister);
    // Guest entry logs in with a default-constructed TUserInfo.
    connect(imgGuest_, &TImageButton::clicked, this, [this] { mDoLogin(TUserInfo{}); });

    const QString home = QString::fromStdString(ds_.WebAddresses().FWebHome);
    auto* lblSite = MakeLabel(home, this, QColor(0x70, 0x70, 0x70), TZtTheme::FontSize(3));
    lblSite->setCursor(Qt::PointingHandCursor);
    lblSite->move(30, 390);
    // Hidden when the data service has no home address. The label's own text is the URL that
    // eventFilter opens.
    lblSite->setVisible(!home.isEmpty());
    lblSite->installEventFilter(this);
    lblSite->setObjectName(u"lblSite"_s);
    auto* lblHotline = MakeLabel(u"客服热线：400-820-1128"_s, this, QColor(0x70, 0x70, 0x70),
                                 TZtTheme::FontSize(3));
    // adjustSize comes first so that width() is the text's width; the label then ends 30 px from
    // the right edge.
    lblHotline->adjustSize();
    lblHotline->move(kWidth - 30 - lblHotline->width(), 390);

    // Return in the account edit moves to the password. Return in the password starts the login,
    // as the button would.
    connect(edtID_, &QLineEdit::returnPressed, this, [this] { edtPassword_->setFocus(); });
    connect(edtPassword_, &QLineEdit::returnPressed, this, &TNewLoginForm::OnLoginButton);
}

// Turning remember off also turns auto-login off, and SetAutoLogin(true) turns remember on. These
// calls cannot loop, because each setter calls the other only in the direction that needs no call
// back.
void TNewLoginForm::SetRemember(bool on) {
    mbRemember_ = on;
    const QPixmap pic = LoadPicture(on ? u"Img/checked.png"_s : u"Img/unchecked.png"_s);
    imgRemember_->SetPictures(pic, pic);
    if (!on && mbAutoLogin_) SetAutoLogin(false);
    ShowRememberNote();
}

void TNewLoginForm::ShowRememberNote() {
    static const QString note = u"本机没有密钥环，不能记住密码，只记住账号"_s;
    // The tooltip always follows the store. The shared hint line is touched only when no countdown
    // is running.
    imgRemember_->setToolTip(noSecretStore_ ? note : QString());
    // The hint line also carries reconnection countdowns; those come first.
    if (ReConnectTimer.isActive()) return;
    if (noSecretStore_ && mbRemember_) {
        lblHint_->setText(note);
        lblHint_->show();
    } else if (lblHint_->text() == note) {
        lblHint_->hide();
    }
}

void TNewLoginForm::SetAutoLogin(bool on) {
    mbAutoLogin_ = on;
    const QPixmap pic = LoadPicture(on ? u"Img/checked.png"_s : u"Img/unchecked.png"_s);
    imgAutoLogin_->SetPictures(pic, pic);
    if (on && !mbRemember_) SetRemember(true);
}

void TNewLoginForm::SetInputsEnabled(bool on) {
    // The login button and the check images are not in the list, so the button stays clickable
    // while the inputs are off.
    for (QWidget* w : {static_cast<QWidget*>(edtID_), static_cast<QWidget*>(edtPassword_),
                       static_cast<QWidget*>(img5M_), static_cast<QWidget*>(imgGuest_)}) {
        w->setEnabled(on);
    }
}

void TNewLoginForm::SetBusyCursor(bool on) {
    // QApplication stacks override cursors, so this guard keeps pushes and restores paired. Two
    // pushes with one restore would leave the wait cursor on.
    if (on == busyCursor_) return;
    busyCursor_ = on;
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

// The progress lives in the button, whose SetValue clamps it to 0..100.
void TNewLoginForm::SetProgress(int value) {
    btnLogin_->SetValue(value);
}
int TNewLoginForm::Progress() const {
    return btnLogin_->Value();
}
void TNewLoginForm::SetLoginCaption(const QString& text) {
    btnLogin_->SetText(text);
}

void TNewLoginForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Drawn unscaled at 0,0.
    if (!mBackBmp.isNull()) {
        p.drawPixmap(0, 0, mBackBmp);
    } else {
        p.fillRect(rect(), zttheme::kBackground);
    }
}

// windowHandle can be null before the native window exists. startSystemMove hands the drag to the
// window system.
void TNewLoginForm::mousePressEvent(QMouseEvent* event) {
    // The background drags the window, as its caption would.
    if (event->button() == Qt::LeftButton && windowHandle()) windowHandle()->startSystemMove();
}

bool TNewLoginForm::eventFilter(QObject* watched, QEvent* event) {
    // Focus changes on either edit swap its frame picture. They are not consumed, so the edits
    // still receive them.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const bool in = event->type() == QEvent::FocusIn;
        if (watched == edtID_) {
            idFrame_->setPixmap(LoadPicture(in ? u"Img/IDFocus.png"_s : u"Img/IDUnFocus.png"_s));
        } else if (watched == edtPassword_) {
            passFrame_->setPixmap(
                LoadPicture(in ? u"Img/PassFocus.png"_s : u"Img/PassUnFocus.png"_s));
        }
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A left release on the forget label or the site label is handled here and consumed. The
        // site label is recognised by its object name.
        if (watched == lblForget_) {
            OnForget();
            return true;
        }
        if (watched->objectName() == u"lblSite"_s) {
            QDesktopServices::openUrl(QUrl(static_cast<QLabel*>(watched)->text()));
            return true;
        }
    }
    // Every other event goes on to the base filter.
    return QDialog::eventFilter(watched, event);
}

void TNewLoginForm::keyPressEvent(QKeyEvent* event) {
    // Escape would end the program at the first start; only the close image does that.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the key and returning keeps QDialog from turning Escape into reject.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TNewLoginForm::reject() {
    // Escape and the close image end the dialog the same way; the main window decides
    // whether that ends the program (first start) or only hides the window.
    SetBusyCursor(false);
    // The busy cursor has already been dropped, so it is not left on while the dialog closes.
    QDialog::reject();
}
