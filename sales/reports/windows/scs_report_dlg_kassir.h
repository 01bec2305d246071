// "Отчет кассира": the dialog of one cashier's daily report. The base holds what does not speak to
// the fiscal registrar (the cashier, the cash-operation documents, the rest summary, annulment,
// the line rules); the final class adds the fiscal group (rests window, X and Z reports, the
// emergency close armed by a right click), the cash orders, the card numbers of a gateway file
// and clearing a fiscal check.
#pragma once

#include "scs_report_dlg.h"

class QToolButton;
class TFormBaseSalesRegister;
class TpdProcessIn;
class TpdScsReportKassir;
class TpdScsReportKassirBase;

// The document operations of the cashier report: a new document takes the process of ProcessInID
// (the chooser only without one), this report's id and, for a ticket-office sale, the report's
// cashier.
class TProcOperSCS : public TProcOperationsDoc
{
public:
    TProcOperSCS() = default;
    ~TProcOperSCS() override;

    TpdScsReportKassirBase *Report = nullptr;

    TpdProcessIn *GetProcessIn() override;
    TPDObject *GetDoc() override;
    void FreeDoc() override;

private:
    TpdProcessIn *m_chosen = nullptr;
};

class TFormScsReportDlgKassirBase : public TFormScsReportDlg
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdScsReportKassir")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsReportDlgKassirBase(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsReportDlgKassirBase() override;

    TpdScsReportKassir *KassirReport() const;

    // --- virtual operations ------------------------------------------------------------------
    int CountReportBlanks() override;
    void DeleteReportLine(TpdSale *sale) override;
    bool IsKassirReport() override { return true; }
    bool Validate() override;
    void LoadDetails() override;
    void Localize() override;
    bool KeepEditable(const QString &controlName) override;

    // --- commands ----------------------------------------------------------------------------
    // A new document of the process in this report (FLOW_OUT, FLOW_IN, …): the head saved first.
    void NewCashDocument(TpdProcessIn *process);
    void btOutClick();
    void btInClick();
    void btIncClick();
    void btnIncRubClick();
    void btShotClick();
    void btOtherClick();
    // The opening rests carried over, the turnover recounted, "USD 70" lines shown.
    void btRestClick();
    void pmAnnClick();
    void btCreateSpravkaDocClick();
    // Insert, copy and delete of a line: refused silently for a closed report.
    void InsertLine(int mode, int typeOperationCode = 0);
    void DeleteLine();
    void EditLine();
    // The text of the rest summary, one "code sum" line per cash row.
    QString RestSummaryText();
    // The closed-shift rule: with FrDat set the line and cash buttons hidden, the fiscal ones off.
    virtual void ApplyClosedShift();

    // --- components --------------------------------------------------------------------------
    TbrxDBButtonEdit *edKassir = nullptr;
    QToolButton *btKassirInfo = nullptr;
    QPushButton *btOut = nullptr;
    QPushButton *btIn = nullptr;
    QPushButton *btInc = nullptr;
    QPushButton *btnIncRub = nullptr;
    QPushButton *btShot = nullptr;
    QPushButton *btOther = nullptr;
    QPushButton *btSale = nullptr;
    QPushButton *btRefund = nullptr;
    QPushButton *btAnn = nullptr;
    QPushButton *btRest = nullptr;
    QPushButton *btCreateSpravkaDoc = nullptr;
    QPushButton *btCopy = nullptr;
    QAction *btRefresh = nullptr;
    QAction *pmAnn = nullptr;

protected:
    void FormShow() override;
    // The bottom panel's row of the dialog's own buttons.
    QWidget *KassirButtons() const { return m_buttons; }
    QPushButton *addButton(const char *name, const QString &caption, void (TFormScsReportDlgKassirBase::*slot)());
    // The head read again from the report and, outside view mode, open for editing.
    void refreshHeadForEdit();
    // Commit, reload the report, recount and save after a cash document, then locate it.
    void afterCashDocument(TObjectID newDoc);
    void edKassirButtonClick();
    void edKassirExit();
    void btKassirInfoClick();

private:
    QWidget *m_buttons = nullptr;
};

class TFormScsReportDlgKassir : public TFormScsReportDlgKassirBase
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdScsReportKassir")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsReportDlgKassir(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsReportDlgKassir() override;

    void LoadDetails() override;
    void Localize() override;
    void ApplyClosedShift() override;

    // The registrar client of one call, pointed at the fiscal server of the settings.
    std::unique_ptr<TFormBaseSalesRegister> NewRegisterClient();
    // The text of the fiscal rests window (opening rests carried over and turnover recounted).
    QString FiscalRestsText();
    void btFiscalRestClick();
    void btCheckPrintXClick();
    void btCheckPrintClick();
    // The X (z false) or Z report on the registrar; nothing outside fiscal mode.
    void ShiftReport(bool z);
    // The right click: the arming question, then the armed caption.
    void ArmEmergencyClose();
    void btCloseFrClick();
    void pmDelCheckClick();
    void pmRecalcTaxClick();
    void btPKOClick();
    void btRKOClick();
    void pmLoadAssistClick();
    // The number drawn from the numerator for a new report (0: none).
    double DrawnNumber() const { return m_drawnNum; }
    bool EmergencyArmed() const;

    QGroupBox *gbFiscalRegister = nullptr;
    QPushButton *btFiscalRest = nullptr;
    QPushButton *btCheckPrintX = nullptr;
    QPushButton *btCheckPrint = nullptr;
    QPushButton *btCloseFr = nullptr;
    TbrxDBEditLabeled *edFrNum = nullptr;
    TbrxDBDateEditLabeled *edFrOpenDat = nullptr;
    TbrxDBDateEditLabeled *edFrDat = nullptr;
    QPushButton *btPKO = nullptr;
    QPushButton *btRKO = nullptr;
    QAction *pmLoadAssist = nullptr;
    QAction *pmDelCheck = nullptr;
    QAction *pmRecalcTax = nullptr;

protected:
    void FormShow() override;
    bool FormCloseQuery(int &result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showFiscalRests();
    // The incoming (false) or outgoing cash order of the report, the lines read again after it.
    void runCashOrder(bool outgoing);
    double m_drawnNum = 0;
    QString m_numerator;
};

// The dialogs under the flow dialog registry: "Базовая форма отчета кассира" and "Отчет кассира".
void RegisterScsReportDlgKassirForms();
void UnregisterScsReportDlgKassirForms();
