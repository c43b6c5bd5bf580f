/*
 * Runs the plugin library through a fresh fixture for every test and checks what it leaves behind:
 * files in the active and non-active folders, nodes and pictures in the tree view, and the
 * messages and events recorded by the fixture's host. It covers loading and setting aside files,
 * removing leftovers of interrupted saves, choosing names on activation and deactivation,
 * preparing an activation, deactivation that is put off or fails, deletion to the trash, the
 * sticky toggle and opening a plugin's page. init empties the plugin folders before it builds the
 * fixture, and cleanup destroys the fixture, so no test sees another's files or state. The helpers
 * in the anonymous namespace build an expiry element, read raw bytes, test for grey text and give
 * the trash path.
 */
#include "LibraryFixture.h"
#include "MessageBoxDriver.h"
#include "TestHttpServer.h"
#include "modUtilities.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

namespace {

// Builds a finalUpdate element holding the epoch seconds of one fixed moment, so a test can place
// the engine clock before it (the plugin still runs) or after it (the plugin counts as expired).
QString Expired()
{
    return QStringLiteral("  <finalUpdate>%1</finalUpdate>\r\n")
        .arg(DateToEpochSeconds(QDateTime(QDate(2026, 5, 1), QTime(13, 14, 15))));
}

QByteArray FileBytes(const QString& sPath)
{
    QFile file(sPath);
    // An unopenable file yields an empty array, so an absent file and an empty file read the same;
    // the "-" row of prepareActivation relies on this, since it compares the bytes before and
    // after with no file at all.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool IsGrey(const QTreeWidgetItem* pItem)
{
    // Only the exact colour 128,128,128 in column 0 counts as grey; any other shade reads as not
    // grey.
    return pItem->foreground(0).color() == QColor(128, 128, 128);
}

QString TrashedPath(const QString& sName)
{
    // The trash lies under XDG_DATA_HOME, which initTestCase requires, so deletion can check where
    // an accepted deletion put the file.
    return qEnvironmentVariable("XDG_DATA_HOME") + u"/Trash/files/" + sName;
}

} // namespace

// Each private slot is a test run by QTest in turn; a slot ending in _data supplies the rows for
// the slot of the same name, which then runs once per row.
class tst_PluginLibrary : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadAllPlugins();
    void leftoversOfInterruptedSavesGo();
    void activationNaming_data();
    void activationNaming();
    void activationEditsTheDocument();
    void activationWithoutFreeName();
    void chooseTargetPathTriesHundredNames();
    void prepareActivation_data();
    void prepareActivation();
    void prepareActivationOfExpiredPlugin();
    void importLeavesTheSourceAlone();
    void deactivation_data();
    void deactivation();
    void deactivationPutOffOrBusy();
    void deactivationWithoutFreeNameKeepsPluginRunning();
    void failedDeactivationIsReportedOncePerCause_data();
    void failedDeactivationIsReportedOncePerCause();
    void deletion_data();
    void deletion();
    void toggleStickyWritesOnlyTheFlag();
    void openGoURLKeepsAskingPluginAlive();

private:
    // Rebuilt in init before every test function and every data row, and destroyed in cleanup
    // after it.
    std::unique_ptr<LibraryFixture> f;
};

void tst_PluginLibrary::initTestCase()
{
    // Without private XDG folders the trash and data paths would be the user's own, so the whole
    // suite is skipped instead.
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        QSKIP("needs the private XDG folders of tests/isolated-run");
}

void tst_PluginLibrary::init()
{
    // The folders are reset before the fixture is made, so the new library never sees files left
    // by an earlier test.
    ResetPluginFolders();
    f = std::make_unique<LibraryFixture>();
}

void tst_PluginLibrary::cleanup()
{
    // Destroying the fixture here, before the next init resets the folders, keeps a running plugin
    // from outliving its test.
    f.reset();
}

