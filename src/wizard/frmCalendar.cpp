/*
 * A window-modal picker for the moment a plugin expires. SetTimestamp fills the calendar and the
 * three time boxes from seconds since 1970, and accept turns the selected date and the boxes back
 * into seconds and hands them to the owning URL options dialog through its SetTimestamp. Each time
 * box is clamped to a valid part of a time of day when it loses the focus, through the event
 * filter, and all three are clamped again on accept, so the QTime built there always holds valid
 * numbers.
 */
#include "frmCalendar.h"

#include "ScreenTwips.h"
#include "frmWizardAdvancedURL.h"
#include "modFormatText.h"
#include "modUtilities.h"
#include "modXPTheme.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

// Sizes and positions are in twips and are turned into pixels by TwipsToPixelsX and
// TwipsToPixelsY.
constexpr int kClientWidth = 4560;
constexpr int kClientHeight = 4200;
constexpr int kFootTop = 3480;
constexpr int kHourMaximum = 23;
// Minutes and seconds share this maximum.
constexpr int kMinuteMaximum = 59;

// Expiry moments are 32-bit seconds since 1970; the calendar offers no day
// beyond them.
const QDate kFirstDay(1970, 1, 2);
const QDate kLastDay(2038, 1, 18);

} // namespace

QString ClampTimePart(const QString& sText, int lMaximum)
{
    // The number is floored first, so "12.9" keeps 12 rather than rounding up to 13.
    const double dNumber = std::floor(LeadingNumber(sText));
    // NaN is tested before clamping, because std::clamp passes NaN through and casting NaN to int
    // is undefined. Example with lMaximum 59: 75 gives 59, -3 gives 0 and NaN gives 0.
    const int lPart = std::isnan(dNumber) ? 0 : int(std::clamp(dNumber, 0.0, double(lMaximum)));
    // Every result has two digits because the maxima are below 100: 5 gives "05", 0 gives "00" and
    // 23 gives "23". That is why a two-character box can always hold it.
    return lPart < 10 ? u'0' + QString::number(lPart) : QString::number(lPart);
}

frmCalendar::frmCalendar(frmWizardAdvancedURL& oOwner)
    : WizardDialog(&oOwner,
                   Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint,
                   QStringLiteral("frmCalendar"), QStringLiteral("Select Date / Time"), kFootTop),
      pOwner(&oOwner), calDate(new QCalendarWidget(this)), txtHours(new QLineEdit(this)),
      txtMinutes(new QLineEdit(this)), txtSeconds(new QLineEdit(this))
{
    // One dialog at a time: the URL options wait until the moment is picked.
    setWindowModality(Qt::WindowModal);
    setFixedSize(TwipsToPixelsX(kClientWidth), TwipsToPixelsY(kClientHeight));

    calDate->setObjectName(QStringLiteral("calDate"));
    // No day outside the 32-bit range can be selected, so accept never builds a moment beyond it.
    calDate->setDateRange(kFirstDay, kLastDay);
    calDate->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    SetGeometryTwips(calDate, 120, 120, kClientWidth - 240, 2760);

    auto* pTime = new QLabel(QStringLiteral("Time:"), this);
    pTime->setObjectName(QStringLiteral("lblTime"));
    SetGeometryTwips(pTime, 120, 3000, 600, 255);
    // The boxes are laid out left to right with a 120-twip colon before the minutes and seconds
    // boxes. Hours start at 720, the first colon at 1110, minutes at 1230, the second colon at
    // 1620 and seconds at 1740, which leaves lLeft at 2130 for the hint.
    int lLeft = 720;
    for (QLineEdit* pBox : {txtHours, txtMinutes, txtSeconds}) {
        if (pBox != txtHours) {
            auto* pColon = new QLabel(QStringLiteral(":"), this);
            SetGeometryTwips(pColon, lLeft, 3000, 120, 255);
            lLeft += 120;
        }
        pBox->setMaxLength(2);
        SetGeometryTwips(pBox, lLeft, 2955, 390, 315);
        // This lets eventFilter clamp the box when it loses the focus.
        pBox->installEventFilter(this);
        lLeft += 390;
    }
    txtHours->setObjectName(QStringLiteral("txtHours"));
    txtMinutes->setObjectName(QStringLiteral("txtMinutes"));
    txtSeconds->setObjectName(QStringLiteral("txtSeconds"));
    // The boxes hold 12:00:00 until SetTimestamp puts in a real moment.
    txtHours->setText(QStringLiteral("12"));
    txtMinutes->setText(QStringLiteral("00"));
    txtSeconds->setText(QStringLiteral("00"));
    auto* pHint = new QLabel(QStringLiteral("(hh:mm:ss)"), this);
    pHint->setObjectName(QStringLiteral("lblTimeHint"));
    SetGeometryTwips(pHint, lLeft + 120, 3000, 1200, 255);

    AddOkCancel(kClientWidth);
    ApplyButtonTheme(this);
}

frmCalendar::~frmCalendar() = default;

void frmCalendar::Display()
{
    CentreOnScreen(this);
    // When there is a parent widget, this overrides the screen centring and puts the picker over
    // the middle of its owner.
    if (QWidget* pParent = parentWidget())
        move(pParent->geometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

void frmCalendar::SetTimestamp(qint32 lTimestamp)
{
    const QDateTime dLocal = EpochSecondsToDate(lTimestamp);
    calDate->setSelectedDate(dLocal.date());
    // This turns the calendar to the selected month; selecting a date alone does not change the
    // page it shows.
    calDate->setCurrentPage(dLocal.date().year(), dLocal.date().month());
    // Clamping here adds the leading zero, so 7 shows as "07".
    txtHours->setText(ClampTimePart(QString::number(dLocal.time().hour()), kHourMaximum));
    txtMinutes->setText(ClampTimePart(QString::number(dLocal.time().minute()), kMinuteMaximum));
    txtSeconds->setText(ClampTimePart(QString::number(dLocal.time().second()), kMinuteMaximum));
}

void frmCalendar::ClampBox(QLineEdit* pBox)
{
    // Only the hours box is held to 23; the minutes and seconds boxes are held to 59.
    pBox->setText(ClampTimePart(pBox->text(), pBox == txtHours ? kHourMaximum : kMinuteMaximum));
}

bool frmCalendar::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::FocusOut &&
        (pWatched == txtHours || pWatched == txtMinutes || pWatched == txtSeconds))
        ClampBox(static_cast<QLineEdit*>(pWatched));
    return QDialog::eventFilter(pWatched, pEvent);
}

void frmCalendar::accept()
{
    // Enter in a time box does not leave it first: clamp here too, so that
    // the moment is always a valid time of day.
    for (QLineEdit* pBox : {txtHours, txtMinutes, txtSeconds})
        ClampBox(pBox);
    const QTime oTime(txtHours->text().toInt(), txtMinutes->text().toInt(), txtSeconds->text().toInt());
    const qint32 lTimestamp = DateToEpochSeconds(QDateTime(calDate->selectedDate(), oTime));
    // pOwner is a QPointer, so if the URL options dialog has been destroyed the moment is dropped
    // instead of reaching a dangling pointer.
    if (pOwner)
        pOwner->SetTimestamp(lTimestamp);
    close();
}
