// The finance desk's reference books.
#include "fin_book_forms.h"

#include "fin_desk_books.h"
#include "fin_list_checks.h"

#include <finance/model/fin_money_control.h>
#include <finance/model/fin_next_child_kod.h>
#include <finance/model/fin_pd_analytics.h>
#include <finance/model/fin_pd_article.h>
#include <finance/model/fin_pd_balance_accounts.h>
#include <finance/model/fin_pd_balance_article.h>
#include <finance/model/fin_pd_services.h>
#include <finance/model/fin_pd_small_books.h>

#include <refbooks/sprstd_bank.h>
#include <refbooks/windows/sprstd_grid_columns.h>

#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_adapters.h>
#include <forms/lists/list_row_edit.h>
#include <forms/lists/nsi_select.h>

#include <flow/flow_operations.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query_model.h>
#include <refbooks/sprstd_org.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace {

// Gives null both for a closed dataset and for an empty one, so callers test one pointer before a
// cast or a read. They use the object without deleting it.
TPDObject *currentRow(TFormBaseDBGrid *form)
{
    TPDListDataset *ds = form->Dataset();
    return ds->Active() && !ds->IsEmpty() ? ds->GetCurrentObject() : nullptr;
}

// The chooser columns of a grid: each button column's field opens its book.
void chooseIntoColumns(TFormBaseDBGrid *form, const QList<std::pair<QString, std::pair<int, QString>>> &columns)
{
    // The handler runs long after the constructor that passed the list has ended, so it captures
    // the columns by value. Each entry reads as shown field, then book, then the field that takes
    // the chosen id: a press in "EdizName" opens the Ediz book and writes to "EdizId". A field
    // with no entry does nothing.
    ListOnButtons(form, [form, columns](const QString &field) {
        for (const auto &[shown, book] : columns)
            if (shown == field)
                ListChooseInto(form, book.first, book.second, shown);
    });
}

// Lets a list parameter be given either as one value or as a list. A plain 17 becomes a list
// holding 17, so value(0) is 17 and value(1) is an invalid variant; a list passes through
// unchanged.
QVariantList listParamArray(const QVariant &param)
{
    return param.typeId() == QMetaType::QVariantList ? param.toList() : QVariantList {param};
}

TObjectID idOf(const QVariant &value) { return VariantToObjectID(value); }

// Tells the forms' key handlers that Backspace or Delete was pressed while a cell of the given
// field is being edited. The handlers then empty the id behind that cell, since the cell itself
// only shows a name.
bool editingKey(TFormBaseDBGrid *form, QKeyEvent *event, const QString &field)
{
    if (event->key() != Qt::Key_Backspace && event->key() != Qt::Key_Delete)
        return false;
    // Outside editing the key is left to the form's ordinary handling, so Delete on a row is not
    // taken for clearing a cell.
    if (!form->IsEditing())
        return false;
    DataGrid *grid = form->DBGrid();
    const int column = grid->currentColumn();
    // The column number is tested first because a grid without a current cell reports a negative
    // one, which must not reach column().
    return column >= 0 && grid->column(column).fieldName == field;
}

} // namespace

// --- coded trees -----------------------------------------------------------------------------

TFormFinCodedTree::TFormFinCodedTree(QWidget *owner, const QString &keySuffix)
    : TFormBaseSpr(owner, keySuffix)
{
    // after the base has put the new row into its folder
    connect(Dataset(), &TPDListDataset::newRecord, this, [this] {
        // A new row gets the next free code of its folder, then whatever the derived book copies
        // from that folder. TakeFolderValues is virtual and is called when the signal fires, not
        // during construction, so the derived override is the one that runs.
        RunGuarded([this] {
            auto *row = qobject_cast<TpdObjectParented *>(currentRow(this));
            if (!row)
                return;
            const TObjectID parentId = row->GetParentId();
            // A row at the top level has no folder: its parent id may be null or a default id, and
            // both leave the code as it is.
            if (parentId.isNull() || parentId == TObjectID())
                return;
            // The folder is read as a separate object of the form's own class and is freed when
            // this handler ends, so TakeFolderValues must copy what it needs and keep no pointer
            // to it.
            std::unique_ptr<TPDObject> folder(TPDObject::CreateById(GetPDClass(), GetSession(), parentId));
            auto *parent = qobject_cast<TpdObjectParented *>(folder.get());
            // An object that came back without an id is not usable as a folder, so no code is
            // worked out from it.
            if (!parent || !parent->HasID())
                return;
            // The row names its own code field, which lets the books derived from this form keep
            // the code under different field names.
            Dataset()->SetFieldValue(row->GetKodFieldName(), FinNextChildKod(parent));
            TakeFolderValues(row, parent);
        });
    });
}

// Does nothing by default, so a coded tree takes over only the code unless it overrides this.
void TFormFinCodedTree::TakeFolderValues(TPDObject *, TPDObject *) {}

TFormFinRaboty::TFormFinRaboty(QWidget *owner, const QString &keySuffix)
    : TFormFinCodedTree(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Полученные услуги"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 80);
    AddListColumn(grid, QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 240);
    AddListColumn(grid, QStringLiteral("ShortName"), QStringLiteral("Кр. наименование"), GridColumnKind::Text, 120);
    AddListColumn(grid, QStringLiteral("EdizName"), QStringLiteral("Единица изм."), GridColumnKind::Button, 90);
    // The grid shows the unit's name, but the choice is stored as its id in EdizId.
    chooseIntoColumns(this, {{QStringLiteral("EdizName"), {fin_desk_books::Ediz, QStringLiteral("EdizId")}}});
}

TFormFinArticle::TFormFinArticle(QWidget *owner, const QString &keySuffix)
    : TFormFinCodedTree(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Финансовые статьи"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 80);
    AddListColumn(grid, QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 240);
    AddListColumn(grid, QStringLiteral("ShortName"), QStringLiteral("Кр. наименование"), GridColumnKind::Text, 120);
    GridColumn sign = ListColumn(QStringLiteral("SignStr"), QStringLiteral("Знак"), GridColumnKind::PickList, 80);
    // The blank first item lets a user take the sign off an article again.
    sign.editor.items = {QString(), QStringLiteral("доход"), QStringLiteral("расход")};
    grid->addColumn(sign);
}

