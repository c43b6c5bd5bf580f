// orvane-check: runs one forced check of each plugin file given, as the
// program would, and prints the alert it would show.

#include "AlertRecord.h"
#include "DebugLog.h"
#include "EngineContext.h"
#include "HistoryStore.h"
#include "PagePrefetcher.h"
#include "PageRenderer.h"
#include "PluginDocument.h"
#include "PluginEdits.h"
#include "ProgramData.h"
#include "QuestionsForm.h"
#include "SaveNotices.h"
#include "WizardPlugin.h"
#include "clsPlugin.h"
#include "modConfiguration.h"
#include "modFormatText.h"
#include "modUtilities.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSet>
#include <QTextStream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Answers every question with the answer stored in the plugin, as if the
// user had pressed Ok without typing.
class StoredAnswersForm : public QuestionsForm {
public:
    void Show() override {}
    void Destroy() override { bDestroyed = true; }
    bool bDestroyed = false;

protected:
    QString AnswerText(int iIndex) const override { return Questions().value(iIndex).sAnswer; }
    bool IsDoNotAskAgainTicked() const override { return DoNotAskAgainGiven(); }
    bool ConfirmSave() override { return false; }
    void HideView() override {}
    void ShowView() override {}
    void CloseView() override {}
};

class StoredAnswersFactory : public QuestionsFormFactory {
public:
    QuestionsForm* CreateQuestionsForm() override
    {
        cForms.push_back(std::make_unique<StoredAnswersForm>());
        return cForms.back().get();
    }

private:
    std::vector<std::unique_ptr<StoredAnswersForm>> cForms;
};

class QuietObserver : public UpdateObserver {
public:
    void Updating(const QString&, qint16) override {}
    void FinishedUpdating(qint16) override {}
    void UpdateActiveBranchTitles() override {}
    void RequestForcedUpdate(qint16) override {}
};

// The setting as the program has it saved, without writing anything.
bool SavedRememberPreviousValue()
{
    const qint32 lStored =
        modConfiguration::ReadConfigValue(modConfiguration::Setting::RememberPreviousValue.Key());
    return lStored == -1 || lStored == 1;
}

// The update style as the program has it saved; the program starts with
// Mixed and keeps it when nothing or something unknown is saved.
int SavedUpdateStyle()
{
    const qint32 lStored = modConfiguration::ReadConfigValue(modConfiguration::Setting::OrvaneStyle.Key());
    switch (lStored) {
    case modConfiguration::kStyleAnimated:
    case modConfiguration::kStyleSticky:
    case modConfiguration::kStyleMixed:
        return lStored;
    default:
        return modConfiguration::kStyleMixed;
    }
}

// The exit status: what each file came to, and with several files the most
// serious of them, in the order NotAPlugin, Failed, Alert, Nothing.
enum ExitStatus {
    kNothing = 0,
    kAlert = 1,
    kNotAPlugin = 2,
    kFailed = 3,
    kUsage = 64,
};

int Seriousness(int iStatus)
{
    switch (iStatus) {
    case kNotAPlugin:
        return 3;
    case kFailed:
        return 2;
    case kAlert:
        return 1;
    default:
        return 0;
    }
}

int MostSerious(int iOne, int iOther)
{
    return Seriousness(iOther) > Seriousness(iOne) ? iOther : iOne;
}

// An item of the alert with the value it had before this check, when one
// was remembered.
struct ShownItem {
    AlertRecord::Item oItem;
    std::optional<QString> sPrevious;
};

struct CheckOutcome {
    bool bLoaded = false;
    bool bMissing = false;
    QString sLoadError;
    bool bAlert = false;
    bool bSticky = false;
    QString sTitle;
    QList<ShownItem> cItems;
    QString sGoURL;
    bool bLogoChanged = false;
    QDateTime dNextUpdate;
    CycleOutcome eResult = CycleOutcome::NotRun;
    // Why the values seen could not be written to the file (read-only, a
    // full disk); empty when they were, or when nothing had to be.
    QString sStoreError;

    // The check failed when it could not run, when the page could not be
    // had or held none of the items, and when what it saw could not be
    // stored, since the next check would report the same change again.
    bool Failed() const
    {
        switch (eResult) {
        case CycleOutcome::Ok:
        case CycleOutcome::SomeNotFound:
            return !sStoreError.isEmpty();
        default:
            return true;
        }
    }
    int Status() const
    {
        if (!bLoaded)
            return kNotAPlugin;
        if (Failed())
            return kFailed;
        return bAlert ? kAlert : kNothing;
    }
};

