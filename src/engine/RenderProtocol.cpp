/*
 * Encodes and decodes the messages between the program and its rendering helper, and frames them
 * for the socket. Each message is a kind byte followed by its fields in QDataStream encoding.
 * Decode reads the kind, then that kind's fields with their caps, and refuses any leftover bytes.
 * FrameReader keeps the state of one partly read frame between calls, so Read can be called
 * whenever the device has more data.
 */
#include "RenderProtocol.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <functional>
#include <utility>

namespace RenderProtocol {

namespace {

// Both sides are built from the same source; the version only keeps the
// stream's own encoding fixed.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;
// The length prefix is a 32-bit unsigned count, big-endian.
constexpr int kLengthBytes = 4;

QByteArray Encode(Kind eKind, const std::function<void(QDataStream&)>& fnWrite)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << quint8(eKind);
    fnWrite(out);
    return payload;
}

bool ReadRender(QDataStream& in, RenderRequest& oRequest)
{
    in >> oRequest.iId >> oRequest.sURL >> oRequest.postData >> oRequest.sUserName >> oRequest.sPassword >>
        oRequest.sUserAgent >> oRequest.iSettleMs >> oRequest.iLimitMs >> oRequest.iDeadlineMs;
    // Any short read sets the stream status, so a truncated payload fails here.
    return in.status() == QDataStream::Ok;
}

bool ReadAnswer(QDataStream& in, RenderAnswer& oAnswer)
{
    quint8 iStatus = 0;
    in >> oAnswer.iId >> iStatus >> oAnswer.iHttpStatus >> oAnswer.bCut >> oAnswer.document >> oAnswer.sNote;
    // A status byte above Failed (2) is refused instead of being cast into the enum.
    if (in.status() != QDataStream::Ok || iStatus > quint8(Status::Failed))
        return false;
    oAnswer.eStatus = Status(iStatus);
    // The caps are checked after reading; an oversized document or note makes the whole answer
    // invalid.
    return oAnswer.document.size() <= kMaxPageBytes && oAnswer.sNote.size() <= kMaxNoteChars;
}

} // namespace

QByteArray EncodeRender(const RenderRequest& oRequest)
{
    return Encode(Kind::Render, [&oRequest](QDataStream& out) {
        out << oRequest.iId << oRequest.sURL << oRequest.postData << oRequest.sUserName << oRequest.sPassword
            << oRequest.sUserAgent << oRequest.iSettleMs << oRequest.iLimitMs << oRequest.iDeadlineMs;
    });
}

QByteArray EncodeCancel(quint32 iId)
{
    return Encode(Kind::Cancel, [iId](QDataStream& out) { out << iId; });
}

QByteArray EncodeAnswer(const RenderAnswer& oAnswer)
{
    return Encode(Kind::Answer, [&oAnswer](QDataStream& out) {
        // Document and note are cut to their caps before writing, so ReadAnswer's size checks
        // accept what is written here; bCut is passed on as given.
        out << oAnswer.iId << quint8(oAnswer.eStatus) << oAnswer.iHttpStatus << oAnswer.bCut
            << oAnswer.document.left(kMaxPageBytes) << oAnswer.sNote.left(kMaxNoteChars);
    });
}

std::optional<Message> Decode(const QByteArray& payload)
{
    QDataStream in(payload);
    in.setVersion(kStreamVersion);
    quint8 iKind = 0;
    in >> iKind;
    Message oMessage;
    bool bRead = false;
    // A kind byte matching no case leaves bRead false, so Decode gives nothing.
    switch (Kind(iKind)) {
    case Kind::Render:
        oMessage.eKind = Kind::Render;
        // The size of the whole payload is checked first; a payload that is too large is never
        // read.
        bRead = payload.size() <= kMaxRequestBytes && ReadRender(in, oMessage.oRequest);
        break;
    case Kind::Cancel:
        oMessage.eKind = Kind::Cancel;
        in >> oMessage.iCancelId;
        bRead = in.status() == QDataStream::Ok;
        break;
    case Kind::Answer:
        oMessage.eKind = Kind::Answer;
        bRead = ReadAnswer(in, oMessage.oAnswer);
        break;
    }
    // Whatever follows a complete message is not ours.
    if (!bRead || !in.atEnd())
        return std::nullopt;
    return oMessage;
}

QByteArray Frame(const QByteArray& payload)
{
    QByteArray frame(kLengthBytes, Qt::Uninitialized);
    // For example, a 5-byte payload gets the prefix 00 00 00 05.
    qToBigEndian(quint32(payload.size()), frame.data());
    return frame + payload;
}

FrameReader::Result FrameReader::Read(QIODevice& oDevice, QByteArray& payload)
{
    if (iExpected < 0) {
        if (oDevice.bytesAvailable() < kLengthBytes)
            return Result::NeedMore;
        char length[kLengthBytes];
        if (oDevice.read(length, kLengthBytes) != kLengthBytes)
            return Result::NeedMore;
        iExpected = qFromBigEndian<quint32>(length);
        // A length above the cap is refused before any of its payload is read.
        if (iExpected > iMaxFrameBytes)
            return Result::TooLarge;
        pending.clear();
    }
    const qint64 iWanted = iExpected - pending.size();
    // A zero-length frame reads nothing and gives an empty payload at once.
    if (iWanted > 0) {
        // Reads only what is there and never past the frame's end, so bytes of the next frame stay
        // on the device.
        pending += oDevice.read(std::min(iWanted, oDevice.bytesAvailable()));
        if (pending.size() < iExpected)
            return Result::NeedMore;
    }
    payload = std::exchange(pending, {});
    iExpected = -1;
    return Result::Frame;
}

} // namespace RenderProtocol
