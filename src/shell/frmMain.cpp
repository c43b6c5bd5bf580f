/*
 * Builds and runs the program's main window: the status and alert-style labels, the plugin tree,
 * the three link rows and the menus, all laid out in twips converted to pixels. The window owns
 * the plugin library and the update scheduler, and starts the 15-second tick timer only after Load
 * has loaded the plugins, the settings and the window's place. It also serves them as host:
 * library commands, the status, text, alerts and questions dialogs the scheduler sends out, and
 * the configuration's status, style, tree and idle settings. Mouse input on the tree viewport and
 * on the labels and pictures reaches one event filter, which tracks right clicks and pointer drift
 * and dispatches link and menu clicks. Closing only parks the window off screen to the left; after
 * StopUpdates the next close stores the geometry and really closes.
 */
#include "frmMain.h"

#include "AlertWindowBase.h"
#include "DebugLog.h"
#include "PluginTreeWidget.h"
#include "ScreenTwips.h"
#include "ShellPictures.h"
#include "TrayView.h"
#include "frmActivatePlugin.h"
#include "frmRenameCopy.h"
#include "frmStickyOrvane.h"
#include "modHttp.h"
#include "modLoad.h"
#include "modOrvane.h"
#include "modUtilitiesUi.h"
#include "modXPTheme.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidgetItem>

namespace {

// A function-local static, built on the first call and shared by the title, the menus, the tray's
// tool tip and the welcome alert.
const QString& ProductName()
{
    static const QString sName = QStringLiteral("Orvane");
    return sName;
}

// The window as designed, frame included, and what the frame takes of it.
constexpr int kDesignedWidth = 4455;
constexpr int kDesignedHeight = 5580;
constexpr int kFrameWidth = 90;
// Window sizes stored in the settings include the frame, while resize sets the client area, so
// each conversion subtracts or adds these values.
constexpr int kFrameHeight = 90 + 270;
constexpr int kTreeLeft = 240;
constexpr int kTreeTop = 960;
// Height of the link strip at the bottom; Resize keeps the tree ending where this strip begins.
constexpr int kControlsHeight = 1455;
// A pointer that moved this far between the click and the double click
// makes the double click count for nothing.
constexpr int kSteadyTwips = 10;
// The smallest the user may make the window, frame included, in pixels.
constexpr int kMinimumWidth = 305;
constexpr int kMinimumHeight = 125;

// Plain text keeps the label from reading its text as markup; adjustSize fits the label to its
// text, so a later setText needs another adjustSize, as ShowStatus does.
QLabel* MakeLabel(QWidget* pParent, const QString& sName, const QString& sText, bool bBold, int lLeft,
                  int lTop)
{
    auto* pLabel = new QLabel(sText, pParent);
    pLabel->setObjectName(sName);
    pLabel->setTextFormat(Qt::PlainText);
    pLabel->setFont(AlertFont(bBold));
    QPalette oPalette = pLabel->palette();
    oPalette.setColor(QPalette::WindowText, QColor(0x40, 0x40, 0x40));
    pLabel->setPalette(oPalette);
    // Positions are given in twips and converted on each axis separately.
    pLabel->move(TwipsToPixelsX(lLeft), TwipsToPixelsY(lTop));
    pLabel->adjustSize();
    return pLabel;
}

QLabel* MakePicture(QWidget* pParent, const QString& sName, const QPixmap& oPicture, int lLeft, int lTop)
{
    auto* pLabel = new QLabel(pParent);
    pLabel->setObjectName(sName);
    pLabel->setPixmap(oPicture);
    pLabel->move(TwipsToPixelsX(lLeft), TwipsToPixelsY(lTop));
    pLabel->adjustSize();
    return pLabel;
}

} // namespace

// The library and the scheduler are made after BuildWindow, since both are given the tree; the
// context learns the scheduler as its observer only once the scheduler exists.
frmMain::frmMain(std::unique_ptr<IdleSource> oIdleSource)
    : oAlertWindows(Inet1), oQuestionsForms(Inet1), oContext{Inet1, oAlertWindows, oQuestionsForms, nullptr},
      oIdle(std::move(oIdleSource)), tvwPlugins(nullptr)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(ProductName());
    // The smallest size counts the frame, as the stored sizes do.
    setMinimumSize(kMinimumWidth - TwipsToPixelsX(kFrameWidth),
                   kMinimumHeight - TwipsToPixelsY(kFrameHeight));
    BuildWindow();
    BuildMenus();

    oLibrary = std::make_unique<PluginLibrary>(oContext, *tvwPlugins, *this);
    oScheduler = std::make_unique<UpdateScheduler>(*oLibrary, *tvwPlugins, *this, oIdle);
    oContext.pObserver = oScheduler.get();

    // The timer is made here but not started; Load starts it last, so no tick reaches the plugins
    // before they and the settings are loaded.
    tmrUpdate = new QTimer(this);
    tmrUpdate->setObjectName(QStringLiteral("tmrUpdate"));
    tmrUpdate->setInterval(UpdateScheduler::kTickMilliseconds);
    connect(tmrUpdate, &QTimer::timeout, this, [this] { oScheduler->Tick(); });

    // Escape hides the window to the tray, as the close box does.
    auto* pEscape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(pEscape, &QShortcut::activated, this, &frmMain::HideForm);

    ApplyButtonTheme(this);
}

