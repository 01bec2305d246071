// The report-receipt schedule and its fill window.
#include "scs_avia_diagram_forms.h"

#include "scs_avia_forms_support.h"

#include <avia/agreements/scs_avia_pd_diagram_report.h>

#include <refbooks/sprstd_org.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/script/fw_script.h>
#include <core/sql/sql_object.h>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>

namespace {

// Builds the schedule grid and routes a click on a cell button, by the column's field name, to the
// agent or the contract chooser, which put the chosen reference into OrgId or ContractId of the
// current row. Backspace in the same two columns writes a null id into those fields. The list
// action opens the fill window, which collects organisation ids in Orgs, mirrors them as names in
// a tree and hands them with the period to FillDiagramReport. That window needs SetSession before
// it is shown, and the schedule is refreshed when it closes with Accepted.
const QString OrgField = QStringLiteral("Org.Name");
const QString ContractField = QStringLiteral("Contract.ContractEnclosureName");

// Calls Edit only from the browse state, so a row already being edited or inserted keeps its state
// and the values entered so far.
void editScheduleRow(TPDListDataset *ds)
{
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
}

} // namespace

TFormScsAviaDiagramReport::TFormScsAviaDiagramReport(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("График поступления отчетов о продаже"));
    DataGrid *grid = DBGrid();
    // The numbers addBand answers are kept because each column below names its band by that
    // number.
    const int org = grid->addBand(QStringLiteral("Организация"));
    const int violation = grid->addBand(QStringLiteral("Нарушения сроков"));
    const int period = grid->addBand(QStringLiteral("Отчет за период"));
    const int given = grid->addBand(QStringLiteral("Дата представления"));
    const int other = grid->addBand(QStringLiteral("Прочее"));
    AddScsColumn(grid, OrgField, QStringLiteral("Агент"), GridColumnKind::Button, 200, org, false);
    // The contract column is read-only, unlike the agent column: its value comes from the button
    // or is cleared by Backspace.
    AddScsColumn(grid, ContractField, QStringLiteral("Договор"), GridColumnKind::Button, 160, org, true);
    AddScsColumn(grid, QStringLiteral("ViolationDays"), QStringLiteral("На ... дней"), GridColumnKind::Number, 70,
                 violation, false);
    AddScsColumn(grid, QStringLiteral("ViolationInfo"), QStringLiteral("Причина"), GridColumnKind::Text, 160, violation,
                 false);
    AddScsColumn(grid, QStringLiteral("DatBeg"), QStringLiteral("с"), GridColumnKind::Date, 80, period, false);
    AddScsColumn(grid, QStringLiteral("DatEnd"), QStringLiteral("по"), GridColumnKind::Date, 80, period, false);
    AddScsColumn(grid, QStringLiteral("DatContract"), QStringLiteral("По договору"), GridColumnKind::Date, 80, given,
                 false);
    AddScsColumn(grid, QStringLiteral("DatFact"), QStringLiteral("Фактически"), GridColumnKind::Date, 80, given, false);
    // This column and the next leave out the last argument, so AddScsColumn's default makes them
    // read-only.
    AddScsColumn(grid, QStringLiteral("ChangeTime"), QStringLiteral("Изменен"), GridColumnKind::DateTime, 120, other);
    AddScsColumn(grid, QStringLiteral("Owner"), QStringLiteral("Владелец"), GridColumnKind::Text, 100, other);
    grid->setBandsVisible(true);
    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int, int) {
        // The field name is looked up at the moment of the click, so the handler doesn't depend on
        // the order in which the columns were added.
        const QString field = DBGrid()->column(column).fieldName;
        RunGuarded([this, field] {
            if (field == OrgField)
                AgentButtonClick();
            else if (field == ContractField)
                ContractButtonClick();
        });
    });
    m_insertMulti = new QAction(QStringLiteral("Добавить списком"), this);
    m_insertMulti->setObjectName(QStringLiteral("InsertMulti"));
    connect(m_insertMulti, &QAction::triggered, this, [this] { RunGuarded([this] { InsertMultiClick(); }); });
    // Without a list menu the action is attached to the form itself, so it exists as a form action
    // in either case.
    if (QMenu *menu = pmList())
        menu->addAction(m_insertMulti);
    else
        addAction(m_insertMulti);
}

