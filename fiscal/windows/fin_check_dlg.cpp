// The full dialog of a payment check.
#include "fin_check_dlg.h"

#include "fin_check_dlg_short.h"

#include <finance/model/fin_check.h>
#include <finance/model/fin_check_fiscal.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>
#include <refbooks/windows/sprstd_book_numbers.h>
#include <refbooks/windows/sprstd_org_dlg.h>

#include <forms/controls/brx_controls.h>
#include <forms/grid/grid_types.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>
#include <forms/base/slot_edge.h>

#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/form_pd_base_nsi.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_tree.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

// Two decimals with a point whatever the locale: 12.5 becomes "12.50".
QString amount(double v)
{
    return QString::number(v, 'f', 2);
}

// The list types of the books the head looks names up in: organisations by a name, persons by
// a name within an organisation, persons of an organisation.
constexpr int OrgByNameListType = 9;
constexpr int PeopleByNameListType = 2;
constexpr int PeopleOfOrgListType = 1;

// The fields that stay editable when the dialog is read-only.
const char *const AlwaysEditable[] = {"edOrg", "edPeopleClient", "edPeopleClientName", "edEmployee"};

} // namespace

// Builds the head above the lines, sets up the grid and connects both to the working copy. Most
// handlers run inside RunGuarded, which also tells its caller whether the action went through. The
// values themselves are filled in later by LoadDetails.
TFormFinCheckDlg::TFormFinCheckDlg(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocCurDlg(owner, keySuffix)
    , edFinCheckType(new QLineEdit(PanelHead()))
    , cbTypeOpl(new QComboBox(PanelHead()))
    , edCurrencyPay(new QLineEdit(PanelHead()))
    , edSum(new QLabel(PanelHead()))
    , edSumPay(new QLabel(PanelHead()))
    , btCheck(new QPushButton(QStringLiteral("Пробить Чек"), PanelHead()))
    , btCheckCopy(new QPushButton(QStringLiteral("Копия Чека"), PanelHead()))
    , edOrg(new TbrxButtonEdit(PanelHead()))
    , edPeopleClient(new TbrxButtonEdit(PanelHead()))
    , edPeopleClientName(new QLineEdit(PanelHead()))
    , edEmployee(new TbrxButtonEdit(PanelHead()))
{
    setWindowTitle(QStringLiteral("Квитанция на оплату"));
    ClientArea()->setMinimumWidth(1000);
    QWidget *head = PanelHead();
    // Positions are inside the head. Each label starts 110 to the left of its field and is 105
    // wide, so a field at 690 has its label from 580 to 685, and a field cannot start left of 110.
    const struct
    {
        QWidget *widget;
        const char *name;
        const char *caption;
        int left, top, width;
    } places[] = {{edFinCheckType, "edFinCheckType", "Тип операции", 690, 8, 160},
                  {cbTypeOpl, "cbTypeOpl", "Вид оплаты", 690, 34, 160},
                  {edCurrencyPay, "edCurrencyPay", "Валюта оплаты", 690, 60, 80},
                  {edSum, "edSum", "Сумма", 690, 86, 100},
                  {edSumPay, "edSumPay", "К оплате", 690, 112, 100},
                  {edOrg, "edOrg", "Организация", 110, 138, 280},
                  {edPeopleClient, "edPeopleClient", "Клиент", 470, 138, 380},
                  {edEmployee, "edEmployee", "Сотрудник", 110, 164, 280},
                  {edPeopleClientName, "edPeopleClientName", "ФИО клиента", 470, 164, 380}};
    // The lowest row starts at 164 and is 22 high, so it ends at 186, within this height.
    head->setFixedHeight(195);
    for (const auto &p : places) {
        p.widget->setObjectName(QLatin1String(p.name));
        auto *label = new QLabel(QString::fromUtf8(p.caption), head);
        label->setGeometry(p.left - 110, p.top, 105, 22);
        p.widget->setGeometry(p.left, p.top, p.width, 22);
    }
    edFinCheckType->setReadOnly(true);
    // The order must match the value indexes of TypeOpl: LoadDetails selects by ValueIndex, and a
    // choice is written back by its index.
    cbTypeOpl->addItems({QStringLiteral("CA"), QStringLiteral("CC")});
    btCheck->setObjectName(QStringLiteral("btCheck"));
    btCheckCopy->setObjectName(QStringLiteral("btCheckCopy"));
    btCheck->setGeometry(870, 8, 110, 26);
    btCheckCopy->setGeometry(870, 38, 110, 26);
    // In a dialog, Enter presses an auto-default button; with this off, Enter in a field cannot
    // start printing a check.
    for (QPushButton *b : {btCheck, btCheckCopy})
        b->setAutoDefault(false);
    // The order of adding gives the number that buttonClicked passes on: OrgButton and
    // ClientButton take 1 for the card and anything else for the choice from the book.
    edOrg->addButton(QStringLiteral("..."), QStringLiteral("Выбрать организацию"));
    edOrg->addButton(QStringLiteral("О"), QStringLiteral("Карточка организации"));
    edPeopleClient->addButton(QStringLiteral("..."), QStringLiteral("Выбрать клиента"));
    edPeopleClient->addButton(QStringLiteral("К"), QStringLiteral("Карточка клиента"));
    edEmployee->addButton(QStringLiteral("..."), QStringLiteral("Выбрать сотрудника"));
    connect(edOrg->lineEdit(), &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { OrgTyped(); }); });
    connect(edOrg, &GridButtonEdit::buttonClicked, this, [this](int b) { RunGuarded([this, b] { OrgButton(b); }); });
    connect(edPeopleClient->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { RunGuarded([this] { ClientTyped(); }); });
    connect(edPeopleClient, &GridButtonEdit::buttonClicked, this,
            [this](int b) { RunGuarded([this, b] { ClientButton(b); }); });
    connect(edEmployee, &GridButtonEdit::buttonClicked, this, [this](int) { RunGuarded([this] { EmployeeButton(); }); });
    connect(edPeopleClientName, &QLineEdit::editingFinished, this, [this] {
        RunGuarded([this] {
            TpdFinCheck *c = check();
            // editingFinished also comes when the field merely loses the focus, so the name is
            // written only if it differs.
            if (c && c->PeopleClientName() != edPeopleClientName->text())
                c->SetPeopleClientName(edPeopleClientName->text());
        });
    });

    DataGrid *grid = DBGrid();
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width;
    } columns[] = {{"Name", "Наименование", GridColumnKind::Button, 160}, {"Psum", "Стоимость", GridColumnKind::Currency, 90},
                   {"PsumPay", "К оплате", GridColumnKind::Currency, 90}, {"Dat", "Дата", GridColumnKind::Date, 90},
                   {"Num", "Номер", GridColumnKind::Text, 90}, {"Info1", "Содержание", GridColumnKind::Text, 140},
                   {"Info2", "Описание", GridColumnKind::Text, 140}};
    for (const auto &c : columns)
        grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width);
    connect(grid, &DataGrid::buttonClicked, this, [this, grid](int column, int, int) {
        // The column number is looked up by name at the click, so the order of the columns above
        // can change freely.
        if (column == grid->columnByName(QStringLiteral("Name")))
            RunGuarded([this] { ChooseLineName(); });
    });
    // lines that pay a source document: their cells are skipped, they are neither deleted nor copied
    GridStyleRule tied;
    // Asked per row, so in the same grid a line with a sale is locked while one entered by hand
    // stays open.
    tied.condition = [this](const QAbstractItemModel *, int row) { return RowTiedToSale(row); };
    tied.readOnly = true;
    grid->addStyleRule(tied);
    for (const char *name : {"aDelete", "aCopy"}) {
        const QString action = QLatin1String(name);
        // The present handler has to be fetched before it is replaced, as the new one calls it for
        // the rows that are not tied. It may be empty, hence the test before the call.
        const std::function<void()> run = ActionHandler(action);
        SetActionHandler(action, [this, run] {
            if (Dataset()->Active() && RowTiedToSale(Dataset()->CurrentRow()))
                return;
            if (run)
                run();
        });
    }
    // CheckLineAllowed reports a missing type or currency by an exception; RunGuarded turns that
    // into false, and the insertion is then aborted.
    connect(Dataset(), &TPDListDataset::beforeInsert, this, [this] {
        if (!RunGuarded([this] { CheckLineAllowed(); }))
            Dataset()->AbortOperation();
    });
    // Guards the dataset itself, for a deletion that does not pass through the wrapped action.
    connect(Dataset(), &TPDListDataset::beforeDelete, this, [this] {
        if (RowTiedToSale(Dataset()->CurrentRow()))
            Dataset()->AbortOperation();
    });
    // activated comes from a choice by the user and not from setCurrentIndex, so filling the
    // dialog does not write the value back into the check.
    connect(cbTypeOpl, &QComboBox::activated, this, [this](int index) {
        RunGuarded([this, index] {
            if (TpdFinCheck *c = check())
                c->SetTypeOplIndex(index);
        });
    });
    connect(edCurrencyPay, &QLineEdit::editingFinished, this, [this] {
        RunGuarded([this] {
            TpdFinCheck *c = check();
            TpdCurrency *currency = TpdCurrency::CreateByKod(c->GetSession(), edCurrencyPay->text().trimmed());
            // An unknown code ends the handler here, before the check is touched, so it keeps its
            // former payment currency.
            if (!currency->HasID())
                throw EFWError(QStringLiteral("Не найдена валюта ") + edCurrencyPay->text().trimmed());
            c->SetCurrencyPayId(currency->GetID());
            // Comes after the new currency is set, so that the comparison there works with the
            // rate now in force.
            RatesLeft();
        });
    });
    connect(btCheck, &QPushButton::clicked, this, [this] { RunGuarded([this] { PrintCheck(); }); });
    connect(btCheckCopy, &QPushButton::clicked, this, [this] { RunGuarded([this] { PrintCheckCopy(); }); });
}

