// The main window without a server: network events, the end of start-up, and which of its
// parts and views hear the data service.
#include <gtest/gtest.h>

#include <QLabel>
#include <cstring>

#include "ModalCatcher.h"
#include "ShellTestEnv.h"
#include "core/NetEventQueue.h"
#include "shell/ZtoBaseFrame.h"

namespace {

using namespace Qt::StringLiterals;

// Builds a network event of the given kind whose payload is the raw bytes of a server address for
// `ip`, port 7709. If the address cannot be made, the expectation fails the running test, but the
// event is still returned.
TNetEvent Event(int32_t kind, const char* ip = "127.0.0.1") {
    TNetEvent e;
    e.kind = kind;
    TSERVADDR addr{};
    EXPECT_TRUE(MakeServAddr(ip, 7709, &addr).ok());
    // Sizing the payload first makes it exactly `sizeof addr` bytes, so the memcpy below fills it
    // completely.
    e.data.resize(sizeof addr);
    std::memcpy(e.data.data(), &addr, sizeof addr);
    return e;
}

// Tells every listener of the terminal's data service, as the service does.
template <class F>
void Tell(TTerminal& t, F&& tell) {
    // Any callable taking a `TDataNotify&` works here, as the lambdas in the tests below show.
    t.DS().Listeners().Each(std::forward<F>(tell));
}

// Records the name of each overridden notification in `calls`, in the order they arrive, so a test
// can check which view heard what and how often. The base is built with the main window's
// navigator, like any other view.
class TRecordingView : public TZtoBaseFrame {
  public:
    TRecordingView(TMainFrm* main, TChildType type) : TZtoBaseFrame(main, type, main->Nav()) {}
    QStringList calls;
    void mDispTrendInfo(TCommodity*) override { calls << u"trend"_s; }
    void mDispZSListInfo() override { calls << u"zslist"_s; }
    void mDispMktDyna() override { calls << u"mktdyna"_s; }
    void mReload() override { calls << u"reload"_s; }
};

TEST(MainTest, ConnectionEvents) {
    TTerminal t(UnusedPort());
    TMainFrm* main = t.Main();
    // Losing a connection that never stood changes nothing.
    main->Startup().mHandleNetEvent(Event(kNetLost));
    // Lets any queued reaction to the loss run before checking that the reconnect countdown stayed
    // off.
    QApplication::processEvents();
    EXPECT_FALSE(t.Login()->ReConnectTimer.isActive());
    EXPECT_TRUE(t.Login()->lblHint()->isHidden());

    main->Startup().mHandleNetEvent(Event(kNetConnected, "127.0.0.2"));
    // The status is a bit set, so one bit is tested with `&`.
    EXPECT_TRUE(t.DS().miStatus() & dsbit::kConnected);
    EXPECT_EQ(ServAddrIp(t.DS().mAddrConnected()), "127.0.0.2");

    // Connected and not logging in: the service disconnects and the window counts down.
    t.ShowLogin();
    main->Startup().mHandleNetEvent(Event(kNetLost));
    EXPECT_FALSE(t.DS().miStatus() & dsbit::kConnected);
    // The countdown starts through the event loop, so the test waits for it, for at most 15 s.
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return t.Login()->ReConnectTimer.isActive(); }));
    EXPECT_EQ(t.Login()->lblHint()->text(), u"连接中断，2秒后自动重连"_s);
    // Stopped so the countdown does not go on running past the checks.
    t.Login()->ReConnectTimer.stop();

    // Status events and garbage kinds are not handled.
    main->Startup().mHandleNetEvent(Event(kNetStatus));
    main->Startup().mHandleNetEvent(Event(42));
}

TEST(MainTest, EndOfStartUpClosesTheLoginWindowAndStartsTheTimers) {
    TTerminal t(UnusedPort());
    t.ShowLogin();
    // The bit is OR-ed in so the other status bits stay as they were; `mAfterInit` must clear it.
    t.DS().SetmiStatus(t.DS().miStatus() | dsbit::kLoggingIn);
    EXPECT_TRUE(t.Main()->Startup().mbIniting());
    t.Main()->Startup().mAfterInit();
    EXPECT_FALSE(t.Main()->Startup().mbIniting());
    EXPECT_FALSE(t.DS().miStatus() & dsbit::kLoggingIn);
    EXPECT_EQ(t.Login()->Tag(), 1);
    EXPECT_EQ(t.Login()->Progress(), 100);
    EXPECT_EQ(t.Login()->result(), QDialog::Accepted);
    EXPECT_FALSE(t.Login()->isVisible());
    EXPECT_TRUE(t.Main()->Startup().PrimeIndexTimer.isActive());
    EXPECT_TRUE(t.Main()->Startup().InfoAskTimer.isActive());
    EXPECT_TRUE(t.Main()->Startup().PreAlertTimer.isActive());
    EXPECT_EQ(t.Main()->Startup().PrimeIndexTimer.interval(), 3000);
}

