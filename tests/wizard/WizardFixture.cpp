#include "WizardFixture.h"

#include "FileDialogDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

void MakeActive(QWidget* pWindow)
{
    QApplication::setActiveWindow(pWindow);
    pWindow->activateWindow();
    QTRY_VERIFY(pWindow->isActiveWindow());
}

void TypeInto(QWidget* pWindow, const char* sBox, const QString& sText)
{
    auto* pBox = Part<QLineEdit>(pWindow, sBox);
    QVERIFY2(pBox, sBox);
    pBox->setFocus(Qt::OtherFocusReason);
    pBox->selectAll();
    QTest::keyClick(pBox, Qt::Key_Delete);
    // Keys for ASCII; the rest arrives as an input method commits it.
    for (const QChar ch : sText) {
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
    QVERIFY2(pPart && pPart->isVisible() && pPart->isEnabled(), sPart);
    QTest::mouseClick(pPart, Qt::LeftButton, {}, pPart->rect().center());
}

void Finish(frmWizard* pWizard, bool bActivateNow)
{
    pWizard->ShowStep(frmWizard::kStepCount);
    Part<QCheckBox>(pWizard, "chkActivateNow")->setChecked(bActivateNow);
    Click(pWizard, "cmdNext");
}

void LoadExisting(frmWizard* pWizard, const QString& sPath)
{
    pWizard->ShowStep(1);
    FileDialogDriver oDriver(sPath);
    Click(pWizard, "lblLoadExisting");
    QVERIFY(oDriver.bSeen);
    QCOMPARE(oDriver.sTitle, QStringLiteral("Load existing plugin"));
}

QByteArray StoredDocument(const QString& sPath)
{
    QFile oFile(sPath);
    if (!oFile.open(QIODevice::ReadOnly))
        return {};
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
    return oFile.open(QIODevice::ReadOnly) ? oFile.readAll() : QByteArray();
}

QString WriteGoldenCopy(const QString& sName)
{
    // Stored as the wizard stores its plugins, so that loading reads it as it is.
    const QString sPath = QDir::temp().filePath(sName);
    QString sText = QString::fromUtf8(Golden(sName));
    MakeUnusable(sText);
    return WriteTextFile(sPath, sText) ? sPath : QString();
}

void LetClosedWindowsGo()
{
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
        if (pWindow->isVisible() && pWindow->inherits(sClassName))
            return pWindow;
    }
    return nullptr;
}