void tst_PluginLibrary::loadAllPlugins()
{
    const QString sNotActive = NotActiveFolder();
    // WritePluginFile returns the full path, which is also the node key of a non-active plugin.
    const QString sZeta = WritePluginFile(sNotActive, QStringLiteral("zeta.orv"), QStringLiteral("Zeta"));
    // Any extension will do, and the order is by title whatever its case.
    const QString sBeta = WritePluginFile(sNotActive, QStringLiteral("beta.txt"), QStringLiteral("beta"));
    // No extension at all, and an expiry element: it still loads and is drawn with the expired
    // picture.
    const QString sAlpha =
        WritePluginFile(sNotActive, QStringLiteral("alpha"), QStringLiteral("Alpha"), Expired());
    // A plugin asking for version 2 is expected below with the expired picture, the same as the
    // one past its final update.
    const QString sNewer = WritePluginFile(sNotActive, QStringLiteral("newer.orv"), QStringLiteral("Newer"),
                                           QStringLiteral("  <version>2</version>\r\n"));
    const QString sBroken = sNotActive + u"broken.orv";
    // A vendor but no description, so it fails as a plugin; its bytes are kept to prove loading
    // does not rewrite it.
    WritePlugin(sBroken, QStringLiteral("<orvane><plugin><vendor>Acme</vendor></plugin>"));
    const QByteArray broken = FileBytes(sBroken);
    // The sticky plugin is written first but named b, so it loads after a.orv yet sorts first by
    // its title "Pinned".
    WritePluginFile(ActiveFolder(), QStringLiteral("b.orv"), QStringLiteral("Pinned"),
                    QStringLiteral("<sticky>true</sticky>"));
    WritePluginFile(ActiveFolder(), QStringLiteral("a.orv"), QStringLiteral("Plain"));
    // What would hold the start for good, or end it: a FIFO, a link to one,
    // and a link to /dev/zero.
    const QString sFifo = ActiveFolder() + u"c-fifo.orv";
    // Reading a FIFO with no writer would block the start for good, and /dev/zero never ends, so
    // all three must be refused before any read; mkfifo returns 0 on success.
    QCOMPARE(::mkfifo(QFile::encodeName(sFifo).constData(), 0600), 0);
    QVERIFY(QFile::link(sFifo, ActiveFolder() + u"d-link-to-fifo.orv"));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), ActiveFolder() + u"e-zero.orv"));

    // One call scans both folders; every check below is about its effects.
    f->oLibrary.LoadAllPlugins();

    // Set-aside files raise no message box; they are only listed through SetAside.
    QVERIFY(f->oHost.cMessages.isEmpty());
    // Set aside with why, and left as they were.
    const QString sNotRegular =
        QStringLiteral("It is not a regular file (a device, a pipe or a socket), so it is not read.");
    QStringList cSetAside;
    for (const PluginLibrary::SetAsideFile& oFile : f->oLibrary.SetAside())
        cSetAside << QFileInfo(oFile.sPath).fileName() + u": " + oFile.sCause;
    // Four files set aside: broken.orv and the three special files; the two good active plugins
    // and the four non-active ones are not among them.
    QCOMPARE(cSetAside.size(), 4);
    // Only the start is compared, since the rest of the cause is the parser's own text.
    QVERIFY2(cSetAside.at(0).startsWith(QStringLiteral("broken.orv: The file is not a plugin: ")),
             qPrintable(cSetAside.at(0)));
    QCOMPARE(cSetAside.mid(1),
             QStringList({u"c-fifo.orv: " + sNotRegular, u"d-link-to-fifo.orv: " + sNotRegular,
                          u"e-zero.orv: " + sNotRegular}));
    // A set-aside file keeps its bytes exactly.
    QCOMPARE(FileBytes(sBroken), broken);
    // The library's own plain files are stored enveloped once they load.
    QVERIFY(FileBytes(ActiveFolder() + u"a.orv").startsWith("----- BEGIN ORVANE PLUGIN -----"));
    // Non-active nodes sort by title without regard to case: Alpha, beta, Newer, Zeta, whatever
    // the file names.
    QCOMPARE(f->oTree.NodeKeys(PluginTreeView::Branch::NotActive),
             QStringList({sAlpha, sBeta, sNewer, sZeta}));
    const QList<std::pair<QString, QString>> cPictures = {{sAlpha, QStringLiteral("LeafExpired")},
                                                          {sBeta, QStringLiteral("Leaf")},
                                                          {sNewer, QStringLiteral("LeafExpired")},
                                                          {sZeta, QStringLiteral("Leaf")}};
    for (const auto& [sKey, sPicture] : cPictures) {
        QCOMPARE(f->oTree.NodePicture(sKey), sPicture);
        QVERIFY(IsGrey(f->oTree.FindNode(sKey)));
        QVERIFY(!PluginTreeWidget::IsActiveNode(f->oTree.FindNode(sKey)));
    }
    // The node text joins the vendor and the title with " - ".
    QCOMPARE(f->oTree.FindNode(sBeta)->text(0), QStringLiteral("Acme - beta"));

    // Active plugins are kept in the order of loading, shown by title.
    const auto& cActive = f->oLibrary.ActivePlugins;
    // Only a.orv and b.orv load as active; the FIFO, the link to it and the link to /dev/zero are
    // not among them.
    QCOMPARE(cActive.size(), size_t(2));
    QCOMPARE(cActive[0]->GetFilename(), ActiveFolder() + u"a.orv");
    QCOMPARE(cActive[1]->GetFilename(), ActiveFolder() + u"b.orv");
    QVERIFY(cActive[0]->iPluginID != cActive[1]->iPluginID);
    const QString sPlainKey = ActiveNodeKey(cActive[0]->iPluginID);
    const QString sPinnedKey = ActiveNodeKey(cActive[1]->iPluginID);
    // The active branch sorts by title, so Pinned (b.orv) comes before Plain (a.orv) though it
    // loaded second.
    QCOMPARE(f->oTree.NodeKeys(PluginTreeView::Branch::Active), QStringList({sPinnedKey, sPlainKey}));
    QCOMPARE(f->oTree.NodePicture(sPlainKey), QStringLiteral("Leaf"));
    // A sticky active plugin gets the pin picture, a plain one the plain leaf.
    QCOMPARE(f->oTree.NodePicture(sPinnedKey), QStringLiteral("LeafPin"));
    QVERIFY(!IsGrey(f->oTree.FindNode(sPlainKey)));
    QVERIFY(PluginTreeWidget::IsActiveNode(f->oTree.FindNode(sPlainKey)));
    // An active node key turns back into its plugin's ID, and that ID finds the same object held
    // in ActivePlugins.
    QCOMPARE(f->oLibrary.GetPluginByID(PluginLibrary::GetPluginIDFromKey(sPinnedKey)), cActive[1].get());
    // A non-active key, being a file path, gives ID 0, which no active plugin holds.
    QCOMPARE(PluginLibrary::GetPluginIDFromKey(sZeta), qint16(0));
}

// A program killed while it saved leaves "NAME.orv.XXXXXX" beside the
// plugin; the next start removes it before it could load as a plugin of its
// own, and leaves every other file alone.
void tst_PluginLibrary::leftoversOfInterruptedSavesGo()
{
    const QString sActive = ActiveFolder();
    const QString sPlugin = WritePluginFile(sActive, QStringLiteral("a.orv"), QStringLiteral("Plain"));
    XmlDocument oStored;
    QVERIFY(LoadXMLFromFile(oStored, sPlugin));
    // What the save had written when the program died: all of it, its start, nothing.
    SaveXML(oStored, sActive + u"a.orv.Xy12Zq");
    // Only the first bytes of the envelope marker, as if the save died early.
    WritePlugin(sActive + u"a.orv.0aB9cD", QStringLiteral("----- BEGIN ORVANE PL"));
    // An empty leftover in the non-active folder goes too.
    WritePlugin(NotActiveFolder() + u"b.orv.QQQQQQ", QString());
    // Not ours, or not of that shape.
    WritePlugin(sActive + u"notes.orv.backup", QStringLiteral("my own notes"));
    WritePlugin(sActive + u"a.orv.Xy12Z", QString());
    WritePlugin(sActive + u"a.txt.Xy12Zq", QString());

    f->oLibrary.LoadAllPlugins();

    // Of the three leftovers only the well-formed plugin a.orv is left among the files with a
    // removed suffix; the other files stay.
    QCOMPARE(FilesIn(sActive),
             QStringList({QStringLiteral("a.orv"), QStringLiteral("a.orv.Xy12Z"),
                          QStringLiteral("a.txt.Xy12Zq"), QStringLiteral("notes.orv.backup")}));
    QCOMPARE(FilesIn(NotActiveFolder()), QStringList());
    // The full copy was removed before loading, so exactly one plugin runs.
    QCOMPARE(f->oLibrary.ActivePlugins.size(), size_t(1));
    QCOMPARE(f->oLibrary.ActivePlugins[0]->GetFilename(), sPlugin);
}

