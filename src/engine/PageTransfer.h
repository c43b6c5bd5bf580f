#pragma once

// One page on its way, however it is got: downloaded (HttpTransfer) or
// rendered by the browser engine (RenderTransfer). An update pass starts
// many and takes each when its plugin's turn comes.

#include "HttpBasics.h"

#include <QObject>

class PageTransfer : public QObject {
    Q_OBJECT

public:
    ~PageTransfer() override = default;

    // bUrgent: somebody waits for it right now.
    virtual void Start(bool bUrgent) = 0;
    // Lets events run until the page is there.
    virtual void Wait() = 0;
    virtual bool IsFinished() const = 0;
    // Valid once finished.
    virtual HttpBytesResult TakeResult() = 0;

signals:
    // Emitted once, when the result is there; never from within Start.
    void finished();
};
