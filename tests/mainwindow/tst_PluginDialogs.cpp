/*
 * Drives the plugin tree and the two plugin dialogs, the activation dialog and the copy-rename
 * dialog, against a LibraryFixture that is rebuilt for each test. init clears the plugin folders,
 * builds the fixture and connects RetitlingObserver so that title changes reach the library. Tests
 * write plugin files, call LoadAllPlugins and then open dialogs through the Open...Dialog
 * functions, which keep one dialog per file or per plugin. Clicks and keys go through QTest.
 * DeleteClosedWindows then flushes deferred deletes, so a QPointer can show that a dialog that
 * closed is gone.
 */
#include "LibraryFixture.h"
#include "MessageBoxDriver.h"
#include "ScreenTwips.h"
#include "TreePictures.h"
#include "WidgetShots.h"
#include "frmActivatePlugin.h"
#include "frmRenameCopy.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// Hands the plugins' "my title changed" to the library, as the program does.
class RetitlingObserver : public RecordingObserver {
public:
    // init sets this to the current fixture's library; while it is null, title changes are only
    // recorded.
    PluginLibrary* pLibrary = nullptr;
    void UpdateActiveBranchTitles() override
    {
        // The base class still records the call, and the library is then asked to retitle the
        // tree, so both effects can be checked.
        RecordingObserver::UpdateActiveBranchTitles();
        if (pLibrary)
            pLibrary->UpdateActiveBranchTitles();
    }
};

template <typename Dialog> int OpenDialogs()
{
    int iCount = 0;
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        // A dialog that has been closed but not yet deleted is still a top-level widget, but it is
        // hidden, so it is not counted.
        if (qobject_cast<Dialog*>(pWindow) && !pWindow->isHidden())
            ++iCount;
    }
    return iCount;
}

void DeleteClosedWindows()
{
    // No event loop runs between the steps of a test, so pending deleteLater requests are
    // delivered here; a dialog that deletes itself when closed is destroyed at this point.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

template <typename T> T* Child(QWidget* pWindow, const char* sName)
{
    // The name is searched among all descendants. A missing child stops the whole run with qFatal,
    // because callers use the pointer without checking it.
    T* pChild = pWindow->findChild<T*>(QString::fromLatin1(sName));
    if (!pChild)
        qFatal("no child %s", sName);
    return pChild;
}

// Captures the arguments of one call to the activation callback; bCalled stays false if the dialog
// never calls it.
struct ActivateCall {
    bool bCalled = false;
    QString sFilename;
    bool bSticky = false;
    bool bCopy = false;
    QString sCopyName;
    bool bImport = false;
};

} // namespace

class tst_PluginDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void treeBranchesAndPictures();
    void activationDialogOnePerFile();
    void activationDialogControls();
    void activateNowPassesWhatWasChosen_data();
    void activateNowPassesWhatWasChosen();
    void activateNowActivatesThePlugin();
    void renameDialogOnePerPlugin();
    void renameOkRenamesAndRetitles();
    void renameAfterDeactivationChangesNothing();

private:
    // Built in every init and reset in cleanup, so each test starts with a fresh library, tree and
    // engine.
    std::unique_ptr<LibraryFixture> f;
    // Outlives every fixture; init points it at the new library and points the engine's context at
    // it.
    RetitlingObserver oObserver;
};

void tst_PluginDialogs::initTestCase()
{
    // Tests write and move plugin files in the user data folders, so they run only when a separate
    // data home has been set.
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        QSKIP("needs the private XDG folders of tests/isolated-run");
}

void tst_PluginDialogs::init()
{
    // The folders are cleared before the fixture is built, so LoadAllPlugins finds only the files
    // that the current test writes.
    ResetPluginFolders();
    f = std::make_unique<LibraryFixture>();
    oObserver.pLibrary = &f->oLibrary;
    f->oEngine.oContext.pObserver = &oObserver;
}

void tst_PluginDialogs::cleanup()
{
    // A check that fails can leave dialogs open; they are deleted here, before the fixture, so
    // that none still refers to a library that has gone.
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        if (qobject_cast<frmActivatePlugin*>(pWindow) || qobject_cast<frmRenameCopy*>(pWindow))
            delete pWindow;
    }
    f.reset();
}

