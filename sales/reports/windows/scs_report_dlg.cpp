// The dialog of a report to an airline.
#include "scs_report_dlg.h"

#include "scs_bsp_forms.h"
#include "scs_reestr_forms.h"

#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_reestr.h>
#include <sales/model/scs_pd_type_operation.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_settings.h>
#include <sales/reports/scs_pd_report_to_airline.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>

#include <flow/exchange/flow_print.h>
#include <flow/flow_doc_dialog_logic.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>
#include <flow/windows/flow_dlg_registry.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <forms/base/form_base.h>
#include <forms/base/localization_res.h>
#include <forms/base/params_edit.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/grid/vertical_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_params.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_tree.h>

#include <QAction>
#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>

namespace {

// The books the dialog chooses from.
constexpr int OrgBook = 6001;
// Every number in this group except SalesTreeNum and ProcessListTypeSameClass names the book that
// a SelectFromNsi call opens. OrgBook serves both the airline and the agent, and ProcessBook both
// the report's own process and the process of a sale.
constexpr int PdrBook = 6002;
constexpr int ProcessBook = 6032;
constexpr int ContractBook = 12003;
constexpr int KassirReportBook = 11004;
constexpr int ChangeLogBook = 1022;
// Passed to the blank-number dialog as the tree node of a new sale, and as the list parameter when
// the process of a sale is chosen.
constexpr int SalesTreeNum = 10101;
// Goes with the class name of the report and the form of its present process when the report's own
// process is chosen; see edFlowProcessInButtonClick.
constexpr int ProcessListTypeSameClass = 15;

// The texts of the dialog's refusals.
const char *const NoKodAviaText = "Не заполнен код АК";
const char *const BadHeadText = "Шапка отчета заполнена некорректно";
const char *const BeforeCloseText = "Дата конца периода меньше даты закрытия операций в базе!";
const char *const NotInKassirText = "Бланк не принадлежит отчету кассира.";
const char *const DeleteKassirText = "Удалить отчёт кассира?";
const char *const CurrencyMismatchText = "Валюта расчета не совпадает с валютой реестра";
const char *const NoLogText = "По данной б/о лог не ведется";
const char *const KodAviaUnknownText = "Авиакомпании с таким кодом не существует.";
const char *const CopyJoinedText = "Нельзя скопировать бланк с присоединённого";

// A question of the dialog: "Вопрос", Yes and No; true for Yes.
bool askQuestion(QWidget *parent, const QString &text, bool noByDefault)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Вопрос"), text,
        QMessageBox::Yes | QMessageBox::No, parent);
    // The default button is what Enter presses. Closing the box with Escape counts as No, because
    // No is its single rejecting button.
    box.setDefaultButton(noByDefault ? QMessageBox::No : QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

// Creates one captioned group of the head. When the head has a horizontal layout, that layout
// decides the position and the geometry set at the end is just a starting value; the fixed width
// is what keeps the group from being stretched. Without such a layout the geometry places the
// group.
QGroupBox *headGroup(QWidget *head, const char *name, const QString &caption, int left, int width)
{
    auto *group = new QGroupBox(caption, head);
    group->setFixedWidth(width);
    if (auto *row = qobject_cast<QHBoxLayout *>(head->layout()))
        row->addWidget(group);
    group->setObjectName(QLatin1String(name));
    group->setGeometry(left, 2, width, 118);
    return group;
}

// Creates an editor of the given class inside a group and binds it to one field of the head
// dataset. What the user types therefore goes through that dataset and has to be posted before
// code reads it from the report; Validate does so.
template <typename Edit>
Edit *headEdit(TFormBaseDB *form, QWidget *group, const char *name, const QString &field, int left,
    int top, int width)
{
    auto *edit = new Edit(group);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(left, top, width, 22);
    edit->SetDataSource(form->DatasetHead());
    edit->SetDataField(field);
    return edit;
}

// Adds a caption to the left of the editor made by headEdit. The caption needs free space before
// the left position, which is why the callers start at 40 or more rather than at 8.
template <typename Edit>
Edit *labeledEdit(TFormBaseDB *form, QWidget *group, const char *name, const QString &caption,
    const QString &field, int left, int top, int width)
{
    Edit *edit = headEdit<Edit>(form, group, name, field, left, top, width);
    edit->EditLabel()->setText(caption);
    edit->SetLabelPosition(TEditLabelLink::lpLeft);
    return edit;
}

// A query of the sales' SQL session.
TSDQuery *newQuery(TDMSession *session)
{
    // The query comes from the session behind the TpdSale object, so it works on the same
    // connection as the sales. The caller owns it: both callers put it into a smart pointer.
    return static_cast<TSQLObjectBase *>(GetDMObject(session, &TpdSale::staticMetaObject, false))
        ->SQLSession()
        ->NewQuery();
}

// Reduces a chooser's answer to one value. A list such as (17, 20) gives 17, a plain 17 stays 17,
// and an empty list comes back unchanged, so callers must still expect a value that is no id.
QVariant firstOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantList && !value.toList().isEmpty()
        ? value.toList().first()
        : value;
}

} // namespace

bool TProcOperationsScsReport::Execute()
{
    return TProcOperationsDoc::Execute();
}

// Gives the path of the SQL template behind the line list. The suffix follows the database:
// 0.sqlib for InterBase, 0.sqlora otherwise. In bundle mode the name stays relative; else it is
// placed under the reports folder.
QString ScsReportDlgListTemplate(bool interBase)
{
    const QString name = QStringLiteral("FormSettings\\TFormScsReportDlg\\0.sql")
        + (interBase ? QStringLiteral("ib") : QStringLiteral("ora"));
    return BundleMode() ? name : ReportsFolder() + QLatin1Char('\\') + name;
}

