#pragma once

// The demo pages as the demo runs them: the orvane-demo-server program on a
// free port of 127.0.0.1, and copies of the example plugins pointed at it.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

class DemoPagesProcess {
public:
    ~DemoPagesProcess();

    // Starts the server and waits for the address it prints.
    bool Start(const QString& sProgram, int iIntervalSeconds);
    // "http://127.0.0.1:port"
    QString Address() const { return sAddress; }
    // One page's body, fetched the way a browser would.
    QByteArray Fetch(const QString& sPath) const;

    // The examples' folder in the source tree, and their file names.
    static QString ExamplesFolder();
    static QStringList ExampleNames();
    // Writes a copy of the example sExample (a path) to sCopy with the
    // example's usual demo address replaced by this server's.
    bool CopyExample(const QString& sExample, const QString& sCopy) const;

private:
    QProcess oProcess;
    QString sAddress;
};

struct CheckRun {
    int iExit = -1;
    QString sOut;
    QString sErr;
};
// Runs orvane-check (or any program) to its end.
CheckRun RunProgram(const QString& sProgram, const QStringList& cArguments, int iTimeoutMs = 60000);
