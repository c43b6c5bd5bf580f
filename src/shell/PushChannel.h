#pragma once

// Alerts pushed to an address of the user's (a phone's push service such as
// ntfy or Gotify, or a receiver of the user's own): one HTTP POST each, in
// the form the settings name. Each try has a deadline; a service that fails
// is tried again after a pause that grows, three tries in all; one that does
// not answer within the deadline is not asked again. Nothing here waits: the
// requests run beside the interface, and their results come back as signals.

#include "AlertChannel.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <functional>

class PushChannel : public QObject, public AlertChannel {
    Q_OBJECT

public:
    struct Timing {
        int iDeadlineMs = 10000;
        // Before the second and the third try.
        int iFirstPauseMs = 1000;
        int iSecondPauseMs = 4000;
    };
    // How one push ended: the status code of the last answer (0 without
    // one), the start of that answer, the tries it took, and a sentence
    // for the user.
    struct Result {
        bool bDelivered = false;
        int iStatus = 0;
        QByteArray answer;
        int iTries = 0;
        QString sReport;
    };

    // The requests go through the program's transfer object.
    explicit PushChannel(QNetworkAccessManager& oNetwork, QObject* pParent = nullptr);
    PushChannel(QNetworkAccessManager& oNetwork, Timing oTiming, QObject* pParent = nullptr);
    ~PushChannel() override;

    // Where and in which form (modConfiguration's kPush…); an address
    // that is not http or https pushes nothing.
    void SetTarget(const QString& sAddress, int iForm);
    // The plugin's name in the JSON form, by its id.
    void SetPluginNamer(std::function<QString(qint16)> fnNamer) { fnPluginName = std::move(fnNamer); }

    // AlertChannel
    void Deliver(const AlertNotice& oNotice) override;
    // As Deliver, with the report in finished.
    void Send(const AlertNotice& oNotice, int iTag);

    // Pushes under way (tries and pauses).
    int Pending() const { return iPending; }

    // The most of a service's answer that is kept.
    static constexpr qsizetype kMaxAnswerBytes = 4096;
    // Pushes waiting at most; beyond them the oldest is dropped.
    static constexpr int kMaxPending = 64;

signals:
    // Every push that ends; iTag is Send's, -1 for Deliver's.
    void finished(int iTag, const PushChannel::Result& oResult);

private:
    struct Job;
    void Try(const std::shared_ptr<Job>& oJob);
    void Done(const std::shared_ptr<Job>& oJob);

    Timing oTiming;
    QNetworkAccessManager& oNetwork;
    QUrl oAddress;
    int iForm = 0;
    std::function<QString(qint16)> fnPluginName;
    int iPending = 0;
};
