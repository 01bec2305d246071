// The windows of the banks and accounts.
#include "sprstd_bank_account_forms.h"

#include "sprstd_dlg_layout.h"
#include "sprstd_list_operations.h"
#include "sprstd_list_params.h"

#include <refbooks/sprstd_bank.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>

#include <forms/controls/brx_controls.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_operations_dlg.h>
#include <forms/grid/data_grid.h>
#include <forms/base/nsi_lists.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// These numbers select the reference book that SelectFromNsi and ShowNsiRecord open. They have to
// agree with the numbers under which the books are known there.
constexpr int BankBookNumber = 6021;
constexpr int BankCityBookNumber = 6028;
constexpr int CurrencyBookNumber = 6009;
constexpr int AccountBookNumber = 6046;
// the banks list of the correspondent banks
constexpr int CorrBanksListType = 1;


// The bank the user picks from the banks list opened with the list type on the typed text.
TObjectID chooseBank(int listType, const QString &text)
{
    // The answer may come back as a single value or as a list of values. Of a list the first is
    // taken, and an empty list gives an invalid value. A cancelled choice returns a null id, so
    // callers must test the result before they store it.
    QVariant chosen;
    if (!SelectFromNsi(QStringLiteral("ID"), chosen, BankBookNumber, QString(), QString(), nullptr, false, QString(),
                       false, false, text, listType))
        return TObjectID();
    return VariantToObjectID(chosen.metaType().id() == QMetaType::QVariantList ? chosen.toList().value(0) : chosen);
}

// The bank a typed code or name stands for: one bank of the named text is taken, of several the
// user chooses in the banks list of the list type. False when no bank has it.
bool findTypedBank(TDMSession *session, const char *query, int listType, const QString &text, TObjectID &bank)
{
    // The query name and the list type have to describe the same search, since the list the user
    // chooses from is built separately from this one. The handlers pass CreateLikeKod with 2 and
    // CreateLikeName with 3, which are the pairs used in TFormBanks::NewList.
    std::unique_ptr<TpdBanksList> found(TpdBanksList::CreateLike(session, QLatin1String(query), text));
    if (found->Count() == 0)
        return false;
    // True does not mean that a bank was chosen. No match gives false, one match gives true and
    // its id, and three matches open the list, where a cancel gives true with a null id. The
    // callers treat that last case as "leave the account as it is".
    bank = found->Count() == 1 ? found->Item(0)->GetID() : chooseBank(listType, text);
    return true;
}

// The account a handler works on: the current one of the dataset.
TpdOrgBankAcc *currentAccount(TPDListDataset *dataset)
{
    // The result is null when the dataset has no current record or the record is of another class,
    // so each handler checks it first.
    return qobject_cast<TpdOrgBankAcc *>(dataset->GetCurrentObject());
}

void accountChanged(TPDListDataset *dataset, TpdOrgBankAcc *account)
{
    // The handlers change the account through its own setters and not through dataset fields, so
    // the dataset has to be told that the row differs. It reports the current row, therefore the
    // account passed in must be the current one.
    account->SetModified(true);
    dataset->RowChanged(dataset->CurrentRow());
}

// Calls the handler with the text typed into the named field of the dataset's rows.
void onTyped(QObject *context, TPDListDataset *dataset, const QString &field,
             const std::function<void(const QString &)> &handler)
{
    // The signal comes for every field, so the name is compared first, without regard to case. The
    // context object ends the connection when it is destroyed. The typed text is copied before the
    // handler runs, because the handler may give the account another bank, and RunGuarded encloses
    // the handler's work.
    QObject::connect(dataset, &TPDListDataset::fieldChanged, context, [dataset, field, handler](const QString &name) {
        if (name.compare(field, Qt::CaseInsensitive) != 0)
            return;
        if (TpdOrgBankAcc *account = currentAccount(dataset)) {
            const QString text = account->TypedBankText();
            RunGuarded([&] { handler(text); });
        }
    });
}

// An in-place list appends a blank row as soon as its empty grid is entered, and the dataset then
// inserts, which disables the insert action until that row is posted or dropped. While nothing is
// typed into the blank row, insert stays available and starts the new row afresh.
void watchBlankRow(TFormBaseDBGrid *form, bool *blank)
{
    // Two events end the blank state: a value arriving in some field, and the dataset leaving the
    // insert state by a post or a cancel. The flag is passed by address because these connections
    // change it later, long after this function has returned.
    QObject::connect(form->Dataset(), &TPDListDataset::fieldChanged, form, [blank](const QString &) { *blank = false; });
    QObject::connect(form->Dataset(), &TPDListDataset::stateChanged, form, [blank](TPDListDataset::TDataSetState state) {
        if (state != TPDListDataset::dsInsert)
            *blank = false;
    });
}

void dropBlankRow(TFormBaseDBGrid *form, bool *blank)
{
    // The row is cancelled only if it is still untouched and still being inserted. Once something
    // has been typed, the flag is already false and the user's entry stays. The flag is cleared in
    // either case, so the insert that follows starts from a known state.
    if (*blank && form->Dataset()->State() == TPDListDataset::dsInsert)
        form->Dataset()->Cancel();
    *blank = false;
}

void keepInsertOverBlankRow(TFormBaseDBGrid *form, bool blank)
{
    // This has to run after the base class has updated the actions, as it only overrides the
    // disabled state set there. It does nothing for a read-only window or outside the insert
    // state.
    if (!blank || form->IsReadOnly() || form->Dataset()->State() != TPDListDataset::dsInsert)
        return;
    QAction *insert = form->Action(QStringLiteral("aInsert"));
    // An action without a Tag property reads as 0 and is enabled. A non-zero Tag leaves the action
    // as the base class set it.
    if (insert->property("Tag").toInt() == 0)
        insert->setEnabled(true);
}

} // namespace

// --- the banks list ---------------------------------------------------------------------------

struct TFormBanks::Private
{
    // The operations object is kept for the life of the window but filled only at the first use,
    // and ready records whether that has happened.
    TOperationsDlg ops;
    bool ready = false;
};