frmMain::~frmMain()
{
    // The configuration loses its host first, so nothing it does during teardown calls back into
    // this window.
    modConfiguration::SetHost(nullptr);
    // The plugins may still hold questions dialogs; they go before the
    // windows' makers they were made with.
    oContext.pObserver = nullptr;
    // The scheduler goes before the library, which it holds by reference.
    oScheduler.reset();
    oLibrary.reset();
}

void frmMain::BuildWindow()
{
    pClient = new QWidget(this);
    pClient->setObjectName(QStringLiteral("pClient"));
    UseWhiteBackground(pClient);
    setCentralWidget(pClient);

    imgTGradient = MakePicture(pClient, QStringLiteral("imgTGradient"),
                               TitleGradient(QSize(TwipsToPixelsX(4260), TwipsToPixelsY(630))), 120, 120);
    lblMyStatus =
        MakeLabel(pClient, QStringLiteral("lblMyStatus"), QStringLiteral("My Status:"), false, 240, 225);
    lblOutMyStatus =
        MakeLabel(pClient, QStringLiteral("lblOutMyStatus"), QStringLiteral("Here"), true, 1680, 215);
    imgMyStatus = MakePicture(pClient, QStringLiteral("imgMyStatus"), MenuArrow(), 1470, 305);
    lblOutMyStatusDescription = MakeLabel(pClient, QStringLiteral("lblOutMyStatusDescription"),
                                          QStringLiteral("(Regular alerts)"), false, 2280, 215);
    lblMyUpdates =
        MakeLabel(pClient, QStringLiteral("lblMyUpdates"), QStringLiteral("My Alerts:"), false, 240, 455);
    lblOutMyUpdates =
        MakeLabel(pClient, QStringLiteral("lblOutMyUpdates"), QStringLiteral("Mixed"), true, 1680, 450);
    imgMyUpdates = MakePicture(pClient, QStringLiteral("imgMyUpdates"), MenuArrow(), 1470, 545);

    tvwPlugins = new PluginTreeWidget(pClient);
    tvwPlugins->setObjectName(QStringLiteral("tvwPlugins"));
    SetGeometryTwips(tvwPlugins, kTreeLeft, kTreeTop, 4095, 2775);
    // A double click does not toggle expansion, since a single click already does in OnTreeClicked
    // and a double click runs or activates the plugin.
    tvwPlugins->setExpandsOnDoubleClick(false);
    // Mouse tracking makes the viewport send moves with no button held, which the event filter
    // needs to notice pointer drift between clicks.
    tvwPlugins->viewport()->setMouseTracking(true);
    tvwPlugins->viewport()->installEventFilter(this);
    connect(tvwPlugins, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* pNode) { OnTreeClicked(pNode); });
    connect(tvwPlugins, &QTreeWidget::itemDoubleClicked, this, [this] { OnTreeDoubleClicked(); });

    picControls = new QWidget(pClient);
    picControls->setObjectName(QStringLiteral("picControls"));
    SetGeometryTwips(picControls, 0, 3840, kDesignedWidth, kControlsHeight);
    imgBGradient = new QLabel(picControls);
    imgBGradient->setObjectName(QStringLiteral("imgBGradient"));
    // The gradient is scaled to fill the strip; Resize refits it whenever the strip widens.
    imgBGradient->setScaledContents(true);
    imgBGradient->setPixmap(ControlsGradient(picControls->size()));
    imgBGradient->setGeometry(picControls->rect());

    // One row of the link strip: the object names of its text and icon, the text, the icon value
    // that also identifies the link, and the tops of the text and icon in twips.
    struct Link {
        const char* sName;
        const char* sIcon;
        const char* sText;
        LinkIcon icon;
        int lTop;
        int lIconTop;
        void (frmMain::*pCommand)();
    };
    const Link cLinks[] = {
        {"lblFindMorePlugins", "imgFindMorePlugins", "Click Here To Find More Plugins", LinkIcon::FindMore,
         570, 580, &frmMain::GoFindMorePlugins},
        {"lblUpdateAll", "imgUpdateAll", "Click Here To Run All Plugins Now", LinkIcon::RunAll, 825, 845,
         nullptr},
        {"lblCreateNewPlugin", "imgCreateNewPlugin", "Click Here To Create Your Own Plugin!",
         LinkIcon::CreateNew, 1080, 1110, &frmMain::CreateNewPlugin},
    };
    for (const Link& oLink : cLinks) {
        QLabel* pText = MakeLabel(picControls, QString::fromLatin1(oLink.sName),
                                  QString::fromLatin1(oLink.sText), true, 510, oLink.lTop);
        QPalette oWhite = pText->palette();
        oWhite.setColor(QPalette::WindowText, Qt::white);
        pText->setPalette(oWhite);
        pText->setCursor(Qt::PointingHandCursor);
        QLabel* pIcon = MakePicture(picControls, QString::fromLatin1(oLink.sIcon), LinkPicture(oLink.icon),
                                    240, oLink.lIconTop);
        pIcon->setCursor(Qt::PointingHandCursor);
        // Both parts carry the link's icon value as a property; eventFilter reads it on mouse
        // release to tell which link was clicked, so the text and the icon act alike.
        for (QLabel* pPart : {pText, pIcon}) {
            pPart->installEventFilter(this);
            pPart->setProperty("orvaneLink", QVariant::fromValue(int(oLink.icon)));
        }
    }

    // These parts are filtered so that a release on any of them opens the status or alert-style
    // menu.
    for (QLabel* pPart : {lblMyStatus, lblOutMyStatus, lblOutMyStatusDescription, imgMyStatus, lblMyUpdates,
                          lblOutMyUpdates, imgMyUpdates, imgTGradient})
        pPart->installEventFilter(this);
    // The title gradient goes under its sibling labels and pictures, so they draw above it and a
    // click on them reaches them rather than the gradient.
    imgTGradient->lower();

    lblStatusText = new QLabel(this);
    lblStatusText->setObjectName(QStringLiteral("lblStatusText"));
    statusBar()->setObjectName(QStringLiteral("statBar"));
    statusBar()->setSizeGripEnabled(true);
    statusBar()->addWidget(lblStatusText, 1);
    statusBar()->setFixedHeight(TwipsToPixelsY(300));

    // The client starts at the designed size less the frame; PlaceWindow later replaces it with
    // the stored size.
    resize(TwipsToPixelsX(kDesignedWidth - kFrameWidth), TwipsToPixelsY(kDesignedHeight - kFrameHeight));
}

