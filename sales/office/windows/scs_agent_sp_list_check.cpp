// "Передаточная опись чеков", "Финансовый отчет" and the printed list.
#include "scs_agent_sp_list_check.h"

#include "scs_office_books.h"

#include <sales/model/scs_invoice_common.h>
#include <sales/model/scs_sp_account_agent.h>
#include <sales/model/scs_sp_account_line_oplata.h>
#include <sales/reports/scs_pd_report_to_airline.h>

#include <finance/model/fin_pd_services.h>
#include <flow/windows/flow_dlg_registry.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/windows/sprstd_grid_columns.h>
#include <reports/engine/rpt_engine.h>
#include <reports/report_registry.h>
#include <reports/windows/reports_windows.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/params_edit.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sql_object.h>

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSet>

#include <memory>

namespace {

// Shows the lists of cheques handed to the bank, edits one list with its payment lines, and prints
// it. Existing payments reach a list through a temporary TPDList, filled by a query or by the
// user's choice, which GatherLines stores in a savepoint and then moves into the list's own lines;
// ReleaseLines goes the opposite way. Both write the payments at once, while the head's sum and
// count are worked out only in ApplyChanges. The financial report variant reuses this dialog but
// creates its payments itself, and the printed form reads the same lines through a second dataset.
const QString LinesOfListCheck = QStringLiteral("CreateForListCheck");

// A head edit with a choose button, bound to a path of the head dataset.
TbrxDBButtonEditLabeled *placeChooser(TFormBaseDBGrid *form, QWidget *head, const char *name, const QString &caption,
                                      const QString &field, int top, int width)
{
    auto *edit = new TbrxDBButtonEditLabeled(head);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(470, top, width, 22);
    edit->EditLabel()->setText(caption);
    edit->SetLabelPosition(TEditLabelLink::lpLeft);
    edit->SetDataSource(form->DatasetHead());
    edit->SetDataField(field);
    // the head is locked with its lines: the list's lines are of its currency and pay type
    edit->setProperty("Tag", 1);
    // The edit shows a path such as Currency.Kod, while the choice is stored as an id in
    // CurrencyId, so typed text would have nowhere to go. The value changes through the button
    // handler, which ends in chooseIntoHead.
    edit->DBSupport()->SetReadOnly(true);
    return edit;
}

// A button of the bottom panel, before OK and Cancel.
QPushButton *addBottomButton(TFormBaseDBGrid *form, const char *name, const QString &caption, int at)
{
    auto *button = new QPushButton(caption, form->BottomPanel());
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    // The position counts the items already in the layout, so the order of the calls matters:
    // btLoadAll goes in at 1, then btDeleteAll at 2, right after it. If the panel's layout is not
    // a QBoxLayout, the button is still a child of the panel but is given no place in it.
    if (auto *layout = qobject_cast<QBoxLayout *>(form->BottomPanel()->layout()))
        layout->insertWidget(at, button);
    return button;
}

// AddListColumn returns the index of the new column, and that index is what ties the column to its
// band. The band must therefore have been added to the grid first.
void addBandColumn(DataGrid *grid, int band, const QString &field, const QString &caption, GridColumnKind kind, int width)
{
    grid->setColumnBand(AddListColumn(grid, field, caption, kind, width, true), band);
}

} // namespace

// --- the list -------------------------------------------------------------------------------------

