// The proforma lists, their lower panels and the frames of a proforma's lines and payments.
#include "scs_sp_proforma.h"

#include "scs_sp_account_agent_dlg.h"
#include "scs_sp_account_agent_pay.h"
#include "scs_sp_proforma_dlg.h"

#include <sales/model/scs_sp_account_line_oplata.h>
#include <sales/model/scs_sp_proforma.h>
#include <sales/reports/scs_pd_report_to_airline.h>

#include <flow/windows/flow_dlg_registry.h>

#include <refbooks/sprstd_constants.h>

#include <forms/base/localization_res.h>
#include <forms/base/params_edit.h>
#include <forms/base/slot_edge.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Shows proformas in two list forms, each with a lower panel that follows the selected row. The
// panel's adapter loads its own proforma object by id and hands it to frames whose datasets show
// lists obtained from that object. What a list form holds depends on ListType and on a parameter
// read by position through idAt and dateAt. The agent form adds payment editing: its steps work
// inside the session's transaction, which separate save and cancel steps commit or roll back, and
// then the panel is loaded again.
struct TColumnSpec
{
    const char *field, *caption;
    GridColumnKind kind;
    int width;
    int band;
};

// Read-only columns of the frame in their bands; the frame's dataset gets the fields.
void addFrameColumns(TFrameBaseGrid *frame, const QMetaObject *rowClass, const QStringList &bands,
                     std::initializer_list<TColumnSpec> columns)
{
    DataGrid *grid = frame->FrameGrid();
    // Column specs name a band by its position in the given list, while the grid hands out its own
    // ids, so the ids are collected in the same order for the lookup below.
    QList<int> bandIds;
    for (const QString &band : bands)
        bandIds << grid->addBand(band);
    // ID gets no column but must be in the dataset, so that each row can be identified.
    QStringList fields {QStringLiteral("ID")};
    for (const TColumnSpec &c : columns) {
        GridColumn column;
        column.fieldName = QLatin1String(c.field);
        column.caption = QString::fromUtf8(c.caption);
        column.editor.kind = c.kind;
        column.width = c.width;
        column.readOnly = true;
        // A band of -1, or one past the end of the list, leaves the column without a band. The
        // payments frame relies on this, as it passes no bands.
        if (c.band >= 0 && c.band < bandIds.size())
            column.band = bandIds.at(c.band);
        if (c.kind == GridColumnKind::Currency)
            column.displayFormat = QStringLiteral(",0.00");
        grid->addColumn(column);
        fields << column.fieldName;
    }
    grid->setBandsVisible(!bands.isEmpty());
    // Clearing first makes the dataset hold exactly ID and the columns above, whatever fields it
    // had before.
    frame->FDataset()->ClearFields();
    frame->FDataset()->AddPathFields(rowClass, fields);
    frame->SetReadOnly(true);
}

// The name is separate from the field so that code can find a column whose field is a path: the
// agent form looks up "CurrencyOplKod", whose field is "CurrencyOpl.Kod".
void addListColumn(DataGrid *grid, const char *name, const char *field, const char *caption, GridColumnKind kind,
                   int width)
{
    GridColumn column;
    column.name = QLatin1String(name);
    column.fieldName = QLatin1String(field);
    column.caption = QString::fromUtf8(caption);
    column.editor.kind = kind;
    column.width = width;
    column.readOnly = true;
    if (kind == GridColumnKind::Currency)
        column.displayFormat = QStringLiteral(",0.00");
    grid->addColumn(column);
}

// The element of an array list parameter as an id (0 when missing).
TObjectID idAt(const QVariantList &param, int index)
{
    return index < param.size() ? VariantToObjectID(param.at(index)) : TObjectID();
}

// Accepts either a TDateTime or anything QVariant can turn into a valid date and time. A missing
// element or an unreadable value gives an empty TDateTime instead of an error.
TDateTime dateAt(const QVariantList &param, int index)
{
    if (index >= param.size())
        return TDateTime();
    const QVariant v = param.at(index);
    if (v.canConvert<TDateTime>() && v.userType() == qMetaTypeId<TDateTime>())
        return v.value<TDateTime>();
    return v.toDateTime().isValid() ? TDateTime::fromDateTime(v.toDateTime()) : TDateTime();
}

} // namespace

