/*
 * Builds and runs the options window: a fixed-size, two-column form with history, alert style,
 * idle, plugin health, value history and browser-data controls on the left and alerts-elsewhere
 * and quiet-hours controls on the right, all placed in twips. The constructor builds every
 * control, then FillOptions copies modConfiguration::Current() into them. ApplyOptions, reached
 * from Apply and Ok, copies them back, applies and saves the settings, then sets autostart. Toggle
 * handlers enable or disable dependent controls, and any change re-enables Apply. Test alerts and
 * browser-data clearing go to the owner as signals, whose answers return through TestAlertAnswered
 * and BrowserDataCleared.
 */
#include "frmOptions.h"

#include "AlertForms.h"
#include "OpenWindows.h"
#include "ScreenTwips.h"
#include "modConfiguration.h"
#include "modFormatText.h"
#include "modUtilities.h"
#include "modXPTheme.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimeEdit>
#include <algorithm>
#include <limits>

namespace {

// The window's inside, in twips: two columns, the alerts elsewhere and the
// quiet hours on the right.
constexpr int kColumnWidthTwips = 6420;
// 12840 twips wide. PlaceToMargin treats any left edge at or past kRightColumn (6420) as being in
// the right column.
constexpr int kWidthTwips = 2 * kColumnWidthTwips;
constexpr int kRightColumn = kColumnWidthTwips;
constexpr int kHeightTwips = 8100;
// Where the gradient behind the buttons begins.
constexpr int kGradientTopTwips = 7440;
// Sits 120 twips below the start of the gradient, and the buttons are 375 twips tall, so they end
// at 7935, inside the 8100-twip height.
constexpr int kButtonTop = 7560;
// The line of the browser data, below the value history.
constexpr int kBrowserDataTop = 6960;
constexpr int kClearButtonWidth = 2400;

constexpr int kLineHeight = 255;
constexpr int kBoxHeight = 300;
constexpr int kBoxWidth = 735;
constexpr int kButtonWidth = 900;
constexpr int kButtonHeight = 375;
constexpr int kRightMargin = 120;
// The update styles stand one below the other.
constexpr int kStyleTop = 1920;
constexpr int kStyleStep = 240;

// Used only in the window title.
const QString kProductName = QStringLiteral("Orvane");

// Whole numbers from the text boxes end up in 32-bit settings; a number
// typed beyond that range is held at its edge rather than wrapped round.
qint32 ToSetting(double dValue)
{
    // Rounding happens in 64 bits, before the clamp. For example, a typed 5e9 comes back as
    // 2147483647 instead of a wrapped negative number.
    const qint64 lRounded = RoundHalfEven(dValue);
    constexpr qint64 lMin = std::numeric_limits<qint32>::min();
    constexpr qint64 lMax = std::numeric_limits<qint32>::max();
    return qint32(std::clamp(lRounded, lMin, lMax));
}

// The number a text begins with, written plainly ("12abc" -> "12", "x" -> "0").
QString PlainNumber(const QString& sText)
{
    // A text with no leading number gives 0, so an empty box counts as zero.
    double dValue = LeadingNumber(sText);
    if (dValue == 0.0)
        dValue = 0.0; // no "-0"
    // Up to 15 significant digits, so "1e20" prints as "1e+20" and not as a long run of zeros.
    return QString::number(dValue, 'g', 15);
}

// A box's number within the range its setting takes.
qint32 InRange(const QString& sText, const modConfiguration::SettingDeclaration& oSetting)
{
    // The number is rounded and held within 32 bits first, then Clamped fits it to the setting's
    // own range.
    return oSetting.Clamped(ToSetting(LeadingNumber(sText)));
}

// What a box shows once the user leaves it: the number it begins with, or,
// when its setting has a range, the nearest one the setting takes.
QString PlainInRange(const QString& sText, const modConfiguration::SettingDeclaration& oSetting)
{
    const double dValue = LeadingNumber(sText);
    // With no range, or an in-range number, the text keeps its own fractional form. Only a number
    // outside lMinimum..lMaximum is replaced by the whole number InRange gives.
    if (!oSetting.HasRange() || (dValue >= oSetting.lMinimum && dValue <= oSetting.lMaximum))
        return PlainNumber(sText);
    return QString::number(InRange(sText, oSetting));
}

void PlaceTwips(QWidget* pWidget, int lLeft, int lTop, int lWidth, int lHeight)
{
    SetGeometryTwips(pWidget, lLeft, lTop, lWidth, lHeight);
}

// A control that reaches to the right margin of its column.
void PlaceToMargin(QWidget* pWidget, int lLeft, int lTop, int lHeight = kLineHeight)
{
    // For a left of 360 the width is 6420 - 120 - 360 = 5940. For a right-column left of 6540 it
    // is 12840 - 120 - 6540 = 6180.
    const int lRight = lLeft < kRightColumn ? kColumnWidthTwips : kWidthTwips;
    PlaceTwips(pWidget, lLeft, lTop, lRight - kRightMargin - lLeft, lHeight);
}

QLabel* MakeLabel(QWidget* pOwner, const char* pName, const QString& sText, bool bBold)
{
    auto* pLabel = new QLabel(sText, pOwner);
    pLabel->setObjectName(QLatin1String(pName));
    // Texts are shown as they are, never read as rich text.
    pLabel->setTextFormat(Qt::PlainText);
    if (bBold)
        pLabel->setFont(AlertFont(true));
    return pLabel;
}

QTime TimeOfMinutes(int iMinutes)
{
    // Whole minutes since midnight, so 615 gives 10:15.
    return QTime(iMinutes / 60, iMinutes % 60);
}

int MinutesOf(const QTime& oTime)
{
    // The inverse of TimeOfMinutes. Seconds are dropped, so 10:15 gives 615.
    return oTime.hour() * 60 + oTime.minute();
}

} // namespace