TEST(MainTest, NotificationsGoToTheViewOnScreen) {
    TTerminal t(UnusedPort());
    TMainFrm* main = t.Main();
    // Kept in a variable so the same notification can be sent several times. The commodity is null
    // because the recording view ignores it.
    const auto trend = [](TDataNotify& n) { n.mDispTrendInfo(nullptr); };
    // Without a view the data is dropped.
    Tell(t, trend);

    TRecordingView view(main, ctTrend);
    main->Nav().mSetCurrChild(&view);
    main->Nav().mSetCurrChild(&view);  // once more: still told once
    Tell(t, trend);
    Tell(t, [](TDataNotify& n) { n.mDispZSListInfo(); });
    // The extra parentheses stop the comma inside the braces from splitting the macro arguments.
    // The order shows trend was heard before zslist.
    EXPECT_EQ(view.calls, (QStringList{u"trend"_s, u"zslist"_s}));

    // Another view comes on screen: the one left hears nothing more.
    TRecordingView selection(main, ctTJXG);
    main->Nav().mSetCurrChild(&selection);
    Tell(t, [](TDataNotify& n) { n.mDispMktDyna(); });
    EXPECT_EQ(selection.calls, QStringList{u"mktdyna"_s});
    EXPECT_EQ(view.calls.size(), 2);
    // With no current child, the `trend` sent next must reach neither recording view.
    main->Nav().mSetCurrChild(nullptr);
    Tell(t, trend);
    EXPECT_EQ(selection.calls.size(), 1);
}

TEST(MainTest, LoginAnswerSwitchesTheTitleBar) {
    TTerminal t(UnusedPort());
    // Made before the refusal so its hint dialog is confirmed instead of blocking the test.
    TModalCatcher catcher;  // the refusal is also reported by the login window
    TMainFrm* main = t.Main();
    TRecordingView centre(main, ctUserCenter);
    main->Nav().mSetCurrChild(&centre);
    // The user name is set before the answer so the title bar has a name to show when answer 0
    // arrives.
    t.DS().SetmUserInfo({"trader01", "d", 0});
    Tell(t, [](TDataNotify& n) { n.mDispLogin(0); });
    EXPECT_TRUE(main->lblLogin()->isHidden());
    EXPECT_TRUE(main->lblRegister()->isHidden());
    EXPECT_FALSE(main->lblLogout()->isHidden());
    EXPECT_EQ(main->lblUserCenter()->text(), u"trader01"_s);
    Tell(t, [](TDataNotify& n) { n.mDispLogin(2); });
    EXPECT_FALSE(main->lblLogin()->isHidden());
    EXPECT_TRUE(main->lblLogout()->isHidden());
    EXPECT_EQ(main->lblUserCenter()->text(), u"用户中心"_s);
    // Each login answer reloads the user-centre view once: two answers give two reloads.
    EXPECT_EQ(centre.calls, (QStringList{u"reload"_s, u"reload"_s}));
    EXPECT_EQ(catcher.Last(), u"用户名或密码不正确。"_s);
    // Cleared so the navigator no longer points at `centre`, which is destroyed at the end of the
    // test.
    main->Nav().mSetCurrChild(nullptr);
}

}  // namespace

namespace {

TEST(MainTest, LogOutForgetsTheAccountAndOffersTheLoginWindow) {
    TTerminal t(UnusedPort());
    TMainFrm* main = t.Main();
    TRecordingView centre(main, ctUserCenter);
    main->Nav().mSetCurrChild(&centre);
    // Turned on so the test can check that logging out turns it off again.
    t.DS().mSetAutoLogin(true);
    t.DS().SetmUserInfo({"trader01", "d308c356689ee8b4a99eaea2ed524dd1", 0});
    // Marks the service as logged in directly, since no server is involved.
    t.DS().SetmiStatus(t.DS().miStatus() | dsbit::kLoggedIn);
    Tell(t, [](TDataNotify& n) { n.mDispLogin(0); });

    bool seen = false;
    // `mAccountAction` blocks until the login window closes. The check and the close must
    // therefore be queued beforehand and run from the event loop inside that call.
    QTimer::singleShot(50, t.Login(), [&] {
        seen = t.Login()->isVisible();
        t.Login()->reject();
    });
    main->Startup().mAccountAction(false);  // returns when the login window closes
    EXPECT_TRUE(seen);
    EXPECT_EQ(t.Login()->result(), QDialog::Rejected);
    EXPECT_FALSE(t.DS().miStatus() & dsbit::kLoggedIn);
    EXPECT_EQ(t.DS().mUserInfo().strUserName, "");
    // The account file is rewritten to the same bare line ends a terminal that never logged in
    // shows in the login tests.
    EXPECT_EQ(t.Folder().Read(u"Auth.dat"_s), QByteArray("\r\n\r\n"));
    EXPECT_FALSE(main->lblLogin()->isHidden());
    EXPECT_TRUE(main->lblLogout()->isHidden());
    EXPECT_EQ(main->lblUserCenter()->text(), u"用户中心"_s);
    // One reload comes from the login answer above and one from the log-out.
    EXPECT_EQ(centre.calls, (QStringList{u"reload"_s, u"reload"_s}));
    EXPECT_FALSE(t.DS().Config().User().AutoLogin());
    main->Nav().mSetCurrChild(nullptr);
}

}  // namespace
