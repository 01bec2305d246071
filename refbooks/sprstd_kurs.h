// Rate types, daily and monthly rates of the currencies, and the rate types of tasks.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

class TpdCurrency;
class TPickObject;
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<core/model/fw_pick_object.h>)

// A rate type: a number (Kod) that rate rows refer to together with their currency, for one
// currency or (CurrencyId 0) for every currency. Its name is its key.
class TpdKursType : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(int Kod READ Kod WRITE SetKod)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
public:
    Q_INVOKABLE explicit TpdKursType(TFWObject *owner = nullptr);

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    TObjectID CurrencyId();
    void SetCurrencyId(TObjectID v);
    int Kod() const { return m_kod; }
    void SetKod(int v) { SetIntegerField(m_kod, v); }
    TpdCurrency *Currency();

    QVariant GetKodValue() const override { return m_name; }
    // Reads the rate type whose name is the text, letters compared in upper case.
    bool LoadByKodValue(const QVariant &key) override;

private:
    QString m_name;
    TObjectID m_currencyId;
    TPDObject *m_currency = nullptr;
    int m_kod = 0;
};

// One rate: Kurs national units for Koef units of the currency on a date, of a rate type, and
// the rate to the base currency.
class TpdCurrencyKurs : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(int KursTypeKod READ KursTypeKod WRITE SetKursTypeKod)
    Q_PROPERTY(TObjectID KursTypeID READ KursTypeID WRITE SetKursTypeID)
    Q_PROPERTY(double Kurs READ Kurs WRITE SetKurs)
    Q_PROPERTY(double KursBase READ KursBase WRITE SetKursBase)
    Q_PROPERTY(int Koef READ Koef WRITE SetKoef)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(TpdKursType *KursType READ KursType)
    Q_PROPERTY(QString CurrencyKod READ CurrencyKod)
    Q_PROPERTY(QString CurrencyName READ CurrencyName)
    Q_PROPERTY(QString CurrencyType READ CurrencyType)
    Q_PROPERTY(double CurrencyKursNDEonItem READ CurrencyKursNDEonItem)
    Q_PROPERTY(int TempKey READ TempKey)
public:
    Q_INVOKABLE explicit TpdCurrencyKurs(TFWObject *owner = nullptr);

    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    TObjectID CurrencyID();
    // Both resolve KursTypeID from the currency and the number when the row is idle.
    void SetCurrencyID(TObjectID v);
    int KursTypeKod() const { return m_kursTypeKod; }
    void SetKursTypeKod(int v);
    TObjectID KursTypeID();
    // An idle row takes the number of the new rate type.
    void SetKursTypeID(TObjectID v);
    double Kurs() const { return m_kurs; }
    void SetKurs(double v) { SetFloatField(m_kurs, v); }
    double KursBase() const { return m_kursBase; }
    void SetKursBase(double v) { SetFloatField(m_kursBase, v); }
    int Koef() const { return m_koef; }
    void SetKoef(int v) { SetIntegerField(m_koef, v); }
    TpdCurrency *Currency();
    TpdKursType *KursType();
    QString CurrencyKod();
    QString CurrencyName();
    QString CurrencyType();
    // The value of one unit: Kurs / Koef, 0 when either is 0.
    double CurrencyKursNDEonItem() const;
    // The key a placeholder row of CreateForDate carries so that a grid can tell it apart
    // (the rate type's position plus one); 0 for every other row.
    int TempKey() const { return m_tempKey; }
    void SetTempKey(int v) { m_tempKey = v; }

    bool GetPropertyCaption(const QString &name, QString &caption) const override;

    // Whether another row (id other than the one given) has the date, number and currency;
    // its id is written back into id.
    bool FindRate(int kursTypeKod, TObjectID &id, TDateTime date, TObjectID currencyId);
    bool IsUnique();
    // KursTypeID from the rate types of the row's currency with its number, else from those
    // of every currency; unchanged when there is none.
    void ResolveKursType();

private:
    TDateTime m_dat;
    TObjectID m_currencyId;
    TPDObject *m_currency = nullptr;
    int m_kursTypeKod = 0;
    TObjectID m_kursTypeId;
    TPDObject *m_kursType = nullptr;
    double m_kurs = 0;
    double m_kursBase = 0;
    int m_koef = 0;
    int m_tempKey = 0;
};

// A monthly rate (filled by the rates converter).
class TpdCurrencyKursMonth : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(double Kurs READ Kurs WRITE SetKurs)
    Q_PROPERTY(double KursBase READ KursBase WRITE SetKursBase)
    Q_PROPERTY(int Koef READ Koef WRITE SetKoef)
public:
    Q_INVOKABLE explicit TpdCurrencyKursMonth(TFWObject *owner = nullptr);

    TObjectID CurrencyID();
    void SetCurrencyID(TObjectID v);
    TpdCurrency *Currency();
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    double Kurs() const { return m_kurs; }
    void SetKurs(double v) { SetFloatField(m_kurs, v); }
    double KursBase() const { return m_kursBase; }
    void SetKursBase(double v) { SetFloatField(m_kursBase, v); }
    int Koef() const { return m_koef; }
    void SetKoef(int v) { SetIntegerField(m_koef, v); }

    bool GetPropertyCaption(const QString &name, QString &caption) const override;

