// The mappers of the invoices (table fin_account) and of their lines (fin_account_line).
#pragma once

#include <flow/flow_doc_cur_sql.h>

// The queries of the invoice mappers, received and issued alike.
class IdmFinAccount
{
public:
    virtual ~IdmFinAccount() = default;
    // The invoices dated (dat) in the user's work period that satisfy the where text, which
    // must not be empty.
    virtual void OpenByPeriodWhere(const QString &where) = 0;
    // The invoices exported (4) or with a failed export (3) posted between the two days.
    virtual void OpenClosedByWirePeriod(TDateTime from, TDateTime to) = 0;
    // " and FLOW_PROCESS_IN_ID in (...)" of the processes under the task-tree node.
    virtual QString GetTreeFilter(TObjectID treeId) = 0;
};
Q_DECLARE_INTERFACE(IdmFinAccount, "{5B1E7C02-3F4A-4D86-9C21-7A0E6B3D9F11}")

class IdmFinAccountLine
{
public:
    virtual ~IdmFinAccountLine() = default;
    virtual void OpenByAccID(TObjectID id) = 0;
};
Q_DECLARE_INTERFACE(IdmFinAccountLine, "{0C8D2E4B-71A9-4F3C-B5E6-2D9A1F7C4B82}")

// Numbered by process_in_id, num_reg and dat_wire.
class TdmFinAccount : public TdmFlowDocDatNum3, public IdmFinAccount
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum IdmFinAccount)
public:
    Q_INVOKABLE explicit TdmFinAccount(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_account"); }
    QString IdFieldName() const override { return QStringLiteral("acc_id"); }
    QString ProcessFieldName() const override { return QStringLiteral("process_in_id"); }
    QString DateFieldName() const override { return QStringLiteral("dat_wire"); }
    QString NumberFieldName() const override { return QStringLiteral("num_reg"); }

    void OpenByPeriodWhere(const QString &where) override;
    void OpenClosedByWirePeriod(TDateTime from, TDateTime to) override;
    QString GetTreeFilter(TObjectID treeId) override;
};

class TdmFinAccountLine : public TdmFlowLineCur3, public IdmFinAccountLine
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine IdmFinAccountLine)
public:
    Q_INVOKABLE explicit TdmFinAccountLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_account_line"); }
    QString IdFieldName() const override { return QStringLiteral("acc_line_id"); }
    void OpenByAccID(TObjectID id) override;
};