TFormBanks::TFormBanks(QWidget *owner, const QString &keySuffix)
    : TFormBaseNSI(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Банки"));
    TbrxDBGrid *grid = DBGrid();
    const int rus = grid->addBand(QStringLiteral("Русские реквизиты "));
    const int lat = grid->addBand(QStringLiteral("Реквизиты на латинице"));
    // The table gives the columns in their order on screen, together with the band each belongs
    // to. ShortName is created but hidden, so its column still exists in the grid.
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int band;
        bool visible;
    } columns[] = {
        {"ShortName", "Краткое наименование", GridColumnKind::Text, rus, false},
        {"Name", "Название ", GridColumnKind::Text, rus, true},
        {"CountryName", "Страна", GridColumnKind::Text, rus, true},
        {"CityName", "Город", GridColumnKind::Text, rus, true},
        {"Swift", "SWIFT", GridColumnKind::Text, rus, true},
        {"Adress", "Адрес", GridColumnKind::Text, rus, true},
        {"IsKorrBank", "Корр.", GridColumnKind::Check, rus, true},
        {"NameEng", "Name", GridColumnKind::Text, lat, true},
        {"CountryNameLat", "Country", GridColumnKind::Text, lat, true},
        {"CityNameLat", "City", GridColumnKind::Text, lat, true},
        {"AdressEng", "Adress", GridColumnKind::Text, lat, true},
        {"Bik", "Bik", GridColumnKind::Text, lat, true},
    };
    for (const auto &c : columns) {
        const int column = grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, 110);
        grid->setColumnBand(column, c.band);
        grid->setColumnVisible(column, c.visible);
    }
    grid->setBandsVisible(true);
    // The four actions share one set-up, made at the first action and not in the constructor,
    // where the dataset, the tree node and the transaction setting need not be final. After that
    // the values are kept, so a later change to one of them does not reach ops. The step to run is
    // passed as a member pointer.
    auto run = [this](void (TOperationsDlg::*step)()) {
        if (!d->ready) {
            d->ready = true;
            d->ops.SetGrid(this);
            d->ops.Dataset = Dataset();
            d->ops.DialogClass = GetDialogClass();
            d->ops.TreeNode = TreeNode();
            d->ops.UseTransactions = UseTransactions();
        }
        (d->ops.*step)();
    };
    SetActionHandler(QStringLiteral("aInsert"), [run] { run(&TOperationsDlg::Insert); });
    SetActionHandler(QStringLiteral("aEdit"), [run] { run(&TOperationsDlg::Edit); });
    SetActionHandler(QStringLiteral("aCopy"), [run] { run(&TOperationsDlg::Copy); });
    SetActionHandler(QStringLiteral("aForm"), [run] { run(&TOperationsDlg::View); });
}

// The destructor is defined here because Private is complete only in this source file, and
// unique_ptr needs the complete type to delete it.
TFormBanks::~TFormBanks() = default;

// TFormOrgBankAcc::BankKodTyped also asks for this class, without having a banks window, to open
// the same card for a bank it has just created.
TFormClass TFormBanks::GetDialogClass()
{
    return &TFormBankDlg::staticMetaObject;
}

TPDList *TFormBanks::NewList()
{
    const QString text = GetListParam().toString();
    // Type 1 shows the banks marked as correspondents and ignores the text. Types 2, 3 and 4
    // search the list parameter as code, name or SWIFT. findTypedBank passes 2 and 3 for the banks
    // it could not decide between, so changing a number here means changing it in its callers too.
    switch (ListType) {
    case 1:
        return TPDList::CreateByFilter(GetSession(), {1}, {QStringLiteral("IsKorrBank")}, &TpdBanks::staticMetaObject,
                                       &TpdBanksList::staticMetaObject);
    case 2:
        return TpdBanksList::CreateLike(GetSession(), QStringLiteral("CreateLikeKod"), text);
    case 3:
        return TpdBanksList::CreateLike(GetSession(), QStringLiteral("CreateLikeName"), text);
    case 4:
        return TpdBanksList::CreateLike(GetSession(), QStringLiteral("CreateLikeSwift"), text);
    default:
        return TFormBaseNSI::NewList();
    }
}

void TFormBanks::CreateListByType()
{
    // The range must match the cases in NewList. A new list type added there but not here would be
    // opened by the general filter instead.
    if (ListType >= 1 && ListType <= 4)
        SetList(NewList());
    else
        CreateListByFilter();
}

// --- the bank card ----------------------------------------------------------------------------

