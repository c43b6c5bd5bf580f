/*
 * Unit tests for the helpers declared in modUtilities.h: time-zone bias, conversion between 32-bit
 * epoch seconds and local dates, line-break normalization, path splitting, file-name cleaning,
 * temporary paths, moving files to the freedesktop trash, the application-data folder, check-box
 * values and URL detection. The time tests depend on initTestCase setting the zone to
 * Europe/Berlin before anything runs. The trash and folder tests change XDG_DATA_HOME, and cleanup
 * puts back the value saved at start. The helpers in the anonymous namespace give the trash tests
 * whole-tree snapshots and file contents to compare.
 */
#include "modUtilities.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>
#include <limits>

namespace {

// Every entry below a folder, as paths relative to it.
QSet<QString> ListTree(const QString& sRoot)
{
    // Paths are relative to sRoot, so two snapshots of the same folder can be compared as sets,
    // and any file created or left behind shows up as an extra or missing entry.
    QSet<QString> entries;
    const QDir root(sRoot);
    // Hidden and system entries are listed too, so a dot-folder such as a stray .local/share
    // cannot escape the before-and-after comparison.
    QDirIterator it(sRoot, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.insert(root.relativeFilePath(it.next()));
    return entries;
}

// Succeeds only if the file opens and every byte is written, so a short write fails the QVERIFY
// around the call.
bool WriteFile(const QString& sPath, const QByteArray& content)
{
    QFile file(sPath);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Returns an empty array when the file cannot be opened, so a missing trash file fails the
// QCOMPARE instead of aborting the test.
QByteArray ReadFile(const QString& sPath)
{
    QFile file(sPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_modUtilities : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void timeZoneBiasIsStandardOffset();
    void epochSecondsAndDates_data();
    void epochSecondsAndDates();
    void dateToEpochSecondsReadsFieldsOnly_data();
    void dateToEpochSecondsReadsFieldsOnly();
    void conversionsAgreeAllYear();

    void normalizeLineBreaks_data();
    void normalizeLineBreaks();
    void splitPath_data();
    void splitPath();
    void makeValidFileName_data();
    void makeValidFileName();
    void makeTempFilePath_data();
    void makeTempFilePath();

    void moveFileToTrash_data();
    void moveFileToTrash();
    void moveFileToTrashRefusesMissingFile();

    void specialFolderPath();
    void checkValues();
    void isUrl_data();
    void isUrl();

private:
    // Value of XDG_DATA_HOME when the run started; empty means it was unset, and the trash tests
    // then skip.
    QByteArray m_originalDataHome;
};

void tst_modUtilities::initTestCase()
{
    // Berlin has a one-hour standard offset and a summer hour, which is what
    // tells the base bias apart from the current one.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library reread TZ, so the conversions below see Berlin rather than the zone the
    // process started with.
    tzset();
    // Saved before any test changes XDG_DATA_HOME, so cleanup can restore it and the trash tests
    // can build their folders under it.
    m_originalDataHome = qgetenv("XDG_DATA_HOME");
}

void tst_modUtilities::cleanup()
{
    // Runs after each test function, so a changed XDG_DATA_HOME never carries over into the next
    // test.
    if (m_originalDataHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", m_originalDataHome);
}

// The bias is in minutes with a negative sign east of UTC, so Berlin's one-hour standard offset
// gives -60.
void tst_modUtilities::timeZoneBiasIsStandardOffset()
{
    // Whatever the season the test runs in, the summer hour must not show.
    QCOMPARE(GetTimeZoneBias(), -60);
}

void tst_modUtilities::epochSecondsAndDates_data()
{
    QTest::addColumn<qint32>("seconds");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");

    // Local time is UTC plus the fixed standard hour, so second 0 is 01:00 on 1 January 1970.
    QTest::newRow("epoch") << 0 << QDate(1970, 1, 1) << QTime(1, 0, 0);
    QTest::newRow("January") << 1610712000 << QDate(2021, 1, 15) << QTime(13, 0, 0);
    // 1626350400 is 12:00 UTC; the result is 13:00, not the 14:00 Berlin clocks show in summer, so
    // daylight saving is never applied.
    QTest::newRow("July, no summer hour") << 1626350400 << QDate(2021, 7, 15) << QTime(13, 0, 0);
    // Negative seconds reach back before 1970: -1 is 23:59:59 UTC on 31 December 1969, plus one
    // hour gives 00:59:59.
    QTest::newRow("one second before epoch") << -1 << QDate(1970, 1, 1) << QTime(0, 59, 59);
    QTest::newRow("before 1970") << -14182940 << QDate(1969, 7, 20) << QTime(21, 17, 40);
    // Local fields that the zone skips in spring or repeats in autumn.
    QTest::newRow("skipped spring hour") << 1616895000 << QDate(2021, 3, 28) << QTime(2, 30, 0);
    // 01:30 UTC plus one hour gives 02:30 on both change days, a time Berlin skips in March and
    // shows twice in October. The fixed offset makes both cases map one to one.
    QTest::newRow("repeated autumn hour") << 1635643800 << QDate(2021, 10, 31) << QTime(2, 30, 0);
    // The two ends of qint32: INT_MIN is 20:45:52 UTC and INT_MAX is 03:14:07 UTC, each one hour
    // earlier than the local fields given.
    QTest::newRow("lowest") << std::numeric_limits<qint32>::min() << QDate(1901, 12, 13) << QTime(21, 45, 52);
    QTest::newRow("highest") << std::numeric_limits<qint32>::max() << QDate(2038, 1, 19) << QTime(4, 14, 7);
}

void tst_modUtilities::epochSecondsAndDates()
{
    QFETCH(qint32, seconds);
    QFETCH(QDate, date);
    QFETCH(QTime, time);

    const QDateTime dResult = EpochSecondsToDate(seconds);
    // The result must carry local time spec even though its fields follow the standard offset
    // alone.
    QCOMPARE(dResult.timeSpec(), Qt::LocalTime);
    QCOMPARE(dResult.date(), date);
    QCOMPARE(dResult.time(), time);

    // Converting back must give the exact seconds for every row, including both ends of the qint32
    // range.
    QCOMPARE(DateToEpochSeconds(QDateTime(date, time, Qt::LocalTime)), seconds);
}

void tst_modUtilities::dateToEpochSecondsReadsFieldsOnly_data()
{
    QTest::addColumn<QDateTime>("input");
    QTest::addColumn<qint32>("seconds");

    const QDate day(1970, 1, 1);
    QTest::newRow("local") << QDateTime(day, QTime(1, 0), Qt::LocalTime) << 0;
    // The time spec is ignored: 01:00 read as UTC or as UTC+5 still gives 0, the same as 01:00
    // local.
    QTest::newRow("UTC timeSpec") << QDateTime(day, QTime(1, 0), Qt::UTC) << 0;
    QTest::newRow("offset timeSpec") << QDateTime(day, QTime(1, 0), Qt::OffsetFromUTC, 5 * 3600) << 0;
    QTest::newRow("July in UTC timeSpec")
        << QDateTime(QDate(2021, 7, 15), QTime(13, 0), Qt::UTC) << 1626350400;
    // Time stamps hold whole seconds: the fraction is dropped, not rounded
    // towards 1970.
    QTest::newRow("milliseconds") << QDateTime(day, QTime(1, 0, 0, 999), Qt::LocalTime) << 0;
    // 00:59:59.500 gives -1, not 0, so the fraction is cut away downwards.
    QTest::newRow("milliseconds before 1970") << QDateTime(day, QTime(0, 59, 59, 500), Qt::LocalTime) << -1;
    // An invalid QDateTime gives 0 rather than an error value.
    QTest::newRow("no date") << QDateTime() << 0;
}

void tst_modUtilities::dateToEpochSecondsReadsFieldsOnly()
{
    QFETCH(QDateTime, input);
    QFETCH(qint32, seconds);

    QCOMPARE(DateToEpochSeconds(input), seconds);
}

void tst_modUtilities::conversionsAgreeAllYear()
{
    // Hour by hour through a year with both daylight-saving changes: each
    // moment comes back unchanged, and the wall clock never jumps.
    const qint32 lStart = 1609459200; // 2021-01-01 00:00:00 UTC
    QDateTime dPreviousFields;
    // 365 × 86400 seconds in steps of 3600 gives 8760 iterations, covering both daylight-saving
    // changes of 2021.
    for (qint32 lSeconds = lStart; lSeconds < lStart + 365 * 86400; lSeconds += 3600) {
        const QDateTime dLocal = EpochSecondsToDate(lSeconds);
        QCOMPARE(DateToEpochSeconds(dLocal), lSeconds);

        // The local fields are relabelled as UTC so that secsTo measures plain wall-clock
        // distance; a daylight-saving jump would show up as 0 or 7200 instead of 3600.
        const QDateTime dFields(dLocal.date(), dLocal.time(), Qt::UTC);
        if (dPreviousFields.isValid())
            QCOMPARE(dPreviousFields.secsTo(dFields), 3600);
        dPreviousFields = dFields;
    }
}

void tst_modUtilities::normalizeLineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("mixed") << QStringLiteral("one\rtwo\nthree\r\nfour")
                           << QStringLiteral("one\r\ntwo\r\nthree\r\nfour");
    QTest::newRow("already CR LF") << QStringLiteral("a\r\nb\r\n") << QStringLiteral("a\r\nb\r\n");
    // A lone CR becomes CR LF and the following CR LF stays as it is, giving two breaks rather
    // than one.
    QTest::newRow("CR before CR LF") << QStringLiteral("a\r\r\nb") << QStringLiteral("a\r\n\r\nb");
    // LF followed by CR is not one pair: each becomes its own CR LF.
    QTest::newRow("LF CR is two breaks") << QStringLiteral("a\n\rb") << QStringLiteral("a\r\n\r\nb");
    QTest::newRow("no breaks") << QStringLiteral("plain") << QStringLiteral("plain");
    QTest::newRow("empty") << QString() << QString();
}

void tst_modUtilities::normalizeLineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QCOMPARE(NormalizeLineBreaks(text), expected);
}

void tst_modUtilities::splitPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("folder");

    // Dots in the folder are ignored; only the last dot after the last separator starts the
    // extension, so "weather.old.orv" splits into "weather.old" and ".orv".
    QTest::newRow("Windows path, dotted folder and name")
        << QStringLiteral("C:\\a.b\\weather.old.orv") << QStringLiteral("weather.old")
        << QStringLiteral(".orv") << QStringLiteral("C:\\a.b\\");
    QTest::newRow("slashes") << QStringLiteral("/home/u/plugins/active/stock.orv") << QStringLiteral("stock")
                             << QStringLiteral(".orv") << QStringLiteral("/home/u/plugins/active/");
    QTest::newRow("dotted folder, no extension")
        << QStringLiteral("/home/u/a.b/readme") << QStringLiteral("readme") << QString()
        << QStringLiteral("/home/u/a.b/");
    QTest::newRow("bare name") << QStringLiteral("readme") << QStringLiteral("readme") << QString()
                               << QString();
    // A leading dot is read as an extension, leaving the name empty.
    QTest::newRow("extension only") << QStringLiteral(".orv") << QString() << QStringLiteral(".orv")
                                    << QString();
    // Whichever separator comes last, slash or backslash, ends the folder, and the folder keeps
    // that separator.
    QTest::newRow("backslash after slash") << QStringLiteral("/tmp/x\\y.htm") << QStringLiteral("y")
                                           << QStringLiteral(".htm") << QStringLiteral("/tmp/x\\");
    QTest::newRow("slash after backslash") << QStringLiteral("C:\\x/y.htm") << QStringLiteral("y")
                                           << QStringLiteral(".htm") << QStringLiteral("C:\\x/");
    QTest::newRow("folder only") << QStringLiteral("/tmp/") << QString() << QString()
                                 << QStringLiteral("/tmp/");
    // A trailing dot becomes an extension of just ".".
    QTest::newRow("trailing dot") << QStringLiteral("name.") << QStringLiteral("name") << QStringLiteral(".")
                                  << QString();
    QTest::newRow("empty") << QString() << QString() << QString() << QString();
}

void tst_modUtilities::splitPath()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(QString, folder);

    const PathParts parts = SplitPath(path);
    QCOMPARE(parts.Name, name);
    QCOMPARE(parts.Extension, extension);
    QCOMPARE(parts.Folder, folder);
}

void tst_modUtilities::makeValidFileName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // ':', '/' and '?' are removed, giving "Stock AB.", and then the trailing dot is dropped.
    QTest::newRow("stock title") << QStringLiteral("Stock: A/B?.") << QStringLiteral("Stock AB");
    // Only one trailing dot is dropped: "name.." becomes "name.".
    QTest::newRow("two trailing dots") << QStringLiteral("name..") << QStringLiteral("name.");
    QTest::newRow("all nine characters")
        << QStringLiteral("a\\b/c:d*e?f\"g<h>i|j") << QStringLiteral("abcdefghij");
    // The dot is dropped only because removing '|' leaves it at the end, so forbidden characters
    // are removed before the trailing dot is handled.
    QTest::newRow("dot left bare at the end") << QStringLiteral("v1.|") << QStringLiteral("v1");
    QTest::newRow("inner dot kept") << QStringLiteral("weather.orv") << QStringLiteral("weather.orv");
    // When every character is forbidden, the result is an empty string.
    QTest::newRow("only forbidden") << QStringLiteral("<>") << QString();
}

