// The cash book (table scs_money_kassa_book): one sheet per currency and date takes in the cash rows
// of the cashier reports up to its date, values them at its rate, carries over the cashiers who
// had money left and sums everything; the sheets of a currency form a chain by date.
#pragma once

#include <flow/flow_doc_datnum.h>
#include <flow/flow_doc_sql.h>

class TpdCurrency;
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)

inline const char *const ScsBookPreviousOpenText = "Предыдущий документ открыт. Завершение работы невозможно.";
inline const char *const ScsBookNextClosedText = "Последующий документ открыт. Возобновление работы невозможно.";

// The sheet's lines are cash rows (TpdScsMoneyKassir) it does not own. Its sums are plain floats.
class TpdScsMoneyKassaBook : public TpdFlowDocDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Кассовая книга")
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(double Course READ Course WRITE SetCourse)
    Q_PROPERTY(double PsumCurrIn READ PsumCurrIn WRITE SetPsumCurrIn)
    Q_PROPERTY(double PsumCurrOborotIn READ PsumCurrOborotIn WRITE SetPsumCurrOborotIn)
    Q_PROPERTY(double PsumCurrOborotOut READ PsumCurrOborotOut WRITE SetPsumCurrOborotOut)
    Q_PROPERTY(double PsumCurrOut READ PsumCurrOut WRITE SetPsumCurrOut)
    Q_PROPERTY(double PsumNdeIn READ PsumNdeIn WRITE SetPsumNdeIn)
    Q_PROPERTY(double PsumNdeOborotIn READ PsumNdeOborotIn WRITE SetPsumNdeOborotIn)
    Q_PROPERTY(double PsumNdeOborotOut READ PsumNdeOborotOut WRITE SetPsumNdeOborotOut)
    Q_PROPERTY(double PsumNdeOut READ PsumNdeOut WRITE SetPsumNdeOut)
    Q_PROPERTY(double PsumCourseRazn READ PsumCourseRazn WRITE SetPsumCourseRazn)
public:
    Q_INVOKABLE explicit TpdScsMoneyKassaBook(TFWObject *owner = nullptr) : TpdFlowDocDatNum(owner) { }
    const QMetaObject *LineClass() const override;
    bool OwnsLines() override { return false; }

    TObjectID CurrencyId() const;
    // While idle the rate follows the currency and the date.
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    void SetDat(TDateTime v) override;
    double Course() const { return m_course; }
    void SetCourse(double v) { SetFloatField(m_course, v); }
    double PsumCurrIn() const { return m_sum[0]; }
    void SetPsumCurrIn(double v) { SetFloatField(m_sum[0], v); }
    double PsumCurrOborotIn() const { return m_sum[1]; }
    void SetPsumCurrOborotIn(double v) { SetFloatField(m_sum[1], v); }
    double PsumCurrOborotOut() const { return m_sum[2]; }
    void SetPsumCurrOborotOut(double v) { SetFloatField(m_sum[2], v); }
    double PsumCurrOut() const { return m_sum[3]; }
    void SetPsumCurrOut(double v) { SetFloatField(m_sum[3], v); }
    double PsumNdeIn() const { return m_sum[4]; }
    void SetPsumNdeIn(double v) { SetFloatField(m_sum[4], v); }
    double PsumNdeOborotIn() const { return m_sum[5]; }
    void SetPsumNdeOborotIn(double v) { SetFloatField(m_sum[5], v); }
    double PsumNdeOborotOut() const { return m_sum[6]; }
    void SetPsumNdeOborotOut(double v) { SetFloatField(m_sum[6], v); }
    double PsumNdeOut() const { return m_sum[7]; }
    void SetPsumNdeOut(double v) { SetFloatField(m_sum[7], v); }
    double PsumCourseRazn() const { return m_sum[8]; }
    void SetPsumCourseRazn(double v) { SetFloatField(m_sum[8], v); }

    // Takes in the unbooked rows of the currency, carries over the cashiers of the previous sheet
    // with money left, and sums the lines; a sheet without an id is saved first. In one savepoint;
    // a second build changes no row.
    void Build();
    // Gives the rows of the cashier reports back (no sheet) and deletes the carried-over lines.
    // In one savepoint.
    void ReleaseRows();
    // Refused while the previous sheet of the currency is in work.
    bool CloseDoc() override;
    // Refused while the next sheet of the currency is no longer in work.
    void OpenDoc() override;
    // The rows released, then the sheet (its number goes back to the numerator); in one savepoint.
    void Delete() override;

    // The sheets of the currency dated on the latest date before the date, or on the earliest
    // after it; unsaved (id 0) when there is none. Owned by owner.
    static TpdScsMoneyKassaBook *CreatePreviousSheet(TFWObject *owner, TDateTime date, TObjectID currencyId);
    static TpdScsMoneyKassaBook *CreateNextSheet(TFWObject *owner, TDateTime date, TObjectID currencyId);

private:
    void takeRate();

    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    double m_course = 0;
    double m_sum[9] = {};
};

class TpdScsMoneyKassaBookList : public TpdFlowDocDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsMoneyKassaBookList(TFWObject *owner = nullptr) : TpdFlowDocDatNumList(owner)
    {
        SetPDClass(&TpdScsMoneyKassaBook::staticMetaObject);
    }
    TpdScsMoneyKassaBook *GetItem(int index) override
    {
        return static_cast<TpdScsMoneyKassaBook *>(TPDList::GetItem(index));
    }
};

class TdmScsMoneyKassaBook : public TdmFlowDocDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmScsMoneyKassaBook(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_money_kassa_book"); }
    QString IdFieldName() const override { return QStringLiteral("scs_money_kassa_book_id"); }
    void OpenPreviousSheet(TDateTime date, TObjectID currencyId);
    void OpenNextSheet(TDateTime date, TObjectID currencyId);
};
