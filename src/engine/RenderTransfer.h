#pragma once

// One page rendered by the browser engine (PageRenderer), handled like a
// download: started, waited for, taken.

#include "PageTransfer.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

class PageRenderer;

class RenderTransfer : public PageTransfer {
    Q_OBJECT

public:
    // Without a renderer the page fails at its start.
    RenderTransfer(PageRenderer* pRenderer, QString sURL, QByteArray postData);
    // A page still on its way is no longer wanted.
    ~RenderTransfer() override;
    RenderTransfer(const RenderTransfer&) = delete;
    RenderTransfer& operator=(const RenderTransfer&) = delete;

    // Without a renderer: finished as failed before Start returns, without
    // the signal.
    void Start(bool bUrgent) override;
    void Wait() override;
    bool IsFinished() const override { return bFinished; }
    HttpBytesResult TakeResult() override { return std::move(oResult); }

private:
    void Done(HttpBytesResult oDone);

    QPointer<PageRenderer> pRenderer;
    QString sURL;
    QByteArray postData;
    quint64 iTicket = 0;
    bool bStarted = false;
    bool bFinished = false;
    HttpBytesResult oResult;
};
