// "Продажа билетов", "Поиск бланка", "Поиск билета" and "Билеты Сирена".
#include "scs_sale_lists.h"

#include "scs_office_books.h"

#include <sales/office/scs_office_hooks.h>

#include <sales/model/scs_dm_sql_sale_sirena.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <finance/model/fin_pd_services.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>

#include <fiscal/windows/fin_check_report.h>

#include <refbooks/sprstd_staff.h>

#include <forms/base/form_base_mdi.h>
#include <forms/controls/brx_controls.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/model/dmobject.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_pd_common.h>

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// The first day an empty search date edit shows as blank.
const QDate NoSearchDate(1900, 1, 1);

// Implements the ticket sale lists, their search windows and the helpers they share. TFormSale1
// chooses a query by ListType; TFormSaleFilter adds a panel whose fields pass through
// TScsSaleConditions, which collects SQL conditions with their bound values and opens the list.
// Until the panel is used, the search list stays empty, and numbers are checked before a query is
// built. TFormSaleFilter2 adds editing and deletion, both limited by the status of the cashier's
// report the sale belongs to. The Sirena list only defines its own columns.
const char *const BadNumberText = "Неверный номер бланка";

// The sums show ",#.##".
const char *const SumColumns[] = {"PsumTotal", "PsumTax", "PsumCom", "PsumFare", "SumToPay", "Tax1", "Tax2", "TaxOther", "Tax4"};
const char *const HiddenColumns[] = {"Owner", "ChangeTime"};

// Looks columns up by name and skips names the grid lacks, so it has an effect only after the
// columns were added. Hidden columns stay in the grid and are just not shown.
void formatSaleColumns(DataGrid *grid)
{
    for (const char *name : SumColumns)
        ScsShowAsSum(grid, name);
    for (const char *name : HiddenColumns)
        if (const int c = grid->columnByName(QLatin1String(name)); c >= 0)
            grid->setColumnVisible(c, false);
}

// The list is never filled, so no query runs for it.
TpdSaleList *emptySaleList(TDMSession *session)
{
    return new TpdSaleList(session);
}

// A payment without a type gives an empty string, which cannot match the "CA" test in CanDelete.
QString payShortName(TpdPay *pay)
{
    return pay->ScsTypePay() ? pay->ScsTypePay()->ShortName() : QString();
}

} // namespace

void ScsShowAsSum(DataGrid *grid, const char *column)
{
    const int c = grid->columnByName(QLatin1String(column));
    if (c < 0)
        return;
    // This is a copy of the column, so the new format counts only once setColumn writes it back.
    GridColumn shown = grid->column(c);
    shown.displayFormat = QStringLiteral(",#.##");
    grid->setColumn(c, shown);
}

// Returns whether the text is acceptable, with the value in number. Blank text is accepted and
// gives 0, which AddSearchValues takes as no condition. For example, " 0123 " gives true and 123,
// while "12a" and "-5" give false and 0.
bool ScsSearchNumber(const QString &text, double &number)
{
    const QString trimmed = text.trimmed();
    number = 0;
    if (trimmed.isEmpty())
        return true;
    // digits only: a blank or ticket number is never signed, fractional or written with an exponent
    for (const QChar c : trimmed)
        if (!c.isDigit())
            return false;
    // A long enough run of digits passes the loop but overflows a double, so the result of the
    // conversion is checked as well.
    bool ok = false;
    number = trimmed.toDouble(&ok);
    return ok && std::isfinite(number);
}

// Turns a refused number into an error the user sees; blank text passes.
void ScsCheckSearchNumber(const QString &text)
{
    double number = 0;
    if (!ScsSearchNumber(text, number))
        throw EFWError(QString::fromUtf8(BadNumberText));
}

QDateEdit *ScsSearchDateEdit(QWidget *parent, const char *name)
{
    auto *edit = new TbrxDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setMinimumDate(NoSearchDate);
    // Qt shows the special text only while the date equals the minimum, so the minimum and the
    // starting date must both be NoSearchDate. The text is one space because an empty special text
    // switches the feature off.
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDate(NoSearchDate);
    edit->setCalendarPopup(true);
    return edit;
}

