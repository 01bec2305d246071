// The mapper of the debt-control records (table money_control) and its selections.
#pragma once

#include <core/sql/sql_object.h>

#include <QList>

// One money-document line paying a record: its psum_in - psum_out in the currency of its
// document, with that document's currency, rate and posting date.
struct TMoneyControlPayment
{
    double sum = 0;
    TObjectID currencyId;
    double course = 0;
    TDateTime dat;
};

// The selections of debt-control records. Ids and dates go into the statements as numbers
// and as the session's date text; texts and sums are bound; a condition on an id of 0 (or an
// empty text) is left out where the selection says "if given".
class IdmMoneyControl
{
public:
    virtual ~IdmMoneyControl() = default;
    // The records of the document rows of scs_sp_account, accounts_doc, jkk_account_rent_doc,
    // jkk_account_costs_doc, scs_sp_credit_check and scs_sp_proforma; newest id first.
    virtual void OpenByAccount(TObjectID accountId) = 0;
    virtual void OpenByAccountRow(const QString &tableName, TObjectID idAccount) = 0;
    virtual void OpenByAccountsDoc(TObjectID docId) = 0;
    virtual void OpenByRentDoc(TObjectID docId) = 0;
    virtual void OpenByCostsDoc(TObjectID docId) = 0;
    virtual void OpenByCreditCheck(TObjectID checkId) = 0;
    virtual void OpenByProforma(TObjectID proformaId) = 0;
    virtual void OpenByContract(TObjectID contractId) = 0;
    virtual void OpenByParent(TObjectID parentId) = 0;
    // The records invoiced and paid within the period (only open ones when onlyOpen), and
    // every open record invoiced before it; each record once.
    virtual void OpenForPeriod(bool onlyOpen, TDateTime datBeg, TDateTime datEnd, TObjectID orgId) = 0;
    // The records of a parenthesised contract id list (all contracts for an empty text).
    virtual void OpenForContracts(const QString &contracts, bool onlyClosed, TObjectID orgId, TDateTime datBeg,
                                  TDateTime datEnd) = 0;
    virtual void OpenWithoutNumber(TObjectID contractId, TObjectID orgId) = 0;
    virtual void OpenUnsettled(int typeDK, TObjectID contractId, TObjectID orgId) = 0;
    virtual void OpenByOrgContract(TObjectID contractId, TObjectID orgId) = 0;
    virtual void OpenForAllocation(int typeDK, bool withoutAccountSum, TObjectID orgId, TObjectID moneyDocId) = 0;
    virtual void OpenForPayment(int typeDK, int x, int sign, TObjectID moneyDocId, TObjectID currencyId,
                                TObjectID contractId, TObjectID orgId) = 0;
    virtual void OpenUnbilled(int typeDK, TObjectID currencyId, TObjectID contractId, TObjectID orgId) = 0;
    virtual void OpenByPaidSum(int typeDK, double paidSum, TObjectID currencyId, TObjectID orgId) = 0;
    // Mode 0: records paid or invoiced before datBeg; mode 1: within the period.
    virtual void OpenByCurrency(const QString &orgs, int mode, TObjectID currencyId, TDateTime datBeg,
                                TDateTime datEnd) = 0;
    virtual void OpenByInvoiceDates(TDateTime datBeg, TDateTime datEnd) = 0;
    // The latest payment date over the record's payment lines; 0 for none.
    virtual TDateTime GetLastPaymentDate(TObjectID moneyControlId) = 0;
    // The record's payment lines, in the order of their ids.
    virtual QList<TMoneyControlPayment> GetPayments(TObjectID moneyControlId) = 0;
};
Q_DECLARE_INTERFACE(IdmMoneyControl, "{6C1E2B8A-5E0F-4B7A-9A51-2D3C8F0B7E14}")

class TdmMoneyControl : public TSQLObject3, public IdmMoneyControl
{
    Q_OBJECT
    Q_INTERFACES(IdmMoneyControl)
public:
    Q_INVOKABLE explicit TdmMoneyControl(TDMSession *session);
    QString TableName() const override { return QStringLiteral("money_control"); }
    QString IdFieldName() const override { return QStringLiteral("money_control_id"); }

    void OpenByAccount(TObjectID accountId) override;
    void OpenByAccountRow(const QString &tableName, TObjectID idAccount) override;
    void OpenByAccountsDoc(TObjectID docId) override;
    void OpenByRentDoc(TObjectID docId) override;
    void OpenByCostsDoc(TObjectID docId) override;
    void OpenByCreditCheck(TObjectID checkId) override;
    void OpenByProforma(TObjectID proformaId) override;
    void OpenByContract(TObjectID contractId) override;
    void OpenByParent(TObjectID parentId) override;
    void OpenForPeriod(bool onlyOpen, TDateTime datBeg, TDateTime datEnd, TObjectID orgId) override;
    void OpenForContracts(const QString &contracts, bool onlyClosed, TObjectID orgId, TDateTime datBeg,
                          TDateTime datEnd) override;
    void OpenWithoutNumber(TObjectID contractId, TObjectID orgId) override;
    void OpenUnsettled(int typeDK, TObjectID contractId, TObjectID orgId) override;
    void OpenByOrgContract(TObjectID contractId, TObjectID orgId) override;
    void OpenForAllocation(int typeDK, bool withoutAccountSum, TObjectID orgId, TObjectID moneyDocId) override;
    void OpenForPayment(int typeDK, int x, int sign, TObjectID moneyDocId, TObjectID currencyId, TObjectID contractId,
                        TObjectID orgId) override;
    void OpenUnbilled(int typeDK, TObjectID currencyId, TObjectID contractId, TObjectID orgId) override;
    void OpenByPaidSum(int typeDK, double paidSum, TObjectID currencyId, TObjectID orgId) override;
    void OpenByCurrency(const QString &orgs, int mode, TObjectID currencyId, TDateTime datBeg,
                        TDateTime datEnd) override;
    void OpenByInvoiceDates(TDateTime datBeg, TDateTime datEnd) override;
    TDateTime GetLastPaymentDate(TObjectID moneyControlId) override;
    QList<TMoneyControlPayment> GetPayments(TObjectID moneyControlId) override;

private:
    // The records named by the money_control_id of one row of a document table.
    void openByDocTable(const QString &table, const QString &idColumn, TObjectID id);
};
