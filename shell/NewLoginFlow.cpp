// TNewLoginForm: the login flow: buttons, stored settings, timers and answers.
#include <QLabel>
#include <QLineEdit>

#include "CredentialStore.h"
#include "FindPwdFrm.h"
#include "ImageButton.h"
#include "NewLoginFrm.h"
#include "NewRegFrm.h"
#include "RegSuccessFrm.h"
#include "ZtoHintDialogFrm.h"
#include "core/DataService.h"

using namespace Qt::StringLiterals;

namespace {

std::string Utf8(const QString& s) {
    return s.toStdString();
}

}  // namespace

void TNewLoginForm::ShowMessage(const QString& text) {
    ::mShowHint(this, text);
}

// Nothing is prepared once logged in; otherwise inputs, focus and progress are reset before either
// the start account or the stored settings are used.
void TNewLoginForm::mPrepareShow() {
    if (ds_.miStatus() & dsbit::kLoggedIn) return;
    SetInputsEnabled(true);
    edtID_->setFocus();
    SetProgress(0);
    if (startAccount_.isEmpty()) {
        LoadStoredSettings();
        return;
    }
    // "account:name:digest": the digest is used as it stands. It is used once; a later
    // showing (after a logout) offers the stored settings instead.
    const QStringList parts = startAccount_.split(u':');
    startAccount_.clear();
    TUserInfo account;
    // The name is the second field and the digest is everything after it, so "a:b:c:d" gives name
    // "b" and digest "c:d"; fewer than three fields log in with an empty account.
    if (parts.size() >= 3) {
        account.strUserName = Utf8(parts[1]);
        account.strUserPass = Utf8(parts.mid(2).join(u':'));
    }
    mDoLogin(account);
}

void TNewLoginForm::LoadStoredSettings() {
    const TUserSettings user = ds_.Config().User();
    SetRemember(user.Remember());
    SetAutoLogin(user.AutoLogin());
    const QString id = QString::fromStdString(user.Account());
    edtID_->setText(id);
    // The password field is always cleared first; the stored password arrives later through the
    // callback, if at all.
    edtPassword_->clear();
    if (!mbRemember_ || id.trimmed().isEmpty()) return;
    credentials_.Load(id, this, [this, id](const QString& password) {
        // The user may have started typing meanwhile; their input wins.
        if (edtID_->text() != id || !edtPassword_->text().isEmpty()) return;
        edtPassword_->setText(password);
        // Auto login fires only while the form is enabled and no attempt is running, so a login
        // already started by the user is not repeated.
        if (mbAutoLogin_ && !password.trimmed().isEmpty() && isEnabled() &&
            !(ds_.miStatus() & dsbit::kLoggingIn)) {
            OnLoginButton();
        }
    });
}

void TNewLoginForm::StoreSettings(const QString& id, const QString& password) {
    TUserSettings user = ds_.Config().User();
    const QString previous = QString::fromStdString(user.Account());
    user.SetRemember(mbRemember_);
    user.SetAutoLogin(mbAutoLogin_);
    // The password itself never goes into the document; the secret store keeps it.
    user.ClearPassword();
    // Remembering or auto login keeps the account and its password; otherwise both are forgotten.
    // In both cases the secret of a previously stored, different account is removed, e.g.
    // switching from "x" to "y" removes the secret kept for "x".
    if (mbRemember_ || mbAutoLogin_) {
        user.SetAccount(Utf8(id));
        credentials_.Save(id, password);
        if (!previous.isEmpty() && previous != id) credentials_.Remove(previous);
    } else {
        user.SetAccount("");
        credentials_.Remove(id);
        if (!previous.isEmpty() && previous != id) credentials_.Remove(previous);
    }
    // The settings stay in memory and are saved again when the program ends.
    const TStatus saved = user.Save();
    // A failed save is only logged; the login continues.
    if (!saved.ok()) qWarning("zentaro: %s", saved.ToString().c_str());
}