// --- frames --------------------------------------------------------------------------------------

TFrameScsSpProformaLines::TFrameScsSpProformaLines(QWidget *owner, const QString &name)
    : TFrameBaseGrid(owner, name)
{
    // The last number of each row is a position in the band list. Several captions repeat, so the
    // band alone tells the columns apart: "Такса" in band 1 is Tax, and in band 2 it is TaxNde.
    addFrameColumns(this, &TpdScsSpProformaLine::staticMetaObject,
                    {QStringLiteral("Описание услуги"), QStringLiteral("За 1 билет в вал. тарифа"),
                     QStringLiteral("За 1 билет в вал. оплаты"), QStringLiteral("В валюте оплаты")},
                    {{"ScsSpUslugi.Name", "Тип услуги", GridColumnKind::Text, 130, 0},
                     {"KodAvia", "АК", GridColumnKind::Text, 40, 0},
                     {"FioPass", "Пассажир", GridColumnKind::Text, 130, 0},
                     {"OrigDist", "Маршрут", GridColumnKind::Text, 100, 0},
                     {"Description", "Описание", GridColumnKind::Text, 130, 0},
                     {"Kol", "Кол-во", GridColumnKind::Number, 50, 0},
                     {"PercentNds", "% НДС", GridColumnKind::Number, 50, 0},
                     {"TarifSNds", "Тариф с НДС", GridColumnKind::Currency, 80, 1},
                     {"TarifNoblNds", "Тариф без НДС", GridColumnKind::Currency, 80, 1},
                     {"Tax", "Такса", GridColumnKind::Currency, 70, 1},
                     {"TarifSNdsNde", "Тариф с НДС", GridColumnKind::Currency, 80, 2},
                     {"TarifNoblNdsNde", "Тариф без НДС", GridColumnKind::Currency, 80, 2},
                     {"TaxNde", "Такса", GridColumnKind::Currency, 70, 2},
                     {"PSumNde", "без НДС", GridColumnKind::Currency, 80, 3},
                     {"PSumNdsNde", "НДС", GridColumnKind::Currency, 80, 3},
                     {"PSumSNdsNde", "Итого", GridColumnKind::Currency, 90, 3}});
}

// The dataset only borrows the proforma's list, so it lets go of it before the base class takes
// the frame down.
TFrameScsSpProformaLines::~TFrameScsSpProformaLines()
{
    FDataset()->SetPDList(nullptr);
}

// The frame does not own the proforma: the caller keeps it alive until it passes another one or
// null. With null the dataset is left without a list and is not opened.
void TFrameScsSpProformaLines::SetProforma(TpdScsSpProforma *proforma)
{
    FDataset()->SetPDList(nullptr);
    if (!proforma)
        return;
    FDataset()->SetPDList(proforma->Lines());
    FDataset()->Open();
}

TFrameScsSpProformaLineOplata::TFrameScsSpProformaLineOplata(QWidget *owner, const QString &name)
    : TFrameBaseGrid(owner, name)
{
    addFrameColumns(this, &TpdScsAgentSpAccountLineOplata::staticMetaObject, {},
                    {{"AddDat", "Дата", GridColumnKind::Date, 80, -1},
                     {"ScsTypePay.Kod", "Тип", GridColumnKind::Text, 50, -1},
                     {"ScsTypePay.Name", "Описание", GridColumnKind::Text, 140, -1},
                     {"NumDoc", "Номер", GridColumnKind::Text, 70, -1},
                     {"DatDoc", "Дата док-та", GridColumnKind::Date, 80, -1},
                     {"Currency.Kod", "Вал.", GridColumnKind::Text, 45, -1},
                     {"Psum", "Сумма", GridColumnKind::Currency, 90, -1},
                     {"PsumCurrOpl", "Сумма оплаты", GridColumnKind::Currency, 90, -1},
                     {"Owner", "Владелец", GridColumnKind::Text, 90, -1},
                     {"ChangeTime", "Изменено", GridColumnKind::DateTime, 120, -1}});
}

