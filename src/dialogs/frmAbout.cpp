#include "frmAbout.h"

#include "ProgramData.h"
#include "ScreenTwips.h"
#include "modXPTheme.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace {

// The window's inside, in twips.
constexpr int kWidthTwips = 5340;
constexpr int kHeightTwips = 2085;
// The gradient starts below the last text line, which ends at 120 + 4 × 255 = 1140, and above the
// link row at 1590, so the link and the button stand on it.
constexpr int kGradientTopTwips = 1380;

constexpr int kMargin = 120;
constexpr int kLineHeight = 255;
constexpr int kButtonWidth = 1095;
constexpr int kButtonHeight = 375;
constexpr int kLinkTop = 1590;
constexpr int kLinkPictureSize = 240;

const QString kProductName = QStringLiteral("Orvane");

// The small picture before the home page link: a navy disc with an amber
// arrow pointing out of it, drawn here so that it needs no file.
QPixmap DrawLinkPicture(int iSize)
{
    // The transparent fill keeps the corners outside the disc showing the window behind.
    QPixmap oPicture(iSize, iSize);
    oPicture.fill(Qt::transparent);
    QPainter painter(&oPicture);
    painter.setRenderHint(QPainter::Antialiasing);
    const double dSize = iSize;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(24, 46, 92));
    // Inset by half a pixel so that the antialiased rim of the disc is not clipped at the pixmap's
    // edge.
    painter.drawEllipse(QRectF(0.5, 0.5, dSize - 1.0, dSize - 1.0));
    QPainterPath arrow;
    // The shaft runs from 25% to 52% of the width between 42% and 58% of the height; the head
    // widens to 25%..75% and ends in a tip at (80%, 50%). For a 16-pixel picture the tip lies at
    // (12.8, 8).
    arrow.moveTo(dSize * 0.25, dSize * 0.42);
    arrow.lineTo(dSize * 0.52, dSize * 0.42);
    arrow.lineTo(dSize * 0.52, dSize * 0.25);
    arrow.lineTo(dSize * 0.80, dSize * 0.50);
    arrow.lineTo(dSize * 0.52, dSize * 0.75);
    arrow.lineTo(dSize * 0.52, dSize * 0.58);
    arrow.lineTo(dSize * 0.25, dSize * 0.58);
    arrow.closeSubpath();
    painter.setBrush(QColor(240, 160, 32));
    painter.drawPath(arrow);
    return oPicture;
}

} // namespace

