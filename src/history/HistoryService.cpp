#include "HistoryService.h"

#include <QFileInfo>

namespace {

constexpr int kPruneEveryMilliseconds = 24 * 60 * 60 * 1000;

} // namespace

HistoryService::HistoryService(const QString& sHistoryFile, RetentionSource fnRetentionSource, Clock fnClock)
    : sFile(sHistoryFile), fnRetention(std::move(fnRetentionSource)), fnNow(std::move(fnClock)),
      oWorker(std::make_unique<SerialWorker>(QStringLiteral("orvane-history")))
{
    if (!fnNow)
        fnNow = [] { return QDateTime::currentDateTime(); };
    tmrPrune.setInterval(kPruneEveryMilliseconds);
    connect(&tmrPrune, &QTimer::timeout, this, &HistoryService::Prune);
}

HistoryService::~HistoryService()
{
    Finish();
}

QString HistoryService::DamagedMessage(const QString& sDamagedFile)
{
    return u"The value history could not be read and has been set aside as " +
           QFileInfo(HistoryStore::DamagedFile(sDamagedFile)).fileName() + u". A new history has begun.";
}

QString HistoryService::PausedMessage()
{
    return QStringLiteral(
        "The value history cannot be written (the disk may be full or its folder read-only), "
        "so it is paused. Alerts go on as usual.");
}

void HistoryService::Start()
{
    oWorker->Post([this] { EnsureOpen(); });
    Prune();
    tmrPrune.start();
}

void HistoryService::Finish()
{
    tmrPrune.stop();
    // The connection belongs to the worker's thread: it closes there, last.
    oWorker->Post([this] { oStore.Close(); });
    oWorker->Finish();
}

void HistoryService::Prune()
{
    // The settings are read here, on the interface thread, and travel with the job.
    const HistoryRetention oRetention = fnRetention ? fnRetention() : HistoryRetention();
    const QDateTime dNow = fnNow();
    oWorker->Post([this, oRetention, dNow] {
        if (EnsureOpen())
            Handle(oStore.Prune(oRetention, dNow, [this] { return oWorker->IsFinishing(); }));
    });
}

void HistoryService::RecordPass(QList<HistoryRow> cRows)
{
    if (cRows.isEmpty())
        return;
    oWorker->Post([this, cRows = std::move(cRows)] {
        if (EnsureOpen())
            Handle(oStore.AppendPass(cRows));
    });
}

void HistoryService::DeletePlugin(const QString& sPlugin)
{
    oWorker->Post([this, sPlugin] {
        if (EnsureOpen())
            Handle(oStore.DeletePlugin(sPlugin));
    });
}

void HistoryService::ReadItems(const QString& sPlugin, QObject* pContext,
                               std::function<void(const QList<HistoryItem>&)> fnDone)
{
    oWorker->Post([this, sPlugin, pGuard = QPointer<QObject>(pContext), fnDone = std::move(fnDone)] {
        const QList<HistoryItem> cItems = EnsureOpen() ? oStore.Items(sPlugin) : QList<HistoryItem>();
        BackToInterface(pGuard, [fnDone, cItems] { fnDone(cItems); });
    });
}

void HistoryService::ReadValues(const QString& sPlugin, int iPosition, QObject* pContext,
                                std::function<void(const QList<HistoryValue>&)> fnDone)
{
    oWorker->Post(
        [this, sPlugin, iPosition, pGuard = QPointer<QObject>(pContext), fnDone = std::move(fnDone)] {
            const QList<HistoryValue> cValues =
                EnsureOpen() ? oStore.Values(sPlugin, iPosition) : QList<HistoryValue>();
            BackToInterface(pGuard, [fnDone, cValues] { fnDone(cValues); });
        });
}

void HistoryService::WaitForIdle()
{
    oWorker->WaitForIdle();
}

void HistoryService::BackToInterface(const QPointer<QObject>& pContext, std::function<void()> fn)
{
    // The service lives on the interface thread until the worker is done, so
    // it carries the call there; the context's guard, made there, is looked
    // at only there, where the context is deleted.
    QMetaObject::invokeMethod(
        this,
        [pContext, fn = std::move(fn)] {
            if (pContext)
                fn();
        },
        Qt::QueuedConnection);
}

bool HistoryService::EnsureOpen()
{
    if (oStore.IsOpen())
        return true;
    switch (oStore.Open(sFile)) {
    case HistoryStore::OpenResult::Opened:
        return true;
    case HistoryStore::OpenResult::StartedAfresh:
        Tell(bToldDamaged, DamagedMessage(sFile));
        return true;
    case HistoryStore::OpenResult::Failed:
        Tell(bToldPaused, PausedMessage());
        return false;
    }
    return false;
}

void HistoryService::Handle(HistoryStore::WriteFailure eFailure)
{
    switch (eFailure) {
    case HistoryStore::WriteFailure::None:
        break;
    case HistoryStore::WriteFailure::Unwritable:
        Tell(bToldPaused, PausedMessage());
        break;
    case HistoryStore::WriteFailure::Damaged:
        Tell(bToldDamaged, DamagedMessage(sFile));
        if (oStore.StartAfresh() == HistoryStore::OpenResult::Failed)
            Tell(bToldPaused, PausedMessage());
        break;
    }
}

void HistoryService::Tell(std::atomic<bool>& bTold, const QString& sMessage)
{
    if (bTold.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this, [this, sMessage] { emit problem(sMessage); }, Qt::QueuedConnection);
}
