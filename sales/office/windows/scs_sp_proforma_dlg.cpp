// The proforma dialog: its head, the choosers, the cross rate and the rules of its lines.
#include "scs_sp_proforma_dlg.h"

#include "scs_ticket_dlg_common.h"

#include <sales/model/scs_sp_proforma.h>

#include <finance/model/fin_pd_services.h>
#include <refbooks/sprstd_bank.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <forms/base/params_edit.h>
#include <forms/base/slot_edge.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/pd_list_dataset.h>

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Makes one bound edit through BoundEdit and sets its place. The coordinates count from the given
// parent, so an edit in a group box or on a page uses that widget's own corner: left 8, top 34 is
// the first row under a group's title. The height is 22 for all edits made here.
template<typename Edit>
Edit *placed(TPDListDataset *head, QWidget *parent, const char *name, const char *field, const QString &caption,
             int left, int top, int width)
{
    auto *edit = ScsTicketDlg::BoundEdit<Edit>(head, parent, name, field, caption);
    edit->setGeometry(left, top, width, 22);
    return edit;
}

// Locks an edit that only displays a value. Beside the read-only state it sets the KeepReadOnly
// property as a lasting mark and takes the widget out of the focus order. A widget without
// database support only loses the focus.
void readOnly(QWidget *edit)
{
    if (TbrxDBSupport *db = TbrxDBSupport::Of(edit)) {
        db->SetReadOnly(true);
        edit->setProperty("KeepReadOnly", true);
    }
    edit->setFocusPolicy(Qt::NoFocus);
}

// A chosen id from the chooser's answer (one value or the first of several).
TObjectID chosenId(const QVariant &value)
{
    // A plain id is no list, so toList() gives an empty one and the value itself is converted.
    const QVariantList list = value.toList();
    return VariantToObjectID(list.isEmpty() ? value : list.first());
}

// The whole day of a date.
double dayOf(TDateTime v)
{
    // Dropping the fraction makes two moments of one day equal: 45292.75 and 45292.10 both give
    // 45292. CheckBeforeSave relies on this when it compares the two dates.
    return std::floor(v.value);
}

// Runs the step whenever the watched widget takes the focus.
class TFocusWatch : public QObject
{
public:
    // The parent owns the watch. It sees nothing until it is installed with installEventFilter on
    // the widget to be watched.
    TFocusWatch(QObject *parent, std::function<void()> step) : QObject(parent), m_step(std::move(step)) { }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter runs before the widget handles the event, so the step comes ahead of the
        // widget's own focus handling. The event is then passed on and not swallowed.
        if (event->type() == QEvent::FocusIn)
            m_step();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_step;
};

// The edits kept editable on a read-only proforma (the own account only while it is empty).
const char *const KeptEditable[] = {"edPeopleClient", "edContract", "edBankAccOut", "edOrg", "edOrgPlat", "edRem"};

} // namespace

// Builds the SQL condition for the contract chooser: contracts without a parent in which the
// organisation stands on either side. For the id 15 the second part reads "( org_id =15 or
// org_kontr_id =15)".
QString ScsProformaContractFilter(TObjectID orgId)
{
    // The condition is false for every row, so without an organisation the chooser offers no
    // contracts instead of everybody's.
    if (orgId.isNull())
        return QStringLiteral(" 0<>0 ");
    const QString id = IDToStr(orgId);
    // Both "or" pairs need their brackets: "and" binds tighter in SQL, and without them contracts
    // that have a parent would pass through the second organisation test.
    return QStringLiteral("  (parent_id = 0 or parent_id is null)   and ( org_id =") + id
           + QStringLiteral(" or  org_kontr_id =") + id + QStringLiteral(")");
}

// Only builds the controls; the document is not touched here. The handlers set on the way ask
// Doc() at the moment they run and keep no pointer to it, so they also cope with a dialog that has
// no working copy yet.
TFormScsSpProformaDlg::TFormScsSpProformaDlg(QWidget *owner, const QString &keySuffix)
    : TFormFlowCxDocCurDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Счет-фактура"));
    buildHead();
    buildPages();
    buildLines();
    resize(1100, 680);
}

// Child widgets are destroyed by the base class, after the members of this class are gone, while
// their handlers still capture this dialog. Deleting the watch removes it from the grid's view and
// from the dialog's children, so it is not deleted twice.
TFormScsSpProformaDlg::~TFormScsSpProformaDlg()
{
    // the edits and the grid outlive this part of the dialog: their focus events no longer come here
    delete m_gridWatch;
    const auto edits = findChildren<TbrxDBSupport *>();
    // The search covers every bound edit below the dialog, also those that were not made in this
    // class, such as edCurrency and edDat, which get handlers in buildHead.
    for (TbrxDBSupport *db : edits) {
        db->OnEnter = nullptr;
        db->OnExit = nullptr;
    }
}

// Null when there is no working copy or it is of another class. Callers test the result before
// use.
TpdScsSpProforma *TFormScsSpProformaDlg::Doc() const
{
    return qobject_cast<TpdScsSpProforma *>(WorkingCopy());
}

// Null while the lines dataset is closed or when the current object is not a proforma line.
TpdScsSpProformaLine *TFormScsSpProformaDlg::CurrentLine() const
{
    TPDListDataset *lines = Dataset();
    return lines->Active() ? qobject_cast<TpdScsSpProformaLine *>(lines->GetCurrentObject()) : nullptr;
}

