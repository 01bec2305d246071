// Types of financial calculation with their balance settings, the balance rules, the balance
// accounts bound to a navigation-tree node, and the business process of finance documents.
#pragma once

#include "fin_money_control.h"

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>
#include <flow/flow_pd_process_in.h>

class TpdArticle;
class TpdBalanceArticle;
class TpdBalanceSettingList;
class TpdPrimaryDocArticle;
Q_MOC_INCLUDE(<finance/model/fin_pd_article.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_balance_article.h>)
Q_MOC_INCLUDE(<finance/model/fin_primary_doc.h>)

// A type of financial calculation (an accounting operation), keyed by its numeric code.
class TpdFinTypeCalc : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(double Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(TpdBalanceSettingList *BalanceSettingList READ BalanceSettingList)
public:
    Q_INVOKABLE explicit TpdFinTypeCalc(TFWObject *owner = nullptr) : TPDObject(owner) { }

    double Kod() const { return m_kod; }
    void SetKod(double v) { SetFloatField(m_kod, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString ShortName() const { return m_shortName; }
    void SetShortName(const QString &v) { SetStringField(m_shortName, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }

    // The code in general number format.
    QVariant GetKodValue() const override;
    // The first type whose code is the number the key reads as (0 when it is none).
    bool LoadByKodValue(const QVariant &key) override;

    // Its settings, read by type_calc_id on first use and owned by it; a setting added to the
    // list while the type is idle takes its id.
    TpdBalanceSettingList *BalanceSettingList();
    // Deletes every setting first (a failure there stops the deletion), then the type.
    void Delete() override;
    // By key (an import from another session): the copy is saved keeping its modified mark,
    // then its settings take its id and are saved.
    void CopyFromEx(TPDObject *source, const QMetaObject *typeInfo, bool asNew, bool skipLists, bool byKey) override;

private:
    double m_kod = 0;
    QString m_name;
    QString m_shortName;
    QString m_info;
    TpdBalanceSettingList *m_settings = nullptr;
};

class TpdFinTypeCalcList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinTypeCalcList(TFWObject *owner = nullptr) : TPDList(owner) { }
};

// For one operation type of the primary-document lines: the two balance accounts touched,
// the formulas of the sums posted to each side (written with "СумУч", "СумНДС" and "Сум") and
// the sign.
class TpdBalanceSetting : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID TypeCalcID READ TypeCalcID WRITE SetTypeCalcID)
    Q_PROPERTY(QString TypeCalcName READ TypeCalcName STORED false)
    Q_PROPERTY(QString DocName READ DocName STORED false)
    Q_PROPERTY(QString DocShortName READ DocShortName STORED false)
    Q_PROPERTY(QString DocInfo READ DocInfo STORED false)
    Q_PROPERTY(double DocKod READ DocKod STORED false)
    Q_PROPERTY(int Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(TObjectID PrimaryDocArticleID READ PrimaryDocArticleID WRITE SetPrimaryDocArticleID)
    Q_PROPERTY(TpdPrimaryDocArticle *PrimaryDocArticle READ PrimaryDocArticle)
    Q_PROPERTY(QString PrimaryDocArticleShortName READ PrimaryDocArticleShortName WRITE SetPrimaryDocArticleShortName STORED false)
    Q_PROPERTY(TObjectID BalanceArticleSrID READ BalanceArticleSrID WRITE SetBalanceArticleSrID)
    Q_PROPERTY(TpdBalanceArticle *BalanceArticleSr READ BalanceArticleSr)
    Q_PROPERTY(QString BalanceArticleSrShortName READ BalanceArticleSrShortName WRITE SetBalanceArticleSrShortName STORED false)
    Q_PROPERTY(QString BalanceArticleSrKod READ BalanceArticleSrKod STORED false)
    Q_PROPERTY(TObjectID BalanceArticleObID READ BalanceArticleObID WRITE SetBalanceArticleObID)
    Q_PROPERTY(TpdBalanceArticle *BalanceArticleOb READ BalanceArticleOb)
    Q_PROPERTY(QString BalanceArticleObShortName READ BalanceArticleObShortName WRITE SetBalanceArticleObShortName STORED false)
    Q_PROPERTY(QString BalanceArticleObKod READ BalanceArticleObKod STORED false)
    Q_PROPERTY(QString FormulaSr READ FormulaSr WRITE SetFormulaSr)
    Q_PROPERTY(QString FormulaOb READ FormulaOb WRITE SetFormulaOb)
    Q_PROPERTY(QString Sign READ Sign WRITE SetSign)
    Q_PROPERTY(int TypeDK READ TypeDKValue WRITE SetTypeDKValue)
public:
    Q_INVOKABLE explicit TpdBalanceSetting(TFWObject *owner = nullptr) : TPDObject(owner) { }

    // The type owning the list the setting is in (stored into the setting), else the stored id.
    TObjectID TypeCalcID();
    void SetTypeCalcID(TObjectID v) { SetIDField(m_typeCalcId, v); }
    QString TypeCalcName();
    QString DocName();
    QString DocShortName();
    QString DocInfo();
    double DocKod();
    int Kod() const { return m_kod; }
    void SetKod(int v) { SetIntegerField(m_kod, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString ShortName() const { return m_shortName; }
    void SetShortName(const QString &v) { SetStringField(m_shortName, v); }
    TObjectID PrimaryDocArticleID() const;
    void SetPrimaryDocArticleID(TObjectID v);
    TpdPrimaryDocArticle *PrimaryDocArticle();
    QString PrimaryDocArticleShortName();
    // An empty text clears the id; another text is ignored (the lookups set the id).
    void SetPrimaryDocArticleShortName(const QString &v);
    TObjectID BalanceArticleSrID() const;
    void SetBalanceArticleSrID(TObjectID v);
    TpdBalanceArticle *BalanceArticleSr();
    QString BalanceArticleSrShortName();
    void SetBalanceArticleSrShortName(const QString &v);
    QString BalanceArticleSrKod();
    TObjectID BalanceArticleObID() const;
    void SetBalanceArticleObID(TObjectID v);
    TpdBalanceArticle *BalanceArticleOb();
    QString BalanceArticleObShortName();
    void SetBalanceArticleObShortName(const QString &v);
    QString BalanceArticleObKod();
    // Setting either formula on an idle setting derives TypeDK: credit when only FormulaOb is
    // filled, debit when only FormulaSr is, none for both or neither.
    QString FormulaSr() const { return m_formulaSr; }
    void SetFormulaSr(const QString &v);
    QString FormulaOb() const { return m_formulaOb; }
    void SetFormulaOb(const QString &v);
    QString Sign() const { return m_sign; }
    void SetSign(const QString &v) { SetStringField(m_sign, v); }
    TTypeDK TypeDK() const { return TypeDKFromInt(m_typeDk); }
    int TypeDKValue() const { return m_typeDk; }
    void SetTypeDKValue(int v) { SetIntegerField(m_typeDk, v); }

    // A formula with the user names as stored (column names) and back.
    static QString FormulaToColumns(const QString &formula);
    static QString FormulaFromColumns(const QString &formula);

private:
    TpdFinTypeCalc *typeCalc();
    void deriveTypeDK();

    TObjectID m_typeCalcId;
    TpdFinTypeCalc *m_typeCalc = nullptr;
    int m_kod = 0;
    QString m_name;
    QString m_shortName;
    TObjectID m_primaryDocArticleId;
    TpdPrimaryDocArticle *m_primaryDocArticle = nullptr;
    TObjectID m_balanceArticleSrId;
    TpdBalanceArticle *m_balanceArticleSr = nullptr;
    TObjectID m_balanceArticleObId;
    TpdBalanceArticle *m_balanceArticleOb = nullptr;
    QString m_formulaSr;
    QString m_formulaOb;
    QString m_sign;
    int m_typeDk = 0;
};

class TpdBalanceSettingList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBalanceSettingList(TFWObject *owner = nullptr) : TPDList(owner) { }
    // The settings of one type of calculation.
    static TpdBalanceSettingList *CreateByTypeCalc(TFWObject *owner, TObjectID typeCalcId);
    TpdBalanceSetting *ItemAt(int index) const { return static_cast<TpdBalanceSetting *>(Item(index)); }
};

// A business process bound to a balance setting.
class TpdBalanceRule : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID ProcessInID READ ProcessInID WRITE SetProcessInID)
    Q_PROPERTY(TpdProcessIn *ProcessIn READ ProcessIn)
    Q_PROPERTY(QString ProcessInName READ ProcessInName STORED false)
    Q_PROPERTY(TObjectID BalanceSettingID READ BalanceSettingID WRITE SetBalanceSettingID)
    Q_PROPERTY(TpdBalanceSetting *BalanceSetting READ BalanceSetting)
    Q_PROPERTY(QString BalanceSettingShortName READ BalanceSettingShortName STORED false)
public:
    Q_INVOKABLE explicit TpdBalanceRule(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID ProcessInID() const;
    void SetProcessInID(TObjectID v);
    TpdProcessIn *ProcessIn();
    QString ProcessInName();
    TObjectID BalanceSettingID() const;
    void SetBalanceSettingID(TObjectID v);
    TpdBalanceSetting *BalanceSetting();
    QString BalanceSettingShortName();

private:
    TObjectID m_processInId;
    TpdProcessIn *m_processIn = nullptr;
    TObjectID m_balanceSettingId;
    TpdBalanceSetting *m_balanceSetting = nullptr;
};

class TpdBalanceRuleList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBalanceRuleList(TFWObject *owner = nullptr) : TPDList(owner) { }
    // The rules of one business process.
    static TpdBalanceRuleList *CreateByProcessIn(TFWObject *owner, TObjectID processInId);
    TpdBalanceRule *ItemAt(int index) const { return static_cast<TpdBalanceRule *>(Item(index)); }
};

