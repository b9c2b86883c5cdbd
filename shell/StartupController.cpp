#include "StartupController.h"

#include <QApplication>
#include <QWidget>
#include <cstring>

#include "NavigateBar.h"
#include "Navigator.h"
#include "NewLoginFrm.h"
#include "ProgramFolder.h"
#include "QtServiceHost.h"
#include "ZtoBaseFrame.h"
#include "core/DataService.h"
#include "core/NetEventQueue.h"
#include "core/Settings.h"
#include "core/Upgrade.h"

using namespace Qt::StringLiterals;

namespace {

// Element "Upgrade" of "config.xml": the key a pending upgrade is verified with.
class TUpgradeSettings : public TSettingsSection {
  public:
    explicit TUpgradeSettings(TXmlDocument& config) : TSettingsSection(config, "Upgrade") {}
    std::string PublicKey() const { return ReadText("PublicKey"); }
};

}  // namespace

TStartupController::TStartupController(TDataService& ds, TQtServiceHost& host,
                                       TCredentialStore& credentials, const QString& startAccount,
                                       TStartupWindow window)
    : ds_(ds), host_(host), window_(std::move(window)) {
    InitTimer.setInterval(500);
    InitTimer.setSingleShot(true);
    PMDTimer.setInterval(30);
    PrimeIndexTimer.setInterval(3000);
    InfoAskTimer.setInterval(60000);
    PreAlertTimer.setInterval(10000);
    connect(&InitTimer, &QTimer::timeout, this, &TStartupController::OnInitTimer);
    connect(&InfoAskTimer, &QTimer::timeout, this, &TStartupController::OnInfoAskTimer);
    connect(&PrimeIndexTimer, &QTimer::timeout, this, [this] { ds_.mAskPrimeIndex(); });

    loginForm_ = new TNewLoginForm(window_.window, ds_, credentials, startAccount);
    token_ = ds_.mAddListener(*this);
    host_.SetNetReceiver([this](const TNetEvent& e) { mHandleNetEvent(e); });
}

TStartupController::~TStartupController() {
    // No more events or notifications once the controller is going.
    host_.SetNetReceiver(nullptr);
    token_.Reset();
    InitTimer.stop();
    PMDTimer.stop();
    PrimeIndexTimer.stop();
    InfoAskTimer.stop();
    PreAlertTimer.stop();
    delete loginForm_;
    loginForm_ = nullptr;
}

void TStartupController::mWindowResized(int width, int screenWidth) {
    if (!mbIniting_ || sized_ || width < screenWidth) return;
    sized_ = true;
    InitTimer.start();
}

void TStartupController::OnInitTimer() {
    InitTimer.stop();
    ApplyUpgrade();
    TNavigateBar* bar = window_.navigateBar;
    if (bar != nullptr && !bar->TabButtons().empty()) bar->mPress(0);
    window_.navigator->mOpenHomePage();
    ShowLoginModal();
}

void TStartupController::ShowLoginModal() {
    // The window is on screen before a start account or auto-login can report anything.
    QTimer::singleShot(0, loginForm_, &TNewLoginForm::mPrepareShow);
    const int result = loginForm_->exec();
    // Leaving the login window before the first start-up completed ends the program.
    if (result != QDialog::Accepted && loginForm_->Tag() == 0) window_.closeNow();
}

void TStartupController::ApplyUpgrade() {
    const std::string key = TUpgradeSettings(ds_.Config().ConfigXML()).PublicKey();
    const TUpgradeResult r = ApplyPendingUpgrade(TProgramFolder::Path().toStdString(), key);
    if (r.status == TUpgradeResult::Refused) {
        // An upgrade that cannot be verified is left where it is and never run.
        qWarning("zentaro: upgrade refused: %s", r.message.c_str());
    }
}

void TStartupController::mHandleNetEvent(const TNetEvent& event) {
    switch (event.kind) {
        case kNetAnswer:
            ds_.mProcessData(event.data.data(), static_cast<uint32_t>(event.data.size()));
            break;
        case kNetConnected:
            ds_.SetmiStatus(ds_.miStatus() | dsbit::kConnected);
            if (event.data.size() >= sizeof(TSERVADDR)) {
                TSERVADDR addr;
                std::memcpy(&addr, event.data.data(), sizeof addr);
                ds_.SetmAddrConnected(addr);
            }
            break;
        case kNetLost:
            if (!(ds_.miStatus() & dsbit::kConnected)) {
                // No server could be reached: an attempt waiting for its connection learns
                // it now instead of at its time-out.
                loginForm_->mDispConnectFailed();
                break;
            }
            if (ds_.miStatus() & dsbit::kLoggingIn) {
                loginForm_->mCancelLogin();
            } else {
                ds_.mDisconnect();
            }
            // The countdown may show the login window modally: run it after this event.
            QTimer::singleShot(0, this, [this] { loginForm_->mDoReLogin(u"连接中断"_s); });
            break;
        default:
            break;
    }
}

void TStartupController::mRestartLogin(std::string_view hint) {
    loginForm_->mCancelLogin();
    const QString text = QString::fromUtf8(hint.data(), static_cast<qsizetype>(hint.size()));
    QTimer::singleShot(0, this, [this, text] { loginForm_->mDoReLogin(text); });
}

void TStartupController::mAfterInit() {
    TNavigator& nav = *window_.navigator;
    nav.mSharedView(ctPriceList);
    nav.mSharedView(ctTrend);
    nav.mSharedView(ctKLine);
    ds_.SetmiStatus(ds_.miStatus() & ~dsbit::kLoggingIn);
    loginForm_->mFinishStartup();
    mbIniting_ = false;
    QApplication::restoreOverrideCursor();
    ds_.mAskPrimeIndex();
    ds_.mAskFile(utRoll, "rollinfo.txt");
    PrimeIndexTimer.start();
    InfoAskTimer.start();
    PreAlertTimer.start();
    // PMDTimer drives the ticker's scrolling, which arrives with the notices.

    nav.mOpenHomePage();
    nav.mDeleteAllChildren();
    // Until the home page has a view of its own, the terminal opens on the quote board of
    // the first class tab's first set.
    if (nav.mCurrChild() == nullptr && nav.mHasView(ctPriceList) && !ds_.PLTabs().empty() &&
        !ds_.PLTabs().front().empty()) {
        TGoToArgs a;
        a.kind = ctPriceList;
        a.setIndex = ds_.PLTabs().front().front();
        nav.mGoTo(a);
    }
}

void TStartupController::OnInfoAskTimer() {
    ++mInfoAskCnt;
    if (mInfoAskCnt % 5 == 0) ds_.mAskFile(utRoll, "rollinfo.txt");
}

void TStartupController::mAccountAction(bool fromRegister) {
    if (loginForm_->isVisible()) return;
    // The catalogue of the account that leaves is kept; a failure to write it does not keep
    // the user logged in.
    const TStatus saved = ds_.mSaveCtlgToXML();
    if (!saved.ok()) qWarning("zentaro: %s", saved.ToString().c_str());
    ds_.SetmiStatus(ds_.miStatus() & ~dsbit::kLoggedIn);
    ds_.SetmUserInfo(TUserInfo{});
    window_.showAccount(false);
    // A view that shows the account (the user centre) loads its page again.
    if (TZtoBaseFrame* view = window_.navigator->mCurrChild()) view->mReload();
    if (fromRegister) loginForm_->mStartRegTimer();
    ds_.mSetAutoLogin(false);
    loginForm_->SetLoginCaption(u"登录"_s);
    QTimer::singleShot(0, loginForm_, &TNewLoginForm::mPrepareShow);
    loginForm_->exec();
}
