// The balance articles (ledger accounts) and the accounts of the accounting entries.
#pragma once

#include "fin_fields.h"

#include <refbooks/form_pd.h>

#include <functional>

class TpdWireNsi;
Q_MOC_INCLUDE(<finance/model/fin_pd_balance_accounts.h>)

// The kind of an account as the balance records read it.
enum class TTypeBalanceArticle { tbaNone, tbaActive, tbaPassive };

// A ledger account or a folder of them, with its general-ledger and exchange-difference codes.
// Typed codes and short names take "." for ",". A new code becomes the general-ledger account
// of this account and, when the user agrees, of the accounts that rolled up into the old code.
class TpdBalanceArticle : public TpdObjectParented
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(double TypeBal READ TypeBal WRITE SetTypeBal)
    Q_PROPERTY(QString TypeBalName READ TypeBalName WRITE SetTypeBalName STORED false)
    Q_PROPERTY(bool IsActiveArticle READ IsActiveArticle STORED false)
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString AccountsOwner READ AccountsOwner WRITE SetAccountsOwner)
    Q_PROPERTY(QString GlBookAcc READ GlBookAcc WRITE SetGlBookAcc)
    Q_PROPERTY(QString KRKreditAcc READ KRKreditAcc WRITE SetKRKreditAcc)
    Q_PROPERTY(QString KRDebetAcc READ KRDebetAcc WRITE SetKRDebetAcc)
    Q_PROPERTY(QString Curency READ Curency WRITE SetCurency)
    Q_PROPERTY(QString AccountInID READ AccountInID WRITE SetAccountInID STORED false)
public:
    Q_INVOKABLE explicit TpdBalanceArticle(TFWObject *owner = nullptr) : TpdObjectParented(owner) { }

    QString ShortName() const { return m_shortName; }
    void SetShortName(const QString &v);
    ZELMAR_FIN_FIELD(double, TypeBal, m_typeBal, SetFloatField)
    // The kinds: 0 "Активно/Пассивный", 1 "Актив", 2 "Пассив", 3 "Забалансовый".
    static const QStringList &TypeBalList();
    // The text of the kind at TypeBal; a stored index outside the list fails.
    QString TypeBalName() const;
    // The first kind equal to the text; a text outside the list changes nothing.
    void SetTypeBalName(const QString &v);
    TTypeBalanceArticle TypeBalArt() const;
    bool IsActiveArticle() const { return TypeBalArt() == TTypeBalanceArticle::tbaActive; }
    QString Kod() const { return m_kod; }
    void SetKod(const QString &v);
    ZELMAR_FIN_FIELD(QString, AccountsOwner, m_accountsOwner, SetStringField)
    ZELMAR_FIN_FIELD(QString, GlBookAcc, m_glBookAcc, SetStringField)
    ZELMAR_FIN_FIELD(QString, KRKreditAcc, m_krKreditAcc, SetStringField)
    ZELMAR_FIN_FIELD(QString, KRDebetAcc, m_krDebetAcc, SetStringField)
    // "T" for an account kept in currency; set to anything else on an idle object, it clears
    // both exchange-difference accounts.
    QString Curency() const { return m_curency; }
    void SetCurency(const QString &v);
    // The account code an import brings; not stored.
    QString AccountInID() const { return m_accountInId; }
    void SetAccountInID(const QString &v) { m_accountInId = v; }

    QString GetKodFieldName() const override { return QStringLiteral("Kod"); }
    QVariant GetKodValue() const override { return m_kod; }
    // The account of exactly that code; false for an empty code.
    bool LoadByKodValue(const QVariant &key) override;
    // The account of exactly that code among those the bank account's services (elements) or
    // the financial article name.
    bool LoadByKodForBankAcc(const QString &kod, TObjectID bankAccId);
    bool LoadByKodForFinArticle(const QString &kod, TObjectID finArticleId);
    // Whether an account other than id has the code, letters compared in upper case; false
    // for an empty code.
    static bool KodExists(TFWObject *owner, const QString &kod, TObjectID id);
    // The check before the chart-of-accounts form posts a row: "Не заполнен счет главной
    // книги" without a general-ledger account; when several accounts have its code, the
    // account's own code takes its place and "Введенный счет главной книги не единичен" fails.
    void CheckGlBookAcc();