TFrameScsSpProformaLineOplata::~TFrameScsSpProformaLineOplata()
{
    FDataset()->SetPDList(nullptr);
}

void TFrameScsSpProformaLineOplata::SetProforma(TpdScsSpProforma *proforma)
{
    m_proforma = proforma;
    FDataset()->SetPDList(nullptr);
    if (!proforma)
        return;
    FDataset()->SetPDList(proforma->LinesOplata());
    FDataset()->Open();
}

// Gives null when the dataset is closed, has no current row or holds an object of another class.
// The line comes from the shown proforma's list, so it must not be used after ReloadDetail, which
// releases that proforma.
TpdScsAgentSpAccountLineOplata *TFrameScsSpProformaLineOplata::CurrentLine() const
{
    TPDListDataset *ds = FDataset();
    return ds->Active() ? qobject_cast<TpdScsAgentSpAccountLineOplata *>(ds->GetCurrentObject()) : nullptr;
}

// --- lower panels --------------------------------------------------------------------------------

TFormScsSpProformaAdapter::TFormScsSpProformaAdapter(TFormBaseDBGrid *listForm)
    : TFormScsSpProformaAdapter(listForm, true)
{
}

// Build calls the virtual AddPages, and during a base constructor C++ would run only the base
// version. A derived adapter therefore passes false here and calls Build from its own constructor.
TFormScsSpProformaAdapter::TFormScsSpProformaAdapter(TFormBaseDBGrid *listForm, bool attachNow)
    : TFormDetailAdapter(AdapterListForm(listForm))
    , m_form(listForm)
{
    if (attachNow)
        Build();
}

// The member m_proforma is destroyed only after this body, so the lines frame is detached while
// the proforma still exists.
TFormScsSpProformaAdapter::~TFormScsSpProformaAdapter()
{
    if (m_lines)
        m_lines->SetProforma(nullptr);
}

// The lines page is added first and stays the leftmost tab. AddPages runs before Attach, so the
// tab set is complete when it is handed to the list form.
void TFormScsSpProformaAdapter::Build()
{
    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("pcPages"));
    m_lines = new TFrameScsSpProformaLines(m_pages, QStringLiteral("FrameScsSpProformaLines"));
    m_lines->setObjectName(QStringLiteral("FrameScsSpProformaLines"));
    m_pages->addTab(m_lines, QStringLiteral("Линии"));
    AddPages();
    Attach(m_pages);
}

void TFormScsSpProformaAdapter::ReloadDetail()
{
    if (!m_lines)
        return;
    m_lines->SetProforma(nullptr);
    m_proforma.reset();
    const TObjectID id = VariantToObjectID(ListForm()->CurrentId());
    // A hidden panel or a list without a current row loads nothing, which spares a database read
    // on every move while the panel is closed.
    if (!id.isNull() && DetailShown()) {
        m_proforma.reset(static_cast<TpdScsSpProforma *>(
            TPDObject::CreateById(&TpdScsSpProforma::staticMetaObject, ListForm()->Session(), id)));
        // An object without an id after loading means that no such record was found, and it is
        // treated as no selection.
        if (!m_proforma->HasID())
            m_proforma.reset();
    }
    // Runs for an empty selection as well, so the frames are cleared instead of keeping the
    // previous row's lines.
    ShowProforma();
}

void TFormScsSpProformaAdapter::ShowProforma()
{
    m_lines->SetProforma(m_proforma.get());
}

TFormScsSpProformaAdapterAgent::TFormScsSpProformaAdapterAgent(TFormBaseDBGrid *listForm)
    : TFormScsSpProformaAdapter(listForm, false)
{
    // By now the object is an agent adapter, so Build reaches this class's AddPages and the
    // payments page is created.
    Build();
}