// Builds all widgets and connections but reads no report, since the working copy arrives later
// with LoadDetails. Handlers that could run before then are held back by m_loaded or by a null
// check of Report().
TFormScsReportDlg::TFormScsReportDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGridDlg(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormScsReportDlg"));
    setWindowTitle(QStringLiteral("Отчёты по продаже для авиакомпаний"));
    QWidget *head = PanelHead();

    // the groups side by side, the note taking what is left
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(2, 0, 2, 2);
    gbKodAvia = headGroup(head, "gbKodAvia", QStringLiteral("Код А/К"), 4, 80);
    edKodAvia = headEdit<TbrxDBButtonEdit>(
        this, gbKodAvia, "edKodAvia", QStringLiteral("KodAvia"), 8, 24, 64);
    edKodAvia->setToolTip(QStringLiteral("Отчет для авиакомпании"));
    edKodAvia->OnButtonClick
        = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edKodAviaButtonClick(); }); };
    // The field's own exit step goes first, because edKodAviaExit checks the code held by the
    // report and not the text in the editor.
    edKodAvia->DBSupport()->OnExit = [this](QWidget *) {
        RunGuarded([this] {
            edKodAvia->DBSupport()->ExitStep();
            edKodAviaExit();
        });
    };

    gbAgent = headGroup(head, "gbAgent", QStringLiteral("Агент"), 88, 220);
    edOrg = headEdit<TbrxDBButtonEdit>(
        this, gbAgent, "edOrg", QStringLiteral("Org.Name"), 8, 24, 204);
    edOrg->setToolTip(QStringLiteral("Введите шаблон для поиска"));
    edOrg->SetSelectFieldRefresh(QStringLiteral("Org.Name;Contract.Name"));
    edOrg->OnButtonClick
        = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edOrgButtonClick(); }); };
    // Unlike the airline code, this editor runs no ExitStep: edOrgExit takes the typed text as a
    // search pattern and sets the organisation found by it.
    edOrg->DBSupport()->OnExit = [this](QWidget *) { RunGuarded([this] { edOrgExit(); }); };
    edpPdrName = headEdit<TbrxDBButtonEdit>(
        this, gbAgent, "edpPdrName", QStringLiteral("Pdr.NameFull"), 8, 56, 204);
    edpPdrName->OnButtonClick
        = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edpPdrNameButtonClick(); }); };

    gbParams = headGroup(head, "gbParams", QStringLiteral("Параметры отчета"), 342, 300);
    edNum = labeledEdit<TbrxDBEditLabeled>(
        this, gbParams, "edNum", QStringLiteral("№"), QStringLiteral("Num"), 40, 20, 90);
    edFlowProcessIn = labeledEdit<TbrxDBButtonEditLabeled>(this, gbParams, "edFlowProcessIn",
        QStringLiteral("Тип"), QStringLiteral("FlowProcessName"), 40, 48, 250);
    edFlowProcessIn->OnButtonClick
        = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edFlowProcessInButtonClick(); }); };
    edDaBeg = labeledEdit<TbrxDBDateEditLabeled>(
        this, gbParams, "edDaBeg", QStringLiteral("С"), QStringLiteral("DatBegin"), 40, 78, 100);
    edDatEnd = labeledEdit<TbrxDBDateEditLabeled>(
        this, gbParams, "edDatEnd", QStringLiteral("По"), QStringLiteral("DatEnd"), 180, 78, 100);

    gbContract = headGroup(head, "gbContract", QStringLiteral("Соглашение"), 676, 170);
    edContract = headEdit<TbrxDBButtonEdit>(
        this, gbContract, "edContract", QStringLiteral("Contract.ContractInfo"), 8, 24, 154);
    edContract->OnButtonClick
        = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edContractButtonClick(); }); };
    edInfo = headEdit<TbrxDBMemo>(this, head, "edInfo", QStringLiteral("Info"), 900, 8, 200);
    edInfo->setMinimumWidth(80);
    headRow->addWidget(edInfo, 1);
    edInfo->setToolTip(QStringLiteral("Примечание"));

    // the lines: a query of the list template, its tab set below the grid
    cxGrid()->setGroupPanelVisible(true);
    cxGrid()->setFilterRowVisible(true);
    // The field names must match the columns returned by the list template. The code also reads ID
    // and FLOW_PROCESS_IN_ID from the same query, so the template has to return them even though
    // no grid column shows them.
    const struct
    {
        const char *field;
        const char *caption;
        GridColumnKind kind;
        int width;
    } columns[] = {
        {"KOD_AVIA", "Код А/К", GridColumnKind::Text, 60},
        {"NUM", "Номер", GridColumnKind::Text, 100},
        {"DAT", "Дата", GridColumnKind::Date, 90},
        {"OPERATION", "Операция", GridColumnKind::Text, 120},
        {"FIO_PASS", "Пассажир", GridColumnKind::Text, 180},
        {"CURRENCY", "Валюта", GridColumnKind::Text, 60},
        {"REESTR", "Реестр", GridColumnKind::Text, 90},
        {"KASSIR_REPORT", "Отчёт кассира", GridColumnKind::Text, 90},
    };
    for (const auto &c : columns)
        cxGrid()->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width);
    // Several rows can be selected because btChangeReestrClick moves all selected sales at once.
    // The other line commands work on the current row.
    cxGrid()->setMultiSelect(true);
    m_listSet = new QTabBar(ClientArea());
    m_listSet->setObjectName(QStringLiteral("ListSet"));
    m_listSet->addTab(QStringLiteral("Все"));
    if (auto *layout = qobject_cast<QBoxLayout *>(ClientArea()->layout()))
        layout->addWidget(m_listSet);
    // The index of the tab is a parameter of the list template, so switching tabs runs the query
    // again. Until LoadDetails has finished there is nothing to query, hence the check.
    connect(m_listSet, &QTabBar::currentChanged, this, [this](int) {
        if (m_loaded)
            RunGuarded([this] { RefreshExecute(); });
    });

    // the popup menu's items
    QMenu *menu = pmMainMenu();
    menu->addSeparator();
    // Makes one menu command from a member function. The action is also added to the form itself,
    // because a shortcut works through the widget that holds the action; with this context it
    // answers while the focus is anywhere inside the form.
    auto item = [this, menu](const char *name, const QString &caption, const QKeySequence &key,
                    void (TFormScsReportDlg::*slot)()) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        menu->addAction(a);
        connect(a, &QAction::triggered, this,
            [this, slot] { RunGuarded([this, slot] { (this->*slot)(); }); });
        return a;
    };
    pmInsertKassir = item("pmInsertKassir", QStringLiteral("Добавить отчёт кассира"), {},
        &TFormScsReportDlg::pmInsertKassirClick);
    N1 = item("N1", QStringLiteral("Удалить отчёт кассира"), {}, &TFormScsReportDlg::N1Click);
    pmLoadAll = item("pmLoadAll", QStringLiteral("Загрузить все в отчет"), {},
        &TFormScsReportDlg::pmLoadAllClick);
    pmUnloadAll = item("pmUnloadAll", QStringLiteral("Выгрузить все из отчета"), {},
        &TFormScsReportDlg::pmUnloadAllClick);
    // Ctrl+D belongs to the register here; the grid and the head are switched by the mouse
    aFocusToGrid()->setShortcut(QKeySequence());
    btChangeReestr = item("btChangeReestr", QStringLiteral("Изменить реестр"),
        QKeySequence(Qt::CTRL | Qt::Key_D), &TFormScsReportDlg::btChangeReestrClick);
    btChangeProcess = item("btChangeProcess", QStringLiteral("Изменить бизнес-процесс"), {},
        &TFormScsReportDlg::btChangeProcessClick);
    btLog = item("btLog", QStringLiteral("Лог"), QKeySequence(Qt::SHIFT | Qt::Key_L),
        &TFormScsReportDlg::btLogClick);

    // Insert and copy share AddReportLine, edit and view share RunLineOperation; the mode passed
    // here is what tells them apart.
    SetActionHandler(QStringLiteral("aInsert"), [this] { AddReportLine(lmInsert); });
    SetActionHandler(QStringLiteral("aCopy"), [this] { AddReportLine(lmCopy); });
    SetActionHandler(QStringLiteral("aEdit"), [this] { RunLineOperation(FlowOp::Edit); });
    SetActionHandler(QStringLiteral("aForm"), [this] { RunLineOperation(FlowOp::View); });
    SetActionHandler(QStringLiteral("aDelete"), [this] { DeleteLineExecute(); });
    SetActionHandler(QStringLiteral("aRefresh"), [this] {
        // The id is taken before the query is reopened, as row numbers may shift. If the line is
        // gone afterwards, LocateLine goes to the first row.
        const TObjectID current = CurrentLineID();
        RefreshExecute();
        LocateLine(current);
    });

    // the hidden buttons of the bottom panel
    btBsp = new QPushButton(QStringLiteral("Сохранить в BSP"), BottomPanel());
    btBsp->setObjectName(QStringLiteral("btBsp"));
    btReports = new QPushButton(QStringLiteral("Отчёты"), BottomPanel());
    btReports->setObjectName(QStringLiteral("btReports"));
    // Each button is inserted at position 0, so btReports ends up before btBsp. Without
    // auto-default, Enter in the dialog does not press them. They are connected below although
    // hidden, so showing them is enough to use them.
    for (QPushButton *button : {btBsp, btReports}) {
        button->setAutoDefault(false);
        if (auto *layout = qobject_cast<QBoxLayout *>(BottomPanel()->layout()))
            layout->insertWidget(0, button);
        button->hide();
    }
    connect(btBsp, &QPushButton::clicked, this, [this] { RunGuarded([this] { btBspClick(); }); });
    connect(btReports, &QPushButton::clicked, this,
        [this] { RunGuarded([this] { btReportsClick(); }); });

    // the side bar: the blanks of a sale and a refund, the print forms of the report's process
    SideBar = new QToolBox(ClientArea());
    SideBar->setObjectName(QStringLiteral("SideBar"));
    SideBar->setFixedWidth(170);
    // The order of these two captions fixes the group indexes: 0 holds the blanks, 1 the print
    // forms that fillPrintItems rebuilds. The stretch at the end of each layout keeps the buttons
    // at the top.
    for (const char *caption : {"Бланки", "Печатные формы"}) {
        auto *group = new QWidget;
        auto *layout = new QVBoxLayout(group);
        layout->addStretch();
        SideBar->addItem(group, QString::fromUtf8(caption));
        m_sideGroups << group;
    }
    const struct
    {
        const char *name;
        const char *caption;
        int code;
    } blanks[] = {{"sbSale", "Продажа", TpdScsTypeOperation::CodeSale},
        {"sbRefund", "Возврат", TpdScsTypeOperation::CodeRefund}};
    for (const auto &b : blanks) {
        auto *button = new QToolButton(m_sideGroups[0]);
        button->setObjectName(QLatin1String(b.name));
        button->setText(QString::fromUtf8(b.caption));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Inserting at count - 1 puts the button before the closing stretch: with only the stretch
        // the count is 1 and the first button takes index 0, the second then takes index 1.
        static_cast<QVBoxLayout *>(m_sideGroups[0]->layout())
            ->insertWidget(m_sideGroups[0]->layout()->count() - 1, button);
        // The code is copied into a local so that the handler keeps its own value; the table and
        // the loop variable are gone when the button is clicked.
        const int code = b.code;
        connect(button, &QToolButton::clicked, this,
            [this, code] { RunGuarded([this, code] { AddReportLine(lmInsert, code); }); });
    }
    // Moves everything below the first item of the client area into a column to the right of the
    // side bar. With items A, B and C, A stays on top while B and C move. Index 1 is taken again
    // and again because each removal shifts the rest. This has to follow the creation of the tab
    // bar, which must move along with the grid.
    if (auto *area = qobject_cast<QVBoxLayout *>(ClientArea()->layout())) {
        auto *row = new QHBoxLayout;
        auto *right = new QVBoxLayout;
        while (area->count() > 1)
            right->addItem(area->takeAt(1));
        row->addWidget(SideBar);
        row->addLayout(right, 1);
        area->addLayout(row, 1);
    }

    // OK counts the report as changed, so that the base's OK validates and applies it
    connect(btnOk(), &QPushButton::pressed, this, [this] {
        // The pressed signal comes before clicked, so the flag is already set when the handlers of
        // the click run. A report opened for viewing is left unmarked.
        if (TpdScsReport *report = Report(); report && GetEditMode() != TParamsEdit::mdView)
            report->SetModified(true);
    });
    // The contract condition depends on the organisation, so it is rebuilt whenever the head
    // dataset reports a change of OrgID, whichever editor caused it.
    connect(DatasetHead(), &TPDListDataset::fieldChanged, this, [this](const QString &field) {
        if (field.compare(QLatin1String("OrgID"), Qt::CaseInsensitive) == 0)
            RunGuarded([this] { OrgIDChanged(); });
    });
    ClientArea()->setMinimumSize(900, 420);
}