// The check being edited, or null when the dialog holds no working copy of this class. The filling
// methods test for that.
TpdFinCheck *TFormFinCheckDlg::check() const
{
    return qobject_cast<TpdFinCheck *>(WorkingCopy());
}

// Fills the head from the working copy after the base class has done its part. A new check first
// gets its defaults, so that the fields, the lock and the totals below already show them.
void TFormFinCheckDlg::LoadDetails()
{
    TFormFlowDocCurDlg::LoadDetails();
    TpdFinCheck *c = check();
    if (!c)
        return;
    TDMSession *session = c->GetSession();
    // Defaults are for a new check without lines. One that arrives with lines keeps the currency
    // and the type it was given.
    if (GetEditMode() == TParamsEdit::mdInsert && c->Lines()->Count() == 0) {
        if (c->CurrencyId().isNull())
            c->SetCurrencyId(GetNdeCurrencyID(session));
        if (TpdProcessIn *process = c->FlowProcessIn()) {
            TpdFormBaseNsi type(session);
            // The type of the operation is the record with the same Kod as the process. Without a
            // Kod or a matching record the type stays as it is, and CheckLineAllowed refuses lines
            // while it is empty.
            if (!process->Kod().isEmpty() && type.LoadByFilter({QStringLiteral("Kod")}, {process->Kod()}))
                c->SetFinCheckTypeId(type.GetID());
        }
    }
    edFinCheckType->setText(c->FinCheckType() && c->FinCheckType()->HasID() ? c->FinCheckType()->Name() : QString());
    cbTypeOpl->setCurrentIndex(c->TypeOpl()->ValueIndex());
    edCurrencyPay->setText(c->CurrencyPay() && c->CurrencyPay()->HasID() ? c->CurrencyPay()->Kod() : QString());
    const bool view = GetEditMode() == TParamsEdit::mdView;
    // Printing belongs to editing and the copy to viewing, so one of the two buttons is visible at
    // a time. Outside the fiscal mode that button is shown but disabled.
    btCheck->setEnabled(FiscalMode() && !view);
    btCheckCopy->setEnabled(FiscalMode() && view);
    btCheck->setVisible(!view);
    btCheckCopy->setVisible(view);
    // The starting point for RatesLeft, which recalculates the lines only when the rate has moved
    // away from this value.
    m_crossOnEntry = c->CrossCourse();
    showPersons();
    lockTypeWithLines();
    RecalcTotals();
}

