// Analytics items of the financial articles.
#pragma once

#include <core/system/form_pd_nsi.h>

// An analytics item that belongs to a financial article.
class TpdFinAnalytics : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Ftype READ Ftype WRITE SetFtype)
    Q_PROPERTY(TObjectID FinArticleID READ FinArticleID WRITE SetFinArticleID)
public:
    Q_INVOKABLE explicit TpdFinAnalytics(TFWObject *owner = nullptr) : TpdBaseNsi(owner) { }

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Ftype() const { return m_ftype; }
    void SetFtype(const QString &v) { SetStringField(m_ftype, v); }
    TObjectID FinArticleID() const { return m_finArticleId; }
    void SetFinArticleID(TObjectID v) { SetIDField(m_finArticleId, v); }

private:
    QString m_name;
    QString m_ftype;
    TObjectID m_finArticleId;
};