// A balance account in the filter of a navigation-tree node.
class TpdConnectedFilter : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID ArticleId READ ArticleId WRITE SetArticleId)
    Q_PROPERTY(TpdBalanceArticle *Article READ Article WRITE SetArticle)
    Q_PROPERTY(QString Name READ Name STORED false)
    Q_PROPERTY(QString Kod READ Kod STORED false)
    Q_PROPERTY(QString TypeBalName READ TypeBalName STORED false)
    Q_PROPERTY(int NumTree READ NumTree WRITE SetNumTree)
public:
    Q_INVOKABLE explicit TpdConnectedFilter(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID ArticleId() const;
    void SetArticleId(TObjectID v);
    TpdBalanceArticle *Article();
    // The id of the object, 0 for none.
    void SetArticle(TpdBalanceArticle *article);
    QString Name();
    QString Kod();
    QString TypeBalName();
    int NumTree() const { return m_numTree; }
    void SetNumTree(int v) { SetIntegerField(m_numTree, v); }

private:
    TObjectID m_articleId;
    TpdBalanceArticle *m_article = nullptr;
    int m_numTree = 0;
};

// The business process of finance documents: a process with a type of calculation and the
// default financial article of its documents.
class TpdFinProcessIn : public TpdProcessIn
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID TypeCalcId READ TypeCalcId WRITE SetTypeCalcId)
    Q_PROPERTY(TpdFinTypeCalc *TypeCalc READ TypeCalc)
    Q_PROPERTY(QString TypeCalcShortName READ TypeCalcShortName WRITE SetTypeCalcShortName STORED false)
    Q_PROPERTY(TObjectID ArticleID READ ArticleID WRITE SetArticleID)
    Q_PROPERTY(TpdArticle *Article READ Article)
