#include "frmTray.h"

#include "AlertWindowBase.h"
#include "PopupPlacement.h"
#include "TrayCommands.h"
#include "modConfiguration.h"
#include "modHttp.h"
#include "modOrvane.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStyleHints>
#include <algorithm>

namespace {

const QString kProductName = QStringLiteral("Orvane");

// A tray tool tip held 64 characters with the terminating zero; the cut
// stays, so that the status text reads the same as it always did.
constexpr qsizetype kToolTipChars = 63;

QString CutToolTip(const QString& sText)
{
    if (sText.size() <= kToolTipChars)
        return sText;
    qsizetype iLength = kToolTipChars;
    // Never half a character.
    if (sText.at(iLength - 1).isHighSurrogate())
        --iLength;
    return sText.left(iLength);
}

// Plugin titles and alert titles are shown as they are: an "&" in them is
// text, not the mark of a menu shortcut.
QString MenuCaption(const QString& sText)
{
    QString sCaption = sText;
    sCaption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return sCaption;
}

} // namespace

QPixmap TrayStatusPicture(bool bHere, int iSize)
{
    QPixmap oPicture(iSize, iSize);
    oPicture.fill(Qt::transparent);
    QPainter painter(&oPicture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 22 by 22 grid.
    painter.scale(iSize / 22.0, iSize / 22.0);

    const QColor oLight = bHere ? QColor(64, 214, 160) : QColor(196, 196, 196);
    const QColor oDark = bHere ? QColor(22, 110, 196) : QColor(112, 112, 112);
    QRadialGradient oBadge(QPointF(8, 7), 15);
    oBadge.setColorAt(0, oLight);
    oBadge.setColorAt(1, oDark);
    painter.setPen(QPen(oDark.darker(140), 1));
    painter.setBrush(oBadge);
    painter.drawEllipse(QPointF(11, 11), 10, 10);

    if (bHere) {
        // An open eye: white almond, dark pupil, a spark of light.
        QPainterPath oEye;
        oEye.moveTo(3.5, 11.5);
        oEye.quadTo(11, 3.5, 18.5, 11.5);
        oEye.quadTo(11, 19.5, 3.5, 11.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawPath(oEye);
        painter.setBrush(QColor(16, 52, 96));
        painter.drawEllipse(QPointF(11, 11.5), 3, 3);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(12.2, 10.3), 0.9, 0.9);
    } else {
        // A closed eye with its lashes, and a small moon above it.
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        QPainterPath oLid;
        oLid.moveTo(4.5, 12);
        oLid.quadTo(11, 17.5, 17.5, 12);
        painter.drawPath(oLid);
        painter.drawLine(QPointF(8, 15), QPointF(7.2, 17));
        painter.drawLine(QPointF(11, 15.8), QPointF(11, 18));
        painter.drawLine(QPointF(14, 15), QPointF(14.8, 17));

        QPainterPath oMoon;
        oMoon.addEllipse(QPointF(13.5, 7), 3.6, 3.6);
        QPainterPath oShadow;
        oShadow.addEllipse(QPointF(15.3, 5.6), 3.2, 3.2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 236, 150));
        painter.drawPath(oMoon.subtracted(oShadow));
    }
    return oPicture;
}

QIcon TrayStatusIcon(bool bHere)
{
    QIcon oIcon;
    for (const int iSize : {16, 22, 32, 48})
        oIcon.addPixmap(TrayStatusPicture(bHere, iSize));
    return oIcon;
}

