#include "frmFind.h"

#include "MarkerSearch.h"
#include "PageTextBox.h"
#include "ScreenTwips.h"
#include "modUtilitiesUi.h"
#include "modXPTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>

namespace {

constexpr int kClientWidth = 5400;
constexpr int kClientHeight = 1080;
// The room kept between the dialog and the selection.
constexpr int kClearanceTwips = 120;

// Where the box's selection is on the screen: the part of its lines in
// sight, in global pixels; empty without a selection in sight.
QRect SelectionOnScreen(const PageTextBox& oBox)
{
    const QTextCursor oCursor = oBox.textCursor();
    if (!oCursor.hasSelection())
        return {};
    QTextCursor oStart(oCursor);
    oStart.setPosition(oCursor.selectionStart());
    QTextCursor oEnd(oCursor);
    oEnd.setPosition(oCursor.selectionEnd());
    const QRect oFirst = oBox.cursorRect(oStart);
    const QRect oLast = oBox.cursorRect(oEnd);
    QRect oSelection = oFirst.united(oLast);
    // Over more than one line it may reach across the whole box.
    if (oFirst.top() != oLast.top()) {
        oSelection.setLeft(0);
        oSelection.setRight(oBox.viewport()->width());
    }
    oSelection = oSelection.intersected(oBox.viewport()->rect());
    if (oSelection.isEmpty())
        return {};
    return QRect(oBox.viewport()->mapToGlobal(oSelection.topLeft()), oSelection.size());
}

} // namespace

frmFind::frmFind(QWidget* pOwner)
    : WizardDialog(pOwner,
                   Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint,
                   QStringLiteral("frmFind"), QStringLiteral("Find"), -1),
      txtFind(new QLineEdit(this)), cmdFindNext(new QPushButton(QStringLiteral("&Find Next"), this)),
      cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setModal(false);
    setFixedSize(TwipsToPixelsX(kClientWidth), TwipsToPixelsY(kClientHeight));

    auto* pLabel = new QLabel(QStringLiteral("Find what:"), this);
    pLabel->setObjectName(QStringLiteral("lblFind"));
    SetGeometryTwips(pLabel, 120, 180, 960, 255);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    SetGeometryTwips(txtFind, 1080, 135, 2880, 315);
    pLabel->setBuddy(txtFind);

    cmdFindNext->setObjectName(QStringLiteral("cmdFindNext"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    SetGeometryTwips(cmdFindNext, 4080, 120, 1200, 375);
    SetGeometryTwips(cmdCancel, 4080, 570, 1200, 375);
    cmdFindNext->setDefault(true);
    connect(cmdFindNext, &QPushButton::clicked, this, &frmFind::FindNext);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFind::reject);
    ApplyButtonTheme(this);
}

frmFind::~frmFind() = default;

void frmFind::Display(PageTextBox* pSource)
{
    txtSrc = pSource;
    if (!isVisible() && pSource) {
        // Beside the top right corner of the editor, where it covers little
        // of the page.
        const QRect oEditor = pSource->window()->frameGeometry();
        move(oEditor.right() - width() - TwipsToPixelsX(240), oEditor.top() + TwipsToPixelsY(900));
    }
    // Above every window, shown without taking the focus from the editor ...
    SetWindowTopMost(this, false);
    KeepClearOfSelection();
    // ... and then ready for the words to find.
    activateWindow();
    txtFind->setFocus(Qt::OtherFocusReason);
    txtFind->selectAll();
}

void frmFind::FindNext()
{
    PageTextBox* pBox = txtSrc.data();
    if (!pBox) {
        close();
        return;
    }
    // One character past the start of the selection, so that the current
    // match is passed over (and one at the very first character is never
    // found); at the end, the last character.
    const QString& sText = pBox->Text();
    const qsizetype iSelStart = pBox->SelStart();
    const qsizetype iFrom =
        iSelStart < sText.size() ? iSelStart + 1 : std::max<qsizetype>(sText.size() - 1, 0);
    const QString sWhat = txtFind->text();
    const qsizetype iFound = FindIgnoringCase(sText, sWhat, iFrom);
    if (iFound >= 0) {
        pBox->Select(iFound, sWhat.size());
        KeepClearOfSelection();
        pBox->window()->activateWindow();
        pBox->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QPointer<frmFind> pSelf(this);
    hide();
    // Without a parent: the box waits in an event loop of its own, and a
    // parent that closed meanwhile would take the box with it.
    ShowMessage(QStringLiteral("Finished searching HTML document."), nullptr);
    if (pSelf)
        close();
}

void frmFind::KeepClearOfSelection()
{
    const QRect oSelection = txtSrc ? SelectionOnScreen(*txtSrc) : QRect();
    const int iClearance = TwipsToPixelsY(kClearanceTwips);
    const QRect oFrame = frameGeometry();
    if (oSelection.isEmpty() || !oFrame.intersects(oSelection.adjusted(0, -iClearance, 0, iClearance)))
        return;
    // Below the selection where the screen has room, else above it; the
    // dialog keeps its left edge.
    const QScreen* pScreen = screen() ? screen() : txtSrc->screen();
    const QRect oScreen = pScreen ? pScreen->availableGeometry() : QRect();
    int iTop = oSelection.bottom() + 1 + iClearance;
    if (oScreen.isValid() && iTop + oFrame.height() > oScreen.bottom() + 1)
        iTop = oSelection.top() - iClearance - oFrame.height();
    move(x(), y() + iTop - oFrame.top());
}
