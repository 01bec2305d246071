// The budget and calculation-type forms.
#include "fin_budget_forms.h"

#include "fin_desk_forms.h"

#include <finance/model/fin_pd_balance_settings.h>
#include <finance/model/fin_pd_small_books.h>

#include <flow/windows/flow_dlg_registry.h>
#include <flow/windows/flow_task_forms.h>

#include <refbooks/windows/sprstd_grid_columns.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/params_edit.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_operations_dlg.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>

#include <QAction>
#include <QDate>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>

#include <memory>

namespace {

// The books the buttons of the grids open.
constexpr int FinArticleBook = 12015;
constexpr int CurrencyBook = 6009;
// The number equals the TreeNum that TFormWireBalanceArticle declares in its class info, so the
// two have to change together.
constexpr int WireAccountBook = 12002;
constexpr int LineTypeBook = 12001;

// One grid column written as a row of literals. The pointers refer to string literals, so nothing
// here is owned or freed.
struct TColumn
{
    const char *field;
    const char *caption;
    GridColumnKind kind;
    int width;
    bool readOnly;
};

// Columns are added in the order given. Captions are Cyrillic and decoded as UTF-8, while field
// names are plain Latin text.
void addColumns(DataGrid *grid, std::initializer_list<TColumn> columns)
{
    for (const TColumn &c : columns)
        AddListColumn(grid, QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width, c.readOnly);
}

// The budget line columns of the list and of the dialog.
void addSmetaColumns(DataGrid *grid, bool withYear)
{
    // Only the list shows the year. The dialog holds the lines of a single year, which is typed in
    // its header.
    if (withYear)
        addColumns(grid, {{"Year", "Год", GridColumnKind::Number, 50, true}});
    // The user picks the article and the currency by button and types the four quarter sums. The
    // article's name, the yearly sum and the owner are for reading only.
    addColumns(grid, {{"FinArticleKod", "Код фин. статьи", GridColumnKind::Button, 90, false},
                      {"FinArticleName", "Наименование фин. статьи", GridColumnKind::Text, 200, true},
                      {"CurrencyKod", "Вал.", GridColumnKind::Button, 50, false},
                      {"PSum1", "1 Квартал", GridColumnKind::Currency, 90, false},
                      {"PSum2", "2 Квартал", GridColumnKind::Currency, 90, false},
                      {"PSum3", "3 Квартал", GridColumnKind::Currency, 90, false},
                      {"PSum4", "4 Квартал", GridColumnKind::Currency, 90, false},
                      {"PSumYear", "Годовая", GridColumnKind::Currency, 100, true},
                      {"Owner", "Пользователь", GridColumnKind::Text, 90, true}});
}

} // namespace

// --- budget list -------------------------------------------------------------------------------

TFormSmeta::TFormSmeta(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Смета раходов"));
    addSmetaColumns(DBGrid(), true);
    // addSmetaColumns leaves several columns editable for the dialog's sake. Here all are locked,
    // because a budget is changed through TFormSmetaDlg and not in the list.
    for (int i = 0; i < DBGrid()->columnCount(); ++i)
        DBGrid()->setColumnReadOnly(i, true);
    // The three list actions lead to the same methods as the two popup items below, so both ways
    // of starting an operation behave alike.
    SetActionHandler(QStringLiteral("aInsert"), [this] { AddSmeta(); });
    SetActionHandler(QStringLiteral("aEdit"), [this] { EditSmeta(); });
    SetActionHandler(QStringLiteral("aForm"), [this] { ViewSmeta(); });
    m_edit = new QAction(QStringLiteral("Редактировать смету"), this);
    m_edit->setObjectName(QStringLiteral("miEditSmeta"));
    m_add = new QAction(QStringLiteral("Добавить смету"), this);
    m_add->setObjectName(QStringLiteral("miAddSmeta"));
    connect(m_edit, &QAction::triggered, this, [this] { RunGuarded([this] { EditSmeta(); }); });
    connect(m_add, &QAction::triggered, this, [this] { RunGuarded([this] { AddSmeta(); }); });
    // The actions belong to the form and exist even when there is no popup menu to put them in.
    if (QMenu *popup = pmList()) {
        popup->addSeparator();
        popup->addAction(m_edit);
        popup->addAction(m_add);
    }
}

