/*
 * Builds a tray program's main window from widgets placed at fixed twip positions. It turns clicks
 * on its labels, links and tree into menus, signals or calls on the commands object. The
 * constructor builds the widgets and the tree controller. Attach must run next: pCommands and
 * pMenus are set only there, and it wires the signals that the menu and command methods rely on.
 * Closing the window or pressing Escape hides it and parks it off the left screen edge unless
 * bLetClose is set; its left edge is kept in twips for ShowForm and FrameToStore.
 */
#include "frmMain.h"

#include "MainWindowCommands.h"
#include "MainWindowMenus.h"
#include "MainWindowPlacement.h"
#include "PluginTreeController.h"
#include "PluginTreeWidget.h"
#include "ScreenTwips.h"
#include "ShellPictures.h"
#include "clsPlugin.h"
#include "modXPTheme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidgetItem>

namespace {

// One shared string built on first use, used as the window title.
const QString& ProductName()
{
    static const QString sName = QStringLiteral("Orvane");
    return sName;
}

using namespace MainWindowPlacement;

// The tree's fixed left and top, in twips; Resize reads the tree's position back as its anchor.
constexpr int kTreeLeft = 240;
constexpr int kTreeTop = 960;
// Height of the link panel in twips; the panel keeps this height while the tree takes the rest.
constexpr int kControlsHeight = 1455;

// Makes a plain-text label in the alert font and dark grey text, placed by twips and sized to its
// text; the caller may recolour it afterwards.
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
    pLabel->move(TwipsToPixelsX(lLeft), TwipsToPixelsY(lTop));
    pLabel->adjustSize();
    return pLabel;
}

// A picture label sized to its pixmap and placed by twips, like MakeLabel.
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

// tvwPlugins is null until BuildWindow creates it, so the tree controller can only be made after
// BuildWindow.
frmMain::frmMain() : tvwPlugins(nullptr)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(ProductName());
    // The smallest size counts the frame, as the stored sizes do.
    setMinimumSize(kMinimumWidth - TwipsToPixelsX(kFrameWidth),
                   kMinimumHeight - TwipsToPixelsY(kFrameHeight));
    BuildWindow();
    pTreeController = new PluginTreeController(*tvwPlugins, this);

    // Escape hides the window to the tray, as the close box does.
    auto* pEscape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape hides the window exactly as closing it does, through HideForm.
    connect(pEscape, &QShortcut::activated, this, &frmMain::HideForm);

    ApplyButtonTheme(this);
}

frmMain::~frmMain() = default;

// Keeps a pointer to the commands, so the caller must keep them alive as long as the window. The
// menus need the commands and the tree controller, so they can only be made here, before the
// signals are wired.
void frmMain::Attach(MainWindowCommands& oCommands)
{
    pCommands = &oCommands;
    pMenus = new MainWindowMenus(*this, oCommands, *pTreeController);
    WireEvents();
}