// The names in the table stay open even in a read-only dialog; for other controls the base class
// decides. The object names set in the constructor must match the table.
bool TFormFinCheckDlg::KeepEditable(const QString &controlName)
{
    for (const char *name : AlwaysEditable)
        if (controlName == QLatin1String(name))
            return true;
    return TFormFlowDocCurDlg::KeepEditable(controlName);
}

void TFormFinCheckDlg::InitNewLine(TPDObject *line)
{
    TFormFlowDocCurDlg::InitNewLine(line);
    auto *checkLine = qobject_cast<TpdFinCheckLine *>(line);
    // A new line starts with the date of the check.
    if (checkLine && check())
        checkLine->SetDat(check()->Dat());
}

// The conditions for adding a line: the type of operation comes first, then the currency. A
// failure is reported by an exception, which the beforeInsert handler turns into an aborted
// insertion.
void TFormFinCheckDlg::CheckLineAllowed()
{
    TpdFinCheck *c = check();
    if (!c)
        return;
    if (c->FinCheckTypeId().isNull())
        throw EFWError(QStringLiteral("Не указан тип операции!"));
    if (c->CurrencyId().isNull())
        throw EFWError(QStringLiteral("Не указана валюта!"));
}

// A row counts as tied when its SaleID is filled. A closed dataset, a row out of range such as -1,
// or a dataset without that column gives false, so the style rule and the handlers may ask at any
// time.
bool TFormFinCheckDlg::RowTiedToSale(int row) const
{
    TPDListDataset *lines = Dataset();
    if (!lines->Active() || row < 0 || row >= lines->RecordCount())
        return false;
    const int field = lines->FieldIndex(QStringLiteral("SaleID"));
    if (field < 0)
        return false;
    return !VariantToObjectID(lines->Value(row, field)).isNull();
}

