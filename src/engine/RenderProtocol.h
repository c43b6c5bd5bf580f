#pragma once

// What the program and its rendering helper (orvane-render) say to each other
// over their private socket. Every message is one frame: its length as four
// bytes (big-endian), then that many bytes of payload written with
// QDataStream. Both sides compile this file; the helper runs none of the
// program's other code.
//
// The helper's answers carry what web pages made of themselves, so the
// program reads them as outside input: a frame longer than its cap ends the
// conversation, and a payload that does not decode completely is refused.

#include <QByteArray>
#include <QString>
#include <optional>

class QIODevice;

namespace RenderProtocol {

// A rendered document is held to the page cap of a download (16 MiB), with
// room for the rest of the answer.
inline constexpr qint64 kMaxPageBytes = 16 * 1024 * 1024;
inline constexpr qint64 kMaxAnswerBytes = kMaxPageBytes + 64 * 1024;
// Addresses, a POST body and credentials: far below this.
inline constexpr qint64 kMaxRequestBytes = 4 * 1024 * 1024;
// What a note from the helper may say, in characters.
inline constexpr qsizetype kMaxNoteChars = 1000;

enum class Kind : quint8 {
    Render = 1, // program -> helper: a page to render
    Cancel = 2, // program -> helper: that page is no longer wanted
    Answer = 3, // helper -> program: the page as it came out
};

struct RenderRequest {
    quint32 iId = 0;
    QString sURL;        // without credentials
    QByteArray postData; // empty: a GET
    QString sUserName;
    QString sPassword;
    QString sUserAgent;
    qint32 iSettleMs = 500;     // quiet time after which the page counts as done
    qint32 iLimitMs = 10000;    // the longest wait for quiet once the page has loaded
    qint32 iDeadlineMs = 30000; // from the start of the page to its answer
};

enum class Status : quint8 {
    Ok = 0,
    Unreachable = 1, // no answer from the site
    Failed = 2,      // anything else; the document may hold what there was
};

struct RenderAnswer {
    quint32 iId = 0;
    Status eStatus = Status::Failed;
    qint32 iHttpStatus = 0; // of the page's own answer, 0 when none came
    bool bCut = false;      // the document was longer than kMaxPageBytes and was cut there
    QByteArray document;    // document.documentElement.outerHTML as UTF-8
    QString sNote;          // why it failed, for the program's log
};

// A decoded message of either direction.
struct Message {
    Kind eKind = Kind::Render;
    RenderRequest oRequest; // Render
    quint32 iCancelId = 0;  // Cancel
    RenderAnswer oAnswer;   // Answer
};

QByteArray EncodeRender(const RenderRequest& oRequest);
QByteArray EncodeCancel(quint32 iId);
QByteArray EncodeAnswer(const RenderAnswer& oAnswer);
// Nothing unless the payload is exactly one well-formed message within its caps.
std::optional<Message> Decode(const QByteArray& payload);

// The frame of a payload: length, then payload.
QByteArray Frame(const QByteArray& payload);

// Takes frames off a stream as they come in, holding no more than the
// frame being read.
class FrameReader {
public:
    explicit FrameReader(qint64 iMaxFrameBytes) : iMaxFrameBytes(iMaxFrameBytes) {}

    enum class Result { NeedMore, Frame, TooLarge };
    // Reads what the device has up to the end of the next frame; Frame puts
    // its payload into payload. After TooLarge the stream is unusable.
    Result Read(QIODevice& oDevice, QByteArray& payload);

private:
    qint64 iMaxFrameBytes;
    qint64 iExpected = -1; // payload length of the frame being read, -1 while its length is awaited
    QByteArray pending;
};

} // namespace RenderProtocol