// The comparison is strict because NoSearchDate itself means "not set": 01.01.1900 gives a null
// date, 02.01.1900 is a real one.
TDateTime ScsSearchDate(const QDateEdit *edit)
{
    const QDate date = edit->date();
    return date.isValid() && date > NoSearchDate ? TDateTime::fromDate(date) : TDateTime();
}

// The name must match the placeholder in the condition without its colon, as DAT_FROM does for
// :DAT_FROM. Adding both in one call keeps every condition paired with its value.
void TScsSaleConditions::Add(const QString &condition, const QString &name, const QVariant &value)
{
    Parts << condition;
    Values << qMakePair(name, value);
}

// Each field left blank adds nothing, so the conditions narrow the search only by what was filled
// in.
void TScsSaleConditions::AddSearchValues(const QDateEdit *dateFrom, const QDateEdit *dateTo, const QString &numText,
                                         const QString &sabreNumText, TObjectID molId)
{
    // The first day is included from its start. A period from 01.03 to 05.03 becomes dat >= 01.03
    // and dat < 06.03.
    if (const TDateTime from = ScsSearchDate(dateFrom); !from.isNull())
        Add(QStringLiteral("dat >= :DAT_FROM"), QStringLiteral("DAT_FROM"), from.toDateTime());
    // the whole last day: a sale keeps its time of day
    if (const TDateTime to = ScsSearchDate(dateTo); !to.isNull())
        Add(QStringLiteral("dat < :DAT_AFTER"), QStringLiteral("DAT_AFTER"), TDateTime(to.value + 1).toDateTime());
    // Unreadable text is skipped here without an error, which would silently widen the search; the
    // forms therefore call ScsCheckSearchNumber first. A typed 0 adds no condition either.
    double number = 0;
    if (ScsSearchNumber(numText, number) && number > 0)
        Add(QStringLiteral("num = :NUM"), QStringLiteral("NUM"), number);
    // Bound as text, so leading zeros are kept: "0045" stays "0045" here, while the same text in
    // the field above is searched as 45.
    if (const QString sabre = sabreNumText.trimmed(); !sabre.isEmpty())
        Add(QStringLiteral("sabre_num = :SABRE_NUM"), QStringLiteral("SABRE_NUM"), sabre);
    if (!molId.isNull())
        Add(QStringLiteral("mol_id = :MOL_ID"), QStringLiteral("MOL_ID"), QVariant::fromValue(molId));
}

// Open always writes " where " before this text, so an empty set still needs a valid condition;
// 0=0 lets every row through. Two filled fields give, for example, "dat >= :DAT_FROM and num =
// :NUM".
QString TScsSaleConditions::Text() const
{
    return Parts.isEmpty() ? QStringLiteral("0=0") : Parts.join(QStringLiteral(" and "));
}

// Typed values travel as bound parameters and never become part of the SQL text. The caller takes
// ownership of the returned list.
TpdSaleList *TScsSaleConditions::Open(TDMSession *session, TPDClass itemClass) const
{
    // Held by a smart pointer so that the list is freed if opening the query or filling throws.
    std::unique_ptr<TpdSaleList> list(new TpdSaleList(session));
    auto *mapper = static_cast<TSQLObjectBase *>(GetDMObject(session, itemClass, false));
    TSQLParams params;
    AddBoundParams(params, Values);
    mapper->OpenSQLWithParams(mapper->SelectSQL() + QStringLiteral(" where ") + Text(), QString(), params);
    // Reads the rows from the mapper, so the query must already be open.
    list->Fill(itemClass, mapper);
    return list.release();
}

// Returns true only when a cashier was chosen. On cancel or a null id, the caller's id and the
// edit keep their old values.
bool ScsChooseKassir(TDMSession *session, TObjectID &id, TbrxButtonEdit *edit)
{
    QVariant value = QVariant::fromValue(id);
    if (!SelectFromNsi(QStringLiteral("ID"), value, ScsOfficeBooks::Kassir, QString(), QString(), nullptr, false,
                       QString()))
        return false;
    const QVariantList chosen = value.toList();
    const TObjectID chosenId = VariantToObjectID(chosen.isEmpty() ? value : chosen.first());
    if (chosenId.isNull())
        return false;
    // Loaded only to show the name. The id and the edit are set after the load, so an exception
    // there leaves both as they were.
    std::unique_ptr<TpdMol> mol(new TpdMol(session));
    mol->Load(chosenId);
    id = chosenId;
    edit->setText(mol->GetName());
    return true;
}