void tst_PluginLibrary::activationNaming_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("copyName");
    QTest::addColumn<bool>("import");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("sourceStays");

    // Where the plain name is taken, a number of one to four digits and a dot are put in front.
    const QString sRandom = QStringLiteral("\\d{1,4}\\.Weather\\.orv");
    const QString sWeather = QStringLiteral("Weather\\.orv");
    const QString sPlain = QStringLiteral("Weather.orv");
    // Columns: source file name, names already in the active folder, copy flag, copy name, import
    // flag, pattern for the new name, and whether the source file is still there afterwards.
    QTest::newRow("free name") << sPlain << QStringList() << false << QString() << false << sWeather << false;
    QTest::newRow("taken name") << sPlain << QStringList{sPlain} << false << QString() << false << sRandom
                                << false;
    // Without a copy, the " (Copy 1)" part is cut from the name and the plain name is used.
    QTest::newRow("copy part cut") << QStringLiteral("Weather (Copy 1).orv") << QStringList() << false
                                   << QString() << false << sWeather << false;
    // With a copy, the old copy part is replaced by the new copy name, and the source stays where
    // it was.
    QTest::newRow("new copy name") << QStringLiteral("Weather (Copy 1).orv") << QStringList() << true
                                   << QStringLiteral("Copy 2") << false
                                   << QStringLiteral("Weather \\(Copy 2\\)\\.orv") << true;
    // A copy name of blanks counts as none, so the name falls back to Weather.orv, which is taken,
    // and a number is put in front.
    QTest::newRow("blank copy name") << sPlain << QStringList{sPlain} << true << QStringLiteral("  ") << false
                                     << sRandom << true;
    QTest::newRow("import") << sPlain << QStringList() << false << QString() << true << sWeather << true;
    // A bracket part is cut even with no blank before it: "Weather(2).orv" becomes Weather.orv.
    QTest::newRow("bracket without blank") << QStringLiteral("Weather(2).orv") << QStringList() << false
                                           << QString() << false << sWeather << false;
    // A slash cannot be in a file name, so "Home/Work" becomes "HomeWork" in the name.
    QTest::newRow("copy name unfit for a file")
        << sPlain << QStringList() << true << QStringLiteral("Home/Work") << false
        << QStringLiteral("Weather \\(HomeWork\\)\\.orv") << true;
}

void tst_PluginLibrary::activationNaming()
{
    QFETCH(QString, source);
    QFETCH(QStringList, taken);
    QFETCH(bool, copy);
    QFETCH(QString, copyName);
    QFETCH(bool, import);
    QFETCH(QString, expected);
    QFETCH(bool, sourceStays);

    // Names marked taken are filled with another plugin, so the library must choose around them.
    for (const QString& sName : std::as_const(taken))
        WritePluginFile(ActiveFolder(), sName, QStringLiteral("Old"));
    const QString sSource = WritePluginFile(NotActiveFolder(), source, QStringLiteral("Weather"));
    // Loading first gives the source its non-active node, so the test can see whether that node
    // goes.
    f->oLibrary.LoadAllPlugins();
    // The listing before activation is kept so the single new file can be picked out.
    const QStringList cBefore = FilesIn(ActiveFolder());

    // The second argument is the sticky flag: here true, and the new file must say so.
    f->oLibrary.ActivatePlugin(sSource, true, copy, copyName, import);

    // On failure all messages are printed, joined by "|".
    QVERIFY2(f->oHost.cMessages.isEmpty(), qPrintable(f->oHost.cMessages.join(u'|')));
    QStringList cNew = FilesIn(ActiveFolder());
    for (const QString& sName : cBefore)
        cNew.removeOne(sName);
    QCOMPARE(cNew.size(), 1);
    // The pattern is anchored, so the whole file name must match, not just part of it.
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(expected)).match(cNew[0]).hasMatch(),
             qPrintable(cNew[0]));
    // A plain activation moves the file and drops its node; copying or importing leaves both.
    QCOMPARE(QFileInfo::exists(sSource), sourceStays);
    QCOMPARE(f->oTree.FindNode(sSource) != nullptr, sourceStays);

    const clsPlugin& oActive = *f->oLibrary.ActivePlugins.back();
    QCOMPARE(oActive.GetFilename(), ActiveFolder() + cNew[0]);
    QCOMPARE(ValueInFile(oActive.GetFilename(), PluginPaths::kSticky), QStringLiteral("true"));
    // The stored copy name is compared trimmed, so blanks around it in either place do not count.
    if (copy)
        QCOMPARE(ValueInFile(oActive.GetFilename(), PluginPaths::kCopyName).trimmed(), copyName.trimmed());
    QTreeWidgetItem* pNode = f->oTree.FindNode(ActiveNodeKey(oActive.iPluginID));
    QVERIFY(pNode && PluginTreeWidget::IsActiveNode(pNode));
    QCOMPARE(pNode->text(0), oActive.GetTitle());
    // Activated as sticky, so the node carries the pin picture.
    QCOMPARE(f->oTree.NodePicture(ActiveNodeKey(oActive.iPluginID)), QStringLiteral("LeafPin"));
    // Activation asks the host to reapply the update style and to rebuild the menu.
    QVERIFY(f->oHost.cEvents.contains(QStringLiteral("ReapplyUpdateStyle")));
    QVERIFY(f->oHost.cEvents.contains(QStringLiteral("ResetMenu")));
}