TFormScsAgentSpListCheck::TFormScsAgentSpListCheck(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocNumDat(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Передаточная опись чеков"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("ScsTypePay.Kod"), QStringLiteral("Код"), GridColumnKind::Text, 50, true);
    AddListColumn(grid, QStringLiteral("ScsTypePay.Name"), QStringLiteral("Тип оплаты"), GridColumnKind::Text, 150, true);
    AddListColumn(grid, QStringLiteral("Currency.Kod"), QStringLiteral("Вал."), GridColumnKind::Text, 50, true);
    // Psum and Kol are the values ApplyChanges stored at the last save of each list; they are not
    // summed from the payments when this grid is shown.
    AddListColumn(grid, QStringLiteral("Psum"), QStringLiteral("Сумма"), GridColumnKind::Currency, 100, true);
    AddListColumn(grid, QStringLiteral("Org.Name"), QStringLiteral("Банк"), GridColumnKind::Text, 200, true);
    AddListColumn(grid, QStringLiteral("Kol"), QStringLiteral("Кол-во"), GridColumnKind::Number, 60, true);
}

// --- the dialog -----------------------------------------------------------------------------------

TFormScsAgentSpListCheckDlg::TFormScsAgentSpListCheckDlg(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocNumDatDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Передаточная опись чеков / Cleared cheques"));
    edpCurrency = placeChooser(this, PanelHead(), "edpCurrency", QStringLiteral("Вал."), QStringLiteral("Currency.Kod"), 8, 80);
    edpTypePay = placeChooser(this, PanelHead(), "edpTypePay", QStringLiteral("Тип оплаты"),
                              QStringLiteral("ScsTypePay.Name"), 34, 200);
    edpOrg = placeChooser(this, PanelHead(), "edpOrg", QStringLiteral("Банк"), QStringLiteral("Org.Name"), 60, 260);
    edpCurrency->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { ChooseCurrency(); }); };
    edpTypePay->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { ChooseTypePay(); }); };
    edpOrg->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { ChooseOrg(); }); };

    btLoadAll = addBottomButton(this, "btLoadAll", QStringLiteral("Загрузить все"), 1);
    btDeleteAll = addBottomButton(this, "btDeleteAll", QStringLiteral("Удалить все"), 2);
    connect(btLoadAll, &QPushButton::clicked, this, [this] { RunGuarded([this] { LoadAllClick(); }); });
    connect(btDeleteAll, &QPushButton::clicked, this, [this] { RunGuarded([this] { DeleteAllClick(); }); });
    miAddByList = new QAction(QStringLiteral("Добавить списком"), this);
    miAddByList->setObjectName(QStringLiteral("miAddByList"));
    pmMainMenu()->addAction(miAddByList);
    connect(miAddByList, &QAction::triggered, this, [this] { RunGuarded([this] { AddByListClick(); }); });

    // lines are gathered and released, never typed, copied or deleted
    DBGrid()->setReadOnly(true);
    SetActionHandler(QStringLiteral("aInsert"), {});
    SetActionHandler(QStringLiteral("aCopy"), {});
    SetActionHandler(QStringLiteral("aEdit"), {});
    // Delete stays available but means release: the payment leaves this list and remains in the
    // database.
    SetActionHandler(QStringLiteral("aDelete"), [this] { DeleteLineExecute(); });
    buildLineColumns();
}

void TFormScsAgentSpListCheckDlg::buildLineColumns()
{
    DataGrid *grid = DBGrid();
    // Remembered before the first column is added, so that the financial report can strip exactly
    // what follows. If the grid already holds 1 column, LineColumnsFrom is 1 and the seven columns
    // below take the indexes 1 to 7.
    LineColumnsFrom = grid->columnCount();
    int band = grid->addBand(QStringLiteral("Платежный документ"));
    addBandColumn(grid, band, QStringLiteral("NumDoc"), QStringLiteral("№"), GridColumnKind::Text, 80);
    addBandColumn(grid, band, QStringLiteral("DatDoc"), QStringLiteral("Дата"), GridColumnKind::Date, 80);
    band = grid->addBand(QStringLiteral("Эмитент"));
    addBandColumn(grid, band, QStringLiteral("BankDoc"), QStringLiteral("Банк"), GridColumnKind::Text, 150);
    addBandColumn(grid, band, QStringLiteral("Org.Name"), QStringLiteral("Название"), GridColumnKind::Text, 180);
    band = grid->addBand(QStringLiteral("Счет"));
    addBandColumn(grid, band, QStringLiteral("ScsSpAccount.Num"), QStringLiteral("№"), GridColumnKind::Number, 70);
    addBandColumn(grid, band, QStringLiteral("ScsSpAccount.Dat"), QStringLiteral("Дата"), GridColumnKind::Date, 80);
    band = grid->addBand(QStringLiteral("Сумма"));
    addBandColumn(grid, band, QStringLiteral("Psum"), QStringLiteral("Сумма"), GridColumnKind::Currency, 100);
}

