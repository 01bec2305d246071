// The financial articles: the tree of income and expense items of money movements.
#pragma once

#include "fin_fields.h"

#include <refbooks/form_pd.h>

// An income ("доход", sign 1) or expense ("расход", sign -1) item, or a folder of them. The
// report properties are filled only by the money queries whose rows carry their columns.
class TpdArticle : public TpdObjectParented
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(int Sign READ Sign WRITE SetSign)
    Q_PROPERTY(QString SignStr READ SignStr WRITE SetSignStr)
    Q_PROPERTY(double SumBank READ SumBank WRITE SetSumBank)
    Q_PROPERTY(double SumKassa READ SumKassa WRITE SetSumKassa)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(QString Rem READ Rem WRITE SetRem)
    Q_PROPERTY(TObjectID BankRaccID READ BankRaccID WRITE SetBankRaccID)
    Q_PROPERTY(TObjectID MolID READ MolID WRITE SetMolID)
    Q_PROPERTY(double DocNum READ DocNum WRITE SetDocNum)
    Q_PROPERTY(TDateTime DocDat READ DocDat WRITE SetDocDat)
    Q_PROPERTY(QString DocProcessName READ DocProcessName WRITE SetDocProcessName)
public:
    Q_INVOKABLE explicit TpdArticle(TFWObject *owner = nullptr) : TpdObjectParented(owner) { }

    ZELMAR_FIN_FIELD(QString, Kod, m_kod, SetStringField)
    ZELMAR_FIN_FIELD(QString, ShortName, m_shortName, SetStringField)
    ZELMAR_FIN_FIELD(int, Sign, m_sign, SetIntegerField)
    ZELMAR_FIN_FIELD(QString, SignStr, m_signStr, SetStringField)
    ZELMAR_FIN_FIELD(double, SumBank, m_sumBank, SetFloatField)
    ZELMAR_FIN_FIELD(double, SumKassa, m_sumKassa, SetFloatField)
    ZELMAR_FIN_FIELD(TDateTime, Dat, m_dat, SetDateTimeField)
    ZELMAR_FIN_FIELD(QString, Rem, m_rem, SetStringField)
    ZELMAR_FIN_FIELD(TObjectID, BankRaccID, m_bankRaccId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, MolID, m_molId, SetIDField)
    ZELMAR_FIN_FIELD(double, DocNum, m_docNum, SetFloatField)
    ZELMAR_FIN_FIELD(TDateTime, DocDat, m_docDat, SetDateTimeField)
    ZELMAR_FIN_FIELD(QString, DocProcessName, m_docProcessName, SetStringField)

    QString GetKodFieldName() const override { return QStringLiteral("Kod"); }
    QVariant GetKodValue() const override { return m_kod; }
    // The element (never a folder) of that code, letters compared in upper case.
    bool LoadByKodValue(const QVariant &key) override;

private:
    QString m_kod;
    QString m_shortName;
    int m_sign = 0;
    QString m_signStr;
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