void tst_PluginLibrary::activationEditsTheDocument()
{
    // Duplicating an active plugin whose questions were answered for good.
    const QString sAnswered = WritePluginFile(
        ActiveFolder(), QStringLiteral("Weather.orv"), QStringLiteral("Weather"),
        QStringLiteral("  <doNotAskAgain>True</doNotAskAgain>\r\n  <sticky>true</sticky>\r\n"));
    // And a plugin that has none of the elements the activation writes.
    const QString sBare =
        WritePluginFile(NotActiveFolder(), QStringLiteral("Bare.orv"), QStringLiteral("Bare"));
    f->oLibrary.LoadAllPlugins();

    // An active plugin activated again as a copy, not sticky, with import set: Weather.orv stays
    // active and runs beside its copy.
    f->oLibrary.ActivatePlugin(sAnswered, false, true, QStringLiteral("Copy 2"), true);
    f->oLibrary.ActivatePlugin(sBare, true, true, QStringLiteral("Home"), true);
    QVERIFY(f->oHost.cMessages.isEmpty());
    QCOMPARE(f->oLibrary.ActivePlugins.size(), size_t(3));

    // Index 1, because the original stays at 0 and the copies follow in the order they were made.
    const clsPlugin& oCopy = *f->oLibrary.ActivePlugins[1];
    QCOMPARE(oCopy.GetFilename(), ActiveFolder() + u"Weather (Copy 2).orv");
    // The copy name is added to the title in brackets, as it is to the file name.
    QCOMPARE(oCopy.GetTitle(), QStringLiteral("Acme - Weather (Copy 2)"));
    QVERIFY(!oCopy.bSticky);
    QCOMPARE(ValueInFile(oCopy.GetFilename(), PluginPaths::kCopyName), QStringLiteral("Copy 2"));
    // A copy starts with doNotAskAgain set back to False, so its questions are asked afresh.
    QCOMPARE(ValueInFile(oCopy.GetFilename(), PluginPaths::kDoNotAskAgain), QStringLiteral("False"));
    // The sticky flag passed to ActivatePlugin overrides the "true" the original holds.
    QCOMPARE(ValueInFile(oCopy.GetFilename(), PluginPaths::kSticky), QStringLiteral("false"));
    QCOMPARE(f->oTree.NodePicture(ActiveNodeKey(oCopy.iPluginID)), QStringLiteral("Leaf"));
    // The original is untouched.
    QCOMPARE(ValueInFile(sAnswered, PluginPaths::kDoNotAskAgain), QStringLiteral("True"));
    QCOMPARE(ValueInFile(sAnswered, PluginPaths::kSticky), QStringLiteral("true"));
    QCOMPARE(CountInFile(sAnswered, PluginPaths::kCopyName), 0);

    const QString sBareCopy = ActiveFolder() + u"Bare (Home).orv";
    QCOMPARE(f->oLibrary.ActivePlugins[2]->GetFilename(), sBareCopy);
    QVERIFY(f->oLibrary.ActivePlugins[2]->bSticky);
    // A plugin without these elements gains each of them exactly once.
    for (const QString& sPath : {PluginPaths::kCopyName, PluginPaths::kDoNotAskAgain, PluginPaths::kSticky})
        QCOMPARE(CountInFile(sBareCopy, sPath), 1);
    QCOMPARE(ValueInFile(sBareCopy, PluginPaths::kDoNotAskAgain), QStringLiteral("False"));
    QCOMPARE(ValueInFile(sBareCopy, PluginPaths::kSticky), QStringLiteral("true"));
    QVERIFY(QFileInfo::exists(sBare));
}

void tst_PluginLibrary::activationWithoutFreeName()
{
    WritePluginFile(ActiveFolder(), QStringLiteral("Weather.orv"), QStringLiteral("Old"));
    WritePluginFile(ActiveFolder(), QStringLiteral("7.Weather.orv"), QStringLiteral("Older"));
    const QString sSource =
        WritePluginFile(NotActiveFolder(), QStringLiteral("Weather.orv"), QStringLiteral("Weather"));
    f->oLibrary.LoadAllPlugins();
    // Every draw gives 7, and 7.Weather.orv is taken, so no name is free.
    f->oLibrary.RandomNumber = [] { return 7; };

    // With neither copy nor import set, the file would be moved if a name were free.
    f->oLibrary.ActivatePlugin(sSource, false, false, {}, false);

    // One message, with the path on its own line and the cause on the next.
    QCOMPARE(f->oHost.cMessages,
             QStringList{u"Unable to import plugin:\n" + sSource +
                         u"\nThere is no free file name for it in the active plugins folder."});
    // Nothing is written into the active folder on failure.
    QCOMPARE(FilesIn(ActiveFolder()),
             QStringList({QStringLiteral("7.Weather.orv"), QStringLiteral("Weather.orv")}));
    QVERIFY(QFileInfo::exists(sSource));
    QVERIFY(f->oTree.FindNode(sSource));
    QCOMPARE(f->oLibrary.ActivePlugins.size(), size_t(2));
    // No menu rebuild when nothing was activated.
    QVERIFY(!f->oHost.cEvents.contains(QStringLiteral("ResetMenu")));
}

void tst_PluginLibrary::chooseTargetPathTriesHundredNames()
{
    QTemporaryDir oFolder;
    QVERIFY(oFolder.isValid());
    const QString sFolder = oFolder.path() + u'/';
    // Only the name of the source counts; the path need not exist.
    const QString sSource = QStringLiteral("/elsewhere/Weather (Copy 1).orv");
    // The first name, then the numbers 0 to 97 drawn in turn: all taken.
    WritePlugin(sFolder + u"Weather.orv", QStringLiteral("x"));
    // Weather.orv and 0.Weather.orv to 97.Weather.orv are taken.
    for (int i = 0; i < 98; ++i)
        WritePlugin(sFolder + QString::number(i) + u".Weather.orv", QStringLiteral("x"));

    int iDraws = 0;
    // Draws 0, 1, 2 and so on, and counts how many were made.
    const auto fnCount = [&iDraws] { return iDraws++; };
    // With activation naming, the copy part is cut to give Weather.orv (taken), then draws 0 to 97
    // hit taken names and draw 98 finds 98.Weather.orv free: 99 draws.
    QCOMPARE(PluginLibrary::ChooseTargetPath(sSource, sFolder, true, {}, fnCount),
             sFolder + u"98.Weather.orv");
    QCOMPARE(iDraws, 99);

    // With 98.Weather.orv taken too, all 99 draws fail and an empty string comes back: the plain
    // name plus 99 numbers make the hundred names tried.
    WritePlugin(sFolder + u"98.Weather.orv", QStringLiteral("x"));
    iDraws = 0;
    QCOMPARE(PluginLibrary::ChooseTargetPath(sSource, sFolder, true, {}, fnCount), QString());
    QCOMPARE(iDraws, 99);

    // Deactivation keeps the whole name.
    QCOMPARE(PluginLibrary::ChooseTargetPath(sSource, sFolder, false, {}), sFolder + u"Weather (Copy 1).orv");
}

