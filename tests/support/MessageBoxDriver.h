#pragma once

#include <QMessageBox>
#include <QString>
#include <QTimer>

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

    explicit MessageBoxDriver(QMessageBox::StandardButton answer);

    const Seen& seen() const { return m_seen; }
    // How many boxes were answered so far; the driver keeps answering.
    int answered() const { return m_iAnswered; }

private:
    void Poll();

    QTimer m_timer;
    QMessageBox::StandardButton m_answer;
    Seen m_seen;
    int m_iAnswered = 0;
};