public:
    Q_INVOKABLE explicit TpdFinProcessIn(TFWObject *owner = nullptr) : TpdProcessIn(owner) { }

    TObjectID TypeCalcId() const;
    void SetTypeCalcId(TObjectID v);
    TpdFinTypeCalc *TypeCalc();
    QString TypeCalcShortName();
    // Idle only: empty clears the type; another text is read as the type's numeric code.
    void SetTypeCalcShortName(const QString &v);
    TObjectID ArticleID() const;
    void SetArticleID(TObjectID v);
    TpdArticle *Article();

    // "TypeCalc=<code>" and "Article=<code>" after the base's header lines.
    QString SaveExtraText() override;
    // Fails with "Тип расчета <code> не найден" or "Статья <code> не найден"; what was read
    // before the failing line stays.
    void LoadExtraText(const QStringList &lines, int &index) override;

private:
    TObjectID m_typeCalcId;
    TpdFinTypeCalc *m_typeCalc = nullptr;
    TObjectID m_articleId;
    TpdArticle *m_article = nullptr;
};

class TpdFinProcessInList : public TpdProcessInList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinProcessInList(TFWObject *owner = nullptr) : TpdProcessInList(owner) { }
};

// fin_balance_setting, by column name; the formulas are stored with column names.
class TSQLBalanceSetting : public TSQLObject2
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLBalanceSetting(TDMSession *session) : TSQLObject2(session) { }
    QString TableName() const override { return QStringLiteral("fin_balance_setting"); }
    QString IdFieldName() const override { return QStringLiteral("balance_setting_id"); }
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
    void OpenByTypeCalc(TObjectID typeCalcId);
};

// fin_balance_rule, by column name.
class TSQLBalanceRule : public TSQLObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLBalanceRule(TDMSession *session) : TSQLObject(session) { }
    QString TableName() const override { return QStringLiteral("fin_balance_rule"); }
    QString IdFieldName() const override { return QStringLiteral("balance_rule_id"); }
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
    void OpenByProcessIn(TObjectID processInId);
};

// The process mapper with the two finance columns that the finance schema adds.
class TSQLpdFinProcessIn : public TSQLpdProcessIn
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdFinProcessIn(TDMSession *session);
};
