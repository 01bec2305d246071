// The penalty document ("Пеня") for late payment of a debt, with its lines: a presented
// document puts its penalty on the debt-control balance when it is closed.
#pragma once

#include <flow/flow_doc_cur.h>
#include <flow/flow_doc_cur_sql.h>

#include <refbooks/sprstd_bound.h>

class TPickObject;
class TpdContract;
class TpdOrg;
class TpdCurrency;
class TpdMoneyControl;
class TpdFinMoneyDocContract;
Q_MOC_INCLUDE(<finance/model/fin_contract.h>)
Q_MOC_INCLUDE(<finance/model/fin_money_control.h>)
Q_MOC_INCLUDE(<finance/model/fin_money_doc.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)

class TpdFinMoneyFineDoc : public TpdFlowDocCur
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Пеня")
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID ContractId READ ContractId WRITE SetContractId)
    Q_PROPERTY(TpdContract *Contract READ Contract)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(double PsumFine READ PsumFine WRITE SetPsumFine)
    Q_PROPERTY(double PsumInvoice READ PsumInvoice WRITE SetPsumInvoice)
    Q_PROPERTY(TDateTime DatInvoice READ DatInvoice WRITE SetDatInvoice)
    Q_PROPERTY(double Fine READ Fine WRITE SetFine)
    Q_PROPERTY(TDateTime FineDat READ FineDat WRITE SetFineDat)
    Q_PROPERTY(double FineMax READ FineMax WRITE SetFineMax)
    Q_PROPERTY(double PsumOpl READ PsumOpl WRITE SetPsumOpl)
    Q_PROPERTY(QString NumInvoice READ NumInvoice WRITE SetNumInvoice)
    Q_PROPERTY(TObjectID DocId READ DocId WRITE SetDocId)
    Q_PROPERTY(TPickObject *PrDoc READ PrDoc)
    Q_PROPERTY(TObjectID MoneyControlId READ MoneyControlId WRITE SetMoneyControlId)
    Q_PROPERTY(TpdMoneyControl *MoneyControl READ MoneyControl)
    Q_PROPERTY(double PSumFineCalc READ PSumFineCalc STORED false)
public:
    Q_INVOKABLE explicit TpdFinMoneyFineDoc(TFWObject *owner = nullptr);

    // PrDoc values.
    enum { Present = 0, Annul = 1, NoAction = 2 };

    TObjectID ContractId();
    void SetContractId(TObjectID v);
    TpdContract *Contract();
    TObjectID OrgId();
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    // The sums are rounded by the document's currency; Fine is kept as given.
    double PsumFine() const { return m_psumFine; }
    void SetPsumFine(double v) { SetCurSum(m_psumFine, v); }
    double PsumInvoice() const { return m_psumInvoice; }
    void SetPsumInvoice(double v) { SetCurSum(m_psumInvoice, v); }
    TDateTime DatInvoice() const { return m_datInvoice; }
    void SetDatInvoice(TDateTime v) { SetDateTimeField(m_datInvoice, v); }
    double Fine() const { return m_fine; }
    void SetFine(double v) { SetFloatField(m_fine, v); }
    TDateTime FineDat() const { return m_fineDat; }
    void SetFineDat(TDateTime v) { SetDateTimeField(m_fineDat, v); }
    double FineMax() const { return m_fineMax; }
    void SetFineMax(double v) { SetCurSum(m_fineMax, v); }
    double PsumOpl() const { return m_psumOpl; }
    void SetPsumOpl(double v) { SetCurSum(m_psumOpl, v); }
    QString NumInvoice() const { return m_numInvoice; }
    void SetNumInvoice(const QString &v) { SetStringField(m_numInvoice, v); }
    TObjectID DocId() const { return m_docId; }
    void SetDocId(TObjectID v) { SetIDField(m_docId, v); }
    // "Предъявить", "Аннулировать", "Пусто".
    TPickObject *PrDoc() const { return m_prDoc; }
    TObjectID MoneyControlId();
    void SetMoneyControlId(TObjectID v);
    TpdMoneyControl *MoneyControl();

    // The penalty on the user's work date: the unpaid debt times Fine / 100 per day after
    // FineDat, capped at the debt times FineMax / 100 when FineMax is above 0, each rounded by
    // the document's currency; 0 when the work date is not after FineDat.
    double PSumFineCalc();

    const QMetaObject *LineClass() const override;
    // PsumFine and PsumOpl: the totals of the lines.
    void Recalc() override;
    // A presented document needs its number and date, and puts -PsumFine on the balance as a
    // debit record of its contract; the row lock comes first, so a second workstation's close
    // of the same document is refused before anything is written.
    bool CloseDoc() override;
    // A presented document's penalty record must be removable: "Возобновление работы
    // невозможно." otherwise, with nothing changed.
    bool CanOpen() override;
    // After the check: clears PsumFine and MoneyControlId, saves, and takes the record off
    // the balance.
    void OpenDoc() override;
    // Every line is checked to be of the latest penalty document of its debt first; then the
    // follower made from this document takes over its DocId, and the lines and the document go.
    void Delete() override;

    // The penalty document made from the document (none when there is none); the caller owns it.
    static TpdFinMoneyFineDoc *CreateByDocId(TDMSession *session, TObjectID docId);