void frmMain::BuildMenus()
{
    QMenu* mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFile->addAction(QStringLiteral("&Import Plugin"), this, &frmMain::ImportPlugin);
    mnuFile->addSeparator();
    mnuFile->addAction(ProductName() + QStringLiteral(" &Home"), this, &frmMain::GoHomePage);
    mnuFile->addAction(QStringLiteral("&Find More Plugins"), this, &frmMain::GoFindMorePlugins);
    mnuFile->addSeparator();
    mnuFile->addAction(QStringLiteral("&Close"), this, &frmMain::HideForm);

    QMenu* mnuTools = menuBar()->addMenu(QStringLiteral("&Tools"));
    mnuTools->setObjectName(QStringLiteral("mnuTools"));
    mnuTools->addAction(QStringLiteral("&Options..."), this, &frmMain::optionsRequested);
    mnuTools->addSeparator();
    mnuTools->addAction(QStringLiteral("&Create New Plugin"), this, &frmMain::CreateNewPlugin);

    QMenu* mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelp->addAction(QStringLiteral("&Help Topics"), this, &frmMain::GoHelpPage);
    mnuHelp->addSeparator();
    mnuHelp->addAction(QStringLiteral("&Statistics"), this, [this] { WelcomeToOrvane(true); });
    mnuHelp->addAction(QStringLiteral("Send Us Your &Comments!"), this, &frmMain::GoFeedback);
    mnuHelp->addSeparator();
    mnuHelp->addAction(QStringLiteral("About ") + ProductName(), this, &frmMain::aboutRequested);
    mnuHelp->addAction(ProductName() + QStringLiteral(" &Home"), this, &frmMain::GoHomePage);

    mnuStatus = new QMenu(QStringLiteral("&Status"), this);
    mnuStatus->setObjectName(QStringLiteral("mnuStatus"));
    // The group makes Here and Away exclusive; the actions only ask the scheduler, and the checks
    // are set again in ShowStatus.
    auto* pStatusGroup = new QActionGroup(mnuStatus);
    mnuHere = mnuStatus->addAction(QStringLiteral("Here"), this, [this] { oScheduler->SetMyStatus(true); });
    mnuAway = mnuStatus->addAction(QStringLiteral("Away"), this, [this] { oScheduler->SetMyStatus(false); });
    for (QAction* pItem : {mnuHere, mnuAway}) {
        pItem->setCheckable(true);
        pStatusGroup->addAction(pItem);
    }
    mnuHere->setChecked(true);

    mnuUpdates = new QMenu(QStringLiteral("&Updates"), this);
    mnuUpdates->setObjectName(QStringLiteral("mnuUpdates"));
    auto* pStyleGroup = new QActionGroup(mnuUpdates);
    const QStringList cStyles = {QStringLiteral("Animated"), QStringLiteral("Sticky"),
                                 QStringLiteral("Mixed")};
    // Each item passes its index in this list as the style; ShowUpdateStyle checks the item at the
    // same index, so the order here and there must match.
    for (int iStyle = 0; iStyle < cStyles.size(); ++iStyle) {
        QAction* pItem = mnuUpdates->addAction(cStyles.at(iStyle), this,
                                               [this, iStyle] { oScheduler->SetMyUpdateStyle(iStyle); });
        pItem->setCheckable(true);
        pStyleGroup->addAction(pItem);
        cStyleItems.append(pItem);
    }

    mnuActive = new QMenu(QStringLiteral("Active"), this);
    mnuActive->setObjectName(QStringLiteral("mnuActive"));
    // Every active-node action reads sMenuNodeKey when it is chosen, not when the menu opened;
    // MenuPluginID gives 0 for a key that is not an active node's, and 0 means nothing is done.
    QAction* pRunNow = mnuActive->addAction(QStringLiteral("&Run now"), this, [this] {
        if (const qint16 iPluginID = MenuPluginID())
            oScheduler->Update(true, iPluginID);
    });
    mnuActive->setDefaultAction(pRunNow);
    mnuActive->addAction(QStringLiteral("&Open URL"), this, [this] {
        if (const qint16 iPluginID = MenuPluginID())
            oLibrary->OpenGoURL(iPluginID, {});
    });
    mnuActive->addSeparator();
    // The item's check is set from what ToggleSticky returns, not left as Qt toggled it on the
    // click.
    mnuActiveSticky = mnuActive->addAction(QStringLiteral("Sticky"), this, [this] {
        if (const qint16 iPluginID = MenuPluginID())
            mnuActiveSticky->setChecked(oLibrary->ToggleSticky(iPluginID));
    });
    mnuActiveSticky->setCheckable(true);
    mnuActive->addSeparator();
    mnuActive->addAction(QStringLiteral("&Rename copy"), this, [this] {
        if (clsPlugin* pPlugin = oLibrary->GetPluginByID(MenuPluginID()))
            OpenRenameCopyDialog(*pPlugin);
    });
    mnuActive->addAction(QStringLiteral("&Deactivate"), this, [this] {
        if (const qint16 iPluginID = MenuPluginID())
            oLibrary->DeactivatePlugin(iPluginID);
    });
    mnuActive->addAction(QStringLiteral("D&uplicate"), this, [this] {
        if (const clsPlugin* pPlugin = oLibrary->GetPluginByID(MenuPluginID()))
            OpenActivatePluginDialog(pPlugin->GetFilename(), true, true);
    });
    mnuActive->addAction(QStringLiteral("De&lete"), this, [this] {
        if (const qint16 iPluginID = MenuPluginID())
            oLibrary->DeletePlugin(iPluginID, {});
    });
    mnuActive->addSeparator();
    mnuActiveProperties = mnuActive->addAction(QStringLiteral("&Properties"), this, [this] {
        if (const qint16 iPluginID = MenuPluginID())
            oLibrary->EditPlugin(iPluginID);
    });

    mnuNotActive = new QMenu(QStringLiteral("Not active"), this);
    mnuNotActive->setObjectName(QStringLiteral("mnuNotActive"));
    // The not-active actions pass the node key itself: with id 0 to open a URL or delete, and as
    // the file name to activate.
    mnuNotActive->addAction(QStringLiteral("&Open URL"), this, [this] {
        if (!sMenuNodeKey.isEmpty())
            oLibrary->OpenGoURL(0, sMenuNodeKey);
    });
    mnuNotActive->addSeparator();
    QAction* pActivate = mnuNotActive->addAction(QStringLiteral("&Activate"), this, [this] {
        if (!sMenuNodeKey.isEmpty())
            OpenActivatePluginDialog(sMenuNodeKey, false, false);
    });
    mnuNotActive->setDefaultAction(pActivate);
    mnuNotActive->addAction(QStringLiteral("De&lete"), this, [this] {
        if (!sMenuNodeKey.isEmpty())
            oLibrary->DeletePlugin(0, sMenuNodeKey);
    });
}

