// The ticket office's sale lists: "Продажа билетов" (also the chooser of sales, book 10101),
// the blank search "Поиск бланка" with its editable variant "Поиск билета", and the list of
// Sirena ticket rows.
#pragma once

#include <flow/windows/flow_doc_lists.h>
#include <flow/windows/flow_operations_grid.h>

#include <core/base/fw_types.h>

#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

class DataGrid;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TbrxButtonEdit;
class TDMSession;

// "Продажа билетов": the sales of the user's work period (list type 0) or, for an opener that
// chooses sales, the sales its list type and list parameters name (types 1 to 6).
class TFormSale1 : public TFormFlowDoc2
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "10101")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdSale")
    Q_CLASSINFO("PDListClass", "TpdSaleList")
public:
    // The list types an opener passes.
    enum ListTypes {
        WorkPeriod = 0,
        UninvoicedOfCurrency = 1, // (payment id, currency id)
        RefundsOfCashierDay = 2,  // (date, cashier id, currency id)
        Form3OfCashierDay = 3,    // (date, cashier id, currency id)
        UninvoicedOfDay = 4,      // (currency id, date)
        ByPayCurDate = 5,         // (payment id, currency id, date, process id)
        InvoiceableOfDay = 6,     // (payment id, currency id, date)
    };

    Q_INVOKABLE explicit TFormSale1(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void CreateListByFilter() override;
    void CreateListByType() override;

protected:
    void FormShow() override;
    // Sales change only through the document operations and the ticket dialogs.
    void ApplyGridReadOnly(bool on) override;
    // The list parameter's value at the position (from 0); empty when the opener gave fewer.
    QVariant ListParamAt(int position) const;
};

// "Поиск бланка": nothing listed until the filter is used; then the sales matching every filled
// value of the filter panel, bound as parameters.
class TFormSaleFilter : public TFormSale1
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "51012")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdSale")
    Q_CLASSINFO("PDListClass", "TpdSaleList")
public:
    Q_INVOKABLE explicit TFormSaleFilter(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void LoadList() override;
    void CreateListByFilter() override;
    void DBGridDblClick() override;

    // "Показать": the filter is used, the list refreshed and "Просмотр" enabled.
    void btShowClick();
    // The cashier from book 6003.
    void ChooseKassir();
    void ClearKassir();
    bool FilterUsed() const { return m_filterUsed; }
    TObjectID KassirID() const { return m_kassirId; }

    // --- the filter panel -------------------------------------------------------------------
    QGroupBox *pnFilter = nullptr;
    QDateEdit *edDatBeg = nullptr;
    QDateEdit *edDatEnd = nullptr;
    QLineEdit *edNum = nullptr;
    TbrxButtonEdit *edKassir = nullptr;
    QLineEdit *edSabreNum = nullptr;
    QPushButton *btShow = nullptr;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void markUsed();
    bool m_filterUsed = false;
    TObjectID m_kassirId;
};

// "Поиск билета": the blank search whose tickets an accountant or the node's administrator may
// edit and delete.
class TFormSaleFilter2 : public TFormSaleFilter
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "11120")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdSale")
    Q_CLASSINFO("PDListClass", "TpdSaleList")
public:
    Q_INVOKABLE explicit TFormSaleFilter2(QWidget *owner = nullptr, const QString &keySuffix = QString());

    std::unique_ptr<TProcOperationsDoc> GetOperationsClass() override;
    // Nothing for others than an accountant or the node's administrator; a ticket of a posted
    // cashier report is refused; otherwise the ticket dialog.
    void EditGuarded();

protected:
    void FormShow() override;
    void ApplyGridReadOnly(bool on) override;

private:
    std::function<void()> m_baseEdit;
};

// The document operations of "Поиск билета": a ticket of a cashier report leaves only while
// the report is in work, with a reminder to recount the cash desk for a cash payment.
class TProcOperationsDocSaleFilter : public TProcOperationsDocDBGrid
{
public:
    explicit TProcOperationsDocSaleFilter(TFormBaseDBGrid *form = nullptr);
    bool CanDelete() override;
};

// "Билеты Сирена": the Sirena ticket rows.
class TFormScsSaleSirena : public TFormFlowDoc2
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "10109")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsSaleSirena")
    Q_CLASSINFO("PDListClass", "TpdScsSaleSirenaList")
public:
    Q_INVOKABLE explicit TFormScsSaleSirena(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

class TpdSaleList;

// The conditions of a sale search, each value bound as a parameter by its name.
struct TScsSaleConditions
{
    QStringList Parts;
    QList<QPair<QString, QVariant>> Values;
    void Add(const QString &condition, const QString &name, const QVariant &value);
    // The filled values of a search panel: the period (the whole last day), the blank number
    // (above 0), the ticket number and the cashier.
    void AddSearchValues(const QDateEdit *dateFrom, const QDateEdit *dateTo, const QString &numText,
                         const QString &sabreNumText, TObjectID molId);
    // The conjunction ("0=0" without conditions).
    QString Text() const;
    // The sales of the item class matching the conditions.
    TpdSaleList *Open(TDMSession *session, TPDClass itemClass) const;
};

// A sum column of a sale grid shows ",#.##".
void ScsShowAsSum(DataGrid *grid, const char *column);
// The text of a number field: true with the number (0 when empty); false when the text is not a
// number (the caller refuses it before any query).
bool ScsSearchNumber(const QString &text, double &number);
// Refuses a text that is not a number with "Неверный номер бланка".
void ScsCheckSearchNumber(const QString &text);
// A date edit of a filter panel that may stay empty (then its bound is not applied).
QDateEdit *ScsSearchDateEdit(QWidget *parent, const char *name);
// The date of such an edit; a zero date when it is empty.
TDateTime ScsSearchDate(const QDateEdit *edit);
// A cashier chosen from book 6003 into the id and the edit's text; false when none was chosen.
bool ScsChooseKassir(TDMSession *session, TObjectID &id, TbrxButtonEdit *edit);
// Puts a filter panel above the list's grid.
void ScsInsertFilterPanel(TFormBaseDBGrid *form, QWidget *panel);
// A warning box of the ticket office (the office's hook when set).
void ScsListWarning(const QString &text);

// The list windows in the form registry, and out.
void RegisterScsSaleListForms();
void UnregisterScsSaleListForms();