TFormScsReportDlg::~TFormScsReportDlg()
{
    // the focus that leaves the head while the window goes runs no step of this dialog
    edKodAvia->DBSupport()->OnExit = nullptr;
    edOrg->DBSupport()->OnExit = nullptr;
    // The grid is a child widget and outlives the members of this class, so it has to let go of
    // the line model before m_lines is destroyed.
    cxGrid()->setModel(nullptr);
}

// The report being edited is the dialog's working copy, not the object the caller passed in. The
// answer is null when there is no working copy or when it is of another class, so code that may
// run early has to check it.
TpdScsReport *TFormScsReportDlg::Report() const
{
    return qobject_cast<TpdScsReport *>(WorkingCopy());
}

// An index outside the groups gives an empty list, because value() answers a null pointer for it.
QList<QToolButton *> TFormScsReportDlg::SideItems(int group) const
{
    return m_sideGroups.value(group)
        ? m_sideGroups.value(group)->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)
        : QList<QToolButton *>();
}

// --- the line list ----------------------------------------------------------------------------

TSDQueryModel *TFormScsReportDlg::Lines() const
{
    return m_lines.get();
}

int TFormScsReportDlg::LineCount() const
{
    return m_lines ? m_lines->RecordCount() : 0;
}

// Answers a null id when the list is not loaded, is empty or has no current row. The row is an
// index into the model, so it can be used with m_lines directly.
TObjectID TFormScsReportDlg::CurrentLineID() const
{
    const int row = cxGrid()->currentSourceRow();
    if (!m_lines || row < 0 || row >= m_lines->RecordCount())
        return TObjectID();
    return VariantToObjectID(m_lines->Value(row, QStringLiteral("ID")));
}

// Makes the line of the given sale current. With ids 5, 8, 9 in the list, 9 selects row 2, while a
// null id or one that is not found, such as 7, selects row 0. An empty list is left alone.
void TFormScsReportDlg::LocateLine(TObjectID saleId)
{
    if (!m_lines || m_lines->RecordCount() == 0)
        return;
    int row = 0;
    if (!saleId.isNull())
        for (int i = 0; i < m_lines->RecordCount(); ++i)
            if (VariantToObjectID(m_lines->Value(i, QStringLiteral("ID"))) == saleId) {
                row = i;
                break;
            }
    cxGrid()->setCurrentSourceRow(row);
}

// Runs the list template again and shows its result. Every command that changes lines ends here,
// since the grid shows rows of a query and not the report's line objects. The lock of the head and
// the state of the commands are derived from the new row count.
void TFormScsReportDlg::RefreshExecute()
{
    TpdScsReport *report = Report();
    TDMSession *session = GetSession();
    if (!report || !session)
        return;
    const QString path = ScsReportDlgListTemplate(session->inherits("TSDIBSession"));
    // Query and model are made on the first refresh and reused afterwards, so the grid keeps the
    // same model object.
    if (!m_query) {
        m_query.reset(newQuery(session));
        m_lines = std::make_unique<TSDQueryModel>();
    }
    const bool singleFr = GetScsSingleFr(session) && FiscalMode();
    // Values and names are matched by position, so both lists must be changed together. The tab
    // index is kept from going below 0, as a tab bar without a current tab answers -1.
    const QVariantList values {report->GetID().toDouble(), IsKassirReport() ? 1 : 0, singleFr,
        m_listSet ? qMax(0, m_listSet->currentIndex()) : 0};
    const QVariantList names {QStringLiteral("ReportID"), QStringLiteral("IsKassir"),
        QStringLiteral("UseSingleFr"), QStringLiteral("ListSetTabIndex")};
    // The model reads from the query, so it is closed before the query is reopened and opened
    // again only after the statement has succeeded.
    m_lines->Close();
    m_query->Close();
    try {
        OpenSQLFileByPath(
            session, &TpdSale::staticMetaObject, m_query.get(), {}, values, names, path);
    } catch (const EDatabaseError &e) {
        // a broken template or statement goes to the monitor; the list stays empty
        NotifySQLMonitor(this, e.message(), path);
        Abort(e.message());
    }
    m_lines->Open(m_query.get());
    // Set only when the grid does not have this model yet; later refreshes reopen the same one.
    if (cxGrid()->model() != m_lines.get())
        cxGrid()->setModel(m_lines.get());
    // The head can be edited only while the report has no lines and the dialog is not in view
    // mode. RecountAndLockHead applies the same rule.
    SetHeadReadOnly(LineCount() > 0 || GetEditMode() == TParamsEdit::mdView);
    updateLineActions();
}

// A request for the list that comes before LoadDetails has prepared the report is ignored;
// LoadDetails runs the first refresh itself.
void TFormScsReportDlg::LoadList()
{
    if (m_loaded)
        RefreshExecute();
}

// --- virtual operations -----------------------------------------------------------------------

int TFormScsReportDlg::CountReportBlanks()
{
    // Counted by the report's id through the session, so the tab chosen above the grid does not
    // affect the number. Without a report the count is 0.
    TpdScsReport *report = Report();
    return report ? TpdScsReport::CountBlanks(GetSession(), report->GetID()) : 0;
}

// Deletes a sale that belongs to no cashier report; a null id and 0 both mean none. A sale that
// does belong to one is not deleted singly: N1Click asks and takes the whole cashier report out.
// N1Click works on the current line, so the sale passed in has to be that line, as it is in
// DeleteLineExecute.
void TFormScsReportDlg::DeleteReportLine(TpdSale *sale)
{
    if (sale->ReportKassirID().isNull() || sale->ReportKassirID().toInt() == 0) {
        sale->Delete();
        return;
    }
    N1Click();
}

