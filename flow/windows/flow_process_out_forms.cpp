// The chooser of procedure rows of a business process.
#include "flow_process_out_forms.h"

#include "flow_task_forms.h"

#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/model/fw_pick_object.h>
#include <core/system/sys_common_rights.h>

#include <core/base/fw_ids.h>
#include <core/model/fw_list.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QFrame>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// The two values of the list parameter [process id, kind].
bool processOutListParam(const QVariant &param, TObjectID &processId, int &kind)
{
    // A value that cannot be turned into a list gives an empty one, so it ends in false with both
    // outputs untouched. Values after the second are ignored.
    const QVariantList values = param.toList();
    if (values.size() < 2)
        return false;
    const QVariant id = values.at(0);
    // The id may come as a TObjectID or in another form, which goes through its text into StrToID.
    processId = id.metaType() == QMetaType::fromType<TObjectID>() ? id.value<TObjectID>() : StrToID(id.toString());
    kind = values.at(1).toInt();
    return true;
}

} // namespace

TFormFlowProcessOut::TFormFlowProcessOut(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Процедуры"));
    setToolTip(QStringLiteral("Щелкните дважды по строке для отправки на печать выбранной формы"));
    TbrxDBGrid *grid = DBGrid();
    grid->setColumnVisible(grid->addColumn(QStringLiteral("ID"), QStringLiteral("ID")), false);
    grid->setColumnVisible(grid->addColumn(QStringLiteral("ProcExport"), QStringLiteral("Процедура")), false);
    const int name = grid->addColumn(QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 250);
    grid->sortBy(name, Qt::AscendingOrder);
    grid->setColumnVisible(grid->addColumn(QStringLiteral("TypeObject.Name"), QStringLiteral("Тип")), false);
    grid->setColumnVisible(grid->addColumn(QStringLiteral("FilePath"), QStringLiteral("Путь")), false);
    grid->addColumn(QStringLiteral("Disable"), QStringLiteral("Выключена"), GridColumnKind::Check, 70);
    // The delete action is rerouted: the row stays in the database and only its Disable flag is
    // set.
    SetActionHandler(QStringLiteral("aDelete"), [this] { DisableExecute(); });
}

bool TFormFlowProcessOut::MayAdminister() const
{
    return IsAdministrator() || IsTreeAdmin(TreeNode());
}

void TFormFlowProcessOut::GetFilterStr(QString &text)
{
    // For the parameter [P, 9] the text becomes "process_in_id = P and type_object = 9". Without
    // m_byProcess, or with fewer than two values in the parameter, the base class supplies the
    // condition.
    TObjectID processId;
    int kind = 0;
    if (!m_byProcess || !processOutListParam(GetListParam(), processId, kind)) {
        TFormBaseDBGrid::GetFilterStr(text);
        return;
    }
    // The rows of the process and kind, as the process's own lists hold them.
    text = QStringLiteral("process_in_id = ") + IDToStr(processId) + QStringLiteral(" and type_object = ")
           + QString::number(kind);
    // Rows written without a value in disable count as switched on, hence the test for null as
    // well as 0.
    if (!MayAdminister())
        text += QStringLiteral(" and (disable is null or disable = 0)");
}

void TFormFlowProcessOut::LoadList()
{
    // List type 1 is the filtered list of the class: its condition comes from GetFilterStr.
    if (ListType != 1) {
        TFormBaseDBGrid::LoadList();
        return;
    }
    // The base class loads as for type 0, and m_byProcess tells GetFilterStr to put in the process
    // and kind meanwhile.
    ListType = 0;
    m_byProcess = true;
    // The destructor puts type and flag back even when the base load throws; otherwise the next
    // load would no longer be recognised as type 1. The constant 1 is enough because this branch
    // is reached with no other type.
    struct Restore
    {
        TFormFlowProcessOut *form;
        ~Restore()
        {
            form->ListType = 1;
            form->m_byProcess = false;
        }
    } restore {this};
    TFormBaseDBGrid::LoadList();
}

void TFormFlowProcessOut::FormShow()
{
    TFormBaseDBGrid::FormShow();
    if (MayAdminister())
        return;
    // Users without the right can neither edit the list nor see the switch. With list type 1 their
    // rows are already limited to switched-on ones, so the column would tell them nothing.
    SetListReadOnly(true);
    const int column = DBGrid()->columnByField(QStringLiteral("Disable"));
    if (column >= 0)
        DBGrid()->removeColumn(column);
}

