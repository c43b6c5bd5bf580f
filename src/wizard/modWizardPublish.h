#pragma once

// Publishing a new plugin: a small page that posts the plugin to the maker's
// web site as soon as a browser opens it.

#include <QString>

// The address the page posts to: the maker's site, "publish/", and the
// program's version.
QString PublishAddress();

// The page, every line ended by CR LF. sStored is the plugin as stored (the
// envelope), which becomes a script string; the vendor and description go
// into hidden fields with their double quotes turned into apostrophes. Both
// are escaped for where they stand, so that no title can end the string or
// the attribute and bring in markup or script of its own.
QString BuildPublishPage(const QString& sStored, const QString& sVendor, const QString& sDescription);

// Writes the page as a new file in the temporary folder and opens it in the
// browser; false when no file could be written.
bool PublishPlugin(const QString& sStored, const QString& sVendor, const QString& sDescription);