// A new article starts with the sign of its folder, so an article added under an income folder is
// income without the user picking it.
void TFormFinArticle::TakeFolderValues(TPDObject *row, TPDObject *folder)
{
    // The cast needs no check because the caller created the folder with this form's own class.
    // The value goes to Sign, not to the SignStr text that the column shows.
    Dataset()->SetFieldValue(QStringLiteral("Sign"), static_cast<TpdArticle *>(folder)->Sign());
    Q_UNUSED(row);
}

// ListType picks the query and GetListParam supplies its argument. Kinds 2 to 5 are particular to
// articles; the others go to the base book.
void TFormFinArticle::CreateListByType()
{
    const QVariant param = GetListParam();
    switch (ListType) {
    case 2:
        SetList(TpdArticleList::CreateNotInBudget(GetSession()));
        return;
    case 3:
        // This kind takes its folder from the tree's current position and does not look at the
        // list parameter.
        SetList(TpdArticleList::CreateIncomeByParent(GetSession(), TreeCurrentId()));
        return;
    case 4:
        SetList(TPDList::CreateByFilter(GetSession(), {QVariant::fromValue(idOf(param))}, {QStringLiteral("ID")},
                                        &TpdArticle::staticMetaObject, &TpdArticleList::staticMetaObject));
        return;
    case 5: {
        // The parameter is a pair, name first and sign second. A lone name also works: value(1) is
        // then invalid and toInt gives 0 for the sign.
        const QVariantList p = listParamArray(param);
        // Values and names are matched by position, so both lists must change together. For the
        // pair "аренда" and 1, aName is bound to "АРЕНДА" and aSign to 1.
        SetList(TPDList::CreateBySQLFile(&TpdArticleList::staticMetaObject, GetSession(), &TpdArticle::staticMetaObject,
                                         QVariantList {p.value(0).toString().toUpper(), p.value(1).toInt()},
                                         QStringList {QStringLiteral("aName"), QStringLiteral("aSign")},
                                         QStringLiteral("CreateLikeName")));
        return;
    }
    default:
        TFormBaseSpr::CreateListByType();
    }
}

// Articles are not created from a typed word here. The user is told that nothing was found, and
// the empty id tells the caller that there is no new row.
TObjectID TFormFinArticle::CreateByName(const QString &)
{
    ShowMessage(QStringLiteral("Статья с таким словом не найдена"));
    return TObjectID();
}

// --- services --------------------------------------------------------------------------------

TFormFinUslugi::TFormFinUslugi(QWidget *owner, const QString &keySuffix)
    : TFormBaseNSI(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Оказанные услуги"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 70);
    AddListColumn(grid, QStringLiteral("LinkID"), QStringLiteral("Связь"), GridColumnKind::Number, 60, true);
    AddListColumn(grid, QStringLiteral("ChangeTime"), QStringLiteral("Изменен"), GridColumnKind::DateTime, 110, true);
    AddListColumn(grid, QStringLiteral("Owner"), QStringLiteral("Владелец"), GridColumnKind::Text, 80, true);
    AddListColumn(grid, QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 240);
    AddListColumn(grid, QStringLiteral("EdizName"), QStringLiteral("Ед. изм."), GridColumnKind::Button, 80);
    AddListColumn(grid, QStringLiteral("PercentNds"), QStringLiteral("% НДС"), GridColumnKind::Number, 60);
    chooseIntoColumns(this, {{QStringLiteral("EdizName"), {fin_desk_books::Ediz, QStringLiteral("EdizId")}}});
    // The type argument must be the row class of this book, because the check works on rows of
    // that class.
    FinCheckCodeOfChangedRows<TpdFinUslugi>(this);
}

