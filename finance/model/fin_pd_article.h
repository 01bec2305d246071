// The financial articles: the tree of income and expense items of money movements.
#pragma once

#include "fin_fields.h"

#include <refbooks/form_pd.h>

// An income ("доход", sign 1) or expense ("расход", sign -1) item, or a folder of them. The
// report properties are filled only by the money queries whose rows carry their columns; they
// are never saved.
class TpdArticle : public TpdObjectParented
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "12015")
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(int Sign READ Sign WRITE SetSign)
    Q_PROPERTY(QString SignStr READ SignStr WRITE SetSignStr STORED false)
    Q_PROPERTY(int IsSelectToFilter READ IsSelectToFilter WRITE SetIsSelectToFilter STORED false)
    Q_PROPERTY(double SumBank READ SumBank WRITE SetSumBank)
    Q_PROPERTY(double SumKassa READ SumKassa WRITE SetSumKassa)
    Q_PROPERTY(double Total READ Total STORED false)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(QString Rem READ Rem WRITE SetRem)
    Q_PROPERTY(TObjectID BankRaccID READ BankRaccID WRITE SetBankRaccID)
    Q_PROPERTY(TObjectID MolID READ MolID WRITE SetMolID)
    Q_PROPERTY(double DocNum READ DocNum WRITE SetDocNum)
    Q_PROPERTY(TDateTime DocDat READ DocDat WRITE SetDocDat)
    Q_PROPERTY(QString DocProcessName READ DocProcessName WRITE SetDocProcessName)
    Q_PROPERTY(QString FlowProcessName READ FlowProcessName STORED false)
    Q_PROPERTY(QString FullName READ FullName STORED false)
public:
    Q_INVOKABLE explicit TpdArticle(TFWObject *owner = nullptr) : TpdObjectParented(owner) { }

    ZELMAR_FIN_FIELD(QString, Kod, m_kod, SetStringField)
    ZELMAR_FIN_FIELD(QString, ShortName, m_shortName, SetStringField)
    ZELMAR_FIN_FIELD(int, Sign, m_sign, SetIntegerField)
    // "доход" for sign 1, "расход" for -1, empty for any other; set, the word gives the sign
    // (0 for another text).
    QString SignStr() const;
    void SetSignStr(const QString &v);
    int IsSelectToFilter() const { return m_isSelectToFilter; }
    void SetIsSelectToFilter(int v) { m_isSelectToFilter = v; }
    ZELMAR_FIN_FIELD(double, SumBank, m_sumBank, SetFloatField)
    ZELMAR_FIN_FIELD(double, SumKassa, m_sumKassa, SetFloatField)
    double Total() const { return m_sumBank + m_sumKassa; }
    ZELMAR_FIN_FIELD(TDateTime, Dat, m_dat, SetDateTimeField)
    ZELMAR_FIN_FIELD(QString, Rem, m_rem, SetStringField)
    ZELMAR_FIN_FIELD(TObjectID, BankRaccID, m_bankRaccId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, MolID, m_molId, SetIDField)
    ZELMAR_FIN_FIELD(double, DocNum, m_docNum, SetFloatField)
    ZELMAR_FIN_FIELD(TDateTime, DocDat, m_docDat, SetDateTimeField)
    ZELMAR_FIN_FIELD(QString, DocProcessName, m_docProcessName, SetStringField)
    // "№ <number> от <date and time>", a line break and the process of the report row's document.
    QString FlowProcessName() const;
    // The code and the name.
    QString FullName() const { return m_kod + QLatin1Char(' ') + Name(); }

    QString GetKodFieldName() const override { return QStringLiteral("Kod"); }
    QVariant GetKodValue() const override { return m_kod; }
    void AssignKod(const QVariant &key) override { SetKod(key.toString()); }
    // The element (never a folder) of that code, letters compared in upper case.
    bool LoadByKodValue(const QVariant &key) override;
    void GetDisplayText(QString &text) const override { text = FullName(); }
    // The code for a new child of this record (see FinNextChildKod).
    void GetNextChildKod(QString &kod);

private:
    QString m_kod;
    QString m_shortName;
    int m_sign = 0;
    int m_isSelectToFilter = 0;
    double m_sumBank = 0;
    double m_sumKassa = 0;
    TDateTime m_dat;
    QString m_rem;
    TObjectID m_bankRaccId;
    TObjectID m_molId;
    double m_docNum = 0;
    TDateTime m_docDat;
    QString m_docProcessName;
};

class TpdArticleList : public TpdObjectParentedList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdArticleList(TFWObject *owner = nullptr) : TpdObjectParentedList(owner) { }
    TpdArticle *Current() const { return static_cast<TpdArticle *>(GetCurrent()); }

    // The articles that no budget service names.
    static TpdArticleList *CreateNotInBudget(TFWObject *owner);
    // The income articles directly under the parent, by code.
    static TpdArticleList *CreateIncomeByParent(TFWObject *owner, TObjectID parentId);
};
