// Currencies: the book row with its rounding rules, amounts in words and rate operations.
#pragma once

#include <core/model/fw_list.h>
#include <core/system/form_dm_nsi.h>
#include <core/system/form_pd_nsi.h>

// One currency of the book (key: the ISO letter code). Other modules hold currencies by id
// and round sums to the currency's digits or steps, write sums in words and take rates
// through it. The national and the base currency are named by the settings CURRENCY and
// BASE_CURRENCY.
class TpdCurrency : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.1$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int KodDigital READ KodDigital WRITE SetKodDigital)
    Q_PROPERTY(QString Inword1 READ Inword1 WRITE SetInword1)
    Q_PROPERTY(QString Inword3 READ Inword3 WRITE SetInword3)
    Q_PROPERTY(QString Inword5 READ Inword5 WRITE SetInword5)
    Q_PROPERTY(QString Inword1_100 READ Inword1_100 WRITE SetInword1_100)
    Q_PROPERTY(QString Inword3_100 READ Inword3_100 WRITE SetInword3_100)
    Q_PROPERTY(QString Inword5_100 READ Inword5_100 WRITE SetInword5_100)
    Q_PROPERTY(QString InwordSum READ InwordSum WRITE SetInwordSum)
    Q_PROPERTY(QString InwordSum_100 READ InwordSum_100 WRITE SetInwordSum_100)
    Q_PROPERTY(QString Nde READ Nde WRITE SetNde)
    Q_PROPERTY(QString Base READ Base WRITE SetBase)
    Q_PROPERTY(int ToBase READ ToBase WRITE SetToBase)
    Q_PROPERTY(int RoundTo READ RoundTo WRITE SetRoundTo)
    Q_PROPERTY(double RoundD1 READ RoundD1 WRITE SetRoundD1)
    Q_PROPERTY(double RoundD2 READ RoundD2 WRITE SetRoundD2)
    Q_PROPERTY(int RoundBound READ RoundBound WRITE SetRoundBound)
    Q_PROPERTY(int Koef READ Koef WRITE SetKoef)
    Q_PROPERTY(int IsModel READ IsModel WRITE SetIsModel)
    Q_PROPERTY(QString FullName READ FullName)
    Q_PROPERTY(QString CurrencyType READ CurrencyType)
public:
    // The navigation-tree number of the currency book.
    static constexpr int BookNumber = 6009;

    Q_INVOKABLE explicit TpdCurrency(TFWObject *owner = nullptr);

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    int KodDigital() const { return m_kodDigital; }
    void SetKodDigital(int v) { SetIntegerField(m_kodDigital, v); }
    QString Inword1() const { return m_inword1; }
    void SetInword1(const QString &v) { SetStringField(m_inword1, v); }
    QString Inword3() const { return m_inword3; }
    void SetInword3(const QString &v) { SetStringField(m_inword3, v); }
    QString Inword5() const { return m_inword5; }
    void SetInword5(const QString &v) { SetStringField(m_inword5, v); }
    QString Inword1_100() const { return m_inword1_100; }
    void SetInword1_100(const QString &v) { SetStringField(m_inword1_100, v); }
    QString Inword3_100() const { return m_inword3_100; }
    void SetInword3_100(const QString &v) { SetStringField(m_inword3_100, v); }
    QString Inword5_100() const { return m_inword5_100; }
    void SetInword5_100(const QString &v) { SetStringField(m_inword5_100, v); }
    QString InwordSum() const { return m_inwordSum; }
    void SetInwordSum(const QString &v) { SetStringField(m_inwordSum, v); }
    QString InwordSum_100() const { return m_inwordSum_100; }
    void SetInwordSum_100(const QString &v) { SetStringField(m_inwordSum_100, v); }
    QString Nde() const { return m_nde; }
    void SetNde(const QString &v) { SetStringField(m_nde, v); }
    QString Base() const { return m_base; }
    void SetBase(const QString &v) { SetStringField(m_base, v); }
    int ToBase() const { return m_toBase; }
    void SetToBase(int v) { SetIntegerField(m_toBase, v); }
    int RoundTo() const { return m_roundTo; }
    void SetRoundTo(int v) { SetIntegerField(m_roundTo, v); }
    double RoundD1() const { return m_roundD1; }
    void SetRoundD1(double v) { SetFloatField(m_roundD1, v); }
    double RoundD2() const { return m_roundD2; }
    void SetRoundD2(double v) { SetFloatField(m_roundD2, v); }
    int RoundBound() const { return m_roundBound; }
    void SetRoundBound(int v) { SetIntegerField(m_roundBound, v); }
    int Koef() const { return m_koef; }
    void SetKoef(int v) { SetIntegerField(m_koef, v); }
    int IsModel() const { return m_isModel; }
    void SetIsModel(int v) { SetIntegerField(m_isModel, v); }
    // "USD - Доллар США" for a stored currency, empty for an unsaved one.
    QString FullName() const;
    // "Н,Б", "Н", "Б", "Пересчёт к базовой" or empty, from the marks (either case) and ToBase.
    QString CurrencyType() const;

    bool LoadByKodValue(const QVariant &key) override;
    void GetDisplayText(QString &text) const override { text = Kod(); }
    int GetBookNumber() const { return BookNumber; }

    // Lookups; the session owns the new currency, which stays empty and unsaved when no row
    // matches. Codes and names are compared in upper case and reach the database bound.
    static TpdCurrency *CreateByKod(TDMSession *session, const QString &kod);
    // The first row whose name or one of its six word forms is the text.
    static TpdCurrency *CreateByName(TDMSession *session, const QString &text);
    static TpdCurrency *CreateNde(TDMSession *session);
    bool LoadByKod(const QString &kod);
    // Whether a row with another id has the code; false for an empty code.
    static bool KodUsedByOther(TDMSession *session, const QString &kod, TObjectID ownId);
    // The check the edit window runs before it applies its changes: fails with
    // "Валюта <code> уже содержится в справочнике" when another currency has the code.
    static void CheckKodNotUsed(TDMSession *session, const QString &kod, TObjectID ownId);

    // The sum rounded to RoundTo places; an unsaved currency returns it unchanged.
    double RoundSum(double sum) const;
    // Rounding by the steps RoundD1 (up to RoundBound) and RoundD2 (above it); RoundSum when
    // the bound is 0 or plain is set.
    double RoundSumByStep(bool plain, double sum) const;

    // The sum in words with this currency's digits and word forms (see PSumToText).
    QString SumToText(bool bracket, bool english, double sum, const QString &delimiter, bool showZero) const;
    // The full Russian form: groups in words, the unit word, the hundredths in words or as
    // two digits. A negative sum is written as its absolute value after "минус".
    QString SumToPropis(bool hundredthsAsDigits, double sum) const;
    // The value followed directly by the currency word for it.
    QString NumberWithUnit(double value) const;

    // Rates (the kind argument is passed through by every caller as 2 and changes nothing).
    // The rate of one unit in the national currency on the date, from the stored procedure
    // GetCourse; 0 when it gives no row or null.
    double GetCourse(int kind, TDateTime date);
    // 1 for the national currency and for an unsaved one, else GetCourse.
    double GetNdeCourse(int kind, TDateTime date);
    // The rate to the base currency: kurs_base of the latest rate on or before the date; for
    // the national currency 1 / the base currency's GetCourse when that is not 0.
    double GetBaseCourse(int kind, TDateTime date);
    // This currency's national rate over the other's; 1 for itself, 0 when the other's is 0.
    double GetCrossCourse(TpdCurrency *other, int kind, TDateTime date);
    // The day after the latest rate of this currency with that rate type, else today.
    TDateTime GetNextKursDate(TObjectID kursTypeId);