// The check's result as a script reads it: a page with only some of its
// items is a page that works; a check that could not run failed, and so did
// one whose values could not be stored, since the next check would report
// the same change again.
QString ResultName(CycleOutcome eResult, const QString& sStoreError)
{
    if (!sStoreError.isEmpty())
        return CycleOutcomeName(CycleOutcome::Failed);
    switch (eResult) {
    case CycleOutcome::SomeNotFound:
        return CycleOutcomeName(CycleOutcome::Ok);
    case CycleOutcome::NotRun:
        return CycleOutcomeName(CycleOutcome::Failed);
    default:
        return CycleOutcomeName(eResult);
    }
}

// A plugin file of the command line, loaded before any check so that every
// page can be fetched ahead.
struct LoadedFile {
    std::unique_ptr<clsPlugin> oPlugin;
    bool bLoaded = false;
    bool bMissing = false;
};

LoadedFile LoadFile(EngineContext& oContext, const QString& sFile)
{
    LoadedFile oFile;
    oFile.oPlugin = std::make_unique<clsPlugin>(oContext);
    // A mistyped name is told as such, not as a file that is no plugin.
    oFile.bMissing = !QFileInfo::exists(sFile);
    if (oFile.bMissing)
        return oFile;
    // Unlike the program's own files, a plain plugin file stays plain: what
    // the check remembers is written back in plain XML.
    oFile.oPlugin->KeepFileForm(true);
    oFile.bLoaded = oFile.oPlugin->LoadPluginFromFile(sFile, false);
    return oFile;
}

// What each item remembered before the check, by position, and how its
// values are cleaned for the window.
struct Remembered {
    QString sValue;
    bool bStripHTML = false;
    bool bTrimWhitespace = false;
};

std::map<int, Remembered> RememberedValues(const XmlDocument& oDocument)
{
    const auto truth = [](const pugi::xml_node& oData, const char* sName) {
        return QString::fromUtf8(oData.attribute(sName).value()).trimmed().toLower() == u"true";
    };
    std::map<int, Remembered> cRemembered;
    const pugi::xpath_node_set cItems = DataElements(oDocument);
    for (int iPosition = 0; size_t(iPosition) < cItems.size(); ++iPosition) {
        const pugi::xml_node oData = DataElementAt(cItems, iPosition);
        const QString sValue = NormalizeLineBreaks(NodeText(oData.child("previousValue")));
        if (!sValue.isEmpty())
            cRemembered[iPosition] = {sValue, truth(oData, "ignoreHTML"), truth(oData, "trimWhitespace")};
    }
    return cRemembered;
}

CheckOutcome CheckPlugin(const LoadedFile& oFile, int iUpdateStyle)
{
    CheckOutcome oOutcome;
    if (!oFile.bLoaded) {
        oOutcome.bMissing = oFile.bMissing;
        oOutcome.sLoadError =
            oFile.bMissing ? QStringLiteral("There is no file at this path.") : oFile.oPlugin->LoadError();
        return oOutcome;
    }
    clsPlugin& oPlugin = *oFile.oPlugin;
    const std::map<int, Remembered> cRemembered = RememberedValues(oPlugin.Document());
    oOutcome.bLoaded = true;
    oOutcome.sTitle = oPlugin.GetTitle();
    // The window the program would fill for this plugin.
    oOutcome.bSticky = modConfiguration::UsesStickyWindow(iUpdateStyle, oPlugin.bSticky);

    UpdateResult oResult = oPlugin.Update(true, oOutcome.bSticky);
    if (QuestionsForm* pForm = oResult.bQuestionsOpened ? oPlugin.PendingInputForm() : nullptr) {
        pForm->Initialize(false, false);
        pForm->Ok();
        oResult = oPlugin.Update(true, oOutcome.bSticky);
    }
    oOutcome.eResult = oResult.eOutcome;
    if (auto* pAlert = dynamic_cast<AlertRecord*>(oResult.oAlertWindow.get())) {
        oOutcome.bAlert = true;
        oOutcome.sTitle = pAlert->sTitle;
        // The values as that window shows them; the address without the
        // password it may carry, as the program's own log has it.
        // An item that read a value of the page gets the value it had before
        // beside it; the error line of an unreachable page reads none.
        std::map<int, QString> cRead;
        for (const ItemReading& oReading : oResult.cReadings)
            cRead[oReading.iPosition] = oReading.sValue;
        for (const AlertRecord::Item& oItem : pAlert->ItemsInPositionOrder()) {
            ShownItem oShown{oItem, std::nullopt};
            oShown.oItem.sText = ShownAlertValue(oItem.sText, oOutcome.bSticky);
            const auto itRead = cRead.find(oItem.iPosition);
            const auto itBefore = cRemembered.find(oItem.iPosition);
            if (itRead != cRead.end() && itBefore != cRemembered.end()) {
                const Remembered& oBefore = itBefore->second;
                oShown.sPrevious =
                    ShownAlertValue(FormatText(oBefore.sValue, oBefore.bStripHTML, oBefore.bTrimWhitespace),
                                    oOutcome.bSticky);
            }
            oOutcome.cItems << oShown;
        }
        oOutcome.sGoURL = MaskSecretsForLog(pAlert->sGoURL);
    }
    oOutcome.bLogoChanged = oPlugin.LogoChangedInLastCycle();
    oOutcome.dNextUpdate = oPlugin.NextUpdate();
    oOutcome.sStoreError = oPlugin.StoreError();
    return oOutcome;
}