void tst_PluginDialogs::treeBranchesAndPictures()
{
    PluginTreeWidget& oTree = f->oTree;
    const QString sActive = QStringLiteral("Active plugins");
    const QString sNotActive = QStringLiteral("Non-active plugins");
    // The tree starts with exactly two branches, the active one first, and each is keyed by its
    // own title.
    QCOMPARE(oTree.topLevelItemCount(), 2);
    QCOMPARE(PluginTreeWidget::KeyOf(oTree.topLevelItem(0)), sActive);
    QCOMPARE(oTree.topLevelItem(0)->text(0), sActive);
    QCOMPARE(PluginTreeWidget::KeyOf(oTree.topLevelItem(1)), sNotActive);
    // 400 twips are converted to pixels on the horizontal axis, so the expected indentation
    // follows the screen's resolution.
    QCOMPARE(oTree.indentation(), TwipsToPixelsX(400));
    for (const QString& sRoot : {sActive, sNotActive}) {
        QTreeWidgetItem* pRoot = oTree.FindNode(sRoot);
        QVERIFY(PluginTreeWidget::IsRootNode(pRoot) && !PluginTreeWidget::IsActiveNode(pRoot));
        QCOMPARE(pRoot->foreground(0).color(), QColor(0, 0, 128));
        QVERIFY(pRoot->font(0).bold());
        QVERIFY(oTree.IsNodeExpanded(sRoot));
        QCOMPARE(oTree.NodePicture(sRoot), QStringLiteral("Open"));
    }

    // Leaves are keyed by strings such as "_12" in the active branch and by file paths in the
    // other; the last argument names the picture.
    oTree.AddNode(PluginTreeView::Branch::Active, QStringLiteral("_12"), QStringLiteral("Acme - Weather"),
                  QStringLiteral("LeafPin"));
    oTree.AddNode(PluginTreeView::Branch::NotActive, QStringLiteral("/p/a.orv"),
                  QStringLiteral("Acme - News"), QStringLiteral("LeafExpired"));
    oTree.AddNode(PluginTreeView::Branch::NotActive, QStringLiteral("/p/b.orv"),
                  QStringLiteral("Acme - Mail"), QStringLiteral("Leaf"));
    oTree.resize(320, 200);
    oTree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&oTree));
    SaveScreenshot(&oTree, QStringLiteral("PluginTree"));

    // The branches show whether they are open.
    oTree.SetNodeExpanded(sNotActive, false);
    QVERIFY(!oTree.IsNodeExpanded(sNotActive));
    QCOMPARE(oTree.NodePicture(sNotActive), QStringLiteral("Closed"));
    oTree.SetNodeExpanded(sNotActive, true);
    QCOMPARE(oTree.NodePicture(sNotActive), QStringLiteral("Open"));

    // A retitled node moves to its place; branches are never removed.
    oTree.SetNodeText(QStringLiteral("/p/b.orv"), QStringLiteral("Acme - Quotes"));
    // b.orv was "Mail" and sorted before a.orv's "News"; once it is retitled "Quotes" it sorts
    // after, so the keys come back in title order.
    QCOMPARE(oTree.NodeKeys(PluginTreeView::Branch::NotActive),
             QStringList({QStringLiteral("/p/a.orv"), QStringLiteral("/p/b.orv")}));
    // Removing a branch by its key is ignored, and the branch keeps its leaves.
    oTree.RemoveNodeByKey(sActive);
    QVERIFY(oTree.FindNode(sActive));
    QVERIFY(oTree.FindNode(QStringLiteral("_12")));

    for (const char* sName : {"Open", "Closed", "Leaf", "LeafPin", "LeafExpired"})
        QCOMPARE(TreePicture(QString::fromLatin1(sName)).pixmap(16, 16).size(), QSize(16, 16));
    QVERIFY(TreePicture(QStringLiteral("Nothing")).isNull());
}