TFormScsSpUslugi::TFormScsSpUslugi(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGridNSI(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Услуги"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 70);
    AddListColumn(grid, QStringLiteral("ConditionName"), QStringLiteral("Состояние"), GridColumnKind::Text, 80, true);
    AddListColumn(grid, QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 240);
    AddListColumn(grid, QStringLiteral("PercentNds"), QStringLiteral("НДС, %"), GridColumnKind::Number, 60);
    AddListColumn(grid, QStringLiteral("EdizName"), QStringLiteral("Ед. изм."), GridColumnKind::Button, 80);
    AddListColumn(grid, QStringLiteral("PSum"), QStringLiteral("Сумма"), GridColumnKind::Number, 80);
    AddListColumn(grid, QStringLiteral("CurrencyKod"), QStringLiteral("Вал."), GridColumnKind::Button, 60);
    AddListColumn(grid, QStringLiteral("PercentTax"), QStringLiteral("Налог, %"), GridColumnKind::Number, 60);
    // Two button columns with a book each: the unit's name is backed by EdizId and the currency's
    // code by CurrencyId.
    chooseIntoColumns(this, {{QStringLiteral("EdizName"), {fin_desk_books::Ediz, QStringLiteral("EdizId")}},
                             {QStringLiteral("CurrencyKod"), {fin_desk_books::Currency, QStringLiteral("CurrencyId")}}});
    // the row's check before a post is the service's own (its code, then its currency)
    FinCheckCodeOfChangedRows<TpdScsSpUslugi>(this);
}

// Three kinds run a named query with a single bound value; every other kind is left to the base
// grid.
void TFormScsSpUslugi::CreateListByType()
{
    // Each pair holds the query's name and the name of its only parameter. The order matters,
    // because the index chosen below points into this table.
    static const char *const Named[][2] = {{"CreateForProforma", "aCurrencyID"}, {"CreateLikeName", "aName"},
                                           {"CreateLikeKod", "aKod"}};
    // Stays at -1 unless the kind is 1, 8 or 9, which become rows 0, 1 and 2 of the table.
    int named = -1;
    if (ListType == 1)
        named = 0;
    else if (ListType == 8)
        named = 1;
    else if (ListType == 9)
        named = 2;
    if (named < 0) {
        TFormBaseCxGridNSI::CreateListByType();
        return;
    }
    // The text is put in upper case before binding, so letter case in the search word makes no
    // difference to the value sent. For kind 9 and "ab1" the query CreateLikeKod gets aKod equal
    // to "AB1".
    const QString value = GetListParam().toString().toUpper();
    SetList(TPDList::CreateBySQLFile(&TpdScsSpUslugiList::staticMetaObject, GetSession(),
                                     &TpdScsSpUslugi::staticMetaObject, QVariantList {value},
                                     QStringList {QLatin1String(Named[named][1])}, QLatin1String(Named[named][0])));
}

// --- additional analytics --------------------------------------------------------------------

TFormFinAnalytics::TFormFinAnalytics(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Дополнительные аналитики"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("ID"), QStringLiteral("Код"), GridColumnKind::Number, 60, true);
    AddListColumn(grid, QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 220);
    AddListColumn(grid, QStringLiteral("Ftype"), QStringLiteral("Тип"), GridColumnKind::Text, 80);
    AddListColumn(grid, QStringLiteral("FinArticle.Name"), QStringLiteral("Фин. аналитика"), GridColumnKind::Button, 200);
    // The shown field reaches through the row to its article's name, while the choice is stored in
    // the row's own FinArticleID.
    chooseIntoColumns(this, {{QStringLiteral("FinArticle.Name"), {fin_desk_books::FinArticle, QStringLiteral("FinArticleID")}}});
}

bool TFormFinAnalytics::FormKeyDown(QKeyEvent *event)
{
    if (editingKey(this, event, QStringLiteral("FinArticle.Name"))) {
        RunGuarded([this] {
            // Emptying the link means storing a default id in FinArticleID. The name column only
            // shows the linked article, so it is not written; RowChanged then reports the changed
            // row to the dataset.
            Dataset()->SetFieldValue(QStringLiteral("FinArticleID"), QVariant::fromValue(TObjectID()));
            Dataset()->RowChanged(Dataset()->CurrentRow());
        });
    }
    return TFormBaseEQGrid::FormKeyDown(event);
}

// --- chart of accounts -----------------------------------------------------------------------

namespace {

// The name of the dynamic property that carries an opener's condition to the form. SetWhereForKind
// writes it, while GetFilterStr and CreateListByType read it, so all three must share this one
// constant.
const char WhereProperty[] = "finWhereForKind";

} // namespace

// The constructor also sets up three behaviours besides the columns: the check of a changed row, a
// replacement for the delete action, and tab stops that follow the current row's currency flag.
TFormBalanceArticle::TFormBalanceArticle(QWidget *owner, const QString &keySuffix)
    : TFormBaseSpr(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("План счетов"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Kod"), QStringLiteral("№"), GridColumnKind::Text, 70);
    AddListColumn(grid, QStringLiteral("ShortName"), QStringLiteral("Код"), GridColumnKind::Text, 60, false, false);
    AddListColumn(grid, QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 220);
    GridColumn kind = ListColumn(QStringLiteral("TypeBalName"), QStringLiteral("Тип"), GridColumnKind::PickList, 110);
    // The choices come from the model class, so the grid offers the same type names that the model
    // knows.
    kind.editor.items = TpdBalanceArticle::TypeBalList();
    grid->addColumn(kind);
    AddListColumn(grid, QStringLiteral("TypeZap"), QStringLiteral("Папка"), GridColumnKind::Number, 50, true);
    GridColumn cur = ListColumn(QStringLiteral("Curency"), QStringLiteral("Вал."), GridColumnKind::PickList, 50);
    cur.editor.items = {QStringLiteral("T"), QStringLiteral("F")};
    grid->addColumn(cur);
    AddListColumn(grid, QStringLiteral("GlBookAcc"), QStringLiteral("Счет гл.книги"), GridColumnKind::Text, 90);
    AddListColumn(grid, QStringLiteral("KRDebetAcc"), QStringLiteral("Д-т"), GridColumnKind::Text, 70);
    AddListColumn(grid, QStringLiteral("KRKreditAcc"), QStringLiteral("К-т"), GridColumnKind::Text, 70);
    AddListColumn(grid, QStringLiteral("AccountInID"), QStringLiteral("Счет импорта"), GridColumnKind::Text, 70, false,
                  false);
    AddListColumn(grid, QStringLiteral("ID"), QStringLiteral("ИД"), GridColumnKind::Number, 60, true);
    AddListColumn(grid, QStringLiteral("AccountsOwner"), QStringLiteral("Род.сч. гл. кгиги"), GridColumnKind::Text, 90);
    AddListColumn(grid, QStringLiteral("Owner"), QStringLiteral("Владелец"), GridColumnKind::Text, 80, true);
    AddListColumn(grid, QStringLiteral("ChangeTime"), QStringLiteral("Изменен"), GridColumnKind::DateTime, 110, true);

    // A repeated code is a question and not a ban: the user may keep it. Answering no throws
    // EAbort, which leaves the check before CheckGlBookAcc. The row's own id is handed to
    // KodExists so that a saved account is not reported as its own duplicate; a new row has no id
    // and passes a default one.
    FinCheckChangedRow<TpdBalanceArticle>(this, [this](TpdBalanceArticle *row) {
        if (TpdBalanceArticle::KodExists(GetSession(), row->Kod(), row->HasID() ? row->GetID() : TObjectID())
            && !AskYesNo(QStringLiteral("Данная запись уже сожержится в справочнике. Сохранить её?"),
                         TQuestionKind::Confirmation))
            throw EAbort();
        row->CheckGlBookAcc();
    });
    // the tree book's own delete runs when no other account depends on the code
    m_treeDelete = ActionHandler(QStringLiteral("aDelete"));
    // The previous handler has to be fetched before this line replaces it. Taken afterwards,
    // m_treeDelete would hold DeleteAccount itself, and its last step would call itself without
    // end.
    SetActionHandler(QStringLiteral("aDelete"), [this] { DeleteAccount(); });
    // Both signals are needed: one covers a move to another account, the other an edit of the
    // currency flag within the same row.
    connect(Dataset(), &TPDListDataset::currentRowChanged, this, [this] { UpdateTabStops(); });
    connect(Dataset(), &TPDListDataset::dataChanged, this, [this] { UpdateTabStops(); });
}

void TFormBalanceArticle::FormShow()
{
    TFormBaseSpr::FormShow();
    UpdateTabStops();
}

// Tab enters the debit and credit account columns only when the current account has "T" in
// Curency. With no current row, or with another value, both columns are skipped.
void TFormBalanceArticle::UpdateTabStops()
{
    auto *row = qobject_cast<TpdBalanceArticle *>(currentRow(this));
    const bool currency = row && row->Curency() == QLatin1String("T");
    DataGrid *grid = DBGrid();
    for (const char *field : {"KRDebetAcc", "KRKreditAcc"}) {
        const int c = grid->columnByField(QLatin1String(field));
        // A column that the grid does not have is passed over, and one that already has the right
        // state is not set again. This runs on every row change and data change, so needless
        // updates of the grid are avoided.
        if (c < 0 || grid->column(c).tabStop == currency)
            continue;
        // The column is changed as a copy and handed back through setColumn, which is what applies
        // the new tab stop.
        GridColumn column = grid->column(c);
        column.tabStop = currency;
        grid->setColumn(c, column);
    }
}

// Call this before the list is built, because the condition is read only when CreateListByType or
// GetFilterStr runs. It is static and takes the general grid form, so an opener need not know the
// exact class. The text becomes part of the SQL as it stands and must come from code.
void TFormBalanceArticle::SetWhereForKind(TFormBaseDBGrid *form, const QString &where)
{
    form->setProperty(WhereProperty, where);
}

void TFormBalanceArticle::GetFilterStr(QString &text)
{
    TFormBaseSpr::GetFilterStr(text);
    const QString where = property(WhereProperty).toString();
    // Only kind 12 adds the opener's condition to the filter. An unset property reads as empty
    // text and adds nothing, which avoids a dangling "and".
    if (ListType == 12 && !where.isEmpty())
        text += QStringLiteral(" and ") + where;
}

// The list parameter means different things by kind: text for 2 and 7, an id for 3, 5 and 6. Kinds
// 1 and 12 do not use it and take the condition left by SetWhereForKind.
void TFormBalanceArticle::CreateListByType()
{
    TDMSession *session = GetSession();
    const QVariant param = GetListParam();
    TPDClass item = GetPDClass();
    switch (ListType) {
    case 1:
    case 12: {
        // only the text the opener's code handed over; a typed parameter is not SQL
        const QString where = property(WhereProperty).toString();
        // Without a condition kind 1 shows an empty list, through a test that no row passes.
        if (ListType == 1 && where.isEmpty()) {
            SetList(TPDList::CreateWhere(session, QStringLiteral("1 = 0"), item,
                                         &TpdBalanceArticleList::staticMetaObject));
            return;
        }
        // Only kind 12 can arrive here without a condition, and it then lists all accounts, the
        // opposite of kind 1.
        SetList(TPDList::CreateWhere(session, where.isEmpty() ? QStringLiteral("1 = 1") : where, item,
                                     &TpdBalanceArticleList::staticMetaObject));
        return;
    }
    case 2:
        SetList(TpdBalanceArticleList::CreateNotIn(session, param.toString()));
        return;
    case 3:
        SetList(TpdBalanceArticleList::CreateByBankAcc(session, item, TObjectID(), idOf(param)));
        return;
    case 5:
        SetList(TpdBalanceArticleList::CreateByFinArticle(session, item, TObjectID(), idOf(param)));
        return;
    case 6:
        SetList(TpdBalanceArticleList::CreateOfServiceFolders(session, item, idOf(param)));
        return;
    case 7:
        SetList(TpdBalanceArticleList::CreateNotInWithKR(session, param.toString()));
        return;
    default:
        TFormBaseSpr::CreateListByType();
    }
}

// Other accounts may name this account's code as their general ledger account. The user can have
// each of them switched to its own code before the delete; with no such accounts the ordinary tree
// delete runs. Refusing the switch leaves everything as it was.
void TFormBalanceArticle::DeleteAccount()
{
    auto *row = qobject_cast<TpdBalanceArticle *>(currentRow(this));
    if (!row)
        return;
    // Dependence is by code, not by id: the search is for accounts whose GlBookAcc equals this
    // row's Kod. The objects belong to this list, which is freed on return.
    std::unique_ptr<TPDList> dependent(TPDList::CreateByFilter(GetSession(), {row->Kod()},
                                                               {QStringLiteral("GlBookAcc")}, GetPDClass()));
    // An account may name its own code as its ledger account and so appear in the result itself.
    // For account 50, a list holding only 50 needs no question, while a list with 50 and 51 does.
    bool others = false;
    for (int i = 0; i < dependent->Count(); ++i)
        others = others || dependent->GetItem(i)->GetID() != row->GetID();
    if (others) {
        if (!AskYesNo(QStringLiteral("Заменить ли счета главной книги у иных счетов на собственные коды?"),
                      TQuestionKind::Warning))
            return;
        // The id is copied because the list is read again below. After that refresh only this id
        // is used to find the account, not the row pointer.
        const TObjectID id = row->GetID();
        for (int i = 0; i < dependent->Count(); ++i) {
            auto *account = static_cast<TpdBalanceArticle *>(dependent->GetItem(i));
            if (account->GetID() == id)
                continue;
            // Each dependent account becomes its own ledger account: 51, which pointed to 50, now
            // points to 51. It is saved one at a time, so the links are gone before the account
            // they named is deleted.
            account->SetGlBookAcc(account->Kod());
            account->Save();
        }
        // the list reads the changed accounts again before the row goes
        RefreshExecute(false);
        // The refresh may have moved the current row, and the delete works on the current one. If
        // the account can no longer be found, stopping here keeps another account from being
        // deleted in its place.
        if (!LocateValue(QStringLiteral("ID"), QVariant::fromValue(id)))
            return;
        // The user has already answered the question above, so the delete's own confirmation is
        // switched off for this one call and then put back to its former value.
        const bool ask = ConfirmDelete;
        ConfirmDelete = false;
        DeleteExecute();
        ConfirmDelete = ask;
        RefreshExecute(false);
        return;
    }
    // The handler taken over in the constructor does the ordinary delete; DeleteExecute stands in
    // when the action had none.
    if (m_treeDelete)
        m_treeDelete();
    else
        DeleteExecute();
}

// Adds five analytic columns to the chart of accounts and keeps the base form's checks, delete and
// tab stops.
TFormWireBalanceArticle::TFormWireBalanceArticle(QWidget *owner, const QString &keySuffix)
    : TFormBalanceArticle(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("План счетов для проводок"));
    DataGrid *grid = DBGrid();
    QList<std::pair<QString, std::function<void()>>> choosers;
    for (int i = 1; i <= 5; ++i) {
        // The two names of a slot are built from the same number: for 2, the column shows
        // "An2.Name" and the choice is stored in "An2ID".
        const QString shown = QStringLiteral("An%1.Name").arg(i);
        const QString id = QStringLiteral("An%1ID").arg(i);
        AddListColumn(grid, shown, QStringLiteral("Аналитика %1").arg(i), GridColumnKind::Button, 110);
        // The names are captured by value because the loop's strings are gone when a button is
        // pressed. A read-only list ignores the press, so the book is not opened.
        choosers.append({shown, [this, id, shown] {
                             if (!ListReadOnly())
                                 SelectNsiIntoField(Dataset(), fin_desk_books::WireNsi, id, false, QString(), QString(),
                                                    1, shown);
                         }});
    }
    ListOnButtons(this, choosers);
}

// The visibility is set after the base form has been shown, so that it has the last word on these
// columns.
void TFormWireBalanceArticle::FormShow()
{
    TFormBalanceArticle::FormShow();
    DataGrid *grid = DBGrid();
    // Inside an MDI window the columns keep their state. Anywhere else they are shown to an
    // administrator of the tree node and hidden from other users.
    if (!qobject_cast<QMdiSubWindow *>(parentWidget())) {
        const bool admin = IsTreeAdmin(TreeNode());
        for (int i = 1; i <= 5; ++i) {
            const int c = grid->columnByField(QStringLiteral("An%1.Name").arg(i));
            if (c >= 0)
                grid->setColumnVisible(c, admin);
        }
    }
}

// Looks for the analytic slot whose cell is being edited. At most one can match, as there is one
// current column; when none does, the key goes on to the base form.
bool TFormWireBalanceArticle::FormKeyDown(QKeyEvent *event)
{
    for (int i = 1; i <= 5; ++i) {
        if (!editingKey(this, event, QStringLiteral("An%1.Name").arg(i)))
            continue;
        RunGuarded([this, i] {
            // For a key in "An3.Name" this empties An3ID. The name is not written, because it
            // comes from the linked item.
            Dataset()->SetFieldValue(QStringLiteral("An%1ID").arg(i), QVariant::fromValue(TObjectID()));
            Dataset()->RowChanged(Dataset()->CurrentRow());
        });
        // The key is reported as handled, so the base form does not act on it as well.
        return true;
    }
    return TFormBalanceArticle::FormKeyDown(event);
}

// --- bank/cash task services -----------------------------------------------------------------

TFormBankService::TFormBankService(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Разноска по кредитным чекам"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("BankAcc.BankAcc"), QStringLiteral("Р/с"), GridColumnKind::Button, 160);
    AddListColumn(grid, QStringLiteral("Currency.Kod"), QStringLiteral("Валюта"), GridColumnKind::Button, 60);
    AddListColumn(grid, QStringLiteral("BalanceArticleKod"), QStringLiteral("Бух счет"), GridColumnKind::Button, 80);
    AddListColumn(grid, QStringLiteral("TypeZapDataSet.Name"), QStringLiteral("Тип"), GridColumnKind::PickList, 70);
    AddListColumn(grid, QStringLiteral("Mol.Name"), QStringLiteral("Кассир"), GridColumnKind::Button, 140);
    AddListColumn(grid, QStringLiteral("ChangeTime"), QStringLiteral("Изменен"), GridColumnKind::DateTime, 110, true);
    AddListColumn(grid, QStringLiteral("Owner"), QStringLiteral("Владелец"), GridColumnKind::Text, 80, true);
    // The bank account has its own chooser because picking one also changes the row's type. The
    // other three buttons only store an id.
    ListOnButtons(this, [this](const QString &field) {
        if (field == QLatin1String("BankAcc.BankAcc"))
            ChooseBankAccount();
        else if (field == QLatin1String("Currency.Kod"))
            ListChooseInto(this, fin_desk_books::Currency, QStringLiteral("CurrencyID"), field);
        else if (field == QLatin1String("BalanceArticleKod"))
            ListChooseInto(this, fin_desk_books::WireBalanceArticle, QStringLiteral("BalanceArticleId"), field);
        else if (field == QLatin1String("Mol.Name"))
            ListChooseInto(this, fin_desk_books::Mol, QStringLiteral("MolID"), field);
    });
    // The tests run in order and the first one that fails stops the row with its message, so a
    // user sees one problem at a time.
    FinCheckChangedRow<TpdBankServ>(this, [](TpdBankServ *row) {
        // An account can be missing in two ways, as a null id or as a default id. Type 0 requires
        // an account and type 1 forbids one: a row with an account and type 1 is refused, and so
        // is a row of type 0 without one.
        const bool hasAccount = !row->BankAccId().isNull() && row->BankAccId() != TObjectID();
        // 0 "Банк", 1 "Касса"
        if ((!hasAccount && row->TypeZap() == 0) || (hasAccount && row->TypeZap() == 1))
            throw EFWError(QStringLiteral("Выбран неправильный тип"));
        if (row->BalanceArticleId().isNull() || row->BalanceArticleId() == TObjectID())
            throw EFWError(QStringLiteral("Не заполнено поле Бух.Счет"));
        // The comparison needs the account object itself, so it is left out when the row has no
        // account or the object is not there.
        if (hasAccount && row->BankAcc() && row->BankAcc()->GetCurrencyId() != row->CurrencyID())
            throw EFWError(QStringLiteral("Указанной валюты нет в списке расчетного счета"));
        // This covers the rows that the comparison above does not, above all cash rows, which have
        // no account to compare with.
        if (row->CurrencyID().isNull() || row->CurrencyID() == TObjectID())
            throw EFWError(QStringLiteral("Не указана валюта"));
    });
}

void TFormBankService::FormShow()
{
    TFormBaseDBGrid::FormShow();
    DataGrid *grid = DBGrid();
    const int c = grid->columnByField(QStringLiteral("TypeZapDataSet.Name"));
    if (c >= 0) {
        GridColumn column = grid->column(c);
        // The order of the items does not follow the stored codes: "Касса" comes first but is 1,
        // and "Банк" is 0. A position in this list must not be taken for a TypeZap value.
        column.editor.items = {QStringLiteral("Касса"), QStringLiteral("Банк")};
        grid->setColumn(c, column);
    }
}

// Chooses the account and keeps TypeZap in step with it, as the row check demands. It works on the
// row object directly and reports each change through RowChanged.
void TFormBankService::ChooseBankAccount()
{
    TPDListDataset *ds = Dataset();
    if (ListReadOnly() || !ds->GetCurrentObject())
        return;
    auto *row = qobject_cast<TpdBankServ *>(ds->GetCurrentObject());
    if (!row)
        return;
    // 1 "Касса" until an account is chosen, then 0 "Банк"
    row->SetTypeZap(1);
    ds->RowChanged(ds->CurrentRow());
    // Goes in as the present account's id and comes back as the chosen one.
    QVariant value = QVariant::fromValue(row->BankAccId());
    if (!SelectFromNsi(QStringLiteral("ID"), value, fin_desk_books::BankAcc, QString(), QString(), nullptr, false,
                       QString(), false, false, QVariant(), 3))
        return;
    // Account and type are set together before the dataset is told, so the row is not announced
    // with an account and still type 1.
    row->SetBankAccId(idOf(value));
    row->SetTypeZap(0);
    ds->RowChanged(ds->CurrentRow());
}

// Only Backspace empties the account here. The helper accepts Delete too, so the key is tested
// first and Delete goes to the base form.
bool TFormBankService::FormKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace && editingKey(this, event, QStringLiteral("BankAcc.BankAcc"))) {
        RunGuarded([this] {
            // Only the account is emptied and TypeZap stays. The row check refuses type 0 without
            // an account, so the type has to be "Касса" before such a row passes.
            if (auto *row = qobject_cast<TpdBankServ *>(currentRow(this)))
                row->SetBankAccId(TObjectID());
            Dataset()->RowChanged(Dataset()->CurrentRow());
        });
        return true;
    }
    return TFormBaseDBGrid::FormKeyDown(event);
}

