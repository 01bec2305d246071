// The rate windows: rate types, task rate types, daily rates, rates of a currency, day dialog.
#include "sprstd_kurs_forms.h"

#include "sprstd_kurs_import_forms.h"

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_kurs.h>
#include <refbooks/sprstd_object_settings.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_operations_dlg.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_tree.h>

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QtGlobal>

#include <utility>

using namespace zelmar::operations;

namespace {

// Book numbers for chooseId, which passes them on to SelectFromNsi.
constexpr int CurrencyBook = 6009;
constexpr int KursTypeBook = 6065;
// The date of the daily rates when the user has no work date: far ahead, so the latest rates.
constexpr double FarFuture = 700000;

// A function-local static avoids any dependence on initialisation order, and the reference lets
// SetKursReplaceAsker exchange the content.
TKursReplaceAsker &replaceAsker()
{
    static TKursReplaceAsker asker;
    return asker;
}

// An installed asker answers in place of the message box. In the box only Yes agrees; closing it
// counts as a refusal.
bool askReplace(QWidget *parent, const QString &message)
{
    if (replaceAsker())
        return replaceAsker()(parent, message);
    return QMessageBox::question(parent, QStringLiteral("Сообщение"), message, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

// The id a chooser answered (an id value or its text).
TObjectID chosenId(const QVariant &value)
{
    // A list answer stands for its first element. An empty list falls through to the value itself,
    // which has no text and reaches StrToID as an empty string.
    const QVariant first = value.userType() == QMetaType::QVariantList && !value.toList().isEmpty()
        ? value.toList().first()
        : value;
    // A value that already holds a TObjectID is taken as it is; other types are converted through
    // their text, so 15 and "15" give the same id.
    if (first.userType() == qMetaTypeId<TObjectID>())
        return first.value<TObjectID>();
    return StrToID(first.toString());
}

// The id works both ways: it goes to the chooser as the present value and is overwritten only
// after a choice. On false it is unchanged, so callers can return without restoring anything.
bool chooseId(int book, TObjectID &id, const QVariant &listParam = QVariant(), int listType = -100)
{
    QVariant value = IdValue(id);
    if (!SelectFromNsi(QStringLiteral("ID"), value, book, QString(), QString(), nullptr, false, QString(), false,
                       false, listParam, listType))
        return false;
    id = chosenId(value);
    return true;
}

// Follows the rules of ListColumn in the shared helpers, with a display format added.
void addColumn(TbrxDBGrid *grid, const QString &field, const QString &caption, GridColumnKind kind, int width,
               bool readOnly = false, bool visible = true, const QString &format = QString())
{
    GridColumn column;
    column.name = field;
    column.fieldName = field;
    column.caption = caption;
    column.editor.kind = kind;
    column.width = width;
    column.readOnly = readOnly;
    column.visible = visible;
    column.displayFormat = format;
    if (kind == GridColumnKind::Button)
        column.editor.textReadOnly = true;
    grid->addColumn(column);
}

// Chooses a reference of the current row from the book and writes it into the row.
template <typename Row>
void chooseForCurrentRow(TFormBaseDBGrid *form, int book, TObjectID (Row::*get)(), void (Row::*set)(TObjectID))
{
    // The getter and setter come in as member pointers, so the same steps serve rate types, task
    // rate types and rates.
    TPDListDataset *ds = form->Dataset();
    auto *row = qobject_cast<Row *>(ds->GetCurrentObject());
    // A read-only list stops here, before the chooser opens, because the setter below would write
    // to the row object without asking the grid.
    if (!row || form->ListReadOnly())
        return;
    TObjectID id = (row->*get)();
    if (!chooseId(book, id))
        return;
    // The row has to be in the edit state before its object changes, and a row already being
    // edited or inserted keeps its state.
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    (row->*set)(id);
    // The setter bypassed the dataset, so the change is announced for the grid to redraw the row.
    ds->RowChanged(ds->CurrentRow());
}

// The rate columns of the daily and per-currency lists.
void addRateColumns(TbrxDBGrid *grid, bool editable)
{
    addColumn(grid, QStringLiteral("CurrencyKod"), QStringLiteral("Код"), GridColumnKind::Text, 50, true);
    addColumn(grid, QStringLiteral("CurrencyName"), QStringLiteral("Название"), GridColumnKind::Text, 160, true);
    addColumn(grid, QStringLiteral("Dat"), QStringLiteral("Дата"), GridColumnKind::Date, 90, !editable);
    addColumn(grid, QStringLiteral("Koef"), QStringLiteral("Коэф."), GridColumnKind::Number, 50, !editable);
    addColumn(grid, QStringLiteral("Kurs"), QStringLiteral("Курс в НДЕ"), GridColumnKind::Currency, 90, !editable,
              true, QStringLiteral(",0.##"));
    // The dotted field reaches into the referenced rate type. It exists in the dataset only after
    // LoadList of the window has called ExtendDefaultFields.
    addColumn(grid, QStringLiteral("KursType.Name"), QStringLiteral("Тип"),
              editable ? GridColumnKind::Button : GridColumnKind::Text, 120, !editable);
    addColumn(grid, QStringLiteral("Owner"), QStringLiteral("Владелец"), GridColumnKind::Text, 80, true, false);
    addColumn(grid, QStringLiteral("CurrencyID"), QStringLiteral("Идентификатор валюты"), GridColumnKind::Number, 80,
              true, false);
    addColumn(grid, QStringLiteral("ChangeTime"), QStringLiteral("Время модификации"), GridColumnKind::DateTime, 120,
              true, false);
}

// The list built again from the database (the rows another window stored included).
void rebuildList(TFormBaseDBGrid *form)
{
    // The caches go first, otherwise the reload could be served from objects read earlier.
    form->GetSession()->ClearCaches();
    form->LoadList();
}

} // namespace

// Gives back the previous asker for restoring later; an empty one returns to the message box.
TKursReplaceAsker SetKursReplaceAsker(TKursReplaceAsker asker)
{
    return std::exchange(replaceAsker(), std::move(asker));
}

// --- rate types ------------------------------------------------------------------------------

TFormKursType::TFormKursType(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Типы курсов"));
    TbrxDBGrid *grid = DBGrid();
    addColumn(grid, QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 200);
    addColumn(grid, QStringLiteral("Currency.Kod"), QStringLiteral("Валюта"), GridColumnKind::Button, 80);
    addColumn(grid, QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Number, 60);
    // The grid has a single button column, so the column index is not tested. A second one would
    // need a test here.
    connect(grid, &DataGrid::buttonClicked, this, [this](int, int, int) { RunGuarded([this] { ChooseCurrency(); }); });
}

void TFormKursType::LoadList()
{
    TFormBaseDBGrid::LoadList();
    // The base class fills the dataset first, then the field of the referenced currency is added
    // to its default ones.
    Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("Currency.Kod")});
}