TFormBankDlg::TFormBankDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Карточка банка"));
    TPDListDataset *head = DatasetHead();
    auto *outer = new QVBoxLayout(ClientArea());
    auto *top = new QGridLayout;
    // The edits of both tabs are bound to the one head dataset, so they show and change the same
    // bank whichever tab is open.
    edShortName = BindHeadEdit(head, new TbrxDBEdit, "edShortName", QStringLiteral("ShortName"));
    AddCaption(top, QStringLiteral("Краткое наименование"), 0, 0, edShortName);
    top->addWidget(edShortName, 0, 1);
    outer->addLayout(top);

    pcBank = new QTabWidget;
    pcBank->setObjectName(QStringLiteral("pcBank"));
    auto *rus = new QWidget;
    auto *g = new QGridLayout(rus);
    edName = BindHeadEdit(head, new TbrxDBEdit, "edName", QStringLiteral("Name"));
    edAdress = BindHeadEdit(head, new TbrxDBEdit, "edAdress", QStringLiteral("Adress"));
    edCountry = BindHeadEdit(head, new TbrxDBEdit, "edCountry", QStringLiteral("CountryName"));
    // The country is not entered by hand: it follows from the city, which is chosen with the
    // button of the edit below. The Latin country and city on the second tab are read-only for the
    // same reason.
    edCountry->SetReadOnly(true);
    edCity = BindHeadEdit(head, new TbrxDBButtonEdit, "edCity", QStringLiteral("CityName"));
    edCity->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { ChooseCity(); }); };
    edKod = BindHeadEdit(head, new TbrxDBEdit, "edKod", QStringLiteral("Kod"));
    cbIsKorrBank = BindHeadEdit(head, new TbrxDBCheckEdit, "cbIsKorrBank", QStringLiteral("IsKorrBank"));
    cbIsKorrBank->setText(QStringLiteral("Является корреспондентом"));
    cbIsKorrBank->setToolTip(QStringLiteral("Является банком-корреспондентом"));
    int r = 0;
    // Only the first entry spells out the pair type; the compiler takes the type of the list from
    // it. The order of the entries is the order of the rows, and r counts them.
    for (const auto &[caption, edit] : {std::pair<const char *, QWidget *>{"Название", edName},
                                        {"Адрес", edAdress},
                                        {"Страна", edCountry},
                                        {"Город", edCity},
                                        {"Код", edKod}}) {
        AddCaption(g, QString::fromUtf8(caption), r, 0, edit);
        g->addWidget(edit, r++, 1);
    }
    g->addWidget(cbIsKorrBank, r++, 1);
    // The five edits take rows 0 to 4 and the check box row 5, so r is now 6. That empty row takes
    // the spare height, which keeps the edits together at the top.
    g->setRowStretch(r, 1);
    g->setColumnMinimumWidth(1, 300);
    pcBank->addTab(rus, QStringLiteral("Реквизиты по русски"));

    auto *lat = new QWidget;
    auto *gl = new QGridLayout(lat);
    edNameEng = BindHeadEdit(head, new TbrxDBEdit, "edNameEng", QStringLiteral("NameEng"));
    edAdressEng = BindHeadEdit(head, new TbrxDBEdit, "edAdressEng", QStringLiteral("AdressEng"));
    edCountryLat = BindHeadEdit(head, new TbrxDBEdit, "edCountryLat", QStringLiteral("CountryNameLat"));
    edCountryLat->SetReadOnly(true);
    edCityLat = BindHeadEdit(head, new TbrxDBEdit, "edCityLat", QStringLiteral("CityNameLat"));
    edCityLat->SetReadOnly(true);
    edSwift = BindHeadEdit(head, new TbrxDBEdit, "edSwift", QStringLiteral("Swift"));
    UpperCaseWhileTyping(edSwift);
    r = 0;
    for (const auto &[caption, edit] : {std::pair<const char *, QWidget *>{"Name", edNameEng},
                                        {"Adress", edAdressEng},
                                        {"Country", edCountryLat},
                                        {"City", edCityLat},
                                        {"SWIFT", edSwift}}) {
        AddCaption(gl, QString::fromUtf8(caption), r, 0, edit);
        gl->addWidget(edit, r++, 1);
    }
    gl->setRowStretch(r, 1);
    pcBank->addTab(lat, QStringLiteral("Реквизиты на латинице"));
    outer->addWidget(pcBank);
}

void TFormBankDlg::ChooseCity()
{
    // The change goes to the working copy and not to the stored bank, so it lasts only if the
    // dialog is applied.
    auto *bank = qobject_cast<TpdBanks *>(WorkingCopy());
    if (!bank)
        return;
    // The present city is passed in as the starting value. The answer may again be a list, of
    // which the first element counts, as in chooseBank.
    QVariant chosen = QVariant::fromValue(bank->CityId());
    if (!SelectFromNsi(QStringLiteral("ID"), chosen, BankCityBookNumber))
        return;
    // the city brings its country: the country edits follow
    bank->SetCityId(VariantToObjectID(chosen.metaType().id() == QMetaType::QVariantList ? chosen.toList().value(0) : chosen));
    // The city was set on the object directly, past the dataset. Reopening makes the bound edits
    // read the object again, so the city and country show their new values on both tabs.
    DatasetHead()->ReopenForEdit();
}

bool TFormBankDlg::ApplyChanges()
{
    // The edit already turns typed letters into capitals. Doing it again here also covers a SWIFT
    // that reached the object in another way, and it must come before the base class applies the
    // changes.
    if (auto *bank = qobject_cast<TpdBanks *>(WorkingCopy()))
        bank->SetSwift(bank->Swift().toUpper());
    if (!TFormBaseDB::ApplyChanges())
        return false;
    // This step is reached only after the base class has accepted the changes. A refusal returns
    // false before it and stores nothing here.
    StoreDialogObject(this);
    return true;
}

// --- the organisations' accounts -----------------------------------------------------------------

struct TFormOrgBankAcc::Private
{
    QStandardItemModel currencies;
    QStandardItemModel orgs;
    bool lookupsLoaded = false;
    // True while a typed code or name is being handled. The handlers change the account and may
    // open other windows, and a field change reported meanwhile must not start a second search.
    bool typing = false;
    // True while the current row was appended by the grid or by an insert and nothing has been
    // typed into it. It is set in InitNewRecord and cleared by watchBlankRow and dropBlankRow.
    bool blankRow = false;
};

