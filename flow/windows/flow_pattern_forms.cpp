// The list windows of the workflow definitions.
#include "flow_pattern_forms.h"

#include <flow/workflow/flow_pattern.h>

#include <forms/brx_db_grid.h>
#include <forms/form_base_mdi.h>
#include <forms/nsi_select.h>

#include <core/model/fw_registry.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>

namespace {

const QStringList PatternObjectPaths {QStringLiteral("FlowObject.Name"),
    QStringLiteral("FlowObject.ObjectType.Name"), QStringLiteral("FlowObject.FlowPdClassIn"),
    QStringLiteral("FlowObject.FlowPdClassOut"), QStringLiteral("FlowObject.Owner"),
    QStringLiteral("FlowObject.ChangeTime")};

} // namespace

TFormFlowPatternObject::TFormFlowPatternObject(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Объекты бизнес процедур"));
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(
        QStringLiteral("FlowObject.Name"), QStringLiteral("Название"), GridColumnKind::Text, 200);
    grid->addColumn(QStringLiteral("FlowObject.ObjectType.Name"), QStringLiteral("Тип"),
        GridColumnKind::Text, 140);
    grid->addColumn(QStringLiteral("FlowObject.FlowPdClassIn"), QStringLiteral("ПД вх."),
        GridColumnKind::Text, 120);
    grid->addColumn(QStringLiteral("FlowObject.FlowPdClassOut"), QStringLiteral("ПД исх."),
        GridColumnKind::Text, 120);
    grid->addColumn(QStringLiteral("FlowObject.Owner"), QStringLiteral("Пользователь"),
        GridColumnKind::Text, 100);
    grid->addColumn(QStringLiteral("FlowObject.ChangeTime"), QStringLiteral("Время изменения"),
        GridColumnKind::DateTime, 130);
    grid->setColumnVisible(
        grid->addColumn(QStringLiteral("ID"), QStringLiteral("Идентификатор")), false);
}

void TFormFlowPatternObject::CreateListByType()
{
    if (ListType != ChooseListType) {
        TFormBaseEQGrid::CreateListByType();
        return;
    }
    const QVariant param = GetListParam();
    if (param.metaType().id() == QMetaType::QString) {
        SetList(TpdFlowPatternObjectList::CreateByIds(GetSession(), param.toString()));
        return;
    }
    const QVariantList pair = param.toList();
    SetList(TpdFlowPatternObjectList::CreateChoose(
        GetSession(), VariantToObjectID(pair.value(0)), VariantToObjectID(pair.value(1))));
}

void TFormFlowPatternObject::LoadList()
{
    TFormBaseEQGrid::LoadList();
    Dataset()->ExtendDefaultFields(GetPDClass(), PatternObjectPaths);
}

void RegisterFlowPatternForms()
{
    if (!LookupFormClass(QStringLiteral("TFormFlowPatternObject")))
        RegisterFormClass(
            &TFormFlowPatternObject::staticMetaObject, QStringLiteral("Объекты бизнес процедур"));
    FlowWorkflowChooser() = [](int bookNum, const QString &keyField, int listType,
                                const QVariant &listParam, QVariant &value) {
        TNsiChoice choice;
        choice.KeyFields = keyField;
        choice.NodeNum = bookNum;
        choice.ListType = listType;
        choice.ListParam = listParam;
        return SelectFromNsi(choice, value);
    };
}
