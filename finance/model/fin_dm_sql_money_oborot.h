// The mapper of the money turnover register (table fin_money_oborot): rests and turnovers.
#pragma once

#include <core/sql/sql_object.h>

// The register's queries. Rest rows carry id 0 (saving one inserts it). Rests and turnovers
// are summed per sub-division, bank account, currency, person and person's status.
class IdmFinMoneyOborot
{
public:
    virtual ~IdmFinMoneyOborot() = default;
    // The rests at the start of the day: the latest stored rests before it plus every row
    // from that snapshot's day up to the day before.
    virtual void OpenRestsAt(TDateTime dat) = 0;
    // The latest snapshot date not after the day; 0 for none.
    virtual TDateTime LastRestDate(TDateTime dat) = 0;
    // Deletes the stored rests dated on or after the day.
    virtual void DeleteRestsFrom(TDateTime dat) = 0;
    virtual void OpenRestRowsFrom(TDateTime dat) = 0;
    // Opening rests, movements and closing rests of the period, in that order (currency 0:
    // every currency; the where text is a condition on the register's columns "l.").
    virtual void OpenTurnoverReport(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID currencyId) = 0;
    // The second entry of the same operation as OpenRestsAt.
    virtual void OpenRestsAt2(TDateTime dat) = 0;
    // The rows of one money document.
    virtual void OpenByDoc(TObjectID docId) = 0;
};
Q_DECLARE_INTERFACE(IdmFinMoneyOborot, "{4D7A9E31-2B6C-4F08-A1D5-8E3B0C7F2A64}")

class TdmFinMoneyOborot : public TSQLObject, public IdmFinMoneyOborot
{
    Q_OBJECT
    Q_INTERFACES(IdmFinMoneyOborot)
public:
    Q_INVOKABLE explicit TdmFinMoneyOborot(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_money_oborot"); }
    QString IdFieldName() const override { return QStringLiteral("money_oborot_id"); }

    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;

    void OpenRestsAt(TDateTime dat) override;
    TDateTime LastRestDate(TDateTime dat) override;
    void DeleteRestsFrom(TDateTime dat) override;
    void OpenRestRowsFrom(TDateTime dat) override;
    void OpenTurnoverReport(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID currencyId) override;
    void OpenRestsAt2(TDateTime dat) override;
    void OpenByDoc(TObjectID docId) override;

    // The statement texts, given the latest snapshot date before the (first) day.
    QString RestsSQL(TDateTime dat, const QString &condition, TDateTime snapshot);
    QString TurnoverReportSQL(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID currencyId,
                              TDateTime snapshot);

private:
    // One row per rest key of the rows under the conditions, dated on the fixed day and
    // grouped under the text.
    QString restsSelect(const QString &fixedDay, const QString &typeDoc, const QString &conditions);
    // The latest snapshot date strictly before the day; 0 for none.
    TDateTime snapshotBefore(TDateTime dat);
};