private:
    TObjectID m_contractId;
    TpdContract *m_contract = nullptr;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    QString m_info;
    double m_psumFine = 0;
    double m_psumInvoice = 0;
    TDateTime m_datInvoice;
    double m_fine = 0;
    TDateTime m_fineDat;
    double m_fineMax = 0;
    double m_psumOpl = 0;
    QString m_numInvoice;
    TObjectID m_docId;
    TPickObject *m_prDoc = nullptr;
    TObjectID m_moneyControlId;
    TpdMoneyControl *m_moneyControl = nullptr;
};

class TpdFinMoneyFineLine : public TpdFlowLineCur
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Линия пени")
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID ContractId READ ContractId WRITE SetContractId)
    Q_PROPERTY(TpdContract *Contract READ Contract)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(TObjectID MoneyDocContractId READ MoneyDocContractId WRITE SetMoneyDocContractId)
    Q_PROPERTY(TpdFinMoneyDocContract *MoneyDocContract READ MoneyDocContract)
    Q_PROPERTY(TObjectID MoneyControlId READ MoneyControlId WRITE SetMoneyControlId)
    Q_PROPERTY(TpdMoneyControl *MoneyControl READ MoneyControl)
    Q_PROPERTY(TDateTime DatFineBeg READ DatFineBeg WRITE SetDatFineBeg)
    Q_PROPERTY(double FineDay READ FineDay WRITE SetFineDay)
    Q_PROPERTY(double Fine READ Fine WRITE SetFine)
    Q_PROPERTY(double PsumFine READ PsumFine WRITE SetPsumFine)
    Q_PROPERTY(TDateTime DatOpl READ DatOpl WRITE SetDatOpl)
    Q_PROPERTY(double PsumOpl READ PsumOpl WRITE SetPsumOpl)
    Q_PROPERTY(double PsumFineMax READ PsumFineMax WRITE SetPsumFineMax)
    Q_PROPERTY(double PsumRest READ PsumRest WRITE SetPsumRest)
    Q_PROPERTY(TpdFinMoneyFineDoc *DocFine READ DocFine)