// Runs the budget dialog and closes its transaction. Result 1 commits; another result rolls back,
// unless the dialog was only viewing. The rollback also covers lines the dialog had already saved
// while the user moved from year to year.
void TFormSmeta::runDialog(TPDObject *line, int mode)
{
    const int result = TFormBaseDB::ExecuteInSession(&TFormSmetaDlg::staticMetaObject, line, mode, GetSession(),
                                                     QVariant(), nullptr);
    if (result == 1) {
        if (UseTransactions())
            GetSession()->Commit();
        // The refresh comes after the commit, so the list is read again once the changes are
        // final.
        RefreshExecute(false);
    } else if (mode != TParamsEdit::mdView && UseTransactions()) {
        GetSession()->Rollback();
        RefreshExecute(false);
    }
}

// The current line mainly tells the dialog which year to load: the dialog then shows every line of
// that year, not just this one. An empty or closed list does nothing.
void TFormSmeta::EditSmeta()
{
    TPDListDataset *ds = Dataset();
    TPDObject *line = ds && ds->Active() && !ds->IsEmpty() ? ds->GetCurrentObject() : nullptr;
    if (!line)
        return;
    runDialog(line, TParamsEdit::mdInsert);
}

// Starts the budget of the year after the last one. With LastYear 2024, the lines are copied and
// then looked up under 2025, and the dialog opens on the first of them. The copying happens before
// the dialog opens, so with transactions on it is the rollback in runDialog that takes the copies
// back on cancel.
void TFormSmeta::AddSmeta()
{
    if (!CheckInsertRight())
        return;
    std::unique_ptr<TpdFinSmeta> line(new TpdFinSmeta(GetSession()));
    const int last = line->LastYear();
    // 0 is taken as no earlier budget: there is nothing to copy, and the dialog starts from the
    // new line as it is.
    if (last == 0) {
        runDialog(line.get(), TParamsEdit::mdInsert);
        return;
    }
    line->CopyFromLastYear();
    std::unique_ptr<TpdFinSmetaList> copies(TpdFinSmetaList::CreateByYear(GetSession(), last + 1));
    // The last year gave no lines to copy, so the new line itself carries the next year into the
    // dialog.
    if (copies->Count() == 0) {
        line->SetYear(last + 1);
        runDialog(line.get(), TParamsEdit::mdInsert);
        return;
    }
    // The copies list stays alive until runDialog returns, because the dialog works on one of its
    // items.
    runDialog(copies->Item(0), TParamsEdit::mdInsert);
}

void TFormSmeta::ViewSmeta()
{
    TPDListDataset *ds = Dataset();
    if (TPDObject *line = ds && ds->Active() && !ds->IsEmpty() ? ds->GetCurrentObject() : nullptr)
        runDialog(line, TParamsEdit::mdView);
}

// --- budget dialog -----------------------------------------------------------------------------

TFormSmetaDlg::TFormSmetaDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseGridDetailsDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Смета расходов"));
    auto *form = new QFormLayout(PanelHead());
    edmYear = new QLineEdit(PanelHead());
    edmYear->setObjectName(QStringLiteral("edmYear"));
    edmYear->setMaxLength(4);
    form->addRow(QStringLiteral("Год"), edmYear);
    // editingFinished also fires when the field merely loses focus. Comparing with m_year keeps
    // that from saving and reloading the same year: with 2024 loaded and "2024" in the field
    // nothing happens.
    connect(edmYear, &QLineEdit::editingFinished, this, [this] {
        if (edmYear->text().trimmed() != QString::number(m_year))
            RunGuarded([this] { LoadYear(); });
    });
    addSmetaColumns(DBGrid(), false);
    // The buttons sit in the code columns, but the chosen record goes into the matching id field,
    // which has no column of its own.
    connect(DBGrid(), &DataGrid::buttonClicked, this, [this](int column, int, int) {
        if (column == DBGrid()->columnByField(QStringLiteral("FinArticleKod")))
            RunGuarded([this] { ChooseFlowBookIntoField(Dataset(), FinArticleBook, QStringLiteral("FinArticleId")); });
        else if (column == DBGrid()->columnByField(QStringLiteral("CurrencyKod")))
            RunGuarded([this] { ChooseFlowBookIntoField(Dataset(), CurrencyBook, QStringLiteral("CurrencyId")); });
    });
    if (TPDListDataset *rows = Dataset()) {
        connect(rows, &TPDListDataset::beforePost, this, [this] { checkLineBeforePost(); });
        // The grid has no year column, so a new row has to get the shown year here. Without it the
        // row would not belong to the budget being edited.
        connect(rows, &TPDListDataset::newRecord, this, [this] {
            if (auto *line = qobject_cast<TpdFinSmeta *>(Dataset()->GetCurrentObject()))
                line->SetYear(m_year);
        });
    }
}

