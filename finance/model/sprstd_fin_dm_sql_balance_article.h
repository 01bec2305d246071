// The mapper of the balance articles (table fin_balance_article).
#pragma once

#include <core/sql/sql_object.h>
#include <core/system/form_dm_parent.h>

// What the balance-article mapper adds after the tree queries. Id lists are parenthesised,
// comma-separated ids written by program code (checked as numbers); codes are bound.
class IdmBalanceArticle
{
public:
    virtual ~IdmBalanceArticle() = default;
    // The elements that no connected filter of the tree number names.
    virtual void OpenNotInTree(int numTree) = 0;
    // The accounts of the connected filters that are not in the list.
    virtual void OpenConnectedExcept(const QString &idList) = 0;
    // The accounts of exactly that code (letter case counts).
    virtual void OpenByKod(const QString &kod) = 0;
    // The elements not in the list (every element for an empty or blank list), by code; the
    // second only those with both exchange-difference accounts.
    virtual void OpenNotIn(const QString &idList) = 0;
    virtual void OpenNotInWithKR(const QString &idList) = 0;
    // The accounts of the bank account's services (elements only); every account when it
    // has none.
    virtual void OpenByBankAcc(TObjectID bankAccId, TObjectID parentId) = 0;
    virtual void OpenByBankAccAndKod(const QString &kod, TObjectID bankAccId) = 0;
    virtual void OpenByFinArticleAndKod(const QString &kod, TObjectID finArticleId) = 0;
    // The accounts of the financial article; every account when it has none.
    virtual void OpenByFinArticle(TObjectID finArticleId, TObjectID parentId) = 0;
    // The accounts of the cash-desk services (the id is not used).
    virtual void OpenOfCashServices(TObjectID id) = 0;
    // Whether another account (not ownId) has the code, letter case ignored; false for "".
    virtual bool KodExists(const QString &kod, TObjectID ownId) = 0;
    virtual void OpenRootFolders() = 0;
};
Q_DECLARE_INTERFACE(IdmBalanceArticle, "{9B3F5A20-1C7E-4D2B-8F61-74A0C5E3D918}")

class TSQLBalanceArticle : public TSQLObject3, public IDMObjectParented, public IdmBalanceArticle
{
    Q_OBJECT
    Q_INTERFACES(IDMObjectParented IdmBalanceArticle)
public:
    Q_INVOKABLE explicit TSQLBalanceArticle(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_balance_article"); }
    QString IdFieldName() const override { return QStringLiteral("balance_article_id"); }

    // The children (the root rows for 0).
    void OpenChildren(const QString &where, TObjectID parentId) override;
    void OpenFolders(const QString &where) override;
    void OpenNotInTree(int numTree) override;
    void OpenConnectedExcept(const QString &idList) override;
    void OpenByKod(const QString &kod) override;
    void OpenNotIn(const QString &idList) override;
    void OpenNotInWithKR(const QString &idList) override;
    void OpenByBankAcc(TObjectID bankAccId, TObjectID parentId) override;
    void OpenByBankAccAndKod(const QString &kod, TObjectID bankAccId) override;
    void OpenByFinArticleAndKod(const QString &kod, TObjectID finArticleId) override;
    void OpenByFinArticle(TObjectID finArticleId, TObjectID parentId) override;
    void OpenOfCashServices(TObjectID id) override;
    bool KodExists(const QString &kod, TObjectID ownId) override;
    void OpenRootFolders() override;

private:
    void openNotIn(const QString &idList, const QString &tail);
    // The statement with the code bound as :KOD (no row for a code longer than the column).
    void openWithKod(const QString &sql, const QString &kod);
    // The statement, or the bare select when it gives no row.
    void openOrAll(const QString &sql);
};
