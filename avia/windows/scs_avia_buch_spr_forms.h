// The certificates of sales: their list, their dialog with the banded lines and the printed
// certificate.
#pragma once

#include <flow/windows/flow_doc_dialogs.h>
#include <flow/windows/flow_doc_lists.h>
#include <reports/windows/flow_reports_forms.h>

#include <core/base/fw_types.h>

class TbrxDBButtonEditLabeled;
class TbrxDBDateEditLabeled;
class TbrxDBEditLabeled;
class TpdScsAviaBuchSprDoc;

// "Справки по продаже".
class TFormScsAviaBuchSpr : public TFormFlowDocNumDat
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "13054")
    Q_CLASSINFO("ModuleName", "scs_avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsAviaBuchSprDoc")
    Q_CLASSINFO("PDListClass", "TpdScsAviaBuchSprDocList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsAviaBuchSpr(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void LoadList() override;
};

// "Справка по продаже": the head (number, date, report, agent, sub-division of the own
// organisation, posting date) and the lines per currency, each sum in the line's currency
// ("Вал") and the national one ("НДЕ"). The head is locked while there are lines.
class TFormScsAviaBuchSprDlg : public TFormFlowDocNumDatDlg
{
    Q_OBJECT
    Q_CLASSINFO("ModuleName", "scs_avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsAviaBuchSprDoc")
    Q_CLASSINFO("PDListClass", "TpdScsAviaBuchSprDocList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsAviaBuchSprDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsAviaBuchSprDlg() override;

    void LoadDetails() override;
    bool ApplyChanges() override;
    bool LockHeadWithLines() override { return true; }
    TpdScsAviaBuchSprDoc *Certificate() const;
    TObjectID OwnOrgId() const { return m_ownOrgId; }

    // The sub-division shown only for the own organisation; leaving the agent goes on to it.
    void UpdatePdrVisible();
    void edAgentExit();
    void edAgentButtonClick();
    void edPdrButtonClick();
    // The certificate's date against the report's end, with the offer to take the end.
    void edReportExit();
    // The line columns' choosers.
    void CurrencyButtonClick();
    void OrgButtonClick();
    // Enter in the currency column recounts the line's national amounts.
    void RecountCurrentLine();

    TbrxDBEditLabeled *edReport = nullptr;
    TbrxDBButtonEditLabeled *edAgent = nullptr;
    TbrxDBButtonEditLabeled *edPdr = nullptr;
    TbrxDBDateEditLabeled *edDatProv = nullptr;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event) override;

private:
    TObjectID m_ownOrgId;
};

// "Отчет по бухгалтерской справке": the printed certificate, a template-only report over the
// certificate of the handed-over id (as "DataSet", with its organisation, report, sub-division and
// national currency) and its lines (as "DetailDataSet", with their currency and carrier).
class TFormScsAviaBuchSprReport : public TFormFlowReportNumDat
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "13056")
    Q_CLASSINFO("ModuleName", "scs_avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsAviaBuchSprDoc")
    Q_CLASSINFO("PDListClass", "TpdScsAviaBuchSprDocList")
public:
    Q_INVOKABLE explicit TFormScsAviaBuchSprReport(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void BuildData() override;
};