void TFormKursType::ChooseCurrency()
{
    chooseForCurrentRow(this, CurrencyBook, &TpdKursType::CurrencyId, &TpdKursType::SetCurrencyId);
}

// --- rate types of tasks ---------------------------------------------------------------------

TFormCourseTypeTask::TFormCourseTypeTask(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Настройка курсов"));
    TbrxDBGrid *grid = DBGrid();
    addColumn(grid, QStringLiteral("Task"), QStringLiteral("Задача"), GridColumnKind::Text, 200);
    // Built by hand because addColumn has no argument for the items of a pick list.
    GridColumn oper;
    oper.name = QStringLiteral("TypeOper.Name");
    oper.fieldName = oper.name;
    oper.caption = QStringLiteral("Тип операции");
    oper.editor.kind = GridColumnKind::PickList;
    oper.editor.items = {QStringLiteral("продажа (>)"), QStringLiteral("покупка (<)"), QStringLiteral("обмен")};
    oper.width = 120;
    grid->addColumn(oper);
    addColumn(grid, QStringLiteral("KursType.Name"), QStringLiteral("Тип курса"), GridColumnKind::Button, 160);
    addColumn(grid, QStringLiteral("ID"), QStringLiteral("ИД"), GridColumnKind::Number, 80, true, false);
    addColumn(grid, QStringLiteral("Owner"), QStringLiteral("Владелец"), GridColumnKind::Text, 80, true, false);
    addColumn(grid, QStringLiteral("ChangeTime"), QStringLiteral("Время модификации"), GridColumnKind::DateTime, 120,
              true, false);
    connect(grid, &DataGrid::buttonClicked, this, [this](int, int, int) { RunGuarded([this] { ChooseKursType(); }); });
}

