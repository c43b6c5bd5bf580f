#pragma once

#include "HistoryStore.h"

#include <QList>

// Where an update pass hands the values its plugins read, once the pass is
// over; the recorder writes them without holding up the pass.
class HistoryRecorder {
public:
    virtual ~HistoryRecorder() = default;
    virtual void RecordPass(QList<HistoryRow> cRows) = 0;
};
