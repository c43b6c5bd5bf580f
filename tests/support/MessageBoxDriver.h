#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

// Answers the next modal message box with the given button and records what
// it showed. A box without that button is rejected, so a fault never hangs
// the test in a modal loop.
class MessageBoxDriver {
public:
    struct Seen {
        bool bSeen = false;
        QString sObjectName;
        QString sTitle;
        QString sText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    // fnWhileOpen runs once for each box before it is answered, while the
    // box's own event loop waits for the user: what happens meanwhile in the
    // program (a timer tick, a command). A box that opens inside it is
    // answered at once.
    explicit MessageBoxDriver(QMessageBox::StandardButton answer, std::function<void()> fnWhileOpen = {});

    const Seen& seen() const { return m_seen; }
    // How many boxes were answered so far; the driver keeps answering.
    int answered() const { return m_iAnswered; }
    // The text of every box answered so far, in order.
    const QStringList& texts() const { return m_cTexts; }

private:
    void Poll();

    QTimer m_timer;
    // A timer does not fire again while its own handler runs: the boxes
    // that open while fnWhileOpen runs are answered by a second one.
    QTimer m_nestedTimer;
    QMessageBox::StandardButton m_answer;
    Seen m_seen;
    int m_iAnswered = 0;
    QStringList m_cTexts;
    std::function<void()> m_fnWhileOpen;
    bool m_bInWhileOpen = false;
};
