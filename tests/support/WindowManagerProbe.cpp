/*
 * Reads window properties by running xprop on the window's X id. A window manager counts as
 * present once _NET_WM_ALLOWED_ACTIONS appears on a window, polled every 100 ms for up to 20 s.
 * StartWindowManager launches openbox and succeeds only when that wait does.
 */
#include "WindowManagerProbe.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

QString WindowProperty(const QWidget* pWindow, const char* sProperty)
{
    const QString sXprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    if (sXprop.isEmpty())
        return {};
    QProcess oXprop;
    oXprop.start(sXprop,
                 {QStringLiteral("-id"), QString::number(pWindow->winId()), QString::fromLatin1(sProperty)});
    // Waits up to 10 s; whatever xprop printed by then is returned trimmed.
    oXprop.waitForFinished(10000);
    return QString::fromLocal8Bit(oXprop.readAllStandardOutput()).trimmed();
}

QString WaitForAllowedActions(const QWidget* pWindow)
{
    QElapsedTimer oClock;
    oClock.start();
    do {
        const QString sAllowed = WindowProperty(pWindow, "_NET_WM_ALLOWED_ACTIONS");
        if (sAllowed.contains(u"_NET_WM_ACTION"))
            return sAllowed;
        QTest::qWait(100);
    } while (oClock.elapsed() < 20000);
    return {};
}

bool StartWindowManager(QProcess& oProcess, const QWidget* pProbe)
{
    const QString sOpenbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (sOpenbox.isEmpty())
        return false;
    oProcess.start(sOpenbox, {});
    if (oProcess.waitForStarted() && !WaitForAllowedActions(pProbe).isEmpty())
        return true;
    qWarning("openbox did not take the windows in: %s",
             oProcess.readAllStandardError().left(400).constData());
    // Killed and waited for, so that no openbox process is left running after a failed start.
    oProcess.kill();
    oProcess.waitForFinished(5000);
    return false;
}
