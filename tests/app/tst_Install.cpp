// "cmake --install" into a temporary prefix: every file in its standard
// place, the desktop entry and metainfo valid, the manual pages readable and
// in step with the programs' help, plugin files known to the desktop by name
// and by content, and the installed programs at work: the command-line check
// on an example against the demo pages, and the program showing its logo
// from share/ in a real window.

#include "DemoPages.h"
#include "DemoPagesProcess.h"
#include "DesktopProbe.h"
#include "modXMLUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs a tool with an environment of its own.
CheckRun RunWith(const QString& sProgram, const QStringList& cArguments,
                 const QProcessEnvironment& oEnvironment)
{
    // The child gets oEnvironment instead of the test's own. The channels stay separate, so
    // standard output and standard error end up in sOut and sErr apart.
    QProcess oProcess;
    oProcess.setProcessEnvironment(oEnvironment);
    oProcess.start(sProgram, cArguments);
    CheckRun oRun;
    // The child gets ten seconds to start and a minute to finish. If either wait fails, the
    // CheckRun comes back as constructed, with nothing read from the process.
    if (!oProcess.waitForStarted(10000) || !oProcess.waitForFinished(60000))
        return oRun;
    // A crash reports -1 rather than whatever exitCode() holds, so a crashed tool never passes for
    // one that returned 0.
    oRun.iExit = oProcess.exitStatus() == QProcess::NormalExit ? oProcess.exitCode() : -1;
    oRun.sOut = QString::fromUtf8(oProcess.readAllStandardOutput());
    oRun.sErr = QString::fromUtf8(oProcess.readAllStandardError());
    return oRun;
}

// True only when the file opens for writing, which replaces any earlier content, and one write()
// takes every byte. An empty array succeeds as soon as the open does, since 0 equals 0.
bool WriteBytes(const QString& sPath, const QByteArray& bytes)
{
    QFile oFile(sPath);
    return oFile.open(QIODevice::WriteOnly) && oFile.write(bytes) == bytes.size();
}

// Whether the opaque pixels of oPicture appear, exactly, somewhere in oScreen.
bool ShowsPicture(const QImage& oScreenImage, const QImage& oPictureImage)
{
    // Both images are converted so that pixel() yields 32-bit values in one layout. The screen's
    // alpha byte carries no meaning, which is why the comparison below masks with 0xFFFFFF.
    const QImage oScreen = oScreenImage.convertToFormat(QImage::Format_RGB32);
    const QImage oPicture = oPictureImage.convertToFormat(QImage::Format_ARGB32);
    // Only fully opaque pixels are compared. Transparent or half-transparent ones take their
    // colour from whatever lies behind the popup.
    QList<QPoint> cOpaque;
    for (int y = 0; y < oPicture.height(); ++y)
        for (int x = 0; x < oPicture.width(); ++x)
            if (qAlpha(oPicture.pixel(x, y)) == 255)
                cOpaque << QPoint(x, y);
    // A picture with no opaque pixel would match at the first placement, so it counts as not
    // shown.
    if (cOpaque.isEmpty())
        return false;
    // Every placement where the picture fits wholly on the screen is tried. A 1024x768 screen and
    // a 100x50 picture give 925 × 719 placements. A picture larger than the screen tries none and
    // yields false.
    for (int top = 0; top + oPicture.height() <= oScreen.height(); ++top) {
        for (int left = 0; left + oPicture.width() <= oScreen.width(); ++left) {
            bool bAll = true;
            for (const QPoint& oPoint : std::as_const(cOpaque)) {
                // The colours must be equal exactly, so a scaled or blended copy of the picture is
                // not found. The first differing pixel ends the placement.
                if ((oScreen.pixel(left + oPoint.x(), top + oPoint.y()) & 0xFFFFFF) !=
                    (oPicture.pixel(oPoint) & 0xFFFFFF)) {
                    bAll = false;
                    break;
                }
            }
            if (bAll)
                return true;
        }
    }
    return false;
}

} // namespace

