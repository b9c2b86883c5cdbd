// TMainFrm: building the window, its title bar, status line and tray icon, the window
// buttons, and what the window shows of the data service.
#include "Main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QNetworkInterface>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>
#include <QWindow>

#include "Hooks.h"
#include "ImageButton.h"
#include "IndexBar.h"
#include "KBWizPanel.h"
#include "LeftTabControl.h"
#include "NavHistory.h"
#include "NavigateBar.h"
#include "Navigator.h"
#include "NewLoginFrm.h"
#include "ProgramFolder.h"
#include "QtServiceHost.h"
#include "StartupController.h"
#include "ZtTheme.h"
#include "ZtoBaseFrame.h"
#include "ZtoHintDialogFrm.h"
#include "ZtoYesNoDialogFrm.h"
#include "core/DataService.h"
#include "core/MarketClock.h"
#include "core/NavigateConfig.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kTitleHeight = 32;
constexpr int kStatusHeight = 26;

QLabel* TitleLink(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(TZtTheme::UiFont(TZtTheme::FontSize(2)));
    l->setCursor(Qt::PointingHandCursor);
    l->setStyleSheet(u"QLabel{color:#D8D8D8;padding:0 6px}QLabel:hover{color:#FF7060}"_s);
    return l;
}

QWidget* Strip(QWidget* parent, const QColor& color, int height) {
    auto* w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
    // A height of zero or less leaves the strip's height free.
    if (height > 0) w->setFixedHeight(height);
    return w;
}

// The machine's first non-loopback IPv4 address, for the account and notice requests.
QString LocalIPv4() {
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
    }
    // With no such address, the loopback address is reported instead.
    return u"127.0.0.1"_s;
}

}  // namespace