void tst_PluginLibrary::prepareActivation_data()
{
    // With "-" no file is written, so the path does not exist.
    QTest::addColumn<QString>("content"); // "-" for no file at all
    QTest::addColumn<bool>("blank");
    QTest::addColumn<QString>("message"); // "%1" is the path
    QTest::addColumn<bool>("ok");

    QTest::newRow("fine") << PluginText(QStringLiteral("Weather"), QStringLiteral("<sticky>true</sticky>"))
                          << false << QString() << true;
    // The blank row passes a path of one space: no offer and no message.
    QTest::newRow("blank path") << QString() << true << QString() << false;
    // The message keeps its text and says why on a line of its own.
    QTest::newRow("not a plugin") << QStringLiteral("<html>not a plugin</html>") << false
                                  << QStringLiteral("Unable to import plugin:\n%1\nThe plugin has no vendor.")
                                  << false;
    // The cause is the XML parser's own message with the line number of the mismatch.
    QTest::newRow("broken XML")
        << QStringLiteral("<orvane>\r\n<plugin>\r\n<vendor>A</plugin>") << false
        << QStringLiteral(
               "Unable to import plugin:\n%1\nThe file is not a plugin: Start-end tags mismatch on line 3.")
        << false;
    QTest::newRow("missing file") << QStringLiteral("-") << false
                                  << QStringLiteral("Unable to import plugin:\n%1\nThe file does not exist.")
                                  << false;
    // Empty content writes a file of zero bytes, which is told apart from an absent file.
    QTest::newRow("empty file") << QString() << false
                                << QStringLiteral("Unable to import plugin:\n%1\nThe file is empty.")
                                << false;
    // The description element is cut out of an otherwise good plugin.
    QTest::newRow("no description") << PluginText(QStringLiteral("Weather"))
                                           .remove(QStringLiteral("  <description>Weather</description>\r\n"))
                                    << false
                                    << QStringLiteral(
                                           "Unable to import plugin:\n%1\nThe plugin has no description.")
                                    << false;
    // With two version elements the message names 2, not 3.
    QTest::newRow("newer program") << PluginText(QStringLiteral("Weather"),
                                                 QStringLiteral("<version>3</version><version>2</version>"))
                                   << false
                                   << QStringLiteral("The following plugin is only compatible with Orvane "
                                                     "version 2 or higher:\n%1")
                                   << false;
}

void tst_PluginLibrary::prepareActivation()
{
    QFETCH(QString, content);
    QFETCH(bool, blank);
    QFETCH(QString, message);
    QFETCH(bool, ok);

    const QString sPath = NotActiveFolder() + u"Weather.orv";
    // The "-" row writes nothing, so the offer is made for an absent file.
    if (content != u"-")
        WritePlugin(sPath, content);
    const QByteArray before = FileBytes(sPath);
    const PluginLibrary::ActivationOffer oOffer =
        f->oLibrary.PrepareActivation(blank ? QStringLiteral(" ") : sPath);

    QCOMPARE(oOffer.bOk, ok);
    // Opening a file for the activation dialog only reads it, plugin or not.
    QCOMPARE(FileBytes(sPath), before);
    // Preparing neither creates an absent file nor deletes a present one.
    QCOMPARE(QFileInfo::exists(sPath), content != u"-");
    // At most one message, with the path put in for %1.
    QCOMPARE(f->oHost.cMessages, message.isEmpty() ? QStringList() : QStringList{message.arg(sPath)});
    if (ok) {
        // A good offer carries the title with vendor, the plugin's page and its sticky flag.
        QCOMPARE(oOffer.sTitle, QStringLiteral("Acme - Weather"));
        QCOMPARE(oOffer.sURL, QStringLiteral("http://127.0.0.1:9/Weather"));
        QVERIFY(oOffer.bSticky);
    }
}

