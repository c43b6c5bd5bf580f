/*
 * Sets up the shared dialog base and the free functions that build its controls at twips positions
 * with fixed heights. The constructor makes the window delete itself on close without quitting the
 * application. reject is routed through close, so Escape, "&Cancel" and the title-bar button all
 * end in the same closeEvent. paintEvent draws the foot gradient wherever the virtual FootTop puts
 * it, and FocusSwitchOnDisabledClick attaches an event filter object that lives as long as its
 * box.
 */
#include "WizardDialog.h"

#include "ScreenTwips.h"
#include "modXPTheme.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// Twips: every box, button and check made by the helpers below takes these sizes.
constexpr int kBoxHeight = 315;
constexpr int kButtonWidth = 1095;
constexpr int kButtonHeight = 375;
constexpr int kCheckHeight = 270;

// Parented to the box it watches, so the box's destruction also removes the filter.
class DisabledClickGuard : public QObject {
public:
    DisabledClickGuard(QWidget* pBox, QWidget* pSwitch) : QObject(pBox), pSwitch(pSwitch)
    {
        pBox->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        // A disabled widget ignores the click, and the focus stays where it was.
        if (pEvent->type() == QEvent::MouseButtonPress && !static_cast<QWidget*>(pWatched)->isEnabled() &&
            pSwitch && pSwitch->isEnabled())
            pSwitch->setFocus(Qt::MouseFocusReason);
        // Never swallows the press: the box's own handling of the event goes on as before.
        return false;
    }

private:
    // Goes null if the tick is destroyed first; the eventFilter test then skips it.
    QPointer<QWidget> pSwitch;
};

} // namespace

WizardDialog::WizardDialog(QWidget* pOwner, Qt::WindowFlags eFlags, const QString& sName,
                           const QString& sTitle, int lFootTop)
    : QDialog(pOwner, eFlags), lFootTop(lFootTop)
{
    setObjectName(sName);
    setWindowTitle(sTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing this window does not end the application, even when it is the last one open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(AlertFont(false));
    UseWhiteBackground(this);
}

WizardDialog::~WizardDialog() = default;

void WizardDialog::AddOkCancel(int lClientWidth)
{
    // 180 twips below the foot's top. With lClientWidth 6000, Ok spans 3450 to 4545 and Cancel
    // 4665 to 5760, giving 120 twips between them and 240 at the right edge.
    const int lTop = lFootTop + 180;
    QPushButton* cmdOk =
        NewWizardButton(this, "cmdOk", QStringLiteral("&Ok"), lClientWidth - 2 * kButtonWidth - 360, lTop);
    QPushButton* cmdCancel = NewWizardButton(this, "cmdCancel", QStringLiteral("&Cancel"),
                                             lClientWidth - kButtonWidth - 240, lTop);
    // The only default button; NewWizardButton turns autoDefault off for every other one.
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &WizardDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &WizardDialog::reject);
}

void WizardDialog::reject()
{
    // Handled by the closeEvent below, which accepts without handing on to QDialog's own, so there
    // is no loop back into reject.
    close();
}

void WizardDialog::closeEvent(QCloseEvent* pEvent)
{
    // Closed without its own "&Ok" or "&Finish": nothing is handed over.
    pEvent->accept();
}

int WizardDialog::FootTop() const
{
    // Negative means no foot and stays -1; anything else is converted from twips to pixels.
    return lFootTop < 0 ? -1 : TwipsToPixelsY(lFootTop);
}

void WizardDialog::paintEvent(QPaintEvent* pEvent)
{
    QDialog::paintEvent(pEvent);
    // Calls the virtual FootTop, so a subclass that overrides it moves or hides the gradient.
    if (const int iFootTop = FootTop(); iFootTop >= 0)
        PaintFootGradient(this, iFootTop);
}

QLineEdit* NewWizardBox(QWidget* pParent, const char* sName, int lLeft, int lTop, int lWidth)
{
    auto* pBox = new QLineEdit(pParent);
    pBox->setObjectName(QString::fromLatin1(sName));
    SetGeometryTwips(pBox, lLeft, lTop, lWidth, kBoxHeight);
    return pBox;
}

QPushButton* NewWizardButton(QWidget* pParent, const char* sName, const QString& sCaption, int lLeft,
                             int lTop)
{
    auto* pButton = new QPushButton(sCaption, pParent);
    pButton->setObjectName(QString::fromLatin1(sName));
    // Without this, a button holding the focus would take Enter away from the dialog's default
    // one.
    pButton->setAutoDefault(false);
    SetGeometryTwips(pButton, lLeft, lTop, kButtonWidth, kButtonHeight);
    return pButton;
}

QCheckBox* NewWizardCheck(QWidget* pParent, const char* sName, const QString& sCaption, int lLeft, int lTop,
                          int lWidth)
{
    auto* pCheck = new QCheckBox(sCaption, pParent);
    pCheck->setObjectName(QString::fromLatin1(sName));
    SetGeometryTwips(pCheck, lLeft, lTop, lWidth, kCheckHeight);
    // Narrows to the caption's size hint but never widens past lWidth. For example, a hint of 120
    // pixels inside a 200-pixel slot gives 120.
    pCheck->resize(std::min(pCheck->sizeHint().width(), pCheck->width()), pCheck->height());
    return pCheck;
}

void CaretToEnd(QLineEdit* pBox)
{
    if (!pBox->isVisible())
        return;
    pBox->setFocus(Qt::OtherFocusReason);
    pBox->deselect();
    // Goes to the end without extending a selection; deselect first clears any old one.
    pBox->end(false);
}

void FocusSwitchOnDisabledClick(QWidget* pBox, QWidget* pSwitch)
{
    // Owned by pBox through its parent, so nothing is returned or freed here. Each call installs
    // one more guard.
    new DisabledClickGuard(pBox, pSwitch);
}