void frmMain::SetTray(TrayView* pNewTray)
{
    // The tray may be absent; every use of pTray below checks it first.
    pTray = pNewTray;
}

void frmMain::Load()
{
    // The work area's right edge and the stack bottom are read first, since PlaceWindow clamps the
    // stored geometry to them.
    modOrvane::UpdateWorkAreaRight();
    modOrvane::ResetStackBottom();
    oScheduler->SetMyStatus(oScheduler->GetMyStatus());
    oScheduler->SetMyStatus(true);
    Position();
    modConfiguration::CreateDirectoryStructure();
    oLibrary->LoadAllPlugins();
    setWindowTitle(ProductName());
    ResetMenu();
    // The configuration gets this window as its host only after the plugins and the tray menu are
    // in place, and just before it loads.
    modConfiguration::SetHost(this);
    modConfiguration::LoadConfiguration();
    PlaceWindow();
    // Ticks start only now, once the plugins, the settings and the window are all set.
    tmrUpdate->start();
}

void frmMain::PlaceWindow()
{
    // Stored geometry is in twips and includes the frame. A missing size, zero or negative, means
    // the designed size, placed 450 twips in from the work area's right edge and 900 from the top.
    const modConfiguration::Settings& oSettings = modConfiguration::Current();
    const int lRight = modOrvane::WorkAreaRight();
    const int lBottom = modOrvane::StackBottom();
    if (oSettings.WindowW <= 0 || oSettings.WindowH <= 0) {
        resize(TwipsToPixelsX(kDesignedWidth - kFrameWidth), TwipsToPixelsY(kDesignedHeight - kFrameHeight));
        move(TwipsToPixelsX(lRight - kDesignedWidth - 450), TwipsToPixelsY(900));
        return;
    }
    // Each axis is clamped into the work area, size first, then the corner. Example: width 5000
    // and left -4500 (a parked window) with a right edge of 19200 give width 5000 and left 0;
    // width 20000 gives width 19200 and left 0.
    const int lWidth = std::min(oSettings.WindowW, lRight);
    const int lLeft = std::min(std::max(oSettings.WindowX, 0), lRight - lWidth);
    const int lHeight = std::min(oSettings.WindowH, lBottom);
    const int lTop = std::min(std::max(oSettings.WindowY, 0), lBottom - lHeight);
    resize(TwipsToPixelsX(lWidth - kFrameWidth), TwipsToPixelsY(lHeight - kFrameHeight));
    move(TwipsToPixelsX(lLeft), TwipsToPixelsY(lTop));
}

