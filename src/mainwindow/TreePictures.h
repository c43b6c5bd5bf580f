#pragma once

// The small pictures of the plugin tree, drawn rather than shipped: "Open"
// and "Closed" for the two branches, "Leaf", "LeafPin" (sticky) and
// "LeafExpired" for the plugins. An unknown name gives an empty icon.

#include <QIcon>
#include <QString>

QIcon TreePicture(const QString& sName);