void TFormCourseTypeTask::LoadList()
{
    TFormBaseDBGrid::LoadList();
    // KursType.Name stands in the first list only: its text follows from the id that
    // ChooseKursType writes. TypeOper.Name, picked in the grid itself, stands in both.
    Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("TypeOper.Name"), QStringLiteral("KursType.Name")},
                                   {QStringLiteral("TypeOper.Name")});
}

void TFormCourseTypeTask::ChooseKursType()
{
    chooseForCurrentRow(this, KursTypeBook, &TpdCourseTypeTask::KursTypeId, &TpdCourseTypeTask::SetKursTypeId);
}

// --- daily rates -----------------------------------------------------------------------------

TFormCurrencyKurs::TFormCurrencyKurs(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Курсы валют"));
    // The rates are only shown here. They are entered through the day dialog, the window of one
    // currency or the import.
    addRateColumns(DBGrid(), false);
    SetActionHandler(QStringLiteral("aInsert"), [this] { AddDayRates(); });
    SetActionHandler(QStringLiteral("aEdit"), {});
    SetActionHandler(QStringLiteral("aRefresh"), [this] { rebuildList(this); });
    // The inherited handler is fetched before it is replaced and kept by value in the new one.
    // Fetched inside the lambda it would be the lambda itself, and the call would never end.
    const auto inheritedDelete = ActionHandler(QStringLiteral("aDelete"));
    SetActionHandler(QStringLiteral("aDelete"), [this, inheritedDelete] {
        if (inheritedDelete)
            inheritedDelete();
        // The list is rebuilt whether or not a row went, since the inherited handler's outcome is
        // not known here.
        rebuildList(this);
    });
    aCurrencyRates = new QAction(QStringLiteral("Курсы по валюте"), this);
    aCurrencyRates->setObjectName(QStringLiteral("aCurrencyRates"));
    aImport = new QAction(QStringLiteral("Импорт курсов"), this);
    aImport->setObjectName(QStringLiteral("aImport"));
    pmMainMenu()->addSeparator();
    pmMainMenu()->addAction(aCurrencyRates);
    pmMainMenu()->addAction(aImport);
    connect(aCurrencyRates, &QAction::triggered, this, [this] { RunGuarded([this] { ShowCurrencyRates(); }); });
    connect(aImport, &QAction::triggered, this, [this] { RunGuarded([this] { ImportRates(); }); });
}

// The name of the tree node takes over the title. Without a node, or with an unnamed one, the
// title from the constructor remains.
void TFormCurrencyKurs::InitMDI(TpdTree *node)
{
    TFormBaseEQGrid::InitMDI(node);
    if (node && !node->Name().isEmpty())
        setWindowTitle(node->Name());
}

void TFormCurrencyKurs::LoadList()
{
    TFormBaseEQGrid::LoadList();
    Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("KursType.Name")});
}

// Both ways of creating the list lead to the rates for one date, so neither ListType nor a filter
// changes what this window shows.
void TFormCurrencyKurs::CreateListByFilter()
{
    CreateListByType();
}

void TFormCurrencyKurs::CreateListByType()
{
    TDMSession *session = GetSession();
    TDateTime date = GetDateWork(session);
    // A work date of zero or less means that none is set. The far date then takes its place, so
    // the query still gets a valid upper date.
    if (date.value <= 0)
        date = TDateTime(FarFuture);
    TPDList *list = TpdCurrencyKursList::CreateForDate(session, date);
    // Sorted before SetList, so the dataset receives the rows in their final order.
    list->Sort(QStringLiteral("CurrencyID"), false);
    SetList(list);
}

// Runs the day dialog inside one transaction: OK commits all that it stored, any other result
// rolls all of it back.
void TFormCurrencyKurs::AddDayRates()
{
    if (!CheckInsertRight())
        return;
    TDMSession *session = GetSession();
    // A local object is enough, because params points to it only during the modal call below.
    TpdCurrencyKurs rate(session);
    // Read once, so the start and the end of the transaction always follow the same answer.
    const bool transactions = UseTransactions();
    if (transactions)
        session->BeforeExecute();
    TParamsKurs params(&rate, TParamsEdit::mdInsert, session);
    params.TreeNode = TreeNode();
    const int result = TFormBaseDB::ExecuteParams(&TFormCurrencyKursDayAdd::staticMetaObject, &params);
    if (transactions) {
        // The dialog has its own transactions switched off, so its replaced and new rates stand or
        // fall together here.
        if (result == mrOk)
            session->Commit();
        else
            session->Rollback();
    }
    if (result == mrOk)
        rebuildList(this);
}