TMainFrm::TMainFrm(TDataService& ds, TQtServiceHost& host, TCredentialStore& credentials,
                   TCommandManager& commands, const TViewFactory& views,
                   const QString& startAccount)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), ds_(ds), commands_(commands) {
    setWindowTitle(u"Zentaro"_s);
    setWindowIcon(QIcon(LoadPicture(u"Img/logo.png"_s)));
    setMinimumSize(800, 560);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, zttheme::kBackground);
    setPalette(pal);

    // The install folder is recorded once, for tools that look for the program.
    QSettings settings(u"Zentaro"_s, u"Zentaro"_s);
    if (settings.value(u"InstallDir"_s).toString().isEmpty()) {
        settings.setValue(u"InstallDir"_s, TProgramFolder::Path());
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    titleBar_ = BuildTitleBar();
    column->addWidget(titleBar_);
    pnlToolBar_ = Strip(this, QColor(0x1A, 0x1A, 0x1A), 30);
    pnlToolBar_->setObjectName(u"pnlToolBar"_s);
    column->addWidget(pnlToolBar_);
    TabPanel_ = Strip(this, QColor(0x12, 0x12, 0x12), 26);
    TabPanel_->setObjectName(u"TabPanel"_s);
    column->addWidget(TabPanel_);
    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // These callbacks reach navigator_ only when they are called, so it can be created later in
    // this constructor; they must not run before it exists.
    mLTabControl = new TLeftTabControl(
        this, [this](TChildType kind) { return navigator_->mHasView(kind); },
        [this](TChildType kind) { navigator_->mOpenSibling(kind); });
    body->addWidget(mLTabControl);
    mainPanel_ = new QWidget(this);
    mainPanel_->setObjectName(u"MainPanel"_s);
    // Strong focus lets the panel take keyboard focus from clicks and from Tab.
    mainPanel_->setFocusPolicy(Qt::StrongFocus);
    // Through this window's eventFilter, the views are laid out when the panel resizes, and the
    // empty panel is painted.
    mainPanel_->installEventFilter(this);
    body->addWidget(mainPanel_, 1);
    column->addLayout(body, 1);
    // The status line creates KBWizEdit_ and indexBar_, which later steps connect and refresh.
    statusLine_ = BuildStatusLine();
    column->addWidget(statusLine_);

    // The views: tabs, history, the navigation bar and its tool bars.
    TabPanel_->installEventFilter(this);
    TNavigatorWindow window;
    window.tabPanel = TabPanel_;
    window.viewPanel = mainPanel_;
    window.leftTabs = mLTabControl;
    window.historyMoved = [this] { UpdateNavButtons(); };
    window.focusWizard = [this] { mFocusKBWizEdit(); };
    window.keyHook = [this](bool on) { mActiveKeyHook(on); };
    window.mouseHook = [this](bool on) { mActiveMouseHook(on); };
    // The navigator gets the panels and these callbacks. Through them, history moves update the
    // back and forward buttons, and the navigator switches the two input hooks on and off.
    navigator_ = std::make_unique<TNavigator>(ds_, views, std::move(window));
    auto* toolRow = new QHBoxLayout(pnlToolBar_);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->setSpacing(0);
    // navButtonRow_ already exists, built by BuildTitleBar. The first callback says whether an
    // action with a tag can run; the second runs it through the navigator.
    mNavigateBar = new TNavigateBar(
        navButtonRow_, pnlToolBar_,
        [this](int action, qint64 tag) {
            // Action 0 asks about the command named by the tag. Action 1 needs a non-negative tag
            // and an info view, action 2 is always on, and any other action is off.
            switch (action) {
                case 0:
                    return navigator_->mCmdAvailable(static_cast<uint32_t>(tag));
                case 1:
                    return tag >= 0 && navigator_->mHasView(ctInfo);
                case 2:
                    return true;
                default:
                    return false;
            }
        },
        [this](int action, qint64 tag) { navigator_->mNavAction(action, tag); });
    // The bar's buttons come from the navigate section of the configuration XML.
    mNavigateBar->mBuild(ReadNavigate(ds_.Config().ConfigXML()));
    toolRow->addStretch(1);
    // Only the look: the tool bar shows, nothing runs before start-up.
    if (!mNavigateBar->TabButtons().empty()) mNavigateBar->mPress(0, false);

    // The kind label of a security comes from the data service, given its full code.
    KBWizPanel_ = new TKBWizPanel(this, commands_, [this](const std::string& fullCode) {
        return ds_.GetCommKBType(fullCode);
    });
    KBWizPanel_->SetOnExecute([this] { mRunKBWizSelection(); });
    // Hot keys whose view this build lacks are not offered.
    KBWizPanel_->List().SetRunnable([this](const TCmdItem& item) {
        if (item.meCmdType != cdtHotKey) return true;
        // A hot key with a command id is offered when the navigator can run that command; one
        // without an id needs a K-line or price-list view.
        if (item.miID != 0) return navigator_->mCmdAvailable(static_cast<uint32_t>(item.miID));
        return navigator_->mHasView(ctKLine) || navigator_->mHasView(ctPriceList);
    });
    // KBWizEdit_ can be connected here only because BuildStatusLine ran above.
    connect(KBWizEdit_, &QLineEdit::textChanged, this, &TMainFrm::mOnKBWizEdit);
    mKeyHook = new TKeyboardHook(this);
    mKeyHook->SetOnPreExecute([this](QWindow* w, QEvent* e) { return OnKeyHook(w, e); });
    // The keyboard hook runs from the start. The mouse hook is switched on and off only through
    // the navigator's mouseHook callback.
    mKeyHook->SetActive(true);
    mMouseHook = new TMouseHook(this);
    mMouseHook->SetOnPreExecute([this](QWindow* w, QEvent* e) { return OnMouseHook(w, e); });
    // Sets the back and forward buttons from the navigator's history as it starts.
    UpdateNavButtons();

    // The local address reaches the data service before start-up begins.
    ds_.SetLocalIP(LocalIPv4().toStdString());
    BuildTray();

    // The login window hears the service first, then the window, then the view on screen.
    TStartupWindow startup;
    startup.window = this;
    startup.navigator = navigator_.get();
    startup.navigateBar = mNavigateBar;
    startup.showAccount = [this](bool loggedIn) { ShowAccountLabels(loggedIn); };
    startup.closeNow = [this] { mCloseNow(); };
    // The start-up controller gets the window, navigator and navigate bar, and calls back to show
    // the account labels or to close without asking.
    startup_ = std::make_unique<TStartupController>(ds_, host, credentials, startAccount,
                                                    std::move(startup));
    ShowAccountLabels(false);
    // Registering last means notifications arrive only once every part they touch exists; the
    // destructor resets the token first.
    token_ = ds_.mAddListener(*this);
}

TMainFrm::~TMainFrm() {
    // Nothing may reach this window once it is going: no notifications, no events, no
    // input through the hooks; then the views.
    token_.Reset();
    startup_.reset();
    delete mKeyHook;
    mKeyHook = nullptr;
    delete mMouseHook;
    mMouseHook = nullptr;
    navigator_.reset();
    if (tray_) tray_->hide();
}

TZtoBaseFrame* TMainFrm::mCurrChild() const {
    return navigator_->mCurrChild();
}

