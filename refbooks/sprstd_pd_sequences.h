// Numerators: named counters with a renewal period, kept in the table sequences.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

class TPickObject;
Q_MOC_INCLUDE(<core/model/fw_pick_object.h>)

// One numerator. Its name is its key. The type (none, day, month, quarter, year) sets the
// period DatBeg..DatEnd; the counter Val goes back to 0 when UpdateSequence renews the period.
// The id sequences of the sessions live in the same table under names beginning with
// "OBJECTID": a numerator of such a name is refused on save.
class TpdSequences : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(double Val READ Val WRITE SetVal)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPickObject *TypeObject READ TypeObject)
    Q_PROPERTY(TDateTime DatBeg READ DatBeg WRITE SetDatBeg)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(QString Period READ Period)
public:
    // Value indexes of the type.
    enum Type { TypeNone = 0, TypeDay = 1, TypeMonth = 2, TypeQuarter = 3, TypeYear = 4 };

    Q_INVOKABLE explicit TpdSequences(TFWObject *owner = nullptr);

    double Val() const { return m_val; }
    // A counter set on this object (not loaded into it) is the only one its save writes back.
    void SetVal(double v)
    {
        if (SetFloatField(m_val, v) && !Loading)
            m_valSet = true;
    }
    bool ValSet() const { return m_valSet; }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    // Made on first use; choosing another type runs TypeChanged.
    TPickObject *TypeObject();
    TDateTime DatBeg() const { return m_datBeg; }
    // A new start of an idle numerator moves the end of its period (UpdateDatEnd).
    void SetDatBeg(TDateTime v);
    TDateTime DatEnd() const { return m_datEnd; }
    void SetDatEnd(TDateTime v) { SetDateTimeField(m_datEnd, v); }
    // The name of the current period: the day, the month, the quarter or the year of DatBeg.
    QString Period();

    // An idle numerator whose type changed: the end follows the start, or, without a start,
    // the start becomes the user's work date (when one is set).
    void TypeChanged();
    // DatEnd from DatBeg and the type: unchanged, the same day, or the last day of DatBeg's
    // month, calendar quarter or year.
    void UpdateDatEnd();

    QVariant GetKodValue() const override;
    // Reads the numerator of that name (letters compared without regard to case).
    bool LoadByKodValue(const QVariant &key) override;
    void Save() override;

    // The renewal at the start of work: each numerator whose period ended before the user's
    // work date gets the period of that date, its counter going back to 0 (asked, except for
    // daily ones), every question before any row is locked. Commits the session when there was any.
    static void UpdateSequence(TDMSession *session);

private:
    int typeIndex();
    // Reads the row again; false when it is gone or its period no longer ends before the
    // work date (another user renewed it meanwhile).
    bool stillDue(const TDateTime &work);
    // Locks the row and reads it again; false when another user holds it or renewed its
    // period meanwhile: the renewal then leaves it alone.
    bool lockForRenewal(const TDateTime &work);

    double m_val = 0;
    bool m_valSet = false;
    QString m_name;
    TPickObject *m_type = nullptr;
    TDateTime m_datBeg;
    TDateTime m_datEnd;
};

class TpdSequencesList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdSequencesList(TFWObject *owner = nullptr);
};

// The mapper of TpdSequences: the table sequences.
class TdmSequences : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmSequences(TDMSession *session);
    QString TableName() const override { return QStringLiteral("sequences"); }
    QString IdFieldName() const override { return QStringLiteral("id"); }

    // The numerators of that name, letters compared without regard to case.
    void OpenByName(const QString &name);
    // The counter goes back only when the numerator's counter was set: draws made since the
    // numerator was loaded are not undone by saving its name, type or period.
    void Update(TPDObject *object) override;
    QString UpdateSQL() override;

private:
    bool m_writeVal = true;
    QString m_updateWithoutVal;
};
