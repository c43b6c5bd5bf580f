/*
 * XPath expressions for each stored plugin value, used with the XPath helpers of modXMLUtilities.
 * A leading "//" matches an element at any depth, and where several match, index 0 takes the first
 * in document order.
 */
#pragma once

// Where the values of a plugin document live. Plugin-level values are read
// from the whole document; the parts of one data item from the item's own
// document (GetXMLItemDocument), where paths begin with "//data".

#include <QString>

namespace PluginPaths {

inline const QString kPlugin = QStringLiteral("//orvane/plugin");
inline const QString kVendor = QStringLiteral("//orvane/plugin/vendor");
inline const QString kDescription = QStringLiteral("//orvane/plugin/description");
inline const QString kInterval = QStringLiteral("//orvane/plugin/interval");
// GetXMLValue returns an element's text joined with all text below it. The value read at kUrl
// therefore also holds the text of its username, password and parameter children, and kLogo
// likewise holds its two children's text.
inline const QString kUrl = QStringLiteral("//orvane/plugin/url");
inline const QString kUsername = QStringLiteral("//orvane/plugin/url/username");
inline const QString kPassword = QStringLiteral("//orvane/plugin/url/password");
inline const QString kParameter = QStringLiteral("//orvane/plugin/url/parameter");
inline const QString kClickUrl = QStringLiteral("//orvane/plugin/clickurl");
inline const QString kAlertTimeout = QStringLiteral("//orvane/plugin/alertTimeout");
inline const QString kFinalUpdate = QStringLiteral("//orvane/plugin/finalUpdate");
inline const QString kLogo = QStringLiteral("//orvane/plugin/logo");
inline const QString kLogoAlertChange = QStringLiteral("//orvane/plugin/logo/alertChange");
inline const QString kLogoPreviousValue = QStringLiteral("//orvane/plugin/logo/previousValue");
// With an index from 0, kData picks one data element, which GetXMLItemDocument copies into its own
// document.
inline const QString kData = QStringLiteral("//orvane/plugin/data");
inline const QString kSticky = QStringLiteral("//orvane/plugin/sticky");
inline const QString kCopyName = QStringLiteral("//orvane/plugin/copyName");
inline const QString kDoNotAskAgain = QStringLiteral("//orvane/plugin/doNotAskAgain");
inline const QString kVersion = QStringLiteral("//orvane/plugin/version");

// Inside one item document.
inline const QString kItem = QStringLiteral("//data");
// These match inside an item document whose only child is a copy of one data element. "//data"
// would also match a data element nested in it, but the first match is the outer copy.
inline const QString kItemDescription = QStringLiteral("//data/description");
inline const QString kItemDataStart = QStringLiteral("//data/dataStart");
inline const QString kItemDataEnd = QStringLiteral("//data/dataEnd");
inline const QString kItemAlert = QStringLiteral("//data/alert");
inline const QString kItemAlertChange = QStringLiteral("//data/alertChange");
inline const QString kItemAlertInterval = QStringLiteral("//data/alertInterval");
inline const QString kItemAlertNextUpdate = QStringLiteral("//data/alertNextUpdate");
inline const QString kItemAlertContains = QStringLiteral("//data/alertContains");
inline const QString kItemPreviousValue = QStringLiteral("//data/previousValue");
inline const QString kItemAlertAbove = QStringLiteral("//data/alertAbove");
inline const QString kItemAlertBelow = QStringLiteral("//data/alertBelow");

} // namespace PluginPaths