// Every widget is placed at absolute twip coordinates with no layout. Only the tree and the link
// panel are moved and resized later, by Resize.
void frmMain::BuildWindow()
{
    pClient = new QWidget(this);
    pClient->setObjectName(QStringLiteral("pClient"));
    UseWhiteBackground(pClient);
    setCentralWidget(pClient);

    // The title gradient sits behind both the status row and the alerts row; its two halves open
    // different menus in eventFilter.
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

    picControls = new QWidget(pClient);
    picControls->setObjectName(QStringLiteral("picControls"));
    // The panel starts at the full designed width; Resize widens it when the window grows.
    SetGeometryTwips(picControls, 0, 3840, kDesignedWidth, kControlsHeight);
    imgBGradient = new QLabel(picControls);
    imgBGradient->setObjectName(QStringLiteral("imgBGradient"));
    imgBGradient->setScaledContents(true);
    // Scaled contents let the gradient stretch when Resize widens the panel, so it is never
    // repainted at the new size.
    imgBGradient->setPixmap(ControlsGradient(picControls->size()));
    imgBGradient->setGeometry(picControls->rect());

    struct Link {
        const char* sName;
        const char* sIcon;
        const char* sText;
        LinkIcon icon;
        int lTop;
        int lIconTop;
    };
    // Each link is a text label and an icon at left 240, with their own tops so that each icon
    // lines up with its text.
    const Link cLinks[] = {
        {"lblFindMorePlugins", "imgFindMorePlugins", "Click Here To Find More Plugins", LinkIcon::FindMore,
         570, 580},
        {"lblUpdateAll", "imgUpdateAll", "Click Here To Run All Plugins Now", LinkIcon::RunAll, 825, 845},
        {"lblCreateNewPlugin", "imgCreateNewPlugin", "Click Here To Create Your Own Plugin!",
         LinkIcon::CreateNew, 1080, 1110},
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
        // Both parts of a link carry the link's kind as a property, so eventFilter can handle a
        // click on either one without knowing which widget it was.
        for (QLabel* pPart : {pText, pIcon}) {
            pPart->installEventFilter(this);
            pPart->setProperty("orvaneLink", QVariant::fromValue(int(oLink.icon)));
        }
    }

    // The status and alerts labels, their arrows and the gradient send their mouse releases to
    // eventFilter.
    for (QLabel* pPart : {lblMyStatus, lblOutMyStatus, lblOutMyStatusDescription, imgMyStatus, lblMyUpdates,
                          lblOutMyUpdates, imgMyUpdates, imgTGradient})
        pPart->installEventFilter(this);
    // Lowering the gradient keeps the labels above it, so a click on a label reaches that label
    // and not the gradient.
    imgTGradient->lower();

    lblStatusText = new QLabel(this);
    lblStatusText->setObjectName(QStringLiteral("lblStatusText"));
    statusBar()->setObjectName(QStringLiteral("statBar"));
    statusBar()->setSizeGripEnabled(true);
    statusBar()->addWidget(lblStatusText, 1);
    // Shown only while some plugin has stopped working.
    lblBrokenPlugins = new QLabel(this);
    lblBrokenPlugins->setObjectName(QStringLiteral("lblBrokenPlugins"));
    lblBrokenPlugins->setVisible(false);
    statusBar()->addPermanentWidget(lblBrokenPlugins);
    // Fixed height, in twips, so the status bar does not change with its contents.
    statusBar()->setFixedHeight(TwipsToPixelsY(300));

    // The start size leaves out the frame, because resize sets the client area while the constants
    // include the frame.
    resize(TwipsToPixelsX(kStartWidth - kFrameWidth), TwipsToPixelsY(kDesignedHeight - kFrameHeight));
}

