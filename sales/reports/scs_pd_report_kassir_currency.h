// The currency settings of the cashier reports (table scs_report_kassir_currency): which currencies
// a kind of cashier report shows, and the balance articles and sub-divisions of the postings of
// cash in a currency.
#pragma once

#include <core/model/fw.h>
#include <core/sql/sql_object.h>

class TpdBalanceArticle;
class TpdCurrency;
class TpdPdr;
class TpdProcessIn;
Q_MOC_INCLUDE(<finance/model/fin_pd_balance_article.h>)
Q_MOC_INCLUDE(<flow/flow_pd_process_in.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)

// Sr and Ob are the two sides of a posting: BalanceID with PdrSrId, BalanceObID with PdrObId.
class TpdScsReportKassirCurrency : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Валютный отчет кассира")
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(TObjectID BalanceID READ BalanceID WRITE SetBalanceID)
    Q_PROPERTY(TpdBalanceArticle *Balance READ Balance)
    Q_PROPERTY(TObjectID BalanceObID READ BalanceObID WRITE SetBalanceObID)
    Q_PROPERTY(TpdBalanceArticle *BalanceOb READ BalanceOb)
    Q_PROPERTY(int TypeReport READ TypeReport WRITE SetTypeReport)
    Q_PROPERTY(TObjectID FlowProcessInID READ FlowProcessInID WRITE SetFlowProcessInID)
    Q_PROPERTY(TpdProcessIn *FlowProcessIn READ FlowProcessIn)
    Q_PROPERTY(QString FlowProcessName READ FlowProcessName)
    Q_PROPERTY(TObjectID PdrSrId READ PdrSrId WRITE SetPdrSrId)
    Q_PROPERTY(TpdPdr *PdrSr READ PdrSr)
    Q_PROPERTY(TObjectID PdrObId READ PdrObId WRITE SetPdrObId)
    Q_PROPERTY(TpdPdr *PdrOb READ PdrOb)
public:
    Q_INVOKABLE explicit TpdScsReportKassirCurrency(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID CurrencyId() const;
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    TObjectID BalanceID() const;
    void SetBalanceID(TObjectID v);
    TpdBalanceArticle *Balance();
    TObjectID BalanceObID() const;
    void SetBalanceObID(TObjectID v);
    TpdBalanceArticle *BalanceOb();
    // 0 the ordinary cashier report, 1 the cargo one.
    int TypeReport() const { return m_typeReport; }
    void SetTypeReport(int v) { SetIntegerField(m_typeReport, v); }
    TObjectID FlowProcessInID() const;
    void SetFlowProcessInID(TObjectID v);
    TpdProcessIn *FlowProcessIn();
    QString FlowProcessName();
    TObjectID PdrSrId() const;
    void SetPdrSrId(TObjectID v);
    TpdPdr *PdrSr();
    TObjectID PdrObId() const;
    void SetPdrObId(TObjectID v);
    TpdPdr *PdrOb();

    // The first setting of the currency and the sub-division without a business process;
    // unsaved (id 0) when none. Owned by owner.
    static TpdScsReportKassirCurrency *CreateByCurrencyPdr(TFWObject *owner, TObjectID currencyId, TObjectID pdrSrId);
    // The first setting of the currency and process whose sub-divisions are the given ones (a
    // given 0: none set); unsaved (id 0) when none.
    static TpdScsReportKassirCurrency *CreateBySetting(TFWObject *owner, TObjectID currencyId, TObjectID processId,
                                                       TObjectID pdrSrId, TObjectID pdrObId);

private:
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TObjectID m_balanceId;
    TpdBalanceArticle *m_balance = nullptr;
    TObjectID m_balanceObId;
    TpdBalanceArticle *m_balanceOb = nullptr;
    int m_typeReport = 0;
    TObjectID m_processId;
    TpdProcessIn *m_process = nullptr;
    TObjectID m_pdrSrId;
    TpdPdr *m_pdrSr = nullptr;
    TObjectID m_pdrObId;
    TpdPdr *m_pdrOb = nullptr;
};

class TdmScsReportKassirCurrency : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmScsReportKassirCurrency(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_report_kassir_currency"); }
    QString IdFieldName() const override { return QStringLiteral("scs_report_kassir_currency_id"); }
    void OpenByCurrencyPdr(TObjectID currencyId, TObjectID pdrSrId);
    void OpenBySetting(TObjectID currencyId, TObjectID processId, TObjectID pdrSrId, TObjectID pdrObId);
};