TpdScsAgentSpListCheck *TFormScsAgentSpListCheckDlg::List() const
{
    // Gives null when there is no working copy or it is of another class. Editable tests for this,
    // so code that has passed Editable may use the result without a test of its own.
    return qobject_cast<TpdScsAgentSpListCheck *>(WorkingCopy());
}

TpdScsAgentSpAccountLineOplata *TFormScsAgentSpListCheckDlg::CurrentLine() const
{
    TPDListDataset *lines = Dataset();
    // The dataset is closed for part of ReleaseLines, so it is asked for its current object only
    // while active.
    return lines->Active() ? qobject_cast<TpdScsAgentSpAccountLineOplata *>(lines->GetCurrentObject()) : nullptr;
}

// The common guard of every command that changes the list: there must be a list, the mode must not
// be view, and the edit parameters, if there are any, must not be read-only. It does not look at
// HeadLocked, which chooseIntoHead tests separately.
bool TFormScsAgentSpListCheckDlg::Editable() const
{
    const TParamsEdit *edit = EditParams();
    return List() && GetEditMode() != TParamsEdit::mdView && !(edit && edit->ReadOnly);
}

void TFormScsAgentSpListCheckDlg::LoadDetails()
{
    // The defaults are set after the base has loaded the details, and only in insert mode, so
    // opening a stored list never replaces its currency or bank.
    TFormFlowDocNumDatDlg::LoadDetails();
    TpdScsAgentSpListCheck *list = List();
    if (!list || GetEditMode() != TParamsEdit::mdInsert)
        return;
    TDMSession *session = GetSession();
    // the bank of the list made last, other than this one (stored already)
    std::unique_ptr<TpdScsAgentSpListCheck> last(TpdScsAgentSpListCheck::CreateLastExcept(nullptr, session, list->GetID()));
    // When no other list exists, the loaded object has no id and the bank is left empty for the
    // user to choose.
    const TObjectID bank = last->HasID() ? last->OrgId() : TObjectID();
    TPDListDataset *head = DatasetHead();
    const QList<std::pair<QString, TObjectID>> values {{QStringLiteral("CurrencyId"), GetNdeCurrencyID(session)},
                                                       {QStringLiteral("OrgId"), bank}};
    for (const auto &[field, id] : values) {
        // While the head dataset is being edited, the value goes through it and so joins the
        // pending edit. Otherwise it is written to the property of the object itself, which the
        // dataset does not notice, hence the RowChanged call after the loop.
        if (head->Active() && head->State() != TPDListDataset::dsBrowse)
            head->SetFieldValue(field, QVariant::fromValue(id));
        else
            list->setProperty(qPrintable(field), QVariant::fromValue(id));
    }
    if (head->Active() && head->State() == TPDListDataset::dsBrowse)
        head->RowChanged(head->CurrentRow());
}

// Puts an id chosen from a reference book into the head. The current value is handed to the
// selector and overwritten by the choice; when the selection is cancelled, the head is left
// untouched. Storing follows the same two ways as LoadDetails: through the dataset during an edit,
// otherwise into the property followed by RowChanged.
void TFormScsAgentSpListCheckDlg::chooseIntoHead(int book, const QString &idField, const QString &keyField)
{
    TpdScsAgentSpListCheck *list = List();
    if (!Editable() || HeadLocked())
        return;
    QVariant value = list->property(qPrintable(idField));
    if (!SelectFromNsi(keyField, value, book))
        return;
    const QVariant id = QVariant::fromValue(VariantToObjectID(value));
    TPDListDataset *head = DatasetHead();
    if (head->Active() && head->State() != TPDListDataset::dsBrowse) {
        head->SetFieldValue(idField, id);
    } else {
        list->setProperty(qPrintable(idField), id);
        if (head->Active())
            head->RowChanged(head->CurrentRow());
    }
}