// Without a box layout in the client area, the panel is not placed in any layout.
void ScsInsertFilterPanel(TFormBaseDBGrid *form, QWidget *panel)
{
    // below the tool bar and the filter result, above the grid
    if (auto *box = qobject_cast<QBoxLayout *>(form->ClientArea()->layout()))
        box->insertWidget(2, panel);
}

void ScsListWarning(const QString &text)
{
    // A hook that is set replaces the message box, so the text is shown by one of the two, not
    // both.
    if (ScsOfficeHooks().Warning)
        ScsOfficeHooks().Warning(text);
    else
        ShowMessage(text);
}

// --- "Продажа билетов" ---------------------------------------------------------------------------

TFormSale1::TFormSale1(QWidget *owner, const QString &keySuffix)
    : TFormFlowDoc2(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Продажа билетов"));
    DataGrid *grid = DBGrid();
    AddFinReportColumns(grid, {
                                  {"SabreNum", "Номер билета", GridColumnKind::Text, 100},
                                  {"Num", "Номер бланка", GridColumnKind::Number, 100},
                                  {"KodAvia", "Код АК", GridColumnKind::Text, 50},
                                  {"OrigDist", "Маршрут", GridColumnKind::Text, 140},
                                  {"TypeOperationName", "Тип операции", GridColumnKind::Text, 100},
                                  {"Dat", "Дата", GridColumnKind::Date, 80},
                                  {"BSOTypeName", "Тип БСО", GridColumnKind::Text, 120},
                                  {"CurFareName", "Вал.", GridColumnKind::Text, 45},
                                  {"PsumTotal", "Итого", GridColumnKind::Number, 90},
                                  {"OrgName", "Организация", GridColumnKind::Text, 140},
                                  {"MolName", "Кассир", GridColumnKind::Text, 120},
                                  {"NumRegDatReg", "Документ списания", GridColumnKind::Text, 120},
                                  {"BSOTypeNameSimple", "Тип БСО сокращ.", GridColumnKind::Text, 80},
                                  {"Reestr", "Реестр", GridColumnKind::Text, 100},
                                  {"PsumTax", "Таксы", GridColumnKind::Number, 80},
                                  {"PsumCom", "Комиссия", GridColumnKind::Number, 80},
                                  {"PsumFare", "Тариф", GridColumnKind::Number, 80},
                                  {"SumToPay", "К перечислению", GridColumnKind::Number, 90},
                                  {"Owner", "Владелец", GridColumnKind::Text, 90},
                                  {"ChangeTime", "Время изменения", GridColumnKind::DateTime, 120},
                                  {"Tax1", "Tax1", GridColumnKind::Number, 70},
                                  {"Tax2", "Tax2", GridColumnKind::Number, 70},
                                  {"TaxOther", "TaxOther", GridColumnKind::Number, 70},
                                  {"TarifLevelGr", "Уровень тарифа", GridColumnKind::Text, 90},
                                  {"FioPass", "Пассажир", GridColumnKind::Text, 160},
                                  {"Rem", "Примечание", GridColumnKind::Text, 160},
                                  {"ReestrShortName", "Реестр сокращ.", GridColumnKind::Text, 80},
                                  {"Tax4", "Tax4", GridColumnKind::Number, 70},
                              });
    // Must come after the columns are added, because the formatting finds them by name.
    formatSaleColumns(grid);
}

// Lets a list parameter be either one value or a list of values. A single value answers for
// position 0 only; with the list [7, 9], position 1 gives 9 and position 2 an empty variant.
QVariant TFormSale1::ListParamAt(int position) const
{
    const QVariant param = GetListParam();
    const QVariantList values = param.toList();
    if (values.isEmpty())
        return position == 0 ? param : QVariant();
    return position < values.size() ? values.at(position) : QVariant();
}

// Also serves the WorkPeriod case of CreateListByType; TFormSaleFilter has its own version that
// reads the search panel.
void TFormSale1::CreateListByFilter()
{
    SetList(TpdSaleList::CreateOfPeriod(GetSession()));
}

