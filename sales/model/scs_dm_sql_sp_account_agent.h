// The mappers of the agent invoices' service lines (scs_sp_account_line_dop_uslugi), payment
// lines (scs_sp_account_line_oplata) and transfer lists of checks (scs_sp_list_check).
#pragma once

#include <flow/flow_doc_sql.h>

// Declares three query interfaces for the tables around the agent invoices, and the mappers that
// implement them. Service lines are found by their invoice, payment lines by their invoice or
// their proforma, and lists of checks by leaving one list out. The Open methods return nothing and
// leave their rows in the mapper's dataset, while the Psum methods hand back a number directly.
class IdmScsSpAccountLineDopUslugi
{
public:
    virtual ~IdmScsSpAccountLineDopUslugi() = default;
    virtual void OpenByAccount(TObjectID accountId) = 0;
};
// The text is the key by which qobject_cast finds the interface, so it has to be different for
// each interface.
Q_DECLARE_INTERFACE(IdmScsSpAccountLineDopUslugi, "{3F8C1D52-6A9E-4B07-93D4-E1B27C5A0F86}")

class IdmScsSpAccountLineOplata
{
public:
    virtual ~IdmScsSpAccountLineOplata() = default;
    virtual void OpenByAccount(TObjectID accountId) = 0;
    virtual void OpenByProforma(TObjectID proformaId) = 0;
    // The stored lines' Psum of the invoice / of the proforma.
    virtual double PsumOfAccount(TObjectID accountId) = 0;
    virtual double PsumOfProforma(TObjectID proformaId) = 0;
};
Q_DECLARE_INTERFACE(IdmScsSpAccountLineOplata, "{9B42E7A0-1C6D-4F38-A5E9-07D3B8C61F24}")

class IdmScsSpListCheck
{
public:
    virtual ~IdmScsSpListCheck() = default;
    // The lists other than exceptId, newest first.
    virtual void OpenLastExcept(TObjectID exceptId) = 0;
};
Q_DECLARE_INTERFACE(IdmScsSpListCheck, "{E5A30B17-8D2F-4C69-B14E-6F9A2D07C3B8}")

class TdmScsSpAccountLineDopUslugi : public TSQLObject3, public IdmScsSpAccountLineDopUslugi
{
    Q_OBJECT
    Q_INTERFACES(IdmScsSpAccountLineDopUslugi)
public:
    Q_INVOKABLE explicit TdmScsSpAccountLineDopUslugi(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_sp_account_line_dop_uslugi"); }
    // The id column has the table's name.
    QString IdFieldName() const override { return QStringLiteral("scs_sp_account_line_dop_uslugi"); }

    void OpenByAccount(TObjectID accountId) override;
};

// As a line it belongs to a list of checks, not to the invoice or the proforma whose ids it also
// holds.
class TdmScsSpAccountLineOplata : public TdmFlowLineDatNum3, public IdmScsSpAccountLineOplata
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine IdmScsSpAccountLineOplata)
public:
    Q_INVOKABLE explicit TdmScsSpAccountLineOplata(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_sp_account_line_oplata"); }
    QString IdFieldName() const override { return QStringLiteral("scs_sp_account_line_oplata_id"); }

    void OpenByAccount(TObjectID accountId) override;
    void OpenByProforma(TObjectID proformaId) override;
    double PsumOfAccount(TObjectID accountId) override;
    double PsumOfProforma(TObjectID proformaId) override;

private:
    // Common body of the two sums. The column becomes part of the SQL text, so pass the literal
    // name of a column of this table.
    double psumWhere(const QString &column, TObjectID id);
};

// The owner document of the payment lines above. Their constructor repeats this table name and id
// column as literals, so a rename has to be made in both places.
class TdmScsSpListCheck : public TdmFlowDocDatNum3, public IdmScsSpListCheck
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum IdmScsSpListCheck)
public:
    Q_INVOKABLE explicit TdmScsSpListCheck(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_sp_list_check"); }
    QString IdFieldName() const override { return QStringLiteral("scs_sp_list_check_id"); }

    void OpenLastExcept(TObjectID exceptId) override;
};