// A fixed-size dialog with a title bar and a close button only: the customize hint leaves out the
// other title-bar buttons.
frmOptions::frmOptions(QWidget* pOwner)
    : QDialog(pOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // The controls must exist before FillOptions writes the stored settings into them. Those
    // settings replace the default texts set while building.
    BuildWindow();
    FillOptions();
}

frmOptions::~frmOptions() = default;

void frmOptions::BuildWindow()
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(kProductName + QStringLiteral(" Options"));
    // Not modal: the rest of the program stays usable while options are open.
    setModal(false);
    setSizeGripEnabled(false);
    setFont(AlertFont(false));
    UseWhiteBackground(this);
    // The window is a fixed size in pixels, worked out from the twip size of the inside, so it
    // cannot be resized.
    setFixedSize(TwipsToPixelsX(kWidthTwips), TwipsToPixelsY(kHeightTwips));

    const auto makeLabel = [this](const char* pName, const QString& sText, bool bBold) {
        return MakeLabel(this, pName, sText, bBold);
    };
    const auto makeCheck = [this](const char* pName, const QString& sText) {
        auto* pCheck = new QCheckBox(sText, this);
        pCheck->setObjectName(QLatin1String(pName));
        return pCheck;
    };
    const auto makeNumberBox = [this](const char* pName) {
        auto* pBox = new QLineEdit(this);
        pBox->setObjectName(QLatin1String(pName));
        pBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Each number box goes through eventFilter, which rewrites its text when focus leaves it.
        pBox->installEventFilter(this);
        return pBox;
    };
    const auto makeButton = [this](const char* pName, const QString& sText) {
        auto* pButton = new QPushButton(sText, this);
        pButton->setObjectName(QLatin1String(pName));
        return pButton;
    };

    // Built in the order of the table, which is also the tab order.
    lblHistory = makeLabel("lblHistory", QStringLiteral("History Options"), true);
    PlaceToMargin(lblHistory, 120, 120);
    chkHistoryTrack = makeCheck("chkHistoryTrack", QStringLiteral("&Track history in system tray"));
    PlaceToMargin(chkHistoryTrack, 360, 480);
    chkHistoryStyle = makeCheck("chkHistoryStyle",
                                QStringLiteral("System tray history items should launch URL immediately"));
    PlaceToMargin(chkHistoryStyle, 360, 720);
    lblHistorySize = makeLabel("lblHistorySize",
                               QStringLiteral("Number of history items to track (requires restart):"), false);
    // The label is 4620 wide and ends 60 twips before its box at 5040. The box sits 30 twips
    // higher because it is 45 twips taller than the line.
    PlaceTwips(lblHistorySize, 360, 1080, 5040 - 60 - 360, kLineHeight);
    txtHistorySize = makeNumberBox("txtHistorySize");
    // Replaced by the stored value in FillOptions.
    txtHistorySize->setText(QString::number(modConfiguration::Setting::HistorySize.lDefault));
    PlaceTwips(txtHistorySize, 5040, 1050, kBoxWidth, kBoxHeight);
    lblHistorySize->setBuddy(txtHistorySize);

    lblMyUpdates = makeLabel("lblMyUpdates", QStringLiteral("My Alerts"), true);
    PlaceToMargin(lblMyUpdates, 120, 1560);
    // The position in this list is the stored style number: 0 is Animated, 1 Sticky and 2 Mixed.
    // FillOptions and ApplyOptions both rely on that order.
    const std::array<QString, 3> cStyles = {QStringLiteral("Animated"), QStringLiteral("Sticky"),
                                            QStringLiteral("Mixed")};
    for (std::size_t i = 0; i < cStyles.size(); ++i) {
        auto* pOption = new QRadioButton(cStyles[i], this);
        pOption->setObjectName(QStringLiteral("optUpdateStyle%1").arg(i));
        // Tops are 1920, 2160 and 2400.
        PlaceTwips(pOption, 360, kStyleTop + int(i) * kStyleStep, 2400, kLineHeight);
        optUpdateStyle[i] = pOption;
    }

    lblMiscellaneous = makeLabel("lblMiscellaneous", QStringLiteral("Miscellaneous Options"), true);
    PlaceToMargin(lblMiscellaneous, 120, 2880);
    // On this desktop the program starts when the user logs in, not with
    // the operating system, and the caption says so.
    chkStartWhenWindowsStarts = makeCheck("chkStartWhenWindowsStarts",
                                          QStringLiteral("Start automatically when I log in to the desktop"));
    PlaceToMargin(chkStartWhenWindowsStarts, 360, 3240);
    chkMiscRememberPreviousValue =
        makeCheck("chkMiscRememberPreviousValue", QStringLiteral("&Save alert content to plugin file"));
    PlaceToMargin(chkMiscRememberPreviousValue, 360, 3480);
    Label1 =
        makeLabel("Label1", QStringLiteral("(content changes will be monitored between sessions)"), false);
    PlaceToMargin(Label1, 600, 3720);
    chkIdleMinutes =
        makeCheck("chkIdleMinutes", QStringLiteral("Attempt to set me as '&away' when idle for"));
    // As tall as the minutes box, so that both texts stand on one line.
    PlaceTwips(chkIdleMinutes, 360, 3960, 4440 - 60 - 360, kBoxHeight);
    connect(chkIdleMinutes, &QCheckBox::toggled, this, &frmOptions::IdleToggled);
    txtIdleMinutes = makeNumberBox("txtIdleMinutes");
    // The setting is kept in seconds but shown in minutes. Integer division means 90 seconds shows
    // as 1.
    txtIdleMinutes->setText(QString::number(modConfiguration::Setting::IdleSeconds.lDefault / 60));
    PlaceTwips(txtIdleMinutes, 4440, 3960, kBoxWidth, kBoxHeight);
    lblIdleMinutes = makeLabel("lblIdleMinutes", QStringLiteral("minutes"), false);
    PlaceToMargin(lblIdleMinutes, 5280, 3990);

    lblHealth = makeLabel("lblHealth", QStringLiteral("Plugin health"), true);
    PlaceToMargin(lblHealth, 120, 4440);
    chkHealth = makeCheck("chkHealth", QStringLiteral("&Tell me when a plugin stops working"));
    PlaceToMargin(chkHealth, 360, 4800);
    connect(chkHealth, &QCheckBox::toggled, this, &frmOptions::HealthToggled);
    lblHealthChecks = makeLabel("lblHealthChecks",
                                QStringLiteral("Failed checks in a row before it counts as broken:"), false);
    PlaceTwips(lblHealthChecks, 600, 5130, 5040 - 60 - 600, kLineHeight);
    txtHealthChecks = makeNumberBox("txtHealthChecks");
    PlaceTwips(txtHealthChecks, 5040, 5100, kBoxWidth, kBoxHeight);
    lblHealthChecks->setBuddy(txtHealthChecks);
    lblHealthMinutes = makeLabel(
        "lblHealthMinutes", QStringLiteral("And at least this many minutes since it last worked:"), false);
    PlaceTwips(lblHealthMinutes, 600, 5490, 5040 - 60 - 600, kLineHeight);
    txtHealthMinutes = makeNumberBox("txtHealthMinutes");
    PlaceTwips(txtHealthMinutes, 5040, 5460, kBoxWidth, kBoxHeight);
    lblHealthMinutes->setBuddy(txtHealthMinutes);

    lblValueHistory = makeLabel("lblValueHistory", QStringLiteral("Value history"), true);
    PlaceToMargin(lblValueHistory, 120, 5880);
    lblValueHistoryValues =
        makeLabel("lblValueHistoryValues", QStringLiteral("&Values kept of each item:"), false);
    PlaceTwips(lblValueHistoryValues, 360, 6210, 5040 - 60 - 360, kLineHeight);
    txtValueHistoryValues = makeNumberBox("txtValueHistoryValues");
    PlaceTwips(txtValueHistoryValues, 5040, 6180, kBoxWidth, kBoxHeight);
    // The buddy passes the label's mnemonic focus on to the box.
    lblValueHistoryValues->setBuddy(txtValueHistoryValues);
    lblValueHistoryDays =
        makeLabel("lblValueHistoryDays", QStringLiteral("For at most this many &days:"), false);
    PlaceTwips(lblValueHistoryDays, 360, 6570, 5040 - 60 - 360, kLineHeight);
    txtValueHistoryDays = makeNumberBox("txtValueHistoryDays");
    PlaceTwips(txtValueHistoryDays, 5040, 6540, kBoxWidth, kBoxHeight);
    lblValueHistoryDays->setBuddy(txtValueHistoryDays);
    // The setting each number box holds; the minutes box holds the idle
    // seconds in minutes.
    cNumberBoxes = {{txtHistorySize, &modConfiguration::Setting::HistorySize},
                    {txtIdleMinutes, &modConfiguration::Setting::IdleSeconds},
                    {txtHealthChecks, &modConfiguration::Setting::HealthBadChecks},
                    {txtHealthMinutes, &modConfiguration::Setting::HealthMinutes},
                    {txtValueHistoryValues, &modConfiguration::Setting::ValueHistoryValues},
                    {txtValueHistoryDays, &modConfiguration::Setting::ValueHistoryDays}};

    // Takes effect at once, like the browser's own: nothing to apply.
    cmdClearBrowserData = makeButton("cmdClearBrowserData", QStringLiteral("Clear the browser data"));
    // The report label beside it starts 120 twips past the button's right edge and 60 twips lower,
    // so the texts line up.
    PlaceTwips(cmdClearBrowserData, 360, kBrowserDataTop, kClearButtonWidth, kButtonHeight);
    // Enter never triggers the clear. It only happens on a deliberate click.
    cmdClearBrowserData->setAutoDefault(false);
    cmdClearBrowserData->setToolTip(
        QStringLiteral("Cookies and storage of the pages Orvane reads after running their scripts"));
    connect(cmdClearBrowserData, &QPushButton::clicked, this, &frmOptions::ClearBrowserData);
    lblBrowserData = makeLabel("lblBrowserData", {}, false);
    PlaceToMargin(lblBrowserData, 360 + kClearButtonWidth + 120, kBrowserDataTop + 60);

    // Builds the right column before the buttons and before the loops below, so those loops also
    // reach the right column's checkboxes, radio buttons and text boxes.
    BuildElsewhere();

    // At the foot of the right column.
    cmdOK = makeButton("cmdOK", QStringLiteral("&Ok"));
    // Ok spans 9660 to 10560, Cancel 10620 to 11520 and Apply 11700 to 12600, which stays inside
    // the right margin at 12720.
    PlaceTwips(cmdOK, kRightColumn + 3240, kButtonTop, kButtonWidth, kButtonHeight);
    cmdOK->setDefault(true);
    cmdCancel = makeButton("cmdCancel", QStringLiteral("&Cancel"));
    PlaceTwips(cmdCancel, kRightColumn + 4200, kButtonTop, kButtonWidth, kButtonHeight);
    cmdApply = makeButton("cmdApply", QStringLiteral("&Apply"));
    PlaceTwips(cmdApply, kRightColumn + 5280, kButtonTop, kButtonWidth, kButtonHeight);
    // Starts enabled. It is disabled only after Apply has run, and any later change enables it
    // again.
    cmdApply->setEnabled(true);
    // Only Ok reacts to Enter; Escape closes as Cancel does.
    cmdCancel->setAutoDefault(false);
    cmdApply->setAutoDefault(false);

    // Every change of a setting makes "Apply" available again.
    for (QCheckBox* pCheck : findChildren<QCheckBox*>())
        connect(pCheck, &QCheckBox::toggled, this, &frmOptions::Changed);
    for (QRadioButton* pOption : findChildren<QRadioButton*>())
        connect(pOption, &QRadioButton::toggled, this, &frmOptions::Changed);
    for (QLineEdit* pBox : {txtHistorySize, txtIdleMinutes, txtHealthChecks, txtHealthMinutes,
                            txtValueHistoryValues, txtValueHistoryDays, txtPushAddress})
        connect(pBox, &QLineEdit::textChanged, this, &frmOptions::Changed);
    connect(txtCommand, &QPlainTextEdit::textChanged, this, &frmOptions::Changed);
    connect(cboPushForm, &QComboBox::currentIndexChanged, this, &frmOptions::Changed);
    for (QTimeEdit* pTime : {tmeQuietFrom, tmeQuietTo})
        connect(pTime, &QTimeEdit::timeChanged, this, &frmOptions::Changed);

    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::Ok);
    // Cancel closes without writing anything back: the settings change only in ApplyOptions.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdApply, &QPushButton::clicked, this, &frmOptions::Apply);

    ApplyButtonTheme(this);
}

