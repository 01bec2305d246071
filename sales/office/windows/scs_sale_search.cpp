// "Поиск билетов": the bound search condition, the details below the list and the templates.
#include "scs_sale_search.h"

#include "scs_sale_lists.h"

#include <sales/model/scs_sale.h>

#include <fiscal/windows/fin_check_report.h>
#include <fiscal/windows/scs_frame_fiscal_operations.h>
#include <flow/windows/flow_flow_log_frame.h>

#include <refbooks/sprstd_constants.h>

#include <forms/base/form_base_mdi.h>
#include <forms/controls/brx_controls.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_common.h>

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

// Read in two forms: FormShow takes it as a string and hides the template buttons when it is
// blank, btTemplateClick takes it as the id of the condition a new template gets.
const char *const TemplateConditionKey = "SCS_SALE_TEMPLATE_COND_ID";

// A LIKE pattern of the typed text: the text followed by any characters, in upper case (the
// column is compared in upper case too); "%" and "_" typed by the user stay wildcards.
QString startsWithPattern(const QString &text)
{
    // Typing "ivan" gives "IVAN%", which finds IVANOV but not a name with IVAN in its middle. An
    // empty text would give "%" alone, so GetWhere leaves out empty fields before calling this.
    return text.toUpper() + QLatin1Char('%');
}

} // namespace