TFormOrgBankAcc::TFormOrgBankAcc(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGridNSI(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Банковские счета"));
    DataGrid *grid = cxGrid();
    const int account = grid->addBand(QStringLiteral("Банковский счет"));
    const int bank = grid->addBand(QStringLiteral("Банк"));
    const int other = grid->addBand(QStringLiteral("Прочее"));
    grid->addBand(QString());
    const int description = grid->addBand(QStringLiteral("Описание"));
    grid->setBandVisible(description, false);
    auto add = [grid](const char *field, const char *caption, GridColumnKind kind, int band, int width = 100) {
        const int column = grid->addColumn(QLatin1String(field), QString::fromUtf8(caption), kind, width);
        grid->setColumnBand(column, band);
        return column;
    };
    add("BankAcc", "Номер счета", GridColumnKind::Text, account, 160);
    GridColumn currency;
    // The column name is a key as well: FormShow finds the column by it to attach the list of
    // currencies. A rename has to be made in both places, and the same holds for ColumnOrg.
    currency.name = QStringLiteral("ColumnCurrency");
    currency.fieldName = QStringLiteral("CurrencyId");
    currency.caption = QStringLiteral("Вал.");
    currency.editor.kind = GridColumnKind::Lookup;
    currency.width = 50;
    grid->setColumnBand(grid->addColumn(currency), account);
    add("BankKod", "Код", GridColumnKind::Text, bank, 70);
    GridColumn name;
    name.name = QStringLiteral("ColumnBankName");
    name.fieldName = QStringLiteral("BankName");
    name.caption = QStringLiteral("Название");
    name.editor.kind = GridColumnKind::Button;
    // The position of a button in this list is the number the click handler receives: 0 chooses a
    // bank, 1 opens the card of the present one.
    name.editor.buttons = {QStringLiteral("…"), QStringLiteral("✎")};
    name.width = 200;
    grid->setColumnBand(grid->addColumn(name), bank);
    // The copy is made for the Lookup editor of the currency column. Name, field, caption and
    // width are all set again below, so a property added to the currency column above would be
    // carried over to the organisation as well.
    GridColumn org = currency;
    org.name = QStringLiteral("ColumnOrg");
    org.fieldName = QStringLiteral("OrgId");
    org.caption = QStringLiteral("Организация");
    org.width = 180;
    grid->setColumnBand(grid->addColumn(org), other);
    grid->setColumnVisible(add("BankId", "BankId", GridColumnKind::Text, other, 60), false);
    grid->setBandsVisible(true);

    // an account without a bank stands out
    GridStyleRule noBank;
    noBank.condition = [this](const QAbstractItemModel *, int sourceRow) {
        TPDList *list = Dataset()->PDList();
        // The grid may ask for a row while the dataset has no list or the list is shorter, so both
        // are checked before the item is read. The index is the row in the source and not the
        // position on screen after sorting.
        auto *acc = list && sourceRow >= 0 && sourceRow < list->Count() ? qobject_cast<TpdOrgBankAcc *>(list->Item(sourceRow))
                                                                       : nullptr;
        return acc && acc->GetBankId().isNull();
    };
    noBank.style.background = QColor(0xC0, 0xC0, 0xC0);
    grid->addStyleRule(noBank);

    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int, int button) {
        // Clicks arrive from the whole grid, so the column is compared first. Button 0 lets the
        // user pick a bank, with the present one as the starting value, and a cancel leaves the
        // account untouched.
        if (column != cxGrid()->columnByName(QStringLiteral("ColumnBankName")))
            return;
        RunGuarded([this, button] {
            TpdOrgBankAcc *acc = currentAccount(Dataset());
            if (!acc)
                return;
            if (button == 0) {
                QVariant chosen = QVariant::fromValue(acc->GetBankId());
                if (!SelectFromNsi(QStringLiteral("ID"), chosen, BankBookNumber))
                    return;
                // The dataset must be in an editing state before the account changes. Edit is
                // called only from browsing, because a row being inserted or edited is already in
                // such a state and an insert must remain one.
                if (Dataset()->State() == TPDListDataset::dsBrowse)
                    Dataset()->Edit();
                acc->SetBankId(VariantToObjectID(chosen));
            } else {
                // Without a bank there is no card to open, so the click ends here and the account
                // is not marked as modified.
                if (acc->GetBankId().isNull())
                    return;
                ShowNsiRecord(GetSession(), BankBookNumber, acc->GetBankId());
            }
            accountChanged(Dataset(), acc);
        });
    });

    // The inherited handler is fetched before it is replaced on the next line; fetched later, it
    // would be this new handler, which would then call itself.
    auto inherited = ActionHandler(QStringLiteral("aInsert"));
    SetActionHandler(QStringLiteral("aInsert"), [this, inherited] {
        // The order matters: an untouched blank row is cancelled first, then the inherited handler
        // inserts a new one, then that row gets its defaults. Without the first step the dataset
        // would still be inserting when the next insert starts.
        dropBlankRow(this, &d->blankRow);
        if (inherited)
            inherited();
        InitInsertedRow();
    });
    watchBlankRow(this, &d->blankRow);

    // the warnings do not stop the post
    connect(Dataset(), &TPDListDataset::beforePost, this, [this] {
        TpdOrgBankAcc *acc = currentAccount(Dataset());
        if (!acc)
            return;
        // The three checks are independent, so an account with nothing filled in brings three
        // messages one after the other.
        if (acc->GetOrgId().isNull())
            ShowInfo(QStringLiteral("Не заполнена организация"));
        if (acc->BankAcc().isEmpty())
            ShowInfo(QStringLiteral("Не заполнен номер счета"));
        if (acc->GetBankId().isNull())
            ShowInfo(QStringLiteral("Не заполнен банк"));
    });
    onTyped(this, Dataset(), QStringLiteral("BankKod"), [this](const QString &text) { BankKodTyped(text); });
    onTyped(this, Dataset(), QStringLiteral("BankName"), [this](const QString &text) { BankNameTyped(text); });
}

TFormOrgBankAcc::~TFormOrgBankAcc() = default;

QStandardItemModel *TFormOrgBankAcc::CurrencyLookup() const
{
    return &d->currencies;
}

QStandardItemModel *TFormOrgBankAcc::OrgLookup() const
{
    return &d->orgs;
}

bool TFormOrgBankAcc::IsInplaceEdit()
{
    return true;
}

void TFormOrgBankAcc::InitNewRecord(TPDObject *object, TPDObject *master)
{
    // the blank row of an entered empty list gets the defaults of an inserted one
    TFormBaseCxGridNSI::InitNewRecord(object, master);
    InitInsertedRow();
    // The flag is set after the defaults have been written, because a field change reported during
    // that step would clear it again through watchBlankRow. The actions are then updated so that
    // insert becomes available over the new row.
    d->blankRow = true;
    UpdateActions();
}

void TFormOrgBankAcc::UpdateActions(TPDListDataset *dataset)
{
    TFormBaseCxGridNSI::UpdateActions(dataset);
    // The base class decides first and disables insert while a row is being inserted. This call
    // then lifts that for an untouched blank row, so the two lines cannot change places.
    keepInsertOverBlankRow(this, d->blankRow);
}