void TFormScsAgentSpListCheckDlg::ChooseCurrency()
{
    chooseIntoHead(ScsOfficeBooks::Currency, QStringLiteral("CurrencyId"));
}

void TFormScsAgentSpListCheckDlg::ChooseTypePay()
{
    chooseIntoHead(ScsOfficeBooks::TypePay, QStringLiteral("ScsTypePayID"));
}

void TFormScsAgentSpListCheckDlg::ChooseOrg()
{
    chooseIntoHead(ScsOfficeBooks::Org, QStringLiteral("OrgId"));
}

// Expects a temporary list that still owns its lines. Only lines that are really moved change
// owner; those already present stay in the temporary list and go with it when the caller drops it.
// If nothing is left to move, the list is not even marked as modified.
void TFormScsAgentSpListCheckDlg::GatherLines(TPDList *taken)
{
    TpdScsAgentSpListCheck *list = List();
    TDMSession *session = GetSession();
    // a payment already on this list is not taken twice
    QSet<QString> present;
    TpdFlowLineDatNumList *lines = list->Lines();
    for (int i = 0; i < lines->Count(); ++i)
        present << IDToStr(lines->GetItem(i)->GetID());
    QList<TpdScsAgentSpAccountLineOplata *> moving;
    // Walks from the end, so the order is reversed: a query result X, Y, Z is moved as Z, Y, X and
    // X becomes the current row. AddByListClick fills its list backwards to cancel this out.
    for (int i = taken->Count() - 1; i >= 0; --i) {
        auto *line = static_cast<TpdScsAgentSpAccountLineOplata *>(taken->GetItem(i));
        if (!present.contains(IDToStr(line->GetID())))
            moving << line;
    }
    if (moving.isEmpty())
        return;
    const TObjectID listId = list->GetID();
    const TDateTime dat = list->Dat();
    // Only the stored rows and the fields of the temporary objects change in here. If a Save
    // throws, the change of parent below is never reached, so the list's lines in memory are as
    // before and the half-changed objects remain with the temporary list.
    ScsInSavepoint(session, QStringLiteral("SCS_LIST_CHECK_GATHER"), [&] {
        for (TpdScsAgentSpAccountLineOplata *line : std::as_const(moving)) {
            line->SetDocId(listId);
            line->SetDatDoc(dat);
            line->SetModified(true);
            line->Save();
        }
        return true;
    });
    // every line stored: now they belong to the list's lines
    for (TpdScsAgentSpAccountLineOplata *line : std::as_const(moving))
        line->SetParent(lines);
    // The head's sum and count are now out of date. Marking the list as modified records that it
    // has changed, and ApplyChanges recounts both from the lines.
    list->SetModified(true);
    RefreshLines();
    // Done after RefreshLines, since the row can be found only once the dataset shows the moved
    // lines. The list of moved lines is not empty here, so last() is valid.
    Dataset()->Locate(QStringLiteral("ID"), IDToStr(moving.last()->GetID()));
}