void frmOptions::BuildElsewhere()
{
    const auto makeLabel = [this](const char* pName, const QString& sText, bool bBold) {
        return MakeLabel(this, pName, sText, bBold);
    };
    const auto makeCheck = [this](const char* pName, const QString& sText) {
        auto* pCheck = new QCheckBox(sText, this);
        pCheck->setObjectName(QLatin1String(pName));
        // Each checkbox in this column re-runs ElsewhereToggled, which works out every enabled
        // state from scratch. The quiet-day boxes are made without this helper.
        connect(pCheck, &QCheckBox::toggled, this, &frmOptions::ElsewhereToggled);
        return pCheck;
    };
    const auto makeTest = [this](const char* pName, int iWay, int lTop) {
        auto* pButton = new QPushButton(QStringLiteral("Send a test alert"), this);
        pButton->setObjectName(QLatin1String(pName));
        pButton->setAutoDefault(false);
        PlaceTwips(pButton, kRightColumn + 360, lTop, 2100, kButtonHeight);
        // The way is captured by value, so each button asks for its own kind of test alert.
        connect(pButton, &QPushButton::clicked, this, [this, iWay] { TestAlert(iWay); });
        return pButton;
    };
    constexpr int lLeft = kRightColumn + 120;
    constexpr int lIndent = kRightColumn + 360;
    constexpr int lDeeper = kRightColumn + 600;
    // 9000 twips: just past the 2100-wide test button with a 120-twip gap, where that test's
    // report line begins.
    constexpr int lReportLeft = kRightColumn + 360 + 2100 + 120;

    lblElsewhere = makeLabel("lblElsewhere", QStringLiteral("Alerts elsewhere"), true);
    PlaceToMargin(lblElsewhere, lLeft, 120);
    chkNotify = makeCheck("chkNotify", QStringLiteral("Show alerts as desktop &notifications,"));
    PlaceToMargin(chkNotify, lIndent, 420);
    optNotifyAlso = new QRadioButton(QStringLiteral("as well as Orvane's popups"), this);
    optNotifyAlso->setObjectName(QStringLiteral("optNotifyAlso"));
    PlaceTwips(optNotifyAlso, lDeeper, 660, 3000, kLineHeight);
    optNotifyInstead = new QRadioButton(QStringLiteral("instead of them"), this);
    optNotifyInstead->setObjectName(QStringLiteral("optNotifyInstead"));
    // A group of their own: the update styles beside them are another choice.
    auto* pNotifyGroup = new QButtonGroup(this);
    pNotifyGroup->addButton(optNotifyAlso);
    pNotifyGroup->addButton(optNotifyInstead);
    PlaceToMargin(optNotifyInstead, lDeeper + 3120, 660);
    cmdTestNotify = makeTest("cmdTestNotify", kWayNotification, 930);
    lblTestNotify = makeLabel("lblTestNotify", {}, false);
    PlaceToMargin(lblTestNotify, lReportLeft, 990);

    chkPush = makeCheck("chkPush", QStringLiteral("&Push each alert to this address:"));
    PlaceToMargin(chkPush, lIndent, 1440);
    txtPushAddress = new QLineEdit(this);
    txtPushAddress->setObjectName(QStringLiteral("txtPushAddress"));
    txtPushAddress->setPlaceholderText(QStringLiteral("https://ntfy.sh/your-topic"));
    // Watched so eventFilter can show the full address while it is edited and the masked form
    // otherwise.
    txtPushAddress->installEventFilter(this);
    // Only edits by the user reach sPushAddress; setText does not emit textEdited. So the masked
    // text put in the box never replaces the real address.
    connect(txtPushAddress, &QLineEdit::textEdited, this,
            [this](const QString& sText) { sPushAddress = sText; });
    PlaceToMargin(txtPushAddress, lDeeper, 1710, kBoxHeight);
    lblPushForm = makeLabel("lblPushForm", QStringLiteral("&Form:"), false);
    PlaceTwips(lblPushForm, lDeeper, 2100, 720, kLineHeight);
    cboPushForm = new QComboBox(this);
    cboPushForm->setObjectName(QStringLiteral("cboPushForm"));
    cboPushForm->addItems(
        {QStringLiteral("ntfy"), QStringLiteral("Gotify"), QStringLiteral("Orvane's JSON")});
    PlaceTwips(cboPushForm, lDeeper + 720, 2070, 2040, kBoxHeight);
    lblPushForm->setBuddy(cboPushForm);
    chkPushAway = makeCheck("chkPushAway", QStringLiteral("Only while I am Away"));
    PlaceToMargin(chkPushAway, lDeeper + 2880, 2100);
    cmdTestPush = makeTest("cmdTestPush", kWayPush, 2460);
    lblTestPush = makeLabel("lblTestPush", {}, false);
    PlaceToMargin(lblTestPush, lReportLeft, 2520);

    chkCommand = makeCheck("chkCommand", QStringLiteral("Run a &command for each alert:"));
    PlaceToMargin(chkCommand, lIndent, 2970);
    lblCommandHint =
        makeLabel("lblCommandHint", QStringLiteral("The program, then its arguments, one a line."), false);
    PlaceToMargin(lblCommandHint, lDeeper, 3225);
    txtCommand = new QPlainTextEdit(this);
    txtCommand->setObjectName(QStringLiteral("txtCommand"));
    // Tab moves focus on instead of typing a tab, and each line stays one argument without
    // wrapping.
    txtCommand->setTabChangesFocus(true);
    txtCommand->setLineWrapMode(QPlainTextEdit::NoWrap);
    PlaceToMargin(txtCommand, lDeeper, 3510, 780);
    chkCommandAway = makeCheck("chkCommandAway", QStringLiteral("Only while I am Away"));
    PlaceToMargin(chkCommandAway, lDeeper, 4350);
    cmdTestCommand = makeTest("cmdTestCommand", kWayCommand, 4650);
    lblTestCommand = makeLabel("lblTestCommand", {}, false);
    PlaceToMargin(lblTestCommand, lReportLeft, 4710);

    lblQuiet = makeLabel("lblQuiet", QStringLiteral("Quiet hours"), true);
    PlaceToMargin(lblQuiet, lLeft, 5220);
    chkQuiet = makeCheck("chkQuiet", QStringLiteral("&Quiet from"));
    PlaceTwips(chkQuiet, lIndent, 5550, 1560, kBoxHeight);
    tmeQuietFrom = new QTimeEdit(this);
    tmeQuietFrom->setObjectName(QStringLiteral("tmeQuietFrom"));
    tmeQuietFrom->setDisplayFormat(QStringLiteral("HH:mm"));
    PlaceTwips(tmeQuietFrom, lIndent + 1620, 5550, 1080, kBoxHeight);
    lblQuietTo = makeLabel("lblQuietTo", QStringLiteral("to"), false);
    PlaceTwips(lblQuietTo, lIndent + 2760, 5580, 360, kLineHeight);
    tmeQuietTo = new QTimeEdit(this);
    tmeQuietTo->setObjectName(QStringLiteral("tmeQuietTo"));
    tmeQuietTo->setDisplayFormat(QStringLiteral("HH:mm"));
    PlaceTwips(tmeQuietTo, lIndent + 3180, 5550, 1080, kBoxHeight);
    const std::array<QString, 7> cDays = {QStringLiteral("Mo"), QStringLiteral("Tu"), QStringLiteral("We"),
                                          QStringLiteral("Th"), QStringLiteral("Fr"), QStringLiteral("Sa"),
                                          QStringLiteral("Su")};
    for (std::size_t i = 0; i < cDays.size(); ++i) {
        auto* pDay = new QCheckBox(cDays[i], this);
        pDay->setObjectName(QStringLiteral("chkQuietDay%1").arg(i));
        // Lefts run from 7020 to 11820, and the last box ends at 12580, within the right margin.
        PlaceTwips(pDay, lDeeper + int(i) * 800, 5940, 760, kLineHeight);
        chkQuietDays[i] = pDay;
    }
    lblQuietNote = makeLabel(
        "lblQuietNote", QStringLiteral("No popups, notifications or pushes; one popup at the end."), false);
    PlaceToMargin(lblQuietNote, lDeeper, 6270);
}