// A value on one line of text: its line breaks, tabs and backslashes escaped.
QString OneLine(const QString& sValue)
{
    QString sLine;
    sLine.reserve(sValue.size());
    for (const QChar c : sValue) {
        switch (c.unicode()) {
        case u'\\':
            sLine += QStringLiteral("\\\\");
            break;
        case u'\n':
            sLine += QStringLiteral("\\n");
            break;
        case u'\r':
            sLine += QStringLiteral("\\r");
            break;
        case u'\t':
            sLine += QStringLiteral("\\t");
            break;
        default:
            sLine += c;
        }
    }
    return sLine;
}

// What the program's value history holds for each plugin file, oldest value
// first; nothing is fetched and the database is only read.
int PrintHistory(const QStringList& cFiles, bool bJson)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString sDatabase = modConfiguration::GetHistoryFile();
    HistoryStore oStore;
    const bool bExists = QFileInfo::exists(sDatabase);
    if (bExists && !oStore.OpenReadOnly(sDatabase)) {
        err << sDatabase << ": not a value history that can be read\n";
        return 2;
    }
    for (const QString& sFile : cFiles) {
        // The plugin's key, as the program keeps it: the name of its file.
        const QString sPlugin = QFileInfo(sFile).fileName();
        const QList<HistoryItem> cItems = bExists ? oStore.Items(sPlugin) : QList<HistoryItem>();
        if (bJson) {
            QJsonArray cJsonItems;
            for (const HistoryItem& oItem : cItems) {
                QJsonArray cValues;
                const QList<HistoryValue> cRead = oStore.Values(sPlugin, oItem.iPosition);
                for (auto it = cRead.crbegin(); it != cRead.crend(); ++it)
                    cValues.append(
                        QJsonObject{{QStringLiteral("time"), it->dWhen.toLocalTime().toString(Qt::ISODate)},
                                    {QStringLiteral("value"), it->sValue},
                                    {QStringLiteral("alerted"), it->bAlerted}});
                cJsonItems.append(QJsonObject{{QStringLiteral("position"), oItem.iPosition},
                                              {QStringLiteral("name"), oItem.sDescription},
                                              {QStringLiteral("values"), cValues}});
            }
            out << QJsonDocument(QJsonObject{{QStringLiteral("file"), sFile},
                                             {QStringLiteral("plugin"), sPlugin},
                                             {QStringLiteral("items"), cJsonItems}})
                       .toJson(QJsonDocument::Compact)
                << '\n';
            continue;
        }
        if (cFiles.size() > 1)
            out << "== " << sFile << " ==\n";
        if (cItems.isEmpty())
            out << "No values kept\n";
        for (const HistoryItem& oItem : cItems) {
            const QList<HistoryValue> cRead = oStore.Values(sPlugin, oItem.iPosition);
            for (auto it = cRead.crbegin(); it != cRead.crend(); ++it)
                out << it->dWhen.toLocalTime().toString(Qt::ISODate) << '\t' << OneLine(oItem.sDescription)
                    << '\t' << OneLine(it->sValue) << (it->bAlerted ? "\t(alert)" : "") << '\n';
        }
    }
    return 0;
}