// Refreshes the index bar and the market clock text, both read from the data service.
void TMainFrm::mDispPrimIndex() {
    indexBar_->Refresh(ds_);
    lblMarketClock_->setText(QString::fromStdString(MarketClockOf(ds_).text));
}

void TMainFrm::mAfterInit() {
    // The ticker's lines come with the notices; until then only the index bar shows.
    mDispPrimIndex();
}

void TMainFrm::mDispLogin(int32_t result) {
    // Result 0 counts as logged in; any other result shows the register and login links.
    ShowAccountLabels(result == 0);
}

void TMainFrm::mShowHint(std::string_view text) {
    ::mShowHint(this, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void TMainFrm::mCopyData(int identifier, const QString& text) {
    // Other identifiers and blank text are ignored. The text is matched as a security, and the
    // first match's trend view opens.
    if (identifier != 1128 || text.trimmed().isEmpty()) return;
    const QByteArray input = text.trimmed().toUtf8();
    commands_.mPrepareMatchData(
        std::string_view(input.constData(), static_cast<size_t>(input.size())),
        TMatchType::mtSelectComm);
    // No match opens nothing. The wizard list keeps its own copy of its matches, so re-matching
    // the shared command manager here leaves its rows as they were.
    if (commands_.miMatchNum() == 0) return;
    navigator_->mGotoTrend(commands_.mGetMatch(0).mpCmdItem->mstrCode);
}

void TMainFrm::UpdateNavButtons() {
    // Each button is enabled only while the history can move in that direction.
    btnLeft_->setEnabled(navigator_->NavHistory()->CanBack());
    btnRight_->setEnabled(navigator_->NavHistory()->CanForward());
}

void TMainFrm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (startup_->mAwaitingFullSize()) {
        // A borderless window is maximised by hand: without a window manager (or with one
        // that ignores the request) it still covers the work area.
        if (const QScreen* s = screen()) setGeometry(s->availableGeometry());
    }
}

void TMainFrm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Each resize reports the window width and the screen's work-area width to the start-up
    // controller.
    if (const QScreen* s = screen())
        startup_->mWindowResized(width(), s->availableGeometry().width());
}

QWidget* TMainFrm::BuildTitleBar() {
    QWidget* bar = Strip(this, zttheme::kTitleBar, kTitleHeight);
    bar->setObjectName(u"TitleBar"_s);
    // Through the filter, a left press on the bar drags the window and a double click toggles
    // maximised.
    bar->installEventFilter(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 0, 0);
    row->setSpacing(0);
    auto* logo = new QLabel(bar);
    logo->setPixmap(LoadPicture(u"Img/logo.png"_s).scaledToHeight(20, Qt::SmoothTransformation));
    row->addWidget(logo);
    row->addSpacing(6);
    lblCaption_ = new QLabel(u"Zentaro"_s, bar);
    lblCaption_->setFont(TZtTheme::UiFont(TZtTheme::FontSize(1), true));
    lblCaption_->setStyleSheet(u"color:#F0F0F0"_s);
    row->addWidget(lblCaption_);
    row->addSpacing(18);
    // Each button loads name.png as its normal picture and name2.png as its hover picture, and the
    // bar owns it.
    const auto top = [bar](const QString& name) {
        return new TImageButton(LoadPicture(u"TopButton/"_s + name + u".png"_s),
                                LoadPicture(u"TopButton/"_s + name + u"2.png"_s), bar);
    };
    btnHome_ = top(u"Home"_s);
    btnLeft_ = top(u"Left"_s);
    btnRight_ = top(u"Right"_s);
    btnHome_->setToolTip(u"首页"_s);
    btnLeft_->setToolTip(u"后退"_s);
    btnRight_->setToolTip(u"前进"_s);
    for (TImageButton* b : {btnHome_, btnLeft_, btnRight_}) row->addWidget(b);
    btnHome_->setObjectName(u"btnHome"_s);
    btnLeft_->setObjectName(u"btnLeft"_s);
    btnRight_->setObjectName(u"btnRight"_s);
    connect(btnHome_, &TImageButton::clicked, this, [this] {
        TGoToArgs a;
        a.kind = ctHomePage;
        navigator_->mGoTo(a);
    });
    connect(btnLeft_, &TImageButton::clicked, this,
            [this] { navigator_->NavHistory()->mNav(gtBackward); });
    connect(btnRight_, &TImageButton::clicked, this,
            [this] { navigator_->NavHistory()->mNav(gtForward); });
    row->addSpacing(16);
    // The navigate bar fills this row with its buttons later in the constructor.
    navButtonRow_ = new QWidget(bar);
    navButtonRow_->setObjectName(u"NavButtons"_s);
    auto* navRow = new QHBoxLayout(navButtonRow_);
    navRow->setContentsMargins(0, 0, 0, 0);
    navRow->setSpacing(2);
    row->addWidget(navButtonRow_);
    row->addStretch(1);

    lblRegister_ = TitleLink(u"注册"_s, bar);
    lblLogin_ = TitleLink(u"登录"_s, bar);
    lblUserCenter_ = TitleLink(u"用户中心"_s, bar);
    lblLogout_ = TitleLink(u"退出"_s, bar);
    for (QLabel* l : {lblRegister_, lblLogin_, lblUserCenter_, lblLogout_}) {
        // Clicks on the account links are handled in eventFilter.
        l->installEventFilter(this);
        row->addWidget(l);
    }
    row->addSpacing(12);
    TImageButton* min = top(u"Min"_s);
    btnMax_ = top(u"Max"_s);
    TImageButton* close = top(u"Close"_s);
    min->setObjectName(u"btnMin"_s);
    btnMax_->setObjectName(u"btnMax"_s);
    close->setObjectName(u"btnClose"_s);
    row->addWidget(min);
    row->addWidget(btnMax_);
    row->addWidget(close);
    // Minimising hides the window to the tray when one exists.
    connect(min, &TImageButton::clicked, this, &TMainFrm::MinimizeToTray);
    connect(btnMax_, &TImageButton::clicked, this, &TMainFrm::ToggleMaximized);
    // Close runs closeEvent, which asks first.
    connect(close, &TImageButton::clicked, this, &QWidget::close);
    return bar;
}

