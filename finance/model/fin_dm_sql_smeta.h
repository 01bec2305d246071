// The mapper of the budget lines (table fin_smeta).
#pragma once

#include <core/sql/sql_object.h>

class IdmFinSmeta
{
public:
    virtual ~IdmFinSmeta() = default;
    virtual void OpenByYear(int year) = 0;
    virtual void OpenByYearAndArticle(int year, TObjectID articleId) = 0;
    // Whether a line other than ownId exists for the year, article and currency.
    virtual bool ExistsOther(int year, TObjectID articleId, TObjectID currencyId, TObjectID ownId) = 0;
    // The largest budget year stored; 0 for none.
    virtual int LastYear() = 0;
    // The lines of the year whose article is in the comma-separated id list, bare or in one pair
    // of parentheses (every line of the year for an empty list), the tail (an order clause, say)
    // appended as it is.
    virtual void OpenByYearArticles(int year, const QString &articleIds, const QString &tail) = 0;
};
Q_DECLARE_INTERFACE(IdmFinSmeta, "{28793BD4-9AAE-4C49-8747-ECB54C6DB0E9}")

class TdmFinSmeta : public TSQLObject, public IdmFinSmeta
{
    Q_OBJECT
    Q_INTERFACES(IdmFinSmeta)
public:
    Q_INVOKABLE explicit TdmFinSmeta(TDMSession *session) : TSQLObject(session) { }
    QString TableName() const override { return QStringLiteral("fin_smeta"); }
    QString IdFieldName() const override { return QStringLiteral("smetal_id"); }

    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;

    void OpenByYear(int year) override;
    void OpenByYearAndArticle(int year, TObjectID articleId) override;
    bool ExistsOther(int year, TObjectID articleId, TObjectID currencyId, TObjectID ownId) override;
    int LastYear() override;
    void OpenByYearArticles(int year, const QString &articleIds, const QString &tail) override;

private:
    QString yearWhere(int year);
};
