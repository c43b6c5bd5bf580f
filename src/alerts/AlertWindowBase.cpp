/*
 * Serves as the common base of the alert windows, owning the logo and sponsor pictures, the navy
 * extra-text label and the items grid, plus the title, go address and last-update time.
 * LayoutContent stacks these top to bottom in twips and returns the sizes. The subclass then sizes
 * the window and calls PlaceGrid. WatchClicks turns a mouse release on any part of the window,
 * apart from the excepted widgets, into ContentClicked. StartAlertWindow hands a finished window
 * to its own animation and gives up ownership.
 */
#include "AlertWindowBase.h"

#include "AlertItemsGrid.h"
#include "PictureBoxWidget.h"
#include "ScreenTwips.h"
#include "modUtilities.h"
#include "modXPTheme.h"

#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <algorithm>

// iMaxWidth is half the screen width in twips; it is the width the grid wraps values to.
AlertWindowBase::AlertWindowBase(QNetworkAccessManager& oTransfer, PopupPlacement& oPlacement,
                                 const QSize& oLogoTwips, Qt::WindowFlags flags)
    : QWidget(nullptr, flags), oTransfer(oTransfer), oPlacement(oPlacement),
      picLogo(new PictureBoxWidget(oLogoTwips, this)), picSponsor(new PictureBoxWidget(oLogoTwips, this)),
      lblExtraText(new QLabel(this)), flxGrid(new AlertItemsGrid(this)), iMaxWidth(ScreenTwips().width() / 2)
{
    // Closing an alert window never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    UseWhiteBackground(this);
    setFont(AlertFont(true));

    picLogo->setObjectName(QStringLiteral("picLogo"));
    picSponsor->setObjectName(QStringLiteral("picSponsor"));
    picSponsor->hide();

    lblExtraText->setObjectName(QStringLiteral("lblExtraText"));
    lblExtraText->setFont(ExtraTextFont());
    lblExtraText->setTextFormat(Qt::PlainText);
    QPalette oNavy = lblExtraText->palette();
    oNavy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    lblExtraText->setPalette(oNavy);
    lblExtraText->hide();
}

void AlertWindowBase::AddItem(const QString& sName, const QString& sValue, int iPosition)
{
    // An item may have cut a whole page of megabytes out: laid out and
    // wrapped whole, it would hold the program for minutes in a window
    // taller than any screen.
    flxGrid->AddItem(sName, ShownAlertValue(CutForDisplay(sValue, kMaxShownValueLength), IsSticky()),
                     iPosition);
}

int AlertWindowBase::numberOfItems() const
{
    return flxGrid->rowCount();
}

QList<AlertItem> AlertWindowBase::Items() const
{
    return flxGrid->Items();
}

void AlertWindowBase::SetTitle(const QString& sNewTitle)
{
    sTitle = sNewTitle;
    TitleChanged();
}

void AlertWindowBase::SetLastUpdate(const QDateTime& dNewLastUpdate)
{
    dLastUpdate = dNewLastUpdate;
}

QString AlertWindowBase::LastUpdateText() const
{
    // A window with no update time shows no update text.
    if (!dLastUpdate.isValid())
        return {};
    // The desktop's short date and its time with seconds, without the zone
    // name that Qt's long time format carries.
    const QLocale oLocale = QLocale::system();
    QString sTimeFormat = oLocale.timeFormat(QLocale::LongFormat);
    // Removing 't' drops the zone field from the long time format; trimmed() then clears the space
    // left around it.
    sTimeFormat.remove(u't');
    return oLocale.toString(dLastUpdate.date(), QLocale::ShortFormat) + u' ' +
           oLocale.toString(dLastUpdate.time(), sTimeFormat.trimmed());
}

void AlertWindowBase::SetGoURL(const QString& sURL)
{
    sGoURL = sURL;
}

QString AlertWindowBase::SetLogo(const QString& sLoadFilename, const QString& sSaveFilename,
                                 bool bReturnCRC32)
{
    return ShowImage(oTransfer, *picLogo, sLoadFilename, sSaveFilename, bReturnCRC32);
}

void AlertWindowBase::SetSponsor(const QString& sLoadFilename)
{
    // Only the flag makes LayoutContent place and show the sponsor box; it stays hidden otherwise.
    bHasSponsor = true;
    ShowImage(oTransfer, *picSponsor, sLoadFilename, {}, false);
}

QImage AlertWindowBase::LogoPicture() const
{
    return picLogo->Picture();
}

