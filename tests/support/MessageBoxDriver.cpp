/*
 * Two 10 ms timers poll for a visible modal message box: the main one all the time, and the nested
 * one only while the callback runs, because the main timer cannot fire inside its own handler.
 * Each box still open after the callback is recorded and counted, then answered by clicking the
 * chosen button. If the box stays open after that, it is rejected.
 */
#include "MessageBoxDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

MessageBoxDriver::MessageBoxDriver(QMessageBox::StandardButton answer, std::function<void()> fnWhileOpen)
    : m_answer(answer), m_fnWhileOpen(std::move(fnWhileOpen))
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Poll(); });
    m_timer.start();
    m_nestedTimer.setInterval(10);
    QObject::connect(&m_nestedTimer, &QTimer::timeout, &m_nestedTimer, [this] { Poll(); });
}

void MessageBoxDriver::Poll()
{
    // The pointer is guarded because the callback may delete the box along with its parent; the
    // check after the callback then ends the poll.
    QPointer<QMessageBox> pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!pBox || !pBox->isVisible())
        return;
    if (m_fnWhileOpen && !m_bInWhileOpen) {
        m_bInWhileOpen = true;
        m_nestedTimer.start();
        m_fnWhileOpen();
        m_nestedTimer.stop();
        m_bInWhileOpen = false;
        if (!pBox || !pBox->isVisible())
            return;
    }
    m_seen.bSeen = true;
    m_seen.sObjectName = pBox->objectName();
    m_seen.sTitle = pBox->windowTitle();
    m_seen.sText = pBox->text();
    m_seen.icon = pBox->icon();
    m_seen.buttons = pBox->standardButtons();
    m_seen.defaultButton = pBox->standardButton(pBox->defaultButton());
    ++m_iAnswered;
    m_cTexts << m_seen.sText;

    if (QAbstractButton* pButton = pBox->button(m_answer))
        QTest::mouseClick(pButton, Qt::LeftButton);
    if (pBox->isVisible())
        pBox->reject();
}