// Builds the form in dependency order: grid columns, filter panel, actions, then the detail tabs
// and the hooks that fill them. Nothing is queried here; the list stays empty until m_searched is
// set, by btFindClick or by FormShow when the generic filter is in use.
TFormScsSaleSearch::TFormScsSaleSearch(QWidget *owner, const QString &keySuffix)
    : TFormFlowDoc2(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Поиск билетов"));
    DataGrid *grid = DBGrid();
    AddFinReportColumns(grid, {
                                  {"SabreNum", "Номер билета", GridColumnKind::Text, 100},
                                  {"Num", "Номер бланка", GridColumnKind::Number, 100},
                                  {"KodAvia", "Код АК", GridColumnKind::Text, 50},
                                  {"FioPass", "Пассажир", GridColumnKind::Text, 160},
                                  {"NumBrone", "PNR", GridColumnKind::Text, 70},
                                  {"OrigDist", "Маршрут", GridColumnKind::Text, 140},
                                  {"TypeOperationName", "Тип операции", GridColumnKind::Text, 100},
                                  {"Dat", "Дата", GridColumnKind::Date, 80},
                                  {"CurFareName", "Вал.", GridColumnKind::Text, 45},
                                  {"PsumTotal", "Итого", GridColumnKind::Number, 90},
                                  {"MolName", "Кассир", GridColumnKind::Text, 120},
                                  {"Rem", "Примечание", GridColumnKind::Text, 160},
                              });
    ScsShowAsSum(grid, "PsumTotal");

    // --- the filter panel -------------------------------------------------------------------
    pnFilter = new QGroupBox(this);
    pnFilter->setObjectName(QStringLiteral("pnFilter"));
    auto *layout = new QGridLayout(pnFilter);
    auto *period = new QGroupBox(QStringLiteral("Период"), pnFilter);
    period->setObjectName(QStringLiteral("gbPeriod"));
    auto *periodGrid = new QGridLayout(period);
    edDatBeg = ScsSearchDateEdit(period, "edDatBeg");
    edDatEnd = ScsSearchDateEdit(period, "edDatEnd");
    periodGrid->addWidget(new QLabel(QStringLiteral("С"), period), 0, 0);
    periodGrid->addWidget(edDatBeg, 0, 1);
    periodGrid->addWidget(new QLabel(QStringLiteral("По"), period), 1, 0);
    periodGrid->addWidget(edDatEnd, 1, 1);
    layout->addWidget(period, 0, 0);

    auto *numbers = new QGroupBox(QStringLiteral("Номер"), pnFilter);
    numbers->setObjectName(QStringLiteral("gbNum"));
    auto *numbersGrid = new QGridLayout(numbers);
    edSabreNum = new QLineEdit(numbers);
    edSabreNum->setObjectName(QStringLiteral("edSabreNum"));
    edNum = new QLineEdit(numbers);
    edNum->setObjectName(QStringLiteral("edNum"));
    numbersGrid->addWidget(new QLabel(QStringLiteral("билета"), numbers), 0, 0);
    numbersGrid->addWidget(edSabreNum, 0, 1);
    numbersGrid->addWidget(new QLabel(QStringLiteral("бланка"), numbers), 1, 0);
    numbersGrid->addWidget(edNum, 1, 1);
    layout->addWidget(numbers, 0, 1);

    auto *other = new QGroupBox(QStringLiteral("Прочее"), pnFilter);
    other->setObjectName(QStringLiteral("gbOther"));
    auto *otherGrid = new QGridLayout(other);
    edKassir = new TbrxButtonEdit(other);
    edKassir->setObjectName(QStringLiteral("edKassir"));
    // Typing is blocked so that the shown name and m_kassirId change only together, through
    // ChooseKassir and ClearKassir.
    edKassir->lineEdit()->setReadOnly(true);
    edFio = new QLineEdit(other);
    edFio->setObjectName(QStringLiteral("edFio"));
    edFio->setToolTip(QStringLiteral("Ввведите фамилию либо часть фамилии (например, IVANOV)"));
    edPnr = new QLineEdit(other);
    edPnr->setObjectName(QStringLiteral("edPnr"));
    edPnr->setToolTip(QStringLiteral("Ввведите PNR либо часть PNR"));
    otherGrid->addWidget(new QLabel(QStringLiteral("Кассир"), other), 0, 0);
    otherGrid->addWidget(edKassir, 0, 1, 1, 3);
    otherGrid->addWidget(new QLabel(QStringLiteral("Пассажир"), other), 1, 0);
    otherGrid->addWidget(edFio, 1, 1);
    otherGrid->addWidget(new QLabel(QStringLiteral("PNR"), other), 1, 2);
    otherGrid->addWidget(edPnr, 1, 3);
    layout->addWidget(other, 0, 2);

    const auto button = [this](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, pnFilter);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        return b;
    };
    btFind = button("btFind", QStringLiteral("Найти"), QStringLiteral("Поиск билетов"));
    btExtended = button("btExtended", QStringLiteral("Расширенный ..."), QStringLiteral("Поиск по дополнительным условиям"));
    btTemplate = button("btTemplate", QStringLiteral("В шаблон"), QStringLiteral("создать шаблон билета"));
    btPrint = button("btPrint", QStringLiteral("Печать"), QStringLiteral("Печать копии билета"));
    auto *buttons = new QGridLayout;
    buttons->addWidget(btFind, 0, 0);
    buttons->addWidget(btExtended, 0, 1);
    buttons->addWidget(btTemplate, 1, 0);
    buttons->addWidget(btPrint, 1, 1);
    layout->addLayout(buttons, 0, 3);
    // Column 4 holds nothing and takes all spare width, which keeps the groups and buttons of
    // columns 0 to 3 packed to the left.
    layout->setColumnStretch(4, 1);
    ScsInsertFilterPanel(this, pnFilter);

    // The handlers can throw, for instance on a number that is refused, and an exception must not
    // travel through Qt's signal delivery; hence RunGuarded around each call.
    connect(btFind, &QPushButton::clicked, this, [this] { RunGuarded([this] { btFindClick(); }); });
    connect(btExtended, &QPushButton::clicked, this, [this] { RunGuarded([this] { btExtendedClick(); }); });
    connect(btTemplate, &QPushButton::clicked, this, [this] { RunGuarded([this] { btTemplateClick(); }); });
    connect(btPrint, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPrintClick(); }); });
    connect(edKassir, &GridButtonEdit::buttonClicked, this, [this](int) { RunGuarded([this] { ChooseKassir(); }); });
    edKassir->ClearOnDeleteKey([this] { ClearKassir(); });

    // "В шаблон" on the tool panel too, "Сбросить состояние" for the node's administrator
    aTemplate = new QAction(QStringLiteral("В шаблон"), this);
    aTemplate->setObjectName(QStringLiteral("aTemplate"));
    aTemplate->setToolTip(QStringLiteral("создать шаблон билета"));
    connect(aTemplate, &QAction::triggered, this, [this] { RunGuarded([this] { btTemplateClick(); }); });
    auto *templateButton = new QToolButton(ToolButtonsPanel());
    templateButton->setObjectName(QStringLiteral("brxTemplate"));
    SetupListToolButton(templateButton, aTemplate);
    ToolButtonsPanel()->addWidget(templateButton)->setObjectName(QStringLiteral("brxTemplatePlace"));
    // Without the administrator submenu the action goes straight into the main menu, so
    // pmResetCondition is always created and FormShow can set its visibility without a null check.
    QMenu *admin = pmMainMenu()->findChild<QMenu *>(QStringLiteral("miAdministrator"));
    pmResetCondition = (admin ? admin : pmMainMenu())->addAction(QStringLiteral("Сбросить состояние"));
    pmResetCondition->setObjectName(QStringLiteral("pmResetCondition"));
    connect(pmResetCondition, &QAction::triggered, this, [this] { RunGuarded([this] { pmResetConditionClick(); }); });

    // --- the details below the list ---------------------------------------------------------
    pcDetails = new QTabWidget(DBGrid()->parentWidget());
    pcDetails->setObjectName(QStringLiteral("pcDetails"));
    memMask = new QPlainTextEdit(pcDetails);
    memMask->setObjectName(QStringLiteral("memMask"));
    memMask->setReadOnly(true);
    memMask->setFont(QFont(QStringLiteral("Courier New")));
    pcDetails->addTab(memMask, QStringLiteral("Маска"));
    frLog = new TFrameFlowLog(pcDetails);
    pcDetails->addTab(frLog, QStringLiteral("Лог"));
    frCheck = new TFrameScsFiscalOperations(pcDetails);
    pcDetails->addTab(frCheck, QStringLiteral("Чек"));
    if (auto *splitter = qobject_cast<QSplitter *>(DBGrid()->parentWidget()))
        splitter->addWidget(pcDetails);

    // the details follow the cursor of the list's dataset (or of its query in column-file mode)
    const auto follow = [this] {
        // While m_detailsFollow is off, the cursor moves caused by a load or a locate are ignored;
        // otherwise the log and check frames would be refilled for rows that are only passed over.
        if (m_detailsFollow && RowCount() > 0)
            RunGuarded([this] { FillDetails(); });
    };
    AfterScrollHook = [follow](int) { follow(); };
    // A manual refresh also goes through refreshTo, so the details are held during the load and
    // filled once at its end. The null id means no particular row is looked up afterwards.
    SetActionHandler(QStringLiteral("aRefresh"), [this] { refreshTo(TObjectID()); });
    connect(Dataset(), &TPDListDataset::afterScroll, this, follow);
}