void TFormScsAviaDiagramReport::LoadList()
{
    TFormBaseEQGrid::LoadList();
    // The two dotted paths behind the button columns are not plain fields of the schedule row, so
    // they are named to the dataset here, after the base has loaded the list.
    Dataset()->ExtendDefaultFields(GetPDClass(), {OrgField, ContractField});
}

// Replaces the agent of the current row. The book check comes before the row check, so a missing
// book is reported even when no row is current. The row goes into edit state only after a choice,
// so a cancelled chooser leaves it as it was.
void TFormScsAviaDiagramReport::AgentButtonClick()
{
    TPDListDataset *ds = Dataset();
    auto *row = ds->Active() ? qobject_cast<TpdScsAviaDiagramReport *>(ds->GetCurrentObject()) : nullptr;
    RequireOrgBook();
    if (!row)
        return;
    // the organisations book is the chooser (its edit dialog answers no chooser call)
    QVariant value = QVariantList {QVariant::fromValue(row->OrgId()),
                                   row->OrgId().isNull() ? QString() : row->Org()->Name()};
    if (!SelectFromNsi(QStringLiteral("ID;name"), value, scs_avia_books::Org))
        return;
    const QVariantList chosen = value.toList();
    editScheduleRow(ds);
    // The answer may be a list or a single value. toList gives an empty list for a plain id, which
    // is then used directly; from a list such as (15, name) the first element, 15, is taken.
    ds->SetFieldValue(QStringLiteral("OrgId"),
                      QVariant::fromValue(VariantToObjectID(chosen.isEmpty() ? value : chosen.first())));
    ds->RowChanged(ds->CurrentRow());
}

// Unlike the agent button, this puts the row into edit state before the chooser opens, because
// SelectNsiIntoField is given the dataset and the target field ContractId and there is no later
// step here to store the choice. OrgId is passed along as a further field of the row.
void TFormScsAviaDiagramReport::ContractButtonClick()
{
    TPDListDataset *ds = Dataset();
    if (!ds->Active() || !ds->GetCurrentObject())
        return;
    editScheduleRow(ds);
    SelectNsiIntoField(ds, scs_avia_books::FinanceContract, QStringLiteral("ContractId"), false, QString(),
                       QStringLiteral("OrgId"), 2, QStringLiteral("1"));
}

bool TFormScsAviaDiagramReport::DBGridKeyBackspace()
{
    TPDListDataset *ds = Dataset();
    if (!IsEditing() || !ds->GetCurrentObject())
        return false;
    const int column = DBGrid()->currentColumn();
    const QString field = column >= 0 ? DBGrid()->column(column).fieldName : QString();
    QString idField;
    if (field == OrgField)
        idField = QStringLiteral("OrgId");
    else if (field == ContractField)
        idField = QStringLiteral("ContractId");
    else
        return false;
    ds->SetFieldValue(idField, QVariant::fromValue(TObjectID()));
    ds->RowChanged(ds->CurrentRow());
    return true;
}

bool TFormScsAviaDiagramReport::FormKeyDown(QKeyEvent *event)
{
    QWidget *focus = QApplication::focusWidget();
    // While a cell is edited the focus may sit in a child widget of the grid, so descendants count
    // as well as the grid itself. Backspace with a modifier is left to the base.
    if (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier && focus
        && (focus == DBGrid() || DBGrid()->isAncestorOf(focus)))
        RunGuarded([this] { DBGridKeyBackspace(); });
    return TFormBaseEQGrid::FormKeyDown(event);
}

void TFormScsAviaDiagramReport::InsertMultiClick()
{
    // The window lives on the stack for the length of exec. The session is set first because
    // filling, committing and loading names all go through it.
    TFormScsAviaDiagramReportAdd add(this);
    add.SetSession(GetSession());
    if (add.exec() == QDialog::Accepted)
        RefreshList();
}

// --- fill window -----------------------------------------------------------------------------------

