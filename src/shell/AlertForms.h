#pragma once

// What an alert looks like once it leaves the program: Orvane's own JSON
// (for a push and a command's standard input), the three forms of a push,
// and an address with its secrets masked for showing and logging.

#include "AlertChannel.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace AlertForms {

// {"plugin","title","items":[{"description","value"}],"url","time"}, as
// UTF-8 JSON; any text survives (quotes, line breaks, NULs, text beyond the
// basic plane).
QByteArray OrvaneJson(const AlertNotice& oNotice, const QString& sPlugin);

// The items as lines of text: "description: value".
QString ItemsText(const AlertNotice& oNotice);

// A header value that stays one header: control characters become spaces,
// and text beyond ASCII is sent as an RFC 2047 encoded word.
QByteArray HeaderValue(const QString& sText);

// One push request: where it goes, its headers and its body.
struct PushRequest {
    QUrl oUrl;
    QList<QPair<QByteArray, QByteArray>> cHeaders;
    QByteArray body;
};
// iForm is one of modConfiguration's kPush… forms.
PushRequest MakePush(int iForm, const QUrl& oAddress, const AlertNotice& oNotice, const QString& sPlugin);

// Only http and https addresses with a host are pushed to; empty when it
// is fine, else why not.
QString AddressProblem(const QUrl& oAddress);

// The address as it may be shown or logged: a password and every value of
// its query (tokens travel there) are masked.
QString Masked(const QUrl& oAddress);
QString Masked(const QString& sAddress);

} // namespace AlertForms
