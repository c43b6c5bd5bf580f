#include "OrvaneProgram.h"

#include "DebugLog.h"
#include "HistoryService.h"
#include "LibraryWizardHost.h"
#include "PageRenderer.h"
#include "ProgramData.h"
#include "SingleInstance.h"
#include "frmAbout.h"
#include "frmDebug.h"
#include "frmMain.h"
#include "frmOptions.h"
#include "frmTray.h"
#include "frmValueHistory.h"
#include "frmWizard.h"
#include "modCommandLine.h"
#include "modConfiguration.h"
#include "modHttp.h"
#include "modOrvane.h"
#include "modUtilitiesUi.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

OrvaneProgram::OrvaneProgram() = default;

OrvaneProgram::~OrvaneProgram()
{
    modConfiguration::SetMessageHandler({});
    // The wizard saves into the main window's library and the debug window
    // watches the main window: they go first. The main window goes before the
    // tray it reports to.
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        if (qobject_cast<frmWizard*>(pWindow))
            delete pWindow;
    }
    oWizardHost.reset();
    delete pDebug;
    pMain.reset();
    pTray.reset();
    // Whatever was handed over is written before the program ends.
    oHistory.reset();
    // Last: the helper it runs is told to end and given a moment for it.
    oRenderer.reset();
}

OrvaneProgram::StartResult OrvaneProgram::Start(const QStringList& cArguments)
{
    const QString sCommand = JoinCommandLine(cArguments);
    oInstance = std::make_unique<SingleInstance>();
    const QString sHandOver =
        sCommand.isEmpty() ? QString::fromLatin1(SingleInstance::kOpenCommand) : sCommand;
    if (oInstance->HandOver(sHandOver, 30000)) {
        bProgramEnding = true;
        return StartResult::HandedOver;
    }
    if (oInstance->Listen()) {
        connect(oInstance.get(), &SingleInstance::received, this, &OrvaneProgram::HandOverReceived);
    } else if (oInstance->HandOver(sHandOver, 30000)) {
        // Another start won the race to become the running one.
        bProgramEnding = true;
        return StartResult::HandedOver;
    }

    // A refused address comes from within a click on an alert that may be
    // gone by the time the box closes: the message waits for the event loop.
    SetBrowserMessageHandler(
        [](const QString& sMessage) { QTimer::singleShot(0, qApp, [sMessage] { ShowMessage(sMessage); }); });

    pTray = std::make_unique<frmTray>(*this);
    // Without a tray the program still runs: the main window stays the way
    // in, and a later start opens it again.
    bTrayIconAdded = pTray->ShellTrayAdd();

    pMain = std::make_unique<frmMain>();
    pMain->SetTray(pTray.get());
    oRenderer = std::make_unique<PageRenderer>(PageRenderer::Options{
        FindHelperProgram(QStringLiteral("orvane-render")), modConfiguration::GetBrowserProfileFolder()});
    pMain->Context().pRenderer = oRenderer.get();
    modConfiguration::SetMessageHandler([this](const QString& sText) { ConfigurationNotSaved(sText); });
    connect(pMain.get(), &frmMain::optionsRequested, this, &OrvaneProgram::OpenOptions);
    connect(pMain.get(), &frmMain::aboutRequested, this, &OrvaneProgram::ShowAbout);
    oWizardHost = std::make_unique<LibraryWizardHost>(pMain->Library(), pMain.get());
    connect(pMain.get(), &frmMain::createNewPluginRequested, this, &OrvaneProgram::OpenWizard);
    pMain->Load();
    StartValueHistory();
    if (kDebugBuild) {
        pDebug = new frmDebug(pMain->UpdateTimer(), pMain->Idle(), [this] { return bProgramEnding; });
        pDebug->setAttribute(Qt::WA_DeleteOnClose);
        pDebug->show();
    }
    pMain->ShowForm();

    if (!sCommand.isEmpty())
        ProcessCommandLine(sCommand);
    pTray->CreateHistory();

    // A new screen layout moves the tray: popups start again from the new
    // bottom of the work area.
    if (QScreen* pScreen = QGuiApplication::primaryScreen()) {
        connect(pScreen, &QScreen::availableGeometryChanged, this, [] {
            modOrvane::ResetStackBottom();
            modOrvane::UpdateWorkAreaRight();
        });
    }
    WatchTerminationSignals(this, [this] { ExitProgram(); });
    // The end of the desktop session saves like "E&xit".
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { ExitProgram(); });
    return StartResult::Running;
}

void OrvaneProgram::StartValueHistory()
{
    oHistory = std::make_unique<HistoryService>(modConfiguration::GetHistoryFile(), [] {
        const modConfiguration::Settings& settings = modConfiguration::Current();
        return HistoryRetention{settings.ValueHistoryValues, settings.ValueHistoryDays};
    });
    connect(oHistory.get(), &HistoryService::problem, this, [this](const QString& sMessage) {
        if (!bProgramEnding)
            ::ShowMessage(sMessage, pMain && pMain->isVisible() ? pMain.get() : nullptr);
    });
    oHistory->Start();
    pMain->Scheduler().SetHistoryRecorder(oHistory.get());
    // A deleted plugin's history goes with it, unless a file of the same
    // name (its key) is still among the plugins.
    pMain->Library().PluginDeleted = [this](const QString& sPath) {
        const QString sKey = QFileInfo(sPath).fileName();
        if (!QFileInfo::exists(modConfiguration::GetActivePluginsFolder() + sKey) &&
            !QFileInfo::exists(modConfiguration::GetNotActivePluginsFolder() + sKey))
            oHistory->DeletePlugin(sKey);
    };
    connect(pMain.get(), &frmMain::valueHistoryRequested, this,
            [this](const QString& sPluginFile, const QString& sTitle) {
                if (oHistory && !bProgramEnding)
                    ShowValueHistory(*oHistory, sPluginFile, sTitle, pMain.get());
            });
}