void tst_modUtilities::makeValidFileName()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QCOMPARE(MakeValidFileName(text), expected);
}

void tst_modUtilities::makeTempFilePath_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("suffix");

    // A missing dot is added in front of the extension; an empty extension gives a name of digits
    // only.
    QTest::newRow("without dot") << QStringLiteral("htm") << QStringLiteral(".htm");
    QTest::newRow("with dot") << QStringLiteral(".dat") << QStringLiteral(".dat");
    QTest::newRow("empty") << QString() << QString();
}

void tst_modUtilities::makeTempFilePath()
{
    QFETCH(QString, extension);
    QFETCH(QString, suffix);

    const QString sPath = MakeTempFilePath(extension);
    const QFileInfo info(sPath);
    // The path must be inside the system temporary folder and must not exist yet.
    QCOMPARE(info.absolutePath(), QDir::tempPath());
    QVERIFY2(!info.exists(), qPrintable(sPath));

    const QRegularExpression pattern(QStringLiteral("^(\\d+)") + QRegularExpression::escape(suffix) +
                                     QStringLiteral("$"));
    const QRegularExpressionMatch match = pattern.match(info.fileName());
    QVERIFY2(match.hasMatch(), qPrintable(info.fileName()));
    const int iNumber = match.captured(1).toInt();
    // The digits form a number from 1 to 100000.
    QVERIFY(iNumber >= 1 && iNumber <= 100000);
}