TFormScsSpProformaAdapterAgent::~TFormScsSpProformaAdapterAgent()
{
    // Runs before the base destructor and before m_proforma is released, so the payments frame
    // lets go of its list in time.
    if (m_payments)
        m_payments->SetProforma(nullptr);
}

void TFormScsSpProformaAdapterAgent::AddPages()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("tsOplata"));
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The frame must be a direct child of the page: updateButtons recognises the payments tab by
    // comparing the current page with the frame's parent.
    m_payments = new TFrameScsSpProformaLineOplata(page, QStringLiteral("FrameScsSpProformaLineOplata"));
    m_payments->setObjectName(QStringLiteral("FrameScsSpProformaLineOplata"));
    layout->addWidget(m_payments, 1);
    m_buttons = new QWidget(page);
    m_buttons->setObjectName(QStringLiteral("pnlButtons"));
    auto *column = new QVBoxLayout(m_buttons);
    column->setContentsMargins(2, 2, 2, 2);
    // Creates one button and binds it to a member function given by pointer, so all five buttons
    // share the same handling.
    const auto button = [this, column](const char *name, const QString &caption, void (TFormScsSpProformaAdapterAgent::*step)()) {
        auto *b = new QPushButton(caption, m_buttons);
        b->setObjectName(QLatin1String(name));
        column->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, step] {
            RunGuarded([this, step] { (this->*step)(); });
            // The refresh is a call of its own after the step, so a step that returns early, such
            // as a declined deletion, still leaves the buttons in the right state.
            RunGuarded([this] { updateButtons(); });
        });
        return b;
    };
    btAdd = button("btAdd", QStringLiteral("Добавить"), &TFormScsSpProformaAdapterAgent::AddPayment);
    btEdit = button("btEdit", QStringLiteral("Изменить"), &TFormScsSpProformaAdapterAgent::EditPayment);
    btDelete = button("btDelete", QStringLiteral("Удалить"), &TFormScsSpProformaAdapterAgent::DeletePayment);
    btSave = button("btSave", QStringLiteral("Сохранить"), &TFormScsSpProformaAdapterAgent::SavePayments);
    btCancel = button("btCancel", QStringLiteral("Отмена"), &TFormScsSpProformaAdapterAgent::CancelPayments);
    column->addStretch(1);
    layout->addWidget(m_buttons);
    m_pages->addTab(page, QStringLiteral("Оплата"));
    // the buttons belong to the payment page: on "Линии" they are hidden with it
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { updateButtons(); });
}

void TFormScsSpProformaAdapterAgent::ShowProforma()
{
    // Both frames get their lists before updateButtons runs, because it counts the rows of the
    // opened payments dataset.
    TFormScsSpProformaAdapter::ShowProforma();
    if (m_payments)
        m_payments->SetProforma(m_proforma.get());
    updateButtons();
}

// Adding needs only a loaded proforma, while the other switched buttons need at least one payment
// row. btCancel is not switched here, so a rollback can still be requested when no row is left.
void TFormScsSpProformaAdapterAgent::updateButtons()
{
    if (!m_payments)
        return;
    const bool onPayments = m_pages->currentWidget() == m_payments->parentWidget();
    m_buttons->setVisible(onPayments);
    const bool rows = m_payments->FDataset()->Active() && m_payments->FDataset()->RecordCount() > 0;
    btAdd->setEnabled(m_proforma != nullptr);
    btEdit->setEnabled(rows);
    btDelete->setEnabled(rows);
    btSave->setEnabled(rows);
}

