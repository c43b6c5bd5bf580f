/*
 * Asks the X desktop by running xdotool and xwininfo as child processes, waits up to ten seconds
 * for each, and parses their standard output line by line.
 */
#include "DesktopProbe.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

QString Tool(const char* sName)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(sName));
}

QStringList VisibleWindows(const QString& sTitle)
{
    QProcess oSearch;
    oSearch.start(Tool("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                   u'^' + QRegularExpression::escape(sTitle) + u'$'});
    oSearch.waitForFinished(10000);
    return QString::fromLocal8Bit(oSearch.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

bool TrayHoldsAnIcon(const QString& sTrayTitle)
{
    QProcess oTree;
    oTree.start(Tool("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    oTree.waitForFinished(10000);
    const QStringList cLines = QString::fromLocal8Bit(oTree.readAllStandardOutput()).split(u'\n');
    // xwininfo shows a child window by indenting it deeper than its parent.
    const auto indent = [](const QString& sLine) { return sLine.size() - sLine.trimmed().size(); };
    for (qsizetype i = 0; i < cLines.size(); ++i) {
        if (!cLines.at(i).contains(u'"' + sTrayTitle + QStringLiteral("\": ")))
            continue;
        const qsizetype iHost = indent(cLines.at(i));
        // Covers the lines below the host until one is indented no deeper, skipping blank lines.
        for (qsizetype j = i + 1;
             j < cLines.size() && (cLines.at(j).trimmed().isEmpty() || indent(cLines.at(j)) > iHost); ++j) {
            // Any line holding the quoted token orvane, in any case, counts.
            if (cLines.at(j).contains(QStringLiteral("\"orvane\""), Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}
