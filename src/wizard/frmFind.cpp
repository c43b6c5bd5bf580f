#include "frmFind.h"

#include "MarkerSearch.h"
#include "PageTextBox.h"
#include "ScreenTwips.h"
#include "modUtilitiesUi.h"
#include "modXPTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kClientWidth = 5400;
constexpr int kClientHeight = 1080;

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