// Qt runs the slots in declared order. initTestCase installs once into sPrefix and every later
// slot reads from there; if it fails, Qt runs none of the tests.
class tst_Install : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyFileInItsPlace();
    void desktopEntryAndMetainfoAreValid();
    void manualPagesRender_data();
    void manualPagesRender();
    void pluginFilesAreKnownToTheDesktop_data();
    void pluginFilesAreKnownToTheDesktop();
    void installedCheckRunsAnExample();
    void installedProgramShowsItsLogo();

private:
    // Joins the prefix and a relative path with '/'; it does not check that the file exists.
    QString Installed(const QString& sPath) const { return sPrefix + u'/' + sPath; }

    // Holds the prefix and every file the tests write. QTemporaryDir removes it with the test
    // object.
    QTemporaryDir dir;
    QString sPrefix;
    // A member so that cleanupTestCase can still kill the program when
    // installedProgramShowsItsLogo fails before its terminate().
    QProcess oProgram;
};

void tst_Install::initTestCase()
{
    QVERIFY(!qEnvironmentVariableIsEmpty("ORVANE_BUILD_DIR"));
    sPrefix = dir.filePath(QStringLiteral("prefix"));
    // The install goes into a fresh prefix inside dir, so files of any other install are never
    // seen by the checks below.
    const CheckRun oInstall =
        RunProgram(qEnvironmentVariable("ORVANE_CMAKE"),
                   {QStringLiteral("--install"), qEnvironmentVariable("ORVANE_BUILD_DIR"),
                    QStringLiteral("--prefix"), sPrefix},
                   300000);
    // On failure, cmake's output becomes the message.
    QVERIFY2(oInstall.iExit == 0, qPrintable(oInstall.sOut + oInstall.sErr));
}

void tst_Install::cleanupTestCase()
{
    if (oProgram.state() != QProcess::NotRunning) {
        oProgram.kill();
        oProgram.waitForFinished(5000);
    }
}