// Writes the names from the check back into the fields, which also wipes a typed text that was not
// accepted. The id is tested before the object, so a cleared reference shows as empty even if an
// object is still at hand.
void TFormFinCheckDlg::showPersons()
{
    TpdFinCheck *c = check();
    if (!c)
        return;
    edOrg->setText(!c->OrgId().isNull() && c->Org() ? c->Org()->Name() : QString());
    edPeopleClient->setText(!c->PeopleClientId().isNull() && c->PeopleClient() ? c->PeopleClient()->Name() : QString());
    edEmployee->setText(!c->EmployeeId().isNull() && c->Employee() ? c->Employee()->GetName() : QString());
    edPeopleClientName->setText(c->PeopleClientName());
}

// Opens a book and returns the chosen id. Leaving the book without a choice returns the current
// id, so callers see "nothing changed" by comparing the two.
TObjectID TFormFinCheckDlg::chosenFrom(int book, const QString &caption, const QVariant &listParam, int listType,
                                       TObjectID current)
{
    QVariant value = QVariant::fromValue(current);
    if (!SelectFromNsi(QStringLiteral("ID"), value, book, QString(), QString(), nullptr, false, caption, false, false,
                       listParam, listType))
        return current;
    // The book may hand back a list of values; the first one is taken.
    return VariantToObjectID(value.typeId() == QMetaType::QVariantList ? value.toList().value(0) : value);
}

// Turns a typed name into a reference, for organisations and clients alike. An empty text clears
// the reference, one match is taken directly, and several open the book for a choice. With no
// match the former value stays, with a message if notFound has a text.
void TFormFinCheckDlg::takeTyped(const QString &typed, const QString &shown, TObjectID current,
                                 const std::function<TPDList *()> &find, int book, const QVariant &listParam,
                                 int listType, const QString &notFound, const std::function<void(TObjectID)> &set)
{
    // Leaving the field without a change must not start a search.
    if (typed == shown)
        return;
    TObjectID id;
    if (!typed.isEmpty()) {
        std::unique_ptr<TPDList> found(find());
        const int count = found ? found->Count() : 0;
        if (count == 0 && !notFound.isEmpty()) {
            // The field is put back before the message appears, so another editingFinished in the
            // meantime finds the text equal to the shown name and does not search again.
            showPersons();
            ShowMessage(notFound);
            return;
        }
        id = count == 1  ? found->Item(0)->GetID()
             : count > 1 ? chosenFrom(book, QString(), listParam, listType, current)
                         : current;
    }
    // The setter is called for a real change only, not after a cancelled choice.
    if (id != current)
        set(id);
    showPersons();
}