// Runs in a fixed order: close the dataset, take the lines out of the list, clear and store them
// in a savepoint, and delete the objects only when all are stored. Until then the objects are
// needed, because a failure puts them back. The caller passes its own list of pointers, as
// list->Lines() shrinks on the way.
void TFormScsAgentSpListCheckDlg::ReleaseLines(const QList<TpdScsAgentSpAccountLineOplata *> &lines)
{
    TpdScsAgentSpListCheck *list = List();
    if (lines.isEmpty())
        return;
    TDMSession *session = GetSession();
    TpdFlowLineDatNumList *listLines = list->Lines();
    struct Kept
    {
        TpdScsAgentSpAccountLineOplata *line;
        QString numDoc;
        TDateTime datDoc;
    };
    QList<Kept> kept;
    TPDListDataset *ds = Dataset();
    // The grid must not keep rows for objects that are about to change owner and be deleted. Both
    // the normal path and the failure path end in RefreshLines.
    ds->Close();
    // out of the list's lines first: a line among its document's lines is saved with that document
    for (TpdScsAgentSpAccountLineOplata *line : lines) {
        // Number and date are noted before they are cleared. The list's id needs no copy, as it is
        // the same for each line and is read from the list again on failure.
        kept << Kept {line, line->NumDoc(), line->DatDoc()};
        line->SetParent(session);
    }
    try {
        ScsInSavepoint(session, QStringLiteral("SCS_LIST_CHECK_RELEASE"), [&] {
            for (TpdScsAgentSpAccountLineOplata *line : lines) {
                line->SetDocId(TObjectID());
                line->SetNumDoc(QString());
                line->SetDatDoc(TDateTime());
                line->SetModified(true);
                line->Save();
            }
            return true;
        });
    } catch (...) {
        // nothing released: the lines back in the list as they were
        for (const Kept &k : std::as_const(kept)) {
            // The savepoint concerns the database, not the objects, so their fields are restored
            // by hand before they rejoin the list. The exception is then passed on, after the grid
            // has been refreshed.
            k.line->SetDocId(list->GetID());
            k.line->SetNumDoc(k.numDoc);
            k.line->SetDatDoc(k.datDoc);
            k.line->SetParent(listLines);
        }
        RefreshLines();
        throw;
    }
    // the payments stay in the database
    for (TpdScsAgentSpAccountLineOplata *line : lines)
        delete line;
    list->SetModified(true);
    RefreshLines();
}

void TFormScsAgentSpListCheckDlg::LoadAllClick()
{
    TpdScsAgentSpListCheck *list = List();
    if (!Editable())
        return;
    // Values still being typed must reach the list first, as its currency, pay type and date are
    // the query's parameters.
    commitPendingEdits();
    const QVariantList values {QVariant::fromValue(list->CurrencyId()), QVariant::fromValue(list->ScsTypePayID()),
                               QVariant::fromValue(list->Dat())};
    // Names and values are matched by position, so the two lists must keep the same order. The
    // bank is not among them: unlike AddByListClick, this command does not pass the list's OrgId.
    const QVariantList names {QStringLiteral("aCurrencyID"), QStringLiteral("aTypePayID"), QStringLiteral("aDat")};
    std::unique_ptr<TPDList> taken(TPDList::CreateBySQLFile(&TpdScsAgentSpAccountLineOplataList::staticMetaObject,
                                                            GetSession(),
                                                            &TpdScsAgentSpAccountLineOplata::staticMetaObject, values,
                                                            names, LinesOfListCheck));
    GatherLines(taken.get());
}

void TFormScsAgentSpListCheckDlg::AddByListClick()
{
    TpdScsAgentSpListCheck *list = List();
    if (!Editable())
        return;
    commitPendingEdits();
    // These parameters carry no names, so their order is what the payment lines' list relies on:
    // currency, bank, pay type, date.
    const QVariantList param {QVariant::fromValue(list->CurrencyId()), QVariant::fromValue(list->OrgId()),
                              QVariant::fromValue(list->ScsTypePayID()), QVariant::fromValue(list->Dat())};
    QVariant chosen;
    if (!SelectFromNsi(QStringLiteral("ID"), chosen, PaymentLinesBook, QString(), QString(), nullptr, false, QString(),
                       true, true, param, PaymentLinesListType))
        return;
    // The selector may give back a list of ids or a single one; a single id is wrapped so that one
    // loop serves both.
    const QVariantList ids = chosen.typeId() == QMetaType::QVariantList ? chosen.toList() : QVariantList {chosen};
    TDMSession *session = GetSession();
    auto taken = std::make_unique<TpdScsAgentSpAccountLineOplataList>(session);
    // the chosen order, the last chosen line current at the end
    for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
        const TObjectID id = VariantToObjectID(*it);
        if (id.isNull())
            continue;
        auto *line = static_cast<TpdScsAgentSpAccountLineOplata *>(taken->AddNew());
        line->Load(id);
        if (!line->HasID())
            throw EFWError(QStringLiteral("Линия оплаты ") + IDToStr(id) + QStringLiteral(" не найдена"));
    }
    GatherLines(taken.get());
}

