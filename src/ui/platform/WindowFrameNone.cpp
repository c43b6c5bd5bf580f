#include "WindowFrame.h"

// A desktop without Motif hints: the window flags say it all.
void KeepFixedFrame(QWidget*, bool, bool)
{}

void KeepResizableFrame(QWidget*, bool, bool)
{}
