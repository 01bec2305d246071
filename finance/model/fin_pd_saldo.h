// Saldo rows: the balance movements of one balance article summed up to a date.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>

// What the balance query sums: the movements of the balance article dated before Dat, of the
// currency (every currency for 0), grouped also by the dimensions whose flags are set. OrgIDs,
// ArticleIDs and MolIDs are the texts that follow an "in" (a parenthesised id list, or a
// sub-select written by program code; empty for no condition); Where is a further condition
// written by program code (empty for none).
struct TSaldoParam
{
    TDateTime Dat;
    TObjectID BalanceArticleID;
    TObjectID CurrencyID;
    bool ByOrg = false;
    bool ByArticle = false;
    bool ByAnalitica = false;
    bool ByMol = false;
    QString OrgIDs;
    QString ArticleIDs;
    QString MolIDs;
    QString Where;
};

// One saldo row of one side (SaldoType 1 debit, 2 credit); a dimension that was not grouped
// is 0. Never stored.
class TpdSaldo : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(TObjectID OrgID READ OrgID WRITE SetOrgID)
    Q_PROPERTY(TObjectID ContractID READ ContractID WRITE SetContractID)
    Q_PROPERTY(TObjectID EnclosureID READ EnclosureID WRITE SetEnclosureID)
    Q_PROPERTY(TObjectID FinArticleID READ FinArticleID WRITE SetFinArticleID)
    Q_PROPERTY(TObjectID FinAnaliticaID READ FinAnaliticaID WRITE SetFinAnaliticaID)
    Q_PROPERTY(TObjectID MolID READ MolID WRITE SetMolID)
    Q_PROPERTY(double Saldo READ Saldo WRITE SetSaldo)
    Q_PROPERTY(double SaldoNde READ SaldoNde WRITE SetSaldoNde)
    Q_PROPERTY(int SaldoType READ SaldoType WRITE SetSaldoType)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    Q_INVOKABLE explicit TpdSaldo(TFWObject *owner = nullptr) : TPDObject(owner) { }

#define ZELMAR_SALDO_FIELD(Type, Name, member)                                                                        \
    Type Name() const { return member; }                                                                              \
    void Set##Name(Type v) { member = v; }
    ZELMAR_SALDO_FIELD(TObjectID, CurrencyID, m_currencyId)
    ZELMAR_SALDO_FIELD(TObjectID, OrgID, m_orgId)
    ZELMAR_SALDO_FIELD(TObjectID, ContractID, m_contractId)
    ZELMAR_SALDO_FIELD(TObjectID, EnclosureID, m_enclosureId)
    ZELMAR_SALDO_FIELD(TObjectID, FinArticleID, m_finArticleId)
    ZELMAR_SALDO_FIELD(TObjectID, FinAnaliticaID, m_finAnaliticaId)
    ZELMAR_SALDO_FIELD(TObjectID, MolID, m_molId)
    ZELMAR_SALDO_FIELD(double, Saldo, m_saldo)
    ZELMAR_SALDO_FIELD(double, SaldoNde, m_saldoNde)
    ZELMAR_SALDO_FIELD(int, SaldoType, m_saldoType)
    ZELMAR_SALDO_FIELD(int, Tag, m_tag)
#undef ZELMAR_SALDO_FIELD

private:
    TObjectID m_currencyId;
    TObjectID m_orgId;
    TObjectID m_contractId;
    TObjectID m_enclosureId;
    TObjectID m_finArticleId;
    TObjectID m_finAnaliticaId;
    TObjectID m_molId;
    double m_saldo = 0;
    double m_saldoNde = 0;
    int m_saldoType = 0;
    int m_tag = 0;
};

class TpdSaldoList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdSaldoList(TFWObject *owner = nullptr) : TPDList(owner) { }

    // The rows of the debit side, of the credit side, and of both (debit rows first).
    static TpdSaldoList *CreateDebit(TFWObject *owner, const TSaldoParam &param);
    static TpdSaldoList *CreateCredit(TFWObject *owner, const TSaldoParam &param);
    static TpdSaldoList *CreateBoth(TFWObject *owner, const TSaldoParam &param);

    TpdSaldo *GetItem(int index) override { return static_cast<TpdSaldo *>(TPDList::GetItem(index)); }

private:
    // Appends the rows of one side (1 debit, 2 credit).
    void appendSide(int side, const TSaldoParam &param);
};
