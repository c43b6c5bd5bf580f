#pragma once

// What the update cycle needs of an alert window. The animated popup and the
// sticky window implement it; so does AlertRecord, which keeps the alert
// without showing anything (orvane-check, tests).

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

// One item of an alert as it was added: its name, its value and the
// position that orders it among the others.
struct AlertItem {
    QString sDescription;
    QString sText;
    int iPosition = 0;
};

class AlertWindow {
public:
    virtual ~AlertWindow() = default;

    qint16 iPluginID = 0;
    // Showing this window does not add to the displayed-alert counter (a
    // preview, the welcome, the program's own notices).
    bool DoNotCountAsDisplayedAlert = false;

    virtual void AddItem(const QString& sDescription, const QString& sText, int iPosition) = 0;
    virtual int numberOfItems() const = 0;
    virtual void SetTitle(const QString& sTitle) = 0;
    virtual void SetLastUpdate(const QDateTime& dLastUpdate) = 0;
    virtual void SetGoURL(const QString& sURL) = 0;
    // Shows the logo; with bReturnCRC32 the checksum text of the picture.
    virtual QString SetLogo(const QString& sLoadFilename, const QString& sSaveFilename = {},
                            bool bReturnCRC32 = false) = 0;
    // Throws away a window that will not be shown.
    virtual void Close() = 0;
};

// A value as an alert window shows it: every tab taken out, and in a sticky
// window every line break made CR LF. The windows prepare each value they are
// given with it, and orvane-check prints what they would show.
QString ShownAlertValue(const QString& sValue, bool bSticky);

class AlertWindowFactory {
public:
    virtual ~AlertWindowFactory() = default;
    virtual std::unique_ptr<AlertWindow> CreateAlertWindow(bool bSticky) = 0;
};