frmTray::frmTray(TrayCommands& oCommands, QObject* pParent)
    : QObject(pParent), oCommands(oCommands), oIcon(new QSystemTrayIcon(this)),
      mnuTray(std::make_unique<QMenu>()), bHistoryTrack(modConfiguration::Current().HistoryEnabled)
{
    setObjectName(QStringLiteral("frmTray"));
    mnuTray->setObjectName(QStringLiteral("mnuTray"));

    const auto AddCommand = [this](QMenu* pMenu, const char* pName, const QString& sCaption,
                                   void (TrayCommands::*pCommand)()) {
        QAction* pAction = pMenu->addAction(sCaption);
        pAction->setObjectName(QLatin1String(pName));
        connect(pAction, &QAction::triggered, this, [this, pCommand] { (this->oCommands.*pCommand)(); });
        return pAction;
    };
    const auto AddSubmenu = [this](const char* pName, const QString& sCaption) {
        QMenu* pMenu = mnuTray->addMenu(sCaption);
        pMenu->setObjectName(QLatin1String(pName));
        pMenu->menuAction()->setObjectName(QLatin1String(pName));
        return pMenu;
    };

    mnuTrayHome = AddCommand(mnuTray.get(), "mnuTrayHome", kProductName + QStringLiteral(" Home"),
                             &TrayCommands::GoHomePage);
    mnuTrayFindMorePlugins =
        AddCommand(mnuTray.get(), "mnuTrayFindMorePlugins", QStringLiteral("&Find More Plugins"),
                   &TrayCommands::GoFindMorePlugins);
    mnuTray->addSeparator();

    mnuTrayOpenURL = AddSubmenu("mnuTrayOpenURL", QStringLiteral("&Open URL"));
    mnuTrayOpenURL->menuAction()->setVisible(false);

    mnuTrayUpdate = AddSubmenu("mnuTrayUpdate", QStringLiteral("&Run"));
    mnuTrayUpdateUpdateAllNow = mnuTrayUpdate->addAction(QStringLiteral("Run All Plugins &Now"));
    mnuTrayUpdateUpdateAllNow->setObjectName(QStringLiteral("mnuTrayUpdateUpdateAllNow"));
    mnuTrayUpdateUpdateAllNow->setEnabled(false);
    connect(mnuTrayUpdateUpdateAllNow, &QAction::triggered, this, [this] { this->oCommands.RunPlugins(0); });
    mnuTrayUpdateSeparator = mnuTrayUpdate->addSeparator();
    mnuTrayUpdateSeparator->setObjectName(QStringLiteral("mnuTrayUpdateSeparator"));
    mnuTrayUpdateSeparator->setVisible(false);

    mnuTrayHistory = AddSubmenu("mnuTrayHistory", QStringLiteral("&History"));
    mnuTrayHistorySeparator = mnuTrayHistory->addSeparator();
    mnuTrayHistorySeparator->setObjectName(QStringLiteral("mnuTrayHistorySeparator"));
    mnuTrayHistorySeparator->setVisible(false);
    mnuTrayHistoryClear = mnuTrayHistory->addAction(QStringLiteral("&Clear History"));
    mnuTrayHistoryClear->setObjectName(QStringLiteral("mnuTrayHistoryClear"));
    mnuTrayHistoryClear->setEnabled(false);
    connect(mnuTrayHistoryClear, &QAction::triggered, this, &frmTray::ClearHistory);
    mnuTrayHistoryTrack = mnuTrayHistory->addAction(QStringLiteral("&Track History"));
    mnuTrayHistoryTrack->setObjectName(QStringLiteral("mnuTrayHistoryTrack"));
    mnuTrayHistoryTrack->setCheckable(true);
    mnuTrayHistoryTrack->setChecked(bHistoryTrack);
    connect(mnuTrayHistoryTrack, &QAction::triggered, this, [this] { SetHistoryTrack(!bHistoryTrack); });
    mnuTray->addSeparator();

    mnuTrayOpen = AddCommand(mnuTray.get(), "mnuTrayOpen", QStringLiteral("Open ") + kProductName,
                             &TrayCommands::OpenMainWindow);
    mnuTray->setDefaultAction(mnuTrayOpen);
    mnuTrayExit =
        AddCommand(mnuTray.get(), "mnuTrayExit", QStringLiteral("E&xit"), &TrayCommands::ExitProgram);

    ShowPicture(true);
    oIcon->setContextMenu(mnuTray.get());
    connect(oIcon, &QSystemTrayIcon::activated, this, &frmTray::IconActivated);
    tmrSingleClick.setSingleShot(true);
    tmrSingleClick.setInterval(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    connect(&tmrSingleClick, &QTimer::timeout, this, [this] { this->oCommands.OpenMainWindow(); });
}

frmTray::~frmTray()
{
    for (int i = 0; i < HistoryAlerts.size(); ++i)
        CloseHistoryAlert(i);
    // The icon goes before the menu it shows.
    delete oIcon;
}

bool frmTray::ShellTrayAdd()
{
    ShowPicture(true);
    oIcon->setToolTip(kProductName);
    // Shown even when no tray is there yet: Qt docks a shown icon as soon as
    // a tray appears (a panel that starts after the program, or restarts).
    oIcon->show();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void frmTray::ShellTrayDelete()
{
    oIcon->hide();
}

// When the tray host goes and comes back (the panel restarts), Qt's tray icon
// docks again by itself with the picture and tool tip it holds. So every
// change goes into the icon at once, shown or not, and the status picture
// is the one that comes back.
void frmTray::ShowPicture(bool bHere)
{
    bShowsHere = bHere;
    oIcon->setIcon(TrayStatusIcon(bHere));
}

void frmTray::SetTrayToolTip(const QString& sNewText)
{
    oIcon->setToolTip(CutToolTip(sNewText));
    ShowPicture(true);
}

void frmTray::ShowStatusText(const QString& sStatusText)
{
    SetTrayToolTip(kProductName + QStringLiteral(" - ") + sStatusText);
}

void frmTray::SetIcon(bool bHere)
{
    ShowPicture(bHere);
}

void frmTray::GuidePopups(PopupPlacement& oPlacement)
{
    oPlacement.WatchMenu(*mnuTray);
    oPlacement.SetTrayIconArea(
        [pIcon = QPointer<QSystemTrayIcon>(oIcon)] { return pIcon ? pIcon->geometry() : QRect(); });
}

void frmTray::IconActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Trays that know double clicks report the first click of one as a
    // click; those that speak StatusNotifierItem report single clicks only.
    // A click opens the main window once the time for a double click has
    // passed without one, so a double click opens it once, not twice.
    if (reason == QSystemTrayIcon::Trigger) {
        tmrSingleClick.start();
    } else if (reason == QSystemTrayIcon::DoubleClick) {
        tmrSingleClick.stop();
        oCommands.OpenMainWindow();
    }
}

QAction* frmTray::AddPluginItem(QMenu* pMenu, QList<QAction*>& cItems, const char* pName,
                                void (TrayCommands::*pCommand)(qint16))
{
    QAction* pItem = pMenu->addAction(QString());
    pItem->setObjectName(QLatin1String(pName));
    connect(pItem, &QAction::triggered, this,
            [this, pItem, pCommand] { (oCommands.*pCommand)(static_cast<qint16>(pItem->data().toInt())); });
    cItems.append(pItem);
    return pItem;
}

void frmTray::ResetMenu()
{
    mnuTrayOpen->setText(QStringLiteral("Open ") + kProductName);
    mnuTrayHome->setText(kProductName + QStringLiteral(" Home"));

    const QList<TrayCommands::PluginEntry> cPlugins = oCommands.ActivePluginEntries();
    const bool bAny = !cPlugins.isEmpty();
    mnuTrayOpenURL->menuAction()->setVisible(bAny);
    mnuTrayUpdateUpdateAllNow->setEnabled(bAny);
    mnuTrayUpdateSeparator->setVisible(bAny);

    for (int i = 0; i < cPlugins.size(); ++i) {
        if (i >= mnuTrayOpenURLURL.size())
            AddPluginItem(mnuTrayOpenURL, mnuTrayOpenURLURL, "mnuTrayOpenURLURL", &TrayCommands::OpenGoURL);
        if (i >= mnuTrayUpdatePlugin.size())
            AddPluginItem(mnuTrayUpdate, mnuTrayUpdatePlugin, "mnuTrayUpdatePlugin",
                          &TrayCommands::RunPlugins);
        for (QAction* pItem : {mnuTrayOpenURLURL.at(i), mnuTrayUpdatePlugin.at(i)}) {
            pItem->setText(MenuCaption(cPlugins.at(i).sTitle));
            pItem->setData(static_cast<int>(cPlugins.at(i).iPluginID));
            pItem->setVisible(true);
        }
    }
    // Items are kept for the next plugins, only hidden.
    for (int i = static_cast<int>(cPlugins.size()); i < mnuTrayOpenURLURL.size(); ++i)
        mnuTrayOpenURLURL.at(i)->setVisible(false);
    for (int i = static_cast<int>(cPlugins.size()); i < mnuTrayUpdatePlugin.size(); ++i)
        mnuTrayUpdatePlugin.at(i)->setVisible(false);
}

void frmTray::SetHistoryTrack(bool bTrack)
{
    bHistoryTrack = bTrack;
    mnuTrayHistoryTrack->setChecked(bTrack);
    emit historyTrackChanged(bTrack);
}

void frmTray::ApplySettings(const modConfiguration::Settings& oSettings)
{
    SetHistoryTrack(oSettings.HistoryEnabled);
}

void frmTray::CreateHistory()
{
    for (int i = 0; i < HistoryAlerts.size(); ++i)
        CloseHistoryAlert(i);
    HistoryAlerts = QList<QPointer<AlertWindowBase>>(std::max(modConfiguration::Current().HistorySize, 0));
}

// The menu items and the copies are laid out for the same number of
// entries: the size the history was created with.
void frmTray::AddToHistory(const QString& sText, const QString& sURL)
{
    if (!bHistoryTrack || HistoryAlerts.isEmpty())
        return;

    while (mnuTrayHistoryItem.size() < HistoryAlerts.size()) {
        auto* pItem = new QAction(mnuTrayHistory);
        pItem->setObjectName(QStringLiteral("mnuTrayHistoryItem"));
        pItem->setVisible(false);
        mnuTrayHistory->insertAction(mnuTrayHistorySeparator, pItem);
        const int i = static_cast<int>(mnuTrayHistoryItem.size());
        connect(pItem, &QAction::triggered, this, [this, i] { OpenHistoryItem(i); });
        mnuTrayHistoryItem.append(pItem);
    }

    for (qsizetype k = mnuTrayHistoryItem.size() - 1; k >= 1; --k) {
        QAction* pItem = mnuTrayHistoryItem.at(k);
        pItem->setText(mnuTrayHistoryItem.at(k - 1)->text());
        pItem->setData(mnuTrayHistoryItem.at(k - 1)->data());
        if (!pItem->text().isEmpty())
            pItem->setVisible(true);
    }

    mnuTrayHistorySeparator->setVisible(true);
    QAction* pNewest = mnuTrayHistoryItem.first();
    pNewest->setText(MenuCaption(sText));
    pNewest->setData(sURL);
    pNewest->setVisible(true);
    mnuTrayHistoryClear->setEnabled(true);
}

void frmTray::AddNotificationToHistory(const AlertWindowBase& oWindow)
{
    if (modConfiguration::Current().HistoryStyle != modConfiguration::kHistoryShowAgain || !bHistoryTrack ||
        HistoryAlerts.isEmpty())
        return;

    CloseHistoryAlert(static_cast<int>(HistoryAlerts.size()) - 1);
    for (qsizetype k = HistoryAlerts.size() - 1; k >= 1; --k)
        HistoryAlerts[k] = HistoryAlerts.at(k - 1);
    HistoryAlerts[0] = modOrvane::CloneAlertWindow(oWindow, oWindow.IsSticky()).release();
}

void frmTray::OpenHistoryItem(int i)
{
    if (i < 0 || i >= mnuTrayHistoryItem.size())
        return;
    const QString sURL = mnuTrayHistoryItem.at(i)->data().toString();
    if (sURL.isEmpty())
        return;
    if (modConfiguration::Current().HistoryStyle != modConfiguration::kHistoryShowAgain) {
        LaunchInBrowser(sURL);
        return;
    }
    // A fresh copy is shown and goes its own way; the stored one stays for
    // the next time.
    if (const AlertWindowBase* pStored = HistoryAlert(i))
        StartAlertWindow(modOrvane::CloneAlertWindow(*pStored, pStored->IsSticky()));
}

void frmTray::ClearHistory()
{
    for (QAction* pItem : std::as_const(mnuTrayHistoryItem)) {
        pItem->setText(QString());
        pItem->setData(QVariant());
        pItem->setVisible(false);
    }
    for (int i = 0; i < HistoryAlerts.size(); ++i)
        CloseHistoryAlert(i);
    mnuTrayHistoryClear->setEnabled(false);
    mnuTrayHistorySeparator->setVisible(false);
}

const AlertWindowBase* frmTray::HistoryAlert(int i) const
{
    if (i < 0 || i >= HistoryAlerts.size())
        return nullptr;
    return HistoryAlerts.at(i).data();
}

void frmTray::CloseHistoryAlert(int i)
{
    if (i < 0 || i >= HistoryAlerts.size())
        return;
    delete HistoryAlerts.at(i).data();
    HistoryAlerts[i] = nullptr;
}