// An answer of true changes several steps: Validate stops asking for the airline code, the list
// template gets IsKassir = 1, and a new sale takes the first day of the report as its date instead
// of the working date.
bool TFormScsReportDlg::IsKassirReport()
{
    return false;
}

std::unique_ptr<TProcOperationsDoc> TFormScsReportDlg::GetOperationsClass()
{
    return std::make_unique<TProcOperationsScsReport>();
}

// The dialog gets a copy of the parameters, so what it writes into them does not come back.
// AddReportLine relies only on the result and on the sale, which the copy still points to.
TFillNumDialogClass TFormScsReportDlg::GetFillNumDialogClass()
{
    return [](const TFillNumParams &params, QWidget *) {
        TFillNumParams opened = params;
        return TFormFillNum::ExecuteFillNum(opened);
    };
}

// --- opening, showing, validation, applying, closing ------------------------------------------

bool TFormScsReportDlg::IsOwnOrg() const
{
    // Without a report or a current organisation the answer is false, which leaves the contract
    // group visible.
    TpdScsReport *report = Report();
    TpdOrg *own = GetCurrentOrg(GetSession());
    return report && own && ScsIdOrZero(report->OrgID()) == ScsIdOrZero(own->GetID());
}

// Prepares the SQL condition that edContractButtonClick hands to the contract chooser. For
// organisation 25 it admits contracts without a parent where org_id or org_kontr_id is 25. It must
// be called after each change of the organisation, otherwise the chooser offers the contracts of
// the former one.
void TFormScsReportDlg::applyOrgToContract()
{
    TpdScsReport *report = Report();
    const TObjectID org = report ? ScsIdOrZero(report->OrgID()) : TObjectID();
    if (report && org.toInt() != 0) {
        const QString id = IDToStr(org);
        m_contractCondition
            = QStringLiteral("  (parent_id = 0 or parent_id is null)   and ( org_id =") + id
            + QStringLiteral(" or  org_kontr_id =") + id + QStringLiteral(")");
    } else {
        // A condition that is never true: with no organisation chosen the contract list is empty
        // rather than complete.
        m_contractCondition = QStringLiteral(" 0<>0 ");
    }
    // A report of the user's own organisation needs no contract, so the group is hidden for it.
    gbContract->setVisible(!IsOwnOrg());
}

void TFormScsReportDlg::OrgIDChanged()
{
    applyOrgToContract();
}

// Brings the head dataset in line with values that code has set on the report directly. A pending
// edit is posted, the row is announced as changed, and the dataset returns to edit state unless
// the dialog is in view mode. Does nothing while the dataset is closed.
void TFormScsReportDlg::reopenHead()
{
    TPDListDataset *head = DatasetHead();
    if (!head->Active())
        return;
    // posted, never refreshed: a refresh of an unchanged edit reloads the stored report and
    // would drop what the commands set on it
    if (head->State() == TPDListDataset::dsEdit || head->State() == TPDListDataset::dsInsert)
        head->Post();
    head->RowChanged(head->CurrentRow());
    // Posting leaves the edit state. Without this step the user could not go on typing in the head
    // after a command.
    if (GetEditMode() != TParamsEdit::mdView && head->State() == TPDListDataset::dsBrowse)
        head->Edit();
}

// Sets one head value on behalf of a chooser. While the dataset is being edited the value goes
// through it, so the change joins the user's pending edits; otherwise it is written to the
// property of the same name on the report. The name must therefore fit both.
void TFormScsReportDlg::setHeadField(const QString &field, const QVariant &value)
{
    TPDListDataset *head = DatasetHead();
    if (head->Active()
        && (head->State() == TPDListDataset::dsEdit || head->State() == TPDListDataset::dsInsert))
        head->SetFieldValue(field, value);
    else if (TpdScsReport *report = Report())
        report->setProperty(field.toLatin1().constData(), value);
    reopenHead();
}

// Lines are committed as soon as they are entered, so Cancel could no longer undo them. The button
// is only ever hidden here: it does not return when the last line is deleted.
void TFormScsReportDlg::hideCancelWithLines()
{
    if (LineCount() > 0)
        btnCancel()->hide();
}

// Prepares the report in a fixed order: default organisation, contract condition, number and first
// save, print forms, and last the line list, which needs the id of a stored report.
void TFormScsReportDlg::LoadDetails()
{
    TFormBaseCxGridDlg::LoadDetails();
    TpdScsReport *report = Report();
    if (!report)
        return;
    TDMSession *session = GetSession();
    const int mode = GetEditMode();
    if (mode == TParamsEdit::mdInsert) {
        // A new report starts with the user's own organisation. A copied report keeps the
        // organisation it was copied from.
        if (TpdOrg *own = GetCurrentOrg(session); own && own->HasID())
            report->SetOrgID(own->GetID());
        reopenHead();
    }
    applyOrgToContract();
    SetMultiSelect(true);
    Action(QStringLiteral("aPrint"))->setVisible(true);
    Action(QStringLiteral("aPrint"))->setEnabled(true);
    // A copy gets a new number as well, so it never shares the one of its source.
    if (mode == TParamsEdit::mdInsert || mode == TParamsEdit::mdCopy) {
        report->SetNum(report->GetNextNum());
        edNum->setText(ScsBlankText(report->Num()));
        // stored at once, so that the sales linked from now on have its id
        const bool modified = report->GetModified();
        report->Save();
        report->SetModified(modified);
        // The caller's object takes over the saved report, including its id. Otherwise a later
        // save through that object would not refer to the record just stored.
        if (TParamsEdit *edit = EditParams(); edit && edit->PDObject)
            edit->PDObject->CopyFrom(report, false, false);
        reopenHead();
    }
    fillPrintItems();
    // From here on switching tabs and LoadList may run the query.
    m_loaded = true;
    RefreshExecute();
    hideCancelWithLines();
    // With this setting on, the four commands that load or unload whole cashier reports and sales
    // are hidden. They are hidden and not disabled, because updateLineActions sets only the
    // enabled state.
    if (ScsFlag::Read(ScsReadText(session, {ScsKeyTypePayInReport, ScsScope::Global})))
        for (QAction *a : {pmInsertKassir, N1, pmLoadAll, pmUnloadAll})
            a->setVisible(false);
}

// Rebuilds the print buttons from the print forms of the report's process. The old buttons are
// deleted first, so a second call does not double them. A report without a process, or a process
// without a form list, leaves the group empty.
void TFormScsReportDlg::fillPrintItems()
{
    QWidget *group = m_sideGroups.value(1);
    for (QToolButton *old : SideItems(1))
        delete old;
    TpdScsReport *report = Report();
    TpdProcessIn *process
        = report && !report->FlowProcessInID().isNull() ? report->FlowProcessIn() : nullptr;
    TpdProcessOutList *forms = process ? process->ProcessPrintList() : nullptr;
    if (!forms)
        return;
    for (int i = 0; i < forms->Count(); ++i) {
        TPDObject *form = forms->Item(i);
        auto *button = new QToolButton(group);
        button->setText(form->property("Name").toString());
        button->setProperty("CustomData", QVariant::fromValue(form->GetID()));
        static_cast<QVBoxLayout *>(group->layout())
            ->insertWidget(group->layout()->count() - 1, button);
        // The handler keeps the id and not the form object, so the button does not depend on how
        // long the process keeps its list.
        const TObjectID id = form->GetID();
        connect(button, &QToolButton::clicked, this,
            [this, id] { RunGuarded([this, id] { PrintByForm(id); }); });
    }
}