void frmOptions::ElsewhereToggled()
{
    // Not while the controls are being made.
    if (!chkQuietDays.back())
        return;
    for (QWidget* pPart : std::initializer_list<QWidget*>{optNotifyAlso, optNotifyInstead})
        pPart->setEnabled(chkNotify->isChecked());
    for (QWidget* pPart :
         std::initializer_list<QWidget*>{txtPushAddress, lblPushForm, cboPushForm, chkPushAway})
        pPart->setEnabled(chkPush->isChecked());
    for (QWidget* pPart : std::initializer_list<QWidget*>{lblCommandHint, txtCommand, chkCommandAway})
        pPart->setEnabled(chkCommand->isChecked());
    for (QWidget* pPart : std::initializer_list<QWidget*>{tmeQuietFrom, lblQuietTo, tmeQuietTo})
        pPart->setEnabled(chkQuiet->isChecked());
    // The null check covers day boxes not yet made.
    for (QCheckBox* pDay : chkQuietDays) {
        if (pDay)
            pDay->setEnabled(chkQuiet->isChecked());
    }
}

// Copies only the alerts-elsewhere and quiet-hours controls into oInto. TestAlert uses it on a
// copy, and ApplyOptions on the live settings.
void frmOptions::ShownElsewhere(modConfiguration::Settings& oInto) const
{
    oInto.NotifyEnabled = chkNotify->isChecked();
    oInto.NotifyInstead = optNotifyInstead->isChecked();
    oInto.PushEnabled = chkPush->isChecked();
    // Comes from sPushAddress, not the box, because the box may be showing the masked form. The
    // address is trimmed and cut to the maximum text length.
    oInto.PushAddress = sPushAddress.trimmed().left(modConfiguration::SettingDeclaration::kMaxTextLength);
    // Clamped keeps the index within the setting's range, including -1 from an empty combo box.
    oInto.PushForm = modConfiguration::Setting::PushForm.Clamped(cboPushForm->currentIndex());
    oInto.PushOnlyAway = chkPushAway->isChecked();
    oInto.CommandEnabled = chkCommand->isChecked();
    oInto.CommandLine = txtCommand->toPlainText().left(modConfiguration::SettingDeclaration::kMaxTextLength);
    oInto.CommandOnlyAway = chkCommandAway->isChecked();
    oInto.QuietEnabled = chkQuiet->isChecked();
    oInto.QuietFrom = MinutesOf(tmeQuietFrom->time());
    oInto.QuietTo = MinutesOf(tmeQuietTo->time());
    int iDays = 0;
    for (std::size_t i = 0; i < chkQuietDays.size(); ++i) {
        // One bit per day, Monday in bit 0 and Sunday in bit 6, so Monday and Friday give 1 + 16 =
        // 17.
        if (chkQuietDays[i]->isChecked())
            iDays |= 1 << i;
    }
    oInto.QuietDays = iDays;
}