void tst_PluginDialogs::activationDialogOnePerFile()
{
    const QString sWeather =
        WritePluginFile(NotActiveFolder(), QStringLiteral("Weather.orv"), QStringLiteral("Weather"),
                        QStringLiteral("<sticky>true</sticky>"));
    const QString sNews =
        WritePluginFile(NotActiveFolder(), QStringLiteral("News.orv"), QStringLiteral("News"));
    f->oLibrary.LoadAllPlugins();

    frmActivatePlugin* pDialog = OpenActivatePluginDialog(f->oLibrary, sWeather, false, false);
    QVERIFY(pDialog);
    QVERIFY(QTest::qWaitForWindowExposed(pDialog));
    SaveScreenshot(pDialog, QStringLiteral("frmActivatePlugin"));
    // The title shows the plugin's full title rather than the file name, and the file's sticky tag
    // has already ticked the sticky box.
    QCOMPARE(pDialog->windowTitle(), QStringLiteral("Acme - Weather"));
    QCOMPARE(pDialog->GetFilename(), sWeather);
    QVERIFY(!pDialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QCOMPARE(Child<QLabel>(pDialog, "lblWarning")->text(),
             QStringLiteral("Warning:  Never activate a plugin unless you trust the author, the source, and "
                            "the URL displayed in the status bar below."));
    QCOMPARE(Child<QLabel>(pDialog, "lblStatus")->text(), QStringLiteral("http://127.0.0.1:9/Weather"));
    QVERIFY(Child<QCheckBox>(pDialog, "chkStickyUpdates")->isChecked());
    QVERIFY(!Child<QCheckBox>(pDialog, "chkCreateAsCopy")->isChecked());
    QLineEdit* pCopyName = Child<QLineEdit>(pDialog, "txtCopyName");
    // The proposed copy name is "Copy 1", with the cursor after its 6 characters.
    QCOMPARE(pCopyName->text(), QStringLiteral("Copy 1"));
    QCOMPARE(pCopyName->cursorPosition(), 6);
    QVERIFY(Child<QPushButton>(pDialog, "cmdOk")->isDefault());

    // The same file again: the open dialog, not a second one.
    QCOMPARE(OpenActivatePluginDialog(f->oLibrary, sWeather, true, true), pDialog);
    QCOMPARE(FindActivationDialog(sWeather), pDialog);
    QCOMPARE(OpenDialogs<frmActivatePlugin>(), 1);

    // Another file opens beside it; an empty path opens nothing.
    frmActivatePlugin* pNews = OpenActivatePluginDialog(f->oLibrary, sNews, false, false);
    QVERIFY(pNews && pNews != pDialog);
    // A path of blanks counts as empty: no dialog opens, and, as the next check shows, no message
    // goes to the host.
    QVERIFY(!OpenActivatePluginDialog(f->oLibrary, QStringLiteral("  "), false, false));
    QCOMPARE(OpenDialogs<frmActivatePlugin>(), 2);
    QVERIFY(f->oHost.cMessages.isEmpty());

    // A closed dialog no longer counts, even before it is deleted.
    Child<QPushButton>(pDialog, "cmdCancel")->click();
    // Lookup ignores the dialog as soon as it closes, even though its deletion is still pending.
    QVERIFY(!FindActivationDialog(sWeather));
}

void tst_PluginDialogs::activationDialogControls()
{
    // An empty callback is enough because OK is never pressed. The dialog lives on the stack, so
    // delete-on-close is switched off.
    frmActivatePlugin oDialog(frmActivatePlugin::ActivateFunction{});
    oDialog.setAttribute(Qt::WA_DeleteOnClose, false);
    QCheckBox* pCopy = Child<QCheckBox>(&oDialog, "chkCreateAsCopy");

    // A duplicate is always a copy.
    oDialog.SetDuplicate(true);
    // A duplicate ticks and locks the box; clearing it both unticks and unlocks, so no earlier
    // choice is kept.
    QVERIFY(pCopy->isChecked() && !pCopy->isEnabled());
    oDialog.SetDuplicate(false);
    QVERIFY(!pCopy->isChecked() && pCopy->isEnabled());

    // An address too long for the dialog is cut and ends in "...".
    const QString sLong = QStringLiteral("http://127.0.0.1:9/") + QString(300, u'w');
    oDialog.SetStatusBarText(sLong);
    const QLabel* pStatus = Child<QLabel>(&oDialog, "lblStatus");
    const QString sShown = pStatus->text();
    QVERIFY2(sShown.endsWith(QStringLiteral("...")) && sLong.startsWith(sShown.chopped(3)),
             qPrintable(sShown));
    // The shown text plus a margin of 120 twips must fit within the dialog's width in twips.
    QVERIFY(TextWidthTwips(pStatus->font(), sShown) + 120 <= PixelsToTwipsX(oDialog.width()));
    // One more character would not have fitted.
    const QString sLonger = sLong.left(sShown.size() - 2) + QStringLiteral("...");
    QVERIFY(TextWidthTwips(pStatus->font(), sLonger) + 120 > PixelsToTwipsX(oDialog.width()));

    // However little room there is, the shortening ends.
    const auto never = [](const QString&) { return false; };
    // A fit test that never passes shrinks text longer than "..." down to just "...", while
    // shorter text comes back unchanged.
    QCOMPARE(ShortenText(QStringLiteral("abcdefgh"), never), QStringLiteral("..."));
    QCOMPARE(ShortenText(QStringLiteral("ab"), never), QStringLiteral("ab"));
}

void tst_PluginDialogs::activateNowPassesWhatWasChosen_data()
{
    // Each row is one way of leaving the dialog, and only "ok" may call the callback.
    QTest::addColumn<QString>("how");
    QTest::newRow("activate now") << QStringLiteral("ok");
    QTest::newRow("cancel") << QStringLiteral("cancel");
    QTest::newRow("escape") << QStringLiteral("escape");
}

void tst_PluginDialogs::activateNowPassesWhatWasChosen()
{
    QFETCH(QString, how);
    ActivateCall oCall;
    // The dialog deletes itself once it closes, and the QPointer lets the test see it become null.
    QPointer<frmActivatePlugin> pDialog = new frmActivatePlugin(
        [&oCall](const QString& sFilename, bool bSticky, bool bCopy, const QString& sCopyName, bool bImport) {
            oCall = {true, sFilename, bSticky, bCopy, sCopyName, bImport};
        });
    pDialog->SetFilename(QStringLiteral("/plugins/Weather.orv"));
    // These values are set before showing; the clicks below then turn sticky on and tick the copy
    // box, so both results differ from the set values.
    pDialog->SetImport(true);
    pDialog->SetSticky(false);
    pDialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(pDialog));

    Child<QCheckBox>(pDialog, "chkStickyUpdates")->click();
    Child<QCheckBox>(pDialog, "chkCreateAsCopy")->click();
    QLineEdit* pCopyName = Child<QLineEdit>(pDialog, "txtCopyName");
    pCopyName->setFocus();
    // The typed text follows the proposed "Copy 1", because the cursor starts at its end, giving
    // "Copy 1 at home".
    QTest::keyClicks(pCopyName, QStringLiteral(" at home"));

    if (how == u"ok")
        QTest::mouseClick(Child<QPushButton>(pDialog, "cmdOk"), Qt::LeftButton);
    else if (how == u"cancel")
        QTest::mouseClick(Child<QPushButton>(pDialog, "cmdCancel"), Qt::LeftButton);
    else
        QTest::keyClick(pDialog, Qt::Key_Escape);
    DeleteClosedWindows();
    QVERIFY(pDialog.isNull());

    // Cancel and Escape must not call the callback at all, not even with empty values.
    QCOMPARE(oCall.bCalled, how == u"ok");
    if (oCall.bCalled) {
        QCOMPARE(oCall.sFilename, QStringLiteral("/plugins/Weather.orv"));
        QVERIFY(oCall.bSticky);
        QVERIFY(oCall.bCopy);
        QCOMPARE(oCall.sCopyName, QStringLiteral("Copy 1 at home"));
        QVERIFY(oCall.bImport);
    }
}

