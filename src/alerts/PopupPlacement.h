#pragma once

// Where popups go: one stack above the tray, and the popups that wait until
// the screen is free again. Positions in twips. The alert presenter keeps the
// program's one placement; every alert window is made with it and places
// itself through it.
//
// A popup never covers an open menu (the tray's, a plugin's in the tree): it
// would hide the menu's items and take the clicks meant for them. While one
// is open new popups wait, and they come when it closes.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>

class QMenu;
class frmOrvane;

class PopupPlacement {
public:
    // The stack starts at the bottom of the work area.
    PopupPlacement();
    // Its windows that are shown or waiting go with it.
    ~PopupPlacement();
    PopupPlacement(const PopupPlacement&) = delete;
    PopupPlacement& operator=(const PopupPlacement&) = delete;

    // Popups placed and not yet closed.
    int DisplayedPopups() const { return iDisplayedPopups; }
    // The lowest y the next popup may occupy.
    int StackBottom() const { return lStackBottom; }
    void SetStackBottom(int lTop) { lStackBottom = lTop; }
    int WorkAreaRight() const { return lWorkAreaRight; }
    int QueuedPopups() const { return int(cPendingPopups.size()); }

    // The stack starts again at the bottom of the work area, or above the
    // tray icon where the icon lies in the lower part of the work area (a
    // tray that reserves no strip of the screen).
    void ResetStackBottom();
    // Where the tray icon is on the screen, in pixels (empty when unknown).
    void SetTrayIconArea(std::function<QRect()> fnArea) { fnTrayIconArea = std::move(fnArea); }
    void UpdateWorkAreaRight();

    void PopupPlaced() { ++iDisplayedPopups; }
    // A placed popup went away; when it was the last one the stack starts
    // again at the bottom and the waiting popups are shown.
    void PopupClosed();
    void QueuePopup(frmOrvane* pPopup);
    void ShowQueuedPopups();

    // The menu that is open now and that a new popup must not cover, or null.
    // Menus drawn by the program are seen without being named; a menu that
    // another program draws for us (the tray's, under a StatusNotifierItem
    // host) is known only by its signals and is named with WatchMenu.
    QMenu* OpenMenu() const;
    void WatchMenu(QMenu& oMenu);
    // pPopup waits until pMenu has closed.
    void QueueBehindMenu(frmOrvane* pPopup, QMenu* pMenu);

    // At exit: every alert window placed here that belongs to itself (shown
    // or waiting) goes, and the stack starts again.
    void CloseAll();

private:
    void MenuClosed();

    int iDisplayedPopups = 0;
    int lStackBottom = 0;
    int lWorkAreaRight = 0;
    QList<QPointer<frmOrvane>> cPendingPopups;
    std::function<QRect()> fnTrayIconArea;
    bool bMenuClosing = false;
    QList<QPointer<QMenu>> cWatchedMenus;
    QList<QPointer<QMenu>> cOpenWatchedMenus;
    // The connections to the menus end with the placement.
    QObject oMenuSignals;
};