// --export: the plugin as a readable plain document on standard output.
int ExportPlugin(const QString& sFile, bool bWithValues)
{
    QTextStream err(stderr);
    if (!QFileInfo::exists(sFile)) {
        err << sFile << ": does not exist\n";
        return kNotAPlugin;
    }
    XmlDocument oDocument;
    QString sError;
    // Only read: exporting writes nothing.
    if (!LoadXMLFromFile(oDocument, sFile, &sError)) {
        err << sFile << ": not a valid plugin\n" << sError << '\n';
        return kNotAPlugin;
    }
    const QString sText = ExportPluginXML(oDocument, bWithValues);
    if (sText.isEmpty()) {
        err << sFile << ": not a valid plugin\nIt needs one vendor, one description and one interval.\n";
        return kNotAPlugin;
    }
    QFile oOut;
    if (!oOut.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return kFailed;
    const QByteArray bytes = sText.toUtf8();
    return oOut.write(bytes) == bytes.size() ? kNothing : kFailed;
}

// Standard output, written as bytes: alert values of many megabytes go out
// piece by piece, never held again as a whole in a JSON document or in a
// stream's buffer.
class Output {
public:
    Output() { oFile.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered); }

    void Raw(QByteArrayView bytes) { oFile.write(bytes.data(), bytes.size()); }
    void Text(QStringView sText)
    {
        for (QStringView sPiece : Pieces(sText))
            Raw(sPiece.toUtf8());
    }
    // A JSON string, escaped by QJsonDocument a piece at a time.
    void Json(QStringView sText)
    {
        Raw("\"");
        for (QStringView sPiece : Pieces(sText)) {
            // ["..."] without its brackets and quotes.
            const QByteArray sArray =
                QJsonDocument(QJsonArray{sPiece.toString()}).toJson(QJsonDocument::Compact);
            Raw(QByteArrayView(sArray).sliced(2, sArray.size() - 4));
        }
        Raw("\"");
    }
    void Json(bool b) { Raw(b ? "true" : "false"); }
    void Json(int i) { Raw(QByteArray::number(i)); }
    // "name":
    void Key(const char* sName, bool bFirst = false)
    {
        Raw(bFirst ? "\"" : ",\"");
        Raw(sName);
        Raw("\":");
    }

private:
    // Pieces of a long text, never cutting a character in two.
    static QList<QStringView> Pieces(QStringView sText)
    {
        constexpr qsizetype kPiece = 64 * 1024;
        QList<QStringView> cPieces;
        for (qsizetype i = 0; i < sText.size();) {
            qsizetype n = std::min(kPiece, sText.size() - i);
            if (i + n < sText.size() && sText.at(i + n - 1).isHighSurrogate())
                --n;
            cPieces << sText.sliced(i, n);
            i += n;
        }
        return cPieces;
    }

    QFile oFile;
};