void TFormSale1::CreateListByType()
{
    TDMSession *session = GetSession();
    const auto id = [this](int position) { return VariantToObjectID(ListParamAt(position)); };
    // Accepts the date as TDateTime, QDate or QDateTime, and takes anything else as the numeric
    // value of a TDateTime. A missing parameter therefore becomes 0 instead of failing.
    const auto date = [this](int position) {
        const QVariant v = ListParamAt(position);
        if (v.userType() == qMetaTypeId<TDateTime>())
            return v.value<TDateTime>();
        if (v.metaType().id() == QMetaType::QDate)
            return TDateTime::fromDate(v.toDate());
        if (v.metaType().id() == QMetaType::QDateTime)
            return TDateTime::fromDateTime(v.toDateTime());
        return TDateTime(v.toDouble());
    };
    // Positions in the list parameter differ by type and need not follow the order of the call:
    // the date is at 0 for the cashier's day, at 1 for UninvoicedOfDay and at 2 for
    // InvoiceableOfDay. Whoever opens the form must build the list to suit the case.
    switch (ListType) {
    case WorkPeriod:
        CreateListByFilter();
        return;
    case UninvoicedOfCurrency:
        SetList(TpdSaleList::CreateWithInFilter(session, id(1), id(0)));
        return;
    case RefundsOfCashierDay:
        SetList(TpdSaleList::CreateRefundsOfCashier(session, date(0), id(1), id(2)));
        return;
    case Form3OfCashierDay:
        SetList(TpdSaleList::CreateMcoOfCashier(session, date(0), id(1), id(2)));
        return;
    case UninvoicedOfDay:
        SetList(TpdSaleList::CreateWithInNotInvoiced(session, date(1), id(0)));
        return;
    case ByPayCurDate:
        // Values and names are two parallel lists matched by index, so a parameter added to one
        // must be added at the same place in the other.
        SetList(TPDList::CreateBySQLFile(
            &TpdSaleList::staticMetaObject, session, &TpdSale::staticMetaObject,
            QVariantList {QVariant::fromValue(id(0)), QVariant::fromValue(id(1)), QVariant::fromValue(date(2)),
                          QVariant::fromValue(id(3))},
            QVariantList {QStringLiteral("PayID"), QStringLiteral("CurrencyID"), QStringLiteral("aDat"),
                          QStringLiteral("aFlowProcessID")},
            QStringLiteral("CreateByPayCurDate")));
        return;
    case InvoiceableOfDay:
        SetList(TpdSaleList::CreateForInvoice(session, true, date(2), id(1), id(0)));
        return;
    default:
        TFormFlowDoc2::CreateListByType();
    }
}

// Ignores the argument and passes true, so the grid stays read-only whatever the caller asks.
// TFormSaleFilter2 steps past this version to get the real argument through.
void TFormSale1::ApplyGridReadOnly(bool)
{
    TFormFlowDoc2::ApplyGridReadOnly(true);
    DBGrid()->setReadOnly(true);
}

void TFormSale1::FormShow()
{
    // Set before the base shows the form; TFormSaleFilter2 lifts it again after this method has
    // returned.
    SetReadOnly(true);
    TFormFlowDoc2::FormShow();
}

// --- "Поиск бланка" -------------------------------------------------------------------------------