void TFormScsSpProformaAdapterAgent::AddPayment()
{
    if (!m_proforma)
        return;
    TDMSession *session = ListForm()->Session();
    // This object serves only the dialog and is freed on return. The panel shows the payment
    // through an instance of its own, read by ReloadDetail.
    std::unique_ptr<TpdScsAgentSpAccountLineOplata> line(new TpdScsAgentSpAccountLineOplata(session));
    // The proposed payment is saved before the dialog opens, so the dialog works on a record that
    // already exists. The lambda's answer tells the savepoint helper whether the user confirmed,
    // and false marks the insert as unwanted.
    ScsInSavepoint(session, QStringLiteral("SCS_PROFORMA_PAY_INSERT"), [&]() -> bool {
        ScsProposeProformaPayment(line.get(), m_proforma.get());
        line->Save();
        return TFormBaseDB::Execute(&TFormScsSpAccountDlgAgentDlgDlg::staticMetaObject, line.get(),
                                    TParamsEdit::mdInsert, session)
               == TFormBase::mrOk;
    });
    // Reloads after a cancel too, so the panel shows what the session holds and not what was
    // proposed.
    ReloadDetail();
}

void TFormScsSpProformaAdapterAgent::EditPayment()
{
    TpdScsAgentSpAccountLineOplata *line = m_payments ? m_payments->CurrentLine() : nullptr;
    if (!line)
        return;
    // The dialog edits the very object shown in the frame. The change is not committed here: that
    // is left to SavePayments.
    if (TFormBaseDB::Execute(&TFormScsSpAccountDlgAgentDlgDlg::staticMetaObject, line, TParamsEdit::mdEdit,
                             ListForm()->Session())
        == TFormBase::mrOk)
        ReloadDetail();
}

void TFormScsSpProformaAdapterAgent::DeletePayment()
{
    TpdScsAgentSpAccountLineOplata *line = m_payments ? m_payments->CurrentLine() : nullptr;
    // The question is asked only when there is a payment to delete, and a "no" leaves everything
    // as it was. Like the edit, the deletion has no commit of its own here.
    if (!line || !AskYesNo(FrameworkTexts().sMs_Del_Question, TQuestionKind::Confirmation))
        return;
    ScsDeleteAgentPayment(line);
    ReloadDetail();
}

void TFormScsSpProformaAdapterAgent::SavePayments()
{
    if (!m_payments || !m_payments->FDataset()->Active() || m_payments->FDataset()->RecordCount() == 0)
        return;
    // The commit covers the whole session, so other pending work in the same session is kept along
    // with the payments.
    ListForm()->Session()->Commit();
    ReloadDetail();
}

void TFormScsSpProformaAdapterAgent::CancelPayments()
{
    // This drops all uncommitted work of the session, not just the last step. The reload after it
    // is needed because the objects in memory still carry the discarded values.
    ListForm()->Session()->Rollback();
    ReloadDetail();
}

// --- the plain list --------------------------------------------------------------------------------

