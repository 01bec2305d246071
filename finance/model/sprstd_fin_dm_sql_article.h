// The mapper of the financial articles (table fin_article) and the money queries by article.
#pragma once

#include <core/sql/sql_object.h>
#include <core/system/form_dm_parent.h>

// What the article mapper adds after the tree queries. The where text of the money queries
// is a condition on a column of the turnover register without a table prefix ("0=0" for
// none); the mapper prefixes it. Codes and names are bound, compared in upper case.
class IdmArticle
{
public:
    virtual ~IdmArticle() = default;
    // The rows without a parent.
    virtual void OpenRoots() = 0;
    // The elements (type_zap 0) of that code.
    virtual void OpenByKod(const QString &kod) = 0;
    virtual void OpenByName(const QString &name) = 0;
    // The articles that no budget service names.
    virtual void OpenNotInBudget() = 0;
    // The income articles (znak 1) directly under the parent, by code.
    virtual void OpenIncomeChildren(TObjectID parentId) = 0;
    // The articles that the connected filters of the filter article name, and the others.
    virtual void OpenConnected(TObjectID filterArticleId) = 0;
    virtual void OpenNotConnected(TObjectID filterArticleId) = 0;
    // The rests of the bank accounts and of the cash desks in the currency at the start of
    // the period and at its end (the rest at the start plus the period's movements that a
    // money-document line books to an article).
    virtual double BankRestAtStart(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID currencyId) = 0;
    virtual double KassaRestAtStart(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID currencyId) = 0;
    virtual double BankRestAtEnd(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID currencyId) = 0;
    virtual double KassaRestAtEnd(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID currencyId) = 0;
    // The period's movements of the bank accounts and of the cash desks booked to the article.
    virtual double BankSumByArticle(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID articleId,
                                    TObjectID currencyId) = 0;
    virtual double KassaSumByArticle(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID articleId,
                                     TObjectID currencyId) = 0;
    // The articles with at least one money movement.
    virtual void OpenWithMoney() = 0;
    // One row per money-document line of the period and currency (id 0), its movement in
    // the report properties; lines without article have an empty code and name.
    virtual void OpenMoneyMovements(const QString &where, TDateTime datBeg, TDateTime datEnd,
                                    TObjectID currencyId) = 0;
    // The folders without a parent (parent_id null or 0).
    virtual void OpenRootFolders() = 0;
};
Q_DECLARE_INTERFACE(IdmArticle, "{0E6E1C4B-7A3C-4F4E-8E0B-3C1D2A9F6B57}")

class TSQLArticle : public TSQLObject, public IDMObjectParented, public IdmArticle
{
    Q_OBJECT
    Q_INTERFACES(IDMObjectParented IdmArticle)
public:
    Q_INVOKABLE explicit TSQLArticle(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_article"); }
    QString IdFieldName() const override { return QStringLiteral("fin_article_id"); }

    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;

    // The children ordered by kod (the root rows for 0).
    void OpenChildren(const QString &where, TObjectID parentId) override;
    void OpenFolders(const QString &where) override;
    void OpenRoots() override;
    void OpenByKod(const QString &kod) override;
    void OpenByName(const QString &name) override;
    void OpenNotInBudget() override;
    void OpenIncomeChildren(TObjectID parentId) override;
    void OpenConnected(TObjectID filterArticleId) override;
    void OpenNotConnected(TObjectID filterArticleId) override;
    double BankRestAtStart(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID currencyId) override;
    double KassaRestAtStart(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID currencyId) override;
    double BankRestAtEnd(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID currencyId) override;
    double KassaRestAtEnd(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID currencyId) override;
    double BankSumByArticle(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID articleId,
                            TObjectID currencyId) override;
    double KassaSumByArticle(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID articleId,
                             TObjectID currencyId) override;
    void OpenWithMoney() override;
    void OpenMoneyMovements(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID currencyId) override;
    void OpenRootFolders() override;

    // The text of the money-movement query.
    QString MoneyMovementsSQL(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID currencyId);

private:
    double restAtStart(bool bank, const QString &where, TDateTime datBeg, TObjectID currencyId);
    double periodSum(bool bank, const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID currencyId);
    double sumByArticle(bool bank, const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID articleId,
                        TObjectID currencyId);
    void openByUpperText(const QString &column, const QString &text, const QString &extra);
};
