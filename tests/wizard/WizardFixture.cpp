/*
 * Drives the wizard and its item editor as a user would, and reads back what they store. Parts are
 * found by object name through Part. Typing, clicking and selecting go through QTest key and mouse
 * events, so each widget's own handlers run. A step is shown with ShowStep before its parts are
 * used, and a window is made active before focus changes are needed. Stored files are read with
 * MakeUsable and golden copies written with MakeUnusable, and FirstDifference names the first line
 * where two documents differ.
 */
#include "WizardFixture.h"

#include "FileDialogDriver.h"
#include "PageTextBox.h"
#include "PageTextMap.h"
#include "frmOrvane.h"
#include "frmWizardAdvancedAlerts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

void MakeActive(QWidget* pWindow)
{
    QApplication::setActiveWindow(pWindow);
    pWindow->activateWindow();
    // Activation can arrive after some events have been handled, so the check is retried rather
    // than made once.
    QTRY_VERIFY(pWindow->isActiveWindow());
}

void TypeInto(QWidget* pWindow, const char* sBox, const QString& sText)
{
    auto* pBox = Part<QLineEdit>(pWindow, sBox);
    QVERIFY2(pBox, sBox);
    pBox->setFocus(Qt::OtherFocusReason);
    // Selecting everything and pressing Delete replaces the old text, and the removal goes through
    // the box's key handling.
    pBox->selectAll();
    QTest::keyClick(pBox, Qt::Key_Delete);
    // Keys for ASCII; the rest arrives as an input method commits it.
    for (const QChar ch : sText) {
        // keyClick takes a char, so only code units below 0x80 are sent as keys. Iterating a
        // QString yields UTF-16 units, so a character outside the BMP is committed as two
        // surrogates, one event each.
        if (ch.unicode() < 0x80) {
            QTest::keyClick(pBox, char(ch.unicode()));
        } else {
            QInputMethodEvent oCommit;
            oCommit.setCommitString(ch);
            QCoreApplication::sendEvent(pBox, &oCommit);
        }
    }
}

void Click(QWidget* pWindow, const char* sPart)
{
    auto* pPart = Part<QWidget>(pWindow, sPart);
    // A click on a hidden or disabled part would do nothing, and the test would go on as if it had
    // worked.
    QVERIFY2(pPart && pPart->isVisible() && pPart->isEnabled(), sPart);
    QTest::mouseClick(pPart, Qt::LeftButton, {}, pPart->rect().center());
}

void Finish(frmWizard* pWizard, bool bActivateNow)
{
    pWizard->ShowStep(frmWizard::kStepCount);
    // The box is set rather than clicked, so its state is exactly bActivateNow whatever it was
    // before.
    Part<QCheckBox>(pWizard, "chkActivateNow")->setChecked(bActivateNow);
    Click(pWizard, "cmdNext");
}

void LoadExisting(frmWizard* pWizard, const QString& sPath)
{
    pWizard->ShowStep(1);
    // The driver exists before the click that opens the dialog. Afterwards, bSeen and sTitle show
    // that the dialog seen was the load dialog.
    FileDialogDriver oDriver(sPath);
    Click(pWizard, "lblLoadExisting");
    QVERIFY(oDriver.bSeen);
    QCOMPARE(oDriver.sTitle, QStringLiteral("Load existing plugin"));
}

QByteArray StoredDocument(const QString& sPath)
{
    QFile oFile(sPath);
    // An unreadable file gives an empty array.
    if (!oFile.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 turns each byte into one character before MakeUsable, and the result is returned as
    // UTF-8.
    QString sText = QString::fromLatin1(oFile.readAll());
    MakeUsable(sText);
    return sText.toUtf8();
}

QString FirstDifference(const QByteArray& actual, const QByteArray& expected)
{
    if (actual == expected)
        return {};
    const QList<QByteArray> cActual = actual.split('\n');
    const QList<QByteArray> cExpected = expected.split('\n');
    // The loop runs to the longer list, so an extra line is reported against "(none)".
    for (qsizetype i = 0; i < std::max(cActual.size(), cExpected.size()); ++i) {
        const QByteArray sActual = cActual.value(i, "(none)");
        const QByteArray sExpected = cExpected.value(i, "(none)");
        if (sActual != sExpected)
            return QStringLiteral("line %1:\n  actual:   %2\n  expected: %3")
                .arg(i + 1)
                .arg(QString::fromUtf8(sActual.toPercentEncoding(" <>/=\"&;:?![]'")),
                     QString::fromUtf8(sExpected.toPercentEncoding(" <>/=\"&;:?![]'")));
    }
    return QStringLiteral("same lines, different bytes");
}

QStringList NotActiveFiles()
{
    return FilesIn(NotActiveFolder());
}

QByteArray Golden(const QString& sName)
{
    QFile oFile(qEnvironmentVariable("ORVANE_SOURCE_DIR") + QStringLiteral("/tests/wizard/golden/") + sName);
    // An unreadable file gives an empty array.
    return oFile.open(QIODevice::ReadOnly) ? oFile.readAll() : QByteArray();
}

QString WriteGoldenCopy(const QString& sName)
{
    // Stored as the wizard stores its plugins, so that loading reads it as it is.
    const QString sPath = QDir::temp().filePath(sName);
    QString sText = QString::fromUtf8(Golden(sName));
    MakeUnusable(sText);
    // An empty path means the write failed.
    return WriteTextFile(sPath, sText) ? sPath : QString();
}

void LetClosedWindowsGo()
{
    // processEvents does not run deferred deletions, so they are sent first. A QPointer to a
    // deleted window then reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void CloseEveryWindow()
{
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        if (pWindow->isVisible())
            pWindow->close();
    }
    LetClosedWindowsGo();
}

QWidget* VisibleWindow(const char* sClassName)
{
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        // inherits also matches subclasses. The first visible match in topLevelWidgets order wins.
        if (pWindow->isVisible() && pWindow->inherits(sClassName))
            return pWindow;
    }
    return nullptr;
}

