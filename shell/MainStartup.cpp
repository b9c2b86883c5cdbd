// TMainFrm: start-up, network events, the end of start-up, the periodic timers and the
// title bar's account actions.
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <cstring>

#include "Main.h"
#include "NavigateBar.h"
#include "NewLoginFrm.h"
#include "ProgramFolder.h"
#include "core/Upgrade.h"
#include "ZtoBaseFrame.h"
#include "core/DataService.h"
#include "core/NetEventQueue.h"

using namespace Qt::StringLiterals;

void TMainFrm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (mbIniting_ && tag_ == 0) {
        // A borderless window is maximised by hand: without a window manager (or with one
        // that ignores the request) it still covers the work area.
        if (const QScreen* s = screen()) setGeometry(s->availableGeometry());
    }
}

void TMainFrm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!mbIniting_ || tag_ != 0) return;
    const QScreen* s = screen();
    if (s == nullptr || width() < s->availableGeometry().width()) return;
    tag_ = 1;
    InitTimer.start();
}

void TMainFrm::OnInitTimer() {
    InitTimer.stop();
    ApplyUpgrade();
    if (!mNavigateBar->TabButtons().empty()) mNavigateBar->mPress(0);
    mOpenHomePage();
    ShowLoginModal();
}

void TMainFrm::ShowLoginModal() {
    // The window is on screen before a start account or auto-login can report anything.
    QTimer::singleShot(0, loginForm_, &TNewLoginForm::mPrepareShow);
    const int result = loginForm_->exec();
    // Leaving the login window before the first start-up completed ends the program.
    if (result != QDialog::Accepted && loginForm_->Tag() == 0) mCloseNow();
}

void TMainFrm::ApplyUpgrade() {
    const std::string key = AttrText(ds_.ConfigXML().Child("Upgrade"), "PublicKey");
    const TUpgradeResult r = ApplyPendingUpgrade(TProgramFolder::Path().toStdString(), key);
    if (r.status == TUpgradeResult::Refused) {
        // An upgrade that cannot be verified is left where it is and never run.
        qWarning("zentaro: upgrade refused: %s", r.message.c_str());
    }
}

void TMainFrm::mHandleNetEvent(const TNetEvent& event) {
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

void TMainFrm::mRestartLogin(std::string_view hint) {
    loginForm_->mCancelLogin();
    const QString text = QString::fromUtf8(hint.data(), static_cast<qsizetype>(hint.size()));
    QTimer::singleShot(0, this, [this, text] { loginForm_->mDoReLogin(text); });
}

void TMainFrm::mAfterInit() {
    mSharedView(ctPriceList);
    mSharedView(ctTrend);
    mSharedView(ctKLine);
    ds_.SetmiStatus(ds_.miStatus() & ~dsbit::kLoggingIn);
    loginForm_->mFinishStartup();
    mbIniting_ = false;
    QApplication::restoreOverrideCursor();
    mDispRoll();
    mDispPrimIndex();
    ds_.mAskPrimeIndex();
    ds_.mAskFile(utRoll, "rollinfo.txt");
    PrimeIndexTimer.start();
    InfoAskTimer.start();
    PreAlertTimer.start();
    // PMDTimer drives the ticker's scrolling, which arrives with the notices.

    mOpenHomePage();
    mDeleteAllChildren();
    // Until the home page has a view of its own, the terminal opens on the quote board of
    // the first class tab's first set.
    if (mCurrChild_ == nullptr && mHasView(ctPriceList) && !ds_.PLTabs().empty() &&
        !ds_.PLTabs().front().empty()) {
        TGoToArgs a;
        a.kind = ctPriceList;
        a.setIndex = ds_.PLTabs().front().front();
        mGoTo(a);
    }
}

void TMainFrm::OnInfoAskTimer() {
    ++mInfoAskCnt;
    if (mInfoAskCnt % 5 == 0) ds_.mAskFile(utRoll, "rollinfo.txt");
}

void TMainFrm::mAccountAction(bool fromRegister) {
    if (loginForm_->isVisible()) return;
    // The catalogue of the account that leaves is kept; a failure to write it does not keep
    // the user logged in.
    const TStatus saved = ds_.mSaveCtlgToXML();
    if (!saved.ok()) qWarning("zentaro: %s", saved.ToString().c_str());
    ds_.SetmiStatus(ds_.miStatus() & ~dsbit::kLoggedIn);
    ds_.SetmUserInfo(TUserInfo{});
    ShowAccountLabels(false);
    if (mCurrChild_ && mCurrChild_->FrameType() == ctUserCenter) mCurrChild_->mReload();
    if (fromRegister) loginForm_->mStartRegTimer();
    ds_.mSetAutoLogin(false);
    loginForm_->SetLoginCaption(u"登录"_s);
    QTimer::singleShot(0, loginForm_, &TNewLoginForm::mPrepareShow);
    loginForm_->exec();
}

void TMainFrm::mDispLogin(int32_t result) {
    loginForm_->mDispLogin(result);
    ShowAccountLabels(result == 0);
    if (mCurrChild_ && mCurrChild_->FrameType() == ctUserCenter) mCurrChild_->mReload();
}

void TMainFrm::mCopyData(int identifier, const QString& text) {
    if (identifier != 1128 || text.trimmed().isEmpty()) return;
    const QByteArray input = text.trimmed().toUtf8();
    commands_.mPrepareMatchData(std::string_view(input.constData(), static_cast<size_t>(input.size())),
                                TMatchType::mtSelectComm);
    if (commands_.miMatchNum() == 0) return;
    mGotoTrend(commands_.mGetMatch(0).mpCmdItem->mstrCode);
}