// ---- The window ----

void frmMain::Position()
{
    // Remembers the left edge in twips, the value ShowForm restores after HideForm parks the
    // window.
    lRememberedLeft = PixelsToTwipsX(x());
}

void frmMain::HideForm()
{
    // Qt has no way to draw the caption's flight into the tray; the window
    // simply goes.
    hide();
    // In the normal state the left edge is remembered and the window parked one frame width left
    // of the screen's origin; ShowForm tests for exactly that position.
    if (!isMaximized() && !isMinimized()) {
        lRememberedLeft = PixelsToTwipsX(x());
        move(-frameGeometry().width(), y());
    }
}

void frmMain::ShowForm()
{
    // A parked window goes back to its remembered left edge; a minimized one is restored and
    // events run before it is shown, raised and activated.
    if (!isMaximized() && !isMinimized() && x() <= -frameGeometry().width()) {
        move(TwipsToPixelsX(lRememberedLeft), y());
    } else if (isMinimized()) {
        showNormal();
        QCoreApplication::processEvents();
    }
    show();
    raise();
    activateWindow();
}

void frmMain::Resize()
{
    // Example: a client 400 pixels high with a 97-pixel strip and the tree at 64 gives the tree
    // 239 pixels; a client under 161 pixels hides the tree, and the strip then sits at the tree's
    // top.
    const int iTreeTop = tvwPlugins->y();
    const int iTreeHeight = pClient->height() - picControls->height() - iTreeTop;
    if (iTreeHeight < 0) {
        tvwPlugins->hide();
    } else {
        tvwPlugins->show();
        tvwPlugins->resize(tvwPlugins->width(), iTreeHeight);
    }
    // The tree keeps equal margins left and right plus 90 more twips, and its width never goes
    // below zero.
    const int iTreeWidth = width() - 2 * tvwPlugins->x() - TwipsToPixelsX(90);
    tvwPlugins->resize(std::max(iTreeWidth, 0), tvwPlugins->height());
    picControls->move(0, iTreeTop + std::max(iTreeHeight, 0));
    // The strip only grows: once narrower than the window it becomes twice the window's width, so
    // widening by small steps does not resize it each time.
    if (width() > picControls->width()) {
        picControls->resize(2 * width(), picControls->height());
        imgBGradient->setGeometry(picControls->rect());
    }
}

void frmMain::resizeEvent(QResizeEvent* pEvent)
{
    QMainWindow::resizeEvent(pEvent);
    Resize();
}

void frmMain::StopUpdates()
{
    // A running pass checks this flag after each event round and then abandons itself; with it
    // set, closeEvent closes for real instead of hiding.
    oScheduler->bExiting = true;
    tmrUpdate->stop();
}

void frmMain::closeEvent(QCloseEvent* pEvent)
{
    if (oScheduler->bExiting) {
        // A hidden window is parked left of the screen; that edge is stored
        // and the next start clamps it back inside.
        modConfiguration::Settings& oSettings = modConfiguration::Current();
        const QRect oFrame = frameGeometry();
        // Maximized or minimized, the frame is not in its normal place, so the left edge
        // remembered last is stored; the sizes add the frame back.
        oSettings.WindowX = isMaximized() || isMinimized() ? lRememberedLeft : PixelsToTwipsX(oFrame.x());
        oSettings.WindowY = PixelsToTwipsY(oFrame.y());
        oSettings.WindowW = PixelsToTwipsX(width()) + kFrameWidth;
        oSettings.WindowH = PixelsToTwipsY(height()) + kFrameHeight;
        modConfiguration::SaveConfiguration();
        // Each active plugin is flagged as exiting as well.
        for (const auto& oPlugin : oLibrary->ActivePlugins)
            oPlugin->bExiting = true;
        pEvent->accept();
        return;
    }
    // Closing the window only puts it away; the program lives in the tray.
    pEvent->ignore();
    HideForm();
}

void frmMain::SetNodeExpanded(const QString& sKey, bool bExpanded)
{
    tvwPlugins->SetNodeExpanded(sKey, bExpanded);
}

bool frmMain::IsNodeExpanded(const QString& sKey) const
{
    return tvwPlugins->IsNodeExpanded(sKey);
}

// ---- The maker's web site ----

void frmMain::GoMakerPage(const QString& sPath)
{
    // Every maker link is the site's base plus a path, with the program's version added by
    // AddAppVersion before it opens in the browser.
    LaunchInBrowser(AddAppVersion(QString::fromLatin1(kMakerWebSite) + sPath));
}

void frmMain::GoHomePage()
{
    GoMakerPage({});
}

void frmMain::GoFindMorePlugins()
{
    GoMakerPage(QStringLiteral("plugins/"));
}

void frmMain::GoHelpPage()
{
    GoMakerPage(QStringLiteral("help/"));
}

void frmMain::GoFeedback()
{
    GoMakerPage(QStringLiteral("contact/feedback/"));
}

void frmMain::CreateNewPlugin()
{
    emit createNewPluginRequested();
}

