#pragma once

// What the wizard tests share: a wizard over the real plugin library of the
// test's private base folder, and ways to reach its parts by name, fill it
// and read what it saved.

#include "LibraryFixture.h"
#include "LibraryWizardHost.h"
#include "PopupPlacement.h"
#include "frmWizard.h"
#include "modIdle.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

struct WizardFixture {
    LibraryFixture oLibrary;
    PopupPlacement oPopups;
    LibraryWizardHost oHost{oLibrary.oLibrary, oPopups, nullptr};
};

template <class T> T* Part(const QWidget* pWindow, const char* sName)
{
    return pWindow ? pWindow->findChild<T*>(QString::fromLatin1(sName)) : nullptr;
}

// Makes the window the active one, as a click on it would: focus changes
// (and what happens on leaving a box) need an active window.
void MakeActive(QWidget* pWindow);
// Types into a box of the wizard as a user would (the old text replaced).
void TypeInto(QWidget* pWindow, const char* sBox, const QString& sText);
void Click(QWidget* pWindow, const char* sPart);
// Goes to the last step, sets "&Activate this plugin now" and clicks "&Finish".
void Finish(frmWizard* pWizard, bool bActivateNow = false);
// "Load existing plugin" with the file dialog answered by sPath.
void LoadExisting(frmWizard* pWizard, const QString& sPath);

// The document inside a stored plugin file, as bytes.
QByteArray StoredDocument(const QString& sPath);
// "" when both documents are the same bytes, else the first line that differs.
QString FirstDifference(const QByteArray& actual, const QByteArray& expected);
// The plugin files of the non-active folder.
QStringList NotActiveFiles();
// A checked-in expected document.
QByteArray Golden(const QString& sName);
// The expected document as a stored plugin file in the temporary folder.
QString WriteGoldenCopy(const QString& sName);

// The item editor: opened with the wizard's New (or Edit on the selected
// item) button, its page downloaded.
class frmWizardAdvancedAlerts;
class PageTextBox;
frmWizardAdvancedAlerts* OpenItemEditor(frmWizard* pWizard, const char* sButton = "cmdNew");
// The page box of the editor's step (1 to 3).
PageTextBox* StepBox(QWidget* pEditor, int iStep);
// Selects iLength characters of the box's text from iStart with the keys a
// user would press (the caret moved right, then Shift+Right), positions
// counted in the text as the page has it.
void SelectByKeys(PageTextBox* pBox, qsizetype iStart, qsizetype iLength);
// Selects the iOccurrence-th appearance of sText (counted from the start,
// each one character after the last) by dragging the mouse over it.
void SelectByMouse(PageTextBox* pBox, const QString& sText, int iOccurrence = 1);

// An idle source for a main window in tests: the desktop cannot tell.
class UnknownIdle : public IdleSource {
public:
    qint64 MillisecondsSinceLastInput() const override { return -1; }
};
// The open popups whose first item shows this text.
class frmOrvane;
QList<frmOrvane*> PopupsShowing(const QString& sValue);

// Lets windows that were closed go away.
void LetClosedWindowsGo();
// Closes every window that is still open, and lets them go.
void CloseEveryWindow();
// The visible top-level window of this class, or null.
QWidget* VisibleWindow(const char* sClassName);