void TFormScsAgentSpListCheckDlg::DeleteLineExecute()
{
    TpdScsAgentSpAccountLineOplata *line = CurrentLine();
    if (!Editable() || !line)
        return;
    // Both the form and the payment itself must agree, and this is settled before the user is
    // asked.
    if (!CanChangeRecord() || !line->CanDelete())
        return;
    if (!AskYesNo(QStringLiteral("Удалить запис(и)ь?"), TQuestionKind::Confirmation))
        return;
    ReleaseLines({line});
}

void TFormScsAgentSpListCheckDlg::DeleteAllClick()
{
    TpdScsAgentSpListCheck *list = List();
    if (!Editable())
        return;
    // The pointers are copied first, because ReleaseLines takes the lines out of list->Lines()
    // while it works. For a list without lines the copy is empty and ReleaseLines returns at once.
    QList<TpdScsAgentSpAccountLineOplata *> lines;
    for (int i = list->Lines()->Count() - 1; i >= 0; --i)
        lines << list->Line(i);
    ReleaseLines(lines);
}

// Stamps the lines again before the save, since the list's date or number may have changed after
// they were gathered; GatherLines sets no number at all. Lines and head are stored in one
// savepoint, and the result of the base's save is what the caller gets. In view mode nothing is
// recalculated and the base decides alone.
bool TFormScsAgentSpListCheckDlg::ApplyChanges()
{
    TpdScsAgentSpListCheck *list = List();
    if (!list || GetEditMode() == TParamsEdit::mdView)
        return TFormFlowDocNumDatDlg::ApplyChanges();
    commitPendingLines();
    bool applied = false;
    applied = ScsInSavepoint(GetSession(), QStringLiteral("SCS_LIST_CHECK_SAVE"), [&] {
        TpdFlowLineDatNumList *lines = list->Lines();
        double total = 0;
        const QString number = ScsNumberText(list->Num());
        for (int i = 0; i < lines->Count(); ++i) {
            TpdScsAgentSpAccountLineOplata *line = list->Line(i);
            total += line->Psum();
            line->SetDatDoc(list->Dat());
            line->SetNumDoc(number);
            line->Save();
        }
        TpdCurrency *currency = list->CurrencyId().isNull() ? nullptr : list->Currency();
        // The total is rounded once, by the rule of the list's currency, not line by line; without
        // a currency it is stored as summed. Two lines of 10.50 and 20.25 add up to 30.75, with
        // Kol 2.
        list->SetPsum(currency ? currency->RoundSum(total) : total);
        list->SetKol(lines->Count());
        return TFormFlowDocNumDatDlg::ApplyChanges();
    });
    return applied;
}

// --- "Финансовый отчет" ---------------------------------------------------------------------------

TFormScsAgentSpListPayDlg::TFormScsAgentSpListPayDlg(QWidget *owner, const QString &keySuffix)
    : TFormScsAgentSpListCheckDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Финансовый отчет"));
    // The base constructor has already run and emptied aInsert, so this handler must be set
    // afterwards. The other handlers stay as the base set them, so deleting a line here releases
    // it too.
    SetActionHandler(QStringLiteral("aInsert"), [this] { InsertLineExecute(); });
    buildPayColumns();
}

std::function<bool(QWidget *, TpdScsAgentSpAccountLineOplata *)> &TFormScsAgentSpListPayDlg::PaymentDialog()
{
    // One function object shared by all these dialogs, returned by reference so that start-up code
    // can assign it. Until then it is empty, which InsertLineExecute tests before calling it.
    static std::function<bool(QWidget *, TpdScsAgentSpAccountLineOplata *)> dialog;
    return dialog;
}