// Importing a plain plugin the user may not write (an installed example):
// the library gets its own enveloped copy, and the source keeps its bytes.
void tst_PluginLibrary::importLeavesTheSourceAlone()
{
    QTemporaryDir oElsewhere;
    const QString sSource = oElsewhere.filePath(QStringLiteral("stock-price.orv"));
    WritePlugin(sSource, PluginText(QStringLiteral("Shares")));
    const QByteArray before = FileBytes(sSource);
    // Owner and group may only read, so the library cannot rewrite the source in place.
    QVERIFY(QFile::setPermissions(sSource, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    // Owner write is given back when the test ends, before the temporary folder is removed.
    const auto writable = qScopeGuard(
        [&] { QFile::setPermissions(sSource, QFileDevice::ReadOwner | QFileDevice::WriteOwner); });

    QVERIFY(f->oLibrary.PrepareActivation(sSource).bOk);
    // Import without copy: the name is kept and the source stays.
    f->oLibrary.ActivatePlugin(sSource, false, false, {}, true);

    QCOMPARE(f->oHost.cMessages, QStringList());
    QCOMPARE(FileBytes(sSource), before);
    QCOMPARE(f->oLibrary.ActivePlugins.size(), size_t(1));
    // Its file name is kept in the active folder, as no plugin there holds it.
    QCOMPARE(f->oLibrary.ActivePlugins[0]->GetFilename(), ActiveFolder() + u"stock-price.orv");
    // The library's copy is stored enveloped, while the source keeps its plain bytes.
    QVERIFY(FileBytes(ActiveFolder() + u"stock-price.orv").startsWith("----- BEGIN ORVANE PLUGIN -----"));
}

void tst_PluginLibrary::prepareActivationOfExpiredPlugin()
{
    // Loaded while it still ran, opened after it expired.
    f->oEngine.dNow = QDateTime(QDate(2026, 4, 1), QTime(9, 0));
    // The clock is set before the plugin's final update, so it loads as running.
    const QString sPath = WritePluginFile(NotActiveFolder(), QStringLiteral("Weather.orv"),
                                          QStringLiteral("Weather"), Expired());
    f->oLibrary.LoadAllPlugins();
    // At load time it is not yet expired, so it has the plain leaf.
    QCOMPARE(f->oTree.NodePicture(sPath), QStringLiteral("Leaf"));
    // The clock moves past the final update after loading.
    f->oEngine.dNow = QDateTime(QDate(2026, 6, 1), QTime(12, 0));

    // Expiry is checked again when preparing, not taken from the state at load.
    QVERIFY(!f->oLibrary.PrepareActivation(sPath).bOk);

    QCOMPARE(f->oHost.cMessages.size(), 1);
    const QString sMessage = f->oHost.cMessages[0];
    const QString sPrefix = QStringLiteral("The following plugin is expired as of ");
    QVERIFY2(sMessage.startsWith(sPrefix) && sMessage.endsWith(u":\n" + sPath), qPrintable(sMessage));
    // The moment lies between the prefix and ":\n" plus the path, hence the extra 2 taken off the
    // length.
    const QString sMoment = sMessage.mid(sPrefix.size(), sMessage.size() - sPrefix.size() - sPath.size() - 2);
    // The moment is shown in the system locale's short date form, followed by the time with its
    // minutes and seconds.
    QVERIFY2(sMoment.startsWith(QLocale::system().toString(QDate(2026, 5, 1), QLocale::ShortFormat)),
             qPrintable(sMoment));
    QVERIFY2(sMoment.contains(QStringLiteral(":14:15")), qPrintable(sMoment));
    // Preparing also updates the node, which now shows the expired picture.
    QCOMPARE(f->oTree.NodePicture(sPath), QStringLiteral("LeafExpired"));
}

void tst_PluginLibrary::deactivation_data()
{
    // Columns: extra XML for the plugin, whether Weather.orv is taken in the non-active folder,
    // pattern for the new name, and the expected picture.
    QTest::addColumn<QString>("inside");
    QTest::addColumn<bool>("nameTaken");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("picture");

    QTest::newRow("free name") << QString() << false << QStringLiteral("Weather\\.orv")
                               << QStringLiteral("Leaf");
    QTest::newRow("taken name") << QString() << true << QStringLiteral("\\d{1,4}\\.Weather\\.orv")
                                << QStringLiteral("Leaf");
    QTest::newRow("expired") << Expired() << false << QStringLiteral("Weather\\.orv")
                             << QStringLiteral("LeafExpired");
}

void tst_PluginLibrary::deactivation()
{
    QFETCH(QString, inside);
    QFETCH(bool, nameTaken);
    QFETCH(QString, expected);
    QFETCH(QString, picture);

    // The file holds sticky false; the running plugin is then made sticky in memory.
    const QString sOld =
        WritePluginFile(ActiveFolder(), QStringLiteral("Weather.orv"), QStringLiteral("Weather"),
                        inside + QStringLiteral("<sticky>false</sticky>"));
    if (nameTaken)
        WritePluginFile(NotActiveFolder(), QStringLiteral("Weather.orv"), QStringLiteral("Other"));
    f->oLibrary.LoadAllPlugins();
    clsPlugin& oRunning = *f->oLibrary.ActivePlugins.at(0);
    const qint16 iPluginID = oRunning.iPluginID;
    // Held in memory only: it must not travel with the file.
    oRunning.SetSticky(true);

    // Returns the new path in the non-active folder, or an empty string when nothing moved.
    const QString sNew = f->oLibrary.DeactivatePlugin(iPluginID);

    QVERIFY(f->oHost.cMessages.isEmpty());
    // NotActiveFolder ends with a slash, so one is added to the parent path before comparing.
    QCOMPARE(QFileInfo(sNew).path() + u'/', NotActiveFolder());
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(expected))
                 .match(QFileInfo(sNew).fileName())
                 .hasMatch(),
             qPrintable(sNew));
    // The plugin is moved, not copied: its old active file is gone.
    QVERIFY(!QFileInfo::exists(sOld));
    QCOMPARE(ValueInFile(sNew, PluginPaths::kSticky), QStringLiteral("false"));
    QVERIFY(f->oLibrary.ActivePlugins.empty());
    // The active node goes and a non-active node keyed by the new path takes its place.
    QVERIFY(!f->oTree.FindNode(ActiveNodeKey(iPluginID)));
    QTreeWidgetItem* pNode = f->oTree.FindNode(sNew);
    QVERIFY(pNode && !PluginTreeWidget::IsActiveNode(pNode) && IsGrey(pNode));
    QCOMPARE(pNode->text(0), QStringLiteral("Acme - Weather"));
    QCOMPARE(f->oTree.NodePicture(sNew), picture);
    // The whole event list is compared: exactly these two events, in this order.
    QCOMPARE(f->oHost.cEvents,
             QStringList({QStringLiteral("DeferDeactivation"), QStringLiteral("ResetMenu")}));
}