TFormScsSaleSearch::~TFormScsSaleSearch()
{
    // The hook captures this. Emptying it first keeps a scroll during teardown from calling
    // FillDetails on a form that is already being destroyed.
    AfterScrollHook = {};
}

bool TFormScsSaleSearch::GenericSearchAvailable() const
{
    // The presence of the filter frame switches the whole form: with it GetWhere uses only
    // FilterStr() and FormShow hides the form's own panel; without it the panel's fields supply
    // the conditions.
    return FilterFrame() != nullptr;
}

TFormScsSaleSearch::TWhere TFormScsSaleSearch::GetWhere()
{
    TWhere where;
    // Before the first search the condition matches no row. CreateListByFilter returns earlier in
    // this state and never asks for it, so this covers direct callers of GetWhere.
    if (!m_searched) {
        where.Text = QStringLiteral("0=1");
        return where;
    }
    if (GenericSearchAvailable()) {
        where.Text = FilterStr();
        return where;
    }
    TScsSaleConditions conditions;
    conditions.AddSearchValues(edDatBeg, edDatEnd, edNum->text(), edSabreNum->text(), m_kassirId);
    // The typed text travels as a bound value, not inside the SQL: " ivan " is trimmed and adds
    // "upper(fio_pass) like :FIO_PASS" with FIO_PASS = "IVAN%". A field of blanks only adds no
    // condition.
    if (const QString fio = edFio->text().trimmed(); !fio.isEmpty())
        conditions.Add(QStringLiteral("upper(fio_pass) like :FIO_PASS"), QStringLiteral("FIO_PASS"), startsWithPattern(fio));
    if (const QString pnr = edPnr->text().trimmed(); !pnr.isEmpty())
        conditions.Add(QStringLiteral("upper(num_bron) like :NUM_BRON"), QStringLiteral("NUM_BRON"), startsWithPattern(pnr));
    // The brackets keep the filter string a single term of the conjunction: without them "a or b"
    // joined to the panel's conditions would let rows matching b alone through. It has no value to
    // bind, so it goes into Parts directly.
    conditions.Parts << QStringLiteral("(") + FilterStr() + QStringLiteral(")");
    where.Values = conditions.Values;
    where.Text = conditions.Text();
    return where;
}

void TFormScsSaleSearch::CreateListByFilter()
{
    if (!m_searched) {
        // An empty list is set without opening any query, so showing the form does not read the
        // whole sales table.
        SetList(new TpdSaleList(GetSession()));
        return;
    }
    const TWhere where = GetWhere();
    TScsSaleConditions conditions;
    // The finished condition goes in as one part, so there is nothing left to join, and the values
    // move along with it because the text refers to them by name.
    conditions.Parts << where.Text;
    conditions.Values = where.Values;
    SetList(conditions.Open(GetSession(), GetPDClass()));
}