// Maps a test way to the label that reports on it. An unknown way gives nullptr.
QLabel* frmOptions::ReportLabel(int iWay) const
{
    switch (iWay) {
    case kWayNotification:
        return lblTestNotify;
    case kWayPush:
        return lblTestPush;
    case kWayCommand:
        return lblTestCommand;
    default:
        return nullptr;
    }
}

void frmOptions::TestAlert(int iWay)
{
    QLabel* pReport = ReportLabel(iWay);
    pReport->setText(QStringLiteral("Sending..."));
    pReport->setToolTip({});
    // A copy: the current settings with this column's unapplied choices laid over them. A test
    // therefore uses what is on screen, and the stored settings stay unchanged until Apply.
    modConfiguration::Settings oShown = modConfiguration::Current();
    ShownElsewhere(oShown);
    // The owner does the sending. Its answer comes back through TestAlertAnswered for the same
    // way, replacing "Sending...".
    emit testAlertRequested(iWay, oShown);
}

void frmOptions::TestAlertAnswered(int iWay, const QString& sReport)
{
    QLabel* pReport = ReportLabel(iWay);
    // An unknown way has no label and the answer is dropped.
    if (!pReport)
        return;
    // The whole answer in the tool tip; the line shows what fits.
    QString sLine = sReport.simplified();
    // simplified() has already folded line breaks and runs of spaces into single spaces. Escaping
    // keeps the tool tip from reading the answer as rich text.
    pReport->setToolTip(sLine.toHtmlEscaped());
    // Elided at the label's current width, so a long answer ends in an ellipsis on screen.
    pReport->setText(pReport->fontMetrics().elidedText(sLine, Qt::ElideRight, pReport->width()));
}

