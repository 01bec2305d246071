// The mappers of the executive invoices (scs_sp_Account) and their lines (scs_sp_account_line).
#pragma once

#include <flow/flow_doc_cur_sql.h>

// Declares the query interfaces of the executive invoices and of their lines, together with the
// two mappers that implement them. Each mapper takes its document or line behaviour from a flow
// base class and adds its table name, its id column and its own Open methods. Q_INTERFACES names
// the interfaces, so a caller that holds a mapper as a QObject can reach the queries with
// qobject_cast and does not need the mapper class itself.
class IdmScsSpAccount
{
public:
    // Lets a mapper be destroyed correctly through a pointer to this interface.
    virtual ~IdmScsSpAccount() = default;
    virtual void OpenByNum(const QString &numText) = 0;
    virtual void OpenByPeriodWhere(const QString &whereText) = 0;
    virtual void OpenInWorkByCurrency(TObjectID currencyId, TDateTime dat) = 0;
    virtual void OpenByBankAccInOrg(TObjectID bankAccInId, TObjectID orgId) = 0;
    virtual void OpenByOrgCurrencyDat(TObjectID orgId, TObjectID currencyId, TObjectID moneyControlId,
                                      TDateTime dat) = 0;
    virtual void OpenByKassirReport(TObjectID kassirReportId) = 0;
};
// Must stand before the mapper class below: moc refuses an interface in Q_INTERFACES that has not
// been declared to it yet.
Q_DECLARE_INTERFACE(IdmScsSpAccount, "{0E6B3F27-91C4-4A85-B7D2-3F58A1C9E604}")

class IdmScsSpAccountLine
{
public:
    virtual ~IdmScsSpAccountLine() = default;
    virtual void OpenByPeriod(TDateTime datBeg, TDateTime datEnd, TObjectID orgId, TObjectID currencyId,
                              TObjectID processInId) = 0;
    virtual void OpenByPayID(TObjectID payId) = 0;
};
Q_DECLARE_INTERFACE(IdmScsSpAccountLine, "{7A1D5C93-2E4B-4F68-8C07-B95E3D21A4F8}")

class TdmScsSpAccount : public TdmFlowDocSum3, public IdmScsSpAccount
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum IdmScsSpAccount)
public:
    // Q_INVOKABLE puts the constructor into the meta-object, so a mapper can be created through
    // QMetaObject::newInstance, and the parameter has to stay a TDMSession pointer for such calls.
    Q_INVOKABLE explicit TdmScsSpAccount(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_sp_account"); }
    QString IdFieldName() const override { return QStringLiteral("scs_sp_account_id"); }

    void OpenByNum(const QString &numText) override;
    void OpenByPeriodWhere(const QString &whereText) override;
    void OpenInWorkByCurrency(TObjectID currencyId, TDateTime dat) override;
    void OpenByBankAccInOrg(TObjectID bankAccInId, TObjectID orgId) override;
    void OpenByOrgCurrencyDat(TObjectID orgId, TObjectID currencyId, TObjectID moneyControlId, TDateTime dat) override;
    void OpenByKassirReport(TObjectID kassirReportId) override;
};

class TdmScsSpAccountLine : public TdmFlowLineSumNde3, public IdmScsSpAccountLine
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine IdmScsSpAccountLine)
public:
    Q_INVOKABLE explicit TdmScsSpAccountLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_sp_account_line"); }
    QString IdFieldName() const override { return QStringLiteral("scs_sp_account_line_id"); }

    void OpenByPeriod(TDateTime datBeg, TDateTime datEnd, TObjectID orgId, TObjectID currencyId,
                      TObjectID processInId) override;
    void OpenByPayID(TObjectID payId) override;
};