void TFormScsReportDlg::FormShow()
{
    TFormBaseCxGridDlg::FormShow();
    const int mode = GetEditMode();
    if ((mode == TParamsEdit::mdEdit || mode == TParamsEdit::mdView) && cxGrid()->isEnabled())
        cxGrid()->view()->setFocus();
    // Tag 1 marks an action as switched off for good: updateLineActions skips it. Without the tag
    // the next refresh would enable aEdit again as soon as there are rows.
    if (mode == TParamsEdit::mdView)
        for (QAction *a :
            {pmInsertKassir, N1, btChangeReestr, btChangeProcess, Action(QStringLiteral("aInsert")),
                Action(QStringLiteral("aEdit")), Action(QStringLiteral("aDelete"))}) {
            a->setProperty("Tag", 1);
            a->setEnabled(false);
        }
    // m_listSet is the tab bar of this dialog, while ListSet() hidden below is the one that comes
    // with the base class.
    m_listSet->show();
    // the lines have no sheets and no vertical grid of their own
    ListSet()->hide();
    if (VGrid())
        VGrid()->hide();
    SetMultiSelect(true);
    ToolButtonsPanel()->hide();
    setWindowState(windowState() | Qt::WindowMaximized);
}

// A double click opens the line for editing, or for viewing when the report itself is only viewed.
// On an empty list it does nothing.
void TFormScsReportDlg::DBGridDblClick()
{
    if (LineCount() == 0)
        return;
    RunLineOperation(GetEditMode() == TParamsEdit::mdView ? FlowOp::View : FlowOp::Edit);
}

void TFormScsReportDlg::UpdateActions(TPDListDataset *)
{
    updateLineActions();
}

// Sets which line commands are available. An empty editable report allows only inserting; with
// rows all commands are on. In view mode with rows only the form and the log stay available,
// because aEdit carries the tag set in FormShow.
void TFormScsReportDlg::updateLineActions()
{
    const bool rows = LineCount() > 0;
    const bool readOnly = GetEditMode() == TParamsEdit::mdView;
    const auto set = [this](QAction *a, bool on) {
        if (a && a->property("Tag").toInt() == 0)
            a->setEnabled(on);
    };
    set(Action(QStringLiteral("aInsert")), !readOnly);
    set(Action(QStringLiteral("aCopy")), !readOnly && rows);
    set(Action(QStringLiteral("aEdit")), rows);
    set(Action(QStringLiteral("aForm")), rows);
    set(Action(QStringLiteral("aDelete")), !readOnly && rows);
    for (QAction *a : {btChangeReestr, btLog, btChangeProcess, N1})
        set(a, rows && (!readOnly || a == btLog));
}

// Checks the head and reports all problems in one message instead of stopping at the first. It
// runs before OK and also before each command that stores the head, such as adding a line.
bool TFormScsReportDlg::Validate()
{
    TpdScsReport *report = Report();
    if (!report)
        return false;
    commitPendingEdits();
    // Text still in the editors has to reach the report first, since all checks below read the
    // report and not the editors.
    TPDListDataset *head = DatasetHead();
    if (head->Active()
        && (head->State() == TPDListDataset::dsEdit || head->State() == TPDListDataset::dsInsert))
        head->Post();
    QString text;
    if (!IsKassirReport() && report->KodAvia().trimmed().isEmpty())
        text += QString::fromUtf8(NoKodAviaText);
    // The dates are compared as numbers, and an empty date fails the test for being above 0. A
    // report of a single day is valid: begin 45000 with end 45000 passes, end 44999 does not.
    const double begin = report->DatBegin().value, end = report->DatEnd().value;
    if (!(begin > 0 && end > 0 && end >= begin && ScsIdOrZero(report->OrgID()).toInt() != 0))
        text += QStringLiteral("\r\n") + QString::fromUtf8(BadHeadText) + QStringLiteral("\r\n");
    // Only an end before the closing date is refused; an end on the closing date itself passes.
    if (end < GetDateClose(GetSession()).value)
        text += QString::fromUtf8(BeforeCloseText);
    // Must come before the exception: posting has ended the edit state, and after a refusal the
    // user has to be able to correct the head.
    reopenHead();
    if (!text.isEmpty())
        throw EFWError(text);
    return TFormBaseCxGridDlg::Validate();
}

// Completes the report before the base applies it: the count of blanks is brought up to date if
// anything changed, then the checks bound to saving run. An unmodified report keeps its stored
// count.
bool TFormScsReportDlg::ApplyChanges()
{
    TpdScsReport *report = Report();
    if (!report)
        return false;
    commitPendingEdits();
    if (report->GetModified())
        report->SetKolBso(CountReportBlanks());
    report->RunCheckProcs(FlowCheckKind::Save);
    return TFormBaseCxGridDlg::ApplyChanges();
}

bool TFormScsReportDlg::FormCloseQuery(int &result)
{
    const bool cancelling = result != mrOk;
    // The base decides first. If it refuses to close, nothing is stored here.
    if (!TFormBaseCxGridDlg::FormCloseQuery(result))
        return false;
    // the lines were committed while the dialog was open: the count of blanks follows them
    if (cancelling && GetEditMode() != TParamsEdit::mdView) {
        TpdScsReport *report = Report();
        TParamsEdit *edit = EditParams();
        TpdScsReport *stored = edit ? qobject_cast<TpdScsReport *>(edit->PDObject) : nullptr;
        if (report && report->HasID()) {
            // The count goes into a freshly loaded report and not into the working copy, so the
            // head edits the user has just cancelled are not saved with it.
            TpdScsReport fresh(GetSession());
            fresh.Load(report->GetID());
            fresh.SetKolBso(CountReportBlanks());
            fresh.Save();
            GetSession()->Commit();
            // The caller's object is read again, so it shows the new count and not the one from
            // before the dialog.
            if (stored)
                stored->Load(report->GetID());
        }
    }
    return true;
}

void TFormScsReportDlg::Localize()
{
    TFormBaseCxGridDlg::Localize();
    // 1033 is the Windows locale id of US English. For any other locale the texts set in the
    // constructor stay.
    if (CurrentLocale() != 1033)
        return;
    // the localiser's text of each resource name, else its built-in English text
    const auto text = [](const char *name, const char *builtIn) {
        const QString translated
            = Localizer().Active ? Localizer().Translation(QLatin1String(name)) : QString();
        // Only a null string falls back to the built-in text; a translation that exists but is
        // empty is used as it is.
        return translated.isNull() ? QString::fromUtf8(builtIn) : translated;
    };
    gbKodAvia->setTitle(text("sScsReportDlgAirline", "Airline"));
    gbAgent->setTitle(text("sScsReportDlgAgent", "Agent"));
    edOrg->setToolTip(text("sScsReportDlgOrgHint", "Enter template for quick search"));
    gbContract->setTitle(text("sScsReportDlgContract", "Contract"));
    gbParams->setTitle(text("sScsReportDlgParams", "Report's params"));
    edNum->EditLabel()->setText(text("sScsReportDlgNum", "n."));
    edFlowProcessIn->EditLabel()->setText(text("sScsReportDlgType", "Type"));
    edDaBeg->EditLabel()->setText(text("sScsReportDlgFrom", "From"));
    edDatEnd->EditLabel()->setText(text("sScsReportDlgTo", "To"));
    btReports->setText(text("sScsReportDlgReports", "Reports"));
    btBsp->setText(text("sScsReportDlgBsp", "Save as BSP"));
    pmInsertKassir->setText(text("sScsReportDlgAddKassir", "Add manager's report"));
    N1->setText(text("sScsReportDlgDeleteKassir", "Delete manager's report"));
    pmLoadAll->setText(text("sScsReportDlgLoadAll", "Load all in report"));
    pmUnloadAll->setText(text("sScsReportDlgUnloadAll", "Unload all from report"));
    btChangeReestr->setText(text("sScsReportDlgChangeReestr", "Change register"));
    btChangeProcess->setText(text("sScsReportDlgChangeProcess", "Change process"));
}

// --- bulk commands ----------------------------------------------------------------------------

void TFormScsReportDlg::afterBulkChange(bool markChanged)
{
    // Common end of the bulk commands. Their statements change the sales in the database directly,
    // so the line objects already loaded in the report are freed and the list is queried again.
    // The commit comes last and covers all statements of the command.
    TpdScsReport *report = Report();
    if (markChanged)
        report->SetModified(true);
    report->FreeLines();
    RefreshExecute();
    GetSession()->Commit();
    hideCancelWithLines();
}