void frmOptions::FillOptions()
{
    // Only reads. ApplyOptions takes the same object by non-const reference and writes to it.
    const modConfiguration::Settings& settings = modConfiguration::Current();

    chkHistoryTrack->setCheckState(BoolToCheckValue(settings.HistoryEnabled));
    chkHistoryStyle->setCheckState(
        BoolToCheckValue(settings.PendingHistoryStyle == modConfiguration::kHistoryOpenPage));
    txtHistorySize->setText(QString::number(settings.PendingHistorySize));

    // A style this dialog does not know (a hand-edited settings file) selects
    // no option; applying then leaves the style as it is.
    for (QRadioButton* pOption : optUpdateStyle)
        pOption->setAutoExclusive(false);
    // Auto-exclusive buttons refuse to uncheck the checked one. With exclusivity off, a style
    // outside 0..2 can leave all three unchecked.
    for (std::size_t i = 0; i < optUpdateStyle.size(); ++i)
        optUpdateStyle[i]->setChecked(settings.OrvaneStyle == int(i));
    // Exclusivity returns for the user's own clicks.
    for (QRadioButton* pOption : optUpdateStyle)
        pOption->setAutoExclusive(true);

    chkMiscRememberPreviousValue->setCheckState(BoolToCheckValue(settings.RememberPreviousValue));

    const bool bIdle = settings.IdleSeconds > 0;
    chkIdleMinutes->setCheckState(BoolToCheckValue(bIdle));
    txtIdleMinutes->setEnabled(bIdle);
    // When idle is off the box shows 0 and is disabled, so turning the checkbox on starts from
    // zero.
    txtIdleMinutes->setText(QString::number(bIdle ? settings.IdleSeconds / 60 : 0));

    // Autostart is read from the system, not from the settings, and ApplyOptions writes it back
    // the same way.
    chkStartWhenWindowsStarts->setCheckState(BoolToCheckValue(modConfiguration::IsAutostartEnabled()));

    chkHealth->setCheckState(BoolToCheckValue(settings.HealthEnabled));
    txtHealthChecks->setText(QString::number(settings.HealthBadChecks));
    txtHealthMinutes->setText(QString::number(settings.HealthMinutes));
    // Called directly because setting the check state to the value it already has emits no toggled
    // signal.
    HealthToggled(settings.HealthEnabled);

    txtValueHistoryValues->setText(QString::number(settings.ValueHistoryValues));
    txtValueHistoryDays->setText(QString::number(settings.ValueHistoryDays));

    chkNotify->setChecked(settings.NotifyEnabled);
    // Both are set, because a radio button in an exclusive group cannot be unchecked on its own.
    optNotifyInstead->setChecked(settings.NotifyInstead);
    optNotifyAlso->setChecked(!settings.NotifyInstead);
    chkPush->setChecked(settings.PushEnabled);
    sPushAddress = settings.PushAddress;
    // A focused box shows the full address, since focus-out will mask it again. An empty address
    // shows as empty.
    txtPushAddress->setText(txtPushAddress->hasFocus() || sPushAddress.isEmpty()
                                ? sPushAddress
                                : AlertForms::Masked(sPushAddress));
    cboPushForm->setCurrentIndex(settings.PushForm);
    chkPushAway->setChecked(settings.PushOnlyAway);
    chkCommand->setChecked(settings.CommandEnabled);
    txtCommand->setPlainText(settings.CommandLine);
    chkCommandAway->setChecked(settings.CommandOnlyAway);
    chkQuiet->setChecked(settings.QuietEnabled);
    // Each time is stored as minutes since midnight.
    tmeQuietFrom->setTime(TimeOfMinutes(settings.QuietFrom));
    tmeQuietTo->setTime(TimeOfMinutes(settings.QuietTo));
    for (std::size_t i = 0; i < chkQuietDays.size(); ++i)
        chkQuietDays[i]->setChecked((settings.QuietDays >> i) & 1);
    // Called once at the end so every dependent control matches the states just loaded, whatever
    // toggled or did not.
    ElsewhereToggled();
}