// Reads a line by its row in the dataset's list without moving the current row. The style rules
// need this, since they are asked about rows other than the current one; a row outside the list
// gives null.
TpdScsSpProformaLine *TFormScsSpProformaDlg::lineAt(int sourceRow) const
{
    TPDList *list = Dataset()->PDList();
    return list && sourceRow >= 0 && sourceRow < list->Count() ? qobject_cast<TpdScsSpProformaLine *>(list->Item(sourceRow))
                                                               : nullptr;
}

// Takes the field name with its dots, for example "ScsSpUslugi.Name". The column's own name has
// the dots removed and would not be found here.
int TFormScsSpProformaDlg::LineColumn(const QString &field) const
{
    return cxGrid()->columnByField(field);
}

// Number, date and tariff currency already exist and are only moved into place; the other head
// edits are made here. The handlers for leaving the currency, the date and the cross rate are
// attached at the end.
void TFormScsSpProformaDlg::buildHead()
{
    QWidget *head = PanelHead();
    // The height must hold the tabs that buildPages puts in this panel: they start at 148 and are
    // 176 high, so they end at 324.
    head->setFixedHeight(330);
    TPDListDataset *ds = DatasetHead();
    // number, date and tariff currency in one row, then "Действует до" and the payment group
    edNum->setGeometry(60, 20, 110, 22);
    edDat->setGeometry(230, 20, 100, 22);
    edCurrency->setGeometry(420, 20, 70, 22);
    edCurrency->EditLabel()->setText(QStringLiteral("Вал. тарифа"));
    edCourse->hide();
    edDatEnd = placed<TbrxDBDateEditLabeled>(ds, head, "edDatEnd", "DatEnd", QStringLiteral("Действует до"), 580, 20, 100);
    edDatEnd->SetLabelPosition(TEditLabelLink::lpLeft);

    auto *pay = new QGroupBox(QStringLiteral("Оплата"), head);
    pay->setObjectName(QStringLiteral("gbOplata"));
    pay->setGeometry(8, 50, 1070, 64);
    edCurrencyOpl = placed<TbrxDBButtonEditLabeled>(ds, pay, "edCurrencyOpl", "CurrencyOpl.Kod", QStringLiteral("Валюта"),
                                                    8, 34, 70);
    // The edit shows the currency's code, while the reference itself is kept in CurrencyOplID, the
    // field the button handler writes.
    edCurrencyOpl->SetSelectFieldID(QStringLiteral("CurrencyOplID"));
    edCurrencyOpl->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edCurrencyOplButtonClick(); }); };
    edCrossCourse = placed<TbrxDBEditLabeled>(ds, pay, "edCrossCourse", "CrossCourse", QStringLiteral("Курс"), 90, 34, 80);
    edPsum = placed<TbrxDBCurrencyEditLabeled>(ds, pay, "edPsum", "Psum", QStringLiteral("Сумма"), 180, 34, 90);
    edSummaNds = placed<TbrxDBCurrencyEditLabeled>(ds, pay, "edSummaNds", "SummaNds", QStringLiteral("НДС"), 280, 34, 90);
    edSumma = placed<TbrxDBCurrencyEditLabeled>(ds, pay, "edSumma", "Summa", QStringLiteral("с НДС"), 380, 34, 90);
    // The user does not type these sums. They are shown again by showHead after a line is posted
    // or deleted.
    for (QWidget *sum : std::initializer_list<QWidget *> {edPsum, edSummaNds, edSumma})
        readOnly(sum);
    edBankAccIn = placed<TbrxDBButtonEditLabeled>(ds, pay, "edBankAccIn", "BankAccInBankAcc",
                                                  QStringLiteral("На расчетный счет"), 480, 34, 200);
    edBankAccIn->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edBankAccInButtonClick(); }); };
    edBankInKod = placed<TbrxDBEditLabeled>(ds, pay, "edBankInKod", "BankAccIn.BankKod", QStringLiteral("Код банка"), 690,
                                            34, 90);
    edBankInName = placed<TbrxDBEditLabeled>(ds, pay, "edBankInName", "BankAccIn.BankName",
                                             QStringLiteral("Название банка"), 790, 34, 270);
    readOnly(edBankInKod);
    readOnly(edBankInName);
    edRem = placed<TbrxDBEditLabeled>(ds, head, "edRem", "Rem", QStringLiteral("Примечание"), 90, 120, 988);
    edRem->SetLabelPosition(TEditLabelLink::lpLeft);

    ScsTicketDlg::OnExit(edCurrency, [this] { edCurrencyLeft(); });
    ScsTicketDlg::OnExit(edDat, [this] { showHead(); });
    // The rate is remembered on entry so that leaving the edit can tell a real change from merely
    // passing through. Without it each pass would recompute all lines and overwrite their payment
    // amounts.
    ScsTicketDlg::OnEnter(edCrossCourse, [this] {
        if (TpdScsSpProforma *doc = Doc())
            m_enteredCross = doc->CrossCourse();
    });
    ScsTicketDlg::OnExit(edCrossCourse, [this] { edCrossCourseLeft(); });
}