void frmMain::WelcomeToOrvane(bool)
{
    auto* pWelcome = static_cast<AlertWindowBase*>(oAlertWindows.CreateAlertWindow(false).release());
    std::unique_ptr<AlertWindowBase> oWelcome(pWelcome);
    oWelcome->SetTitle(QStringLiteral("Welcome to ") + ProductName());
    // The program's logo lies beside the executable; the drawn one stands in
    // when it is missing.
    oWelcome->SetLogo(QCoreApplication::applicationDirPath() + QStringLiteral("/logo-orvane.gif"));
    if (oWelcome->LogoPicture().isNull())
        oWelcome->SetLogoPicture(ProgramLogo());
    // The welcome alert lists the count of active plugins and the alerts displayed so far, at
    // positions 0 and 1.
    oWelcome->AddItem(QStringLiteral("Active plugins"), QString::number(oLibrary->ActivePlugins.size()), 0);
    oWelcome->AddItem(QStringLiteral("Alerts displayed so far"),
                      QString::number(modConfiguration::GetAlertsDisplayed()), 1);
    oWelcome->SetGoURL(AddAppVersion(QString::fromLatin1(kMakerWebSite)));
    oWelcome->SetLastUpdate(QDateTime::currentDateTime());
    // The welcome window is kept out of the displayed-alerts count it reports.
    oWelcome->DoNotCountAsDisplayedAlert = true;
    StartAlertWindow(std::move(oWelcome));
}

// ---- Library commands ----

void frmMain::OpenActivatePluginDialog(const QString& sFilename, bool bImport, bool bDuplicate)
{
    ::OpenActivatePluginDialog(*oLibrary, sFilename, bImport, bDuplicate, this);
}

void frmMain::ImportPlugin()
{
    // The file picked in the open dialog goes to the activation dialog as an import.
    OpenActivatePluginDialog(ShowOpenDialog(QStringLiteral("Import Plugin"), this, {}), true, false);
}

void frmMain::OpenRenameCopyDialog(clsPlugin& oPlugin)
{
    ::OpenRenameCopyDialog(*oLibrary, oPlugin, this);
}

// ---- Tree events ----

void frmMain::OnTreeClicked(QTreeWidgetItem* pNode)
{
    if (!pNode)
        return;
    // A single click toggles expansion; the node is remembered by key and looked up again later,
    // and the drift flag starts clear.
    pNode->setExpanded(!pNode->isExpanded());
    sSelectedNodeKey = tvwPlugins->KeyOf(pNode);
    bMouseMoved = false;
}

void frmMain::OnTreeDoubleClicked()
{
    // The node is found again by the key of the last click; drift beyond kSteadyTwips since then,
    // a node no longer found or a root node makes the double click do nothing.
    QTreeWidgetItem* pNode = sSelectedNodeKey.isEmpty() ? nullptr : tvwPlugins->FindNode(sSelectedNodeKey);
    if (bMouseMoved || !pNode || tvwPlugins->IsRootNode(pNode))
        return;
    const QString sKey = sSelectedNodeKey;
    // The key is cleared, so another double click needs a fresh click first.
    sSelectedNodeKey.clear();
    // An active node runs a forced update of its plugin alone; any other node opens the activation
    // dialog with its key as the file name.
    if (tvwPlugins->IsActiveNode(pNode))
        oScheduler->Update(true, PluginLibrary::GetPluginIDFromKey(sKey));
    else
        OpenActivatePluginDialog(sKey, false, false);
}

void frmMain::OnTreeRightReleased()
{
    QTreeWidgetItem* pNode = sSelectedNodeKey.isEmpty() ? nullptr : tvwPlugins->FindNode(sSelectedNodeKey);
    if (bMouseMoved || !pNode || tvwPlugins->IsRootNode(pNode))
        return;
    // The key moves to sMenuNodeKey, which the menu's actions read when chosen, possibly after the
    // tree has changed.
    sMenuNodeKey = sSelectedNodeKey;
    sSelectedNodeKey.clear();
    if (tvwPlugins->IsActiveNode(pNode)) {
        const clsPlugin* pPlugin = oLibrary->GetPluginByID(PluginLibrary::GetPluginIDFromKey(sMenuNodeKey));
        // A plugin not found counts as neither sticky nor having questions.
        ShowActiveMenu(pPlugin && pPlugin->bSticky, pPlugin && pPlugin->HasQuestions());
    } else {
        ShowNotActiveMenu();
    }
}

qint16 frmMain::MenuPluginID() const
{
    // Only a key that begins with an underscore yields an id; any other key, the empty one
    // included, gives 0.
    return sMenuNodeKey.startsWith(u'_') ? PluginLibrary::GetPluginIDFromKey(sMenuNodeKey) : 0;
}

