// The mappers of the ticket office's proformas (scs_sp_proforma) and their lines
// (scs_sp_proforma_line).
#pragma once

#include <flow/flow_doc_cur_sql.h>

// Declares the proforma queries as an interface, the mapper that answers them and a second mapper
// for the lines. The queries leave their rows in the mapper's dataset, and OpenByNumOrgCurrency
// also reports whether it ran at all. The line mapper has no query interface of its own and relies
// on its base class for finding lines.
class IdmScsSpProforma
{
public:
    virtual ~IdmScsSpProforma() = default;
    // Pass false to get just the proformas that are paid and have no executive invoice yet.
    virtual void OpenByBankAccounts(bool withoutPaymentCheck, TObjectID bankAccInId, TObjectID bankAccOutId) = 0;
    virtual void OpenPaidWithoutInvoice() = 0;
    virtual void OpenByOrgCurrencyPeriod(TObjectID orgId, TObjectID currencyOplId, TDateTime datTo,
                                         TDateTime periodBegin, TDateTime periodEnd) = 0;
    // False (nothing opened) for a number the column cannot hold.
    virtual bool OpenByNumOrgCurrency(const QString &numText, TObjectID orgId, TObjectID currencyOplId,
                                      TDateTime datFrom, TDateTime datTo) = 0;
};
Q_DECLARE_INTERFACE(IdmScsSpProforma, "{5C2E8A41-7B3D-4F06-9A1E-D84B6C20F7E9}")

class TdmScsSpProforma : public TdmFlowDocCur3, public IdmScsSpProforma
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum IdmScsSpProforma)
public:
    Q_INVOKABLE explicit TdmScsSpProforma(TDMSession *session);
    // The line mapper's constructor repeats this name and the id column as literals, and the
    // queries write the id column out in their order, so a rename has to be carried through to
    // them.
    QString TableName() const override { return QStringLiteral("scs_sp_proforma"); }
    QString IdFieldName() const override { return QStringLiteral("scs_sp_proforma_id"); }

    void OpenByBankAccounts(bool withoutPaymentCheck, TObjectID bankAccInId, TObjectID bankAccOutId) override;
    void OpenPaidWithoutInvoice() override;
    void OpenByOrgCurrencyPeriod(TObjectID orgId, TObjectID currencyOplId, TDateTime datTo, TDateTime periodBegin,
                                 TDateTime periodEnd) override;
    bool OpenByNumOrgCurrency(const QString &numText, TObjectID orgId, TObjectID currencyOplId, TDateTime datFrom,
                              TDateTime datTo) override;
};

class TdmScsSpProformaLine : public TdmFlowLineCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmScsSpProformaLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_sp_proforma_line"); }
    QString IdFieldName() const override { return QStringLiteral("scs_sp_proforma_line_id"); }
};