frmWizardAdvancedAlerts* OpenItemEditor(frmWizard* pWizard, const char* sButton)
{
    pWizard->ShowStep(5);
    auto* pButton = Part<QPushButton>(pWizard, sButton);
    // A missing or disabled button gives null rather than a click that would do nothing.
    if (!pButton || !pButton->isEnabled())
        return nullptr;
    QTest::mouseClick(pButton, Qt::LeftButton);
    auto* pEditor = qobject_cast<frmWizardAdvancedAlerts*>(VisibleWindow("frmWizardAdvancedAlerts"));
    if (!pEditor || !QTest::qWaitForWindowExposed(pEditor))
        return nullptr;
    // The download ends when the buttons come back.
    auto* pNext = Part<QPushButton>(pEditor, "cmdNext");
    // The wait lasts up to 35 seconds. A timeout gives null, which the caller's QVERIFY reports.
    if (!QTest::qWaitFor([&] { return pNext->isEnabled(); }, 35000))
        return nullptr;
    MakeActive(pEditor);
    return pEditor;
}

PageTextBox* StepBox(QWidget* pEditor, int iStep)
{
    static const char* const kNames[] = {"txtPage", "txtBefore", "txtAfter"};
    // The clamp keeps the index in range: 0 or less gives txtPage, and 4 or more gives txtAfter.
    return Part<PageTextBox>(pEditor, kNames[std::clamp(iStep, 1, 3) - 1]);
}

void SelectByKeys(PageTextBox* pBox, qsizetype iStart, qsizetype iLength)
{
    pBox->setFocus(Qt::OtherFocusReason);
    // Ctrl+Home puts the caret at position 0, so the presses count from the start.
    QTest::keyClick(pBox, Qt::Key_Home, Qt::ControlModifier);
    // Every press moves one place of the widget: a character, a character
    // outside the BMP, or a line break, CR LF included.
    for (int iGuard = 0; pBox->SelStart() < iStart && iGuard < 100000; ++iGuard)
        QTest::keyClick(pBox, Qt::Key_Right);
    // Shift+Right extends the selection until its end reaches iStart + iLength. Like the loop
    // above, it stops after 100000 presses, so a caret that no longer moves ends in a failed
    // comparison.
    for (int iGuard = 0; pBox->SelStart() + pBox->SelLength() < iStart + iLength && iGuard < 100000; ++iGuard)
        QTest::keyClick(pBox, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(pBox->SelStart(), iStart);
    QCOMPARE(pBox->SelLength(), iLength);
}

void SelectByMouse(PageTextBox* pBox, const QString& sText, int iOccurrence)
{
    qsizetype iStart = -1;
    // An iOccurrence below 1 leaves iStart at -1, and the check below fails.
    for (int n = 0; n < iOccurrence; ++n)
        iStart = pBox->Text().indexOf(sText, iStart + 1);
    QVERIFY2(iStart >= 0, qPrintable(sText));
    // Where the characters stand in the widget, found the widget's own way.
    const PageTextMap oMap(pBox->Text());
    QTextCursor oFrom(pBox->document());
    // Page positions become widget positions. In "a\r\nb" the b is at page position 3 but at
    // widget position 2.
    oFrom.setPosition(int(oMap.ToShown(iStart)));
    pBox->setTextCursor(oFrom);
    // The caret is scrolled into view first, so cursorRect gives a point inside the viewport.
    pBox->ensureCursorVisible();
    const QPoint oPress = pBox->cursorRect(oFrom).center();
    QTextCursor oTo(pBox->document());
    oTo.setPosition(int(oMap.ToShown(iStart + sText.size())));
    QPoint oRelease = pBox->cursorRect(oTo).center();
    QWidget* pViewport = pBox->viewport();
    QTest::mousePress(pViewport, Qt::LeftButton, {}, oPress);
    // Qt's mouseMove carries no button; a drag does.
    QMouseEvent oMove(QEvent::MouseMove, oRelease, pViewport->mapToGlobal(oRelease), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The move carries LeftButton among its held buttons, so the box takes it as a drag that
    // extends the selection.
    QCoreApplication::sendEvent(pViewport, &oMove);
    QTest::mouseRelease(pViewport, Qt::LeftButton, {}, oRelease);
    // The comparison is in page positions, so a selection over a CR LF counts both characters.
    QCOMPARE(pBox->SelStart(), iStart);
    QCOMPARE(pBox->SelLength(), sText.size());
}

QList<frmOrvane*> PopupsShowing(const QString& sValue)
{
    QList<frmOrvane*> cPopups;
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        auto* pPopup = qobject_cast<frmOrvane*>(pWindow);
        if (!pPopup || !pPopup->isVisible())
            continue;
        const QList<AlertItem> cItems = pPopup->Items();
        // Only the first item's text is compared, and a popup without items is skipped.
        if (!cItems.isEmpty() && cItems.first().sText == sValue)
            cPopups.append(pPopup);
    }
    return cPopups;
}