bool frmMain::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Tree viewport events are only watched, never consumed: every path here returns false, so the
    // tree still selects, expands and sends its click signals.
    if (pWatched == tvwPlugins->viewport()) {
        const auto* pMouse = dynamic_cast<QMouseEvent*>(pEvent);
        if (!pMouse)
            return false;
        switch (pEvent->type()) {
        case QEvent::MouseMove: {
            const QPoint oAt(PixelsToTwipsX(pMouse->position().toPoint().x()),
                             PixelsToTwipsY(pMouse->position().toPoint().y()));
            // Drift is measured in twips against the last point recorded, the right press or the
            // last move that counted. Example: from (100, 100), a move to (108, 112) exceeds 10
            // twips vertically, marks the pointer moved and becomes the new point.
            if (qAbs(oAt.x() - oLastMousePoint.x()) > kSteadyTwips ||
                qAbs(oAt.y() - oLastMousePoint.y()) > kSteadyTwips) {
                bMouseMoved = true;
                oLastMousePoint = oAt;
            }
            break;
        }
        case QEvent::MouseButtonPress:
            // The right button picks the node it opens the menu for.
            if (pMouse->button() == Qt::RightButton) {
                // A right press picks the node under the pointer, or none, and makes the press
                // point the drift reference.
                QTreeWidgetItem* pNode = tvwPlugins->itemAt(pMouse->position().toPoint());
                sSelectedNodeKey = pNode ? tvwPlugins->KeyOf(pNode) : QString();
                bMouseMoved = false;
                oLastMousePoint = QPoint(PixelsToTwipsX(pMouse->position().toPoint().x()),
                                         PixelsToTwipsY(pMouse->position().toPoint().y()));
            }
            break;
        case QEvent::MouseButtonRelease:
            if (pMouse->button() == Qt::RightButton)
                OnTreeRightReleased();
            break;
        default:
            break;
        }
        return false;
    }

    // Outside the tree only releases matter, so a click acts when the button comes up; other
    // events go to the base class.
    if (pEvent->type() != QEvent::MouseButtonRelease)
        return QMainWindow::eventFilter(pWatched, pEvent);
    const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
    const QVariant oLink = pWatched->property("orvaneLink");
    // A link's text and icon share one property value; the release is consumed once its command
    // runs, and Run All forces a pass over every active plugin with id 0.
    if (oLink.isValid()) {
        switch (LinkIcon(oLink.toInt())) {
        case LinkIcon::FindMore:
            GoFindMorePlugins();
            break;
        case LinkIcon::RunAll:
            oScheduler->Update(true, 0);
            break;
        case LinkIcon::CreateNew:
            CreateNewPlugin();
            break;
        }
        return true;
    }
    if (pWatched == imgTGradient) {
        // The title gradient is split at half its height: a release in the lower half opens the
        // alert-style menu, in the upper half the status menu.
        if (pMouse->position().y() > imgTGradient->height() / 2.0)
            ShowUpdatesMenu();
        else
            ShowStatusMenu();
        return true;
    }
    if (pWatched == lblMyStatus || pWatched == lblOutMyStatus || pWatched == lblOutMyStatusDescription ||
        pWatched == imgMyStatus) {
        ShowStatusMenu();
        return true;
    }
    if (pWatched == lblMyUpdates || pWatched == lblOutMyUpdates || pWatched == imgMyUpdates) {
        ShowUpdatesMenu();
        return true;
    }
    return QMainWindow::eventFilter(pWatched, pEvent);
}

// ---- Popups ----

void frmMain::ShowStatusMenu()
{
    // The menu opens just under the status value label, aligned with the arrow picture, mapped
    // from client to screen coordinates.
    mnuStatus->popup(pClient->mapToGlobal(QPoint(imgMyStatus->x(), lblOutMyStatus->geometry().bottom() + 1)));
}

void frmMain::ShowUpdatesMenu()
{
    mnuUpdates->popup(
        pClient->mapToGlobal(QPoint(imgMyUpdates->x(), lblOutMyUpdates->geometry().bottom() + 1)));
}

void frmMain::ShowActiveMenu(bool bSticky, bool bHasQuestions)
{
    // Only Mixed, or a style that is neither Animated nor Sticky, lets the user set a plugin
    // sticky; Animated shows the item unchecked and Sticky checked, both disabled.
    switch (oScheduler->GetMyUpdateStyle()) {
    case modConfiguration::kStyleAnimated:
        mnuActiveSticky->setEnabled(false);
        mnuActiveSticky->setChecked(false);
        break;
    case modConfiguration::kStyleSticky:
        mnuActiveSticky->setEnabled(false);
        mnuActiveSticky->setChecked(true);
        break;
    default:
        mnuActiveSticky->setEnabled(true);
        mnuActiveSticky->setChecked(bSticky);
        break;
    }
    // Properties is enabled only for a plugin that has questions.
    mnuActiveProperties->setEnabled(bHasQuestions);
    mnuActive->popup(QCursor::pos());
}

void frmMain::ShowNotActiveMenu()
{
    mnuNotActive->popup(QCursor::pos());
}

// ---- LibraryHost ----

void frmMain::ShowMessage(const QString& sText)
{
    ::ShowMessage(sText, isVisible() ? this : nullptr);
}

bool frmMain::RecycleFile(const QString& sPath)
{
    // Messages and the recycle call have this window as parent only while it is visible; while
    // hidden and parked left of the screen they get none.
    return ::RecycleFile(sPath, isVisible() ? this : nullptr);
}

void frmMain::ResetMenu()
{
    if (pTray)
        pTray->ResetMenu();
}

void frmMain::ReapplyUpdateStyle()
{
    // Setting the current style again re-emits it and redraws each active node's picture and
    // health through ApplyStyleToNodes.
    oScheduler->SetMyUpdateStyle(oScheduler->GetMyUpdateStyle());
}

bool frmMain::DeferDeactivation(qint16 iPluginID)
{
    // True only while a pass runs, with the node greyed and the plugin deactivated when the pass
    // ends; false leaves the deactivation to the caller.
    return oScheduler->DeferDeactivation(iPluginID);
}