// Puts the requisites on the first tab and then makes three bank tabs from two tables, one of
// pages and one of fields. Each field is bound through the account to its bank, so what is shown
// there depends on the accounts chosen on the first tab.
void TFormScsSpProformaDlg::buildPages()
{
    TPDListDataset *ds = DatasetHead();
    pcDetails = new QTabWidget(PanelHead());
    pcDetails->setObjectName(QStringLiteral("pcDetails"));
    pcDetails->setGeometry(8, 148, 1070, 176);

    auto *details = new QWidget(pcDetails);
    details->setObjectName(QStringLiteral("tsRekv"));
    auto *client = new QGroupBox(QStringLiteral("Заказчик"), details);
    client->setObjectName(QStringLiteral("gbClient"));
    client->setGeometry(4, 4, 350, 140);
    edOrg = placed<TbrxDBButtonEditLabeled>(ds, client, "edOrg", "Org.Name", QStringLiteral("Организация"), 8, 34, 330);
    edOrg->SetSelectFieldID(QStringLiteral("OrgId"));
    edOrg->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edOrgButtonClick(false); }); };
    // The organisation can be typed as well as chosen, so the text is turned into an id when the
    // edit is left.
    ScsTicketDlg::OnExit(edOrg, [this] { edOrgTyped(false); });
    edContract = placed<TbrxDBButtonEditLabeled>(ds, client, "edContract", "Contract.ContractEnclosureName",
                                                 QStringLiteral("Договор №"), 8, 74, 330);
    edContract->SetSelectFieldID(QStringLiteral("ContractId"));
    // The contract is shown by a composed name that cannot be looked up from typing, so the text
    // is locked and the button does the choosing. The employee and the correspondent account below
    // work the same way.
    edContract->lineEdit()->setReadOnly(true);
    edContract->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edContractButtonClick(); }); };
    edPeopleClient = placed<TbrxDBButtonEditLabeled>(ds, client, "edPeopleClient", "PeopleClient.Name",
                                                     QStringLiteral("Сотрудник"), 8, 114, 330);
    edPeopleClient->SetSelectFieldID(QStringLiteral("PeopleClientId"));
    edPeopleClient->lineEdit()->setReadOnly(true);
    edPeopleClient->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edPeopleClientButtonClick(); }); };

    auto *payer = new QGroupBox(QStringLiteral("Плательщик"), details);
    payer->setObjectName(QStringLiteral("gbPayer"));
    payer->setGeometry(360, 4, 350, 140);
    edOrgPlat = placed<TbrxDBButtonEditLabeled>(ds, payer, "edOrgPlat", "OrgPlat.Name", QStringLiteral("Плательщик"), 8,
                                                34, 330);
    edOrgPlat->SetSelectFieldID(QStringLiteral("OrgPlatId"));
    edOrgPlat->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edOrgButtonClick(true); }); };
    ScsTicketDlg::OnExit(edOrgPlat, [this] { edOrgTyped(true); });
    edBankAccOut = placed<TbrxDBButtonEditLabeled>(ds, payer, "edBankAccOut", "BankAccOutBankAcc",
                                                   QStringLiteral("Р/счёт плательщика"), 8, 74, 330);
    edBankAccOut->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edBankAccOutButtonClick(); }); };
    edBankOutName = placed<TbrxDBEditLabeled>(ds, payer, "edBankOutName", "BankAccOut.BankName",
                                              QStringLiteral("Банк плательщика"), 8, 114, 330);
    readOnly(edBankOutName);

    auto *corr = new QGroupBox(QStringLiteral("Корреспондирующий счет"), details);
    corr->setObjectName(QStringLiteral("gbCorr"));
    corr->setGeometry(716, 4, 340, 140);
    edBankAccCorr = placed<TbrxDBButtonEditLabeled>(ds, corr, "edBankAccCorr", "BankAccCorr.AccCorr",
                                                    QStringLiteral("Счёт"), 8, 34, 320);
    edBankAccCorr->SetSelectFieldID(QStringLiteral("BankAccCorrID"));
    edBankAccCorr->lineEdit()->setReadOnly(true);
    edBankAccCorr->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edBankAccCorrButtonClick(); }); };
    edCountryKod = placed<TbrxDBEditLabeled>(ds, corr, "edCountryKod", "BankAccCorr.BankCorr.Country.Kod",
                                             QStringLiteral("Код страны"), 8, 74, 100);
    readOnly(edCountryKod);
    pcDetails->addTab(details, QStringLiteral("Реквизиты"));

    // the bank pages: names and addresses in both languages, city, bank code and SWIFT code
    const struct
    {
        // The path ends in a dot and is joined with each field name: "BankAccOut.Bank." and "Name"
        // give "BankAccOut.Bank.Name". The order of the entries gives the page numbers, and
        // lockBankPages uses the same order.
        const char *page, *caption, *path;
    } banks[] = {{"tsBankOut", "Банк плательщика", "BankAccOut.Bank."},
                 {"tsBankIn", "Банк получателя ", "BankAccIn.Bank."},
                 {"tsBankCorr", "Банк корреспондент", "BankAccCorr.BankCorr."}};
    const struct
    {
        const char *field, *caption;
        int left, top, width;
    } fields[] = {{"Name", "Название", 8, 24, 500},       {"NameEng", "Название (англ.)", 520, 24, 520},
                  {"Adress", "Адрес", 8, 66, 500},        {"AdressEng", "Адрес (англ.)", 520, 66, 520},
                  {"CityName", "Город", 8, 108, 240},     {"Kod", "Код банка", 260, 108, 120},
                  {"Swift", "SWIFT", 390, 108, 120}};
    int n = 0;
    for (const auto &b : banks) {
        auto *page = new QWidget(pcDetails);
        page->setObjectName(QLatin1String(b.page));
        for (const auto &f : fields) {
            const QByteArray path = QByteArray(b.path) + f.field;
            // The page number keeps the names apart, since all three pages have the same fields:
            // SWIFT on the second page becomes "edBank1Swift".
            const QByteArray name = "edBank" + QByteArray::number(n) + f.field;
            auto *edit = placed<TbrxDBEditLabeled>(ds, page, name.constData(), path.constData(), QString::fromUtf8(f.caption),
                                                   f.left, f.top, f.width);
            // Marks the edit with its page number, by which lockBankPages finds out which account
            // it depends on.
            edit->setProperty("BankPage", n);
        }
        pcDetails->addTab(page, QString::fromUtf8(b.caption));
        ++n;
    }
    // An account can be chosen after the document was loaded, and writeHead does not renew the
    // locks. Doing it on each change of tab brings them up to date before the user can type on a
    // bank page.
    connect(pcDetails, &QTabWidget::currentChanged, this, [this] { RunGuarded([this] { lockBankPages(); }); });
}