frmAbout::frmAbout(std::function<void()> fnGoHomePage, QWidget* pOwner)
    : QDialog(pOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      fnGoHomePage(std::move(fnGoHomePage)), lblTitle(new QLabel(this)), lblVersion(new QLabel(this)),
      lblCopyright(new QLabel(this)), lblRights(new QLabel(this)), imgHomePage(new QLabel(this)),
      lblHomePage(new QLabel(this)), picHere(new QLabel(this)),
      cmdOk(new QPushButton(QStringLiteral("&Close"), this)), txt1(new QLineEdit(this))
{
    // BuildWindow must come first: LoadLogo places the logo from width(), which is only right once
    // setFixedSize has run.
    BuildWindow();
    ApplyButtonTheme(this);
    LoadLogo();
}

frmAbout::~frmAbout() = default;

QString frmAbout::LogoPath()
{
    return FindProgramDataFile(QStringLiteral("logo-orvane.gif"));
}

void frmAbout::BuildWindow()
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About ") + kProductName);
    setSizeGripEnabled(false);
    setFont(AlertFont(false));
    UseWhiteBackground(this);
    setFixedSize(TwipsToPixelsX(kWidthTwips), TwipsToPixelsY(kHeightTwips));

    // Each line spans the window less both margins (5340 − 240 = 5100 twips) and is one line high.
    const auto setUp = [](QLabel* pLabel, const char* pName, const QString& sText, int lTop) {
        pLabel->setObjectName(QLatin1String(pName));
        pLabel->setTextFormat(Qt::PlainText);
        pLabel->setText(sText);
        SetGeometryTwips(pLabel, kMargin, lTop, kWidthTwips - 2 * kMargin, kLineHeight);
    };
    setUp(lblTitle, "lblTitle", kProductName, kMargin);
    lblTitle->setFont(AlertFont(true));
    setUp(lblVersion, "lblVersion",
          QStringLiteral("Version %1.%2.%3")
              .arg(ORVANE_VERSION_MAJOR)
              .arg(ORVANE_VERSION_MINOR)
              .arg(ORVANE_VERSION_PATCH),
          kMargin + kLineHeight);
    setUp(lblCopyright, "lblCopyright", QStringLiteral("Copyright \u00A9 2026 The Orvane developers"),
          kMargin + 2 * kLineHeight);
    setUp(lblRights, "lblRights", QStringLiteral("All rights reserved. No warranty of any kind."),
          kMargin + 3 * kLineHeight);

    const int iLinkPicture = TwipsToPixelsX(kLinkPictureSize);
    imgHomePage->setObjectName(QStringLiteral("imgHomePage"));
    imgHomePage->setPixmap(DrawLinkPicture(iLinkPicture));
    // Centred on the button's height: (375 − 240) / 2 = 67 twips below the row's top.
    SetGeometryTwips(imgHomePage, kMargin, kLinkTop + (kButtonHeight - kLinkPictureSize) / 2,
                     kLinkPictureSize, kLinkPictureSize);
    lblHomePage->setObjectName(QStringLiteral("lblHomePage"));
    lblHomePage->setTextFormat(Qt::PlainText);
    lblHomePage->setText(QStringLiteral("Go to the ") + kProductName + QStringLiteral(" web site"));
    lblHomePage->setFont(AlertFont(true));
    QPalette oLinkPalette = lblHomePage->palette();
    oLinkPalette.setColor(QPalette::WindowText, QColor(64, 64, 64));
    lblHomePage->setPalette(oLinkPalette);
    // The text starts 60 twips right of the picture (120 + 240 + 60 = 420), and the button's left
    // is 5340 − 120 − 1095 = 4125, so the label is 4125 − 60 − 420 = 3645 twips wide.
    const int lLinkLeft = kMargin + kLinkPictureSize + 60;
    const int lButtonLeft = kWidthTwips - kMargin - kButtonWidth;
    SetGeometryTwips(lblHomePage, lLinkLeft, kLinkTop, lButtonLeft - 60 - lLinkLeft, kButtonHeight);
    // Picture and label act as one link: the same cursor, tip and event filter.
    for (QLabel* pLink : {imgHomePage, lblHomePage}) {
        pLink->setCursor(Qt::PointingHandCursor);
        pLink->setToolTip(QStringLiteral("Opens the home page in the web browser"));
        pLink->installEventFilter(this);
    }

    picHere->setObjectName(QStringLiteral("picHere"));

    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    // As the default button, Enter closes the box.
    cmdOk->setDefault(true);
    SetGeometryTwips(cmdOk, lButtonLeft, kLinkTop, kButtonWidth, kButtonHeight);
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);

    // Takes the focus whenever the box becomes active, so that no visible
    // control wears a focus frame.
    txt1->setObjectName(QStringLiteral("txt1"));
    SetGeometryTwips(txt1, -3000, -3000, 600, 300);
}

void frmAbout::LoadLogo()
{
    // A missing or unreadable logo leaves the corner empty.
    const QImage oLogo(LogoPath());
    // An empty path from LogoPath also gives a null image and lands here.
    if (oLogo.isNull()) {
        picHere->clear();
        // A zero-sized box at the right margin shows nothing.
        picHere->setGeometry(width() - TwipsToPixelsX(kMargin), TwipsToPixelsY(kMargin), 0, 0);
        return;
    }
    const QPixmap oPicture = QPixmap::fromImage(oLogo);
    picHere->setPixmap(oPicture);
    // The device-independent size keeps a high-DPI image at its logical size.
    const QSize oSize = oPicture.deviceIndependentSize().toSize();
    // Right-aligned to the margin: left = width − margin − logo width.
    picHere->setGeometry(width() - TwipsToPixelsX(kMargin) - oSize.width(), TwipsToPixelsY(kMargin),
                         oSize.width(), oSize.height());
}

bool frmAbout::event(QEvent* pEvent)
{
    // Runs on every activation, not only the first, so the focus always returns to the hidden box.
    if (pEvent->type() == QEvent::WindowActivate)
        txt1->setFocus(Qt::ActiveWindowFocusReason);
    return QDialog::event(pEvent);
}

bool frmAbout::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Acting on release with the pointer still inside lets a press that is dragged off the link do
    // nothing, as with a button.
    if ((pWatched == lblHomePage || pWatched == imgHomePage) &&
        pEvent->type() == QEvent::MouseButtonRelease) {
        const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        const auto* pLink = static_cast<QWidget*>(pWatched);
        if (pMouse->button() == Qt::LeftButton && pLink->rect().contains(pMouse->position().toPoint())) {
            if (fnGoHomePage)
                fnGoHomePage();
            // The click is consumed even when no callback was given.
            return true;
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

void frmAbout::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // Later shows keep whatever position the box has by then instead of centring it again.
    if (bPlaced)
        return;
    bPlaced = true;
    CentreOnScreen(this);
}

void frmAbout::paintEvent(QPaintEvent* pEvent)
{
    QDialog::paintEvent(pEvent);
    // The gradient is redrawn on every paint, after the dialog's own painting.
    PaintFootGradient(this, TwipsToPixelsY(kGradientTopTwips));
}