// Builds the first of January of the typed year and lets QDate judge it. "2024" passes, "20a4"
// fails, and so does "0000", since QDate has no year 0.
bool TFormSmetaDlg::IsValidYearText(const QString &text)
{
    return QDate::fromString(QStringLiteral("01.01.") + text.trimmed(), QStringLiteral("dd.MM.yyyy")).isValid();
}

// The lines are picked by m_year alone, so m_year must be set before the list is loaded, as
// LoadDetails and LoadYear do.
void TFormSmetaDlg::CreateListByFilter()
{
    SetList(TpdFinSmetaList::CreateByYear(GetSession(), m_year));
}

void TFormSmetaDlg::LoadDetails()
{
    TFormBaseGridDetailsDB::LoadDetails();
    auto *line = qobject_cast<TpdFinSmeta *>(EditParams() ? EditParams()->PDObject : nullptr);
    m_year = line ? line->Year() : 0;
    // Setting the text from code does not emit editingFinished, so this does not start LoadYear.
    edmYear->setText(QString::number(m_year));
    // The user's changes land in the rows of the grid and not in this object, so it is marked as
    // changed by hand.
    if (TPDObject *copy = WorkingCopy())
        copy->SetModified(true);
    LoadList();
}

// Posts the row still being edited, then saves the whole list. The post comes first because it
// runs checkLineBeforePost and puts the open row into the list; if the check throws, SaveAll is
// not reached.
void TFormSmetaDlg::saveShownLines()
{
    TPDListDataset *rows = Dataset();
    if (rows && rows->Active() && rows->State() != TPDListDataset::dsBrowse)
        rows->Post();
    if (TPDList *list = List())
        list->SaveAll();
}

// Switches the dialog to the typed year. An empty field is ignored and a wrong year is refused
// before anything is saved or replaced.
void TFormSmetaDlg::LoadYear()
{
    const QString text = edmYear->text().trimmed();
    if (text.isEmpty())
        return;
    if (!IsValidYearText(text))
        throw EFWError(QStringLiteral("Неправильно заполнен год"));
    // The shown lines are saved while the old list is still in place, since LoadList replaces it.
    // If saving throws, m_year and the grid stay on the old year.
    saveShownLines();
    m_year = text.toInt();
    LoadList();
}

// Refuses a second line with the same year, article and currency. Two lines of 2024 for one
// article are allowed as long as their currencies differ.
void TFormSmetaDlg::checkLineBeforePost()
{
    auto *line = qobject_cast<TpdFinSmeta *>(Dataset()->GetCurrentObject());
    if (!line)
        return;
    bool twin = false;
    // the lines of the grid first (some may not be saved yet), then the stored ones
    if (TPDList *list = List())
        for (int i = 0; i < list->Count() && !twin; ++i) {
            // The line being posted may already be in the list, so it is skipped by pointer;
            // otherwise it would count as its own twin.
            auto *other = qobject_cast<TpdFinSmeta *>(list->Item(i));
            twin = other && other != line && other->Year() == line->Year()
                && other->FinArticleId() == line->FinArticleId() && other->CurrencyId() == line->CurrencyId();
        }
    if (twin || line->Check())
        throw EFWError(QStringLiteral("Такая запись уже существует."));
}

