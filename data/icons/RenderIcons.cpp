// Renders the program's icon, drawn once as SVG, into the PNG sizes that
// icon themes and trays without SVG support ask for. A build tool only.
//
// orvane-render-icons ICON.svg OUTPUT-FOLDER SIZE...
// writes OUTPUT-FOLDER/SIZExSIZE/apps/orvane.png for each size.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList cArguments = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (cArguments.size() < 4) {
        err << "usage: orvane-render-icons ICON.svg OUTPUT-FOLDER SIZE...\n";
        return 2;
    }
    QSvgRenderer oRenderer(cArguments.at(1));
    if (!oRenderer.isValid()) {
        err << "cannot read " << cArguments.at(1) << '\n';
        return 1;
    }
    for (qsizetype i = 3; i < cArguments.size(); ++i) {
        bool bOk = false;
        const int iSize = cArguments.at(i).toInt(&bOk);
        if (!bOk || iSize < 1 || iSize > 1024) {
            err << "not a size: " << cArguments.at(i) << '\n';
            return 2;
        }
        const QString sFolder = QStringLiteral("%1/%2x%2/apps").arg(cArguments.at(2)).arg(iSize);
        QImage oImage(iSize, iSize, QImage::Format_ARGB32);
        oImage.fill(Qt::transparent);
        QPainter painter(&oImage);
        painter.setRenderHint(QPainter::Antialiasing);
        oRenderer.render(&painter);
        painter.end();
        if (!QDir().mkpath(sFolder) || !oImage.save(sFolder + QStringLiteral("/orvane.png"), "PNG")) {
            err << "cannot write " << sFolder << "/orvane.png\n";
            return 1;
        }
    }
    return 0;
}