void TFormScsAgentSpListPayDlg::buildPayColumns()
{
    DataGrid *grid = DBGrid();
    // Removing from the end keeps the remaining indexes valid and stops at the columns that were
    // there before buildLineColumns. The bands themselves stay in the grid and are only hidden.
    while (grid->columnCount() > LineColumnsFrom)
        grid->removeColumn(grid->columnCount() - 1);
    grid->setBandsVisible(false);
    AddListColumn(grid, QStringLiteral("ScsTypePay.ShortName"), QStringLiteral("Тип"), GridColumnKind::Text, 60, true);
    AddListColumn(grid, QStringLiteral("ScsTypePay.Name"), QStringLiteral("Название"), GridColumnKind::Text, 180, true);
    AddListColumn(grid, QStringLiteral("Currency.Kod"), QStringLiteral("Вал."), GridColumnKind::Text, 50, true);
    AddListColumn(grid, QStringLiteral("AddInf"), QStringLiteral("Описание"), GridColumnKind::Text, 220, true);
}

void TFormScsAgentSpListPayDlg::InsertLineExecute()
{
    TpdScsAgentSpListCheck *list = List();
    const auto &dialog = PaymentDialog();
    // without the payment dialog no payment can be entered
    if (!Editable() || !dialog)
        return;
    commitPendingEdits();
    TDMSession *session = GetSession();
    // The line is held here until it is accepted. It is saved before the dialog opens, so the
    // dialog works on a stored payment that already has the list's id, date, currency and pay
    // type; on cancel, Delete removes that row and the pointer frees the object.
    std::unique_ptr<TpdScsAgentSpAccountLineOplata> line(new TpdScsAgentSpAccountLineOplata(session));
    line->InitNewObject(this);
    line->SetDocId(list->GetID());
    line->SetAddDat(list->Dat());
    line->SetDatDoc(list->Dat());
    line->SetCurFareId(list->CurrencyId());
    line->SetCurrencyId(list->CurrencyId());
    line->SetScsTypePayId(list->ScsTypePayID());
    line->Save();
    if (!dialog(this, line.get())) {
        line->Delete();
        return;
    }
    line->SetParent(list->Lines());
    // Given up only after SetParent has handed the line to the list's lines; otherwise it would be
    // freed on return while the list still held it.
    TpdScsAgentSpAccountLineOplata *kept = line.release();
    list->SetModified(true);
    RefreshLines();
    Dataset()->Locate(QStringLiteral("ID"), IDToStr(kept->GetID()));
}

// --- the printed list -----------------------------------------------------------------------------

TFormScsAgentRepSpCheckList::TFormScsAgentRepSpCheckList(QWidget *owner, const QString &keySuffix)
    : TFormBaseReport(owner, keySuffix)
    , m_linesDataset(std::make_unique<TPDListDataset>())
{
    setWindowTitle(QStringLiteral("Передаточная опись чеков"));
}

TFormScsAgentRepSpCheckList::~TFormScsAgentRepSpCheckList()
{
    // The dataset points at lines owned by the report's data list. It is closed and detached here,
    // before the base destructor runs, so it never refers to lines that are gone.
    m_linesDataset->Close();
    m_linesDataset->SetPDList(nullptr);
}

bool TFormScsAgentRepSpCheckList::CheckParams()
{
    // The base is called for its effects and its result is not used. Whether the document exists
    // is found out later, when BuildReportData loads it and throws if it has no id.
    TFormBaseReport::CheckParams();
    ReportMode = 1;
    return true;
}

int TFormScsAgentRepSpCheckList::GetPageFlags() const
{
    return FlagTemplate;
}

TPDListDataset *TFormScsAgentRepSpCheckList::LinesDataset() const
{
    return m_linesDataset.get();
}