TFormScsAviaDiagramReportAdd::TFormScsAviaDiagramReportAdd(QWidget *owner, const QString &keySuffix)
    : TFormBase(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Добавление графиков поступления отчетов о продаже"));
    auto *layout = new QVBoxLayout(this);
    auto *period = new QGroupBox(QStringLiteral("Заполнение периода"), this);
    period->setObjectName(QStringLiteral("gbPeriod"));
    auto *row = new QHBoxLayout(period);
    edtFrom = new QDateEdit(period);
    edtFrom->setObjectName(QStringLiteral("edtFrom"));
    edtTill = new QDateEdit(period);
    edtTill->setObjectName(QStringLiteral("edtTill"));
    for (QDateEdit *edit : {edtFrom, edtTill}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // Both ends start at today, so an untouched period covers a single day.
        edit->setDate(QDate::currentDate());
    }
    row->addWidget(new QLabel(QStringLiteral("с"), period));
    row->addWidget(edtFrom);
    row->addWidget(new QLabel(QStringLiteral("по"), period));
    row->addWidget(edtTill);
    row->addStretch();
    layout->addWidget(period);

    FrameOrgFilter1 = new QTreeWidget(this);
    FrameOrgFilter1->setObjectName(QStringLiteral("FrameOrgFilter1"));
    FrameOrgFilter1->setHeaderLabels({QStringLiteral("Организации")});
    // With this policy the tree shows its own actions as its context menu, which is how pmInsert
    // is reached.
    FrameOrgFilter1->setContextMenuPolicy(Qt::ActionsContextMenu);
    pmInsert = new QAction(QStringLiteral("Добавить"), FrameOrgFilter1);
    pmInsert->setObjectName(QStringLiteral("pmInsert"));
    connect(pmInsert, &QAction::triggered, this, [this] { RunGuarded([this] { FrameOrgFilter1pmInsertClick(); }); });
    FrameOrgFilter1->addAction(pmInsert);
    layout->addWidget(FrameOrgFilter1, 1);

    btnFill = new QPushButton(QStringLiteral("Заполнить"), this);
    btnFill->setObjectName(QStringLiteral("btnFill"));
    connect(btnFill, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnFillClick(); }); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnFill);
    layout->addLayout(buttons);
    resize(460, 360);
}

void TFormScsAviaDiagramReportAdd::btnFillClick()
{
    // The order matters: an exception from the fill skips both the commit and accept, so the
    // window stays open with its period and organisations.
    Added = FillDiagramReport(m_session, edtFrom->date(), edtTill->date(), Orgs.Ids);
    m_session->Commit();
    accept();
}

// Joins up to three conditions with "and". With ids 5 and 7 chosen and no own condition, it
// excludes those two and then requires an agreement. The exclusion is left out for an empty
// choice, since "not in ()" is not valid SQL; the agreement part is always there, so the text is
// never empty.
QString TFormScsAviaDiagramReportAdd::ChooserCondition() const
{
    QStringList parts;
    if (!Orgs.Ids.isEmpty()) {
        QVariantList ids;
        for (TObjectID id : Orgs.Ids)
            ids << id.toInt();
        // the ids go through the number check: nothing but numbers reaches the text
        parts << QStringLiteral("org_id not in (") + SQLNumberList(ids) + QLatin1Char(')');
    }
    if (!Orgs.Condition.isEmpty())
        parts << Orgs.Condition;
    parts << QStringLiteral("org_id in (select org_id from scs_contract_doc)");
    return parts.join(QStringLiteral(" and "));
}

void TFormScsAviaDiagramReportAdd::FrameOrgFilter1pmInsertClick()
{
    RequireOrgBook();
    QVariant value;
    if (!SelectFromNsi(QStringLiteral("ID"), value, scs_avia_books::Org, QString(), ChooserCondition()))
        return;
    const QVariantList chosen = value.toList();
    AddOrg(VariantToObjectID(chosen.isEmpty() ? value : chosen.first()));
}

void TFormScsAviaDiagramReportAdd::AddOrg(TObjectID id)
{
    // Null and repeated ids are dropped before anything changes, which keeps one tree node for
    // each id in Orgs.Ids.
    if (id.isNull() || Orgs.Ids.contains(id))
        return;
    Orgs.Ids << id;
    // The organisation object is needed only for its name and is freed on return, while the node
    // belongs to the tree and keeps the id in its user data.
    std::unique_ptr<TpdOrg> org(new TpdOrg(m_session));
    org->Load(id);
    auto *item = new QTreeWidgetItem(FrameOrgFilter1, {org->Name()});
    item->setData(0, Qt::UserRole, QVariant::fromValue(id));
}
