#pragma once

// Where popups go: one stack above the tray, and the popups that wait until
// the screen is free again. Positions in twips. The alert presenter keeps the
// program's one placement; every alert window is made with it and places
// itself through it.

#include <QList>
#include <QPointer>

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

    // The stack starts again at the bottom of the work area.
    void ResetStackBottom();
    void UpdateWorkAreaRight();

    void PopupPlaced() { ++iDisplayedPopups; }
    // A placed popup went away; when it was the last one the stack starts
    // again at the bottom and the waiting popups are shown.
    void PopupClosed();
    void QueuePopup(frmOrvane* pPopup);
    void ShowQueuedPopups();

    // At exit: every alert window placed here that belongs to itself (shown
    // or waiting) goes, and the stack starts again.
    void CloseAll();

private:
    int iDisplayedPopups = 0;
    int lStackBottom = 0;
    int lWorkAreaRight = 0;
    QList<QPointer<frmOrvane>> cPendingPopups;
};