public:
    Q_INVOKABLE explicit TpdFinMoneyFineLine(TFWObject *owner = nullptr);
    const QMetaObject *DocClass() const override { return &TpdFinMoneyFineDoc::staticMetaObject; }

    TObjectID ContractId();
    void SetContractId(TObjectID v);
    TpdContract *Contract();
    TObjectID OrgId();
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
    TObjectID CurrencyId();
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    TObjectID MoneyDocContractId();
    void SetMoneyDocContractId(TObjectID v);
    TpdFinMoneyDocContract *MoneyDocContract();
    TObjectID MoneyControlId();
    void SetMoneyControlId(TObjectID v);
    TpdMoneyControl *MoneyControl();
    TDateTime DatFineBeg() const { return m_datFineBeg; }
    void SetDatFineBeg(TDateTime v) { SetDateTimeField(m_datFineBeg, v); }
    double FineDay() const { return m_fineDay; }
    void SetFineDay(double v) { SetFloatField(m_fineDay, v); }
    double Fine() const { return m_fine; }
    void SetFine(double v) { SetFloatField(m_fine, v); }
    // The sums are rounded by the line's own currency.
    double PsumFine() const { return m_psumFine; }
    void SetPsumFine(double v) { SetCurSum(m_psumFine, v); }
    TDateTime DatOpl() const { return m_datOpl; }
    void SetDatOpl(TDateTime v) { SetDateTimeField(m_datOpl, v); }
    double PsumOpl() const { return m_psumOpl; }
    void SetPsumOpl(double v) { SetCurSum(m_psumOpl, v); }
    double PsumFineMax() const { return m_psumFineMax; }
    void SetPsumFineMax(double v) { SetCurSum(m_psumFineMax, v); }
    double PsumRest() const { return m_psumRest; }
    void SetPsumRest(double v) { SetCurSum(m_psumRest, v); }
    TpdFinMoneyFineDoc *DocFine();

    // The line's own currency, not the document's.
    TpdCurrency *GetCurrency() override { return Currency(); }
    // Only a line of the latest penalty document of its debt may go ("Удаление невозможно. Есть
    // более новый документ пени."); it hands its period back to the debt-control record.
    void Delete() override;
    // Raises that refusal when the line's debt was charged beyond its document's date.
    void CheckLatest();

private:
    TObjectID m_contractId;
    TpdContract *m_contract = nullptr;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TObjectID m_moneyDocContractId;
    TpdFinMoneyDocContract *m_moneyDocContract = nullptr;
    TObjectID m_moneyControlId;
    TpdMoneyControl *m_moneyControl = nullptr;
    TDateTime m_datFineBeg;
    double m_fineDay = 0;
    double m_fine = 0;
    double m_psumFine = 0;
    TDateTime m_datOpl;
    double m_psumOpl = 0;
    double m_psumFineMax = 0;
    double m_psumRest = 0;
};

class TpdFinMoneyFineDocList : public TpdFlowDocCurList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinMoneyFineDocList(TFWObject *owner = nullptr) : TpdFlowDocCurList(owner) { }
    // Kind 1: documents not closed; kind 2: dated before the work date and inside the work
    // period; kind 3: inside the work period (a bound not set is left out). The condition is
    // the list form's where fragment with named parameters; its values are bound.
    static TpdFinMoneyFineDocList *CreateByKind(TFWObject *owner, int kind, const QString &condition = QString(),
                                                const TBoundValues &values = TBoundValues());
    TpdFinMoneyFineDoc *GetItem(int index) override
    {
        return static_cast<TpdFinMoneyFineDoc *>(TPDList::GetItem(index));
    }
};

class TpdFinMoneyFineLineList : public TpdFlowLineCurList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinMoneyFineLineList(TFWObject *owner = nullptr) : TpdFlowLineCurList(owner) { }
    // The lines not yet in a penalty document.
    static TpdFinMoneyFineLineList *CreateFree(TFWObject *owner);
    // The lines of the organisation's penalty documents whose invoice is dated inside the
    // period, by currency, document and the date of the paying money document.
    static TpdFinMoneyFineLineList *CreateByOrgPeriod(TFWObject *owner, TObjectID orgId, TDateTime from,
                                                      TDateTime to);
    TpdFinMoneyFineLine *GetItem(int index) override
    {
        return static_cast<TpdFinMoneyFineLine *>(TPDList::GetItem(index));
    }
};

class TdmFinMoneyFineDoc : public TdmFlowDocCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmFinMoneyFineDoc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_money_fine_doc"); }
    QString IdFieldName() const override { return QStringLiteral("fin_money_fine_doc_id"); }
};

class TdmFinMoneyFineLine : public TdmFlowLineCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmFinMoneyFineLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_money_fine_line"); }
    QString IdFieldName() const override { return QStringLiteral("fin_money_fine_line_id"); }
};
