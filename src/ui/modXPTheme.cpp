/*
 * Styling helpers for the program's windows. They test whether the current Qt style draws
 * natively, put a flat button style sheet on otherwise, and set a white palette. They also centre
 * windows and paint a footer gradient, each acting only on the widget it is given.
 */
#include "modXPTheme.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

bool ThemesActive()
{
    const QStyle* pStyle = QApplication::style();
    if (!pStyle)
        return false;
    // Only Qt's Fusion and Windows styles count as plain; any other name, known or not, is taken
    // as themed.
    const QString sName = pStyle->name().toLower();
    return sName != u"fusion" && sName != u"windows";
}

void ApplyButtonTheme(QWidget* pWindow)
{
    if (!pWindow)
        return;
    const bool bThemed = ThemesActive();
    // The search is recursive, so buttons in nested frames are styled too; buttons made after this
    // call are not.
    const auto cButtons = pWindow->findChildren<QPushButton*>();
    for (QPushButton* pButton : cButtons) {
        if (bThemed) {
            // An empty sheet hands drawing back to the style, so a second call after a style
            // change undoes the flat look.
            pButton->setStyleSheet({});
            continue;
        }
        pButton->setStyleSheet(QStringLiteral(
            "QPushButton { background: rgb(239, 239, 239); border: 1px solid rgb(160, 160, 160);"
            " padding: 2px 10px; }"
            "QPushButton:default { border: 1px solid rgb(90, 90, 90); }"
            "QPushButton:hover { background: rgb(229, 241, 251); border-color: rgb(0, 120, 215); }"
            "QPushButton:pressed { background: rgb(204, 228, 247); }"
            "QPushButton:disabled { color: rgb(160, 160, 160); border-color: rgb(204, 204, 204); }"
            "QPushButton:focus { border-color: rgb(0, 120, 215); }"));
    }
}

void UseWhiteBackground(QWidget* pWindow)
{
    // Without this the Window colour set below is never painted behind the widget.
    pWindow->setAutoFillBackground(true);
    QPalette oPalette = pWindow->palette();
    oPalette.setColor(QPalette::Window, Qt::white);
    // Only the enabled colours: a box that is switched off keeps the grey of
    // a disabled control, or it could not be told from one that takes text.
    for (const QPalette::ColorGroup eGroup : {QPalette::Active, QPalette::Inactive}) {
        oPalette.setColor(eGroup, QPalette::Base, Qt::white);
        oPalette.setColor(eGroup, QPalette::WindowText, Qt::black);
        oPalette.setColor(eGroup, QPalette::Text, Qt::black);
    }
    oPalette.setColor(QPalette::Disabled, QPalette::Base, QColor(236, 236, 236));
    oPalette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(140, 140, 140));
    oPalette.setColor(QPalette::Disabled, QPalette::Text, QColor(140, 140, 140));
    pWindow->setPalette(oPalette);
}

void CentreOnScreen(QWidget* pWindow)
{
    // The widget's own screen, else the primary one; with neither, the window stays where it is.
    if (const QScreen* pScreen = pWindow->screen() ? pWindow->screen() : QGuiApplication::primaryScreen())
        pWindow->move(pScreen->geometry().center() - pWindow->rect().center());
}

void CentreOnOwner(QWidget* pDialog)
{
    const QWidget* pOwner = pDialog->parentWidget();
    QRect oArea;
    if (pOwner && pOwner->isVisible())
        oArea = pOwner->window()->frameGeometry();
    else if (const QScreen* pScreen = pDialog->screen())
        oArea = pScreen->availableGeometry();
    // With no visible owner and no screen the rect stays invalid, and the dialog is not moved.
    if (oArea.isValid())
        pDialog->move(oArea.center() - QPoint(pDialog->width() / 2, pDialog->height() / 2));
}

void PaintFootGradient(QWidget* pWindow, int iTopPixels)
{
    QPainter painter(pWindow);
    QLinearGradient gradient(0, iTopPixels, 0, pWindow->height());
    gradient.setColorAt(0.0, Qt::white);
    gradient.setColorAt(1.0, QColor(206, 216, 232));
    // With a height of 300 and iTopPixels 240 this fills a 60-pixel strip, white at 240 to pale
    // blue at 300; a top at or below the height gives an empty rect and paints nothing.
    painter.fillRect(QRect(0, iTopPixels, pWindow->width(), pWindow->height() - iTopPixels), gradient);
}
