#include "OrvaneProgram.h"

#include "DebugLog.h"
#include "HistoryService.h"
#include "LibraryWizardHost.h"
#include "MainWindowCommands.h"
#include "OpenWindows.h"
#include "PageRenderer.h"
#include "ProgramAssembly.h"
#include "ProgramData.h"
#include "SaveNotices.h"
#include "SingleInstance.h"
#include "WizardPlugin.h"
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
#include "modLoad.h"
#include "modUtilities.h"
#include "modUtilitiesUi.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <optional>

OrvaneProgram::OrvaneProgram() = default;

OrvaneProgram::~OrvaneProgram()
{
    SaveNotices::SetPresenter({});
    // The wizard saves into the library and the debug window watches the
    // timer and the idle monitor: they go first. The program's parts go
    // before the tray that follows them.
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        if (qobject_cast<frmWizard*>(pWindow))
            delete pWindow;
    }
    oWizardHost.reset();
    delete pDebug;
    pParts.reset();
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
    // A start that finds the program running ends here, having handed over
    // its command line, or having said that it could not.
    const auto handedOver = [this](SingleInstance::HandOverResult eResult) {
        if (eResult == SingleInstance::HandOverResult::NoInstance)
            return std::optional<StartResult>();
        bProgramEnding = true;
        if (eResult == SingleInstance::HandOverResult::Taken)
            return std::optional(StartResult::HandedOver);
        QTextStream(stderr) << "Orvane is running, but its command line could not be handed over to it: "
                               "the list of files is too long.\n";
        return std::optional(StartResult::Failed);
    };
    if (const auto eDone = handedOver(oInstance->HandOver(sHandOver, 30000)))
        return *eDone;
    if (oInstance->Listen()) {
        connect(oInstance.get(), &SingleInstance::received, this, &OrvaneProgram::HandOverReceived);
    } else if (const auto eDone = handedOver(oInstance->HandOver(sHandOver, 30000))) {
        // Another start won the race to become the running one.
        return *eDone;
    }

    // A refused address comes from within a click on an alert that may be
    // gone by the time the box closes: the message waits for the event loop.
    SetBrowserMessageHandler(
        [](const QString& sMessage) { QTimer::singleShot(0, qApp, [sMessage] { ShowMessage(sMessage); }); });

    pTray = std::make_unique<frmTray>(*this);
    // Without a tray the program still runs: the main window stays the way
    // in, and a later start opens it again.
    bTrayIconAdded = pTray->ShellTrayAdd();

    pParts = std::make_unique<ProgramAssembly>();
    pParts->AttachTray(*pTray);
    oRenderer = std::make_unique<PageRenderer>(PageRenderer::Options{
        FindHelperProgram(QStringLiteral("orvane-render")), modConfiguration::GetBrowserProfileFolder()});
    pParts->Context().pRenderer = oRenderer.get();
    frmMain* pMain = &pParts->MainWindow();
    SaveNotices::SetPresenter([this](const QString& sText) { ShowSaveNotice(sText); });
    connect(pMain, &frmMain::optionsRequested, this, &OrvaneProgram::OpenOptions);
    connect(pMain, &frmMain::aboutRequested, this, &OrvaneProgram::ShowAbout);
    // What a test alert came to, for the options dialog that is open then.
    connect(&pParts->Ways(), &AlertWays::testAnswered, this, [](int iWay, const QString& sReport) {
        const auto cWindows = QApplication::topLevelWidgets();
        for (QWidget* pWindow : cWindows) {
            if (auto* pOptions = qobject_cast<frmOptions*>(pWindow))
                pOptions->TestAlertAnswered(iWay, sReport);
        }
    });
    oWizardHost = std::make_unique<LibraryWizardHost>(pParts->Library(), pParts->Alerts().Placement(), pMain);
    connect(pMain, &frmMain::createNewPluginRequested, this, &OrvaneProgram::OpenWizard);
    connect(pMain, &frmMain::editPluginRequested, this, &OrvaneProgram::EditPlugin);
    connect(pMain, &frmMain::exportPluginRequested, this, &OrvaneProgram::ExportPlugin);
    pParts->Load();
    StartValueHistory();
    if (kDebugBuild) {
        pDebug = new frmDebug(pParts->UpdateTimer(), pParts->Idle(), [this] { return bProgramEnding; });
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
        connect(pScreen, &QScreen::availableGeometryChanged, this, [this] {
            if (!pParts)
                return;
            pParts->Alerts().Placement().ResetStackBottom();
            pParts->Alerts().Placement().UpdateWorkAreaRight();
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
        frmMain* pMain = MainWindow();
        if (!bProgramEnding)
            ::ShowMessage(sMessage, pMain && pMain->isVisible() ? pMain : nullptr);
    });
    oHistory->Start();
    pParts->Scheduler().SetHistoryRecorder(oHistory.get());
    // A deleted plugin's history goes with it, unless a file of the same
    // name (its key) is still among the plugins.
    pParts->Library().PluginDeleted = [this](const QString& sPath) {
        const QString sKey = QFileInfo(sPath).fileName();
        if (!QFileInfo::exists(modConfiguration::GetActivePluginsFolder() + sKey) &&
            !QFileInfo::exists(modConfiguration::GetNotActivePluginsFolder() + sKey))
            oHistory->DeletePlugin(sKey);
    };
    connect(&pParts->MainWindow(), &frmMain::valueHistoryRequested, this,
            [this](const QString& sPluginFile, const QString& sTitle) {
                if (oHistory && !bProgramEnding)
                    ShowValueHistory(*oHistory, sPluginFile, sTitle, MainWindow());
            });
}

frmMain* OrvaneProgram::MainWindow() const
{
    return pParts ? &pParts->MainWindow() : nullptr;
}