void TFormCurrencyKurs::ShowCurrencyRates()
{
    auto *rate = qobject_cast<TpdCurrencyKurs *>(Dataset()->GetCurrentObject());
    if (!rate)
        return;
    // Row number and parameter are taken before the rebuild, which replaces the objects of the
    // list.
    const int row = Dataset()->CurrentRow();
    TObjectID id = rate->GetID();
    // The order matters: TFormCurrencyDetails reads the first element as the currency and the
    // second as the rate type number.
    const QVariant param = QVariantList{IdValue(rate->CurrencyID()), rate->KursTypeKod()};
    // The chosen id itself is not used. A confirmed window means that rates may have changed, so
    // the list is rebuilt; a cancelled one leaves it alone.
    if (chooseId(6010, id, param, 1)) {
        rebuildList(this);
        // The list may have become shorter. Row 9 is restored while at least ten rows remain,
        // otherwise the position after the reload is kept.
        if (row >= 0 && row < RowCount())
            Dataset()->SetCurrentRow(row);
    }
}

void TFormCurrencyKurs::ImportRates()
{
    TFormKursImport::ShowModalOn(GetSession(), this);
    // Rebuilds after the import window closes, whatever it did.
    rebuildList(this);
}

// --- rates of one currency -------------------------------------------------------------------

TFormCurrencyDetails::TFormCurrencyDetails(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Курсы валют"));
    addRateColumns(DBGrid(), true);
    SetActionHandler(QStringLiteral("aInsert"), [this] { InsertRate(); });
    // Taken before the replacement for the same reason as in the daily rates: the new handler must
    // call the old one and not itself.
    const auto inheritedDelete = ActionHandler(QStringLiteral("aDelete"));
    SetActionHandler(QStringLiteral("aDelete"), [this, inheritedDelete] {
        if (inheritedDelete)
            inheritedDelete();
        rebuildList(this);
    });
    connect(DBGrid(), &DataGrid::buttonClicked, this, [this](int, int, int) { RunGuarded([this] { ChooseKursType(); }); });
    // Each post passes this check, also the one that InsertRate makes. A rate that is not unique
    // brings a warning, and the post is then called off, so the duplicate does not reach the
    // database.
    connect(Dataset(), &TPDListDataset::beforePost, this, [this] {
        auto *rate = qobject_cast<TpdCurrencyKurs *>(Dataset()->GetCurrentObject());
        if (rate && !rate->IsUnique()) {
            ShowKursMessage(this, QMessageBox::Warning, QStringLiteral("На эту дату найден курс"));
            Dataset()->AbortOperation();
        }
    });
}

// A parameter that is no list, or an empty one, gives the null id.
TObjectID TFormCurrencyDetails::paramCurrency() const
{
    const QVariantList param = GetListParam().toList();
    return param.isEmpty() ? TObjectID() : chosenId(param.first());
}

// A list with fewer than two elements gives 0. From {15, 2} the currency is 15 and the number 2;
// from {15} the number is 0.
int TFormCurrencyDetails::paramKursKod() const
{
    const QVariantList param = GetListParam().toList();
    return param.size() < 2 ? 0 : param.at(1).toInt();
}

void TFormCurrencyDetails::LoadList()
{
    TFormBaseEQGrid::LoadList();
    Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("KursType.Name")});
}

void TFormCurrencyDetails::CreateListByFilter()
{
    TFormBaseEQGrid::CreateListByFilter();
    // Only list type 1 comes with the currency and rate type that a new rate is filled from, so
    // lists built in other ways are for viewing.
    SetListReadOnly(true);
}

void TFormCurrencyDetails::CreateListByType()
{
    if (ListType != 1) {
        TFormBaseEQGrid::CreateListByType();
        SetListReadOnly(true);
        return;
    }
    TDMSession *session = GetSession();
    // Limited to the working period of the session, so a rate stored outside it does not appear in
    // this list.
    SetList(TpdCurrencyKursList::CreateByPeriod(session, paramKursKod(), GetDateWPeriodBegin(session),
                                                GetDateWPeriodEnd(session), paramCurrency()));
}