void tst_modUtilities::moveFileToTrash_data()
{
    QTest::addColumn<bool>("dataFolderExists");
    QTest::addColumn<bool>("padded");

    QTest::newRow("data folder exists") << true << false;
    QTest::newRow("data folder not yet created") << false << false;
    QTest::newRow("path with surrounding spaces") << true << true;
}

void tst_modUtilities::moveFileToTrash()
{
    QFETCH(bool, dataFolderExists);
    QFETCH(bool, padded);
    // The isolated-run setup supplies XDG_DATA_HOME; without it the test would write into the real
    // trash.
    if (m_originalDataHome.isEmpty())
        QSKIP("needs the private XDG folders of tests/isolated-run");

    // A data folder of our own per row, so that its whole content can be checked.
    const QString sDataHome = QString::fromLocal8Bit(m_originalDataHome) + u"/row-" +
                              QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + u"/share";
    // Each row gets its own folder, built from the data tag with spaces turned into dashes; it
    // must not exist yet so the full listing at the end is exact.
    QVERIFY(!QFileInfo::exists(sDataHome));
    // When false, MoveFileToTrash has to create the data folder and the trash folders under it
    // itself.
    if (dataFolderExists)
        QVERIFY(QDir().mkpath(sDataHome));
    qputenv("XDG_DATA_HOME", QFile::encodeName(sDataHome));

    // The source lives under the working folder so the snapshot below also covers it.
    QTemporaryDir sourceDir(QDir::currentPath() + u"/source-XXXXXX");
    QVERIFY(sourceDir.isValid());
    const QString sName = QStringLiteral("alert page.htm");
    const QString sSource = sourceDir.filePath(sName);
    QVERIFY(WriteFile(sSource, "<html>trash me</html>"));

    QSet<QString> workingFolderExpected = ListTree(QDir::currentPath());
    // After the move, the working tree must equal the snapshot taken before it, minus only the
    // source file; the temporary folder itself still exists until the end of the scope.
    workingFolderExpected.remove(QDir::current().relativeFilePath(sSource));

    // The padded row checks that surrounding spaces are trimmed before the path is used.
    QVERIFY(MoveFileToTrash(padded ? u"  " + sSource + u" " : sSource));

    QVERIFY(!QFileInfo::exists(sSource));
    // Trash layout under the data home: the file in Trash/files under its own name, and a
    // Trash/info/<name>.trashinfo file starting with "[Trash Info]".
    QCOMPARE(ReadFile(sDataHome + u"/Trash/files/" + sName), QByteArray("<html>trash me</html>"));
    const QByteArray trashInfo = ReadFile(sDataHome + u"/Trash/info/" + sName + u".trashinfo");
    QVERIFY2(trashInfo.startsWith("[Trash Info]"), trashInfo.constData());

    // Nothing may land anywhere else, least of all in the working folder.
    QCOMPARE(ListTree(QDir::currentPath()), workingFolderExpected);
    const QSet<QString> dataExpected{
        QStringLiteral("Trash"),
        QStringLiteral("Trash/files"),
        QStringLiteral("Trash/files/") + sName,
        QStringLiteral("Trash/info"),
        QStringLiteral("Trash/info/") + sName + QStringLiteral(".trashinfo"),
    };
    // Exactly these five entries; any other file or folder under the data home fails the test.
    QCOMPARE(ListTree(sDataHome), dataExpected);
}