TFormSaleFilter::TFormSaleFilter(QWidget *owner, const QString &keySuffix)
    : TFormSale1(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Поиск бланка"));
    // Adds to the columns the TFormSale1 constructor has already created.
    AddFinReportColumns(DBGrid(), {
                                      {"ReportKassirID", "ИД отчета кассира", GridColumnKind::Number, 90},
                                      {"ReportBuchID", "ИД отчета аудиторского", GridColumnKind::Number, 90},
                                      {"TypeOplTxt", "Тип оплаты", GridColumnKind::Text, 80},
                                      {"ValidatorName", "Валидатор", GridColumnKind::Text, 100},
                                  });

    pnFilter = new QGroupBox(this);
    pnFilter->setObjectName(QStringLiteral("pnFilter"));
    auto *grid = new QGridLayout(pnFilter);
    auto *period = new QGroupBox(QStringLiteral("Период"), pnFilter);
    period->setObjectName(QStringLiteral("gbPeriod"));
    auto *periodRow = new QGridLayout(period);
    edDatBeg = ScsSearchDateEdit(period, "edDatBeg");
    edDatEnd = ScsSearchDateEdit(period, "edDatEnd");
    periodRow->addWidget(new QLabel(QStringLiteral("С"), period), 0, 0);
    periodRow->addWidget(edDatBeg, 0, 1);
    periodRow->addWidget(new QLabel(QStringLiteral("по"), period), 0, 2);
    periodRow->addWidget(edDatEnd, 0, 3);
    grid->addWidget(period, 0, 0, 2, 1);

    edNum = new QLineEdit(pnFilter);
    edNum->setObjectName(QStringLiteral("edNum"));
    edKassir = new TbrxButtonEdit(pnFilter);
    edKassir->setObjectName(QStringLiteral("edKassir"));
    edKassir->lineEdit()->setReadOnly(true);
    // The filter lets eventFilter see key presses in this read-only line and clear the cashier.
    edKassir->lineEdit()->installEventFilter(this);
    edSabreNum = new QLineEdit(pnFilter);
    edSabreNum->setObjectName(QStringLiteral("edSabreNum"));
    btShow = new QPushButton(QStringLiteral("Показать"), pnFilter);
    btShow->setObjectName(QStringLiteral("btShow"));
    grid->addWidget(new QLabel(QStringLiteral("Номер БСО"), pnFilter), 0, 1);
    grid->addWidget(edNum, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Кассир"), pnFilter), 0, 2);
    grid->addWidget(edKassir, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Номер"), pnFilter), 0, 3);
    grid->addWidget(edSabreNum, 1, 3);
    grid->addWidget(btShow, 1, 4);
    grid->setColumnStretch(5, 1);
    ScsInsertFilterPanel(this, pnFilter);

    // Connected after ScsSearchDateEdit has set the starting dates; otherwise building the form
    // would already mark the filter as used.
    for (QDateEdit *edit : {edDatBeg, edDatEnd})
        connect(edit, &QDateEdit::dateChanged, this, [this] { markUsed(); });
    for (QLineEdit *edit : {edNum, edSabreNum})
        connect(edit, &QLineEdit::textEdited, this, [this] { markUsed(); });
    connect(edKassir, &GridButtonEdit::buttonClicked, this, [this](int) { RunGuarded([this] { ChooseKassir(); }); });
    edKassir->ClearOnDeleteKey([this] { ClearKassir(); });
    connect(btShow, &QPushButton::clicked, this, [this] { RunGuarded([this] { btShowClick(); }); });
    Action(QStringLiteral("aForm"))->setProperty("Tag", 1);
    // Stays off until btShowClick has refreshed the list; DBGridDblClick follows the same state.
    Action(QStringLiteral("aForm"))->setEnabled(false);
}

// Ends the initial state in which CreateListByFilter gives an empty list. No method here sets the
// flag back, so clearing the fields does not restore that state.
void TFormSaleFilter::markUsed()
{
    m_filterUsed = true;
}

// Repeats the check of btShowClick so that a load started in another way cannot drop a mistyped
// number and return too many tickets.
void TFormSaleFilter::LoadList()
{
    // a number that is not one is refused before any query
    if (m_filterUsed) {
        ScsCheckSearchNumber(edSabreNum->text());
        ScsCheckSearchNumber(edNum->text());
    }
    TFormSale1::LoadList();
}

// Opening the window runs no search. Once the filter is used, each load builds the conditions anew
// from the current fields; if all are blank, the condition is 0=0.
void TFormSaleFilter::CreateListByFilter()
{
    if (!m_filterUsed) {
        SetList(emptySaleList(GetSession()));
        return;
    }
    TScsSaleConditions conditions;
    conditions.AddSearchValues(edDatBeg, edDatEnd, edNum->text(), edSabreNum->text(), m_kassirId);
    SetList(conditions.Open(GetSession(), GetPDClass()));
}

void TFormSaleFilter::btShowClick()
{
    // the numbers are refused before any query
    ScsCheckSearchNumber(edSabreNum->text());
    ScsCheckSearchNumber(edNum->text());
    // Needed before the refresh: if the user presses the button without touching a field, the list
    // would otherwise still be the empty one. The checks above come first, so a bad number leaves
    // the flag and the rows untouched.
    markUsed();
    RefreshExecute(true);
    Action(QStringLiteral("aForm"))->setEnabled(true);
}

void TFormSaleFilter::ChooseKassir()
{
    if (ScsChooseKassir(GetSession(), m_kassirId, edKassir))
        markUsed();
}

// Clears the id with the name; a null id adds no mol_id condition, so the search covers all
// cashiers again.
void TFormSaleFilter::ClearKassir()
{
    m_kassirId = TObjectID();
    edKassir->setText(QString());
    markUsed();
}

bool TFormSaleFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (edKassir && watched == edKassir->lineEdit() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The typed text is compared as well as the key code, because the key that gives "."
        // depends on the keyboard layout. Returning true below keeps the key press from the edit.
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Period || key->text() == QLatin1String(".")) {
            RunGuarded([this] { ClearKassir(); });
            return true;
        }
    }
    return TFormSale1::eventFilter(watched, event);
}