// Saves the lines when the dialog is accepted. A failure is reported and returned as false, which
// tells the caller the changes were not applied.
bool TFormSmetaDlg::ApplyChanges()
{
    try {
        saveShownLines();
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"), QStringLiteral("Ошибка при сохранении"));
        return false;
    }
    return true;
}

// --- calculation types ---------------------------------------------------------------------------

TFormTypeCalc::TFormTypeCalc(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Типы финансовых расчётов (учетные операции)"));
    // All columns are read-only: a type is changed through TFormTypeCalcDlg, opened by the
    // handlers below.
    addColumns(DBGrid(), {{"Kod", "Код", GridColumnKind::Number, 60, true},
                          {"Name", "Наименование", GridColumnKind::Text, 250, true},
                          {"ShortName", "Сокращение", GridColumnKind::Text, 100, true},
                          {"Info", "Описание", GridColumnKind::Text, 250, true}});
    SetActionHandler(QStringLiteral("aInsert"), [this] { InsertTypeCalc(); });
    SetActionHandler(QStringLiteral("aEdit"), [this] { EditTypeCalc(); });
    SetActionHandler(QStringLiteral("aForm"), [this] { ViewTypeCalc(); });
}

// Ends the transaction of an insert or an edit. The list is refreshed for either result, unlike in
// the budget list, where a cancelled dialog refreshes only after a rollback.
void TFormTypeCalc::finishDialog(int result)
{
    if (result == 1) {
        if (UseTransactions())
            GetSession()->Commit();
    } else if (UseTransactions()) {
        GetSession()->Rollback();
    }
    RefreshExecute(false);
}

// Saves an empty type before the dialog opens, because the settings entered there carry the type's
// id. With transactions on, a failed lock or a cancelled dialog removes that row by rollback.
void TFormTypeCalc::InsertTypeCalc()
{
    if (!CheckInsertRight())
        return;
    std::unique_ptr<TpdFinTypeCalc> type(new TpdFinTypeCalc(GetSession()));
    // The type has no values yet, so it is marked as changed to have Save write it.
    type->SetModified(true);
    type->Save();
    if (!TFormBaseDB::CheckObjectState(type->Lock())) {
        if (UseTransactions())
            GetSession()->Rollback();
        return;
    }
    finishDialog(TFormBaseDB::ExecuteInSession(&TFormTypeCalcDlg::staticMetaObject, type.get(),
                                               TParamsEdit::mdInsert, GetSession(), QVariant(), nullptr));
}

// The right to change the record is checked first, then the lock is taken, and only then does the
// dialog open. Nothing has been written by that point, so a refusal simply returns.
void TFormTypeCalc::EditTypeCalc()
{
    TPDListDataset *ds = Dataset();
    TPDObject *type = ds && ds->Active() && !ds->IsEmpty() ? ds->GetCurrentObject() : nullptr;
    if (!type)
        return;
    if (!CanChangeRecord()) {
        zelmar::operations::RefuseEdit();
        return;
    }
    if (!TFormBaseDB::CheckObjectState(type->Lock()))
        return;
    finishDialog(TFormBaseDB::ExecuteInSession(&TFormTypeCalcDlg::staticMetaObject, type, TParamsEdit::mdEdit,
                                               GetSession(), QVariant(), nullptr));
}

// Viewing takes no lock and does not go through finishDialog, so it neither ends a transaction nor
// refreshes the list.
void TFormTypeCalc::ViewTypeCalc()
{
    TPDListDataset *ds = Dataset();
    if (TPDObject *type = ds && ds->Active() && !ds->IsEmpty() ? ds->GetCurrentObject() : nullptr)
        TFormBaseDB::ExecuteInSession(&TFormTypeCalcDlg::staticMetaObject, type, TParamsEdit::mdView, GetSession(),
                                      QVariant(), nullptr);
}

// --- calculation-type dialog ---------------------------------------------------------------------