TFormScsSpProforma::TFormScsSpProforma(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocCur(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Проформа"));
    DataGrid *grid = DBGrid();
    // the document's own currency stays; the payment currency and the sums follow it
    addListColumn(grid, "CurrencyOplKod", "CurrencyOpl.Kod", "Валюта опл.", GridColumnKind::Text, 60);
    addListColumn(grid, "Psum", "Psum", "Сумма", GridColumnKind::Currency, 90);
    addListColumn(grid, "SummaNds", "SummaNds", "Сумма НДС", GridColumnKind::Currency, 90);
    addListColumn(grid, "Summa", "Summa", "Сумма с НДС", GridColumnKind::Currency, 90);
    addListColumn(grid, "OrgPlatName", "OrgPlat.Name", "Плательщик", GridColumnKind::Text, 160);
    addListColumn(grid, "OrgName", "Org.Name", "Заказчик", GridColumnKind::Text, 160);
    addListColumn(grid, "DatEnd", "DatEnd", "Действует до", GridColumnKind::Date, 80);
    addListColumn(grid, "ContractName", "Contract.ContractEnclosureName", "Договор", GridColumnKind::Text, 140);
    addListColumn(grid, "Rem", "Rem", "Примечание", GridColumnKind::Text, 160);
    // Unchecked at first; the event method below reads its state each time the window is
    // activated.
    miRefreshOnActivate = new QAction(QStringLiteral("Обновлять по активации"), this);
    miRefreshOnActivate->setObjectName(QStringLiteral("miRefreshOnActivate"));
    miRefreshOnActivate->setCheckable(true);
    pmMainMenu()->addAction(miRefreshOnActivate);
}

TFormScsSpProforma::~TFormScsSpProforma()
{
    // the panel leaves before the list form's parts it rearranged
    FormAdapter = nullptr;
    m_adapter.reset();
}

// The test relies on the types from TypePaidOnAccounts to TypeOfOrg having consecutive values: a
// new type placed between them would hide the panel as well.
bool TFormScsSpProforma::HidesPanel(int listType) const
{
    return listType >= TypePaidOnAccounts && listType <= TypeOfOrg;
}

void TFormScsSpProforma::CreateListByType()
{
    // A parameter that is not an array gives an empty list here, and idAt and dateAt then answer
    // empty values.
    const QVariantList param = GetListParam().toList();
    TDMSession *session = GetSession();
    switch (ListType) {
    case TypePaidOnAccounts:
    case TypeOnAccounts:
        // Both types take the same two ids; the flag is true for TypeOnAccounts and false for
        // TypePaidOnAccounts.
        SetList(TpdScsSpProformaList::CreateByBankAccounts(session, ListType == TypeOnAccounts, idAt(param, 0),
                                                           idAt(param, 1)));
        return;
    case TypePaidNotInvoiced:
        SetList(TpdScsSpProformaList::CreatePaidWithoutInvoice(session));
        return;
    case TypeOfOrg:
        // The parameter holds the organisation at 0, the date at 1 and the currency at 2, but the
        // factory wants the currency before the date, hence the order 0, 2, 1.
        SetList(TpdScsSpProformaList::CreateByOrgCurrencyPeriod(session, idAt(param, 0), idAt(param, 2),
                                                                dateAt(param, 1), GetDateWPeriodBegin(session),
                                                                GetDateWPeriodEnd(session)));
        return;
    default:
        TFormFlowDocCur::CreateListByType();
    }
}

void TFormScsSpProforma::LoadList()
{
    TFormFlowDocCur::LoadList();
    // The fields are added after the base load, which sets the dataset up. PSumOpl and PSumRent
    // have no column in the plain list; the agent form's columns show them.
    Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("Psum"), QStringLiteral("Summa"),
                                                  QStringLiteral("SummaNds"), QStringLiteral("PSumOpl"),
                                                  QStringLiteral("PSumRent")});
    // ListType may call for a different panel state after a new load, so the panel is brought into
    // line each time.
    syncPanel();
}

// Triggering the menu item toggles the panel, so it is done only when the present state differs
// from the wanted one; an unconditional trigger would close an open panel. Before the first show
// there is no adapter, and the call does nothing.
void TFormScsSpProforma::syncPanel()
{
    if (!m_adapter || !m_adapter->ShowItem())
        return;
    const bool shown = !HidesPanel(ListType);
    if (m_adapter->DetailShown() != shown)
        m_adapter->ShowItem()->trigger();
}

std::unique_ptr<TFormScsSpProformaAdapter> TFormScsSpProforma::MakeAdapter()
{
    return std::make_unique<TFormScsSpProformaAdapter>(this);
}

void TFormScsSpProforma::FormShow()
{
    TFormFlowDocCur::FormShow();
    // The adapter is made on the first show and kept for later ones. Creating it here and not in
    // the constructor lets the virtual MakeAdapter pick the agent's adapter.
    if (!m_adapter) {
        m_adapter = MakeAdapter();
        FormAdapter = m_adapter.get();
        // A list loaded before the first show found no adapter in syncPanel, so the panel state is
        // settled now.
        syncPanel();
    }
}

bool TFormScsSpProforma::event(QEvent *event)
{
    // once loaded, an activated window reads its list again while the item is checked
    if (event->type() == QEvent::WindowActivate && miRefreshOnActivate->isChecked() && isVisible() && List())
        RunGuarded([this] { RefreshExecute(); });
    // The event goes on to the base class whether or not a refresh was made.
    return TFormFlowDocCur::event(event);
}