// Opens the ticket only while the action is enabled, so a double click before the first search
// does nothing.
void TFormSaleFilter::DBGridDblClick()
{
    if (QAction *view = Action(QStringLiteral("aForm")); view->isEnabled())
        view->trigger();
}

void TFormSaleFilter::FormShow()
{
    TFormSale1::FormShow();
    // TFormSale1::FormShow has just made the form read-only, so the search panel is switched on
    // again afterwards; in the reverse order its fields could end up locked.
    for (QWidget *w : pnFilter->findChildren<QWidget *>())
        w->setEnabled(true);
    pnFilter->setEnabled(true);
    // Enabling a widget does not lift its read-only flag, so this is done separately. The
    // cashier's line is left out on purpose of its id: it changes only through the chooser or by
    // clearing.
    for (QLineEdit *edit : {edNum, edSabreNum})
        edit->setReadOnly(false);
    for (QDateEdit *edit : {edDatBeg, edDatEnd})
        edit->setReadOnly(false);
    // A command that does not exist is skipped; one that does is both taken out of the menu and
    // hidden.
    for (const char *name : {"pmRunWire", "pmDeleteWire", "pmShowWire"})
        if (QAction *item = Commands()->Item(QLatin1String(name))) {
            pmMainMenu()->removeAction(item);
            item->setVisible(false);
        }
    if (QAction *copy = MenuItem(QStringLiteral("miCopy"))) {
        pmMainMenu()->removeAction(copy);
        copy->setVisible(false);
    }
}

// --- "Поиск билета" -------------------------------------------------------------------------------

TFormSaleFilter2::TFormSaleFilter2(QWidget *owner, const QString &keySuffix)
    : TFormSaleFilter(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Поиск билета"));
    // The earlier handler must be saved before it is replaced. In the reverse order m_baseEdit
    // would hold EditGuarded, which would then call itself without end.
    m_baseEdit = ActionHandler(QStringLiteral("aEdit"));
    SetActionHandler(QStringLiteral("aEdit"), [this] { EditGuarded(); });
}

std::unique_ptr<TProcOperationsDoc> TFormSaleFilter2::GetOperationsClass()
{
    return std::make_unique<TProcOperationsDocSaleFilter>(this);
}

// Opens the edit only for an accountant or an administrator of the tree node; others, and an empty
// list, get no reaction. A sale whose cashier's report is posted is refused with an error, while
// one without a report, or whose report does not load, goes on to the saved handler.
void TFormSaleFilter2::EditGuarded()
{
    if (!IsAccountant() && !IsTreeAdmin(TreeNode()))
        return;
    if (RowCount() == 0)
        return;
    const TObjectID saleId = CurrentFieldValue(QStringLiteral("ID")).value<TObjectID>();
    std::unique_ptr<TpdSale> sale(new TpdSale(GetSession()));
    sale->Load(saleId);
    if (!sale->ReportKassirID().isNull()) {
        std::unique_ptr<TpdScsReportKassir> report(new TpdScsReportKassir(GetSession()));
        report->Load(sale->ReportKassirID());
        if (report->HasID() && report->Status() == FlowStatus::Posted)
            throw EFWError(QStringLiteral("По отчету сформированы проводки"));
    }
    if (m_baseEdit)
        m_baseEdit();
}

// Calls the TFormFlowDoc2 version directly, because the one in TFormSale1 would turn every request
// into read-only.
void TFormSaleFilter2::ApplyGridReadOnly(bool on)
{
    TFormFlowDoc2::ApplyGridReadOnly(on);
}