// One file's outcome as one JSON object on a line, its keys in order.
void WriteJson(Output& out, const QString& sFile, const CheckOutcome& oOutcome)
{
    if (!oOutcome.bLoaded) {
        out.Raw("{");
        out.Key("cause", true);
        out.Json(oOutcome.sLoadError);
        out.Key("error");
        out.Json(oOutcome.bMissing ? QStringLiteral("does not exist") : QStringLiteral("not a valid plugin"));
        out.Key("file");
        out.Json(sFile);
        out.Raw("}\n");
        return;
    }
    out.Raw("{");
    out.Key("alert", true);
    out.Json(oOutcome.bAlert);
    out.Key("file");
    out.Json(sFile);
    out.Key("goURL");
    out.Json(oOutcome.sGoURL);
    out.Key("items");
    out.Raw("[");
    for (qsizetype i = 0; i < oOutcome.cItems.size(); ++i) {
        const AlertRecord::Item& oItem = oOutcome.cItems.at(i).oItem;
        const std::optional<QString>& sPrevious = oOutcome.cItems.at(i).sPrevious;
        out.Raw(i == 0 ? "{" : ",{");
        out.Key("name", true);
        out.Json(oItem.sDescription);
        out.Key("position");
        out.Json(oItem.iPosition);
        out.Key("previous");
        if (sPrevious)
            out.Json(*sPrevious);
        else
            out.Raw("null");
        out.Key("value");
        out.Json(oItem.sText);
        out.Raw("}");
    }
    out.Raw("]");
    out.Key("logoChanged");
    out.Json(oOutcome.bLogoChanged);
    out.Key("nextUpdate");
    out.Json(oOutcome.dNextUpdate.toString(Qt::ISODate));
    out.Key("result");
    out.Json(ResultName(oOutcome.eResult, oOutcome.sStoreError));
    out.Key("sticky");
    out.Json(oOutcome.bSticky);
    if (!oOutcome.sStoreError.isEmpty()) {
        out.Key("storeError");
        out.Json(oOutcome.sStoreError);
    }
    out.Key("title");
    out.Json(oOutcome.sTitle);
    out.Raw("}\n");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane-check"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));

    QCommandLineParser parser;
    // Where the program keeps logos; named for the help before anything is read.
    const QString sImagesFolder = modConfiguration::GetImagesFolder();
    // The request limits as the program has them saved, without writing anything.
    const modConfiguration::RequestLimits oLimits = modConfiguration::ReadRequestLimits();
    parser.setApplicationDescription(
        QStringLiteral(
            "Checks Orvane plugins once, as the program would, and prints the alert each would show,\n"
            "its values as the program's alert window shows them, with passwords masked in addresses.\n"
            "Below each item of an alert that changed stands the value it had before\n"
            "(\"  previously: \"); with --json each item has \"previous\" beside \"value\"\n"
            "(null when nothing was remembered).\n"
            "\n"
            "Like the program, it works on the plugin file itself:\n"
            "it remembers the values it saw in the plugin file (unless the program's\n"
            "\"Save alert content to plugin file\" option is off, or --no-save is given),\n"
            "so that the next check reports only what changed.\n"
            "A plain plugin file stays plain: the values are written into it as plain XML\n"
            "(comments and the spacing inside tags may change).\n"
            "A file that is not a plugin is never written.\n"
            "A read-only plugin file is checked all the same; when the values it saw\n"
            "cannot be stored it says so, and the check counts as failed.\n"
            "Logos are cached in %1 (not with --no-save).\n"
            "\n"
            "Plugins that run their page's scripts (render=\"True\") are read as the program\n"
            "reads them: rendered by its helper orvane-render, in the program's browser profile.\n"
            "\n"
            "The pages are fetched side by side, as the program fetches them: at most %2 at a\n"
            "time to one site and %3 in all (the program's MaxRequestsPerSite and MaxRequests\n"
            "settings); each file is still checked and printed in the order given.\n"
            "\n"
            "With --json, \"result\" says how the check went: \"ok\", \"unreachable\" (no answer),\n"
            "\"failed\" (an error answer or a page that could not be processed) or \"not-found\"\n"
            "(none of the plugin's items is on the page). Without it, a check that shows no alert\n"
            "prints \"Unreachable\", \"Failed\", \"No item found\" or \"No update\".\n"
            "With --quiet only alerts and failures are printed: nothing for a file that\n"
            "is checked without either, for cron.\n"
            "\n"
            "Exit status:\n"
            "   0  nothing to report\n"
            "   1  an alert\n"
            "   2  a file that is not a plugin, cannot be read or does not exist\n"
            "   3  a check that ran but failed: the page was unreachable, answered with an\n"
            "      error or held none of the plugin's items, or the values seen could not\n"
            "      be stored\n"
            "  64  a usage error: an unknown option, a bad --jobs, no file, --with-values\n"
            "      without --export\n"
            "With several files the most serious wins, in the order 2, 3, 1, 0.\n"
            "\n"
            "With --export FILE, nothing is checked and nothing written: it prints the\n"
            "plugin as a plain, readable document in the layout the Plugin Wizard writes,\n"
            "to share or to keep in version control; it can be imported as it is. The\n"
            "values the plugin remembered are left out unless --with-values is given.\n"
            "Exit status 2 when the file is not a plugin or does not exist.\n"
            "\n"
            "With --history, nothing is checked: it prints what the program's value history\n"
            "(%4) holds for each plugin file, oldest first:\n"
            "time, item and value on a line, separated by tabs, with line breaks, tabs and\n"
            "backslashes in values written as \\n, \\r, \\t and \\\\. Exit status 2 when the\n"
            "history cannot be read.")
            .arg(sImagesFolder)
            .arg(oLimits.iPerSite)
            .arg(oLimits.iInAll)
            .arg(modConfiguration::GetHistoryFile()));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QStringLiteral("Print one JSON object per file."));
    parser.addOption(jsonOption);
    const QCommandLineOption quietOption(
        QStringLiteral("quiet"),
        QStringLiteral("Print only alerts and failures, nothing for the other files."));
    parser.addOption(quietOption);
    const QCommandLineOption noSaveOption(
        QStringLiteral("no-save"),
        QStringLiteral("Check without writing anything: no values remembered, no logo cached."));
    parser.addOption(noSaveOption);
    const QCommandLineOption jobsOption(
        QStringLiteral("jobs"),
        QStringLiteral("Fetch at most N pages at a time in all (1: one after the other)."),
        QStringLiteral("N"));
    parser.addOption(jobsOption);
    const QCommandLineOption historyOption(
        QStringLiteral("history"),
        QStringLiteral("Print the values the program has kept of each plugin; fetch nothing."));
    parser.addOption(historyOption);
    const QCommandLineOption exportOption(
        QStringLiteral("export"),
        QStringLiteral("Print the plugin FILE as a plain document in the wizard's layout; check nothing."),
        QStringLiteral("FILE"));
    parser.addOption(exportOption);
    const QCommandLineOption withValuesOption(
        QStringLiteral("with-values"),
        QStringLiteral("With --export: keep the values the plugin remembered."));
    parser.addOption(withValuesOption);
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Plugin files (.orv) to check."),
                                 QStringLiteral("FILE.orv..."));
    QTextStream err(stderr);
    const auto usageError = [&err](const QString& sWhy) {
        err << sWhy << "\nTry 'orvane-check --help' for more information.\n";
        return kUsage;
    };
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(helpOption))
        parser.showHelp(kNothing);
    if (parser.isSet(versionOption))
        parser.showVersion();

    const QStringList cFiles = parser.positionalArguments();
    if (parser.isSet(exportOption)) {
        if (!cFiles.isEmpty())
            return usageError(QStringLiteral("--export takes one file and checks none"));
        return ExportPlugin(parser.value(exportOption), parser.isSet(withValuesOption));
    }
    if (parser.isSet(withValuesOption))
        return usageError(QStringLiteral("--with-values goes with --export"));
    if (cFiles.isEmpty()) {
        err << parser.helpText();
        return kUsage;
    }
    const bool bJson = parser.isSet(jsonOption);
    const bool bQuiet = parser.isSet(quietOption);
    if (parser.isSet(historyOption))
        return PrintHistory(cFiles, bJson);
    int iJobs = oLimits.iInAll;
    if (parser.isSet(jobsOption)) {
        bool bOk = false;
        iJobs = parser.value(jobsOption).toInt(&bOk);
        const modConfiguration::SettingDeclaration& oJobs = modConfiguration::Setting::MaxRequests;
        if (!bOk || iJobs < oJobs.lMinimum || iJobs > oJobs.lMaximum)
            return usageError(QStringLiteral("--jobs takes a whole number from %1 to %2")
                                  .arg(oJobs.lMinimum)
                                  .arg(oJobs.lMaximum));
    }
    modConfiguration::Current().MaxRequestsPerSite = oLimits.iPerSite;
    modConfiguration::Current().MaxRequests = iJobs;

    const bool bNoSave = parser.isSet(noSaveOption);
    modConfiguration::Current().RememberPreviousValue = !bNoSave && SavedRememberPreviousValue();
    // A value that could not be stored is reported with its file below.
    SaveNotices::SetPresenter([](const QString&) {});
    const modConfiguration::RenderSettings oRender = modConfiguration::ReadRenderSettings();
    modConfiguration::Current().RenderSettleMilliseconds = oRender.iSettleMilliseconds;
    modConfiguration::Current().RenderLimitSeconds = oRender.iLimitSeconds;
    modConfiguration::Current().RenderMemoryMegabytes = oRender.iMemoryMegabytes;
    const int iUpdateStyle = SavedUpdateStyle();
    QNetworkAccessManager oTransfer;
    AlertRecordFactory oAlerts(oTransfer, !bNoSave);
    StoredAnswersFactory oForms;
    QuietObserver oObserver;
    EngineContext oContext{oTransfer, oAlerts, oForms, &oObserver};
    // Plugins that run their page's scripts are rendered as the program
    // renders them, in the program's own browser profile; the helper starts
    // only for the first of them.
    PageRenderer oRenderer(
        {FindHelperProgram(QStringLiteral("orvane-render")), modConfiguration::GetBrowserProfileFolder()});
    oContext.pRenderer = &oRenderer;

    // The files are loaded some way ahead of their checks, and the pages of
    // those that will fetch are asked for then, side by side. A file named
    // again is loaded anew in its own turn, after the check before it wrote
    // what it saw, as if checked apart. Only so many are loaded ahead, so
    // that a long list holds few plugins in memory at a time.
    const qsizetype iLoadAhead = 2 * qsizetype(iJobs);
    std::vector<LoadedFile> cLoaded(size_t(cFiles.size()));
    QSet<QString> cSeen;
    PagePrefetcher oPrefetch(oTransfer, &oRenderer);
    oPrefetch.Start();
    oContext.pPrefetch = &oPrefetch;
    qsizetype iNextToLoad = 0;
    const auto loadAhead = [&](qsizetype iCurrent) {
        for (; iNextToLoad < cFiles.size() && iNextToLoad <= iCurrent + iLoadAhead; ++iNextToLoad) {
            const QFileInfo oInfo(cFiles.at(iNextToLoad));
            const QString sIdentity = oInfo.exists() ? oInfo.canonicalFilePath() : oInfo.absoluteFilePath();
            if (cSeen.contains(sIdentity))
                continue;
            cSeen.insert(sIdentity);
            LoadedFile& oFile = cLoaded[size_t(iNextToLoad)];
            oFile = LoadFile(oContext, cFiles.at(iNextToLoad));
            if (!oFile.bLoaded)
                continue;
            if (const std::optional<PageRequest> oRequest = oFile.oPlugin->RequestOfNextCycle(true))
                oPrefetch.Add(oFile.oPlugin.get(), *oRequest);
        }
    };

    Output out;
    int iStatus = kNothing;
    for (qsizetype i = 0; i < cFiles.size(); ++i) {
        loadAhead(i);
        const QString& sFile = cFiles.at(i);
        LoadedFile& oFile = cLoaded[size_t(i)];
        if (!oFile.oPlugin)
            oFile = LoadFile(oContext, sFile);
        const CheckOutcome oOutcome = CheckPlugin(oFile, iUpdateStyle);
        oPrefetch.Drop(oFile.oPlugin.get());
        oFile.oPlugin.reset();
        iStatus = MostSerious(iStatus, oOutcome.Status());
        // For cron: a file with nothing to report prints nothing.
        if (bQuiet && oOutcome.Status() == kNothing)
            continue;

        if (bJson) {
            WriteJson(out, sFile, oOutcome);
            continue;
        }

        if (cFiles.size() > 1)
            out.Text(QString(u"== " + sFile + u" ==\n"));
        if (oOutcome.bLoaded && !oOutcome.sStoreError.isEmpty())
            err << sFile << ": could not store the values\n" << oOutcome.sStoreError << Qt::endl;
        if (oOutcome.bMissing) {
            err << sFile << ": does not exist" << Qt::endl;
        } else if (!oOutcome.bLoaded) {
            err << sFile << ": not a valid plugin\n" << oOutcome.sLoadError << Qt::endl;
        } else if (!oOutcome.bAlert) {
            out.Raw(oOutcome.eResult == CycleOutcome::Unreachable ? "Unreachable\n"
                    : oOutcome.eResult == CycleOutcome::Failed    ? "Failed\n"
                    : oOutcome.eResult == CycleOutcome::NotFound  ? "No item found\n"
                    : oOutcome.eResult == CycleOutcome::NotRun    ? "Failed\n"
                                                                  : "No update\n");
        } else {
            out.Text(QString(oOutcome.sTitle + u'\n'));
            for (const auto& [oItem, sPrevious] : oOutcome.cItems) {
                out.Text(QString(oItem.sDescription + u": "));
                out.Text(oItem.sText);
                out.Raw("\n");
                if (sPrevious && *sPrevious != oItem.sText) {
                    out.Raw("  previously: ");
                    out.Text(*sPrevious);
                    out.Raw("\n");
                }
            }
            out.Text(QString(oOutcome.sGoURL + u'\n'));
        }
    }
    oContext.pPrefetch = nullptr;
    return iStatus;
}