void TFormFlowProcessOut::DisableExecute()
{
    // No dataset, no current row or a row of another class ends here before the question is asked.
    auto *row = Dataset() ? qobject_cast<TpdProcessOut *>(Dataset()->GetCurrentObject()) : nullptr;
    if (!row || !AskYesNo(QStringLiteral("Выключить процедуру?"), TQuestionKind::Confirmation))
        return;
    row->SetDisable(1);
    row->Save();
    // The commit covers the whole session, so other changes pending in it are stored together with
    // the switched-off row.
    if (UseTransactions())
        GetSession()->Commit();
    Dataset()->ReloadCurrent();
    DBGrid()->update();
}

// --- export rows ---------------------------------------------------------------------------------

TFormFlowProcessInOutDlg::TFormFlowProcessInOutDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseGridDetailsDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Экспорт"));
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(QStringLiteral("ProcExport"), QStringLiteral("Процедура "), GridColumnKind::Button, 160);
    grid->addColumn(QStringLiteral("Address"), QStringLiteral("Адрес "), GridColumnKind::Button, 160);
    grid->addColumn(QStringLiteral("KodNextProcess"), QStringLiteral("Код следующей операции"), GridColumnKind::Text, 90);
    grid->addColumn(QStringLiteral("Name"), QStringLiteral("Примечание "), GridColumnKind::Text, 160);
    grid->addColumn(QStringLiteral("InExt"), QStringLiteral("Внутренний"), GridColumnKind::Check, 70);
    m_exportAll = new QPushButton(QStringLiteral("Экспорт всего"), ButtonPanel());
    if (ButtonPanel()->layout())
        ButtonPanel()->layout()->addWidget(m_exportAll);
    // Stays hidden until FormShow finds list type 1.
    m_exportAll->setVisible(false);
    connect(m_exportAll, &QPushButton::clicked, this, [this] { ExportAllExecute(); });
    // The column is looked up by field at each click, so the handler does not depend on the order
    // in which the columns were added.
    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int, int) {
        if (column == DBGrid()->columnByField(QStringLiteral("ProcExport")))
            RunGuarded([this] { ChooseProcExport(); });
        else if (column == DBGrid()->columnByField(QStringLiteral("Address")))
            RunGuarded([this] { ChooseAddress(); });
    });
    if (TPDListDataset *rows = Dataset()) {
        connect(rows, &TPDListDataset::beforePost, this, [this] { checkRowBeforePost(); });
        // GetFilterStr selects by process and kind, so a new row must carry both from the start or
        // it would be missing at the next load.
        connect(rows, &TPDListDataset::newRecord, this, [this] {
            if (auto *row = qobject_cast<TpdProcessOut *>(Dataset()->GetCurrentObject())) {
                row->SetProcessInID(ProcessId());
                row->TypeObject()->SetValueIndex(TpdProcessOut::KindExport);
            }
        });
    }
}

TObjectID TFormFlowProcessInOutDlg::ProcessId() const
{
    // LoadList sets ListType to 0 while it runs, so m_byProcess has to keep the parameter in use
    // during the load. Without a usable parameter the id comes from the dialog's working copy, and
    // without that it is a default TObjectID.
    if (ListType == 1 || m_byProcess) {
        const QVariant param = GetListParam();
        if (param.isValid() && !param.toString().isEmpty())
            return param.metaType() == QMetaType::fromType<TObjectID>() ? param.value<TObjectID>()
                                                                        : StrToID(param.toString());
    }
    TPDObject *process = WorkingCopy();
    return process ? process->GetID() : TObjectID();
}

void TFormFlowProcessInOutDlg::GetFilterStr(QString &text)
{
    if (!m_byProcess) {
        TFormBaseGridDetailsDB::GetFilterStr(text);
        return;
    }
    // Every export row of the process, switched-off ones included.
    text = QStringLiteral("process_in_id = ") + IDToStr(ProcessId()) + QStringLiteral(" and type_object = ")
           + QString::number(TpdProcessOut::KindExport);
}