void TFormFinCheckDlg::OrgTyped()
{
    TpdFinCheck *c = check();
    const QString typed = edOrg->text().trimmed();
    // The search gets the name in upper case, while the book gets it as typed. The search lambda
    // holds local variables by reference, which works because takeTyped calls it before it
    // returns.
    takeTyped(
        typed, !c->OrgId().isNull() && c->Org() ? c->Org()->Name() : QString(), c->OrgId(),
        [&] {
            return TPDList::CreateBySQLFile(&TpdOrgList::staticMetaObject, c->GetSession(), &TpdOrg::staticMetaObject,
                                            typed.toUpper(), QStringLiteral("aName"), QStringLiteral("CreateLikeName"));
        },
        book_numbers::Org, typed, OrgByNameListType,
        QStringLiteral("Организация ") + typed + QStringLiteral(" не найдена"), [c](TObjectID id) { c->SetOrgId(id); });
}

void TFormFinCheckDlg::OrgButton(int button)
{
    TpdFinCheck *c = check();
    if (button == 1) {
        // Without an organisation there is no card to open.
        if (c->OrgId().isNull())
            return;
        // The card edits an object of its own, saved only when the dialog is confirmed. The
        // organisation held by the check is then loaded again, so that a changed name shows in the
        // head.
        TpdOrg org(c->GetSession());
        org.Load(c->OrgId());
        if (TFormBaseDB::Execute(&TFormOrgDlg::staticMetaObject, &org, TParamsEdit::mdEdit, c->GetSession()) == mrOk)
            org.Save();
        if (c->Org())
            c->Org()->Load(c->OrgId());
        showPersons();
        return;
    }
    const TObjectID id = chosenFrom(book_numbers::Org, QString(), QVariant(), TFormBaseDBGrid::KeepListType, c->OrgId());
    if (id != c->OrgId())
        c->SetOrgId(id);
    showPersons();
}

// The search is limited by the organisation of the check, whose id is passed along with the name.
// The empty notFound text means that an unknown name brings no message: the field simply returns
// to the former client.
void TFormFinCheckDlg::ClientTyped()
{
    TpdFinCheck *c = check();
    const QString typed = edPeopleClient->text().trimmed();
    takeTyped(
        typed, !c->PeopleClientId().isNull() && c->PeopleClient() ? c->PeopleClient()->Name() : QString(),
        c->PeopleClientId(),
        [&] {
            return TPDList::CreateBySQLFile(&TpdPeopleList::staticMetaObject, c->GetSession(), &TpdPeople::staticMetaObject,
                                            QVariantList {typed.toUpper(), QVariant::fromValue(c->OrgId())},
                                            QStringList {QStringLiteral("aName"), QStringLiteral("OrgID")},
                                            QStringLiteral("CreateLikeName"));
        },
        book_numbers::People, QVariantList {typed, QVariant::fromValue(c->OrgId())}, PeopleByNameListType, QString(),
        [c](TObjectID id) { c->SetPeopleClientId(id); });
}

void TFormFinCheckDlg::ClientButton(int button)
{
    TpdFinCheck *c = check();
    if (button == 1) {
        ShowNsiRecord(c->GetSession(), book_numbers::People, c->PeopleClientId());
        // The card may have changed the client, so the object held by the check is read again
        // before its name is shown.
        if (c->PeopleClient())
            c->PeopleClient()->Load(c->PeopleClientId());
        showPersons();
        return;
    }
    // With an organisation chosen, the book lists its persons; without one it keeps its own list
    // type.
    const TObjectID id = chosenFrom(book_numbers::People, QString(), QVariant::fromValue(c->OrgId()),
                                    c->OrgId().isNull() ? TFormBaseDBGrid::KeepListType : PeopleOfOrgListType,
                                    c->PeopleClientId());
    if (id != c->PeopleClientId())
        c->SetPeopleClientId(id);
    showPersons();
}

void TFormFinCheckDlg::EmployeeButton()
{
    TpdFinCheck *c = check();
    const TObjectID id = chosenFrom(book_numbers::Employes, QString(), QVariant(), TFormBaseDBGrid::KeepListType,
                                    c->EmployeeId());
    if (id != c->EmployeeId())
        c->SetEmployeeId(id);
    showPersons();
}

// Once the check has lines, neither the payment kind nor the type of operation can be changed.
// LoadDetails calls this after filling both fields.
void TFormFinCheckDlg::lockTypeWithLines()
{
    TpdFinCheck *c = check();
    const bool locked = c && c->Lines()->Count() > 0;
    cbTypeOpl->setEnabled(!locked);
    edFinCheckType->setEnabled(!locked);
}

