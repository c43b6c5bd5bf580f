/*
 * Serves the demo site's pages as complete HTTP replies built in memory. Answer takes a path and
 * the Authorization header, works out the current step once from the time since construction, and
 * picks a page by exact path. Each page's values come from the static step functions, which are
 * plain arithmetic on the step, so the same step always gives the same numbers. Html wraps a title
 * and a body in one shared frame, and logos are 32-pixel PNGs drawn with QPainter from shapes.
 * Unknown paths, and logo names with no drawing, fall through to one 404 page.
 */
#include "DemoPages.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <array>
#include <functional>

namespace {

// Width and height in pixels of every badge; Badge insets its rounded square by one pixel on each
// side.
constexpr int kLogoSize = 32;

// Headline picks from these by the step modulo the array size: step 7 shows the second one.
const std::array<const char*, 6> kHeadlines = {
    "Harbour festival opens with fireworks tonight", "Heavy rain expected over the weekend",
    "City library extends its opening hours",        "Local team wins the cup after a long rain delay",
    "New tram line to the harbour starts in May",    "Bakers' market moves to the old town square",
};

// One caption for each colour of the picture of the day.
const std::array<const char*, 6> kDailyCaptions = {
    "Sunrise over the harbour", "A clear blue morning", "Green hills after the rain",
    "Lavender fields at dusk",  "A red sky at night",   "The sea at noon",
};

// Indexed by the same step modulo 6 as kDailyCaptions, so the badge colour and the caption on the
// gallery page belong together.
const std::array<QColor, 6> kDailyColours = {
    QColor(0xE5, 0x8E, 0x26), QColor(0x2E, 0x86, 0xC1), QColor(0x27, 0xAE, 0x60),
    QColor(0x8E, 0x44, 0xAD), QColor(0xC0, 0x39, 0x2B), QColor(0x16, 0xA0, 0x85),
};

// Escapes the characters HTML gives a meaning to, such as < and &, so table text shows as text;
// Html leaves this to callers for anything they put into the body.
QString Escaped(const QString& sText)
{
    return sText.toHtmlEscaped();
}

// The pictures are drawn from shapes only: the server has no fonts.
QByteArray Png(const QImage& oImage)
{
    // QBuffer writes straight into png; if saving fails the array stays empty, which Answer treats
    // like an unknown logo.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    oImage.save(&buffer, "PNG");
    return png;
}

// A rounded badge in the colour, with a white picture drawn on it.
QByteArray Badge(const QColor& oColour, const std::function<void(QPainter&)>& fnDraw)
{
    // Transparent ARGB, so the corners outside the rounded square stay see-through.
    QImage oImage(kLogoSize, kLogoSize, QImage::Format_ARGB32);
    oImage.fill(Qt::transparent);
    QPainter painter(&oImage);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(oColour);
    painter.drawRoundedRect(QRectF(1, 1, kLogoSize - 2, kLogoSize - 2), 6, 6);
    // Each drawing starts with a white 3-pixel pen with round ends and a white brush; drawings
    // that want only filled shapes turn the pen off, as tickets and trains do.
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::white);
    // fnDraw runs on the same painter before end(), so it may change the pen and brush freely.
    fnDraw(painter);
    painter.end();
    return Png(oImage);
}