void frmOptions::ApplyOptions()
{
    // Writes straight into the live settings. Nothing goes back if a later step fails.
    modConfiguration::Settings& settings = modConfiguration::Current();

    settings.HistoryEnabled = CheckValueToBool(chkHistoryTrack->checkState());
    settings.PendingHistorySize = InRange(txtHistorySize->text(), modConfiguration::Setting::HistorySize);
    settings.PendingHistoryStyle = CheckValueToBool(chkHistoryStyle->checkState())
                                       ? modConfiguration::kHistoryOpenPage
                                       : modConfiguration::kHistoryShowAgain;
    for (std::size_t i = 0; i < optUpdateStyle.size(); ++i) {
        // With no style checked, the stored style is left as it was.
        if (optUpdateStyle[i]->isChecked())
            settings.OrvaneStyle = int(i);
    }
    settings.RememberPreviousValue = CheckValueToBool(chkMiscRememberPreviousValue->checkState());
    // Minutes are multiplied before rounding, so "1.5" gives 90 seconds, and an unchecked box
    // stores 0, meaning off.
    settings.IdleSeconds = CheckValueToBool(chkIdleMinutes->checkState())
                               ? ToSetting(LeadingNumber(txtIdleMinutes->text()) * 60.0)
                               : 0;
    settings.HealthEnabled = CheckValueToBool(chkHealth->checkState());
    settings.HealthBadChecks = InRange(txtHealthChecks->text(), modConfiguration::Setting::HealthBadChecks);
    settings.HealthMinutes = InRange(txtHealthMinutes->text(), modConfiguration::Setting::HealthMinutes);
    settings.ValueHistoryValues =
        InRange(txtValueHistoryValues->text(), modConfiguration::Setting::ValueHistoryValues);
    settings.ValueHistoryDays =
        InRange(txtValueHistoryDays->text(), modConfiguration::Setting::ValueHistoryDays);
    ShownElsewhere(settings);

    // Applies, then saves the settings just written; autostart is set outside the settings, last.
    modConfiguration::ApplyConfiguration();
    modConfiguration::SaveConfiguration();
    modConfiguration::SetAutostart(CheckValueToBool(chkStartWhenWindowsStarts->checkState()));
}