void TFormOrgBankAcc::FormShow()
{
    // The two lists are read once for each window, at its first showing and before the base class
    // shows the form, so the lookup columns can turn ids into texts from the start. A later
    // showing uses the same models.
    if (!d->lookupsLoaded) {
        d->lookupsLoaded = true;
        DataGrid *grid = cxGrid();
        // Captions and fields are parallel lists, "Код" for KOD and "Наименование" for NAME.
        // Currencies lead with the code, organisations below with the name, so swapping entries in
        // one string requires the same swap in the others.
        LoadColumnLookupList(GetSession(), &d->currencies, QString(), QStringLiteral("Код;Наименование"),
                             QStringLiteral("KOD;NAME"), QStringLiteral("kod;name"), QStringLiteral("CurrencyId"),
                             QStringLiteral("TpdCurrency"), grid, grid->columnByName(QStringLiteral("ColumnCurrency")));
        LoadColumnLookupList(GetSession(), &d->orgs, QString(), QStringLiteral("Наименование;Код"),
                             QStringLiteral("NAME;KOD"), QStringLiteral("name;kod"), QStringLiteral("OrgId"),
                             QStringLiteral("TpdOrg"), grid, grid->columnByName(QStringLiteral("ColumnOrg")));
    }
    TFormBaseCxGridNSI::FormShow();
}

TPDList *TFormOrgBankAcc::NewList()
{
    const QVariant param = GetListParam();
    // The values are matched to the parameter names by position: account number, bank code,
    // organisation. A list parameter of "12ab", "044" and id 7 gives BankAcc = "12AB", BankKod =
    // "044" and OrgID = 7. Only the number is put into capitals.
    if (ListType == 6 || ListType == 7)
        return TPDList::CreateBySQLFile(
            &TpdOrgBankAccList::staticMetaObject, GetSession(), &TpdOrgBankAcc::staticMetaObject,
            QVariantList{ListParamElement(param, 0).toString().toUpper(), ListParamElement(param, 1).toString(),
                         QVariant::fromValue(ListParamId(ListParamElement(param, 2)))},
            QStringList{QStringLiteral("BankAcc"), QStringLiteral("BankKod"), QStringLiteral("OrgID")},
            QStringLiteral("CreateLikeBankAcc"));
    return TFormBaseCxGridNSI::NewList();
}

void TFormOrgBankAcc::CreateListByType()
{
    TFormBaseCxGridNSI::CreateListByType();
    // For a linked list the work is finished by the base class, and the list it made must not be
    // replaced below.
    if (ListType == LinkListType)
        return;
    TDMSession *session = GetSession();
    const QVariant param = GetListParam();
    switch (ListType) {
    case 1:
        SetList(TpdOrgBankAccList::CreateByOrg(session, ListParamId(param)));
        break;
    case 2:
        SetList(TpdOrgBankAccList::CreateByOrgCurrency(session, ListParamId(ListParamElement(param, 0)),
                                                        ListParamId(ListParamElement(param, 1))));
        break;
    case 3: {
        // the own organisation belongs to the session's settings
        TpdOrg *own = GetCurrentOrg(session);
        // Without an own organisation the list is made for a null id instead of being left out, so
        // the window still receives a list.
        SetList(TpdOrgBankAccList::CreateByOrg(session, own ? own->GetID() : TObjectID()));
        break;
    }
    case 4:
        SetList(TpdOrgBankAccList::CreateByBankKod(session, ListParamElement(param, 0).toString(),
                                                    ListParamId(ListParamElement(param, 1)), ListParamId(ListParamElement(param, 2))));
        break;
    case 5:
        // The organisation is optional for this type: a null id shows the accounts of all
        // organisations. Type 1 differs, as it hands even a null id on as the filter.
        if (!ListParamId(param).isNull())
            SetList(TpdOrgBankAccList::CreateByOrg(session, ListParamId(param)));
        else
            SetList(TPDList::CreateAll(session, &TpdOrgBankAcc::staticMetaObject, &TpdOrgBankAccList::staticMetaObject));
        break;
    case 6:
    case 7:
        SetList(NewList());
        break;
    case 8:
        SetList(TpdOrgBankAccList::CreateByBank(session, ListParamId(param)));
        break;
    default:
        CreateListByFilter();
        break;
    }
}

void TFormOrgBankAcc::InitInsertedRow()
{
    TpdOrgBankAcc *acc = currentAccount(Dataset());
    // Defaults are meant for a new record only. An account that already has an id is stored, and
    // its organisation or number must not be overwritten by the list parameter.
    if (!acc || acc->HasID())
        return;
    const QVariant param = GetListParam();
    switch (ListType) {
    case 2:
        // The pair that selected the list also fills the new row, element 0 as organisation and
        // element 1 as currency, so the row belongs to the list it was added to. With a column
        // file in use, neither is set.
        if (!UsesColumnFile()) {
            acc->SetOrgId(ListParamId(ListParamElement(param, 0)));
            acc->SetCurrencyId(ListParamId(ListParamElement(param, 1)));
        }
        break;
    case 3:
        if (TpdOrg *own = GetCurrentOrg(GetSession()))
            acc->SetOrgId(own->GetID());
        break;
    case 6:
    case 7:
        // The same positions as in NewList: element 2 is the organisation, element 0 the number.
        // Here the number is taken as it was given, while the search in NewList uses it in
        // capitals.
        acc->SetOrgId(ListParamId(ListParamElement(param, 2)));
        acc->SetBankAcc(ListParamElement(param, 0).toString());
        break;
    default:
        break;
    }
    Dataset()->RowChanged(Dataset()->CurrentRow());
}

