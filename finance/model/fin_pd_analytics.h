// The books of additional analytics: the analytics items and those of the financial articles.
#pragma once

#include <core/model/fw_list.h>
#include <core/system/form_pd_nsi.h>

class TpdArticle;
Q_MOC_INCLUDE(<finance/model/fin_pd_article.h>)

// An item of additional analytics, found by its code (the posting of fiscal checks keeps the
// number of the debt-control document there).
class TpdFinAnalitica : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Ftype READ Ftype WRITE SetFtype)
public:
    Q_INVOKABLE explicit TpdFinAnalitica(TFWObject *owner = nullptr) : TpdBaseNsi(owner) { }

    // A new object loaded with the item of that code (letters compared in upper case); unsaved
    // (id 0) when none has it.
    static TpdFinAnalitica *CreateByKod(TFWObject *owner, const QString &kod);

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Ftype() const { return m_ftype; }
    void SetFtype(const QString &v) { SetStringField(m_ftype, v); }

private:
    QString m_name;
    QString m_ftype;
};

class TpdFinAnaliticaList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinAnaliticaList(TFWObject *owner = nullptr) : TPDList(owner) { }
};

// An analytics item that belongs to a financial article.
class TpdFinAnalytics : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "12039")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Ftype READ Ftype WRITE SetFtype)
    Q_PROPERTY(TObjectID FinArticleID READ FinArticleID WRITE SetFinArticleID)
    Q_PROPERTY(TpdArticle *FinArticle READ FinArticle)
public:
    Q_INVOKABLE explicit TpdFinAnalytics(TFWObject *owner = nullptr) : TpdBaseNsi(owner) { }

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Ftype() const { return m_ftype; }
    void SetFtype(const QString &v) { SetStringField(m_ftype, v); }
    TObjectID FinArticleID();
    void SetFinArticleID(TObjectID v);
    // The article, loaded on first use.
    TpdArticle *FinArticle();

    void GetDisplayText(QString &text) const override { text = m_name; }

private:
    QString m_name;
    QString m_ftype;
    TObjectID m_finArticleId;
    TpdArticle *m_finArticle = nullptr;
};

class TpdFinAnalyticsList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinAnalyticsList(TFWObject *owner = nullptr) : TPDList(owner) { }
};