void tst_Install::everyFileInItsPlace()
{
    // Paths relative to the prefix; each one missing fails with its own name.
    const QStringList cFiles = {
        QStringLiteral("bin/orvane"),
        QStringLiteral("bin/orvane-check"),
        QStringLiteral("libexec/orvane/orvane-demo-server"),
        QStringLiteral("libexec/orvane/orvane-render"),
        QStringLiteral("share/orvane/logo-orvane.gif"),
        QStringLiteral("share/orvane/examples/README.md"),
        QStringLiteral("share/applications/orvane.desktop"),
        QStringLiteral("share/mime/packages/orvane.xml"),
        QStringLiteral("share/metainfo/example.orvane.Orvane.metainfo.xml"),
        QStringLiteral("share/icons/hicolor/scalable/apps/orvane.svg"),
        QStringLiteral("share/man/man1/orvane.1.gz"),
        QStringLiteral("share/man/man1/orvane-check.1.gz"),
        QStringLiteral("share/doc/orvane/README.md"),
        QStringLiteral("share/doc/orvane/copyright"),
        QStringLiteral("share/doc/orvane/changelog.gz"),
    };
    for (const QString& sFile : cFiles)
        QVERIFY2(QFileInfo::exists(Installed(sFile)), qPrintable(sFile));
    // The logo no longer lies beside the executables.
    QVERIFY(!QFileInfo::exists(Installed(QStringLiteral("bin/logo-orvane.gif"))));

    // The installed examples must be exactly the names the example list yields. That ties the
    // install rules to the same list tst_Examples checks.
    for (const QString& sName : DemoPagesProcess::ExampleNames())
        QVERIFY2(QFileInfo::exists(Installed(u"share/orvane/examples/" + sName)), qPrintable(sName));
    // A missing or unreadable PNG gives a null QImage, whose empty size fails the comparison just
    // like a wrongly sized icon.
    for (const int iSize : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage oIcon(Installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/orvane.png").arg(iSize)));
        QCOMPARE(oIcon.size(), QSize(iSize, iSize));
    }
}

void tst_Install::desktopEntryAndMetainfoAreValid()
{
    QVERIFY2(!Tool("desktop-file-validate").isEmpty(), "scripts/setup installs desktop-file-utils");
    const CheckRun oDesktop = RunProgram(Tool("desktop-file-validate"),
                                         {Installed(QStringLiteral("share/applications/orvane.desktop"))});
    QCOMPARE(oDesktop.iExit, 0);
    // Not even a hint.
    QCOMPARE(oDesktop.sOut + oDesktop.sErr, QString());

    // Only the metainfo check is optional; the desktop entry is always validated.
    if (Tool("appstreamcli").isEmpty())
        QSKIP("appstreamcli is not installed");
    const CheckRun oMetainfo =
        RunProgram(Tool("appstreamcli"),
                   {QStringLiteral("validate"), QStringLiteral("--no-net"),
                    Installed(QStringLiteral("share/metainfo/example.orvane.Orvane.metainfo.xml"))});
    QVERIFY2(oMetainfo.iExit == 0, qPrintable(oMetainfo.sOut + oMetainfo.sErr));
}

void tst_Install::manualPagesRender_data()
{
    QTest::addColumn<QString>("sProgram");
    QTest::newRow("orvane") << QStringLiteral("orvane");
    QTest::newRow("orvane-check") << QStringLiteral("orvane-check");
}

// Each program's manual page renders without a word from man or troff, names
// the installed version and describes every option the program's own help
// lists, so that an option added to a program fails here until its page
// tells of it.
void tst_Install::manualPagesRender()
{
    QFETCH(QString, sProgram);
    QVERIFY2(!Tool("man").isEmpty(), "scripts/setup installs man-db");
    // A fixed locale and a width of 80 make man's wrapping and characters independent of the
    // caller's terminal and language. The same environment runs the program's help, so both texts
    // are read alike.
    QProcessEnvironment oEnvironment = QProcessEnvironment::systemEnvironment();
    oEnvironment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    oEnvironment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    // --warnings asks for troff's warnings and -l reads the given file instead of searching the
    // manual path.
    const CheckRun oPage = RunWith(Tool("man"),
                                   {QStringLiteral("--warnings"), QStringLiteral("-l"),
                                    Installed(u"share/man/man1/" + sProgram + u".1.gz")},
                                   oEnvironment);
    QVERIFY2(oPage.iExit == 0, qPrintable(oPage.sErr));
    // Exit code 0 is not enough: any text on standard error, even a warning, fails.
    QCOMPARE(oPage.sErr, QString());
    // A word hyphenated at the end of a line is joined again.
    QString sText = oPage.sOut;
    // The join assumes hyphenation ends lines with U+2010, so "configu‐\n     ration" becomes
    // "configuration" and the word searches below see whole words.
    sText.replace(QRegularExpression(QStringLiteral("\\x{2010}\\n\\s*")), QString());

    const QString sProgramPath = Installed(u"bin/" + sProgram);
    const CheckRun oVersion = RunWith(sProgramPath, {QStringLiteral("--version")}, oEnvironment);
    QCOMPARE(oVersion.iExit, 0);
    // The version is the last space-separated word of the output: "orvane X" gives "X", and the
    // page must then contain "Orvane X".
    const QString sVersion = oVersion.sOut.trimmed().section(u' ', -1);
    QVERIFY2(sText.contains(u"Orvane " + sVersion), qPrintable(sVersion));

    // The options are the first column of the help's indented lines that
    // begin with a dash ("  -h, --help   Show ...", "  --jobs <N>  Fetch ...").
    const CheckRun oHelp = RunWith(sProgramPath, {QStringLiteral("--help")}, oEnvironment);
    QCOMPARE(oHelp.iExit, 0);
    // The capture starts at the dash and runs lazily up to two spaces or the line's end. "  -h,
    // --help   Show ..." captures "-h, --help", which splits into "-h" and "--help". "  --jobs <N>
    // Fetch ..." captures "--jobs <N>", which section() cuts to "--jobs".
    const QRegularExpression oOptionLine(QStringLiteral("^\\s+(-\\S.*?)(?:\\s{2,}|$)"),
                                         QRegularExpression::MultilineOption);
    QStringList cOptions;
    for (const QRegularExpressionMatch& oMatch : oOptionLine.globalMatch(oHelp.sOut)) {
        for (const QString& sOption : oMatch.captured(1).split(QStringLiteral(", ")))
            cOptions << sOption.section(u' ', 0, 0);
    }
    // Without this, a help text the pattern fails to parse would leave cOptions empty and the loop
    // below would pass.
    QVERIFY2(cOptions.contains(QStringLiteral("--version")), qPrintable(oHelp.sOut));
    for (const QString& sOption : std::as_const(cOptions)) {
        // The lookarounds reject matches inside longer words. "-h" inside "--help" has a dash
        // before it and a letter after it, so only a standalone "-h" counts.
        const QRegularExpression oWord(u"(?<![\\w-])" + QRegularExpression::escape(sOption) + u"(?![\\w-])");
        QVERIFY2(sText.contains(oWord), qPrintable(sOption + u" is not in the manual page of " + sProgram));
    }
}

void tst_Install::pluginFilesAreKnownToTheDesktop_data()
{
    QTest::addColumn<QString>("sName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("sType");

    // The example from the source tree gives two rows: the file as read, and as MakeUnusable
    // leaves it.
    QFile oExample(DemoPagesProcess::ExamplesFolder() + QStringLiteral("/stock-price.orv"));
    QVERIFY(oExample.open(QIODevice::ReadOnly));
    const QByteArray plain = oExample.readAll();
    QString sEnveloped = QString::fromUtf8(plain);
    MakeUnusable(sEnveloped);

    const QString sPlugin = QStringLiteral("application/x-orvane-plugin");
    // Known by their content, without the extension.
    QTest::newRow("enveloped") << QStringLiteral("enveloped") << sEnveloped.toUtf8() << sPlugin;
    QTest::newRow("plain") << QStringLiteral("plain") << plain << sPlugin;
    // Known by the extension, whatever they hold.
    QTest::newRow("extension") << QStringLiteral("broken.orv") << QByteArray("not yet written\n") << sPlugin;
    // Other XML stays XML.
    QTest::newRow("other xml") << QStringLiteral("other") << QByteArray("<?xml version=\"1.0\"?>\n<note/>\n")
                               << QStringLiteral("application/xml");
}

void tst_Install::pluginFilesAreKnownToTheDesktop()
{
    QFETCH(QString, sName);
    QFETCH(QByteArray, content);
    QFETCH(QString, sType);
    for (const char* sTool : {"update-mime-database", "update-desktop-database", "xdg-mime"})
        QVERIFY2(!Tool(sTool).isEmpty(), sTool);

    // The installed share/ is the only data folder of the user; the system's
    // holds the base types.
    const QString sData = Installed(QStringLiteral("share"));
    QProcessEnvironment oEnvironment = QProcessEnvironment::systemEnvironment();
    oEnvironment.insert(QStringLiteral("XDG_DATA_HOME"), sData);
    oEnvironment.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/share"));
    oEnvironment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("X-Generic"));
    // With these desktop session variables gone and a generic desktop named, the answer rests on
    // the databases built here rather than on the host's desktop.
    for (const char* sVariable : {"KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "DESKTOP_SESSION"})
        oEnvironment.remove(QString::fromLatin1(sVariable));
    // Each row rebuilds both caches from the installed packages/orvane.xml and orvane.desktop
    // before querying.
    QCOMPARE(RunWith(Tool("update-mime-database"), {sData + QStringLiteral("/mime")}, oEnvironment).iExit, 0);
    QCOMPARE(RunWith(Tool("update-desktop-database"), {sData + QStringLiteral("/applications")}, oEnvironment)
                 .iExit,
             0);

    // The content rows have no extension, so only the bytes can decide their type.
    const QString sFile = dir.filePath(sName);
    QVERIFY(WriteBytes(sFile, content));
    const CheckRun oType =
        RunWith(Tool("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), sFile}, oEnvironment);
    QCOMPARE(oType.iExit, 0);
    QCOMPARE(oType.sOut.trimmed(), sType);

    // The desktop entry opens plugin files.
    const CheckRun oDefault = RunWith(
        Tool("xdg-mime"),
        {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/x-orvane-plugin")},
        oEnvironment);
    // Only the output is compared: an empty answer fails here as well.
    QCOMPARE(oDefault.sOut.trimmed(), QStringLiteral("orvane.desktop"));
}

void tst_Install::installedCheckRunsAnExample()
{
    DemoPagesProcess oPages;
    // A step of 86400 seconds keeps the pages at their first step for the whole test, which the
    // expected price and fare rely on.
    QVERIFY(oPages.Start(Installed(QStringLiteral("libexec/orvane/orvane-demo-server")), 86400));
    const QString sCopy = dir.filePath(QStringLiteral("stock-price.orv"));
    QVERIFY(oPages.CopyExample(Installed(QStringLiteral("share/orvane/examples/stock-price.orv")), sCopy));

    const CheckRun oRun = RunProgram(Installed(QStringLiteral("bin/orvane-check")), {sCopy});
    // Exit code 1 goes with an alert, as in tst_Examples' first check.
    QVERIFY2(oRun.iExit == 1, qPrintable(oRun.sOut + oRun.sErr));
    const QStringList cLines = oRun.sOut.split(u'\n');
    QCOMPARE(cLines.value(0), QStringLiteral("Orvane Demo Exchange - Share price"));
    QVERIFY2(cLines.value(1).startsWith(QStringLiteral("ORV Holdings: 1")), qPrintable(oRun.sOut));
    QCOMPARE(cLines.value(2), oPages.Address() + QStringLiteral("/stocks"));

    // A page its script fills in: the installed check finds the installed helper.
    const QString sFares = dir.filePath(QStringLiteral("night-train-fares.orv"));
    QVERIFY(
        oPages.CopyExample(Installed(QStringLiteral("share/orvane/examples/night-train-fares.orv")), sFares));
    const CheckRun oRendered = RunProgram(Installed(QStringLiteral("bin/orvane-check")), {sFares});
    QVERIFY2(oRendered.iExit == 1, qPrintable(oRendered.sOut + oRendered.sErr));
    // The fare is compared in full against DemoPages::Fare(0), the value of the first step.
    QCOMPARE(oRendered.sOut.split(u'\n').value(1), u"Tonight to the coast: " + DemoPages::Fare(0));
}

void tst_Install::installedProgramShowsItsLogo()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs the virtual display");
    for (const char* sTool : {"xdotool", "import"})
        QVERIFY2(!Tool(sTool).isEmpty(), sTool);

    // The installed program in this test's own profile, as a user starts it.
    oProgram.setProcessChannelMode(QProcess::MergedChannels);
    oProgram.setStandardOutputFile(dir.filePath(QStringLiteral("orvane.log")));
    oProgram.start(Installed(QStringLiteral("bin/orvane")), {});
    QVERIFY(oProgram.waitForStarted());
    // Exactly one window titled "Orvane": the main window, whose id sMain takes.
    QTRY_COMPARE_WITH_TIMEOUT(VisibleWindows(QStringLiteral("Orvane")).size(), 1, 30000);
    const QString sMain = VisibleWindows(QStringLiteral("Orvane")).value(0);

    // Help, Statistics: the welcome popup with the program's logo.
    QProcess::execute(Tool("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), sMain});
    // --clearmodifiers keeps any held modifier from changing the keys; alt+h opens Help and s
    // picks its entry.
    QProcess::execute(Tool("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                                        QStringLiteral("alt+h"), QStringLiteral("s")});
    QTRY_COMPARE_WITH_TIMEOUT(VisibleWindows(QStringLiteral("Welcome to Orvane")).size(), 1, 20000);
    QTest::qWait(2000); // let it slide into place

    const QString sShot = dir.filePath(QStringLiteral("screen.png"));
    // A capture of the whole root window, so the popup is found wherever it ends up.
    QCOMPARE(QProcess::execute(Tool("import"), {QStringLiteral("-window"), QStringLiteral("root"), sShot}),
             0);
    // The logo is read from the source tree. A pixel-exact match on screen shows that the
    // installed copy under share/orvane was loaded unchanged.
    const QImage oLogo(qEnvironmentVariable("ORVANE_SOURCE_DIR") + QStringLiteral("/data/logo-orvane.gif"));
    QVERIFY(!oLogo.isNull());
    QVERIFY2(ShowsPicture(QImage(sShot), oLogo), "the popup shows the logo from share/orvane");

    // terminate() sends SIGTERM, the same signal the other tests send to end the program.
    oProgram.terminate();
    QVERIFY(oProgram.waitForFinished(20000));
}

QTEST_MAIN(tst_Install)
#include "tst_Install.moc"