void TFormOrgBankAcc::BankKodTyped(const QString &text)
{
    TpdOrgBankAcc *acc = currentAccount(Dataset());
    // The guard is checked together with the missing account, before anything is changed. A call
    // that arrives while another is at work does nothing.
    if (!acc || d->typing)
        return;
    d->typing = true;
    struct Reset
    {
        bool &flag;
        // The flag is cleared by a destructor so that it happens on every way out, an exception
        // from a query or a dialog included. If it stayed set, later typing would be ignored for
        // the rest of the window's life.
        ~Reset() { flag = false; }
    } reset{d->typing};
    TDMSession *session = GetSession();
    TObjectID bankId;
    // There are three outcomes. A bank was found and is taken; several were found but the user
    // cancelled, so the null id leaves the old bank in place; none was found, and the user is
    // asked whether to add one.
    if (findTypedBank(session, "CreateLikeKod", 2, text, bankId)) {
        if (!bankId.isNull())
            acc->SetBankId(bankId);
    } else if (AskYesNo(QStringLiteral("Банк с кодом ") + text + QStringLiteral(" не найден. Добавить?"),
                        TQuestionKind::Confirmation)) {
        TpdBanks bank(session);
        bank.SetKod(text);
        // The bank is saved before its card opens, so it has an id that the account can refer to.
        // The typed code is the only value it has at this point, and the rest can be filled in on
        // the card.
        bank.Save();
        TFormBaseDB::Execute(TFormBanks::GetDialogClass(), &bank, TParamsEdit::mdInsert, session, QVariant(), 0,
                             TreeNode());
        // the bank stays, whatever its card answered
        acc->SetBankId(bank.GetID());
    }
    // This runs after each outcome, even when no bank was taken, so the row is refreshed and the
    // account counts as modified.
    accountChanged(Dataset(), acc);
}

void TFormOrgBankAcc::BankNameTyped(const QString &text)
{
    TpdOrgBankAcc *acc = currentAccount(Dataset());
    if (!acc || d->typing)
        return;
    d->typing = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{d->typing};
    TObjectID bankId;
    // An unknown name only brings a message, without the offer to add a bank that an unknown code
    // gets. The account keeps its former bank here, while TFrameBankParams::BankNameTyped removes
    // it.
    if (!findTypedBank(GetSession(), "CreateLikeName", 3, text, bankId))
        ShowInfo(QStringLiteral("Банк ") + text + QStringLiteral(" не найден"));
    else if (!bankId.isNull())
        acc->SetBankId(bankId);
    accountChanged(Dataset(), acc);
}

// --- correspondent accounts --------------------------------------------------------------------

TFormBankAccCorr::TFormBankAccCorr(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGridNSI(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Корр. счета"));
    DataGrid *grid = cxGrid();
    grid->addColumn(QStringLiteral("AccCorr"), QStringLiteral("Корреспондирующий счет"), GridColumnKind::Text, 160);
    struct Chooser
    {
        const char *name, *field, *caption;
    };
    // The three columns differ only in name, field and caption. The click handler tells them apart
    // by the name, so these names must stay equal to those compared there. Their text is
    // read-only: a value can come only from the button, and no typing handler is connected in this
    // window.
    for (const Chooser &c : {Chooser{"ColumnBankCorr", "BankCorrName", "Банк корреспондент"},
                             Chooser{"ColumnBank", "BankName", "Банк бенефициара"},
                             Chooser{"ColumnBankAcc", "BankAccNumber", "Счет бенефициара"}}) {
        GridColumn column;
        column.name = QLatin1String(c.name);
        column.fieldName = QLatin1String(c.field);
        column.caption = QString::fromUtf8(c.caption);
        column.editor.kind = GridColumnKind::Button;
        column.editor.buttons = {QStringLiteral("…")};
        column.editor.textReadOnly = true;
        column.width = 180;
        grid->addColumn(column);
    }
    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int, int) {
        RunGuarded([this, column] {
            auto *corr = qobject_cast<TpdBankAccCorr *>(Dataset()->GetCurrentObject());
            if (!corr)
                return;
            const QString name = cxGrid()->column(column).name;
            QVariant chosen;
            bool picked = false;
            // The accounts are offered for the beneficiary bank already in the row. The last two
            // arguments are that bank's id and list type 8, which
            // TFormOrgBankAcc::CreateListByType answers with the accounts of one bank.
            if (name == QLatin1String("ColumnBankAcc"))
                picked = SelectFromNsi(QStringLiteral("ID"), chosen, AccountBookNumber, QString(), QString(), nullptr,
                                       false, QString(), false, false, QVariant::fromValue(corr->BankID()), 8);
            else if (name == QLatin1String("ColumnBankCorr") || name == QLatin1String("ColumnBank"))
                picked = SelectFromNsi(QStringLiteral("ID"), chosen, BankBookNumber);
            // A cancelled choice and a column without a chooser both leave picked false, so in
            // neither case is the row put into editing or marked as modified.
            if (!picked)
                return;
            if (Dataset()->State() == TPDListDataset::dsBrowse)
                Dataset()->Edit();
            const TObjectID id = VariantToObjectID(chosen);
            // The final else can only mean ColumnBank, because picked stays false for a column
            // outside the three names. A fourth chooser needs a branch both here and above.
            if (name == QLatin1String("ColumnBankAcc"))
                corr->SetBankAccID(id);
            else if (name == QLatin1String("ColumnBankCorr"))
                corr->SetBankCorrID(id);
            else
                corr->SetBankID(id);
            corr->SetModified(true);
            Dataset()->RowChanged(Dataset()->CurrentRow());
        });
    });
    auto inherited = ActionHandler(QStringLiteral("aInsert"));
    SetActionHandler(QStringLiteral("aInsert"), [this, inherited] {
        // The same sequence as in the accounts window: drop the untouched row, insert through the
        // handler saved above, then write the defaults.
        dropBlankRow(this, &m_blankRow);
        if (inherited)
            inherited();
        InitInsertedRow();
    });
    watchBlankRow(this, &m_blankRow);
}

void TFormBankAccCorr::InitNewRecord(TPDObject *object, TPDObject *master)
{
    TFormBaseCxGridNSI::InitNewRecord(object, master);
    InitInsertedRow();
    // Set after the defaults for the same reason as in TFormOrgBankAcc::InitNewRecord: a field
    // change reported while they are written would clear it.
    m_blankRow = true;
    UpdateActions();
}

void TFormBankAccCorr::UpdateActions(TPDListDataset *dataset)
{
    TFormBaseCxGridNSI::UpdateActions(dataset);
    keepInsertOverBlankRow(this, m_blankRow);
}

bool TFormBankAccCorr::IsInplaceEdit()
{
    return true;
}

