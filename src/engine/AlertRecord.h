#pragma once

#include "AlertWindow.h"
#include "modImage.h"

class QNetworkAccessManager;

// An alert kept in memory only: what a window would show.
class AlertRecord : public AlertWindow {
public:
    using Item = AlertItem;

    // Without bKeepLogos a logo is only shown, never stored in the images
    // folder.
    AlertRecord(QNetworkAccessManager& oTransfer, bool bSticky, bool bKeepLogos = true);

    void AddItem(const QString& sDescription, const QString& sText, int iPosition) override;
    int numberOfItems() const override { return int(cItems.size()); }
    void SetTitle(const QString& sNewTitle) override { sTitle = sNewTitle; }
    void SetLastUpdate(const QDateTime& dNewLastUpdate) override { dLastUpdate = dNewLastUpdate; }
    void SetGoURL(const QString& sURL) override { sGoURL = sURL; }
    QString SetLogo(const QString& sLoadFilename, const QString& sSaveFilename, bool bReturnCRC32) override;
    void Close() override { bClosed = true; }

    // The items as a window lists them: by position, then in the order added.
    QList<Item> ItemsInPositionOrder() const;

    bool bSticky;
    bool bClosed = false;
    QString sTitle;
    QDateTime dLastUpdate;
    QString sGoURL;
    QString sLogoSource;
    QList<Item> cItems;
    HeadlessPictureBox oLogo;

private:
    QNetworkAccessManager& oTransfer;
    bool bKeepLogos;
};

class AlertRecordFactory : public AlertWindowFactory {
public:
    explicit AlertRecordFactory(QNetworkAccessManager& oTransfer, bool bKeepLogos = true)
        : oTransfer(oTransfer), bKeepLogos(bKeepLogos)
    {}
    std::unique_ptr<AlertWindow> CreateAlertWindow(bool bSticky) override
    {
        return std::make_unique<AlertRecord>(oTransfer, bSticky, bKeepLogos);
    }

private:
    QNetworkAccessManager& oTransfer;
    bool bKeepLogos;
};