void TFormScsSaleSearch::LoadList()
{
    // the details wait for the new list and are filled once (by the refresh that holds them)
    const bool held = !m_detailsFollow;
    // The previous state is kept in held because this method also runs inside refreshTo, which has
    // already switched following off and must stay in charge of switching it on.
    m_detailsFollow = false;
    try {
        TFormFlowDoc2::LoadList();
    } catch (...) {
        // Puts back the state found on entry: following resumes after a direct call, and stays off
        // under refreshTo, whose own handler then restores it.
        m_detailsFollow = !held;
        throw;
    }
    // refreshTo may still move the cursor to a requested sale, so filling the details here would
    // show the wrong row first and do the work twice.
    if (held)
        return;
    m_detailsFollow = true;
    FillDetails();
}

TObjectID TFormScsSaleSearch::currentSaleId() const
{
    if (RowCount() == 0)
        return TObjectID();
    // The id is read as a field value and not from the current object, so it is also available
    // when the dataset is not active and the rows come from the query of column-file mode. Callers
    // test for the null id that an empty list gives.
    return CurrentFieldValue(QStringLiteral("ID")).value<TObjectID>();
}

void TFormScsSaleSearch::FillDetails()
{
    const TObjectID id = currentSaleId();
    if (id.isNull()) {
        memMask->clear();
        return;
    }
    TPDListDataset *ds = Dataset();
    // With an inactive dataset there is no sale object and sale stays null. The mask is then
    // blank, while the log and check frames still work because they need only the id.
    auto *sale = ds->Active() ? qobject_cast<TpdSale *>(ds->GetCurrentObject()) : nullptr;
    memMask->setPlainText(sale ? sale->FileSabre() : QString());
    frLog->SetDocID(id);
    frCheck->SetSaleId(id);
}

void TFormScsSaleSearch::refreshTo(TObjectID saleId)
{
    // Following is off for both the reload and the locate, so the details are filled exactly once,
    // for the row on which the cursor finally rests.
    m_detailsFollow = false;
    try {
        RefreshExecute(true);
        // The lookup has to come after the refresh, as it searches the newly loaded rows.
        if (!saleId.isNull())
            LocateValue(QStringLiteral("ID"), QVariant::fromValue(saleId));
    } catch (...) {
        // Without this a failed refresh would leave following off, and the details would stop
        // reacting to the cursor.
        m_detailsFollow = true;
        throw;
    }
    m_detailsFollow = true;
    FillDetails();
}

void TFormScsSaleSearch::btFindClick()
{
    // a number that is not one is refused before any query
    ScsCheckSearchNumber(edSabreNum->text());
    // Both checks throw before m_searched is set, so a refused number on the first attempt leaves
    // the list in its initial empty state.
    ScsCheckSearchNumber(edNum->text());
    // From here on CreateListByFilter runs the real query, for later refreshes as well.
    m_searched = true;
    refreshTo(TObjectID());
}

void TFormScsSaleSearch::btExtendedClick()
{
    // The action is used without a null check, so the list must provide "aLikeFind"; the print
    // command below is optional and its button does nothing when it is missing.
    Action(QStringLiteral("aLikeFind"))->trigger();
}

void TFormScsSaleSearch::btPrintClick()
{
    if (QAction *print = Commands()->Item(QStringLiteral("btPrintReport")))
        print->trigger();
}

void TFormScsSaleSearch::ChooseKassir()
{
    // Choosing a cashier does not start a search; GetWhere picks up the id at the next refresh.
    // The result of the call is therefore not needed.
    ScsChooseKassir(GetSession(), m_kassirId, edKassir);
}

void TFormScsSaleSearch::ClearKassir()
{
    // Id and text are cleared together; a leftover id would keep filtering by a cashier the panel
    // no longer shows.
    m_kassirId = TObjectID();
    edKassir->setText(QString());
}