void TFormSaleFilter2::FormShow()
{
    TFormSaleFilter::FormShow();
    // the whole window is editable: its tickets change through their dialogs and the delete
    SetReadOnly(false);
    // Comes after the form was made editable and locks the cells again, so values cannot be typed
    // straight into the grid.
    DBGrid()->setReadOnly(true);
    UpdateActions();
}

TProcOperationsDocSaleFilter::TProcOperationsDocSaleFilter(TFormBaseDBGrid *form)
    : TProcOperationsDocDBGrid(form)
{
}

// Stricter than EditGuarded: editing is refused only for a Posted report, deletion for any status
// other than InWork.
bool TProcOperationsDocSaleFilter::CanDelete()
{
    if (!TProcOperationsDocDBGrid::CanDelete())
        return false;
    // A document that is not a sale, or a sale outside any cashier's report, has no report to
    // protect, so the base answer stands.
    auto *sale = qobject_cast<TpdSale *>(Doc());
    if (!sale || sale->ReportKassirID().isNull())
        return true;
    std::unique_ptr<TpdScsReportKassir> report(new TpdScsReportKassir(sale->GetSession()));
    report->Load(sale->ReportKassirID());
    // A report that cannot be loaded counts as closed and blocks the deletion.
    if (!report->HasID() || report->Status() != FlowStatus::InWork) {
        ScsListWarning(QStringLiteral("Отчет кассира закрыт, удаление невозможно."));
        return false;
    }
    // One payment of type "CA" is enough for the reminder, so the loop stops at the first and the
    // user is told once. The reminder does not prevent the deletion.
    TpdPayList *pays = sale->GetPayList();
    for (int i = 0; i < pays->Count(); ++i)
        if (payShortName(static_cast<TpdPay *>(pays->Item(i))) == QLatin1String("CA")) {
            ScsListWarning(QStringLiteral("Не забудьте пересчитать остатки по кассе."));
            break;
        }
    return true;
}

// --- "Билеты Сирена" ------------------------------------------------------------------------------

TFormScsSaleSirena::TFormScsSaleSirena(QWidget *owner, const QString &keySuffix)
    : TFormFlowDoc2(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Билеты Сирена"));
    AddFinReportColumns(DBGrid(), {
                                      {"AkCode", "А/К", GridColumnKind::Text, 45},
                                      {"CoupSer", "Серия", GridColumnKind::Text, 50},
                                      {"CoupNum", "Номер", GridColumnKind::Text, 100},
                                      {"SaleDat", "Дата продажи", GridColumnKind::Date, 90},
                                      {"Kass", "Касса", GridColumnKind::Text, 90},
                                      {"AvsCode", "Агентство", GridColumnKind::Text, 90},
                                      {"Reis", "Рейс", GridColumnKind::Number, 60},
                                      {"FlDate", "Дата вылета", GridColumnKind::Date, 90},
                                      {"Porti", "Откуда", GridColumnKind::Text, 50},
                                      {"Porto", "Куда", GridColumnKind::Text, 50},
                                      {"Klass", "Класс", GridColumnKind::Text, 50},
                                      {"Tar", "Тариф", GridColumnKind::Number, 90},
                                      {"CurrCode", "Вал.", GridColumnKind::Text, 45},
                                      {"SumOrg", "Сумма", GridColumnKind::Number, 90},
                                  });
    // This form derives from TFormFlowDoc2, so formatSaleColumns never runs for it and its two
    // amount columns get the sum format here.
    for (const char *name : {"Tar", "SumOrg"})
        ScsShowAsSum(DBGrid(), name);
}

// --- registration ----------------------------------------------------------------------------------

namespace {

// Both registration and removal walk this table, so a new list window needs a single entry here.
const QMetaObject *const ListForms[] = {&TFormSale1::staticMetaObject, &TFormSaleFilter::staticMetaObject,
                                        &TFormSaleFilter2::staticMetaObject, &TFormScsSaleSirena::staticMetaObject};

} // namespace

void RegisterScsSaleListForms()
{
    // Each class is looked up on its own, so a repeated call registers only those still missing.
    for (const QMetaObject *cls : ListForms)
        if (!LookupFormClass(QLatin1String(cls->className())))
            RegisterFormClass(cls, QString());
}

void UnregisterScsSaleListForms()
{
    for (const QMetaObject *cls : ListForms)
        UnregisterFormClass(cls);
}
