#include "WizardURLTest.h"

#include "DebugLog.h"
#include "modHttp.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

bool IsRedirect(int iStatus)
{
    return iStatus >= 300 && iStatus < 400;
}

} // namespace

std::optional<int> FetchStatusCode(QNetworkAccessManager& oTransfer, const QString& sURL,
                                   const QString& sPOST)
{
    QUrl oUrl(sURL.trimmed());
    const QString sScheme = oUrl.scheme();
    if (!oUrl.isValid() || oUrl.host().isEmpty() ||
        (sScheme != QLatin1String("http") && sScheme != QLatin1String("https"))) {
        DebugLog(u"FetchStatusCode: not a web address: " + MaskSecretsForLog(sURL));
        return std::nullopt;
    }

    // The question is whether the page asks for credentials: none go with
    // the request, not even those written into the address.
    oUrl.setUserInfo(QString());
    QNetworkRequest oRequest(oUrl);
    oRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          QNetworkRequest::NoLessSafeRedirectPolicy);
    QPointer<QNetworkReply> pReply;
    if (sPOST.isEmpty()) {
        pReply = oTransfer.get(oRequest);
    } else {
        oRequest.setHeader(QNetworkRequest::ContentTypeHeader,
                           QByteArrayLiteral("application/x-www-form-urlencoded"));
        pReply = oTransfer.post(oRequest, sPOST.toUtf8());
    }

    std::optional<int> iStatus;
    QEventLoop oLoop;
    QTimer oDeadline;
    oDeadline.setSingleShot(true);
    QObject::connect(&oDeadline, &QTimer::timeout, &oLoop, &QEventLoop::quit);
    QObject::connect(pReply.data(), &QNetworkReply::finished, &oLoop, &QEventLoop::quit);
    QObject::connect(pReply.data(), &QObject::destroyed, &oLoop, &QEventLoop::quit);
    // The head of the final answer is all we want: a page of any size
    // behind it is not downloaded.
    QObject::connect(pReply.data(), &QNetworkReply::readyRead, &oLoop, [&] {
        const QVariant status = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && !IsRedirect(status.toInt())) {
            iStatus = status.toInt();
            oLoop.quit();
        }
    });
    oDeadline.start(kFetchTimeoutMs);
    if (!pReply->isFinished())
        oLoop.exec();

    if (!pReply)
        return std::nullopt;
    if (!iStatus) {
        // Finished with no body read: an answer without a body, a 401 that
        // Qt turns into an error, or no answer at all.
        const QVariant status = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (pReply->isFinished() && status.isValid())
            iStatus = status.toInt();
    }
    QObject::disconnect(pReply.data(), nullptr, &oLoop, nullptr);
    if (!pReply->isFinished())
        pReply->abort();
    pReply->deleteLater();
    if (!iStatus)
        DebugLog(u"FetchStatusCode: no answer: " + MaskSecretsForLog(sURL));
    return iStatus;
}