void TFormCurrencyDetails::GetFilterStr(QString &text)
{
    // Replaces the whole text and does not call the base class, so whatever the caller had in it
    // is dropped.
    text = GetParamsFilter();
}

// Works out the date for a new rate in two steps: the rate type number is resolved to an id, then
// the currency is asked for its next date under that type.
TDateTime TFormCurrencyDetails::ProposedDate() const
{
    TDMSession *session = GetSession();
    // the rate type id of the number: that of the currency, else that of every currency
    TpdCurrencyKurs probe(session);
    // The probe is never saved; it only carries the currency and the number into ResolveKursType,
    // so both must be set before that call.
    probe.SetCurrencyID(paramCurrency());
    probe.SetKursTypeKod(paramKursKod());
    probe.ResolveKursType();
    std::unique_ptr<TPDObject> currency(
        TPDObject::CreateById(&TpdCurrency::staticMetaObject, session, paramCurrency()));
    return static_cast<TpdCurrency *>(currency.get())->GetNextKursDate(probe.KursTypeID());
}

void TFormCurrencyDetails::InsertRate()
{
    // A new rate needs list type 1, an editable list and the right to insert; if one is lacking,
    // nothing happens.
    if (ListType != 1 || ListReadOnly() || !CheckInsertRight())
        return;
    TPDListDataset *ds = Dataset();
    if (!ds->Active())
        return;
    TDMSession *session = GetSession();
    // Loaded before the append, so a failure here leaves no half-filled row in the list.
    std::unique_ptr<TPDObject> currency(
        TPDObject::CreateById(&TpdCurrency::staticMetaObject, session, paramCurrency()));
    ds->Append();
    auto *rate = qobject_cast<TpdCurrencyKurs *>(ds->GetCurrentObject());
    if (!rate)
        return;
    FocusFirstEditableColumn();
    // The setters write to the object and not through the dataset, which is why RowChanged has to
    // follow before the post.
    rate->SetKursTypeKod(paramKursKod());
    rate->SetCurrencyID(paramCurrency());
    rate->SetDat(ProposedDate());
    rate->SetKoef(static_cast<TpdCurrency *>(currency.get())->Koef());
    // The null test comes first, since two null ids could compare equal when no base currency is
    // set. The base currency measured against itself gives 1.
    if (!paramCurrency().isNull() && paramCurrency() == GetBaseCurrencyID(session))
        rate->SetKursBase(1);
    ds->RowChanged(ds->CurrentRow());
    // The post stores the row with its proposed values and runs the uniqueness check. Edit then
    // reopens it, so the user can go on to type the rate.
    ds->Post();
    ds->Edit();
}

void TFormCurrencyDetails::ChooseKursType()
{
    chooseForCurrentRow(this, KursTypeBook, &TpdCurrencyKurs::KursTypeID, &TpdCurrencyKurs::SetKursTypeID);
}

// --- the daily-rates dialog ------------------------------------------------------------------

