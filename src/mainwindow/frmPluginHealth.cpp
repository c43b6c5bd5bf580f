/*
 * Builds a non-blocking dialog that reports one plugin's health from a PluginHealthRecord: a
 * title, a state line, when it last worked and a list of its recent checks. The constructor places
 * every control at fixed twip positions and fills them once from the record, so later changes to
 * the record do not show. A null record gives "Not checked yet.", an empty last-worked line and an
 * empty list. ShowPluginHealth creates the dialog, makes it delete itself on close, shows and
 * centres it.
 */
#include "frmPluginHealth.h"

#include "HealthMonitor.h"
#include "ScreenTwips.h"
#include "modXPTheme.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

constexpr int kWidthTwips = 6000;
constexpr int kHeightTwips = 4560;
constexpr int kMargin = 120;
constexpr int kLineHeight = 255;
constexpr int kGradientTopTwips = 3900;

void PlaceToMargin(QWidget* pWidget, int lTop, int lHeight = kLineHeight)
{
    // Each control starts at the left margin and spans the width less both margins: 6000 - 2 × 120
    // = 5760 twips.
    SetGeometryTwips(pWidget, kMargin, lTop, kWidthTwips - 2 * kMargin, lHeight);
}

} // namespace

frmPluginHealth::frmPluginHealth(const QString& sTitle, const PluginHealthRecord* pRecord, QWidget* pOwner)
    : QDialog(pOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPluginHealth"));
    setWindowTitle(QStringLiteral("Plugin Health"));
    setModal(false);
    setFont(AlertFont(false));
    UseWhiteBackground(this);
    setFixedSize(TwipsToPixelsX(kWidthTwips), TwipsToPixelsY(kHeightTwips));

    lblTitle = new QLabel(sTitle, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setTextFormat(Qt::PlainText);
    lblTitle->setFont(AlertFont(true));
    PlaceToMargin(lblTitle, 120);

    lblState = new QLabel(StateText(pRecord), this);
    lblState->setObjectName(QStringLiteral("lblState"));
    lblState->setTextFormat(Qt::PlainText);
    lblState->setWordWrap(true);
    // Two line heights (510 twips), since the wrapped state line can run onto a second line.
    PlaceToMargin(lblState, 480, 2 * kLineHeight);

    // Without a record the label is given an empty text rather than calling LastWorkedText.
    const QString sLastGood = pRecord ? HealthMonitor::LastWorkedText(*pRecord) : QString();
    lblLastGood = new QLabel(sLastGood, this);
    lblLastGood->setObjectName(QStringLiteral("lblLastGood"));
    lblLastGood->setTextFormat(Qt::PlainText);
    PlaceToMargin(lblLastGood, 1020);

    lblRecent = new QLabel(QStringLiteral("Recent checks:"), this);
    lblRecent->setObjectName(QStringLiteral("lblRecent"));
    PlaceToMargin(lblRecent, 1380);

    lstRecent = new QTreeWidget(this);
    lstRecent->setObjectName(QStringLiteral("lstRecent"));
    lstRecent->setColumnCount(2);
    lstRecent->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Result")});
    lstRecent->setRootIsDecorated(false);
    lstRecent->setSelectionMode(QAbstractItemView::NoSelection);
    lstRecent->setFocusPolicy(Qt::NoFocus);
    PlaceToMargin(lstRecent, 1650, 2130);
    if (pRecord) {
        // Walks cRecent backwards, so the record's last entry becomes the top row of the list.
        for (auto it = pRecord->cRecent.crbegin(); it != pRecord->cRecent.crend(); ++it)
            lstRecent->addTopLevelItem(new QTreeWidgetItem(
                QStringList{HealthMonitor::MomentText(it->dWhen), HealthMonitor::OutcomeText(it->eOutcome)}));
    }
    lstRecent->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // Right-aligned at the margin: left = 6000 - 120 - 900 = 4980 twips, so the 900-twip button
    // ends at 5880.
    SetGeometryTwips(cmdClose, kWidthTwips - kMargin - 900, 4020, 900, 375);
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    ApplyButtonTheme(this);
}

QString frmPluginHealth::StateText(const PluginHealthRecord* pRecord)
{
    // The cases are tried in this order. For example, a record that is not broken with iBadInARow
    // 2 gives "2 failed check(s) in a row: " followed by the cause text and a full stop.
    if (!pRecord || pRecord->cRecent.isEmpty())
        return QStringLiteral("Not checked yet.");
    if (pRecord->bBroken)
        return u"Not working: " + HealthMonitor::CauseText(pRecord->eCause) + u" since " +
               HealthMonitor::MomentText(pRecord->dBadSince) + u'.';
    if (pRecord->iBadInARow > 0)
        return QStringLiteral("%1 failed check(s) in a row: ").arg(pRecord->iBadInARow) +
               HealthMonitor::CauseText(pRecord->eCause) + u'.';
    return QStringLiteral("Works.");
}

void frmPluginHealth::paintEvent(QPaintEvent* pEvent)
{
    QDialog::paintEvent(pEvent);
    // Painted after the base class, so the gradient lies over the background from 3900 twips down,
    // behind the Close button at 4020.
    PaintFootGradient(this, TwipsToPixelsY(kGradientTopTwips));
}

frmPluginHealth* ShowPluginHealth(const QString& sTitle, const PluginHealthRecord* pRecord, QWidget* pOwner)
{
    auto* pDialog = new frmPluginHealth(sTitle, pRecord, pOwner);
    // The caller keeps no ownership; closing deletes the dialog. Without WA_QuitOnClose off,
    // closing it as the last visible window could end the application.
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    pDialog->setAttribute(Qt::WA_QuitOnClose, false);
    pDialog->show();
    CentreOnScreen(pDialog);
    pDialog->activateWindow();
    return pDialog;
}