// Locks the edits of a bank page in view mode and while its account is not chosen, because the
// bound path then has no bank to lead to. It runs after loading and on each change of tab.
void TFormScsSpProformaDlg::lockBankPages()
{
    TpdScsSpProforma *doc = Doc();
    const bool viewing = GetEditMode() == TParamsEdit::mdView;
    // The order must match the banks table in buildPages: payer's account 0, own account 1,
    // correspondent account 2. An edit marked 2 thus follows BankAccCorrID.
    const bool chosen[] = {doc && !doc->BankAccOutId().isNull(), doc && !doc->BankAccInId().isNull(),
                           doc && !doc->BankAccCorrID().isNull()};
    const auto edits = pcDetails->findChildren<TbrxDBEditLabeled *>();
    for (TbrxDBEditLabeled *edit : edits) {
        // The search also returns plain edits of the first tab, such as edBankOutName and
        // edCountryKod. They carry no page number and are skipped, otherwise they could be
        // unlocked here.
        const QVariant page = edit->property("BankPage");
        if (page.isValid())
            edit->SetReadOnly(viewing || !chosen[page.toInt()]);
    }
}

// Sets up the grid in three steps: bands and columns, rules that are asked for each row, and
// handlers on the grid and the dataset. The dataset handlers guard inserting and posting and keep
// the head in step with the lines.
void TFormScsSpProformaDlg::buildLines()
{
    DataGrid *grid = cxGrid();
    const int service = grid->addBand(QStringLiteral("Описание услуги"));
    const int tariff = grid->addBand(QStringLiteral("За 1 билет в валюте тарифа"));
    const int payment = grid->addBand(QStringLiteral("За 1 билет в валюте оплаты"));
    const int total = grid->addBand(QStringLiteral("Сумма в валюте оплаты"));
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width, band, tag;
        bool readOnly;
    } columns[] = {{"ScsSpUslugi.Name", "Тип услуги", GridColumnKind::Button, 130, service, 0, false},
                   {"KodAvia", "АК", GridColumnKind::Button, 50, service, 0, false},
                   {"FioPass", "Пассажир", GridColumnKind::Text, 130, service, 0, false},
                   {"OrigDist", "Маршрут", GridColumnKind::Text, 100, service, 0, false},
                   {"Description", "Описание", GridColumnKind::Text, 130, service, 0, false},
                   {"Kol", "Кол-во", GridColumnKind::Number, 50, service, 0, false},
                   {"PercentNds", "% НДС", GridColumnKind::Number, 50, service, 0, false},
                   {"TarifSNds", "Тариф с НДС", GridColumnKind::Currency, 80, tariff, 2, false},
                   {"TarifNoblNds", "Тариф без НДС", GridColumnKind::Currency, 80, tariff, 2, false},
                   {"Tax", "Такса", GridColumnKind::Currency, 70, tariff, 2, false},
                   {"TarifSNdsNde", "Тариф с НДС", GridColumnKind::Currency, 80, payment, 0, true},
                   {"TarifNoblNdsNde", "Тариф без НДС", GridColumnKind::Currency, 80, payment, 0, true},
                   {"TaxNde", "Такса", GridColumnKind::Currency, 70, payment, 0, true},
                   {"PSumNde", "без НДС", GridColumnKind::Currency, 80, total, 0, true},
                   {"PSumNdsNde", "НДС", GridColumnKind::Currency, 80, total, 0, true},
                   {"PSumSNdsNde", "с НДС", GridColumnKind::Currency, 90, total, 0, true}};
    for (const auto &c : columns) {
        GridColumn column;
        column.name = QLatin1String(c.field);
        column.name.remove(QLatin1Char('.'));
        column.fieldName = QLatin1String(c.field);
        column.caption = QString::fromUtf8(c.caption);
        column.editor.kind = c.kind;
        // The text cannot be typed, so the service and the airline code come from their choosers.
        if (c.kind == GridColumnKind::Button)
            column.editor.textReadOnly = true;
        column.width = c.width;
        column.band = c.band;
        column.tag = c.tag;
        column.readOnly = c.readOnly;
        // Amounts in the payment currency get a fixed format with two decimals. The three tariff
        // columns carry tag 2 and get no format at this point.
        if (c.kind == GridColumnKind::Currency && c.tag == 0)
            column.displayFormat = QStringLiteral(",0.00");
        grid->addColumn(column);
    }
    grid->setBandsVisible(true);

    // one tariff per line: with VAT when the line has a VAT rate, without it otherwise
    for (const bool withVat : {true, false}) {
        GridStyleRule rule;
        // Columns are looked up by field, so the rules must be made after the columns have been
        // added.
        rule.column = LineColumn(withVat ? QStringLiteral("TarifSNds") : QStringLiteral("TarifNoblNds"));
        rule.condition = [this, withVat](const QAbstractItemModel *, int row) {
            TpdScsSpProformaLine *line = lineAt(row);
            // With a rate of 20 the test (20 == 0) is false: it differs from withVat = true, so
            // "TarifSNds" stays open, and equals withVat = false, so "TarifNoblNds" is locked.
            // With a rate of 0 it is the other way round.
            return line && ((line->PercentNds() == 0) == withVat);
        };
        rule.readOnly = true;
        grid->addStyleRule(rule);
    }
    // an incomplete line is drawn in the error style
    GridStyleRule incomplete;
    // These are the same three conditions for which CheckBeforeSave refuses a line, so a line
    // drawn this way will stop the saving. Keep both places in step.
    incomplete.condition = [this](const QAbstractItemModel *, int row) {
        TpdScsSpProformaLine *line = lineAt(row);
        return line && (line->Kol() == 0 || line->ScsSpUslugiId().isNull() || line->PSumSNdsNde() == 0);
    };
    incomplete.style = GridStyles::error();
    grid->addStyleRule(incomplete);

    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int row, int) {
        RunGuarded([this, column, row] {
            if (GetEditMode() == TParamsEdit::mdView)
                return;
            // The choosers work on the current line, while the button may be clicked in another
            // row. The clicked row is therefore made current first, or the choice would land in
            // the wrong line.
            TPDListDataset *lines = Dataset();
            if (lines->Active() && row >= 0 && row != lines->CurrentRow())
                lines->SetCurrentRow(row);
            if (column == LineColumn(QStringLiteral("ScsSpUslugi.Name")))
                ChooseService();
            else if (column == LineColumn(QStringLiteral("KodAvia")))
                ChooseCarrier();
        });
    });

    TPDListDataset *lines = Dataset();
    // No line can be started before both currencies are known. The failed check is reported by
    // RunGuarded through its result, and the insert is then aborted.
    connect(lines, &TPDListDataset::beforeInsert, this, [this] {
        if (!RunGuarded([this] { CheckCurrencies(); }))
            Dataset()->AbortOperation();
    });
    // The style rules lock one tariff according to the present VAT rate; this check looks at the
    // values themselves. It refuses the line whenever both tariffs are filled, in whatever order
    // that happened.
    connect(lines, &TPDListDataset::beforePost, this, [this] {
        TpdScsSpProformaLine *line = CurrentLine();
        if (line && line->TarifSNds() != 0 && line->TarifNoblNds() != 0) {
            ShowMessage(QStringLiteral("Должет быть заполнен только один тариф."));
            Dataset()->AbortOperation();
        }
    });
    // The head shows the document's sums, so it is read again after each change of the set of
    // lines or of their amounts.
    connect(lines, &TPDListDataset::afterPost, this, [this] { RunGuarded([this] { showHead(); }); });
    connect(lines, &TPDListDataset::afterDelete, this, [this] { RunGuarded([this] { showHead(); }); });
    // The filter goes on the grid's inner view, which is the widget that takes the focus. The
    // pointer is kept so that the destructor can remove the watch early.
    m_gridWatch = new TFocusWatch(this, [this] { gridEntered(); });
    grid->view()->installEventFilter(m_gridWatch);
}