TFormCurrencyKursDayAdd::TFormCurrencyKursDayAdd(QWidget *owner, const QString &keySuffix)
    : TFormBaseGridDetails(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Ежедневные курсы валют"));
    setProperty("HelpContext", 100003);
    auto *head = new QWidget(this);
    auto *row = new QHBoxLayout(head);
    row->addWidget(new QLabel(QStringLiteral("Курсы валют на"), head));
    edDate = MakeKursDateEdit(head, "edDate");
    row->addWidget(edDate);
    row->addWidget(new QLabel(QStringLiteral("Тип курса"), head));
    edKursType = new QLineEdit(head);
    edKursType->setObjectName(QStringLiteral("edKursType"));
    // The text cannot be typed, so it changes only through setKursType and stays in step with
    // m_kursTypeId.
    edKursType->setReadOnly(true);
    row->addWidget(edKursType);
    btKursType = new QPushButton(QStringLiteral("..."), head);
    btKursType->setObjectName(QStringLiteral("btKursType"));
    row->addWidget(btKursType);
    row->addStretch(1);
    // In a box layout the head goes in front of the grid. With another layout or none it merely
    // becomes a child of the client area.
    if (auto *layout = qobject_cast<QBoxLayout *>(ClientArea()->layout()))
        layout->insertWidget(0, head);
    else
        head->setParent(ClientArea());
    TbrxDBGrid *grid = DBGrid();
    addColumn(grid, QStringLiteral("CurrencyKod"), QStringLiteral("Код"), GridColumnKind::Text, 60, true);
    addColumn(grid, QStringLiteral("CurrencyName"), QStringLiteral("Наименование"), GridColumnKind::Text, 200, true);
    addColumn(grid, QStringLiteral("Kurs"), QStringLiteral("Курс в НДЕ"), GridColumnKind::Currency, 100);
    addColumn(grid, QStringLiteral("Koef"), QStringLiteral("Коэф."), GridColumnKind::Number, 50, true, false);
    addColumn(grid, QStringLiteral("KursBase"), QStringLiteral("Курс к базовой"), GridColumnKind::Currency, 90, true,
              false);
    addColumn(grid, QStringLiteral("CurrencyKursNDEonItem"), QStringLiteral("Курс в НДЕ на 1 ед."),
              GridColumnKind::Currency, 90, true, false);
    // the template rows are stored by OK, never row by row
    Dataset()->SetSaveOnPost(false);
    // The transaction belongs to the opener, AddDayRates, which commits or rolls back after the
    // dialog closes.
    SetUseTransactions(false);
    // The rows are a fixed template with one per currency of the model, so adding, copying and
    // deleting are taken away.
    SetActionHandler(QStringLiteral("aInsert"), {});
    SetActionHandler(QStringLiteral("aCopy"), {});
    SetActionHandler(QStringLiteral("aDelete"), {});
    connect(btKursType, &QPushButton::clicked, this, [this] { RunGuarded([this] { ChooseKursType(); }); });
    connect(Dataset(), &TPDListDataset::afterPost, this, [this] { MarkModified(); });
    connect(edDate, &QDateEdit::dateChanged, this, [this] { MarkModified(); });
}

TFormCurrencyKursDayAdd::~TFormCurrencyKursDayAdd()
{
    // The members of this class are destroyed before the base class. Without this step the base
    // would still refer to the list in m_template after it is gone.
    SetDetailList(nullptr);
}

void TFormCurrencyKursDayAdd::LoadDetails()
{
    TFormBaseGridDetails::LoadDetails();
    TDMSession *session = GetSession();
    {
        // Setting the date in code would emit dateChanged and star the title through MarkModified.
        // Resetting m_marked at the end does not take the star away, so the signal is held back.
        const QSignalBlocker blocker(edDate);
        SetKursDate(edDate, GetDateWork(session));
    }
    std::unique_ptr<TPDList> types(
        TPDList::CreateAll(session, &TpdKursType::staticMetaObject, &TpdKursTypeList::staticMetaObject));
    // A single rate type is taken without asking. With none or several, the session's default type
    // is used: three types lead to the default, one type to itself.
    const TObjectID kursTypeId =
        types->Count() == 1 ? types->Item(0)->GetID() : GetDefaultKursType(session)->GetID();
    // The template lives in memory only: ApplyChanges reads it and writes separate objects.
    m_template = std::make_unique<TpdCurrencyKursList>(session);
    m_template->SetPDClass(&TpdCurrencyKurs::staticMetaObject);
    std::unique_ptr<TpdCurrencyList> model(TpdCurrencyList::CreateModel(session));
    for (int i = 0; i < model->Count(); ++i) {
        TpdCurrency *currency = model->GetItem(i);
        // The cast holds because SetPDClass above told the list which class AddNew makes.
        auto *rate = static_cast<TpdCurrencyKurs *>(m_template->AddNew());
        rate->SetCurrencyID(currency->GetID());
        rate->SetKoef(currency->Koef());
        // The rows have no stored id yet, so the position serves as their key: 0, 1, 2 and so on.
        rate->SetTempKey(i);
        rate->SetModified(false);
    }
    // Called after the rows are made, because it writes the type into each of them.
    setKursType(kursTypeId);
    // The list is only lent to the base class; m_template keeps the ownership, which is why the
    // destructor takes it back.
    SetDetailList(m_template.get());
    m_marked = false;
}

