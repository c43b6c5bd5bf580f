#pragma once

// One page in the helper: loaded as the plugin's download would be (address,
// POST body, credentials, user agent), its scripts run in the browser
// engine's sandbox, and read as document.documentElement.outerHTML once it
// has settled: loaded, and then no change to the document, no request of its
// own scripts in flight and no short timer of theirs pending for the settle
// time, or at the latest at the limit after the load. Nothing the page asks
// for is granted: no dialogs (dismissed), no windows, no downloads, no
// permissions, no files, no leaving the web.

#include "RenderProtocol.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWebEnginePage>
#include <memory>

class QWebEngineLoadingInfo;

class RenderPage : public QWebEnginePage {
    Q_OBJECT

public:
    // sProbe: the name under which the settle watch of RenderProfile answers.
    RenderPage(QWebEngineProfile* pProfile, RenderProtocol::RenderRequest oRequest, QString sProbe,
               QObject* pParent = nullptr);
    ~RenderPage() override;

    void Start();
    quint32 Id() const { return oRequest.iId; }
    // The page ran past its deadline: its renderer may be stuck in a script,
    // and is not to be trusted with other pages.
    bool IsStuck() const { return bStuck; }

signals:
    // Once; the page may be deleted after it.
    void done(const RenderProtocol::RenderAnswer& oAnswer);

protected:
    QWebEnginePage* createWindow(WebWindowType eType) override;
    void javaScriptAlert(const QUrl& oOrigin, const QString& sMessage) override;
    bool javaScriptConfirm(const QUrl& oOrigin, const QString& sMessage) override;
    bool javaScriptPrompt(const QUrl& oOrigin, const QString& sMessage, const QString& sDefault,
                          QString* pResult) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel eLevel, const QString& sMessage, int iLine,
                                  const QString& sSource) override;
    bool acceptNavigationRequest(const QUrl& oUrl, NavigationType eType, bool bMainFrame) override;
    QStringList chooseFiles(FileSelectionMode eMode, const QStringList& cOld,
                            const QStringList& cAccepted) override;

private:
    void RefuseEverything();
    void LoadingChanged(const QWebEngineLoadingInfo& oInfo);
    void Tick();
    void Probe();
    void Read();
    void Deadline();
    void Finish(RenderProtocol::Status eStatus, QByteArray document, bool bCut, const QString& sNote);

    RenderProtocol::RenderRequest oRequest;
    QUrl oUrl;
    QString sProbe;
    QTimer oTick;
    QTimer oDeadline;
    QElapsedTimer oSinceLoad;
    int iProgress = 0;
    int iHttpStatus = 0;
    int iAuthAnswers = 0;
    int iNavigations = 0;
    bool bLoaded = false;
    bool bCommitted = false;
    bool bProbing = false;
    bool bReading = false;
    bool bDone = false;
    bool bStuck = false;
    // Cleared as the page goes: answers of scripts still on their way come
    // in after this object, from the engine's side of the page.
    std::shared_ptr<bool> pAlive = std::make_shared<bool>(true);
};
