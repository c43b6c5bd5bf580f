// Systems without an implementation: no rendering helper is started.

#include "HelperProcess.h"

namespace HelperProcess {

bool Start(QProcess&, const QString&, const QStringList&, QLocalSocket&)
{
    return false;
}

void KillAll(qint64)
{}

void KillLeftovers(qint64)
{}

qint64 MemoryOfAll(qint64)
{
    return -1;
}

bool RunsAsRoot()
{
    return false;
}

} // namespace HelperProcess
