// Tax and fee types: every code printed on tickets (airport charges, insurance, fuel
// surcharge, ...) with its analytic kind.
#pragma once

#include <core/model/fw_list.h>
#include <core/system/form_pd_nsi.h>

class TpdTypeTax : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Тип сбора")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(double Code READ Code WRITE SetCode)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(TDateTime DateClose READ DateClose WRITE SetDateClose)
    Q_PROPERTY(QString Formula READ Formula WRITE SetFormula)
    Q_PROPERTY(QString Analitic READ Analitic WRITE SetAnalitic)
    Q_PROPERTY(QString AnaliticValue READ AnaliticValue WRITE SetAnaliticValue STORED false)
public:
    Q_INVOKABLE explicit TpdTypeTax(TFWObject *owner = nullptr);

    // The texts of the analytic kinds: an empty line, then "1 - аэропортовый" to
    // "6 - Топливный сбор".
    static const QStringList &AnaliticKinds();

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    double Code() const { return m_code; }
    void SetCode(double v) { SetFloatField(m_code, v); }
    // The code as printed on tickets, kept in upper case; an idle type keeps Kod the same. On a
    // reference object the text is a typed key.
    QString ShortName() const { return m_shortName; }
    void SetShortName(const QString &v);
    TDateTime DateClose() const { return m_dateClose; }
    void SetDateClose(TDateTime v) { SetDateTimeField(m_dateClose, v); }
    QString Formula() const { return m_formula; }
    void SetFormula(const QString &v) { SetStringField(m_formula, v); }
    // "1" to "6", or empty.
    QString Analitic() const { return m_analitic; }
    void SetAnalitic(const QString &v) { SetStringField(m_analitic, v); }
    // The kind's text; empty for an empty, unreadable or unknown kind. Setting a text of the
    // list sets Analitic to its first character (empty for the empty line); any other text
    // changes nothing.
    QString AnaliticValue() const;
    void SetAnaliticValue(const QString &v);

    // The code in general number format.
    QVariant GetKodValue() const override;
    // The first type whose short name is the text (letters in upper case), else whose code is
    // the number the text reads as.
    bool LoadByKodValue(const QVariant &key) override;

private:
    QString m_name;
    double m_code = 0;
    QString m_shortName;
    TDateTime m_dateClose;
    QString m_formula;
    QString m_analitic;
};

class TpdTypeTaxList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTypeTaxList(TFWObject *owner = nullptr) : TPDList(owner) { }
    TpdTypeTax *Current() const { return static_cast<TpdTypeTax *>(GetCurrent()); }
};
