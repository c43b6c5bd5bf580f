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

private:
    void SelectAlphabet(int iStage);
    int CharToIndex(char c) const;

    const char* sAlphabet = nullptr;
};
