// The balance query: saldo rows summed from fin_balance.
#pragma once

#include <core/sql/sql_object.h>

struct TSaldoParam;

class IdmSaldo
{
public:
    virtual ~IdmSaldo() = default;
    // The saldo rows of the debit side (saldo_type 1) and of the credit side (saldo_type 2).
    virtual void OpenSaldoSr(const TSaldoParam &param) = 0;
    virtual void OpenSaldoOb(const TSaldoParam &param) = 0;
};
Q_DECLARE_INTERFACE(IdmSaldo, "{9D9CD492-DED4-49F6-99C4-3AF64CE8E7B5}")

// Reads the rows of the balance query; saldo rows are never written.
class TdmSaldo : public TSQLObject2, public IdmSaldo
{
    Q_OBJECT
    Q_INTERFACES(IdmSaldo)
public:
    Q_INVOKABLE explicit TdmSaldo(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_balance"); }

    void OpenSaldoSr(const TSaldoParam &param) override;
    void OpenSaldoOb(const TSaldoParam &param) override;
    // The statement of one side (1 debit, 2 credit).
    QString SaldoSQL(int side, const TSaldoParam &param) const;

    void LoadFields(TPDObject *object) override;
    void Insert(TPDObject *object) override;
    void Update(TPDObject *object) override;
    void DeleteRow(TPDObject *object) override;
};