// --- own organisations -----------------------------------------------------------------------

TFormMainOrg::TFormMainOrg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Собственные организации"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Org.Name"), QStringLiteral("Организация"), GridColumnKind::Button, 220);
    AddListColumn(grid, QStringLiteral("StorageNum"), QStringLiteral("Склад"), GridColumnKind::Number, 60);
    AddListColumn(grid, QStringLiteral("UseNds"), QStringLiteral("НДС"), GridColumnKind::Check, 50);
    AddListColumn(grid, QStringLiteral("Currency.Kod"), QStringLiteral("Валюта"), GridColumnKind::Button, 60);
    AddListColumn(grid, QStringLiteral("TypeMessage"), QStringLiteral("Сообщения"), GridColumnKind::Number, 70);
    AddListColumn(grid, QStringLiteral("NumPrice"), QStringLiteral("Прейскурант"), GridColumnKind::Button, 120);
    AddListColumn(grid, QStringLiteral("NumPriceOpt"), QStringLiteral("Прейскурант опт"), GridColumnKind::Button, 120);
    AddListColumn(grid, QStringLiteral("Course"), QStringLiteral("Курс"), GridColumnKind::Number, 60);
    AddListColumn(grid, QStringLiteral("Dostavka"), QStringLiteral("Доставка"), GridColumnKind::Check, 60);
    AddListColumn(grid, QStringLiteral("UseVed"), QStringLiteral("Ведомости"), GridColumnKind::Check, 60);
    // Any button column not named here is treated as a price list, which now means NumPrice and
    // NumPriceOpt. A new button column needs a branch of its own, or it would open the price
    // lists.
    ListOnButtons(this, [this](const QString &field) {
        if (field == QLatin1String("Org.Name"))
            ListChooseInto(this, fin_desk_books::Org, QStringLiteral("OrgId"), field);
        else if (field == QLatin1String("Currency.Kod"))
            ListChooseInto(this, fin_desk_books::Currency, QStringLiteral("CurrencyID"), field);
        else
            ChoosePrice(field);
    });
    FinCheckChangedRow<TpdMainOrg>(this, [](TpdMainOrg *row) { row->CheckBeforePost(); });
}

