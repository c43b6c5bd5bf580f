#include "HttpBasics.h"

#include <QUrl>

// Errors that mean the site could not be reached at all, as opposed to a
// transfer that started and then went wrong. Qt reports a host or network
// that cannot be reached as an unknown network error.
bool IsUnreachableError(QNetworkReply::NetworkError eError)
{
    switch (eError) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

QString UserAgent()
{
    return QStringLiteral("Orvane/" ORVANE_VERSION " (from ") + QLatin1String(kMakerWebSite) + u')';
}

bool IsWebAddress(const QUrl& oUrl)
{
    const QString sScheme = oUrl.scheme();
    return !oUrl.host().isEmpty() && (sScheme == QLatin1String("http") || sScheme == QLatin1String("https"));
}
