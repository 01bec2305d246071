// The balance articles (ledger accounts) and the accounts of the accounting entries.
#pragma once

#include "fin_fields.h"

#include <refbooks/form_pd.h>

// A ledger account or a folder of them, with its general-ledger and exchange-difference codes.
class TpdBalanceArticle : public TpdObjectParented
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(double TypeBal READ TypeBal WRITE SetTypeBal)
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString AccountsOwner READ AccountsOwner WRITE SetAccountsOwner)
    Q_PROPERTY(QString GlBookAcc READ GlBookAcc WRITE SetGlBookAcc)
    Q_PROPERTY(QString KRKreditAcc READ KRKreditAcc WRITE SetKRKreditAcc)
    Q_PROPERTY(QString KRDebetAcc READ KRDebetAcc WRITE SetKRDebetAcc)
    Q_PROPERTY(QString Curency READ Curency WRITE SetCurency)
public:
    Q_INVOKABLE explicit TpdBalanceArticle(TFWObject *owner = nullptr) : TpdObjectParented(owner) { }

    ZELMAR_FIN_FIELD(QString, ShortName, m_shortName, SetStringField)
    ZELMAR_FIN_FIELD(double, TypeBal, m_typeBal, SetFloatField)
    ZELMAR_FIN_FIELD(QString, Kod, m_kod, SetStringField)
    ZELMAR_FIN_FIELD(QString, AccountsOwner, m_accountsOwner, SetStringField)
    ZELMAR_FIN_FIELD(QString, GlBookAcc, m_glBookAcc, SetStringField)
    ZELMAR_FIN_FIELD(QString, KRKreditAcc, m_krKreditAcc, SetStringField)
    ZELMAR_FIN_FIELD(QString, KRDebetAcc, m_krDebetAcc, SetStringField)
    ZELMAR_FIN_FIELD(QString, Curency, m_curency, SetStringField)

    QString GetKodFieldName() const override { return QStringLiteral("Kod"); }
    QVariant GetKodValue() const override { return m_kod; }
    // The account of exactly that code; false for an empty code.
    bool LoadByKodValue(const QVariant &key) override;

private:
    QString m_shortName;
    double m_typeBal = 0;
    QString m_kod;
    QString m_accountsOwner;
    QString m_glBookAcc;
    QString m_krKreditAcc;
    QString m_krDebetAcc;
    QString m_curency;
};

// An account as the accounting entries see it: with up to five dictionaries of analytics
// (ids of wire_nsi rows, 0 for none).
class TpdWireBalanceArticle : public TpdBalanceArticle
{
    Q_OBJECT
    Q_PROPERTY(TObjectID An1ID READ An1ID WRITE SetAn1ID)
    Q_PROPERTY(TObjectID An2ID READ An2ID WRITE SetAn2ID)
    Q_PROPERTY(TObjectID An3ID READ An3ID WRITE SetAn3ID)
    Q_PROPERTY(TObjectID An4ID READ An4ID WRITE SetAn4ID)
    Q_PROPERTY(TObjectID An5ID READ An5ID WRITE SetAn5ID)
public:
    Q_INVOKABLE explicit TpdWireBalanceArticle(TFWObject *owner = nullptr) : TpdBalanceArticle(owner) { }

    ZELMAR_FIN_FIELD(TObjectID, An1ID, m_an[0], SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, An2ID, m_an[1], SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, An3ID, m_an[2], SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, An4ID, m_an[3], SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, An5ID, m_an[4], SetIDField)

private:
    TObjectID m_an[5];
};