// ---- SchedulerView ----

void frmMain::ShowStatus(bool bHere)
{
    // The menu checks, both labels and the tray picture follow the status; the labels refit to
    // their new text.
    mnuHere->setChecked(bHere);
    mnuAway->setChecked(!bHere);
    lblOutMyStatus->setText(bHere ? QStringLiteral("Here") : QStringLiteral("Away"));
    lblOutMyStatus->adjustSize();
    lblOutMyStatusDescription->setText(bHere ? QStringLiteral("(Regular alerts)")
                                             : QStringLiteral("(Alerts suspended)"));
    lblOutMyStatusDescription->adjustSize();
    if (pTray)
        pTray->SetIcon(bHere);
}

void frmMain::ShowUpdateStyle(int iStyle)
{
    static const QStringList cNames = {QStringLiteral("Animated"), QStringLiteral("Sticky"),
                                       QStringLiteral("Mixed")};
    // A style outside the three names changes nothing, so a bad value never reaches
    // cStyleItems.at.
    if (iStyle < 0 || iStyle >= cNames.size())
        return;
    lblOutMyUpdates->setText(cNames.at(iStyle));
    lblOutMyUpdates->adjustSize();
    cStyleItems.at(iStyle)->setChecked(true);
}

void frmMain::SetStatusText(const QString& sText)
{
    lblStatusText->setText(sText);
    // The tray's tool tip is the product name, a dash and the status text, for example "Orvane -
    // Ready".
    if (pTray)
        pTray->SetTrayToolTip(ProductName() + QStringLiteral(" - ") + sText);
}

void frmMain::ProcessEvents()
{
    // Runs pending events in place; the scheduler calls this between plugins, and any pass these
    // events try to start is dropped while one runs.
    QCoreApplication::processEvents();
}

void frmMain::TickLayout()
{
    // The work area's right edge is refreshed before the layout, at the start of each tick.
    modOrvane::UpdateWorkAreaRight();
    Resize();
}

void frmMain::PresentAlert(std::unique_ptr<AlertWindow> oWindow)
{
    // A window that is not an AlertWindowBase is dropped and destroyed with the unique pointer on
    // return.
    auto* pWindow = dynamic_cast<AlertWindowBase*>(oWindow.get());
    if (!pWindow)
        return;
    std::unique_ptr<AlertWindowBase> oAlert(static_cast<AlertWindowBase*>(oWindow.release()));
    // With history on and a tray present, the tray gets an entry of the title, a dash and the
    // current local date and time in short format, with the alert's go URL, and then a hidden copy
    // of the alert.
    if (modConfiguration::Current().HistoryEnabled && pTray) {
        pTray->AddToHistory(
            oAlert->GetTitle() + QStringLiteral(" - ") +
                QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat),
            oAlert->GetGoURL());
        pTray->AddNotificationToHistory(*oAlert);
    }
    // A non-sticky alert starts at once.
    if (!oAlert->IsSticky()) {
        StartAlertWindow(std::move(oAlert));
        return;
    }
    // A plugin never has two sticky windows: the open one takes the news.
    if (frmStickyOrvane* pOpen = modOrvane::FindVisibleStickyWindow(oAlert->iPluginID)) {
        // The open sticky window takes the new data and animates; the new window is destroyed on
        // return.
        pOpen->TransferDataFrom(static_cast<const frmStickyOrvane&>(*oAlert));
        pOpen->animate();
        return;
    }
    StartAlertWindow(std::move(oAlert));
}

void frmMain::PresentQuestions(QuestionsForm* pForm)
{
    // A null dialog is ignored; otherwise it is initialised before it is shown.
    if (!pForm)
        return;
    pForm->Initialize();
    pForm->Show();
}

// ---- ConfigurationHost ----

bool frmMain::GetMyStatusHere() const
{
    return oScheduler->GetMyStatus();
}

void frmMain::SetMyStatusHere(bool bHere)
{
    oScheduler->SetMyStatus(bHere);
}

bool frmMain::IsSetAsAwayByIdleMonitor() const
{
    // Lets the configuration tell an Away set by the idle monitor from one the user chose.
    return oScheduler->bSetAsAwayByIdleMonitor;
}

bool frmMain::IsNodeExpanded(bool bActiveBranch) const
{
    // The bool picks a branch root key: true the active branch, false the not-active one.
    return IsNodeExpanded(bActiveBranch ? PluginTreeWidget::kActiveRoot : PluginTreeWidget::kNotActiveRoot);
}

void frmMain::SetNodeExpanded(bool bActiveBranch, bool bExpanded)
{
    SetNodeExpanded(bActiveBranch ? PluginTreeWidget::kActiveRoot : PluginTreeWidget::kNotActiveRoot,
                    bExpanded);
}

void frmMain::SetHistoryTrack(bool bEnabled)
{
    if (pTray)
        pTray->SetHistoryTrack(bEnabled);
}

void frmMain::SetMyUpdateStyle(int iStyle)
{
    oScheduler->SetMyUpdateStyle(iStyle);
}

void frmMain::SetIdleSeconds(int lSeconds)
{
    // The scheduler's tick checks idleness only while this is above 0, so 0 turns the idle monitor
    // off.
    oIdle.SetIdleSeconds(lSeconds);
}
