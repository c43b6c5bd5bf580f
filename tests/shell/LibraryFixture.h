#pragma once

// A plugin library over the real plugin folders of the test's private base
// folder and the real tree widget, with a host that records what the library
// asks of the program (the trash is the real one).

#include "EngineFixture.h"
#include "PluginDocument.h"
#include "PluginLibrary.h"
#include "PluginTreeWidget.h"
#include "modConfiguration.h"
#include "modUtilitiesUi.h"
#include "modXMLUtilities.h"

#include <QDir>
#include <QFile>
#include <QStringList>

class RecordingHost : public LibraryHost {
public:
    QStringList cMessages;
    QStringList cEvents;
    bool bDefer = false;

    void ShowMessage(const QString& sText) override { cMessages << sText; }
    bool RecycleFile(const QString& sPath) override
    {
        cEvents << QStringLiteral("RecycleFile");
        return ::RecycleFile(sPath);
    }
    void ResetMenu() override { cEvents << QStringLiteral("ResetMenu"); }
    void ReapplyUpdateStyle() override { cEvents << QStringLiteral("ReapplyUpdateStyle"); }
    bool DeferDeactivation(qint16) override
    {
        cEvents << QStringLiteral("DeferDeactivation");
        return bDefer;
    }
};

struct LibraryFixture {
    EngineFixture oEngine;
    PluginTreeWidget oTree;
    RecordingHost oHost;
    PluginLibrary oLibrary{oEngine.oContext, oTree, oHost};
};

inline QString ActiveFolder()
{
    return modConfiguration::GetActivePluginsFolder();
}

inline QString NotActiveFolder()
{
    return modConfiguration::GetNotActivePluginsFolder();
}

// Both plugin folders, present and empty.
inline void ResetPluginFolders()
{
    for (const QString& sFolder : {ActiveFolder(), NotActiveFolder()})
        QDir(sFolder).removeRecursively();
    modConfiguration::CreateDirectoryStructure();
}

// A plugin titled "Acme - <sDescription>"; sInside goes inside <plugin>.
inline QString PluginText(const QString& sDescription, const QString& sInside = {})
{
    return QStringLiteral("<?xml version=\"1.0\"?>\r\n<orvane>\r\n <plugin>\r\n"
                          "  <vendor>Acme</vendor>\r\n  <description>%1</description>\r\n"
                          "  <url address=\"http://127.0.0.1:9/%1\"/>\r\n  <interval>1800</interval>\r\n"
                          "%2 </plugin>\r\n</orvane>\r\n")
        .arg(sDescription, sInside);
}

inline QString WritePluginFile(const QString& sFolder, const QString& sName, const QString& sDescription,
                               const QString& sInside = {})
{
    const QString sPath = sFolder + sName;
    WritePlugin(sPath, PluginText(sDescription, sInside));
    return sPath;
}

// The value at a plugin path of the file as it is stored now.
inline QString ValueInFile(const QString& sPath, const QString& sXPath)
{
    XmlDocument oDocument;
    LoadXMLFromFile(oDocument, sPath);
    return GetXMLValue(oDocument, sXPath);
}

inline int CountInFile(const QString& sPath, const QString& sXPath)
{
    XmlDocument oDocument;
    LoadXMLFromFile(oDocument, sPath);
    return CountNodes(oDocument, sXPath);
}

inline QStringList FilesIn(const QString& sFolder)
{
    return QDir(sFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
