#pragma once

// The pages of the demo site: a share price, a ticket counter, the local
// news, a members' page behind a password, a departures board that says when
// to look again, a picture of the day and night train fares that only the
// page's script fills in. Every value is worked out from the
// number of change intervals since the site started, so the pages change in
// steps and the same step always shows the same page.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QString>

class DemoPages {
public:
    struct Reply {
        int iStatus = 200;
        QByteArray contentType;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };

    // The user name and password the members' page accepts.
    static constexpr char kUserName[] = "demo";
    static constexpr char kPassword[] = "demo";

    explicit DemoPages(int iIntervalSeconds);

    // sPath without the query; sAuthorization is the request's header as sent.
    Reply Answer(const QByteArray& sPath, const QByteArray& sAuthorization) const;
    qint64 Step() const;

    // What each page shows at a step.
    static QString Price(qint64 lStep);
    static qint64 TicketsSold(qint64 lStep);
    static QString Headline(qint64 lStep);
    static int NewMessages(qint64 lStep);
    static int CheckAgainSeconds(qint64 lStep);
    static QString NextDeparture(qint64 lStep);
    static QString DailyCaption(qint64 lStep);
    static QString Fare(qint64 lStep);

private:
    QByteArray Html(const QString& sTitle, const QString& sBody) const;

    int iIntervalSeconds;
    QElapsedTimer oSinceStart;
};
