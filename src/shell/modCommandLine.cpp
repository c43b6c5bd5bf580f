/*
 * Splits a command line into paths at spaces, keeping a double-quoted stretch whole. Joins
 * arguments back into one line, quoting those that contain a space.
 */
#include "modCommandLine.h"

QStringList SplitCommandLine(const QString& sCommand)
{
    QStringList cTokens;
    QString sToken;
    bool bInQuotes = false;
    bool bCollecting = false;
    for (qsizetype i = 0; i < sCommand.size(); ++i) {
        const QChar c = sCommand.at(i);
        if (c == u'"') {
            if (bInQuotes) {
                cTokens.append(sToken);
                sToken.clear();
                bCollecting = false;
                // For example, in `"a b" c` the closing quote ends the token "a b", the space
                // after it is skipped, and the result is ["a b", "c"].
                ++i; // the separating space after the closing quote
            }
            bInQuotes = !bInQuotes;
        } else if (c == u' ' && !bInQuotes) {
            cTokens.append(sToken);
            sToken.clear();
            bCollecting = false;
        } else {
            sToken += c;
            bCollecting = true;
        }
    }
    // Only characters after the last separator are still pending here, so a trailing space adds
    // nothing: "a b " gives ["a", "b"]. An unclosed quote keeps its text: `"a b` gives ["a b"].
    if (bCollecting)
        cTokens.append(sToken);
    return cTokens;
}

QString JoinCommandLine(const QStringList& cArguments)
{
    QStringList cParts;
    for (const QString& sArgument : cArguments)
        cParts.append(sArgument.contains(u' ') ? u'"' + sArgument + u'"' : sArgument);
    return cParts.join(u' ');
}