// Takes the sales into the report with a single statement. The head is applied and checked first,
// because its airline code, period and subdivision are the parameters that select the sales.
void TFormScsReportDlg::pmLoadAllClick()
{
    if (!ApplyChanges() || !Validate())
        return;
    TpdScsReport *report = Report();
    const QVariantList values {report->KodAvia(), QVariant::fromValue(report->GetID()),
        ScsReportDay(report->DatBegin()), ScsReportDay(report->DatEnd()),
        ScsIdValue(report->PdrID())};
    const QVariantList names {QStringLiteral("KodAvia"), QStringLiteral("ID"),
        QStringLiteral("DatBegin"), QStringLiteral("DatEnd"), QStringLiteral("PdrID")};
    OpenSQLFile(GetSession(), &TpdSale::staticMetaObject, nullptr, values, names,
        QStringLiteral("LoadAllToScsReport"));
    afterBulkChange(true);
}

// Needs no check of the head: the airline code and the id of the report are all the statement
// gets, whatever the period says.
void TFormScsReportDlg::pmUnloadAllClick()
{
    TpdScsReport *report = Report();
    if (!report)
        return;
    OpenSQLFile(GetSession(), &TpdSale::staticMetaObject, nullptr,
        QVariantList {report->KodAvia(), QVariant::fromValue(report->GetID())},
        QVariantList {QStringLiteral("KodAvia"), QStringLiteral("ID")},
        QStringLiteral("UnLoadAllToScsReport"));
    afterBulkChange(true);
}

// Lets the user pick one or more cashier reports and adds the sales of each. The chooser receives
// the period, the subdivision and the airline code of this report, so these have to be valid
// before it opens.
void TFormScsReportDlg::pmInsertKassirClick()
{
    if (!ApplyChanges() || !Validate())
        return;
    TpdScsReport *report = Report();
    TNsiChoice choice;
    choice.KeyFields = QStringLiteral("ID");
    choice.NodeNum = KassirReportBook;
    choice.MultiChoice = true;
    choice.ListParam = QVariantList {ScsReportDay(report->DatBegin()),
        ScsReportDay(report->DatEnd()), ScsIdValue(report->PdrID()), report->KodAvia()};
    choice.DefaultField = QStringLiteral("DatBegin;DatEnd;PdrID;KodAvia");
    choice.DefaultValue = choice.ListParam;
    QVariant chosen;
    if (!SelectFromNsi(choice, chosen))
        return;
    // A single answer is wrapped so that one loop serves both cases: 5 becomes (5), and a list
    // stays as it is.
    const QVariantList ids
        = chosen.typeId() == QMetaType::QVariantList ? chosen.toList() : QVariantList {chosen};
    for (const QVariant &id : ids) {
        // An entry may itself be a list of key values, of which the first is the id. Entries
        // without an id are skipped, the others still go in.
        const TObjectID kassir = VariantToObjectID(firstOf(id));
        if (kassir.isNull())
            continue;
        OpenSQLFile(GetSession(), &TpdSale::staticMetaObject, nullptr,
            QVariantList {report->KodAvia(), IDToStr(kassir), QVariant::fromValue(report->GetID())},
            QVariantList {
                QStringLiteral("KodAvia"), QStringLiteral("Report"), QStringLiteral("ID")},
            QStringLiteral("InsertToScsReport"));
    }
    afterBulkChange(true);
}

// Takes the whole cashier report of the current line out of this report, so the other lines of
// that cashier report leave together with the one selected.
void TFormScsReportDlg::N1Click()
{
    const TObjectID saleId = CurrentLineID();
    if (saleId.isNull())
        return;
    TDMSession *session = GetSession();
    TpdSale sale(session);
    sale.Load(saleId);
    const TObjectID kassirId = sale.ReportKassirID();
    // A sale entered directly into the report has no cashier report, stored as null or as 0. There
    // is nothing to take out then.
    if (kassirId.isNull() || kassirId.toInt() == 0)
        throw EFWError(QString::fromUtf8(NotInKassirText));
    if (!askQuestion(this, QString::fromUtf8(DeleteKassirText), false))
        return;
    TpdScsReport *report = Report();
    report->SetModified(true);
    TpdScsReportKassir kassir(session);
    // The cashier report itself stays stored. It is marked as being in no report, and the
    // statement below then gets both ids to release its sales.
    kassir.Load(kassirId);
    kassir.SetInReport(0);
    kassir.Save();
    OpenSQLFile(session, &TpdSale::staticMetaObject, nullptr,
        QVariantList {QVariant::fromValue(report->GetID()), QVariant::fromValue(kassirId)},
        QVariantList {QStringLiteral("aReportID"), QStringLiteral("aReportKassirID")},
        QStringLiteral("SetNullReportBuch"));
    // The same closing steps as in afterBulkChange, written out here because the report was marked
    // as modified earlier and Cancel is not touched.
    report->FreeLines();
    RefreshExecute();
    session->Commit();
}

// Moves the selected sales to another register. The currency is checked for all of them before the
// first change, so a refusal leaves every sale as it was.
void TFormScsReportDlg::btChangeReestrClick()
{
    if (LineCount() == 0)
        return;
    TObjectID reestrId;
    if (TFormScsDlgReestrComb::SelectReestr(reestrId, this) != 1 || reestrId.isNull())
        return;
    TDMSession *session = GetSession();
    TpdScsReestr reestr(session);
    reestr.Load(reestrId);
    QStringList ids;
    // Without a selection the current row counts as selected.
    QList<int> rows = cxGrid()->selectedSourceRows();
    if (rows.isEmpty() && cxGrid()->currentSourceRow() >= 0)
        rows << cxGrid()->currentSourceRow();
    for (int row : rows)
        ids << IDToStr(VariantToObjectID(m_lines->Value(row, QStringLiteral("ID"))));
    if (ids.isEmpty())
        return;
    // the ids reach the template's checked filter as a parameter, never as SQL of their own
    const QString filter = QStringLiteral(" scs_sale_id in (") + ids.join(QStringLiteral(", "))
        + QStringLiteral(")");
    // Remembered before the refresh, so that the same line can be made current afterwards. For
    // selected sales 12 and 15 the filter built above reads " scs_sale_id in (12, 15)".
    const TObjectID current = CurrentLineID();
    const TObjectID currency = reestr.CurrencyID();
    // A register without a currency accepts any sale, so the check is left out for it.
    if (!currency.isNull() && currency.toInt() != 0) {
        std::unique_ptr<TSDQuery> check(newQuery(session));
        OpenSQLFile(session, &TpdSale::staticMetaObject, check.get(),
            QVariantList {QVariant::fromValue(currency), filter},
            QVariantList {QStringLiteral("CurID"), QStringLiteral("FilterID")},
            QStringLiteral("UpdateReestrID_check"));
        // The statement selects the sales that do not fit, so a single returned row is enough to
        // refuse the whole change.
        const bool mismatch = check->Active() && !check->Eof();
        check->Close();
        if (mismatch)
            throw EFWError(QString::fromUtf8(CurrencyMismatchText));
    }
    OpenSQLFile(session, &TpdSale::staticMetaObject, nullptr,
        QVariantList {QVariant::fromValue(reestrId), filter},
        QVariantList {QStringLiteral("ReestrID"), QStringLiteral("FilterID")},
        QStringLiteral("UpdateReestrID"));
    RefreshExecute();
    session->Commit();
    LocateLine(current);
}