void tst_PluginDialogs::activateNowActivatesThePlugin()
{
    const QString sSource =
        WritePluginFile(NotActiveFolder(), QStringLiteral("Weather.orv"), QStringLiteral("Weather"));
    f->oLibrary.LoadAllPlugins();
    frmActivatePlugin* pDialog = OpenActivatePluginDialog(f->oLibrary, sSource, false, false);
    QVERIFY(pDialog);
    // OK activates the plugin at once: the file moves from the non-active folder to the active
    // one, and its node moves to the active branch.
    QTest::mouseClick(Child<QPushButton>(pDialog, "cmdOk"), Qt::LeftButton);

    QCOMPARE(FilesIn(ActiveFolder()), QStringList{QStringLiteral("Weather.orv")});
    QVERIFY(!QFileInfo::exists(sSource));
    QCOMPARE(f->oLibrary.ActivePlugins.size(), size_t(1));
    QCOMPARE(f->oTree.NodeKeys(PluginTreeView::Branch::Active),
             QStringList{ActiveNodeKey(f->oLibrary.ActivePlugins[0]->iPluginID)});
    QVERIFY(f->oTree.NodeKeys(PluginTreeView::Branch::NotActive).isEmpty());
    QCOMPARE(OpenDialogs<frmActivatePlugin>(), 0);

    // A plugin that cannot be activated gets no dialog, only its reason.
    const QString sNewer = WritePluginFile(NotActiveFolder(), QStringLiteral("Newer.orv"),
                                           QStringLiteral("Newer"), QStringLiteral("<version>2</version>"));
    // A file that cannot be activated opens no dialog, and exactly one message goes to the host.
    QVERIFY(!OpenActivatePluginDialog(f->oLibrary, sNewer, false, false));
    QCOMPARE(f->oHost.cMessages.size(), 1);
    QCOMPARE(OpenDialogs<frmActivatePlugin>(), 0);
}

