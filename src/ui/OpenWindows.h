#pragma once

// Windows the program keeps one of (the options, the about box, the wizard,
// an activation dialog for each file): asked for again, the open one comes to
// the front with what the user typed; only when there is none is a new one
// made. A window that was closed lingers hidden until it is deleted, so only
// windows that are not hidden count as open.

#include <QApplication>
#include <QWidget>

// Shown again when it was minimised, raised above the others and given the focus.
void BringToFront(QWidget* pWindow);

// The first open top-level window of type W for which fnFits says yes.
template <class W, class Fits> W* FindOpenWindow(Fits fnFits)
{
    const auto cWindows = QApplication::topLevelWidgets();
    for (QWidget* pWindow : cWindows) {
        auto* pFound = qobject_cast<W*>(pWindow);
        if (pFound && !pFound->isHidden() && fnFits(*pFound))
            return pFound;
    }
    return nullptr;
}

template <class W> W* FindOpenWindow()
{
    return FindOpenWindow<W>([](const W&) { return true; });
}

// The same among the windows that belong to pOwner itself.
template <class W> W* FindOpenChildWindow(const QObject* pOwner)
{
    const auto cChildren = pOwner->findChildren<W*>(QString(), Qt::FindDirectChildrenOnly);
    for (W* pChild : cChildren) {
        if (!pChild->isHidden())
            return pChild;
    }
    return nullptr;
}

// pOpen brought to the front when there is one, else what fnCreate makes
// (which may be nothing).
template <class W, class Create> W* RaiseOrCreate(W* pOpen, Create fnCreate)
{
    if (pOpen) {
        BringToFront(pOpen);
        return pOpen;
    }
    return fnCreate();
}
