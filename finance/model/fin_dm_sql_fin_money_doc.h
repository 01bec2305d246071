// The mappers of the first-generation money documents and their lines (tables fin_money_doc
// and fin_money_doc_contract), with the bank kinds' mappers.
#pragma once

#include <flow/flow_doc_sql.h>
#include <refbooks/sprstd_bound.h>

// The queries of the money documents. Every outside value is bound.
class IdmFinMoneyDoc
{
public:
    virtual ~IdmFinMoneyDoc() = default;
    virtual bool HasRestRowsFrom(TDateTime dat) = 0;
    // Rests: the rows of the account (person and currency) from the latest rest row before
    // the date up to the day before.
    virtual double GetBankAccRestBefore(TDateTime dat, TObjectID bankAccId) = 0;
    virtual double GetMolRestBefore(TDateTime dat, TObjectID molId, TObjectID currencyId) = 0;
    // The rows of that very day written by documents with a smaller id.
    virtual double GetBankAccDayTurnover(TDateTime dat, TObjectID bankAccId, TObjectID docId) = 0;
    virtual double GetMolDayTurnover(TDateTime dat, TObjectID molId, TObjectID currencyId, TObjectID docId) = 0;
    virtual double GetNextNumByProcessKod(const QString &processKod) = 0;
    virtual TObjectID GetLastBankAcc(const QString &processKod) = 0;
    virtual bool IsNumUnique(double num, TObjectID docId) = 0;
    virtual void OpenByWorkPeriod(const QString &where, int treeNum) = 0;
    virtual void OpenByNum(double num) = 0;
    virtual void OpenExportedInPeriod(TDateTime datBeg, TDateTime datEnd) = 0;
    virtual void OpenByDocId(TObjectID docId) = 0;
    virtual void OpenForAct(TObjectID orgId, TObjectID contractId) = 0;
};
Q_DECLARE_INTERFACE(IdmFinMoneyDoc, "{9B3F4C21-7A0D-4E5B-8C19-2F6A1D0E7B35}")

class TdmFinMoneyDoc : public TSQLpdFlowDoc, public IdmFinMoneyDoc
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IdmFinMoneyDoc)
public:
    Q_INVOKABLE explicit TdmFinMoneyDoc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_money_doc"); }
    QString IdFieldName() const override { return QStringLiteral("money_doc_id"); }
    QString DateFieldName() const override { return QStringLiteral("dat_wire"); }
    QString NumberFieldName() const override { return QStringLiteral("num"); }

    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;

    bool HasRestRowsFrom(TDateTime dat) override;
    double GetBankAccRestBefore(TDateTime dat, TObjectID bankAccId) override;
    double GetMolRestBefore(TDateTime dat, TObjectID molId, TObjectID currencyId) override;
    double GetBankAccDayTurnover(TDateTime dat, TObjectID bankAccId, TObjectID docId) override;
    double GetMolDayTurnover(TDateTime dat, TObjectID molId, TObjectID currencyId, TObjectID docId) override;
    double GetNextNumByProcessKod(const QString &processKod) override;
    TObjectID GetLastBankAcc(const QString &processKod) override;
    bool IsNumUnique(double num, TObjectID docId) override;
    void OpenByWorkPeriod(const QString &where, int treeNum) override;
    void OpenByNum(double num) override;
    void OpenExportedInPeriod(TDateTime datBeg, TDateTime datEnd) override;
    void OpenByDocId(TObjectID docId) override;
    void OpenForAct(TObjectID orgId, TObjectID contractId) override;

private:
    // The rest of the rows under the condition before the date, from the latest rest row.
    double restBefore(TDateTime dat, const QString &condition, TBoundValues values);
};

class IdmFinMoneyDocContract
{
public:
    virtual ~IdmFinMoneyDocContract() = default;
    virtual void OpenByMoneyDoc(TObjectID docId) = 0;
    virtual void OpenByMoneyOborot(TObjectID oborotId) = 0;
    virtual void OpenForAct(TObjectID orgId, TObjectID contractId, TDateTime datBeg, TDateTime datEnd) = 0;
    virtual void OpenByWorkPeriod() = 0;
};
Q_DECLARE_INTERFACE(IdmFinMoneyDocContract, "{5E2A7B90-3C1F-4D86-A0B4-7C9E2F1D6A58}")

class TdmFinMoneyDocContract : public TSQLObject, public IdmFinMoneyDocContract
{
    Q_OBJECT
    Q_INTERFACES(IdmFinMoneyDocContract)
public:
    Q_INVOKABLE explicit TdmFinMoneyDocContract(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_money_doc_contract"); }
    QString IdFieldName() const override { return QStringLiteral("money_doc_contract_id"); }

    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;

    void OpenByMoneyDoc(TObjectID docId) override;
    void OpenByMoneyOborot(TObjectID oborotId) override;
    void OpenForAct(TObjectID orgId, TObjectID contractId, TDateTime datBeg, TDateTime datEnd) override;
    void OpenByWorkPeriod() override;
};