// Runs after the base class has loaded the document. A new proforma gets its issuer, a read-only
// one gets a few edits opened again, and the bank pages are locked last, when the accounts are
// known.
void TFormScsSpProformaDlg::LoadDetails()
{
    TFormFlowCxDocCurDlg::LoadDetails();
    TpdScsSpProforma *doc = Doc();
    // Only a new document is filled in; an existing one keeps the employee and sub-division it was
    // issued with.
    if (doc && GetEditMode() == TParamsEdit::mdInsert) {
        // the issuing employee and sub-division are the user's accountable person's
        if (TpdMol *mol = GetCurrentMol(GetSession())) {
            writeHead(QStringLiteral("EmployeeId"), QVariant::fromValue(mol->GetID()));
            writeHead(QStringLiteral("PdrId"), QVariant::fromValue(mol->GetPdrID()));
        }
    }
    const TParamsEdit *edit = EditParams();
    // A proforma can be read-only although the dialog was not opened for viewing. Then the edits
    // listed in KeptEditable are released one by one, and names that are not found under the head
    // panel are passed over.
    if (edit && edit->ReadOnly && GetEditMode() != TParamsEdit::mdView) {
        for (const char *name : KeptEditable)
            if (auto *control = PanelHead()->findChild<QWidget *>(QLatin1String(name)))
                if (TbrxDBSupport *db = TbrxDBSupport::Of(control))
                    db->SetReadOnly(false);
        // The own account may still be filled in while it is empty; once chosen it stays locked on
        // a read-only proforma.
        if (doc && doc->BankAccInId().isNull())
            edBankAccIn->SetReadOnly(false);
    }
    lockBankPages();
}

// Answers by control name with the same rule that LoadDetails applies to the edits: the
// KeptEditable list, and the own account while it is empty. A change to one of the two places must
// be made in the other. In view mode, and for other names, the base class decides.
bool TFormScsSpProformaDlg::KeepEditable(const QString &controlName)
{
    if (GetEditMode() != TParamsEdit::mdView) {
        for (const char *name : KeptEditable)
            if (controlName == QLatin1String(name))
                return true;
        if (controlName == QLatin1String("edBankAccIn") && Doc() && Doc()->BankAccInId().isNull())
            return true;
    }
    return TFormFlowCxDocCurDlg::KeepEditable(controlName);
}