void frmOptions::Changed()
{
    cmdApply->setEnabled(true);
}

void frmOptions::IdleToggled(bool bChecked)
{
    txtIdleMinutes->setEnabled(bChecked);
}

void frmOptions::HealthToggled(bool bChecked)
{
    for (QWidget* pPart : std::initializer_list<QWidget*>{lblHealthChecks, txtHealthChecks, lblHealthMinutes,
                                                          txtHealthMinutes})
        pPart->setEnabled(bChecked);
}

void frmOptions::Apply()
{
    ApplyOptions();
    // Disabled until the next change, through Changed.
    cmdApply->setEnabled(false);
}

void frmOptions::Ok()
{
    ApplyOptions();
    // accept closes the dialog, so Ok is Apply followed by closing.
    accept();
}

void frmOptions::ClearBrowserData()
{
    // Disabled until BrowserDataCleared, so no second request starts while one is running.
    cmdClearBrowserData->setEnabled(false);
    lblBrowserData->setText(QStringLiteral("Clearing..."));
    emit clearBrowserDataRequested();
}

void frmOptions::BrowserDataCleared(bool bCleared)
{
    // Either answer makes the button usable again.
    cmdClearBrowserData->setEnabled(true);
    lblBrowserData->setText(bCleared ? QStringLiteral("The browser data was cleared.")
                                     : QStringLiteral("Some of it could not be removed."));
}

void frmOptions::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // Centred only on the first show. After that the window keeps wherever it was last put.
    if (bPlaced)
        return;
    bPlaced = true;
    CentreOnScreen(this);
}

void frmOptions::paintEvent(QPaintEvent* pEvent)
{
    QDialog::paintEvent(pEvent);
    // The gradient starts at 7440 twips and runs to the foot, 120 twips above the buttons.
    PaintFootGradient(this, TwipsToPixelsY(kGradientTopTwips));
}

bool frmOptions::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The push address shows its secrets only while it is edited.
    if (pWatched == txtPushAddress && !sPushAddress.isEmpty()) {
        // Blocks textChanged, so masking and unmasking do not count as a change and enable Apply.
        const QSignalBlocker oQuiet(txtPushAddress);
        if (pEvent->type() == QEvent::FocusIn)
            txtPushAddress->setText(sPushAddress);
        else if (pEvent->type() == QEvent::FocusOut)
            txtPushAddress->setText(AlertForms::Masked(sPushAddress));
    }
    // qobject_cast gives null for anything not a line edit, and the push address is not in the
    // table, so only the six number boxes are found.
    const auto it = cNumberBoxes.constFind(qobject_cast<QLineEdit*>(pWatched));
    if (pEvent->type() == QEvent::FocusOut && it != cNumberBoxes.cend()) {
        QLineEdit* pBox = it.key();
        // For example, "12abc" becomes "12", and a number outside its setting's range becomes the
        // nearest one the setting takes. This text rewrite counts as a change.
        const QString sPlain = PlainInRange(pBox->text(), **it);
        if (sPlain != pBox->text())
            pBox->setText(sPlain);
    }
    // The event always goes on; the filter only rewrites text.
    return QDialog::eventFilter(pWatched, pEvent);
}

frmOptions* ShowOptionsDialog(QWidget* pOwner)
{
    // FindOpenWindow looks for an open options window, and the lambda makes one.
    return RaiseOrCreate(FindOpenWindow<frmOptions>(), [pOwner] {
        auto* pDialog = new frmOptions(pOwner);
        // Freed on close, and closing it never counts toward quitting the application, even when
        // it is the last window open.
        pDialog->setAttribute(Qt::WA_DeleteOnClose);
        pDialog->setAttribute(Qt::WA_QuitOnClose, false);
        pDialog->show();
        // Activated so that a window opened from the tray receives focus.
        pDialog->activateWindow();
        return pDialog;
    });
}