private:
    // Gives the accounts that rolled up into the old code the new one (Yes) or their own code.
    void replaceGlBookAcc(const QString &oldKod, const QString &newKod);

    QString m_shortName;
    double m_typeBal = 0;
    QString m_kod;
    QString m_accountsOwner;
    QString m_glBookAcc;
    QString m_krKreditAcc;
    QString m_krDebetAcc;
    QString m_curency;
    QString m_accountInId;
};

// The accounts of the chart. The item class of the last three is TpdBalanceArticle unless
// given (TpdWireBalanceArticle reads the analytics too); id lists are parenthesised ids.
class TpdBalanceArticleList : public TpdObjectParentedList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBalanceArticleList(TFWObject *owner = nullptr) : TpdObjectParentedList(owner) { }
    TpdBalanceArticle *Current() const { return static_cast<TpdBalanceArticle *>(GetCurrent()); }

    // The accounts of the connected filters whose ids are not in the list.
    static TpdBalanceArticleList *Create(TFWObject *owner, const QString &idList);
    // The elements not in the list ("(0)" for an empty one), by code; the second only those
    // with both exchange-difference accounts.
    static TpdBalanceArticleList *CreateNotIn(TFWObject *owner, const QString &idList);
    static TpdBalanceArticleList *CreateNotInWithKR(TFWObject *owner, const QString &idList);
    // The accounts of the bank account's service elements (under the service folder when a
    // parent is given), or of the financial article; the whole chart when they name none.
    static TpdBalanceArticleList *CreateByBankAcc(TFWObject *owner, TPDClass itemClass, TObjectID parentId,
                                                  TObjectID bankAccId);
    static TpdBalanceArticleList *CreateByFinArticle(TFWObject *owner, TPDClass itemClass, TObjectID parentId,
                                                     TObjectID finArticleId);
    // The accounts that the service folders name (the id is not used).
    static TpdBalanceArticleList *CreateOfServiceFolders(TFWObject *owner, TPDClass itemClass, TObjectID id);
};

// An account as the accounting entries see it: with up to five dictionaries of analytics
// (ids of wire_nsi rows, 0 for none), loaded on first use.
class TpdWireBalanceArticle : public TpdBalanceArticle
{
    Q_OBJECT
    Q_PROPERTY(TObjectID An1ID READ An1ID WRITE SetAn1ID)
    Q_PROPERTY(TObjectID An2ID READ An2ID WRITE SetAn2ID)
    Q_PROPERTY(TObjectID An3ID READ An3ID WRITE SetAn3ID)
    Q_PROPERTY(TObjectID An4ID READ An4ID WRITE SetAn4ID)
    Q_PROPERTY(TObjectID An5ID READ An5ID WRITE SetAn5ID)
    Q_PROPERTY(TpdWireNsi *An1 READ An1)
    Q_PROPERTY(TpdWireNsi *An2 READ An2)
    Q_PROPERTY(TpdWireNsi *An3 READ An3)
    Q_PROPERTY(TpdWireNsi *An4 READ An4)
    Q_PROPERTY(TpdWireNsi *An5 READ An5)
public:
    Q_INVOKABLE explicit TpdWireBalanceArticle(TFWObject *owner = nullptr) : TpdBalanceArticle(owner) { }

    // The id of analytics 1..5 and its dictionary.
    TObjectID AnID(int n);
    void SetAnID(int n, TObjectID v);
    TpdWireNsi *An(int n);

    TObjectID An1ID() { return AnID(1); }
    void SetAn1ID(TObjectID v) { SetAnID(1, v); }
    TObjectID An2ID() { return AnID(2); }
    void SetAn2ID(TObjectID v) { SetAnID(2, v); }
    TObjectID An3ID() { return AnID(3); }
    void SetAn3ID(TObjectID v) { SetAnID(3, v); }
    TObjectID An4ID() { return AnID(4); }
    void SetAn4ID(TObjectID v) { SetAnID(4, v); }
    TObjectID An5ID() { return AnID(5); }
    void SetAn5ID(TObjectID v) { SetAnID(5, v); }
    TpdWireNsi *An1() { return An(1); }
    TpdWireNsi *An2() { return An(2); }
    TpdWireNsi *An3() { return An(3); }
    TpdWireNsi *An4() { return An(4); }
    TpdWireNsi *An5() { return An(5); }

private:
    TObjectID m_anId[5];
    TpdWireNsi *m_an[5] = {};
};

// The balance article a code names, found by the lookup; an empty code gives 0 and a code the
// lookup does not find aborts the edit silently.
TObjectID BalanceArticleIdByKod(TDMSession *session, const QString &kod,
                                const std::function<bool(TpdBalanceArticle *)> &lookup);