void OrvaneProgram::ProcessCommandLine(const QString& sCommand)
{
    if (!pMain)
        return;
    for (const QString& sToken : SplitCommandLine(sCommand)) {
        // A token's message box lets events run; the program may have been
        // told to end meanwhile.
        if (bProgramEnding)
            return;
        pMain->OpenActivatePluginDialog(sToken, true, false);
    }
}

void OrvaneProgram::HandOverReceived(const QString& sText)
{
    if (sText.isEmpty() || !pMain || bProgramEnding)
        return;
    if (sText == QLatin1String(SingleInstance::kOpenCommand)) {
        OpenMainWindow();
        return;
    }
    if (pMain->isVisible()) {
        pMain->raise();
        pMain->activateWindow();
    }
    ProcessCommandLine(sText);
}

void OrvaneProgram::ExitProgram()
{
    if (bProgramEnding)
        return;
    bProgramEnding = true;
    if (pMain) {
        pMain->StopUpdates();
        // Every window but the main one goes first; the main window saves
        // the settings as it closes.
        const auto cWindows = QApplication::topLevelWidgets();
        for (QWidget* pWindow : cWindows) {
            if (pWindow != pMain.get() && pWindow->isVisible())
                pWindow->close();
        }
        modOrvane::CloseAllAlertWindows();
        pMain->close();
    }
    if (pTray)
        pTray->ShellTrayDelete();
    QCoreApplication::quit();
}

frmWizard* OrvaneProgram::OpenWizard()
{
    if (!pMain || !oWizardHost || bProgramEnding)
        return nullptr;
    return frmWizard::Open(*oWizardHost);
}

void OrvaneProgram::ConfigurationNotSaved(const QString& sText)
{
    // Reported from inside a save, which runs inside other handlers (a
    // dialog's button, an alert being shown, the main window closing): the
    // box waits until they are done rather than run their events under them.
    // A save fails for each of its values alike; the user hears of it once.
    if (bConfigurationMessageWaiting)
        return;
    bConfigurationMessageWaiting = true;
    QMetaObject::invokeMethod(
        this,
        [this, sText] {
            ::ShowMessage(sText, pMain && pMain->isVisible() ? pMain.get() : nullptr);
            bConfigurationMessageWaiting = false;
        },
        Qt::QueuedConnection);
}

void OrvaneProgram::OpenOptions()
{
    frmOptions* pDialog = ShowOptionsDialog(pMain.get());
    connect(pDialog, &frmOptions::clearBrowserDataRequested, this, &OrvaneProgram::ClearBrowserData,
            Qt::UniqueConnection);
}

void OrvaneProgram::ClearBrowserData()
{
    if (!oRenderer)
        return;
    oRenderer->ClearBrowserData([](bool bCleared) {
        // The dialog may have closed meanwhile, or be another one by now.
        const auto cWindows = QApplication::topLevelWidgets();
        for (QWidget* pWindow : cWindows) {
            if (auto* pOptions = qobject_cast<frmOptions*>(pWindow))
                pOptions->BrowserDataCleared(bCleared);
        }
    });
}

void OrvaneProgram::ShowAbout()
{
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        if (qobject_cast<frmAbout*>(pWindow)) {
            pWindow->show();
            pWindow->raise();
            pWindow->activateWindow();
            return;
        }
    }
    auto* pAbout = new frmAbout([this] { GoHomePage(); }, pMain.get());
    pAbout->setAttribute(Qt::WA_DeleteOnClose);
    pAbout->show();
}

QList<TrayCommands::PluginEntry> OrvaneProgram::ActivePluginEntries() const
{
    QList<PluginEntry> cEntries;
    if (!pMain)
        return cEntries;
    for (const auto& oPlugin : pMain->Library().ActivePlugins)
        cEntries.append({oPlugin->iPluginID, oPlugin->GetTitle()});
    return cEntries;
}

void OrvaneProgram::GoHomePage()
{
    if (pMain)
        pMain->GoHomePage();
}

void OrvaneProgram::GoFindMorePlugins()
{
    if (pMain)
        pMain->GoFindMorePlugins();
}

void OrvaneProgram::OpenGoURL(qint16 iPluginID)
{
    if (pMain)
        pMain->Library().OpenGoURL(iPluginID, {});
}

void OrvaneProgram::RunPlugins(qint16 iPluginID)
{
    if (pMain)
        pMain->Scheduler().Update(true, iPluginID);
}

void OrvaneProgram::OpenMainWindow()
{
    if (pMain)
        pMain->ShowForm();
}
