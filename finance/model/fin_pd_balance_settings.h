// Types of financial calculation and the balance accounts bound to a navigation-tree node.
#pragma once

#include <core/model/fw.h>

// A type of financial calculation (an accounting operation), keyed by its numeric code.
class TpdFinTypeCalc : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(double Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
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

private:
    double m_kod = 0;
    QString m_name;
    QString m_shortName;
    QString m_info;
};

// A balance account in the filter of a navigation-tree node.
class TpdConnectedFilter : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID ArticleId READ ArticleId WRITE SetArticleId)
    Q_PROPERTY(int NumTree READ NumTree WRITE SetNumTree)
public:
    Q_INVOKABLE explicit TpdConnectedFilter(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID ArticleId() const { return m_articleId; }
    void SetArticleId(TObjectID v) { SetIDField(m_articleId, v); }
    int NumTree() const { return m_numTree; }
    void SetNumTree(int v) { SetIntegerField(m_numTree, v); }

private:
    TObjectID m_articleId;
    int m_numTree = 0;
};