// Returns an empty array for any name not listed here; lStep only matters to the daily badge.
QByteArray Logo(const QByteArray& sName, qint64 lStep)
{
    if (sName == "exchange") { // a rising line
        return Badge(QColor(0x1E, 0x84, 0x49), [](QPainter& painter) {
            painter.drawPolyline(
                QPolygonF({QPointF(6, 23), QPointF(13, 15), QPointF(18, 19), QPointF(26, 8)}));
        });
    }
    if (sName == "tickets") { // a ticket with its stub
        const QColor oOrange(0xE6, 0x7E, 0x22);
        // oOrange is captured by reference because Badge calls the drawing before Logo returns.
        // The orange bar 1.5 wide at x 19 cuts the white ticket off from its stub.
        return Badge(oOrange, [&oOrange](QPainter& painter) {
            painter.setPen(Qt::NoPen);
            painter.drawRect(QRectF(6, 10, 20, 12));
            painter.setBrush(oOrange);
            painter.drawRect(QRectF(19, 10, 1.5, 12));
        });
    }
    if (sName == "news") { // lines of a page
        return Badge(QColor(0x24, 0x71, 0xA3), [](QPainter& painter) {
            painter.setPen(QPen(Qt::white, 2));
            for (int y = 9; y <= 23; y += 5)
                painter.drawLine(QPointF(7, y), QPointF(y == 23 ? 17 : 25, y));
        });
    }
    if (sName == "members") { // a key
        return Badge(QColor(0x6C, 0x34, 0x83), [](QPainter& painter) {
            // Brush off, so the ring of the key stays open; the two lines are its shaft and one
            // tooth.
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QPointF(11, 16), 4.5, 4.5);
            painter.drawLine(QPointF(15.5, 16), QPointF(26, 16));
            painter.drawLine(QPointF(22, 16), QPointF(22, 21));
        });
    }
    if (sName == "trains") { // a carriage on its wheels
        return Badge(QColor(0x92, 0x2B, 0x21), [](QPainter& painter) {
            painter.setPen(Qt::NoPen);
            painter.drawRoundedRect(QRectF(6, 8, 20, 12), 3, 3);
            painter.drawEllipse(QPointF(11, 23), 2.5, 2.5);
            painter.drawEllipse(QPointF(21, 23), 2.5, 2.5);
        });
    }
    if (sName == "daily") { // a sun that moves, on the colour of the day
        // The colour comes from the step modulo 6 and the sun's x from 9 + (step mod 5) * 3.5:
        // step 7 gives the second colour and x 16, step 4 gives x 23.
        return Badge(kDailyColours.at(std::size_t(lStep % qint64(kDailyColours.size()))),
                     [lStep](QPainter& painter) {
                         painter.setPen(Qt::NoPen);
                         painter.setBrush(QColor(0xFF, 0xF3, 0xB0));
                         painter.drawEllipse(QPointF(9 + double(lStep % 5) * 3.5, 14), 5, 5);
                     });
    }
    return QByteArray();
}

} // namespace

// An interval below 1 is raised to 1, which keeps Step from dividing by zero.
DemoPages::DemoPages(int iIntervalSeconds) : iIntervalSeconds(qMax(1, iIntervalSeconds))
{
    // Step 0 begins here, so steps count from construction, not from the first request.
    oSinceStart.start();
}

qint64 DemoPages::Step() const
{
    // Whole intervals elapsed: with 20 seconds, 45 s after start gives 45000 / 20000 = 2.
    return oSinceStart.elapsed() / (qint64(iIntervalSeconds) * 1000);
}

// Each step moves the price by 0.37 (modulo 0.97) and a whole amount, so two
// steps in a row never show the same price.
QString DemoPages::Price(qint64 lStep)
{
    // Step 0 gives 10011 cents, shown 100.11; step 1 gives 10000 + 48 + 700 = 10748, shown 107.48.
    // The cents stay below 97 and the whole part stays between 100 and 112.
    const qint64 lCents = 10000 + (lStep * 37 + 11) % 97 + ((lStep * 7) % 13) * 100;
    // Cents are padded to two digits, so 5 cents shows as .05.
    return QStringLiteral("%1.%2").arg(lCents / 100).arg(lCents % 100, 2, 10, QLatin1Char('0'));
}

// Always rising, by 5 to 35 a step.
qint64 DemoPages::TicketsSold(qint64 lStep)
{
    // Step 0 gives 1000, step 1 gives 1020 + 7 = 1027, and step 3 gives 1060 + 5 = 1065.
    return 1000 + 20 * lStep + (lStep * 7) % 16;
}

QString DemoPages::Headline(qint64 lStep)
{
    return QString::fromUtf8(kHeadlines.at(std::size_t(lStep % qint64(kHeadlines.size()))));
}

// New messages arrive every second step.
int DemoPages::NewMessages(qint64 lStep)
{
    // Steps 0 and 1 give 1, steps 2 and 3 give 2, and so on up to 5 at steps 8 and 9; step 10
    // starts again at 1.
    return int((lStep / 2) % 5) + 1;
}

int DemoPages::CheckAgainSeconds(qint64 lStep)
{
    // Alternates between 30 and 45 from step to step, so the check-again span on /departures
    // changes with every step as well.
    return lStep % 2 == 0 ? 30 : 45;
}