// --- the agent list --------------------------------------------------------------------------------

TFormScsSpProformaAgent::TFormScsSpProformaAgent(QWidget *owner, const QString &keySuffix)
    : TFormScsSpProforma(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Счета на предоплату"));
    DataGrid *grid = DBGrid();
    addListColumn(grid, "PSumOpl", "PSumOpl", "Оплачено", GridColumnKind::Currency, 90);
    addListColumn(grid, "PSumRent", "PSumRent", "Сальдо", GridColumnKind::Currency, 90);
    const int invoice = grid->addBand(QStringLiteral("Счет на предварительную оплату"));
    const int payments = grid->addBand(QStringLiteral("Расчёты"));
    const int other = grid->addBand(QStringLiteral("Прочее"));
    const int system = grid->addBand(QStringLiteral("Системные"));
    // Gives columns their band and, where the caption is not null, a new heading. For example
    // "Psum" moves to the payments band as "Цена", while "OrgName" moves but keeps its heading.
    const struct
    {
        const char *name, *caption;
        int band;
    } placed[] = {{"Num", "Номер", invoice},          {"Dat", nullptr, invoice},
                  {"CurrencyKod", "Валюта", invoice}, {"OrgName", nullptr, invoice},
                  {"OrgPlatName", nullptr, invoice},  {"DatEnd", nullptr, invoice},
                  {"Psum", "Цена", payments},         {"Summa", "Стоимость", payments},
                  {"SummaNds", nullptr, payments},    {"PSumOpl", nullptr, payments},
                  {"PSumRent", nullptr, payments},    {"CurrencyOplKod", "Валюта продажи", payments},
                  {"ContractName", nullptr, other},   {"Rem", nullptr, other},
                  {"Course", nullptr, other}};
    for (const auto &p : placed) {
        const int column = grid->columnByName(QLatin1String(p.name));
        // A name that the grid does not have is passed over, so the table may list columns that
        // the base form does not supply.
        if (column < 0)
            continue;
        grid->setColumnBand(column, p.band);
        if (p.caption)
            grid->setColumnCaption(column, QString::fromUtf8(p.caption));
    }
    // Must follow the table above, since it sweeps every column still without a band into the
    // system band. That band is hidden below, so a new column missing from the table will not be
    // visible at first.
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->column(i).band < 0)
            grid->setColumnBand(i, system);
    grid->setBandVisible(other, false);
    grid->setBandVisible(system, false);
    grid->setBandsVisible(true);
    aPay = new QAction(QStringLiteral("Оплатить"), this);
    aPay->setObjectName(QStringLiteral("aPay"));
    pmMainMenu()->addAction(aPay);
    connect(aPay, &QAction::triggered, this, [this] { RunGuarded([this] { aPayExecute(); }); });
}

// The search by organisation name exists only in this form, so its type is added to the base range
// here.
bool TFormScsSpProformaAgent::HidesPanel(int listType) const
{
    return TFormScsSpProforma::HidesPanel(listType) || listType == TypeLikeOrgName;
}

void TFormScsSpProformaAgent::CreateListByType()
{
    TDMSession *session = GetSession();
    // Handled before the base class, which has its own list for the same type. The parameter
    // layout is the same, but the list comes from the named query CreateForAccountOrg.
    if (ListType == TypeOfOrg) {
        const QVariantList param = GetListParam().toList();
        // Values and names are paired by position: the third value, taken from parameter element
        // 1, is bound to DatInv. Changing the order of one list means changing the other too.
        const QVariantList values {QVariant::fromValue(idAt(param, 0)), QVariant::fromValue(idAt(param, 2)),
                                   QVariant::fromValue(dateAt(param, 1)),
                                   QVariant::fromValue(GetDateWPeriodBegin(session)),
                                   QVariant::fromValue(GetDateWPeriodEnd(session))};
        SetList(TPDList::CreateBySQLFile(&TpdScsSpProformaList::staticMetaObject, session,
                                         &TpdScsSpProforma::staticMetaObject, values,
                                         QStringList {QStringLiteral("aOrgID"), QStringLiteral("aCurID"),
                                                      QStringLiteral("DatInv"), QStringLiteral("DatBeg"),
                                                      QStringLiteral("DatEnd")},
                                         QStringLiteral("CreateForAccountOrg")));
        return;
    }
    if (ListType == TypeLikeOrgName) {
        // the typed name is a bound value of the named list, never part of its text
        const QString name = GetListParam().toString().toUpper();
        SetList(TPDList::CreateBySQLFile(&TpdScsSpProformaList::staticMetaObject, session,
                                         &TpdScsSpProforma::staticMetaObject, QVariantList {name},
                                         QStringList {QStringLiteral("aName")},
                                         QStringLiteral("CreateLikeOrgName")));
        return;
    }
    // Types not handled above, including the bank account ones, are built by the plain form.
    TFormScsSpProforma::CreateListByType();
}