QWidget* TMainFrm::BuildStatusLine() {
    QWidget* line = Strip(this, QColor(0x0C, 0x0C, 0x0C), kStatusHeight);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    indexBar_ = new TIndexBar(line);
    indexBar_->setObjectName(u"IndexPanel"_s);
    row->addWidget(indexBar_);

    KBWizArea_ = new QWidget(line);
    KBWizArea_->setObjectName(u"KBWizArea"_s);
    // The edit sits on the background picture inside a fixed 180 by 24 area.
    KBWizArea_->setFixedSize(180, 24);
    auto* wizBack = new QLabel(KBWizArea_);
    wizBack->setPixmap(LoadPicture(u"Img/KBWiz.jpg"_s));
    wizBack->setGeometry(0, 0, 180, 24);
    KBWizEdit_ = new QLineEdit(KBWizArea_);
    KBWizEdit_->setObjectName(u"KBWizEdit"_s);
    KBWizEdit_->setGeometry(6, 3, 150, 18);
    KBWizEdit_->setFrame(false);
    KBWizEdit_->setMaxLength(12);  // the longest key
    KBWizEdit_->setPlaceholderText(u"请输入代码/拼音"_s);
    KBWizEdit_->setStyleSheet(u"QLineEdit{background:transparent;color:#E6E6E6}"_s);
    row->addSpacing(8);
    row->addWidget(KBWizArea_);

    PMDPanel_ = new QWidget(line);
    PMDPanel_->setObjectName(u"PMDPanel"_s);
    // The stretch factor gives this panel the line's spare width, which keeps the clock at the
    // right edge.
    row->addWidget(PMDPanel_, 1);

    // The market's own clock: a replayed or always-open market need not run on today's date.
    lblMarketClock_ = new QLabel(line);
    lblMarketClock_->setObjectName(u"MarketClock"_s);
    lblMarketClock_->setFont(TZtTheme::UiFont(TZtTheme::FontSize(3)));
    lblMarketClock_->setStyleSheet(u"QLabel{color:#A0A0A0}"_s);
    lblMarketClock_->setToolTip(u"行情时间（以行情服务器的时钟为准）"_s);
    row->addWidget(lblMarketClock_);
    row->addSpacing(10);
    return line;
}

void TMainFrm::BuildTray() {
    tray_ = new QSystemTrayIcon(QIcon(LoadPicture(u"Img/logo.png"_s)), this);
    tray_->setToolTip(u"Zentaro"_s);
    trayMenu_ = new QMenu(this);
    QAction* quit = trayMenu_->addAction(u"退出"_s);
    // Quit goes through close, so the close question is asked here too.
    connect(quit, &QAction::triggered, this, &QWidget::close);
    tray_->setContextMenu(trayMenu_);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A single or double click on the icon brings the window back; the context menu
                // offers quitting.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                    RestoreFromTray();
                }
            });
}