void TFormScsAgentRepSpCheckList::BuildReportData()
{
    ReportMode = 1;
    const TObjectID id = VariantToObjectID(DocIds);
    TDMSession *session = GetSession();
    auto *list = new TpdScsAgentSpListCheckList(session);
    auto *doc = static_cast<TpdScsAgentSpListCheck *>(list->AddNew());
    doc->Load(id);
    if (!doc->HasID())
        throw EFWError(QStringLiteral("Опись ") + IDToStr(id) + QStringLiteral(" не найдена"));
    SetDataList(list);

    m_linesDataset->Close();
    m_linesDataset->SetPDList(nullptr);
    // The dataset lives as long as the form, so a repeated build finds the fields of the previous
    // one. They are cleared before the same paths are added again, and the dataset is opened only
    // when both fields and list are set.
    m_linesDataset->ClearFields();
    m_linesDataset->AddPathFields(&TpdScsAgentSpAccountLineOplata::staticMetaObject,
                                  {QStringLiteral("DocId"), QStringLiteral("Psum"), QStringLiteral("NumDoc"),
                                   QStringLiteral("DatDoc"), QStringLiteral("BankDoc"), QStringLiteral("AddNum"),
                                   QStringLiteral("ScsSpAccount.Num"), QStringLiteral("ScsSpAccount.Dat"),
                                   QStringLiteral("Org.Name")});
    // the lines belong to the list, which the report's data list owns
    m_linesDataset->SetPDList(doc->Lines());
    m_linesDataset->Open();
    // The engine is given a plain pointer; the form keeps ownership. The name is the one under
    // which the template reaches the detail lines.
    Engine()->setDataset(QStringLiteral("Lines"), m_linesDataset.get());
}

void TFormScsAgentRepSpCheckList::BuildData()
{
    // The base goes first, as the extra fields are added to the master dataset it has prepared.
    TFormBaseReport::BuildData();
    Dataset()->ExtendDefaultFields(&TpdScsAgentSpListCheck::staticMetaObject,
                                   {QStringLiteral("Currency.Kod"), QStringLiteral("Org.Name"),
                                    QStringLiteral("Org.MailAddress")});
}

// --- registration ---------------------------------------------------------------------------------

void RegisterScsAgentSpListCheckForms()
{
    // Each class is looked up before it is registered, so calling this function again adds nothing
    // twice. The four classes go to three registries: forms, flow dialogs and reports.
    if (!LookupFormClass(QLatin1String(TFormScsAgentSpListCheck::staticMetaObject.className())))
        RegisterFormClass(&TFormScsAgentSpListCheck::staticMetaObject, QStringLiteral("Передаточная опись чеков"));
    if (!FindFlowDlgForm(QLatin1String(TFormScsAgentSpListCheckDlg::staticMetaObject.className()), true))
        RegisterFlowDlgForm(&TFormScsAgentSpListCheckDlg::staticMetaObject,
                            QStringLiteral("Передаточная опись чеков / Cleared cheques"));
    if (!FindFlowDlgForm(QLatin1String(TFormScsAgentSpListPayDlg::staticMetaObject.className()), true))
        RegisterFlowDlgForm(&TFormScsAgentSpListPayDlg::staticMetaObject, QString());
    if (!LookupReportClass(QLatin1String(TFormScsAgentRepSpCheckList::staticMetaObject.className())))
        RegisterTemplateReport(&TFormScsAgentRepSpCheckList::staticMetaObject, QStringLiteral("Передаточная опись чеков"));
}

void UnregisterScsAgentSpListCheckForms()
{
    // Each class must be removed from the registry it was entered in; the two dialogs go through
    // UnregisterFlowDlgForm, not UnregisterFormClass.
    UnregisterFormClass(&TFormScsAgentSpListCheck::staticMetaObject);
    UnregisterFlowDlgForm(&TFormScsAgentSpListCheckDlg::staticMetaObject);
    UnregisterFlowDlgForm(&TFormScsAgentSpListPayDlg::staticMetaObject);
    UnregisterReportForm(&TFormScsAgentRepSpCheckList::staticMetaObject);
}