void TFormFlowProcessInOutDlg::LoadList()
{
    // Unlike the chooser of procedures, every list type loads through the process condition here,
    // so the type in force is remembered and put back, also when the load throws.
    const int type = ListType;
    ListType = 0;
    m_byProcess = true;
    struct Restore
    {
        TFormFlowProcessInOutDlg *form;
        int type;
        ~Restore()
        {
            form->ListType = type;
            form->m_byProcess = false;
        }
    } restore {this, type};
    TFormBaseGridDetailsDB::LoadList();
}

void TFormFlowProcessInOutDlg::FormShow()
{
    TFormBaseGridDetailsDB::FormShow();
    const bool chooser = ListType == 1;
    m_exportAll->setVisible(chooser);
    if (!chooser)
        return;
    // The chooser may return several export rows at once; ExportAllExecute relies on this when it
    // selects them all.
    SetMultiSelect(true);
    if (btnOk())
        btnOk()->setText(QStringLiteral("Экспорт"));
}

void TFormFlowProcessInOutDlg::ExportAllExecute()
{
    // The click takes the same path as the user pressing OK, so both ways of exporting end in the
    // same handling.
    DBGrid()->selectAll();
    if (btnOk())
        btnOk()->click();
}

void TFormFlowProcessInOutDlg::checkRowBeforePost()
{
    auto *row = qobject_cast<TpdProcessOut *>(Dataset()->GetCurrentObject());
    // An external row (InExt 0) needs an address, and blanks do not count as one; a row with
    // another InExt passes with an empty address. The exception leaves beforePost, so the row is
    // not posted.
    if (row && row->InExt() == 0 && row->Address().trimmed().isEmpty())
        throw EFWError(QStringLiteral("Не заполнен адрес у внешней процедуры экспорта."));
}

void TFormFlowProcessInOutDlg::ChooseProcExport()
{
    auto *row = Dataset() ? qobject_cast<TpdProcessOut *>(Dataset()->GetCurrentObject()) : nullptr;
    if (!row)
        return;
    if (!FindTreeNodeByNum(1003, QString())) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"),
                              QStringLiteral("Не могу найти справочник Процедуры и классы - 1003"), QMessageBox::Yes);
        return;
    }
    // The process is loaded just to learn its class, which narrows the choice, and is freed on
    // return.
    std::unique_ptr<TpdProcessIn> process(new TpdProcessIn(GetSession()));
    process->Load(ProcessId());
    // The value goes in as the present procedure and comes back as the chosen one; the row changes
    // only when the selection answers true.
    QVariant value = row->ProcExport();
    if (SelectFromNsi(QStringLiteral("Name"), value, 1003, QString(), QString(), nullptr, false, QString(), false, false,
                      QVariantList {7, process->PDSClass()}, 3))
        row->SetProcExport(value.toString());
}

void TFormFlowProcessInOutDlg::ChooseAddress()
{
    ChooseFlowBookIntoField(Dataset(), 1005, QStringLiteral("PDAddressID"));
}

bool TFormFlowProcessInOutDlg::ApplyChanges()
{
    TPDListDataset *rows = Dataset();
    if (rows && rows->Active()) {
        // Posting comes first, so that the row being edited is part of what SaveAll stores. If its
        // check throws, neither the list nor the dialog is saved.
        rows->Post();
        if (TPDList *list = rows->PDList())
            list->SaveAll();
    }
    return TFormBaseGridDetailsDB::ApplyChanges();
}

QString TFormFlowProcessInOutDlg::RevisionText()
{
    static const QRegularExpression revision(QStringLiteral("revision:"), QRegularExpression::CaseInsensitiveOption);
    QString text = FlowFormRevisionChain(&staticMetaObject);
    // For example "$Revision:1.0$" becomes "1.0".
    text.remove(revision);
    text.remove(QLatin1Char('$'));
    return text;
}

void RegisterFlowProcessOutForms()
{
    // Each class is looked up first, so a repeated call adds nothing and an earlier registration
    // under the name stays.
    if (!LookupFormClass(QStringLiteral("TFormFlowProcessInOutDlg")))
        RegisterFormClass(&TFormFlowProcessInOutDlg::staticMetaObject, QString());
    if (!LookupFormClass(QStringLiteral("TFormFlowProcessOut")))
        RegisterFormClass(&TFormFlowProcessOut::staticMetaObject, QStringLiteral("Процедуры"));
}