void tst_modUtilities::moveFileToTrashRefusesMissingFile()
{
    if (m_originalDataHome.isEmpty())
        QSKIP("needs the private XDG folders of tests/isolated-run");
    // A data home that does not exist, so the test can check that a failed move creates nothing.
    const QString sDataHome = QString::fromLocal8Bit(m_originalDataHome) + u"/missing/share";
    qputenv("XDG_DATA_HOME", QFile::encodeName(sDataHome));
    const QSet<QString> workingFolderBefore = ListTree(QDir::currentPath());

    // A missing file, a path of only spaces and an empty path must all return false.
    QVERIFY(!MoveFileToTrash(QDir::currentPath() + u"/no-such-file.htm"));
    QVERIFY(!MoveFileToTrash(QStringLiteral("   ")));
    QVERIFY(!MoveFileToTrash(QString()));

    // Failure must not create the data home or any trash folder.
    QVERIFY(!QFileInfo::exists(sDataHome));
    QCOMPARE(ListTree(QDir::currentPath()), workingFolderBefore);
}

void tst_modUtilities::specialFolderPath()
{
    // XDG_DATA_HOME is returned exactly as set, with nothing appended.
    qputenv("XDG_DATA_HOME", "/srv/someone/data");
    QCOMPARE(GetSpecialFolderPath(CSIDL_APPDATA), QStringLiteral("/srv/someone/data"));

    qunsetenv("XDG_DATA_HOME");
    // When the variable is unset, the fallback is ~/.local/share.
    QCOMPARE(GetSpecialFolderPath(CSIDL_APPDATA), QDir::homePath() + u"/.local/share");

    // Other shell folders (My Documents 5, local application data 28) have no
    // counterpart here.
    QCOMPARE(GetSpecialFolderPath(0), QString());
    QCOMPARE(GetSpecialFolderPath(5), QString());
    QCOMPARE(GetSpecialFolderPath(28), QString());
}