// Changes the process of the current line only, even when several rows are selected. The present
// process is passed in first, so the chooser can start from it; cancelling changes nothing.
void TFormScsReportDlg::btChangeProcessClick()
{
    if (LineCount() == 0)
        return;
    const int row = cxGrid()->currentSourceRow();
    QVariant value = QVariant::fromValue(
        VariantToObjectID(m_lines->Value(row, QStringLiteral("FLOW_PROCESS_IN_ID"))));
    if (!SelectFromNsi(QStringLiteral("ID"), value, ProcessBook, QString(), QString(), nullptr,
            false, QString(), false, false, QString::number(SalesTreeNum)))
        return;
    // The id is taken before the refresh and then used both to load the sale and to find its line
    // again.
    const TObjectID saleId = CurrentLineID();
    TDMSession *session = GetSession();
    TpdSale sale(session);
    sale.Load(saleId);
    sale.SetFlowProcessInID(VariantToObjectID(firstOf(value)));
    sale.Save();
    RefreshExecute();
    LocateLine(saleId);
    Report()->SetModified(true);
    session->Commit();
}

// Opens the change log of the current sale for reading. A log exists only if the process of the
// sale has logging switched on, so a sale without a process is refused as well.
void TFormScsReportDlg::btLogClick()
{
    if (LineCount() == 0)
        return;
    TDMSession *session = GetSession();
    TpdSale sale(session);
    sale.Load(CurrentLineID());
    TpdProcessIn *process = sale.FlowProcessInID().isNull() ? nullptr : sale.FlowProcessIn();
    if (!process || process->IsLoged() != 1)
        throw EFWError(QString::fromUtf8(NoLogText));
    TNsiChoice choice;
    // A log entry is found by the pair of record id and table name, because ids alone may repeat
    // between tables. The values below must keep this order, and the table name is compared in
    // upper case.
    choice.KeyFields = QStringLiteral("ID;TableName");
    choice.NodeNum = ChangeLogBook;
    choice.ReadOnly = true;
    choice.DefaultField = QStringLiteral("ID;TableName");
    choice.DefaultValue = QVariantList {QVariant::fromValue(sale.GetID()),
        DMTableName(GetDMObject(session, &TpdSale::staticMetaObject, false)).toUpper()};
    choice.ListParam = choice.DefaultValue;
    QVariant chosen;
    SelectFromNsi(choice, chosen);
}

// --- lines ------------------------------------------------------------------------------------

bool TFormScsReportDlg::SaveHeadBeforeLine()
{
    // Stores the head before a line is added, so that the line refers to a report that exists in
    // the database with its present values. False means that the line must not be added.
    if (!Validate())
        return false;
    TpdScsReport *report = Report();
    // Nothing has changed since the last save, so there is nothing to store.
    if (!report->GetModified())
        return true;
    if (!ApplyChanges())
        return false;
    // After ApplyChanges the caller's object holds the edited values, so that object is saved. The
    // working copy is saved only when there is no such object.
    if (TParamsEdit *edit = EditParams(); edit && edit->PDObject)
        edit->PDObject->Save();
    else
        report->Save();
    // The head is committed on its own. If the user then cancels the blank, AddReportLine rolls
    // back the sale without losing the head.
    GetSession()->Commit();
    if (GetEditMode() != TParamsEdit::mdView)
        reopenHead();
    return true;
}

// Called after lines were added or deleted. It sets the count on the working copy only; storing it
// is left to a later save.
void TFormScsReportDlg::RecountAndLockHead()
{
    TpdScsReport *report = Report();
    if (!report)
        return;
    report->SetKolBso(CountReportBlanks());
    SetHeadReadOnly(LineCount() > 0 || GetEditMode() == TParamsEdit::mdView);
}

// Adds one sale to the report: the head is stored, a sale is prepared and saved, and the dialog
// for the blank number decides whether it stays. A type code above 0, as passed by the side bar,
// presets the operation and is ignored for a copy.
void TFormScsReportDlg::AddReportLine(int mode, int typeOperationCode)
{
    TDMSession *session = GetSession();
    TpdScsReport *report = Report();
    if (!report)
        return;
    // the source line: the current row when the list has rows
    std::unique_ptr<TpdSale> source;
    if (LineCount() > 0 && !CurrentLineID().isNull()) {
        source = std::make_unique<TpdSale>(session);
        source->Load(CurrentLineID());
    }
    if (mode != lmInsert && mode != lmCopy)
        throw EFWError(QStringLiteral("This operations is call for insert or copy"));
    // A copy needs a source line. Asked for on an empty list, it continues as a plain insert.
    const bool copy = mode == lmCopy && source;
    // a joined blank is never the source of a copy: refused before anything (head or sale) is
    // stored
    if (copy && source->OperationCode() == TpdScsTypeOperation::CodeSubSale)
        throw EFWError(QString::fromUtf8(CopyJoinedText));
    // Read before the head is stored, because saving may clear the flag. It is put back at the
    // end, so the report still counts as changed on closing.
    const bool wasModified = report->GetModified();
    if (!SaveHeadBeforeLine())
        return;
    auto sale = std::make_unique<TpdSale>(session);
    sale->SetModified(true);
    bool changed = false;
    TObjectID newId;
    try {
        if (source) {
            if (copy) {
                // The new sale is saved first so that it has an id, then its payments and taxes
                // are emptied, so that CopyDocument does not add to rows already there.
                sale->Save();
                sale->GetPayList()->DeleteAll();
                sale->GetTaxList()->DeleteAll();
                sale->CopyDocument(source.get());
            } else {
                // A plain insert also starts from the current line, which saves typing for similar
                // sales. The link to the main sale is cleared, as the new sale is independent of
                // that line.
                sale->Assign(source.get());
                sale->SetMainParentID(TObjectID());
            }
            // Status and process belong to the source sale; the new one has to start without them.
            sale->SetProcessStatusID(TObjectID());
            sale->SetFlowProcessInID(TObjectID());
        }
        // The sale belongs to whoever enters it, so person and subdivision of the source are
        // replaced. Without a current person they stay as taken over.
        if (TpdMol *mol = GetCurrentMol(session); mol && mol->HasID()) {
            sale->SetMolID(mol->GetID());
            sale->SetPdrID(mol->GetPdrID());
        }
        if (!copy && typeOperationCode > 0) {
            std::unique_ptr<TpdScsTypeOperation> type(
                TpdScsTypeOperation::CreateByCode(session, typeOperationCode));
            if (type && type->HasID())
                sale->SetTypeOperationID(type->GetID());
        }
        // the sale enters the report and takes its organisation before the dialog, so that the
        // blank check finds them (the dialog sets them again from its parameters)
        sale->SetOrgID(report->OrgID());
        sale->SetReportID(report->GetID());
        sale->Save();
        TFillNumParams params;
        params.Session = session;
        params.PDObject = sale.get();
        params.Mode = mode;
        params.KodAvia = report->KodAvia();
        params.TreeNum = SalesTreeNum;
        params.OrgID = report->OrgID();
        params.ReportID = report->GetID();
        params.RelatedSaleID = copy ? source->GetID() : TObjectID();
        params.Kind = copy ? 3 : 0;
        params.IsKassir = IsKassirReport() ? 1 : 0;
        params.SaleDate = IsKassirReport() ? report->DatBegin() : GetDateWork(session);
        // With a source line its date and e-ticket sign win over the default date chosen above.
        if (source) {
            params.SaleDate = source->Dat();
            params.ETicket = source->ETicket();
        }
        // Any result other than 1 means that no blank was entered. Only after a 1 is the sale
        // committed and its id kept for LocateLine.
        if (GetFillNumDialogClass()(params, this) == 1) {
            sale->SetMainParentID(TObjectID());
            sale->Save();
            session->Commit();
            newId = sale->GetID();
            changed = true;
        } else {
            // the blank was not entered: the sale made for it goes
            sale->Delete();
            // Together with the deletion this undoes all that was written for this sale since the
            // commit of the head.
            session->Rollback();
        }
    } catch (...) {
        // The exception is passed on after the rollback, so the caller can still report it while
        // no half-made sale remains.
        session->Rollback();
        throw;
    }
    RefreshExecute();
    LocateLine(newId);
    hideCancelWithLines();
    RecountAndLockHead();
    // Loading replaces all values of the report with the stored ones, so the count just calculated
    // is carried across the load by hand, and so is the modified flag.
    const int kolBso = report->KolBso();
    report->Load(report->GetID());
    report->SetKolBso(kolBso);
    report->SetModified(wasModified || changed);
    reopenHead();
}