// Serves both price list columns; the field passed in decides which one is filled. Nothing happens
// in a read-only list or without a current row.
void TFormMainOrg::ChoosePrice(const QString &field)
{
    TPDListDataset *ds = Dataset();
    if (ListReadOnly() || !ds->GetCurrentObject())
        return;
    QVariant value = ds->FieldValue(field);
    // The book is asked for its Name, not its ID, so the row stores the price list's name as text.
    // The value starts as the present name, and a cancelled choice leaves the row alone.
    if (!SelectFromNsi(QStringLiteral("Name"), value, fin_desk_books::PriceList))
        return;
    ds->SetFieldValue(field, value.toString());
    ds->RowChanged(ds->CurrentRow());
}

// --- goods and materials ---------------------------------------------------------------------

TFormTmc::TFormTmc(QWidget *owner, const QString &keySuffix)
    : TFormBaseSpr(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("ТМЦ"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Num"), QStringLiteral("Артикул"), GridColumnKind::Text, 80);
    AddListColumn(grid, QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 220);
    AddListColumn(grid, QStringLiteral("ShortName"), QStringLiteral("Кр. наименование"), GridColumnKind::Text, 110);
    AddListColumn(grid, QStringLiteral("EdizName"), QStringLiteral("Ед. изм."), GridColumnKind::Button, 70);
    // This column shows and stores the same field, so its entry in the chooser list below names
    // BalanceArticleId twice.
    AddListColumn(grid, QStringLiteral("BalanceArticleId"), QStringLiteral("Код учета"), GridColumnKind::Button, 80);
    GridColumn average = ListColumn(QStringLiteral("AverageCost"), QStringLiteral("Среднее"), GridColumnKind::PickList, 60);
    average.editor.items = {QStringLiteral("T"), QStringLiteral("F")};
    grid->addColumn(average);
    chooseIntoColumns(this, {{QStringLiteral("EdizName"), {fin_desk_books::Ediz, QStringLiteral("EdizId")}},
                             {QStringLiteral("BalanceArticleId"),
                              {fin_desk_books::WireBalanceArticle, QStringLiteral("BalanceArticleId")}}});
    connect(Dataset(), &TPDListDataset::currentRowChanged, this, [this] { UpdateTabStops(); });
    // An inserted row needs its own signal, so that the tab stop also fits a row that has just
    // been added.
    connect(Dataset(), &TPDListDataset::afterInsert, this, [this] { UpdateTabStops(); });
}

void TFormTmc::FormShow()
{
    TFormBaseSpr::FormShow();
    UpdateTabStops();
}

// Tab stops at the average cost only where the row may pass that setting on. The column itself
// stays in the grid; only the way Tab moves changes.
void TFormTmc::UpdateTabStops()
{
    auto *row = qobject_cast<TpdTmc *>(currentRow(this));
    // The tests go from cheap to costly: without a row, or with TypeZap below 1,
    // CanPropagateAverageCost is not called.
    const bool allowed = row && row->TypeZap() >= 1 && row->CanPropagateAverageCost();
    DataGrid *grid = DBGrid();
    const int c = grid->columnByField(QStringLiteral("AverageCost"));
    // Leaves the grid alone when the column is absent or already right, since this runs on each
    // move to another row.
    if (c < 0 || grid->column(c).tabStop == allowed)
        return;
    GridColumn column = grid->column(c);
    column.tabStop = allowed;
    grid->setColumn(c, column);
}

// --- analytic dictionaries -------------------------------------------------------------------

TFormWireNSIDict::TFormWireNSIDict(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Справочник аналитик бухгалтерского учета"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 220);
    AddListColumn(grid, QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 80);
    AddListColumn(grid, QStringLiteral("IsLinked"), QStringLiteral("Удалена"), GridColumnKind::Check, 60, true);
    AddListColumn(grid, QStringLiteral("NotActive"), QStringLiteral("Закрыта"), GridColumnKind::Check, 60);
    AddListColumn(grid, QStringLiteral("Owner"), QStringLiteral("Владелец"), GridColumnKind::Text, 80, true);
    AddListColumn(grid, QStringLiteral("ChangeTime"), QStringLiteral("Изменен"), GridColumnKind::DateTime, 110, true);
    AddListColumn(grid, QStringLiteral("Info"), QStringLiteral("Примечание"), GridColumnKind::Text, 160);
}

// Only kind 2 carries a table name, as the second value of its parameter. With a single id, or
// with any other kind, the result is empty.
QString TFormWireNSIDict::ParentTableName() const
{
    return ListType == 2 ? listParamArray(GetListParam()).value(1).toString() : QString();
}

void TFormWireNSIDict::GetFilterStr(QString &text)
{
    // every analytic item, no owner filter; kind 2 with a stored layout narrows to its parent
    text.clear();
    // Both conditions must hold. In all other cases the filter stays empty, including whatever
    // text the caller passed in.
    if (ListType == 2 && UsesColumnFile()) {
        TFormBaseEQGrid::GetFilterStr(text);
        // The first value of the parameter is turned into an id before it is written into the
        // text, so a lone id and a pair that starts with one give the same condition.
        text += QStringLiteral(" and a.parent_id=") + IDToStr(idOf(listParamArray(GetListParam()).value(0)));
    }
}

// The list is flat, with a name followed by its value, so both must be added together. The base
// adds its pairs first.
void TFormWireNSIDict::AddMacros(QStringList &pairs)
{
    TFormBaseEQGrid::AddMacros(pairs);
    pairs << QStringLiteral("ParentTableName") << ParentTableName();
}

// Each numbered kind only chooses a query and its own values; the common end adds the table name
// and builds the list. Values and names are paired by position, so a new kind must fill both
// equally.
void TFormWireNSIDict::CreateListByType()
{
    const QVariantList p = listParamArray(GetListParam());
    QVariantList values;
    QStringList names;
    QString query;
    switch (ListType) {
    case 1:
        query = QStringLiteral("CreateParentList");
        break;
    case 2:
        query = QStringLiteral("CreateByParentIdActive");
        values = {QVariant::fromValue(idOf(p.value(0)))};
        names = {QStringLiteral("ParentID")};
        break;
    case 3:
        query = QStringLiteral("CreateParentListByBalanceArticle");
        values = {QVariant::fromValue(idOf(p.value(0)))};
        names = {QStringLiteral("ArticleId")};
        break;
    case 4:
        query = QStringLiteral("CreateByParentId");
        values = {QVariant::fromValue(idOf(p.value(0)))};
        names = {QStringLiteral("ParentID")};
        break;
    case 5:
        query = QStringLiteral("CreateLikeName&Kod");
        // The search text comes from the form's LikeFilter, not from the parameter, which here
        // holds just the parent's id.
        values = {LikeFilter, QVariant::fromValue(idOf(p.value(0)))};
        names = {QStringLiteral("aName"), QStringLiteral("ParentID")};
        break;
    default:
        // Other kinds go through the filter, where GetFilterStr shapes the condition. They return
        // at once, as the common end needs a query name.
        CreateListByFilter();
        return;
    }
    // All five queries receive this parameter, even kind 1, which has no other. For kind 2 with 7
    // and "T", ParentID is bound to 7 and ParentTableName to "T".
    values << ParentTableName();
    names << QStringLiteral("ParentTableName");
    SetList(TPDList::CreateBySQLFile(&TpdWireNsiList::staticMetaObject, GetSession(), &TpdWireNsi::staticMetaObject,
                                     values, names, query));
}

void TFormWireNSIDict::FormShow()
{
    TFormBaseEQGrid::FormShow();
    // A stored layout decides for itself which columns are seen, so the rule below must not
    // override it.
    if (UsesColumnFile())
        return;
    // Who owns a row and when it changed are shown only to an administrator of the tree node.
    const bool admin = IsTreeAdmin(TreeNode());
    DataGrid *grid = DBGrid();
    for (const char *field : {"Owner", "ChangeTime"}) {
        const int c = grid->columnByField(QLatin1String(field));
        if (c >= 0)
            grid->setColumnVisible(c, admin);
    }
}

// --- balance with an organisation ------------------------------------------------------------

TFrameSprstdFinBalance::TFrameSprstdFinBalance(QWidget *parent)
    : TFrameBasecxGrid(parent, QStringLiteral("FrameSprstdFinBalance"))
{
    setFixedHeight(100);
    SetReadOnly(true);
    DataGrid *grid = cxGrid();
    grid->addColumn(ListColumn(QStringLiteral("FIN_CUR"), QStringLiteral("Вал."), GridColumnKind::Text, 50, true));
    grid->addColumn(ListColumn(QStringLiteral("FIN_SUM"), QStringLiteral("Сумма"), GridColumnKind::Number, 90, true));
    grid->addColumn(ListColumn(QStringLiteral("FIN_NDE"), QStringLiteral("В НДЕ"), GridColumnKind::Number, 90, true));
    // The ending of the field name decides the title, the kind and the format. WIRE_CUR becomes a
    // text column "Вал.", while WIRE_SUM and WIRE_NDE become numbers, so a new name must end in
    // one of these.
    for (const char *field : {"WIRE_CUR", "WIRE_SUM", "WIRE_NDE"}) {
        const QString name = QLatin1String(field);
        GridColumn column = ListColumn(name,
                                       name.endsWith(QLatin1String("CUR"))   ? QStringLiteral("Вал.")
                                           : name.endsWith(QLatin1String("SUM")) ? QStringLiteral("Сумма")
                                                                                 : QStringLiteral("В НДЕ"),
                                       name.endsWith(QLatin1String("CUR")) ? GridColumnKind::Text
                                                                           : GridColumnKind::Number,
                                       90, true);
        // Amounts are grouped by thousands and show up to two decimals; the currency column is
        // text and takes no number format.
        if (!name.endsWith(QLatin1String("CUR")))
            column.displayFormat = QStringLiteral(",0.##");
        grid->addColumn(column);
    }
    grid->addColumn(ListColumn(QStringLiteral("TYPE_NAME"), QStringLiteral("Тип"), GridColumnKind::Text, 90, true));
}

// Defined here, where the model's class is complete, because the unique_ptr member has to destroy
// it. The header can then do with a forward declaration.
TFrameSprstdFinBalance::~TFrameSprstdFinBalance() = default;

// Only remembers the two ids. The grid keeps its old figures until RefreshBalance is called, so
// the two calls go in this order.
void TFrameSprstdFinBalance::SetFilter(TObjectID orgId, TObjectID balArtId)
{
    m_orgId = orgId;
    m_balArtId = balArtId;
}

void TFrameSprstdFinBalance::RefreshBalance(TDMSession *session)
{
    // The model is made on the first refresh and reused afterwards. The frame owns it; the grid
    // gets a plain pointer and needs setting only once.
    if (!m_model) {
        m_model = std::make_unique<TSDQueryModel>();
        cxGrid()->setModel(m_model.get());
    }
    // Each refresh runs the query again with the ids stored last. OrgID and BalArtID are bound by
    // position, so the values must keep this order.
    m_model->Open(OpenSQLFile(session, &TpdOrg::staticMetaObject, nullptr,
                              QVariantList {QVariant::fromValue(m_orgId), QVariant::fromValue(m_balArtId)},
                              QStringList {QStringLiteral("OrgID"), QStringLiteral("BalArtID")},
                              QStringLiteral("GetBalanceByOrg")));
}

TFormMoneyControl::TFormMoneyControl(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Баланс с организацией"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Currency.Kod"), QStringLiteral("Валюта"), GridColumnKind::Text, 60, true);
    AddListColumn(grid, QStringLiteral("NumDoc"), QStringLiteral("№"), GridColumnKind::Text, 80, true);
    AddListColumn(grid, QStringLiteral("Org.Name"), QStringLiteral("Контрагент"), GridColumnKind::Text, 200, true);
    AddListColumn(grid, QStringLiteral("DatInvoice"), QStringLiteral("Дата"), GridColumnKind::Date, 80, true);
    AddListColumn(grid, QStringLiteral("PSumOpl"), QStringLiteral("Сумма"), GridColumnKind::Number, 90, true);
    AddListColumn(grid, QStringLiteral("PSumOst"), QStringLiteral("Остаток"), GridColumnKind::Number, 90, true);
    // Rows cannot be added, deleted or copied in this list. An action that the form does not have
    // comes back null and is skipped.
    for (const char *action : {"aInsert", "aDelete", "aCopy"})
        if (QAction *a = Action(QLatin1String(action)))
            a->setVisible(false);
    // Edit and view open the document behind the row, not the row itself; OpenDocument gets the
    // user's wish as a flag.
    SetActionHandler(QStringLiteral("aEdit"), [this] { OpenDocument(true); });
    SetActionHandler(QStringLiteral("aForm"), [this] { OpenDocument(false); });
}