private:
    QString m_name;
    int m_kodDigital = 0;
    QString m_inword1;
    QString m_inword3;
    QString m_inword5;
    QString m_inword1_100;
    QString m_inword3_100;
    QString m_inword5_100;
    QString m_inwordSum;
    QString m_inwordSum_100;
    QString m_nde;
    QString m_base;
    int m_toBase = 0;
    int m_roundTo = 0;
    double m_roundD1 = 0;
    double m_roundD2 = 0;
    int m_roundBound = 0;
    int m_koef = 0;
    int m_isModel = 0;
};

class TpdCurrencyList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdCurrencyList(TFWObject *owner = nullptr);

    // The currencies of the daily rate template (IsModel 1).
    static TpdCurrencyList *CreateModel(TDMSession *session);
    // The currencies whose id is not in the set "(1,2,3)"; a blank set counts as "(0)". An item
    // that is no number fails before any statement runs.
    static TpdCurrencyList *CreateExcept(TDMSession *session, const QString &idSet);
    // The currencies of a type of cashier report; type 0 also takes the rows without a type.
    static TpdCurrencyList *CreateForKassirReport(TDMSession *session, int reportType);

    TpdCurrency *GetItem(int index) override;
    TpdCurrency *Current() const { return static_cast<TpdCurrency *>(GetCurrent()); }
};

// The mapper of TpdCurrency: the table currency.
class TSQLpdCurrency : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdCurrency(TDMSession *session);
    QString TableName() const override { return QStringLiteral("currency"); }
    QString IdFieldName() const override { return QStringLiteral("currency_id"); }

    void OpenByName(const QString &text);
    void OpenWhereIdNotIn(const QString &idList);
    void OpenForKassirReport(int reportType);
};

// The first rate over the second (the second over the first with USE_REVERSE_COURSE); 0 when
// the divisor is 0.
double CourseRatio(TDMSession *session, double first, double second);
// The one conversion of an amount between two currencies. A rate is the value of one unit in
// the national currency (the number of units per national unit with USE_REVERSE_COURSE), as
// the rate rows hold it; the national currency's rate is 1. An amount in currency A is
// amount × rate(A) ÷ rate(B) in currency B (the reverse quotient with the setting on); 0 when
// either rate is 0. A cross rate of A in B stands for rate(A) with rate(B) = 1. Not rounded.
double ConvertSum(TDMSession *session, double amount, double rateFrom, double rateTo);
// fwRoundTo for callers with digits but no currency.
double CurrencyRoundTo(int digits, double value);

// Registers the currency and rate classes with their mappers and the script functions
// RoundCur and RoundCurDigit; a second call registers nothing twice.
void RegisterCurrencyClasses();