void tst_modUtilities::checkValues()
{
    // Only Qt::Checked maps to true; every other value maps to false.
    QCOMPARE(CheckValueToBool(Qt::Checked), true);
    QCOMPARE(CheckValueToBool(Qt::Unchecked), false);
    // Qt's "partially checked" is 1, the Windows value for checked.
    QCOMPARE(CheckValueToBool(Qt::PartiallyChecked), false);

    QCOMPARE(BoolToCheckValue(true), Qt::Checked);
    QCOMPARE(BoolToCheckValue(false), Qt::Unchecked);
}

void tst_modUtilities::isUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    QTest::newRow("web address") << QStringLiteral("http://example.com/logo.gif") << true;
    QTest::newRow("file URL") << QStringLiteral("file:///home/u/logo.gif") << true;
    // Text counts as a URL when a scheme followed by "://" appears anywhere, even with nothing
    // after it.
    QTest::newRow("scheme only, mid-text") << QStringLiteral("see ftp://") << true;
    QTest::newRow("host without scheme") << QStringLiteral("www.example.com") << false;
    QTest::newRow("Windows path") << QStringLiteral("C:\\images\\logo.gif") << false;
    // A double slash with no scheme, or a colon followed by a backslash, does not count.
    QTest::newRow("Unix path") << QStringLiteral("/home/u//logo.gif") << false;
    QTest::newRow("empty") << QString() << false;
}

void tst_modUtilities::isUrl()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);

    QCOMPARE(IsURL(text), expected);
}

// Runs without a GUI application, since no widgets are tested.
QTEST_GUILESS_MAIN(tst_modUtilities)
#include "tst_modUtilities.moc"