void frmMain::WireEvents()
{
    // Every handler uses pCommands, which Attach sets just before calling this.
    connect(pTreeController, &PluginTreeController::runRequested, this,
            [this](qint16 iPluginID) { pCommands->RunNow(iPluginID); });
    connect(pTreeController, &PluginTreeController::activateRequested, this,
            [this](const QString& sKey) { OpenActivatePluginDialog(sKey, false, false); });
    connect(pTreeController, &PluginTreeController::activeMenuRequested, this, [this](qint16 iPluginID) {
        const clsPlugin* pPlugin = pCommands->FindPlugin(iPluginID);
        ShowActiveMenu(pPlugin && pPlugin->bSticky, pPlugin && pPlugin->HasQuestions());
    });
    connect(pTreeController, &PluginTreeController::notActiveMenuRequested, this,
            &frmMain::ShowNotActiveMenu);

    connect(pMenus, &MainWindowMenus::closeRequested, this, &frmMain::HideForm);
    connect(pMenus, &MainWindowMenus::statisticsRequested, this, [this] { WelcomeToOrvane(true); });
    connect(pMenus, &MainWindowMenus::optionsRequested, this, &frmMain::optionsRequested);
    connect(pMenus, &MainWindowMenus::aboutRequested, this, &frmMain::aboutRequested);
    connect(pMenus, &MainWindowMenus::newPluginRequested, this, &frmMain::CreateNewPlugin);
    connect(pMenus, &MainWindowMenus::valueHistoryRequested, this,
            [this](qint16 iPluginID, const QString& sKey) {
                // A nonzero plugin ID that is found wins; otherwise a non-empty key that names a
                // node in the tree is used, with the node's text as the title. If neither matches,
                // nothing is emitted.
                if (const clsPlugin* pPlugin = iPluginID ? pCommands->FindPlugin(iPluginID) : nullptr)
                    emit valueHistoryRequested(pPlugin->GetFilename(), pPlugin->GetTitle());
                else if (const QTreeWidgetItem* pNode = sKey.isEmpty() ? nullptr : tvwPlugins->FindNode(sKey))
                    emit valueHistoryRequested(sKey, pNode->text(0));
            });
    // Shared by the edit menu and the tree's edit request, so both resolve a plugin or a node key
    // the same way.
    const auto edit = [this](qint16 iPluginID, const QString& sKey) {
        if (const clsPlugin* pPlugin = iPluginID ? pCommands->FindPlugin(iPluginID) : nullptr)
            emit editPluginRequested(pPlugin->GetFilename());
        else if (!sKey.isEmpty() && tvwPlugins->FindNode(sKey))
            emit editPluginRequested(sKey);
    };
    connect(pMenus, &MainWindowMenus::editRequested, this, edit);
    connect(pTreeController, &PluginTreeController::editRequested, this, edit);
    connect(pMenus, &MainWindowMenus::exportRequested, this, [this](qint16 iPluginID, const QString& sKey) {
        if (const clsPlugin* pPlugin = iPluginID ? pCommands->FindPlugin(iPluginID) : nullptr)
            emit exportPluginRequested(pPlugin->GetFilename(), pPlugin->GetTitle());
        else if (const QTreeWidgetItem* pNode = sKey.isEmpty() ? nullptr : tvwPlugins->FindNode(sKey))
            emit exportPluginRequested(sKey, pNode->text(0));
    });
}

// ---- The window ----

void frmMain::Position()
{
    // Records the current left edge in twips, as HideForm does, for when the window comes back
    // from off screen.
    lRememberedLeft = PixelsToTwipsX(x());
}

// StartFrame receives the work area's right and bottom edges in twips and returns a frame that
// includes the border. The frame size is reduced by the border to get the client size, and the
// frame origin is used as it is.
void frmMain::PlaceAtStart(const modConfiguration::Settings& oSettings)
{
    const QRect oWorkArea = WorkAreaTwips();
    const QRect oFrame =
        StartFrame(oSettings, oWorkArea.left() + oWorkArea.width(), oWorkArea.top() + oWorkArea.height());
    resize(TwipsToPixelsX(oFrame.width() - kFrameWidth), TwipsToPixelsY(oFrame.height() - kFrameHeight));
    move(TwipsToPixelsX(oFrame.x()), TwipsToPixelsY(oFrame.y()));
}

QRect frmMain::FrameToStore() const
{
    const QRect oFrame = frameGeometry();
    // While maximized or minimized the left edge comes from lRememberedLeft instead of the frame;
    // the width and height add the border back so that they match what PlaceAtStart subtracts.
    return QRect(isMaximized() || isMinimized() ? lRememberedLeft : PixelsToTwipsX(oFrame.x()),
                 PixelsToTwipsY(oFrame.y()), PixelsToTwipsX(width()) + kFrameWidth,
                 PixelsToTwipsY(height()) + kFrameHeight);
}

// The window is only hidden: the program goes on running in the tray.
void frmMain::HideForm()
{
    // Qt has no way to draw the caption's flight into the tray; the window
    // simply goes.
    hide();
    // A normal window is also moved left by its own frame width, so its right edge sits at x 0.
    // ShowForm recognises this position to put it back.
    if (!isMaximized() && !isMinimized()) {
        lRememberedLeft = PixelsToTwipsX(x());
        move(-frameGeometry().width(), y());
    }
}