private:
    TObjectID m_currencyId;
    TPDObject *m_currency = nullptr;
    TDateTime m_dat;
    double m_kurs = 0;
    double m_kursBase = 0;
    int m_koef = 0;
};

// Which rate type a task uses for sales, purchases or exchanges of currency.
class TpdCourseTypeTask : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(TObjectID KursTypeId READ KursTypeId WRITE SetKursTypeId)
    Q_PROPERTY(TpdKursType *KursType READ KursType)
    Q_PROPERTY(QString Task READ Task WRITE SetTask)
    Q_PROPERTY(TPickObject *TypeOper READ TypeOper)
public:
    Q_INVOKABLE explicit TpdCourseTypeTask(TFWObject *owner = nullptr);

    TObjectID KursTypeId();
    void SetKursTypeId(TObjectID v);
    TpdKursType *KursType();
    QString Task() const { return m_task; }
    void SetTask(const QString &v) { SetStringField(m_task, v); }
    // "продажа (>)", "покупка (<)", "обмен", stored as the index.
    TPickObject *TypeOper();

private:
    TObjectID m_kursTypeId;
    TPDObject *m_kursType = nullptr;
    QString m_task;
    TPickObject *m_typeOper = nullptr;
};

class TpdKursTypeList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdKursTypeList(TFWObject *owner = nullptr) : TPDList(owner) {}
    TpdKursType *GetItem(int index) override { return static_cast<TpdKursType *>(TPDList::GetItem(index)); }
};

class TpdCurrencyKursList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdCurrencyKursList(TFWObject *owner = nullptr) : TPDList(owner) {}

    // The rows of the currency and rate type on the date.
    static TpdCurrencyKursList *CreateByTypeOnDate(TDMSession *session, TDateTime date, TObjectID currencyId,
                                                   TObjectID kursTypeId);
    // The rows of the currency at its latest date on or before the date (every rate type).
    static TpdCurrencyKursList *CreateByCurrencyOnDate(TDMSession *session, TObjectID currencyId, TDateTime date);
    // The rows of the currency and number, within the bounds that are positive.
    static TpdCurrencyKursList *CreateByPeriod(TDMSession *session, int kursTypeKod, TDateTime first,
                                               TDateTime last, TObjectID currencyId);
    // The latest rates on or before the date of every currency, and a placeholder row for
    // every rate type of one currency that has none.
    static TpdCurrencyKursList *CreateForDate(TDMSession *session, TDateTime date);

    TpdCurrencyKurs *GetItem(int index) override
    {
        return static_cast<TpdCurrencyKurs *>(TPDList::GetItem(index));
    }
    TpdCurrencyKurs *Current() const { return static_cast<TpdCurrencyKurs *>(GetCurrent()); }
};

class TpdCourseTypeTaskList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdCourseTypeTaskList(TFWObject *owner = nullptr) : TPDList(owner) {}
    TpdCourseTypeTask *GetItem(int index) override
    {
        return static_cast<TpdCourseTypeTask *>(TPDList::GetItem(index));
    }
};

class TSQLpdKursType : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdKursType(TDMSession *session);
    QString TableName() const override { return QStringLiteral("kurs_types"); }
    QString IdFieldName() const override { return QStringLiteral("ID"); }
    void OpenByName(const QString &name);
};

class TSQLpdCurrencyKurs : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdCurrencyKurs(TDMSession *session);
    QString TableName() const override { return QStringLiteral("currency_kurs"); }
    QString IdFieldName() const override { return QStringLiteral("ID"); }

    // Opens rows on a where text whose values are the bound parameters given as name, value.
    void OpenWhere(const QString &where, const QList<QPair<QString, QVariant>> &values);
    // The id of another row of the date, number and currency, or 0.
    TObjectID FindRateID(int kursTypeKod, TObjectID ownId, TDateTime date, TObjectID currencyId);
    // kurs_base of the first row of the currency at its latest date on or before the date.
    bool LatestKursBase(TObjectID currencyId, TDateTime date, double &kursBase);
    // The latest date of the currency's rows of the rate type (0 when there is none).
    TDateTime LatestDat(TObjectID currencyId, TObjectID kursTypeId);
};

class TSQLpdCurrencyKursMonth : public TSQLObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdCurrencyKursMonth(TDMSession *session);
    QString TableName() const override { return QStringLiteral("currency_kurs_month"); }
    QString IdFieldName() const override { return QStringLiteral("ID"); }
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
};

class TdmCourseTypeTask : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmCourseTypeTask(TDMSession *session);
    QString TableName() const override { return QStringLiteral("course_type_task"); }
    QString IdFieldName() const override { return QStringLiteral("course_type_task_id"); }
};

// Registers the rate classes and binds their mappers (TpdCurrencyKursMonth only in the
// mapper factory).
void RegisterKursClasses();
