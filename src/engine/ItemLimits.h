#pragma once

// An item's limits: "when it goes above N" (alertAbove) and "when it goes
// below N" (alertBelow). An item alerts when its number crosses a limit, not
// again while it stays beyond, and again once it came back and crossed anew;
// so where the number stood at the last check is remembered beside the
// item's previous value ("limitState": "above", "below", both or neither).
// A value that does not read as a number leaves everything as it was.

#include "modXMLUtilities.h"

#include <QString>
#include <optional>

struct ItemLimits {
    std::optional<double> dAbove;
    std::optional<double> dBelow;
    bool Any() const { return dAbove || dBelow; }
};

struct LimitState {
    bool bAbove = false;
    bool bBelow = false;
    bool operator==(const LimitState&) const = default;
};

struct LimitCheck {
    LimitState oState;
    // The limit crossed in this check, when one was: "above" wins.
    enum class Crossed { None, Above, Below };
    Crossed eCrossed = Crossed::None;
};

// The text of the remembered state, and back; anything else reads as
// within the limits.
QString LimitStateText(const LimitState& oState);
LimitState LimitStateFromText(const QString& sText);

// The first alertAbove and alertBelow of one item's own document
// (GetXMLItemDocument), each when its limit reads as a number.
ItemLimits ReadItemLimits(const XmlDocument& oItem);

LimitCheck CheckLimits(const ItemLimits& oLimits, const QString& sValue, const LimitState& oBefore);