void OrvaneProgram::ProcessCommandLine(const QString& sCommand)
{
    if (!pParts)
        return;
    for (const QString& sToken : SplitCommandLine(sCommand)) {
        // A token's message box lets events run; the program may have been
        // told to end meanwhile.
        if (bProgramEnding)
            return;
        pParts->Commands().OpenActivatePluginDialog(sToken, true, false);
    }
}

void OrvaneProgram::HandOverReceived(const QString& sText)
{
    if (sText.isEmpty() || !pParts || bProgramEnding)
        return;
    if (sText == QLatin1String(SingleInstance::kOpenCommand)) {
        OpenMainWindow();
        return;
    }
    frmMain& oMain = pParts->MainWindow();
    if (oMain.isVisible()) {
        oMain.raise();
        oMain.activateWindow();
    }
    ProcessCommandLine(sText);
}

void OrvaneProgram::ExitProgram()
{
    if (bProgramEnding)
        return;
    bProgramEnding = true;
    if (pParts) {
        pParts->StopUpdates();
        // Every window but the main one goes first; the settings are saved
        // as the main window closes.
        const auto cWindows = QApplication::topLevelWidgets();
        for (QWidget* pWindow : cWindows) {
            if (pWindow != &pParts->MainWindow() && pWindow->isVisible())
                pWindow->close();
        }
        pParts->Alerts().CloseAll();
        pParts->SaveAndClose();
    }
    if (pTray)
        pTray->ShellTrayDelete();
    QCoreApplication::quit();
}

frmWizard* OrvaneProgram::OpenWizard()
{
    if (!pParts || !oWizardHost || bProgramEnding)
        return nullptr;
    return frmWizard::Open(*oWizardHost);
}

frmWizard* OrvaneProgram::EditPlugin(const QString& sPluginFile)
{
    if (!pParts || !oWizardHost || bProgramEnding)
        return nullptr;
    return frmWizard::OpenToEdit(*oWizardHost, sPluginFile);
}

void OrvaneProgram::ExportPlugin(const QString& sPluginFile, const QString& sTitle)
{
    if (!pParts || bProgramEnding)
        return;
    // Read before the dialog: while it is open the plugin may move or go.
    // Without its remembered values a plugin is a few kilobytes, so the
    // write below takes no time worth a worker.
    XmlDocument oDocument;
    QString sWhy;
    const QString sText =
        LoadXMLFromFile(oDocument, sPluginFile, &sWhy) ? ExportPluginXML(oDocument, false) : QString();
    frmMain* pMain = MainWindow();
    if (sText.isEmpty()) {
        ::ShowMessage(u"Unable to export plugin:\n" + sPluginFile, pMain);
        return;
    }
    const QString sSuggested = QDir::home().filePath(MakeValidFileName(sTitle) + QStringLiteral(".orv"));
    const QString sTarget = ShowSaveDialog(QStringLiteral("Export Plugin"), pMain, sSuggested);
    if (sTarget.isEmpty() || bProgramEnding)
        return;
    // The text ends with its line end; the file gets no second one.
    if (!WriteTextFile(sTarget, sText.chopped(2), &sWhy))
        ::ShowMessage(u"Unable to export plugin:\n" + sTarget + u'\n' + sWhy, MainWindow());
}

void OrvaneProgram::ShowSaveNotice(const QString& sText)
{
    // Reported from inside a save, which runs inside other handlers (a
    // dialog's button, an alert being shown, an update pass, the main window
    // closing): the box comes once they are done, and it does not wait for
    // the user, so that a pass behind it goes on.
    QMetaObject::invokeMethod(
        this,
        [this, sText] {
            if (bProgramEnding)
                return;
            frmMain* pMain = MainWindow();
            ::ShowNotice(sText, pMain && pMain->isVisible() ? pMain : nullptr);
        },
        Qt::QueuedConnection);
}

void OrvaneProgram::OpenOptions()
{
    frmOptions* pDialog = ShowOptionsDialog(MainWindow());
    connect(pDialog, &frmOptions::clearBrowserDataRequested, this, &OrvaneProgram::ClearBrowserData,
            Qt::UniqueConnection);
    if (ProgramAssembly* pAssembly = Parts())
        connect(pDialog, &frmOptions::testAlertRequested, &pAssembly->Ways(), &AlertWays::SendTest,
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
    RaiseOrCreate(FindOpenWindow<frmAbout>(), [this] {
        auto* pAbout = new frmAbout([this] { GoHomePage(); }, MainWindow());
        pAbout->setAttribute(Qt::WA_DeleteOnClose);
        pAbout->show();
        return pAbout;
    });
}

QList<TrayCommands::PluginEntry> OrvaneProgram::ActivePluginEntries() const
{
    QList<PluginEntry> cEntries;
    if (!pParts)
        return cEntries;
    for (const auto& oPlugin : pParts->Library().ActivePlugins)
        cEntries.append({oPlugin->iPluginID, oPlugin->GetTitle()});
    return cEntries;
}

void OrvaneProgram::GoHomePage()
{
    MainWindowCommands::GoHomePage();
}

void OrvaneProgram::GoFindMorePlugins()
{
    MainWindowCommands::GoFindMorePlugins();
}

void OrvaneProgram::OpenGoURL(qint16 iPluginID)
{
    if (pParts)
        pParts->Library().OpenGoURL(iPluginID, {});
}

void OrvaneProgram::RunPlugins(qint16 iPluginID)
{
    if (pParts)
        pParts->Scheduler().Update(true, iPluginID);
}

void OrvaneProgram::OpenMainWindow()
{
    if (pParts)
        pParts->MainWindow().ShowForm();
}
