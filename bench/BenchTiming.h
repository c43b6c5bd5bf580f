#pragma once

// A figure of a benchmark: how long one run of the work took, against the
// most it may take. Prints the figure; true when the target was met.

#include <QString>
#include <functional>

bool Measure(const QString& sWhat, double dTargetSeconds, const std::function<void()>& fnWork);