void tst_PluginDialogs::renameDialogOnePerPlugin()
{
    // A copy name of 200 characters makes the title too long for the label, so it has to be
    // shortened.
    const QString sLongName = QString(200, u'x');
    WritePluginFile(ActiveFolder(), QStringLiteral("a.orv"), QStringLiteral("Weather"),
                    u"<copyName>" + sLongName + u"</copyName>");
    WritePluginFile(ActiveFolder(), QStringLiteral("b.orv"), QStringLiteral("News"),
                    QStringLiteral("<copyName>Home</copyName>"));
    f->oLibrary.LoadAllPlugins();
    // Taking plugins by position assumes that a.orv loads before b.orv.
    clsPlugin& oWeather = *f->oLibrary.ActivePlugins.at(0);
    clsPlugin& oNews = *f->oLibrary.ActivePlugins.at(1);

    frmRenameCopy* pDialog = OpenRenameCopyDialog(f->oLibrary, oWeather);
    QVERIFY(QTest::qWaitForWindowExposed(pDialog));
    // Opening for the same plugin again returns the open dialog, while a second plugin gets a
    // dialog of its own.
    QCOMPARE(OpenRenameCopyDialog(f->oLibrary, oWeather), pDialog);
    QCOMPARE(FindRenameDialog(oWeather.iPluginID), pDialog);
    frmRenameCopy* pNews = OpenRenameCopyDialog(f->oLibrary, oNews);
    QVERIFY(pNews != pDialog);
    QCOMPARE(OpenDialogs<frmRenameCopy>(), 2);
    QCOMPARE(pNews->iPluginID, oNews.iPluginID);
    SaveScreenshot(pNews, QStringLiteral("frmRenameCopy"));

    // The long title is cut to the label, in the text box's font.
    const QLabel* pTitle = Child<QLabel>(pDialog, "lblOutPlugin");
    const QLineEdit* pCopyName = Child<QLineEdit>(pDialog, "txtCopyName");
    QVERIFY2(pTitle->text().endsWith(QStringLiteral("...")) &&
                 oWeather.GetTitle().startsWith(pTitle->text().chopped(3)),
             qPrintable(pTitle->text()));
    // The cut title is measured in the text box's font, not the label's, and must fit the label's
    // width.
    QVERIFY(TextWidthTwips(pCopyName->font(), pTitle->text()) <= PixelsToTwipsX(pTitle->width()));
    // The text box holds the full copy name, even though the title is cut, with the cursor at its
    // end.
    QCOMPARE(pCopyName->text(), sLongName);
    QCOMPARE(pCopyName->cursorPosition(), int(sLongName.size()));
    // A short copy name appears in brackets after the title, uncut.
    QCOMPARE(Child<QLabel>(pNews, "lblOutPlugin")->text(), QStringLiteral("Acme - News (Home)"));
}

