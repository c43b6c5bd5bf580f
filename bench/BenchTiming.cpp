/*
 * Runs the work once under a monotonic timer and prints its seconds to three decimals beside the
 * target.
 */
#include "BenchTiming.h"

#include <QElapsedTimer>
#include <QTextStream>

bool Measure(const QString& sWhat, double dTargetSeconds, const std::function<void()>& fnWork)
{
    QElapsedTimer oTimer;
    oTimer.start();
    fnWork();
    const double dSeconds = double(oTimer.nsecsElapsed()) / 1e9;
    // A run exactly at the target counts as met.
    const bool bMet = dSeconds <= dTargetSeconds;
    QTextStream(stdout) << sWhat << ": " << QString::number(dSeconds, 'f', 3) << " s (target "
                        << dTargetSeconds << " s)" << (bMet ? "" : "  MISSED") << Qt::endl;
    return bMet;
}