void TMainFrm::ShowAccountLabels(bool loggedIn) {
    lblRegister_->setVisible(!loggedIn);
    lblLogin_->setVisible(!loggedIn);
    lblLogout_->setVisible(loggedIn);
    lblUserCenter_->setVisible(loggedIn);
    // When logged in, the user centre link shows the account's user name.
    lblUserCenter_->setText(loggedIn ? QString::fromStdString(ds_.mUserInfo().strUserName)
                                     : u"用户中心"_s);
}

void TMainFrm::MinimizeToTray() {
    // The state is kept so that a maximised window comes back maximised.
    PreState = windowState();
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_->show();
        hide();
    } else {
        // Without a tray the window only minimises, or it could not be brought back.
        showMinimized();
    }
}

void TMainFrm::RestoreFromTray() {
    if (isHidden() || isMinimized()) {
        // Clears only the minimised flag from the kept state and adds active: a window that was
        // maximised returns maximised.
        setWindowState((PreState & ~Qt::WindowMinimized) | Qt::WindowActive);
        show();
    }
    // The window is raised and activated even when it was already visible, so a request from
    // another instance brings it to the front.
    raise();
    activateWindow();
    tray_->hide();
}

void TMainFrm::mActivateFromOtherInstance() {
    RestoreFromTray();
}

void TMainFrm::ToggleMaximized() {
    if (isMaximized()) {
        showNormal();
    } else {
        showMaximized();
    }
}

void TMainFrm::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setPen(zttheme::kLine);
    // The one-pixel border is drawn in the layout's one-pixel margins.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TMainFrm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        // The maximise button's tip names what a click would do next.
        btnMax_->setToolTip(isMaximized() ? u"还原"_s : u"最大化"_s);
    }
    QWidget::changeEvent(event);
}

bool TMainFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == mainPanel_) navigator_->mLayoutViews();
        if (watched == TabPanel_) navigator_->VTabControl()->mLayout();
        // Resizes pass on, so the panels still handle them.
        return false;
    }
    if (watched == mainPanel_ && event->type() == QEvent::Paint) {
        // Until a view fills the panel it shows the program's mark, dimmed.
        if (navigator_->mCurrChild() == nullptr) {
            QPainter p(mainPanel_);
            p.fillRect(mainPanel_->rect(), zttheme::kBackground);
            const QPixmap logo = LoadPicture(u"Img/logo.png"_s);
            const QPoint c = mainPanel_->rect().center();
            p.setOpacity(0.18);
            p.drawPixmap(c.x() - logo.width() / 2, c.y() - logo.height(), logo);
            p.setPen(zttheme::kText);
            p.setFont(TZtTheme::UiFont(18, true));
            p.drawText(QRect(0, c.y() + 6, mainPanel_->width(), 34), Qt::AlignCenter, u"Zentaro"_s);
        }
        // Returning true stops the panel's own painting whether or not the mark was drawn.
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == titleBar_) {
        ToggleMaximized();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == titleBar_) {
            // startSystemMove hands the drag to the window system for as long as the button is
            // held.
            if (windowHandle()) windowHandle()->startSystemMove();
            return true;
        }
        if (watched == lblLogin_ || watched == lblLogout_) {
            // Login and logout both go to the same account action; registering passes true.
            startup_->mAccountAction(false);
            return true;
        }
        if (watched == lblRegister_) {
            startup_->mAccountAction(true);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMainFrm::closeEvent(QCloseEvent* event) {
    // No question is asked while start-up is still initialising, or once close has been confirmed
    // by an earlier accepted close or by mCloseNow.
    if (!closeConfirmed_ && !startup_->mbIniting()) {
        TZtoYesNoDialogForm ask(this, u"确定要退出Zentaro吗？"_s, u"提示"_s);
        if (ask.exec() != QDialog::Accepted) {
            event->ignore();
            return;
        }
    }
    closeConfirmed_ = true;
    TNewLoginForm* login = startup_->LoginForm();
    // The login window's timers stop so none of them fires while the program shuts down.
    login->ConnectTimer.stop();
    login->LoginTimer.stop();
    login->ReConnectTimer.stop();
    // A visible login window is ended with a rejected result.
    if (login->isVisible()) login->done(QDialog::Rejected);
    tray_->hide();
    event->accept();
    // The entry frees the window and then the data service, which saves and disconnects.
    QApplication::quit();
}

void TMainFrm::mCloseNow() {
    closeConfirmed_ = true;
    // The close is confirmed first, so closeEvent closes without asking.
    close();
}
