#pragma once

#include <QByteArray>

// The armour around stored plugin files: base64 between a begin and an end
// line. Stage 1 uses the standard alphabet, stage 2 the program's own; a file
// holds a stage-1 block whose content is a stage-2 block whose content is the
// plugin document. All texts here are bytes.
class CrOps {
public:
    static constexpr int kStandardStage = 1;
    static constexpr int kOwnStage = 2;

    // Both stages share the two armour lines.
    static constexpr char kBeginLine[] = "----- BEGIN ORVANE PLUGIN -----";
    static constexpr char kEndLine[] = "----- END ORVANE PLUGIN -----";

    QByteArray B64Encode(const QByteArray& sText, int iStage);
    // Lenient on purpose: blanks around the body, any line length and missing
    // padding are accepted; characters outside the alphabet yield wrong bytes
    // rather than an error, and the XML parse that follows rejects them.
    QByteArray B64Decode(const QByteArray& sText, int iStage);

    QByteArray Wrap(const QByteArray& sTxt) const;
    QByteArray Unwrap(const QByteArray& sTxt) const;
};

// One stage of the armour written as a stream: a plugin file may hold
// hundreds of megabytes of remembered values, which are encoded piece by
// piece instead of being held once for every stage. The bytes come out
// exactly as CrOps::B64Encode gives them.
class EnvelopeEncoder {
public:
    explicit EnvelopeEncoder(int iStage);
    // At most this many bytes come out of Feed for iLength bytes in.
    static qsizetype MaxOutput(qsizetype iLength) { return iLength / 3 * 4 + iLength / 45 * 2 + 96; }
    // Appends the encoding of the piece to pOut and returns how many bytes it wrote.
    qsizetype Feed(const char* pIn, qsizetype iLength, char* pOut);
    // The rest, the padding, the last line end and the end line; at most
    // MaxOutput(0) bytes.
    qsizetype Finish(char* pOut);

private:
    qsizetype PutChar(char c, char* pOut);

    const char* sAlphabet;
    unsigned char cCarry[3] = {};
    int iCarried = 0;
    int iColumn = 0;
    qint64 lWritten = 0;
    bool bBegun = false;
};

// One stage of the armour read as a stream, by the same lenient rules as
// CrOps::B64Decode: the decoded bytes come out as soon as they are known.
// Whether the text was a block at all (a begin line and CR LF, later an end
// line) is known only at its end: when IsComplete says it was not, what came
// out is to be thrown away, as a text that is not enveloped decodes to nothing.
class EnvelopeDecoder {
public:
    // With bLoneCrEndsLine, a CR without a LF after it counts as CR LF, as
    // it does for the lines of a file read from disk.
    EnvelopeDecoder(int iStage, bool bLoneCrEndsLine = false);
    // At most this many bytes come out of Feed for iLength bytes in.
    static qsizetype MaxOutput(qsizetype iLength) { return iLength / 4 * 3 + 6; }
    qsizetype Feed(const char* pIn, qsizetype iLength, char* pOut);
    // Once the whole text went in: whether it held a block. The end line
    // ends the block, and nothing after it is read.
    bool IsComplete() const;

private:
    enum class State { SeekBegin, Body, Done };
    // Each step of the body: line ends, blanks at its edges, groups of four.
    void BodyByte(unsigned char c, char*& pOut);
    void TrimmedByte(unsigned char c, char*& pOut);
    void GroupByte(int iIndex, char*& pOut);
    void EndBody(char*& pOut);
    void FlushGroup(char*& pOut);
    void Step(unsigned char c, char*& pOut);

    const signed char* cIndex;
    bool bLoneCrEndsLine;
    bool bAfterCr = false; // the last byte in was a CR (for bLoneCrEndsLine)
    State eState = State::SeekBegin;
    int iMatched = 0; // how much of the begin or end line matches so far
    bool bPendingCr = false;
    bool bBodyStarted = false; // a byte other than a blank reached the groups
    qint64 lPendingBlanks = 0;
    int cGroup[4] = {};
    int iInGroup = 0;
};