QString DemoPages::DailyCaption(qint64 lStep)
{
    return QString::fromUtf8(kDailyCaptions.at(std::size_t(lStep % qint64(kDailyCaptions.size()))));
}

// Between 29.90 and 89.90, never the same two steps in a row.
QString DemoPages::Fare(qint64 lStep)
{
    // Step 0 gives 29.90; step 1 gives 29 + 13 + 1 = 43, shown 43.90. Only the whole part varies,
    // and the cents are always .90.
    return QStringLiteral("%1.90").arg(29 + (lStep * 13) % 61 + (lStep % 2));
}

QString DemoPages::NextDeparture(qint64 lStep)
{
    // Minutes from midnight, starting at 08:00, moving 7 minutes a step and wrapping after 14
    // hours: step 10 gives 480 + 70 = 550, shown 09:10, and the latest possible time is 21:59.
    const qint64 lMinutes = 8 * 60 + (lStep * 7) % (14 * 60);
    return QStringLiteral("%1:%2")
        .arg(lMinutes / 60, 2, 10, QLatin1Char('0'))
        .arg(lMinutes % 60, 2, 10, QLatin1Char('0'));
}

QByteArray DemoPages::Html(const QString& sTitle, const QString& sBody) const
{
    // %1 appears twice and QString::arg fills every occurrence, so the escaped title is both the
    // window title and the heading. The body goes in unchanged because it holds the page's markup.
    const QString sPage =
        QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n"
                       "<style>body{font-family:sans-serif;margin:2em;max-width:40em}"
                       "b{font-size:1.3em}.note{color:#666}</style></head>\n"
                       "<body>\n<p class=\"note\"><a href=\"/\">Orvane demo pages</a> &middot; "
                       "these pages change every %2 seconds</p>\n<h1>%1</h1>\n%3</body></html>\n")
            .arg(Escaped(sTitle))
            .arg(iIntervalSeconds)
            .arg(sBody);
    // UTF-8, to match the charset named in the meta tag and in Answer's content type.
    return sPage.toUtf8();
}