void AlertWindowBase::SetLogoPicture(const QImage& oPicture)
{
    if (oPicture.isNull())
        picLogo->ClearPicture();
    else
        picLogo->SetPicture(oPicture);
}

void AlertWindowBase::Close()
{
    // Only hides; the window object is not deleted here.
    hide();
}

void AlertWindowBase::WatchClicks(const QList<QWidget*>& cExcept)
{
    cNotClickable = cExcept;
    installEventFilter(this);
    const auto cParts = findChildren<QWidget*>();
    for (QWidget* pPart : cParts) {
        // A widget listed in cExcept, or anything inside one, gets no filter and keeps its own
        // clicks.
        const bool bExcepted = std::any_of(cExcept.begin(), cExcept.end(), [pPart](const QWidget* pExcept) {
            return pExcept == pPart || pExcept->isAncestorOf(pPart);
        });
        if (!bExcepted)
            pPart->installEventFilter(this);
    }
}

bool AlertWindowBase::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::MouseButtonRelease) {
        auto* pPart = qobject_cast<QWidget*>(pWatched);
        const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        const QPoint oAt = pMouse->position().toPoint();
        // A part that takes no clicks hands its unused events to the window.
        const bool bOnExcepted =
            pPart == this && std::any_of(cNotClickable.begin(), cNotClickable.end(),
                                         [oAt](const QWidget* p) { return p->geometry().contains(oAt); });
        // A release outside the part's own rectangle, as after dragging off it, is not a click.
        // Returning true consumes the release.
        if (pPart && !bOnExcepted && pPart->rect().contains(oAt)) {
            ContentClicked(pMouse->button());
            return true;
        }
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

AlertWindowBase::ContentLayout AlertWindowBase::LayoutContent(int lExtraTextLeft)
{
    ContentLayout oLayout;
    for (const PictureBoxWidget* pBox : {picLogo, picSponsor})
        oLayout.lPicturesWidth =
            std::max(oLayout.lPicturesWidth, pBox->TwipsSize().width() + 2 * pBox->LeftTwips() + 90);

    // With the logo at top 120 and 960 tall, content below starts at 1200.
    const int lBelowLogo = picLogo->TopTwips() + picLogo->TwipsSize().height() + 120;
    int lSponsor = 0;
    if (bHasSponsor) {
        picSponsor->MoveToTwips(picSponsor->LeftTwips(), lBelowLogo);
        picSponsor->show();
        // A 960-twip sponsor then pushes the label or grid down by 1080, to 2280.
        lSponsor = picSponsor->TwipsSize().height() + 120;
    }

    if (!sExtraText.isEmpty()) {
        const int lLabelTop = lSponsor + lBelowLogo;
        const int lLabelHeight = 255;
        oLayout.lExtraTextWidth = TextWidthTwips(lblExtraText->font(), sExtraText);
        lblExtraText->setText(sExtraText);
        SetGeometryTwips(lblExtraText, lExtraTextLeft, lLabelTop, oLayout.lExtraTextWidth, lLabelHeight);
        lblExtraText->show();
        // The label is a fixed 255 twips tall; the grid starts 120 below it, 2655 in the example
        // above.
        oLayout.lGridTop = lLabelTop + lLabelHeight + 120;
    } else {
        lblExtraText->hide();
        oLayout.lGridTop = lSponsor + lBelowLogo;
    }

    const AlertItemsGrid::Layout oItems = flxGrid->LayoutItems(iMaxWidth, kGridLeft, font());
    oLayout.lGridHeight = oItems.lHeight;
    oLayout.lGridWidth = oItems.lNameWidth + oItems.lValueWidth;
    return oLayout;
}

void AlertWindowBase::PlaceGrid(int lTop, int lWidth, int lHeight)
{
    // The rows were sized one by one; the grid is as tall as they are
    // together, so rounding never cuts off the last line.
    int iRowsHeight = 0;
    // For example, three rows of 792 twips may each round to 53 pixels. That makes 159, while the
    // 2376-twip total converts once to only 158.
    for (int iRow = 0; iRow < flxGrid->rowCount(); ++iRow)
        iRowsHeight += flxGrid->rowHeight(iRow);
    flxGrid->setGeometry(TwipsToPixelsX(kGridLeft), TwipsToPixelsY(lTop), TwipsToPixelsX(lWidth),
                         std::max(iRowsHeight, TwipsToPixelsY(lHeight)));
}

void StartAlertWindow(std::unique_ptr<AlertWindowBase> oWindow)
{
    // release() gives up ownership; from here nothing in this code holds or deletes the window.
    if (oWindow)
        oWindow.release()->animate();
}