void TFormScsSaleSearch::btTemplateClick()
{
    const TObjectID sourceId = currentSaleId();
    if (sourceId.isNull())
        return;
    TDMSession *session = GetSession();
    std::unique_ptr<TpdSale> source(static_cast<TpdSale *>(TPDObject::Create(GetPDClass(), session)));
    // Loaded outside the try block: nothing has been written yet, so a failure here needs no
    // rollback.
    source->Load(sourceId);
    std::unique_ptr<TpdSale> sale(static_cast<TpdSale *>(TPDObject::Create(GetPDClass(), session)));
    try {
        // The new sale is stored before its lists are emptied and again once it is complete. Both
        // saves belong to one transaction, so an error in any step between them also undoes this
        // first one.
        sale->Save();
        // the template takes the ticket's fields, never its taxes or payments
        sale->GetTaxList()->DeleteAll();
        sale->GetPayList()->DeleteAll();
        // The resets that follow must stay after Assign, which would otherwise overwrite them with
        // the source ticket's values.
        sale->Assign(source.get());
        // a stand-alone ticket: detached from its main sale and no joined blank any more
        sale->SetMainParentID(TObjectID());
        sale->SetIsConj(0);
        sale->TicketStatus()->SetValueIndex(0);
        // The condition comes from the same constant whose blank value hides the template buttons
        // in FormShow, so this is normally reached only when it is filled.
        sale->SetConditionID(GetConstID(QLatin1String(TemplateConditionKey)));
        sale->Save();
        session->Commit();
    } catch (...) {
        session->Rollback();
        throw;
    }
    // The list is queried again with the current conditions, so the cursor can land on the new
    // template only if it matches them.
    refreshTo(sale->GetID());
}

void TFormScsSaleSearch::pmResetConditionClick()
{
    const TObjectID id = currentSaleId();
    if (id.isNull())
        return;
    TDMSession *session = GetSession();
    std::unique_ptr<TpdSale> sale(static_cast<TpdSale *>(TPDObject::Create(GetPDClass(), session)));
    try {
        sale->Load(id);
        // The null id takes the sale out of whatever condition it was in; its other fields are
        // saved as loaded.
        sale->SetConditionID(TObjectID());
        sale->Save();
        session->Commit();
    } catch (...) {
        session->Rollback();
        throw;
    }
    // The same id is passed back so that the cursor returns to the sale after the reload.
    refreshTo(id);
}

void TFormScsSaleSearch::DBGridDblClick()
{
    if (RowCount() == 0)
        return;
    // The double click opens the ticket for editing only for the administrator of this tree node;
    // for others it opens for viewing.
    RunOperation(IsTreeAdmin(TreeNode()) ? FlowOp::Edit : FlowOp::View, false);
}

void TFormScsSaleSearch::FormShow()
{
    // The base class goes first, so that the visibility set below is not overridden by its own
    // setup.
    TFormFlowDoc2::FormShow();
    QToolBar *tools = ToolButtonsPanel();
    // A widget on a QToolBar is hidden through the action that addWidget returned, not through the
    // widget itself. Those actions are found by name: "brxEdit" leads to "brxEditPlace", the same
    // pattern the constructor uses for "brxTemplatePlace".
    for (const char *name : {"brxEdit", "brxInsert", "brxSave", "brxCondition", "brxCopy", "brxDelete", "brxDetail"})
        if (QAction *place = tools->findChild<QAction *>(QLatin1String(name) + QStringLiteral("Place")))
            place->setVisible(false);
    for (const char *name : {"pmRunWire", "pmDeleteWire", "pmShowWire"})
        if (QAction *item = Commands()->Item(QLatin1String(name))) {
            // Removing the action only detaches it from this menu; hiding it also covers any other
            // place that shows it.
            pmMainMenu()->removeAction(item);
            item->setVisible(false);
        }
    frLog->SetReadOnly(true);
    frCheck->SetReadOnly(true);
    // both template buttons only with the template condition set
    const bool templates = !GetConstStr(QLatin1String(TemplateConditionKey)).trimmed().isEmpty();
    btTemplate->setVisible(templates);
    aTemplate->setVisible(templates);
    if (QAction *place = tools->findChild<QAction *>(QStringLiteral("brxTemplatePlace")))
        place->setVisible(templates);
    // Either role is enough: administrator of the node or administrator in general.
    pmResetCondition->setVisible(IsTreeAdmin(TreeNode()) || IsAdministrator());
    if (GenericSearchAvailable()) {
        // With the generic filter the form's own panel and its buttons are gone, so the tool panel
        // has to be visible, and m_searched is set because no click on btFind can do it.
        pnFilter->hide();
        tools->show();
        FilterResultPanel()->show();
        m_searched = true;
    } else {
        // The filter panel carries the buttons in this mode, btTemplate among them, which is why
        // the template command exists in both places.
        tools->hide();
    }
}

// --- registration ----------------------------------------------------------------------------------

void RegisterScsSaleSearchForm()
{
    // The lookup by class name makes a repeated call harmless: a form already registered is not
    // registered again.
    if (!LookupFormClass(QLatin1String(TFormScsSaleSearch::staticMetaObject.className())))
        RegisterFormClass(&TFormScsSaleSearch::staticMetaObject, QString());
}

void UnregisterScsSaleSearchForm()
{
    UnregisterFormClass(&TFormScsSaleSearch::staticMetaObject);
}