void frmMain::ShowForm()
{
    // A window that is exactly at or past that parked spot returns to the remembered left. A
    // window moved elsewhere is shown where it is.
    if (!isMaximized() && !isMinimized() && x() <= -frameGeometry().width()) {
        move(TwipsToPixelsX(lRememberedLeft), y());
    } else if (isMinimized()) {
        showNormal();
        // Lets the restore from minimized take effect before the window is raised and activated.
        QCoreApplication::processEvents();
    }
    show();
    raise();
    activateWindow();
}

// Lays out the tree and the link panel when the size changes. The tree keeps its top and fills the
// height above the panel. With a 400-pixel client, a 97-pixel panel and the tree at y 64, the tree
// becomes 239 pixels high.
void frmMain::Resize()
{
    const int iTreeTop = tvwPlugins->y();
    const int iTreeHeight = pClient->height() - picControls->height() - iTreeTop;
    // When the window is too short for any tree, the tree is hidden and the panel sits right under
    // the tree's top.
    if (iTreeHeight < 0) {
        tvwPlugins->hide();
    } else {
        tvwPlugins->show();
        tvwPlugins->resize(tvwPlugins->width(), iTreeHeight);
    }
    // The tree keeps equal margins on the left and the right, less a further 90 twips; a narrow
    // window can drive this to zero.
    const int iTreeWidth = width() - 2 * tvwPlugins->x() - TwipsToPixelsX(90);
    tvwPlugins->resize(std::max(iTreeWidth, 0), tvwPlugins->height());
    picControls->move(0, iTreeTop + std::max(iTreeHeight, 0));
    // The panel is widened to twice the window width only when the window outgrows it. It is never
    // narrowed, so the gradient always reaches the right edge.
    if (width() > picControls->width()) {
        picControls->resize(2 * width(), picControls->height());
        imgBGradient->setGeometry(picControls->rect());
    }
}

// The base handler runs first, so the window's width and the client's height have their new values
// when Resize reads them.
void frmMain::resizeEvent(QResizeEvent* pEvent)
{
    QMainWindow::resizeEvent(pEvent);
    Resize();
}