void TNewLoginForm::OnLoginButton() {
    // During an attempt the same button cancels it.
    if (ds_.miStatus() & dsbit::kLoggingIn) {
        mCancelLogin();
        return;
    }
    const QString id = edtID_->text().trimmed();
    const QString password = edtPassword_->text().trimmed();
    // The trimmed values are written back so the fields show exactly what is stored and sent.
    edtID_->setText(id);
    edtPassword_->setText(password);
    if (id.isEmpty()) {
        ShowMessage(u"账号不能为空。"_s);
        edtID_->setFocus();
        return;
    }
    if (password.isEmpty()) {
        ShowMessage(u"密码不能为空。"_s);
        edtPassword_->setFocus();
        return;
    }
    StoreSettings(id, password);
    TUserInfo account;
    account.strUserName = Utf8(id);
    // Only the digest of the password is sent; without it no login is tried.
    if (!ds_.mPasswordDigest(Utf8(password), &account.strUserPass).ok()) {
        ShowMessage(u"配置文件损坏，请重新安装Zentaro！"_s);
        return;
    }
    mDoLogin(account);
}

void TNewLoginForm::mDoLogin(const TUserInfo& account) {
    // Kept so a reconnect can repeat this login after mCancelLogin cleared the account in the data
    // service.
    lastAccount_ = account;
    SetInputsEnabled(false);
    lblHint_->hide();
    ReConnectTimer.stop();
    SetProgress(0);
    btnLogin_->SetText(u"断开连接"_s);
    SetBusyCursor(true);
    // The logging-in bit is set before connecting so that ticks, auto login and the button all see
    // an attempt in progress.
    ds_.SetmiStatus(ds_.miStatus() | dsbit::kLoggingIn);
    if (!(ds_.miStatus() & dsbit::kConnected) && !ds_.mConnect().ok()) {
        // Without a network library or a server list no connection can come: say so now
        // rather than after the connect time-out.
        mCancelLogin();
        ShowMessage(u"对不起，暂时无法连接到服务器，请稍后再试。"_s);
        return;
    }
    ds_.SetmUserInfo(account);
    mcConnectTime = 0;
    ConnectTimer.start();
}

void TNewLoginForm::OnConnectTick() {
    // The count grows by 50 per tick and is compared with connectMs; with connectMs 10000 the
    // attempt ends on the 200th tick without a connection.
    mcConnectTime += 50;
    if (ds_.miStatus() & dsbit::kConnected) {
        ConnectTimer.stop();
        const TUserInfo& user = ds_.mUserInfo();
        if (!user.strUserName.empty()) {
            mcLoginTime = 0;
            LoginTimer.start();
            // The login request is sent only when mCanBreakInit is false; the login timer runs
            // either way.
            if (!ds_.mCanBreakInit()) ds_.mAskLogin(user.strUserName, user.strUserPass);
        } else {
            // With no account name the service is initialised without logging in.
            ds_.mInitial();
        }
        return;
    }
    if (mcConnectTime >= limits_.connectMs) {
        ConnectTimer.stop();
        mCancelLogin();
        ShowMessage(u"对不起，暂时无法连接到服务器，请稍后再试。"_s);
    }
}

void TNewLoginForm::OnLoginTick() {
    mcLoginTime += 50;
    if (mcLoginTime >= limits_.loginMs) {
        LoginTimer.stop();
        mCancelLogin();
        ShowMessage(u"对不起，暂时无法登录，请稍后再试。"_s);
    }
}

void TNewLoginForm::mDispLogin(int32_t result) {
    LoginTimer.stop();
    QString message;
    switch (result) {
        // Success advances the progress and starts initialisation; results 2 and 98 share one
        // message.
        case 0:
            mAdvanceProgress(10);
            ds_.mInitial();
            return;
        case 2:
        case 98:
            message = u"用户名或密码不正确。"_s;
            break;
        case 3:
            message = u"该账号临时被禁用，请稍后再试。"_s;
            break;
        case 4:
            message = u"该IP临时被禁用，请稍后再试。"_s;
            break;
        default:
            return;  // an unknown result leaves the attempt as it is
    }
    mCancelLogin();
    ShowMessage(message);
}