void tst_PluginLibrary::deactivationPutOffOrBusy()
{
    TestHttpServer oServer;
    QVERIFY(oServer.Listen());
    const QString sOld = ActiveFolder() + u"Weather.orv";
    // The plugin's page is served by the local test server, so the test can act during a fetch.
    WritePlugin(sOld, PluginXml(oServer.Url(QStringLiteral("/page")), {}));
    f->oLibrary.LoadAllPlugins();
    clsPlugin* pPlugin = f->oLibrary.ActivePlugins.at(0).get();
    const qint16 iPluginID = pPlugin->iPluginID;
    // What every refused deactivation must leave as it was: the same object, the file, an empty
    // non-active folder, the node and no menu rebuild.
    const auto verifyUnchanged = [&] {
        QCOMPARE(f->oLibrary.GetPluginByID(iPluginID), pPlugin);
        QVERIFY(QFileInfo::exists(sOld));
        QVERIFY(FilesIn(NotActiveFolder()).isEmpty());
        QVERIFY(f->oTree.FindNode(ActiveNodeKey(iPluginID)));
        QVERIFY(!f->oHost.cEvents.contains(QStringLiteral("ResetMenu")));
    };

    // During an update pass the scheduler takes it over.
    f->oHost.bDefer = true;
    QCOMPARE(f->oLibrary.DeactivatePlugin(iPluginID), QString());
    verifyUnchanged();
    f->oHost.bDefer = false;

    // While the plugin itself is fetching its page, nothing happens.
    bool bAsked = false;
    QString sWhileUpdating = QStringLiteral("not asked");
    // The handler runs while the plugin fetches its page, and tries to deactivate it then.
    oServer.Route("/page", [&](const TestHttpServer::Request&) {
        bAsked = pPlugin->IsCurrentlyUpdating();
        sWhileUpdating = f->oLibrary.DeactivatePlugin(iPluginID);
        return TestHttpServer::Ok("<html>page</html>");
    });
    pPlugin->Update(true, false);
    // The plugin reported itself as updating during the fetch, which is why the call inside the
    // handler did nothing.
    QVERIFY(bAsked);
    QCOMPARE(sWhileUpdating, QString());
    verifyUnchanged();

    // Once the cycle is over it goes.
    QVERIFY(!f->oLibrary.DeactivatePlugin(iPluginID).isEmpty());
    QVERIFY(!QFileInfo::exists(sOld));
}

void tst_PluginLibrary::deactivationWithoutFreeNameKeepsPluginRunning()
{
    const QString sOld =
        WritePluginFile(ActiveFolder(), QStringLiteral("Weather.orv"), QStringLiteral("Weather"));
    // Weather.orv is taken, and with every draw fixed at 7, 7.Weather.orv is taken too.
    WritePluginFile(NotActiveFolder(), QStringLiteral("Weather.orv"), QStringLiteral("Other"));
    WritePluginFile(NotActiveFolder(), QStringLiteral("7.Weather.orv"), QStringLiteral("Older"));
    f->oLibrary.LoadAllPlugins();
    f->oLibrary.RandomNumber = [] { return 7; };
    const qint16 iPluginID = f->oLibrary.ActivePlugins.at(0)->iPluginID;

    // No free name: an empty result and the plugin stays active.
    QCOMPARE(f->oLibrary.DeactivatePlugin(iPluginID), QString());

    QCOMPARE(f->oHost.cMessages, QStringList{u"Unable to deactivate plugin:\n" + sOld});
    QVERIFY(QFileInfo::exists(sOld));
    // The two files already in the non-active folder are the only ones there.
    QCOMPARE(FilesIn(NotActiveFolder()).size(), 2);
    // Its node still shows it as active, so it must still be running.
    QVERIFY(f->oTree.FindNode(ActiveNodeKey(iPluginID)));
    QVERIFY(f->oLibrary.GetPluginByID(iPluginID));
}

void tst_PluginLibrary::failedDeactivationIsReportedOncePerCause_data()
{
    // iAfterFileGone is how many messages there are once the file is removed as well.
    QTest::addColumn<QString>("sCause");
    QTest::addColumn<int>("iAfterFileGone");

    // The same failure again (an expired plugin is tried at the end of every
    // pass) tells the user nothing new; another cause does.
    QTest::newRow("no free name") << QStringLiteral("name") << 2;
    QTest::newRow("non-active folder unusable") << QStringLiteral("folder") << 2;
    QTest::newRow("file gone") << QStringLiteral("gone") << 1;
}

void tst_PluginLibrary::failedDeactivationIsReportedOncePerCause()
{
    QFETCH(QString, sCause);
    QFETCH(int, iAfterFileGone);

    const QString sOld =
        WritePluginFile(ActiveFolder(), QStringLiteral("Weather.orv"), QStringLiteral("Weather"));
    f->oLibrary.LoadAllPlugins();
    const qint16 iPluginID = f->oLibrary.ActivePlugins.at(0)->iPluginID;
    const QString sNotActive = NotActiveFolder();
    // After each row the blocking file is removed and the folder made again, so later tests find
    // it as before.
    const auto restoreFolder = qScopeGuard([&] {
        QFile::remove(sNotActive.chopped(1));
        QDir().mkpath(sNotActive);
    });
    // Each row causes one failure: no free name, a non-active folder that cannot be written into,
    // or an active file already gone.
    if (sCause == u"name") {
        WritePluginFile(sNotActive, QStringLiteral("Weather.orv"), QStringLiteral("Other"));
        WritePluginFile(sNotActive, QStringLiteral("7.Weather.orv"), QStringLiteral("Older"));
        f->oLibrary.RandomNumber = [] { return 7; };
    } else if (sCause == u"folder") {
        // A file where the folder belongs: nothing can be written into it.
        QVERIFY(QDir(sNotActive).removeRecursively());
        QFile oBlocker(sNotActive.chopped(1));
        QVERIFY(oBlocker.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QFile::remove(sOld));
    }

    const QString sMessage = u"Unable to deactivate plugin:\n" + sOld;
    // Three equal failures in a row, as in three passes in a row.
    for (int iAttempt = 0; iAttempt < 3; ++iAttempt)
        QCOMPARE(f->oLibrary.DeactivatePlugin(iPluginID), QString());
    // The same cause is told only once.
    QCOMPARE(f->oHost.cMessages, QStringList{sMessage});
    // It stays where its node shows it, and keeps running there.
    QVERIFY(f->oTree.FindNode(ActiveNodeKey(iPluginID)));
    QVERIFY(f->oLibrary.GetPluginByID(iPluginID));

    // Now the file goes; in the "gone" row it already had, so this removal does nothing.
    QFile::remove(sOld);
    QCOMPARE(f->oLibrary.DeactivatePlugin(iPluginID), QString());
    // A new cause brings a second message; the "gone" row keeps one, since its cause stays the
    // same.
    QCOMPARE(f->oHost.cMessages, QStringList(iAfterFileGone, sMessage));
}