TPDList *TFormBankAccCorr::NewList()
{
    // Only type 1 has a query of its own. Its parameters go by position: element 0, the account
    // number in capitals, as aName, and element 1, the bank's id, as aBankID.
    if (ListType != 1)
        return TFormBaseCxGridNSI::NewList();
    const QVariant param = GetListParam();
    return TPDList::CreateBySQLFile(&TpdBankAccCorrList::staticMetaObject, GetSession(),
                                    &TpdBankAccCorr::staticMetaObject,
                                    QVariantList{ListParamElement(param, 0).toString().toUpper(),
                                                 QVariant::fromValue(ListParamId(ListParamElement(param, 1)))},
                                    QStringList{QStringLiteral("aName"), QStringLiteral("aBankID")},
                                    QStringLiteral("CreateLikeNameBankID"));
}

void TFormBankAccCorr::CreateListByType()
{
    TFormBaseCxGridNSI::CreateListByType();
    // As in the accounts window, the list of a linked window comes from the base class and is left
    // alone.
    if (ListType == LinkListType)
        return;
    // Type 1 searches by number and bank together, type 2 shows everything of one bank. For type 2
    // the whole list parameter is the bank's id, whereas for type 1 it is a list of two elements,
    // and InitInsertedRow reads it in the same two ways.
    if (ListType == 1)
        SetList(NewList());
    else if (ListType == 2)
        SetList(TPDList::CreateByFilter(GetSession(), {QVariant::fromValue(ListParamId(GetListParam()))},
                                        {QStringLiteral("BankID")}, &TpdBankAccCorr::staticMetaObject,
                                        &TpdBankAccCorrList::staticMetaObject));
    else
        CreateListByFilter();
}

void TFormBankAccCorr::InitInsertedRow()
{
    auto *corr = qobject_cast<TpdBankAccCorr *>(Dataset()->GetCurrentObject());
    // A stored record is left as it is. Only a new one takes the number and bank that selected the
    // list, so that it fits the list in which it was added.
    if (!corr || corr->HasID())
        return;
    const QVariant param = GetListParam();
    if (ListType == 1) {
        corr->SetAccCorr(ListParamElement(param, 0).toString());
        corr->SetBankID(ListParamId(ListParamElement(param, 1)));
    } else if (ListType == 2) {
        corr->SetBankID(ListParamId(param));
    }
    Dataset()->RowChanged(Dataset()->CurrentRow());
}

// --- the accounts frame of the organisation dialog ------------------------------------------------

TFrameBankParams::TFrameBankParams(QWidget *owner, const QString &name)
    : TFrameBaseGrid(owner, name)
{
    DataGrid *grid = FrameGrid();
    const int account = grid->addBand(QStringLiteral("Описание счета"));
    const int bank = grid->addBand(QStringLiteral("Описание банка"));
    const int corr = grid->addBand(QStringLiteral("Банк-корреспондент"));
    // This band receives no columns and is hidden. The columns of the correspondent bank go to the
    // band created next, so the two indexes must not be mixed up.
    grid->setBandVisible(corr, false);
    const int corrBank = grid->addBand(QStringLiteral("Корреспондентский банк"));
    auto add = [grid](const char *field, const char *caption, GridColumnKind kind, int band, bool visible = true) {
        const int column = grid->addColumn(QLatin1String(field), QString::fromUtf8(caption), kind, 100);
        grid->setColumnBand(column, band);
        grid->setColumnVisible(column, visible);
        return column;
    };
    add("Name", "Название счёта", GridColumnKind::Text, account, false);
    add("BankAcc", "Номер счета", GridColumnKind::Text, account);
    GridColumn currency;
    currency.name = QStringLiteral("ColumnCurrency");
    currency.fieldName = QStringLiteral("CurrencyKod");
    currency.caption = QStringLiteral("Вал.");
    currency.editor.kind = GridColumnKind::Button;
    currency.editor.buttons = {QStringLiteral("…")};
    currency.editor.textReadOnly = true;
    currency.width = 50;
    grid->setColumnBand(grid->addColumn(currency), account);
    add("BankKod", "Код банка", GridColumnKind::Text, bank);
    GridColumn bankName;
    bankName.name = QStringLiteral("ColumnBankName");
    bankName.fieldName = QStringLiteral("BankName");
    bankName.caption = QStringLiteral("Название банка");
    // Unlike the currency column, this one leaves the text editable, because a typed name is
    // looked up by BankNameTyped. The button with index 0 chooses a bank and the other opens its
    // card.
    bankName.editor.kind = GridColumnKind::Button;
    bankName.editor.buttons = {QStringLiteral("…"), QStringLiteral("✎")};
    bankName.width = 180;
    grid->setColumnBand(grid->addColumn(bankName), bank);
    add("BankCountryName", "Страна", GridColumnKind::Text, bank);
    GridColumn city;
    city.name = QStringLiteral("ColumnBankCity");
    city.fieldName = QStringLiteral("BankCityName");
    city.caption = QStringLiteral("Город");
    city.editor.kind = GridColumnKind::Button;
    city.editor.buttons = {QStringLiteral("…")};
    city.editor.textReadOnly = true;
    grid->setColumnBand(grid->addColumn(city), bank);
    add("BankAdress", "Адрес", GridColumnKind::Text, bank);
    add("BankSwift", "SWIFT", GridColumnKind::Text, bank);
    add("BankAccKor", "BankAccKor", GridColumnKind::Text, corrBank);
    add("BankKorrKod", "BankKorr.Kod", GridColumnKind::Text, corrBank);
    GridColumn korr;
    korr.name = QStringLiteral("ColumnBankKorrName");
    korr.fieldName = QStringLiteral("BankKorrName");
    korr.caption = QStringLiteral("BankKorr.Name");
    korr.editor.kind = GridColumnKind::Button;
    korr.editor.buttons = {QStringLiteral("…"), QStringLiteral("✎")};
    korr.editor.textReadOnly = true;
    korr.width = 160;
    grid->setColumnBand(grid->addColumn(korr), corrBank);
    grid->setBandsVisible(true);

    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int, int button) {
        RunGuarded([this, column, button] {
            TpdOrgBankAcc *acc = currentAccount(FDataset());
            if (!acc)
                return;
            // The column is told by its name and not by its index, so columns can be inserted
            // without touching this handler. The branches leave early on a cancel; those that run
            // through meet at the end, where the row is refreshed and the organisation is marked.
            const QString name = FrameGrid()->column(column).name;
            if (name == QLatin1String("ColumnCurrency")) {
                QVariant chosen = QVariant::fromValue(acc->GetCurrencyId());
                if (!SelectFromNsi(QStringLiteral("ID"), chosen, CurrencyBookNumber))
                    return;
                acc->SetCurrencyId(VariantToObjectID(chosen));
            } else if (name == QLatin1String("ColumnBankName")) {
                if (button == 0) {
                    QVariant chosen = QVariant::fromValue(acc->GetBankId());
                    if (!SelectFromNsi(QStringLiteral("ID"), chosen, BankBookNumber))
                        return;
                    acc->SetBankId(VariantToObjectID(chosen));
                } else if (!acc->GetBankId().isNull()) {
                    ShowNsiRecord(m_session, BankBookNumber, acc->GetBankId());
                }
            } else if (name == QLatin1String("ColumnBankCity")) {
                // the row shows its bank's city: the city chosen here is the bank's, with its country
                TpdBanks *bank = acc->GetBankId().isNull() ? nullptr : acc->GetBank();
                // An account without a bank has no city to change, so the click ends without
                // marking the account or the organisation.
                if (!bank)
                    return;
                QVariant chosen = QVariant::fromValue(bank->CityId());
                if (!SelectFromNsi(QStringLiteral("ID"), chosen, BankCityBookNumber))
                    return;
                bank->SetCityId(VariantToObjectID(chosen));
                // The bank is saved at once and does not wait for the organisation dialog to be
                // applied. It is a record of its own, so the new city also holds for other
                // accounts that refer to the same bank.
                bank->Save();
            } else if (name == QLatin1String("ColumnBankKorrName")) {
                // the correspondent bank is shown for the row only, it is not stored with it
                if (button == 0) {
                    QVariant chosen = QVariant::fromValue(acc->GetBankKorrId());
                    // List type 1 makes the banks window show only the banks marked as
                    // correspondents. No text is passed, as this type does not search by one.
                    if (!SelectFromNsi(QStringLiteral("ID"), chosen, BankBookNumber, QString(), QString(), nullptr,
                                       false, QString(), false, false, QVariant(), CorrBanksListType))
                        return;
                    acc->SetBankKorrId(VariantToObjectID(chosen));
                } else if (!acc->GetBankKorrId().isNull()) {
                    ShowNsiRecord(m_session, BankBookNumber, acc->GetBankKorrId());
                }
            } else {
                // Buttons of other columns end here, before the shared lines below could mark the
                // account and the organisation as modified.
                return;
            }
            accountChanged(FDataset(), acc);
            if (OnOrgModified)
                OnOrgModified();
        });
    });
    onTyped(this, FDataset(), QStringLiteral("BankKod"), [this](const QString &text) { BankKodTyped(text); });
    onTyped(this, FDataset(), QStringLiteral("BankName"), [this](const QString &text) { BankNameTyped(text); });
    // a new account belongs to the organisation; every change marks the organisation
    connect(FDataset(), &TPDListDataset::newRecord, this, [this] {
        // The organisation is unknown until SetOrg has been called, so the pointer is checked as
        // well as the record. The id comes from the organisation as it stands when the row is
        // created.
        if (TpdOrgBankAcc *acc = currentAccount(FDataset()); acc && m_org)
            acc->SetOrgId(m_org->GetID());
    });
    // One loop connects the three signals to the same reaction. They can stand in one list because
    // they have the same type; a signal with other parameters would need a connection of its own.
    for (auto signal : {&TPDListDataset::afterInsert, &TPDListDataset::afterEdit, &TPDListDataset::afterDelete})
        connect(FDataset(), signal, this, [this] {
            if (OnOrgModified)
                OnOrgModified();
        });
}