void TNewLoginForm::mCancelLogin() {
    ConnectTimer.stop();
    LoginTimer.stop();
    ds_.mDisconnect();
    // Clears the account in the data service, which is why reconnects use lastAccount_.
    ds_.SetmUserInfo(TUserInfo{});
    SetInputsEnabled(true);
    edtID_->setFocus();
    SetProgress(0);
    // Back to idle: the button offers a login again, not the disconnect of an attempt.
    btnLogin_->SetText(u"登录"_s);
    SetBusyCursor(false);
}

void TNewLoginForm::mDoReLogin(const QString& hint, int seconds) {
    btnLogin_->SetText(u"立即登录"_s);
    reconnectHint_ = hint;
    // A negative count uses the default reconnect delay.
    reconnectSeconds_ = seconds >= 0 ? seconds : limits_.reconnectSeconds;
    lblHint_->setText(hint + u"，"_s + QString::number(reconnectSeconds_) + u"秒后自动重连"_s);
    lblHint_->show();
    ReConnectTimer.start();
    // When the form is hidden, auto login is turned off in the data service and the form is shown
    // modally.
    if (!isVisible()) {
        ds_.mSetAutoLogin(false);
        exec();
    }
}

void TNewLoginForm::OnReConnectTick() {
    --reconnectSeconds_;
    lblHint_->setText(reconnectHint_ + u"，"_s + QString::number(reconnectSeconds_) +
                      u"秒后自动重连"_s);
    // The countdown runs down to zero, e.g. from 5 the label shows 4, 3, 2, 1, 0, and only then is
    // the login repeated.
    if (reconnectSeconds_ > 0) return;
    ReConnectTimer.stop();
    lblHint_->hide();
    // A cancelled attempt forgot its account in the data service; the form kept it.
    mDoLogin(lastAccount_);
}

void TNewLoginForm::mDispConnectFailed() {
    // Only a failure during the connect phase restarts the login; otherwise it is ignored.
    if (!ConnectTimer.isActive()) return;
    mCancelLogin();
    mDoReLogin(u"无法连接到服务器"_s,
               std::min(limits_.refusedRetrySeconds, limits_.reconnectSeconds));
}

void TNewLoginForm::mFinishStartup() {
    SetProgress(100);
    tag_ = 1;
    SetBusyCursor(false);
    btnLogin_->SetText(u"登录"_s);
    // A visible form closes as accepted; a hidden one only records the accepted result.
    if (isVisible()) {
        accept();
    } else {
        setResult(QDialog::Accepted);
    }
}

bool TNewLoginForm::EnsureConnected() {
    if (ds_.miStatus() & dsbit::kConnected) return true;
    return ds_.mConnect().ok();
}

void TNewLoginForm::OnRegister() {
    // The result is not checked: the form opens even without a connection.
    EnsureConnected();
    TNewRegForm reg(this, ds_);
    // Points at the dialog on the stack only while it runs and is cleared as soon as exec returns.
    regForm_ = &reg;
    const int result = reg.exec();
    regForm_ = nullptr;
    if (result != QDialog::Accepted) return;
    // Only an accepted registration fills in the new account and password and shows the success
    // form.
    edtID_->setText(reg.AccountText());
    edtPassword_->setText(reg.PasswordText());
    TRegSuccessForm success(this);
    success.exec();
}

void TNewLoginForm::OnForget() {
    EnsureConnected();
    TFindPwdForm find(this, ds_);
    // Points at the dialog on the stack only while it runs and is cleared as soon as exec returns.
    findPwdForm_ = &find;
    find.exec();
    findPwdForm_ = nullptr;
}