void tst_PluginLibrary::deletion_data()
{
    QTest::addColumn<bool>("active");
    // The button the message box driver presses when the confirmation appears.
    QTest::addColumn<QMessageBox::StandardButton>("answer");

    QTest::newRow("active, yes") << true << QMessageBox::Yes;
    QTest::newRow("active, no") << true << QMessageBox::No;
    QTest::newRow("non-active, yes") << false << QMessageBox::Yes;
    QTest::newRow("non-active, no") << false << QMessageBox::No;
}

void tst_PluginLibrary::deletion()
{
    QFETCH(bool, active);
    QFETCH(QMessageBox::StandardButton, answer);
    const bool bGone = answer == QMessageBox::Yes;

    // A name of its own for each row: the trash is shared by the rows.
    const QString sName = QStringLiteral("Delete%1.orv")
                              .arg(QString::fromLatin1(QTest::currentDataTag()))
                              .remove(u' ')
                              .remove(u',');
    const QString sPath =
        WritePluginFile(active ? ActiveFolder() : NotActiveFolder(), sName, QStringLiteral("Weather"));
    f->oLibrary.LoadAllPlugins();
    // A non-active plugin has no ID; it is named by its path instead.
    const qint16 iPluginID = active ? f->oLibrary.ActivePlugins.at(0)->iPluginID : qint16(0);
    const QString sNotActivePath = NotActiveFolder() + sName;

    // The driver answers the confirmation box with the row's button.
    MessageBoxDriver oDriver(answer);
    f->oLibrary.DeletePlugin(iPluginID, active ? QString() : sPath);

    // The confirmation must have appeared in every row.
    QVERIFY(oDriver.seen().bSeen);
    QVERIFY(f->oHost.cMessages.isEmpty());
    // Even when the user declines, an active plugin has been deactivated and no longer runs.
    QVERIFY(f->oLibrary.ActivePlugins.empty());
    QVERIFY(!QFileInfo::exists(ActiveFolder() + sName));
    QVERIFY(f->oTree.NodeKeys(PluginTreeView::Branch::Active).isEmpty());
    // Declined: a plugin that was active stays deactivated.
    QCOMPARE(QFileInfo::exists(sNotActivePath), !bGone);
    QCOMPARE(f->oTree.NodeKeys(PluginTreeView::Branch::NotActive),
             bGone ? QStringList() : QStringList{sNotActivePath});
    QCOMPARE(QFileInfo::exists(TrashedPath(sName)), bGone);
}

void tst_PluginLibrary::toggleStickyWritesOnlyTheFlag()
{
    const QString sPath =
        WritePluginFile(ActiveFolder(), QStringLiteral("Weather.orv"), QStringLiteral("Weather"),
                        QStringLiteral("<sticky>false</sticky>"));
    f->oLibrary.LoadAllPlugins();
    clsPlugin& oRunning = *f->oLibrary.ActivePlugins.at(0);
    // The file and the running plugin's document part ways, as they do once
    // a plugin holds answers or values it has not saved.
    WritePluginFile(ActiveFolder(), QStringLiteral("Weather.orv"), QStringLiteral("Changed"),
                    QStringLiteral("<sticky>false</sticky>"));

    // Returns the new state, here true, and changes both the running plugin and its document.
    QVERIFY(f->oLibrary.ToggleSticky(oRunning.iPluginID));
    QVERIFY(oRunning.bSticky);
    QCOMPARE(GetXMLValue(oRunning.Document(), PluginPaths::kSticky), QStringLiteral("true"));
    QCOMPARE(ValueInFile(sPath, PluginPaths::kSticky), QStringLiteral("true"));
    // The file's other values stay as the file holds them: only the sticky flag is written into
    // it.
    QCOMPARE(ValueInFile(sPath, PluginPaths::kDescription), QStringLiteral("Changed"));
    QVERIFY(f->oHost.cEvents.contains(QStringLiteral("ReapplyUpdateStyle")));

    // A second toggle turns it back to false, and the file follows.
    QVERIFY(!f->oLibrary.ToggleSticky(oRunning.iPluginID));
    QCOMPARE(ValueInFile(sPath, PluginPaths::kSticky), QStringLiteral("false"));

    // A file that no longer loads is not overwritten with an empty plugin.
    const QByteArray sBroken = "<orvane>broken";
    {
        QFile oFile(sPath);
        QVERIFY(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        oFile.write(sBroken);
    }
    // The toggle still reports the new state, but a file that no longer loads is left exactly as
    // it was.
    QVERIFY(f->oLibrary.ToggleSticky(oRunning.iPluginID));
    QFile oFile(sPath);
    QVERIFY(oFile.open(QIODevice::ReadOnly));
    QCOMPARE(oFile.readAll(), sBroken);
}

void tst_PluginLibrary::openGoURLKeepsAskingPluginAlive()
{
    // A non-active plugin that asks for a user name before its page can open.
    const QString sPath = NotActiveFolder() + u"Asking.orv";
    // The username element is marked to be asked, so a questions form comes before the page.
    WritePlugin(sPath,
                PluginXml(QStringLiteral("http://127.0.0.1:9/page"), {}, {},
                          QStringLiteral("<username ask=\"true\" description=\"User\">me</username>")));

    // ID 0 with a path names a non-active plugin.
    f->oLibrary.OpenGoURL(0, sPath);

    // Last gives the most recent form the engine made for this call.
    ScriptedQuestionsForm* pForm = f->oEngine.oForms.Last();
    QVERIFY(pForm);
    QVERIFY(pForm->bShown);
    // Its plugin must outlive the call, or the dialog would vanish at once.
    QVERIFY(!pForm->bDestroyed);
}

// Builds the application and runs every slot; the moc include is needed since the Q_OBJECT class
// is declared in this file.
QTEST_MAIN(tst_PluginLibrary)
#include "tst_PluginLibrary.moc"