// The common way for the choosers to change the head. It goes through the dataset and not directly
// to the document, then redraws the head. With a closed dataset the value is dropped silently.
void TFormScsSpProformaDlg::writeHead(const QString &field, const QVariant &value)
{
    TPDListDataset *head = DatasetHead();
    if (!head->Active())
        return;
    // Only a browsing dataset is switched to editing; one that is already editing or inserting
    // goes on in its state.
    if (head->State() == TPDListDataset::dsBrowse)
        head->Edit();
    head->SetFieldValue(field, value);
    showHead();
}

// Shows the document's present values in all head edits, needed because one change can alter
// several fields. It writes no field itself.
void TFormScsSpProformaDlg::showHead()
{
    TPDListDataset *head = DatasetHead();
    if (head->Active())
        head->RowChanged(head->CurrentRow());
    const auto edits = PanelHead()->findChildren<TbrxDBSupport *>();
    // The edit with the focus is left out, so that text still being typed is not replaced by the
    // stored value.
    for (TbrxDBSupport *db : edits)
        if (db->Control() && !db->Control()->hasFocus())
            db->ShowValue();
}

void TFormScsSpProformaDlg::InitNewLine(TPDObject *object)
{
    TFormFlowCxDocCurDlg::InitNewLine(object);
    auto *line = qobject_cast<TpdScsSpProformaLine *>(object);
    TpdScsSpProforma *doc = Doc();
    if (!line || !doc)
        return;
    // The rate decides which tariff column is open in the new line. The quantity starts at 1
    // because a line with 0 counts as incomplete and is refused on saving.
    line->SetPercentNds(doc->PercentNds());
    line->SetKol(1);
}

// --- the head ------------------------------------------------------------------------------------

void TFormScsSpProformaDlg::edOrgButtonClick(bool payer)
{
    TpdScsSpProforma *doc = Doc();
    if (!doc || GetEditMode() == TParamsEdit::mdView)
        return;
    // The variable carries the current id into the chooser and the chosen one out. If nothing is
    // chosen the field keeps its value.
    QVariant value = QVariant::fromValue(payer ? doc->OrgPlatId() : doc->OrgId());
    if (!SelectFromNsi(QStringLiteral("ID"), value, OrgBook))
        return;
    writeHead(payer ? QStringLiteral("OrgPlatId") : QStringLiteral("OrgId"), QVariant::fromValue(chosenId(value)));
}

// Turns the text typed for the client or the payer into an id when the edit is left.
void TFormScsSpProformaDlg::edOrgTyped(bool payer)
{
    TpdScsSpProforma *doc = Doc();
    if (!doc || GetEditMode() == TParamsEdit::mdView)
        return;
    TbrxDBButtonEditLabeled *edit = payer ? edOrgPlat : edOrg;
    const TObjectID current = payer ? doc->OrgPlatId() : doc->OrgId();
    TpdOrg *org = payer ? doc->OrgPlat() : doc->Org();
    const QString text = edit->lineEdit()->text().trimmed();
    // An unchanged name needs no lookup, so simply passing through the edit writes nothing. An
    // empty text with no organisation set counts as unchanged too.
    if (text == (org ? org->Name() : QString()))
        return;
    // The text is searched for in the organisation book by name, with the current id passed along.
    // Whatever id comes back is written to the head.
    const TObjectID found = FindNsiID(OrgBook, OrgByNameListType, text, false, text, QVariant(), current);
    writeHead(payer ? QStringLiteral("OrgPlatId") : QStringLiteral("OrgId"), QVariant::fromValue(found));
}

void TFormScsSpProformaDlg::edPeopleClientButtonClick()
{
    TpdScsSpProforma *doc = Doc();
    if (!doc || GetEditMode() == TParamsEdit::mdView)
        return;
    QVariant value = QVariant::fromValue(doc->PeopleClientId());
    // With an organisation only its people are offered. Without one the list is not limited,
    // unlike the contracts, of which none are offered then.
    const QString condition = doc->OrgId().isNull() ? QString() : QStringLiteral("org_id = ") + IDToStr(doc->OrgId());
    if (SelectFromNsi(QStringLiteral("ID"), value, PeopleBook, QString(), condition))
        writeHead(QStringLiteral("PeopleClientId"), QVariant::fromValue(chosenId(value)));
}

void TFormScsSpProformaDlg::edContractButtonClick()
{
    TpdScsSpProforma *doc = Doc();
    if (!doc || GetEditMode() == TParamsEdit::mdView)
        return;
    QVariant value = QVariant::fromValue(doc->ContractId());
    // rebuilt from the organisation each time, so that a changed organisation limits it at once
    if (SelectFromNsi(QStringLiteral("ID"), value, ContractBook, QString(), ScsProformaContractFilter(doc->OrgId())))
        writeHead(QStringLiteral("ContractId"), QVariant::fromValue(chosenId(value)));
}

// The payment currency also steers later choices: both account choosers pass it on as a parameter,
// and ChooseService offers services by it.
void TFormScsSpProformaDlg::edCurrencyOplButtonClick()
{
    TpdScsSpProforma *doc = Doc();
    if (!doc || GetEditMode() == TParamsEdit::mdView)
        return;
    QVariant value = QVariant::fromValue(doc->CurrencyOplID());
    if (SelectFromNsi(QStringLiteral("ID"), value, CurrencyBook))
        writeHead(QStringLiteral("CurrencyOplID"), QVariant::fromValue(chosenId(value)));
}

