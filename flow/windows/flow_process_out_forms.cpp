// The chooser of procedure rows of a business process.
#include "flow_process_out_forms.h"

#include <flow/flow_pd_process_out.h>

#include <forms/brx_db_grid.h>
#include <forms/form_base_mdi.h>

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>

namespace {

// The two values of the list parameter [process id, kind].
bool processOutListParam(const QVariant &param, TObjectID &processId, int &kind)
{
    const QVariantList values = param.toList();
    if (values.size() < 2)
        return false;
    const QVariant id = values.at(0);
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
    grid->addRowNumberColumn();
    grid->setColumnVisible(grid->addColumn(QStringLiteral("ID"), QStringLiteral("ID")), false);
    grid->setColumnVisible(grid->addColumn(QStringLiteral("ProcExport"), QStringLiteral("Процедура")), false);
    grid->addColumn(QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 250);
    grid->setColumnVisible(grid->addColumn(QStringLiteral("TypeObject.Name"), QStringLiteral("Тип")), false);
    grid->setColumnVisible(grid->addColumn(QStringLiteral("FilePath"), QStringLiteral("Путь")), false);
    grid->addColumn(QStringLiteral("Disable"), QStringLiteral("Выключена"), GridColumnKind::Check, 70);
    SetActionHandler(QStringLiteral("aDelete"), [this] { DisableExecute(); });
}

bool TFormFlowProcessOut::MayAdminister() const
{
    return IsAdministrator() || IsTreeAdmin(TreeNode());
}

void TFormFlowProcessOut::GetFilterStr(QString &text)
{
    TObjectID processId;
    int kind = 0;
    if (!m_byProcess || !processOutListParam(GetListParam(), processId, kind)) {
        TFormBaseDBGrid::GetFilterStr(text);
        return;
    }
    // The rows of the process and kind, as the process's own lists hold them.
    text = QStringLiteral("process_in_id = ") + IDToStr(processId) + QStringLiteral(" and type_object = ")
           + QString::number(kind);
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
    ListType = 0;
    m_byProcess = true;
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
    SetListReadOnly(true);
    const int column = DBGrid()->columnByField(QStringLiteral("Disable"));
    if (column >= 0)
        DBGrid()->removeColumn(column);
}

void TFormFlowProcessOut::DisableExecute()
{
    auto *row = Dataset() ? qobject_cast<TpdProcessOut *>(Dataset()->GetCurrentObject()) : nullptr;
    if (!row || !AskYesNo(QStringLiteral("Выключить процедуру?"), TQuestionKind::Confirmation))
        return;
    row->SetDisable(1);
    row->Save();
    if (UseTransactions())
        GetSession()->Commit();
    Dataset()->ReloadCurrent();
    DBGrid()->update();
}

void RegisterFlowProcessOutForms()
{
    if (!LookupFormClass(QStringLiteral("TFormFlowProcessOut")))
        RegisterFormClass(&TFormFlowProcessOut::staticMetaObject, QStringLiteral("Процедуры"));
}