// Opens the current line through the document operation that GetOperationsClass supplies. Any mode
// other than view is turned into view when the dialog is read-only, so a caller cannot edit by
// mistake.
void TFormScsReportDlg::RunLineOperation(int mode)
{
    if (LineCount() == 0)
        return;
    const int opMode = mode == FlowOp::View || IsReadOnly() || GetEditMode() == TParamsEdit::mdView
        ? FlowOp::View
        : FlowOp::Edit;
    TDMSession *session = GetSession();
    TpdScsReport *report = Report();
    const TObjectID saleId = CurrentLineID();
    std::unique_ptr<TProcOperationsDoc> ops = GetOperationsClass();
    ops->Session = session;
    ops->Operation = opMode;
    ops->TreeNode = TreeNode();
    ops->Master = report;
    auto *sale = new TpdSale(session);
    sale->Load(saleId);
    ops->SetDoc(sale);
    ops->DocID = saleId;
    // the operation answers true even when its dialog was cancelled
    const bool done = ops->Execute() && !ops->Cancelled;
    // Only a completed edit marks the report as changed; viewing or cancelling does not.
    if (done && opMode == FlowOp::Edit)
        report->SetModified(true);
    // The operation had the report as its master, so the stored values are read again. The flag is
    // kept over the load, otherwise earlier changes of the head would count as saved.
    const bool modified = report->GetModified();
    report->Load(report->GetID());
    report->SetModified(modified);
    reopenHead();
    RefreshExecute();
    LocateLine(saleId);
}

// Deletes the current line after a question whose default answer is No. The rights are checked
// here as well as in updateLineActions, so a shortcut or a direct call cannot get past them.
void TFormScsReportDlg::DeleteLineExecute()
{
    if (IsReadOnly() || GetEditMode() == TParamsEdit::mdView || LineCount() == 0)
        return;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Вопрос"),
        QStringLiteral("Удалить запис(и)ь?"), QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
        return;
    TDMSession *session = GetSession();
    TpdSale sale(session);
    sale.Load(CurrentLineID());
    // Deleting and committing form one unit: on an exception everything not yet committed is
    // rolled back and the list is not refreshed.
    try {
        DeleteReportLine(&sale);
        session->Commit();
    } catch (...) {
        session->Rollback();
        throw;
    }
    RefreshExecute();
    hideCancelWithLines();
    RecountAndLockHead();
}

// --- head editing -----------------------------------------------------------------------------

void TFormScsReportDlg::edKodAviaButtonClick()
{
    QVariant id;
    if (!SelectFromNsi(QStringLiteral("ID"), id, OrgBook, QStringLiteral("Авиакомпании")))
        return;
    // The report keeps the airline's digital code and not its id, so the chosen organisation is
    // loaded to read its KODDIGITAL parameter.
    TpdOrg org(GetSession());
    org.Load(VariantToObjectID(firstOf(id)));
    setHeadField(QStringLiteral("KodAvia"), org.GetParamValue(QStringLiteral("KODDIGITAL")));
}

// The focus goes back to the field before the exception, so the user stays there until the code is
// one that can be found.
void TFormScsReportDlg::edKodAviaExit()
{
    TpdScsReport *report = Report();
    if (report && TpdScsReport::KodAviaNotFound(report)) {
        edKodAvia->setFocus();
        throw EFWError(QString::fromUtf8(KodAviaUnknownText));
    }
}

// The contract condition is rebuilt explicitly, because setHeadField may write to the report
// directly, in which case the dataset's change signal cannot be relied on.
void TFormScsReportDlg::edOrgButtonClick()
{
    TpdScsReport *report = Report();
    QVariant id = QVariant::fromValue(report->OrgID());
    if (!SelectFromNsi(QStringLiteral("ID"), id, OrgBook))
        return;
    setHeadField(QStringLiteral("OrgID"), QVariant::fromValue(VariantToObjectID(firstOf(id))));
    applyOrgToContract();
}

// Looks up the organisation by the typed text. An empty text, or the name already set, changes
// nothing, so clearing the field does not remove the organisation.
void TFormScsReportDlg::edOrgExit()
{
    TpdScsReport *report = Report();
    if (!report || GetEditMode() == TParamsEdit::mdView || HeadReadOnly())
        return;
    const QString typed = edOrg->text().trimmed();
    if (typed.isEmpty() || typed == report->OrgName())
        return;
    const TObjectID found
        = FindNsiID(OrgBook, -100, typed, false, typed, QVariant(), report->OrgID());
    // The id is set on the report past the dataset. That is why the modified flag, the contract
    // condition and the head have to be brought up to date by hand afterwards.
    report->SetOrgID(found);
    report->SetModified(true);
    applyOrgToContract();
    reopenHead();
}

void TFormScsReportDlg::edpPdrNameButtonClick()
{
    TpdScsReport *report = Report();
    QVariant id = QVariant::fromValue(report->PdrID());
    if (!SelectFromNsi(QStringLiteral("ID"), id, PdrBook))
        return;
    setHeadField(QStringLiteral("PdrID"), QVariant::fromValue(VariantToObjectID(firstOf(id))));
}

void TFormScsReportDlg::edFlowProcessInButtonClick()
{
    TpdScsReport *report = Report();
    TpdProcessIn *process = report->FlowProcessInID().isNull() ? nullptr : report->FlowProcessIn();
    // The chooser is narrowed by the class name of the report and by the form of its present
    // process; the form is empty while no process is set.
    const QVariantList param {
        QLatin1String(report->metaObject()->className()), process ? process->Form() : QString()};
    QVariant value = QVariant::fromValue(report->FlowProcessInID());
    if (!SelectFromNsi(QStringLiteral("ID"), value, ProcessBook, QString(), QString(), nullptr,
            false, QString(), false, false, param, ProcessListTypeSameClass))
        return;
    setHeadField(
        QStringLiteral("FlowProcessInID"), QVariant::fromValue(VariantToObjectID(firstOf(value))));
}

// Offers only the contracts admitted by m_contractCondition, so that condition must already match
// the organisation of the report.
void TFormScsReportDlg::edContractButtonClick()
{
    TpdScsReport *report = Report();
    QVariant value = QVariant::fromValue(report->ContractID());
    if (!SelectFromNsi(QStringLiteral("ID"), value, ContractBook, QString(), m_contractCondition))
        return;
    setHeadField(
        QStringLiteral("ContractID"), QVariant::fromValue(VariantToObjectID(firstOf(value))));
}

// --- the hidden buttons and the print ---------------------------------------------------------

void TFormScsReportDlg::btBspClick()
{
    TpdScsReport *report = Report();
    // The export needs the head as typed and the current count of blanks, hence ApplyChanges. The
    // flag is put back afterwards, so exporting alone neither marks the report as changed nor
    // hides a change still to be saved.
    const bool modified = report->GetModified();
    ApplyChanges();
    report->SetModified(modified);
    TFormBspExport form(this);
    form.Report = report;
    form.IsAsia = false;
    form.exec();
    reopenHead();
}

// Prints without naming a form; the buttons of the side bar pass the id of theirs.
void TFormScsReportDlg::btReportsClick()
{
    PrintByForm(TObjectID());
}

void TFormScsReportDlg::PrintByForm(TObjectID procOutId)
{
    TpdScsReport *report = Report();
    if (!report)
        return;
    // The checks bound to printing run first, ahead of any output.
    report->RunCheckProcs(FlowCheckKind::Print);
    PrintFlowDoc(report, false, false, QVariant(), procOutId, 0);
}

void RegisterScsReportDlgForms()
{
    // Looking the class up first makes a repeated call harmless: the dialog is registered once.
    if (!FindFlowDlgForm(QLatin1String(TFormScsReportDlg::staticMetaObject.className()), true))
        RegisterFlowDlgForm(&TFormScsReportDlg::staticMetaObject,
            QStringLiteral("Отчет по продаже для авиакомпаний"));
}

void UnregisterScsReportDlgForms()
{
    UnregisterFlowDlgForm(&TFormScsReportDlg::staticMetaObject);
}