TFormTypeCalcDlg::TFormTypeCalcDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseGridDetailsDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Типы финансовых расчётов (учетная операция)"));
    auto *form = new QFormLayout(PanelHead());
    const auto edit = [this, form](const char *name, const char *caption, int length) {
        auto *e = new QLineEdit(PanelHead());
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(length);
        form->addRow(QString::fromUtf8(caption), e);
        return e;
    };
    edKod = edit("edKod", "Код", 20);
    edName = edit("edName", "Наименование", 250);
    edShortName = edit("edShortName", "Сокращение", 20);
    edInfo = edit("edInfo", "Описание", 250);
    // Two account and formula pairs share the captions "Счет" and "Формула". Only the field names,
    // ending in Sr and Ob, tell them apart, so the button handler compares fields.
    addColumns(DBGrid(), {{"TypeDK", "Д/К", GridColumnKind::Number, 40, true},
                          {"BalanceArticleSrKod", "Счет", GridColumnKind::Button, 80, false},
                          {"FormulaSr", "Формула", GridColumnKind::Button, 160, false},
                          {"BalanceArticleObKod", "Счет", GridColumnKind::Button, 80, false},
                          {"FormulaOb", "Формула", GridColumnKind::Button, 160, false},
                          {"PrimaryDocArticleShortName", "Типы линий П/Д", GridColumnKind::Button, 120, false},
                          {"Sign", "Знак (акт./ обязат.)", GridColumnKind::Text, 60, false}});
    connect(DBGrid(), &DataGrid::buttonClicked, this, [this](int column, int, int) {
        const auto is = [this, column](const char *field) {
            return column == DBGrid()->columnByField(QLatin1String(field));
        };
        if (is("BalanceArticleSrKod"))
            RunGuarded([this] { ChooseFlowBookIntoField(Dataset(), WireAccountBook, QStringLiteral("BalanceArticleSrID")); });
        else if (is("BalanceArticleObKod"))
            RunGuarded([this] { ChooseFlowBookIntoField(Dataset(), WireAccountBook, QStringLiteral("BalanceArticleObID")); });
        else if (is("PrimaryDocArticleShortName"))
            RunGuarded([this] { ChooseFlowBookIntoField(Dataset(), LineTypeBook, QStringLiteral("PrimaryDocArticleID")); });
        else if (is("FormulaSr"))
            RunGuarded([this] { EditFormula(1); });
        else if (is("FormulaOb"))
            RunGuarded([this] { EditFormula(2); });
    });
    if (TPDListDataset *rows = Dataset()) {
        connect(rows, &TPDListDataset::beforePost, this, [this] { checkSettingBeforePost(); });
        // Ties a new setting to the type shown in the header. The type already has its id here,
        // because InsertTypeCalc saves it first.
        connect(rows, &TPDListDataset::newRecord, this, [this] {
            if (auto *setting = qobject_cast<TpdBalanceSetting *>(Dataset()->GetCurrentObject()))
                if (TpdFinTypeCalc *type = TypeCalc())
                    setting->SetTypeCalcID(type->GetID());
        });
    }
}

// Gives null when there are no edit parameters or the object is of another class, so callers test
// the result.
TpdFinTypeCalc *TFormTypeCalcDlg::TypeCalc() const
{
    return qobject_cast<TpdFinTypeCalc *>(EditParams() ? EditParams()->PDObject : nullptr);
}

void TFormTypeCalcDlg::LoadList()
{
    TpdFinTypeCalc *type = TypeCalc();
    if (!type) {
        TFormBaseGridDetailsDB::LoadList();
        return;
    }
    // the type's own settings (owned by it), so that what the grid edits is what it saves
    TPDListDataset *lines = Dataset();
    // The dataset is closed while its list is exchanged and opened again once the grid is attached
    // to it.
    lines->Close();
    lines->SetPDList(type->BalanceSettingList());
    if (DBGrid()->dataset() != lines)
        DBGrid()->setDataset(lines);
    lines->Open();
}

void TFormTypeCalcDlg::LoadDetails()
{
    TFormBaseGridDetailsDB::LoadDetails();
    if (TpdFinTypeCalc *type = TypeCalc()) {
        // A code of 0 is shown as an empty field. The 'g' format with 15 digits prints 12.5 as
        // "12.5" and 3 as "3", without trailing zeros.
        edKod->setText(type->Kod() == 0 ? QString() : QString::number(type->Kod(), 'g', 15));
        edName->setText(type->Name());
        edShortName->setText(type->ShortName());
        edInfo->setText(type->Info());
    }
    const bool readOnly = GetEditMode() == TParamsEdit::mdView;
    for (QLineEdit *e : {edKod, edName, edShortName, edInfo})
        e->setReadOnly(readOnly);
    LoadList();
}

