#pragma once

// Random texts over a small alphabet, for holding a fast search against the
// plain reading of its rule: few letters make many near matches.

#include <QRandomGenerator>
#include <QString>

inline QString RandomText(QRandomGenerator& oRandom, const QString& sAlphabet, int iMaxLength)
{
    QString sText;
    const int iLength = int(oRandom.bounded(iMaxLength + 1));
    for (int i = 0; i < iLength; ++i)
        sText += sAlphabet.at(int(oRandom.bounded(int(sAlphabet.size()))));
    return sText;
}