// Sets the type, but takes it back if it is one of the four types named by the constants, which
// cannot be chosen by hand. The type is then empty again, and no line can be added until another
// one is set.
void TFormFinCheckDlg::SetOperationType(TObjectID typeId)
{
    TpdFinCheck *c = check();
    TDMSession *session = c->GetSession();
    c->SetFinCheckTypeId(typeId);
    for (const char *key : {"FIN_CHECK_REF_TYPE", "FIN_CHECK_SALE_TYPE", "FIN_CHECK_SALE_TOUR_PROC", "FIN_CHECK_REF_TOUR_PROC"}) {
        const TObjectID fixed = StrToID(GetConstValue(session, QLatin1String(key)).trimmed());
        // An unset constant gives a null id and is passed over; otherwise it would match a null
        // typeId and clearing the type would bring the message.
        if (fixed.isNull() || fixed != typeId)
            continue;
        // The name is read before the type is cleared, because the message needs it afterwards.
        const QString name = c->FinCheckType() ? c->FinCheckType()->Name() : QString();
        c->SetFinCheckTypeId(TObjectID());
        edFinCheckType->clear();
        edFinCheckType->setFocus();
        ShowMessage(QStringLiteral("Тип операции \"") + name + QStringLiteral("\" в ручном режиме недоступен"));
        return;
    }
    edFinCheckType->setText(c->FinCheckType() ? c->FinCheckType()->Name() : QString());
}

void TFormFinCheckDlg::ChooseLineName()
{
    QString name;
    if (!SelectCheckReason(check()->GetSession(), &name))
        return;
    auto *line = qobject_cast<TpdFinCheckLine *>(Dataset()->GetCurrentObject());
    if (!line)
        return;
    line->SetName(name);
    // The name was set on the line object and not through the dataset, so the current row has to
    // be read again to show it.
    Dataset()->ReloadCurrent();
}

// Recalculates the lines when the cross rate has changed since the last look. Without a change it
// returns at once, so leaving the currency field repeatedly costs nothing.
void TFormFinCheckDlg::RatesLeft()
{
    TpdFinCheck *c = check();
    if (c->CrossCourse() == m_crossOnEntry)
        return;
    // The new rate becomes the basis of the next comparison; otherwise each further call would
    // recalculate and save the lines again.
    m_crossOnEntry = c->CrossCourse();
    // The row is remembered because the lines are refreshed below and the user should stay on the
    // same one.
    const int row = Dataset()->CurrentRow();
    c->RecalcLines();
    for (int i = 0; i < c->Lines()->Count(); ++i)
        c->Line(i)->Save();
    RefreshLines();
    Dataset()->SetCurrentRow(row);
    RecalcTotals();
}

// Adds up the line objects anew each time: lines of 10 and 2.5 give "12.50". Without a check or
// lines both sums show "0.00".
void TFormFinCheckDlg::RecalcTotals()
{
    TpdFinCheck *c = check();
    double sum = 0, pay = 0;
    for (int i = 0; c && i < c->Lines()->Count(); ++i) {
        sum += c->Line(i)->Psum();
        pay += c->Line(i)->PsumPay();
    }
    edSum->setText(amount(sum));
    edSumPay->setText(amount(pay));
}

// Saves the check and prints it. Invalid input or changes that cannot be applied stop it before
// anything is stored.
void TFormFinCheckDlg::PrintCheck()
{
    TpdFinCheck *c = check();
    if (!Validate() || !ApplyChanges())
        return;
    TDMSession *session = c->GetSession();
    c->Save();
    // Committed before printing, so the check is already in the database under its id when the
    // registrar is addressed, and a failure there does not undo it.
    session->Commit();
    PrintFinCheckFiscal(session, this, false, c->GetID());
    // Reads the check again so that the working copy holds what is stored after printing. If the
    // printing throws, neither this nor done() is reached and the dialog stays open.
    c->Load(c->GetID());
    done(QDialog::Accepted);
}

// Needs just the id of the stored check and saves nothing, which fits the view mode in which its
// button is enabled.
void TFormFinCheckDlg::PrintCheckCopy()
{
    PrintFinCheckCopyFiscal(check()->GetSession(), this, check()->GetID());
}