// Changes in the header fields and the grid are not tracked one by one, so outside view mode the
// dialog counts as changed.
bool TFormTypeCalcDlg::IsModified()
{
    return GetEditMode() != TParamsEdit::mdView;
}

// One formula of the two is enough. Text made only of spaces counts as empty, so "  " in one and
// nothing in the other is refused.
void TFormTypeCalcDlg::checkSettingBeforePost()
{
    auto *setting = qobject_cast<TpdBalanceSetting *>(Dataset()->GetCurrentObject());
    if (setting && setting->FormulaSr().trimmed().isEmpty() && setting->FormulaOb().trimmed().isEmpty())
        throw EFWError(QStringLiteral("Задайте формулу!"));
}

bool TFormTypeCalcDlg::ApplyChanges()
{
    TpdFinTypeCalc *type = TypeCalc();
    if (!type)
        return false;
    TPDListDataset *rows = Dataset();
    // An open row is posted before the header is copied, so a setting refused by
    // checkSettingBeforePost stops the method while the type is still untouched.
    if (rows && rows->Active() && rows->State() != TPDListDataset::dsBrowse)
        rows->Post();
    // Accepts a decimal comma: "12,5" becomes 12.5. An empty field gives 0, the counterpart of
    // LoadDetails showing 0 as empty.
    type->SetKod(edKod->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
    type->SetName(edName->text());
    type->SetShortName(edShortName->text());
    type->SetInfo(edInfo->text());
    // The type is saved before its settings, which refer to it by id.
    type->Save();
    type->BalanceSettingList()->SaveAll();
    return true;
}

// Tag 1 edits FormulaSr, another tag FormulaOb. Without a current setting, or in view mode, the
// formula window does not open.
void TFormTypeCalcDlg::EditFormula(int tag)
{
    TPDListDataset *rows = Dataset();
    auto *setting = rows && rows->Active() ? qobject_cast<TpdBalanceSetting *>(rows->GetCurrentObject()) : nullptr;
    if (!setting || GetEditMode() == TParamsEdit::mdView)
        return;
    const QString field = tag == 1 ? QStringLiteral("FormulaSr") : QStringLiteral("FormulaOb");
    TFormFormulaSum dialog(this);
    dialog.SetFormula(tag == 1 ? setting->FormulaSr() : setting->FormulaOb());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The row enters editing only after the formula is accepted, so a cancel leaves it as it was.
    // A row already being edited or inserted keeps its state.
    if (rows->State() == TPDListDataset::dsBrowse)
        rows->Edit();
    rows->SetFieldValue(field, dialog.Formula());
    // The value was set from code and not typed in the grid, so the change of the row is announced
    // here.
    rows->RowChanged(rows->CurrentRow());
}

// Strips the keyword wrapping from the revision chain, ignoring case: "$Revision:1.0$" becomes
// "1.0". The expression is static, so it is built once.
QString TFormTypeCalcDlg::RevisionText()
{
    static const QRegularExpression revision(QStringLiteral("revision:"), QRegularExpression::CaseInsensitiveOption);
    QString text = FlowFormRevisionChain(&staticMetaObject);
    text.remove(revision);
    text.remove(QLatin1Char('$'));
    return text;
}

// A list form whose class name is already registered is skipped, so an earlier registration keeps
// its caption. The budget dialog goes into the separate registry of dialog forms.
void RegisterFinBudgetForms()
{
    for (const auto &[cls, caption] : {std::pair {&TFormSmeta::staticMetaObject, "Смета раходов"},
                                       std::pair {&TFormTypeCalc::staticMetaObject,
                                                  "Типы финансовых расчётов (учетные операции)"}})
        if (!LookupFormClass(QLatin1String(cls->className())))
            RegisterFormClass(cls, QString::fromUtf8(caption));
    RegisterFlowDlgForm(&TFormSmetaDlg::staticMetaObject, QStringLiteral("Смета"));
}