void frmMain::closeEvent(QCloseEvent* pEvent)
{
    // Only with bLetClose set does the window really close; otherwise the event is ignored and the
    // window is hidden.
    if (bLetClose) {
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

void frmMain::GoHomePage()
{
    MainWindowCommands::GoHomePage();
}

void frmMain::GoFindMorePlugins()
{
    MainWindowCommands::GoFindMorePlugins();
}

void frmMain::GoHelpPage()
{
    MainWindowCommands::GoHelpPage();
}

void frmMain::GoFeedback()
{
    MainWindowCommands::GoFeedback();
}

void frmMain::CreateNewPlugin()
{
    emit createNewPluginRequested();
}

// The flag is not used: every request opens the same welcome through the commands.
void frmMain::WelcomeToOrvane(bool)
{
    pCommands->WelcomeToOrvane();
}

// ---- Library commands ----

void frmMain::OpenActivatePluginDialog(const QString& sFilename, bool bImport, bool bDuplicate)
{
    pCommands->OpenActivatePluginDialog(sFilename, bImport, bDuplicate);
}

// ---- Clicks on the labels and links ----

bool frmMain::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Only mouse releases act as clicks; every other event goes on to the base filter.
    if (pEvent->type() != QEvent::MouseButtonRelease)
        return QMainWindow::eventFilter(pWatched, pEvent);
    const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
    // A link property is present only on the link parts set up in BuildWindow; its value is the
    // LinkIcon number.
    const QVariant oLink = pWatched->property("orvaneLink");
    if (oLink.isValid()) {
        switch (LinkIcon(oLink.toInt())) {
        case LinkIcon::FindMore:
            GoFindMorePlugins();
            break;
        case LinkIcon::RunAll:
            // Plugin ID 0 asks the commands to run all plugins.
            pCommands->RunNow(0);
            break;
        case LinkIcon::CreateNew:
            CreateNewPlugin();
            break;
        }
        // The click is consumed, so the label does not also handle it.
        return true;
    }
    if (pWatched == imgTGradient) {
        // The gradient lies behind both rows: a release in its lower half opens the alerts menu,
        // one in the upper half the status menu.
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
    // The menu opens under its row, at the arrow's left edge and one pixel below the value label.
    // The point is mapped from client coordinates to the screen.
    pMenus->StatusMenu()->popup(
        pClient->mapToGlobal(QPoint(imgMyStatus->x(), lblOutMyStatus->geometry().bottom() + 1)));
}

void frmMain::ShowUpdatesMenu()
{
    pMenus->UpdatesMenu()->popup(
        pClient->mapToGlobal(QPoint(imgMyUpdates->x(), lblOutMyUpdates->geometry().bottom() + 1)));
}

void frmMain::ShowActiveMenu(bool bSticky, bool bHasQuestions)
{
    // The active menu is prepared afresh every time from the last style shown and the plugin's own
    // flags, then opens at the mouse.
    pMenus->PrepareActiveMenu(iShownStyle, bSticky, bHasQuestions);
    pMenus->ActiveMenu()->popup(QCursor::pos());
}

void frmMain::ShowNotActiveMenu()
{
    pMenus->NotActiveMenu()->popup(QCursor::pos());
}

QMenu* frmMain::StatusMenu() const
{
    return pMenus->StatusMenu();
}

QMenu* frmMain::UpdatesMenu() const
{
    return pMenus->UpdatesMenu();
}

QMenu* frmMain::ActiveMenu() const
{
    return pMenus->ActiveMenu();
}

QMenu* frmMain::NotActiveMenu() const
{
    return pMenus->NotActiveMenu();
}

// ---- What the program shows ----

void frmMain::ShowStatus(bool bHere)
{
    pMenus->ShowStatus(bHere);
    lblOutMyStatus->setText(bHere ? QStringLiteral("Here") : QStringLiteral("Away"));
    lblOutMyStatus->adjustSize();
    lblOutMyStatusDescription->setText(bHere ? QStringLiteral("(Regular alerts)")
                                             : QStringLiteral("(Alerts suspended)"));
    lblOutMyStatusDescription->adjustSize();
}

// Style 0 is shown as "Animated", 1 as "Sticky" and 2 as "Mixed"; any other value is ignored and
// leaves the label, the menus and iShownStyle as they were.
void frmMain::ShowUpdateStyle(int iStyle)
{
    static const QStringList cNames = {QStringLiteral("Animated"), QStringLiteral("Sticky"),
                                       QStringLiteral("Mixed")};
    if (iStyle < 0 || iStyle >= cNames.size())
        return;
    // Kept for ShowActiveMenu, which prepares the plugin menu with the style shown here.
    iShownStyle = iStyle;
    lblOutMyUpdates->setText(cNames.at(iStyle));
    lblOutMyUpdates->adjustSize();
    pMenus->ShowUpdateStyle(iStyle);
}

void frmMain::SetStatusText(const QString& sText)
{
    lblStatusText->setText(sText);
}

void frmMain::ShowBrokenPlugins(int iCount)
{
    // Short, for a narrow window; the tool tip says it in full.
    lblBrokenPlugins->setText(QStringLiteral("%1 broken").arg(iCount));
    // The tool tip uses the singular for exactly one: 3 gives "3 broken" and "3 plugins have
    // stopped working".
    lblBrokenPlugins->setToolTip(iCount == 1 ? QStringLiteral("1 plugin has stopped working")
                                             : QStringLiteral("%1 plugins have stopped working").arg(iCount));
    // A count of zero or below hides the label.
    lblBrokenPlugins->setVisible(iCount > 0);
}
