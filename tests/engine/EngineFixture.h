#pragma once

// A plugin engine with window-free alert windows and a questions dialog the
// test answers itself, plus helpers to write plugin files.

#include "AlertRecord.h"
#include "EngineContext.h"
#include "QuestionsForm.h"
#include "clsPlugin.h"

#include <QNetworkAccessManager>
#include <QStringList>
#include <memory>
#include <vector>

// A questions dialog driven by the test: answers are typed into Answers.
class ScriptedQuestionsForm : public QuestionsForm {
public:
    void Show() override { bShown = true; }
    void Destroy() override { bDestroyed = true; }

    QStringList cTyped; // what the user typed, per question; default answers where missing
    bool bTickDoNotAskAgain = false;
    bool bConfirm = true; // the answer to the save confirmation
    bool bShown = false;
    bool bVisible = true;
    bool bClosed = false;
    bool bDestroyed = false;
    int iConfirmations = 0;

protected:
    QString AnswerText(int iIndex) const override
    {
        return iIndex < cTyped.size() ? cTyped.at(iIndex) : Questions().value(iIndex).sAnswer;
    }
    bool IsDoNotAskAgainTicked() const override { return bTickDoNotAskAgain; }
    bool ConfirmSave() override
    {
        ++iConfirmations;
        return bConfirm;
    }
    void HideView() override { bVisible = false; }
    void ShowView() override { bVisible = true; }
    void CloseView() override { bClosed = true; }
};

class ScriptedFormFactory : public QuestionsFormFactory {
public:
    QuestionsForm* CreateQuestionsForm() override
    {
        cForms.push_back(std::make_unique<ScriptedQuestionsForm>());
        return cForms.back().get();
    }
    ScriptedQuestionsForm* Last() const { return cForms.empty() ? nullptr : cForms.back().get(); }
    int Count() const { return int(cForms.size()); }

private:
    std::vector<std::unique_ptr<ScriptedQuestionsForm>> cForms;
};

class RecordingObserver : public UpdateObserver {
public:
    void Updating(const QString& sTitle, qint16) override { cEvents << QStringLiteral("Updating ") + sTitle; }
    void FinishedUpdating(qint16) override { cEvents << QStringLiteral("FinishedUpdating"); }
    void UpdateActiveBranchTitles() override { cEvents << QStringLiteral("UpdateActiveBranchTitles"); }
    void RequestForcedUpdate(qint16) override { cEvents << QStringLiteral("RequestForcedUpdate"); }
    QStringList cEvents;
};

struct EngineFixture {
    QNetworkAccessManager oTransfer;
    AlertRecordFactory oAlerts{oTransfer};
    ScriptedFormFactory oForms;
    RecordingObserver oObserver;
    QDateTime dNow = QDateTime(QDate(2026, 6, 1), QTime(12, 0, 0));
    EngineContext oContext{oTransfer, oAlerts, oForms, &oObserver, [this] { return dNow; }};
};

// A plugin document; sUrlInside goes inside <url>, sPlugin after <interval>.
QString PluginXml(const QString& sUrl, const QString& sItems, const QString& sPlugin = {},
                  const QString& sUrlInside = {}, int iInterval = 1800);
// One data item; sRules holds its alert elements.
QString ItemXml(const QString& sDescription, const QString& sStart, const QString& sEnd,
                const QString& sRules, const QString& sAttributes = {});
void WritePlugin(const QString& sPath, const QString& sXml);
AlertRecord* AsRecord(const UpdateResult& oResult);