DemoPages::Reply DemoPages::Answer(const QByteArray& sPath, const QByteArray& sAuthorization) const
{
    // Taken once, so every value in one reply belongs to the same step even if an interval ends
    // during the call.
    const qint64 lStep = Step();
    Reply oReply;
    // The default for every page; only logos and the JSON data replace it.
    oReply.contentType = QByteArrayLiteral("text/html; charset=utf-8");

    if (sPath.startsWith("/logos/") && sPath.endsWith(".png")) {
        // Cuts off the 7 characters of /logos/ and the 4 of .png: /logos/news.png gives news.
        oReply.body = Logo(sPath.mid(7, sPath.size() - 11), lStep);
        oReply.contentType = QByteArrayLiteral("image/png");
        // An unknown logo name leaves the body empty and falls through to the 404 page below.
        if (!oReply.body.isEmpty())
            return oReply;
    } else if (sPath == "/") {
        oReply.body = Html(
            QStringLiteral("Orvane demo pages"),
            QStringLiteral(
                "<p>Each page belongs to one of the example plugins in the examples folder.</p>\n<ul>\n"
                "<li><a href=\"/stocks\">Demo Exchange</a>: a value that changes (stock-price.orv)</li>\n"
                "<li><a href=\"/tickets\">Ticket office</a>: a change by a minimum (tickets-sold.orv)</li>\n"
                "<li><a href=\"/news\">Town news</a>: a word to look for (news-word.orv)</li>\n"
                "<li><a href=\"/members\">Members' corner</a>: a user name and password, demo and demo "
                "(members-login.orv)</li>\n"
                "<li><a href=\"/departures\">Departures</a>: the page says when to look again "
                "(departures-interval.orv)</li>\n"
                "<li><a href=\"/gallery\">Picture of the day</a>: a logo that changes "
                "(picture-of-the-day.orv)</li>\n"
                "<li><a href=\"/fares\">Night trains</a>: a page its script fills in "
                "(night-train-fares.orv)</li>\n</ul>\n"));
        return oReply;
    } else if (sPath == "/stocks") {
        oReply.body =
            Html(QStringLiteral("Demo Exchange"),
                 QStringLiteral("<table><tr><th>Share</th><th>Price</th></tr>\n"
                                "<tr><td>ORV Holdings</td><td><b id=\"price\">%1</b> EUR</td></tr>\n"
                                "</table>\n")
                     .arg(Price(lStep)));
        return oReply;
    } else if (sPath == "/tickets") {
        oReply.body =
            Html(QStringLiteral("Ticket office"), QStringLiteral("<p>Summer concert, tickets sold so far: "
                                                                 "<b id=\"sold\">%1</b></p>\n")
                                                      .arg(TicketsSold(lStep)));
        return oReply;
    } else if (sPath == "/news") {
        oReply.body = Html(QStringLiteral("Town news"),
                           QStringLiteral("<h2 id=\"headline\">%1</h2>\n<p>More news soon.</p>\n")
                               .arg(Escaped(Headline(lStep))));
        return oReply;
    } else if (sPath == "/members") {
        // Built from the class constants on each call and compared byte for byte, so the scheme
        // word must match Basic exactly.
        const QByteArray sExpected =
            "Basic " + QByteArray(QByteArray(kUserName) + ':' + QByteArray(kPassword)).toBase64();
        // Trimmed, so spaces around the header value do not matter; a missing header arrives empty
        // and fails.
        if (sAuthorization.trimmed() != sExpected) {
            oReply.iStatus = 401;
            // The challenge header makes browsers ask for a user name and password.
            oReply.headers.append({QByteArrayLiteral("WWW-Authenticate"),
                                   QByteArrayLiteral("Basic realm=\"Orvane demo members\"")});
            oReply.body = Html(QStringLiteral("Members' corner"),
                               QStringLiteral("<p>Please sign in (user name demo, password demo).</p>\n"));
            return oReply;
        }
        oReply.body = Html(QStringLiteral("Members' corner"),
                           QStringLiteral("<p>Welcome back. You have <b id=\"messages\">%1</b> new "
                                          "messages.</p>\n")
                               .arg(NewMessages(lStep)));
        return oReply;
    } else if (sPath == "/departures") {
        oReply.body = Html(QStringLiteral("Departures"),
                           QStringLiteral("<p>Next train to the harbour: <b id=\"departure\">%1</b></p>\n"
                                          "<p class=\"note\">Timetable changes often; please check again in "
                                          "<span id=\"check-again\">%2</span> seconds.</p>\n")
                               .arg(NextDeparture(lStep))
                               .arg(CheckAgainSeconds(lStep)));
        return oReply;
    } else if (sPath == "/fares") {
        // As many shops send their pages: a frame, and a script that fetches
        // the fares and builds the page from them. The page as downloaded
        // holds no fare at all.
        oReply.body =
            Html(QStringLiteral("Night trains"),
                 QStringLiteral("<div id=\"board\"><p class=\"note\">Loading the fares...</p></div>\n"
                                "<noscript>Please turn on JavaScript to see the fares.</noscript>\n"
                                "<script>\n"
                                "fetch('/fares/data.json').then(r => r.json()).then(d => {\n"
                                "  const p = document.createElement('p');\n"
                                "  const b = document.createElement('b');\n"
                                "  b.id = 'fare'; b.textContent = d.fare;\n"
                                "  p.append('Cheapest fare to the coast tonight: ', b, ' EUR');\n"
                                "  document.getElementById('board').replaceChildren(p);\n"
                                "});\n"
                                "</script>\n"));
        return oReply;
    } else if (sPath == "/fares/data.json") {
        oReply.contentType = QByteArrayLiteral("application/json");
        // Fare yields only digits and .90, so it goes into the JSON string without escaping.
        oReply.body = QStringLiteral("{\"fare\": \"%1\"}\n").arg(Fare(lStep)).toUtf8();
        return oReply;
    } else if (sPath == "/gallery") {
        oReply.body =
            Html(QStringLiteral("Picture of the day"),
                 QStringLiteral("<p><img src=\"/logos/daily.png\" alt=\"Picture of the day\" width=\"96\" "
                                "height=\"96\"></p>\n<p id=\"caption\">%1</p>\n")
                     .arg(Escaped(DailyCaption(lStep))));
        return oReply;
    }

    oReply.iStatus = 404;
    // Needed after a failed logo request, which has already set image/png.
    oReply.contentType = QByteArrayLiteral("text/html; charset=utf-8");
    oReply.body = Html(QStringLiteral("Not found"), QStringLiteral("<p>No such demo page.</p>\n"));
    return oReply;
}