void TFormCurrencyKursDayAdd::setKursType(TObjectID id)
{
    m_kursTypeId = id;
    std::unique_ptr<TPDObject> type(TPDObject::CreateById(&TpdKursType::staticMetaObject, GetSession(), id));
    edKursType->setText(id.isNull() ? QString() : static_cast<TpdKursType *>(type.get())->Name());
    // Without a template there are no rows to update, and only the id and the text change.
    if (!m_template)
        return;
    for (int i = 0; i < m_template->Count(); ++i) {
        auto *rate = static_cast<TpdCurrencyKurs *>(m_template->Item(i));
        // A null id empties the text of the head but leaves the types already in the rows.
        if (!id.isNull())
            rate->SetKursTypeID(id);
    }
}

void TFormCurrencyKursDayAdd::ChooseKursType()
{
    // The chooser works on a copy, so a cancelled choice leaves the current type as it was.
    TObjectID id = m_kursTypeId;
    if (!chooseId(KursTypeBook, id))
        return;
    setKursType(id);
    MarkModified();
}

void TFormCurrencyKursDayAdd::MarkModified()
{
    // Guards the title: without it each change would put one more star in front.
    if (m_marked)
        return;
    m_marked = true;
    setWindowTitle(QStringLiteral("*") + windowTitle());
}

bool TFormCurrencyKursDayAdd::IsModified()
{
    // In insert mode the dialog counts as modified even when nothing was typed.
    return m_marked || GetEditMode() == TParamsEdit::mdInsert || TFormBaseGridDetails::IsModified();
}

bool TFormCurrencyKursDayAdd::Validate()
{
    if (KursDateOf(edDate).value <= 0) {
        ShowKursMessage(this, QMessageBox::Critical, QStringLiteral("Не введена дата!"), QStringLiteral("Error"));
        return false;
    }
    return TFormBaseGridDetails::Validate();
}

bool TFormCurrencyKursDayAdd::ApplyChanges()
{
    // A cell still open in the grid is posted first, otherwise its value would be missing from the
    // template read below.
    if (IsEditing())
        Dataset()->Post();
    TDMSession *session = GetSession();
    const TDateTime date = KursDateOf(edDate);
    // Collects only the rates that have no stored counterpart; replacements are saved at once on
    // the stored objects.
    TpdCurrencyKursList kept(session);
    kept.SetPDClass(&TpdCurrencyKurs::staticMetaObject);
    for (int i = 0; i < m_template->Count(); ++i) {
        auto *row = static_cast<TpdCurrencyKurs *>(m_template->Item(i));
        row->SetDat(date);
        // The lookup uses the date from the head together with the currency and rate type of the
        // row, so a stored rate of another type on that day is not a match.
        std::unique_ptr<TpdCurrencyKursList> stored(
            TpdCurrencyKursList::CreateByTypeOnDate(session, date, row->CurrencyID(), row->KursTypeID()));
        if (stored->Count() > 0) {
            if (askReplace(this, QStringLiteral("По валюте ") + row->CurrencyName() + QStringLiteral("\n")
                                     + QStringLiteral(" найден курс на указанную дату. Заменить?"))) {
                // Rate, coefficient and base rate are carried over into the stored object, which
                // keeps its id, date and type.
                TpdCurrencyKurs *target = stored->GetItem(0);
                target->SetKurs(row->Kurs());
                target->SetKoef(row->Koef());
                target->SetKursBase(row->KursBase());
                target->Save();
            }
            // Skips the creation after a refusal too, so a day never gets a second rate beside the
            // stored one from here.
            continue;
        }
        // Currencies without an entered rate are left out: of the new rates 1.5, 0 and 70 two are
        // stored.
        if (row->CurrencyID().isNull() || row->Kurs() == 0)
            continue;
        auto *made = static_cast<TpdCurrencyKurs *>(kept.AddNew());
        made->SetDat(date);
        made->SetCurrencyID(row->CurrencyID());
        made->SetKursTypeKod(row->KursTypeKod());
        made->SetKursTypeID(row->KursTypeID());
        made->SetKurs(row->Kurs());
        made->SetKoef(row->Koef());
        made->SetKursBase(row->KursBase());
    }
    // The new rates are saved together after the loop. If this fails, the replacements already
    // made are undone by the opener's rollback, provided it uses transactions.
    kept.SaveAll();
    return TFormBaseGridDetails::ApplyChanges();
}