void tst_PluginDialogs::renameOkRenamesAndRetitles()
{
    const QString sPath =
        WritePluginFile(ActiveFolder(), QStringLiteral("Weather.orv"), QStringLiteral("Weather"),
                        QStringLiteral("<copyName>Copy 1</copyName>"));
    WritePluginFile(ActiveFolder(), QStringLiteral("Mail.orv"), QStringLiteral("Mail"));
    f->oLibrary.LoadAllPlugins();
    // Index 1 assumes that Mail loads before Weather.
    clsPlugin& oWeather = *f->oLibrary.ActivePlugins.at(1);
    const QString sKey = ActiveNodeKey(oWeather.iPluginID);

    QPointer<frmRenameCopy> pDialog = OpenRenameCopyDialog(f->oLibrary, oWeather);
    QLineEdit* pCopyName = Child<QLineEdit>(pDialog, "txtCopyName");
    pCopyName->setFocus();
    // Selecting everything first makes the typed text replace "Copy 1" instead of extending it.
    pCopyName->selectAll();
    QTest::keyClicks(pCopyName, QStringLiteral("Abroad"));
    QTest::mouseClick(Child<QPushButton>(pDialog, "cmdOk"), Qt::LeftButton);
    DeleteClosedWindows();
    QVERIFY(pDialog.isNull());

    // OK writes the new copy name into the plugin file, and the observer then retitles the tree
    // node.
    QCOMPARE(ValueInFile(sPath, PluginPaths::kCopyName), QStringLiteral("Abroad"));
    QCOMPARE(f->oTree.FindNode(sKey)->text(0), QStringLiteral("Acme - Weather (Abroad)"));
    // "Weather (Abroad)" still sorts after "Mail".
    QCOMPARE(f->oTree.NodeKeys(PluginTreeView::Branch::Active).last(), sKey);

    // Cancel changes nothing.
    pDialog = OpenRenameCopyDialog(f->oLibrary, oWeather);
    QTest::keyClicks(Child<QLineEdit>(pDialog, "txtCopyName"), QStringLiteral("Later"));
    QTest::mouseClick(Child<QPushButton>(pDialog, "cmdCancel"), Qt::LeftButton);
    DeleteClosedWindows();
    QVERIFY(pDialog.isNull());
    // Cancelling after typing leaves the copy name that the earlier OK wrote.
    QCOMPARE(ValueInFile(sPath, PluginPaths::kCopyName), QStringLiteral("Abroad"));
}

void tst_PluginDialogs::renameAfterDeactivationChangesNothing()
{
    WritePluginFile(ActiveFolder(), QStringLiteral("Weather.orv"), QStringLiteral("Weather"),
                    QStringLiteral("<copyName>Copy 1</copyName>"));
    f->oLibrary.LoadAllPlugins();
    clsPlugin& oWeather = *f->oLibrary.ActivePlugins.at(0);
    QPointer<frmRenameCopy> pDialog = OpenRenameCopyDialog(f->oLibrary, oWeather);

    // Deactivating moves the file and returns its new path while the rename dialog is still open
    // for the plugin.
    const QString sMoved = f->oLibrary.DeactivatePlugin(oWeather.iPluginID);
    QVERIFY(!sMoved.isEmpty());
    QTest::keyClicks(Child<QLineEdit>(pDialog, "txtCopyName"), QStringLiteral(" renamed"));
    // OK still closes the dialog, but the plugin is no longer active, so the moved file keeps its
    // old copy name and nothing is written to the active folder.
    QTest::mouseClick(Child<QPushButton>(pDialog, "cmdOk"), Qt::LeftButton);
    DeleteClosedWindows();

    QVERIFY(pDialog.isNull());
    QCOMPARE(ValueInFile(sMoved, PluginPaths::kCopyName), QStringLiteral("Copy 1"));
    QVERIFY(FilesIn(ActiveFolder()).isEmpty());
}

// QTEST_MAIN creates a full QApplication, which the widgets and dialogs need.
QTEST_MAIN(tst_PluginDialogs)
#include "tst_PluginDialogs.moc"