void TFormMoneyControl::FormShow()
{
    TFormBaseCxGrid::FormShow();
    // The balance frame is made once, so showing the form again does not add a second one. The
    // form is its parent and deletes it.
    if (!m_frame) {
        m_frame = new TFrameSprstdFinBalance(this);
        if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
            box->addWidget(m_frame);
        m_frame->show();
        if (QAction *item = m_frame->MenuItem(QStringLiteral("pmMain")))
            item->setVisible(false);
        // A refresh that ran before the frame existed filled only the upper list, so it is
        // repeated here to fill the balance as well.
        RefreshList();
    }
}

// Refreshes the document list first and the balance below it second, so both follow the same
// parameter.
void TFormMoneyControl::RefreshList()
{
    TFormBaseCxGrid::RefreshList();
    // The list can be refreshed before FormShow has made the frame; there is no balance to fill at
    // that point.
    if (!m_frame)
        return;
    // the filter values the opener gave: a map with "ORGFILTER" and "BALARTFILTER"
    const QVariantMap filter = GetListParam().toMap();
    // A key missing from the map, or a parameter that is not a map, gives an invalid variant here,
    // so the opener may leave either filter out.
    m_frame->SetFilter(idOf(filter.value(QStringLiteral("ORGFILTER"))),
                       idOf(filter.value(QStringLiteral("BALARTFILTER"))));
    m_frame->RefreshBalance(GetSession());
}

// Opens the document of the current row through its flow process. Both the document's id and the
// process id are needed; if either is null or a default id, nothing opens.
void TFormMoneyControl::OpenDocument(bool edit)
{
    auto *record = qobject_cast<TpdMoneyControl *>(currentRow(this));
    if (!record || record->IdAccount().isNull() || record->IdAccount() == TObjectID()
        || record->FlowProcessInId().isNull() || record->FlowProcessInId() == TObjectID())
        return;
    TProcOperationsDoc operations;
    operations.Session = GetSession();
    operations.TreeNode = TreeNode();
    operations.ProcessInID = record->FlowProcessInId();
    operations.DocID = record->IdAccount();
    operations.ExplicitIds = true;
    // Editing takes both the edit action and an administrator of the tree node. Anyone else who
    // presses edit gets the document for viewing, and the view action opens it that way even for
    // an administrator.
    operations.Operation = edit && IsTreeAdmin(TreeNode()) ? FlowOp::Edit : FlowOp::View;
    operations.Execute();
}