void TFrameBankParams::SetOrg(TpdOrg *org, TDMSession *session)
{
    // This only remembers the two pointers and neither loads rows nor takes ownership.
    // aRefreshExecute has to follow to show the accounts, and the session is needed before a bank
    // is looked up or its card opened.
    m_org = org;
    m_session = session;
}

void TFrameBankParams::aRefreshExecute()
{
    // The dataset is closed before its list is exchanged and opened again only if there is an
    // organisation. Without one it stays closed with no list, and the rows of the organisation
    // shown before are gone.
    FDataset()->Close();
    FDataset()->SetPDList(m_org ? m_org->GetBankAccounts() : nullptr);
    if (m_org)
        FDataset()->Open();
}

void TFrameBankParams::BankNameTyped(const QString &text)
{
    TpdOrgBankAcc *acc = currentAccount(FDataset());
    if (!acc)
        return;
    TObjectID bankId;
    // No match clears the bank, while a cancelled choice among several matches returns true with a
    // null id and keeps the former one. A found bank replaces it. The organisation is marked as
    // modified after each of these outcomes.
    if (!findTypedBank(m_session, "CreateLikeName", 3, text, bankId)) {
        // here an unmatched name leaves the account without a bank
        ShowInfo(QStringLiteral("Банк ") + text + QStringLiteral(" не найден"));
        acc->SetBankId(TObjectID());
    } else if (!bankId.isNull()) {
        acc->SetBankId(bankId);
    }
    accountChanged(FDataset(), acc);
    if (OnOrgModified)
        OnOrgModified();
}

void TFrameBankParams::BankKodTyped(const QString &text)
{
    TpdOrgBankAcc *acc = currentAccount(FDataset());
    if (!acc)
        return;
    TObjectID bankId;
    // An unknown code brings only a message and leaves the former bank in place. That differs from
    // an unknown name in BankNameTyped above, which clears the bank, and from the accounts window,
    // which offers to add a bank with the typed code.
    if (!findTypedBank(m_session, "CreateLikeKod", 2, text, bankId))
        ShowInfo(QStringLiteral("Банк с кодом ") + text + QStringLiteral(" не найден"));
    else if (!bankId.isNull())
        acc->SetBankId(bankId);
    accountChanged(FDataset(), acc);
    if (OnOrgModified)
        OnOrgModified();
}
