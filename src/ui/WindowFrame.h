#pragma once

// The frame of a fixed window: a title bar with only the boxes the window is
// meant to have. Qt's window flags already ask for that, but on X they can
// neither say "a title bar and no box at all" nor leave out resizing; the
// window manager is told in the Motif hints it reads, each time the window
// is shown. Elsewhere the window flags are all there is.

class QWidget;

void KeepFixedFrame(QWidget* pWindow, bool bMinimizeBox, bool bCloseBox);

// The same for a window the user may resize but not maximise (a window laid
// out for one size that only grows to show more).
void KeepResizableFrame(QWidget* pWindow, bool bMinimizeBox, bool bCloseBox);