std::unique_ptr<TFormScsSpProformaAdapter> TFormScsSpProformaAgent::MakeAdapter()
{
    return std::make_unique<TFormScsSpProformaAdapterAgent>(this);
}

void TFormScsSpProformaAgent::FormShow()
{
    TFormScsSpProforma::FormShow();
    // Set on each show, because a list opened read-only must not offer payment; aPayExecute tests
    // the same condition again before acting.
    aPay->setVisible(!ListReadOnly());
    // For the full list the panel is opened at every show, even if the user had closed it earlier.
    // The base FormShow has to run first, as it creates the adapter.
    if (ListType == TypeAll && m_adapter && !m_adapter->DetailShown())
        m_adapter->ShowItem()->trigger();
}

void TFormScsSpProformaAgent::aPayExecute()
{
    const TObjectID id = VariantToObjectID(CurrentFieldValue(QStringLiteral("ID")));
    if (id.isNull() || ListReadOnly())
        return;
    TDMSession *session = GetSession();
    // The dialog gets a separate proforma object, not the one shown in the lower panel, so the
    // panel's data does not change while the dialog is open.
    std::unique_ptr<TpdScsSpProforma> proforma(static_cast<TpdScsSpProforma *>(
        TPDObject::CreateById(&TpdScsSpProforma::staticMetaObject, session, id)));
    const int result = TFormBaseDB::Execute(&TFormScsSpAccountDlgAgentDlg::staticMetaObject, proforma.get(),
                                            TParamsEdit::mdEdit, session);
    // Any result but OK rolls back, which removes whatever the dialog already wrote in this
    // session.
    if (result != mrOk) {
        session->Rollback();
        return;
    }
    session->Commit();
    // The refresh comes after the commit and reads the list anew, which can lose the current row;
    // the id taken at the start then finds the same proforma again.
    RefreshExecute();
    Dataset()->Locate(QStringLiteral("ID"), QVariant::fromValue(id));
}

// --- registration --------------------------------------------------------------------------------

void RegisterScsSpProformaForms()
{
    // The lists and the dialog live in two registries, and each is asked first, so calling this
    // function twice does not register a form twice.
    for (const QMetaObject *form : {&TFormScsSpProforma::staticMetaObject, &TFormScsSpProformaAgent::staticMetaObject})
        if (!LookupFormClass(QLatin1String(form->className())))
            RegisterFormClass(form, QString());
    if (!FindFlowDlgForm(QLatin1String(TFormScsSpProformaDlg::staticMetaObject.className()), true))
        RegisterFlowDlgForm(&TFormScsSpProformaDlg::staticMetaObject, QStringLiteral("Проформа"));
}

// Takes the same three classes out of the registries they were put into; a form added above needs
// its counterpart here.
void UnregisterScsSpProformaForms()
{
    UnregisterFormClass(&TFormScsSpProforma::staticMetaObject);
    UnregisterFormClass(&TFormScsSpProformaAgent::staticMetaObject);
    UnregisterFlowDlgForm(&TFormScsSpProformaDlg::staticMetaObject);
}