// Asks the edit and not the edit mode whether a choice is allowed, because on a read-only proforma
// LoadDetails opens this edit only while the account is empty.
void TFormScsSpProformaDlg::edBankAccInButtonClick()
{
    TpdScsSpProforma *doc = Doc();
    if (!doc || edBankAccIn->ReadOnly())
        return;
    TpdOrg *own = GetCurrentOrg(GetSession());
    QVariant value = QVariant::fromValue(doc->BankAccInId());
    // The list type takes the user's own organisation first and the payment currency second.
    // Without a current organisation a null id is passed.
    const QVariantList param {QVariant::fromValue(own ? own->GetID() : TObjectID()),
                              QVariant::fromValue(doc->CurrencyOplID())};
    if (SelectFromNsi(QStringLiteral("ID"), value, BankAccBook, QString(), QString(), nullptr, false, QString(), false,
                      false, param, OwnBankAccListType))
        writeHead(QStringLiteral("BankAccInId"), QVariant::fromValue(chosenId(value)));
}

void TFormScsSpProformaDlg::edBankAccOutButtonClick()
{
    TpdScsSpProforma *doc = Doc();
    if (!doc || edBankAccOut->ReadOnly())
        return;
    QVariant value = QVariant::fromValue(doc->BankAccOutId());
    // Same order as for the own account, but with the payer in place of the user's organisation.
    const QVariantList param {QVariant::fromValue(doc->OrgPlatId()), QVariant::fromValue(doc->CurrencyOplID())};
    if (SelectFromNsi(QStringLiteral("ID"), value, BankAccBook, QString(), QString(), nullptr, false, QString(), false,
                      false, param))
        writeHead(QStringLiteral("BankAccOutId"), QVariant::fromValue(chosenId(value)));
}

void TFormScsSpProformaDlg::edBankAccCorrButtonClick()
{
    TpdScsSpProforma *doc = Doc();
    if (!doc || edBankAccCorr->ReadOnly())
        return;
    QVariant value = QVariant::fromValue(doc->BankAccCorrID());
    // Correspondent accounts are looked up by the bank of the payer's account, so that account
    // should be chosen first. Without it a null bank id is passed.
    TpdOrgBankAcc *account = doc->BankAccOut();
    const QVariant bank = QVariant::fromValue(account ? account->GetBankId() : TObjectID());
    if (SelectFromNsi(QStringLiteral("ID"), value, BankAccCorrBook, QString(), QString(), nullptr, false, QString(), false,
                      false, bank))
        writeHead(QStringLiteral("BankAccCorrID"), QVariant::fromValue(chosenId(value)));
}

void TFormScsSpProformaDlg::edCurrencyLeft()
{
    // the model set the payment currency, the rates and the accounts with the tariff currency
    showHead();
    ApplyCurrencyFormats();
}

// Compares with the rate remembered on entry and recomputes the lines only after a real change.
void TFormScsSpProformaDlg::edCrossCourseLeft()
{
    TpdScsSpProforma *doc = Doc();
    if (!doc || doc->CrossCourse() == m_enteredCross)
        return;
    // The new rate becomes the one to compare with, so leaving the edit once more does not
    // recompute the lines again.
    m_enteredCross = doc->CrossCourse();
    RecalcLinesAtCrossRate();
}

// Derives the payment amounts per ticket anew from the tariff amounts and lets each line work out
// its totals. With a rate of 1.1, a tariff of 120 becomes 132 and a tax of 15 becomes 16.5, before
// rounding. Payment amounts held until then are overwritten.
void TFormScsSpProformaDlg::RecalcLinesAtCrossRate()
{
    TpdScsSpProforma *doc = Doc();
    if (!doc)
        return;
    // A line still being edited is posted first, so that its newest tariff takes part in the
    // calculation.
    TPDListDataset *lines = Dataset();
    if (lines->Active() && lines->State() != TPDListDataset::dsBrowse)
        lines->Post();
    // The current line is remembered by its id, because the lines are reloaded below and the row
    // may be lost.
    const QVariant current = lines->Active() ? lines->FieldValue(QStringLiteral("ID")) : QVariant();
    TpdCurrency *pay = doc->CurrencyOpl();
    const double cross = doc->CrossCourse();
    // Each amount is rounded by the step of the payment currency. Without a payment currency the
    // plain product is kept.
    const auto atRate = [pay, cross](double v) { return pay ? pay->RoundSumByStep(false, v * cross) : v * cross; };
    TPDList *list = doc->Lines();
    for (int i = 0; i < list->Count(); ++i) {
        auto *line = static_cast<TpdScsSpProformaLine *>(list->Item(i));
        line->SetTarifSNdsNde(atRate(line->TarifSNds()));
        line->SetTarifNoblNdsNde(atRate(line->TarifNoblNds()));
        line->SetTaxNde(atRate(line->Tax()));
        // The totals depend on the three amounts set above, so this comes after them and before
        // the line is saved.
        line->RecalcLine();
        line->Save();
    }
    // The lines were changed directly and not through the dataset, so it must be refreshed before
    // the old row is looked up.
    RefreshLines();
    if (current.isValid())
        Dataset()->Locate(QStringLiteral("ID"), current);
    showHead();
}

// --- the lines -----------------------------------------------------------------------------------

void TFormScsSpProformaDlg::CheckCurrencies()
{
    TpdScsSpProforma *doc = Doc();
    if (!doc)
        return;
    // Throws on the first currency that is missing. Entering the grid and inserting a line both
    // run this check under RunGuarded, which turns the error into a false result.
    if (doc->CurrencyId().isNull())
        throw EFWError(QStringLiteral("Не выбрана валюта!"));
    if (doc->CurrencyOplID().isNull())
        throw EFWError(QStringLiteral("Не выбрана валюта оплаты!"));
}

// Runs when the grid's view takes the focus. Without both currencies the user is sent back to the
// tariff currency; with them an empty grid gets its first line at once.
void TFormScsSpProformaDlg::gridEntered()
{
    // A message, or the editor of the new line, can send the focus back to the view while this
    // method is still running. The flag keeps such a second call from repeating the check or
    // appending another line.
    if (!m_checkingGrid && GetEditMode() != TParamsEdit::mdView) {
        m_checkingGrid = true;
        const bool ok = RunGuarded([this] { CheckCurrencies(); });
        if (!ok) {
            // back to the head once the grid's own focus handling is over
            QMetaObject::invokeMethod(this, [this] { edCurrency->setFocus(); }, Qt::QueuedConnection);
        } else if (Dataset()->Active() && Dataset()->RecordCount() == 0) {
            // an empty grid starts with its first line
            RunGuarded([this] { Dataset()->Append(); });
        }
        m_checkingGrid = false;
    }
}

void TFormScsSpProformaDlg::ChooseService()
{
    TpdScsSpProforma *doc = Doc();
    TpdScsSpProformaLine *line = CurrentLine();
    if (!doc || !line)
        return;
    QVariant value = QVariant::fromValue(line->ScsSpUslugiId());
    // Only services in the payment currency are offered.
    const QString condition = QStringLiteral("currency_id = ") + IDToStr(doc->CurrencyOplID());
    if (!SelectFromNsi(QStringLiteral("ID"), value, ServiceBook, QString(), condition))
        return;
    TPDListDataset *lines = Dataset();
    // A line being inserted keeps its state; only a browsed line is switched to editing.
    if (lines->State() == TPDListDataset::dsBrowse)
        lines->Edit();
    // The id is written while the column shows the service's name, so the whole row is redrawn
    // afterwards.
    lines->SetFieldValue(QStringLiteral("ScsSpUslugiId"), QVariant::fromValue(chosenId(value)));
    lines->RowChanged(lines->CurrentRow());
}

void TFormScsSpProformaDlg::ChooseCarrier()
{
    TpdScsSpProformaLine *line = CurrentLine();
    if (!line)
        return;
    // The line holds only the airline's code and no organisation id, so the chooser starts without
    // a preselected row.
    QVariant value;
    if (!SelectFromNsi(QStringLiteral("ID"), value, OrgBook, QString(), QString(), nullptr, false,
                       QStringLiteral("Перевозчики"), false, false, QVariant(), CarrierListType))
        return;
    // The organisation is loaded just to read its code and is freed at the end of the method.
    std::unique_ptr<TpdOrg> carrier(
        static_cast<TpdOrg *>(TPDObject::CreateById(&TpdOrg::staticMetaObject, GetSession(), chosenId(value))));
    // If no organisation is found under the id, the line keeps its code.
    if (!carrier->HasID())
        return;
    TPDListDataset *lines = Dataset();
    if (lines->State() == TPDListDataset::dsBrowse)
        lines->Edit();
    lines->SetFieldValue(QStringLiteral("KodAvia"), carrier->Kod());
    lines->RowChanged(lines->CurrentRow());
}

// --- saving --------------------------------------------------------------------------------------

void TFormScsSpProformaDlg::CheckBeforeSave()
{
    TpdScsSpProforma *doc = Doc();
    if (!doc)
        return;
    // The first failed check ends the method with its message, so the order decides what the user
    // sees first: the head, then the dates, then the lines.
    if (doc->CurrencyId().isNull())
        throw EFWError(QStringLiteral("Не заполнена валюта документа"));
    if (doc->CurrencyOplID().isNull())
        throw EFWError(QStringLiteral("Не заполнена валюта оплаты документа"));
    if (doc->BankAccInId().isNull())
        throw EFWError(QStringLiteral("Не заполнен собственный р/с"));
    if (doc->OrgId().isNull())
        throw EFWError(QStringLiteral("Не заполнена организация"));
    if (doc->OrgPlatId().isNull())
        throw EFWError(QStringLiteral("Не заполнена организация-плательщик"));
    // the last day of payment counts whole days: the day of issue itself is accepted
    if (!doc->DatEnd().isNull() && dayOf(doc->DatEnd()) < dayOf(doc->Dat()))
        throw EFWError(QStringLiteral("Дата оплаты не может быть меньше даты выписки!"));
    // Checks the lines in their order and stops at the first incomplete one. A document without
    // lines passes this loop.
    TPDList *lines = doc->Lines();
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdScsSpProformaLine *>(lines->Item(i));
        if (line->Kol() == 0)
            throw EFWError(QStringLiteral("В линии док-та не указано кол-во"));
        if (line->ScsSpUslugiId().isNull())
            throw EFWError(QStringLiteral("В линии док-та не указан тип услуги"));
        if (line->PSumSNdsNde() == 0)
            throw EFWError(QStringLiteral("В линии док-та сумма равна 0"));
    }
}

// An error from the check leaves the method before the base class applies anything.
bool TFormScsSpProformaDlg::ApplyChanges()
{
    TpdScsSpProforma *doc = Doc();
    if (doc && GetEditMode() != TParamsEdit::mdView) {
        CheckBeforeSave();
        // Set just before saving, so that it matches the final sums: a Summa of 12000 with a
        // PSumOpl of 5000 gives 7000.
        doc->SetPSumRent(doc->Summa() - doc->PSumOpl());
    }
    return TFormFlowCxDocCurDlg::ApplyChanges();
}
