// The reference books of the blanks, the settings window and the airline filter frame.
#include "bso_nsi_forms.h"

#include "bso_books.h"

#include <blanks/bso_nsi.h>
#include <blanks/bso_settings.h>
#include <blanks/bso_type.h>

#include <flow/flow_pd_type.h>
#include <flow/windows/flow_task_forms.h>

#include <refbooks/sprstd_org.h>

#include <forms/controls/brx_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

using TSettingGetter = TObjectID (*)(TDMSession *);
using TSettingSetter = void (*)(TDMSession *, TObjectID);

// The getters, the setters, the captions and the edits are parallel tables: index i must mean the
// same setting in each. Index 2, for example, is GetBsoMoveOutFlowTypeID, SetBsoMoveOutFlowTypeID,
// the third caption and brxButtonEdit3. A missing entry would leave a null function pointer that
// LoadConstants calls.
const TSettingGetter SettingGetters[TFormBsoConst::SettingCount] = {
    GetBsoExtInFlowTypeID, GetBsoMoveInFlowTypeID, GetBsoMoveOutFlowTypeID, GetBsoWOffFlowTypeID,
    GetBsoOtherOutFlowTypeID};
// Same order as SettingGetters, or SaveConstants would write a value loaded from one setting into
// another.
const TSettingSetter SettingSetters[TFormBsoConst::SettingCount] = {
    SetBsoExtInFlowTypeID, SetBsoMoveInFlowTypeID, SetBsoMoveOutFlowTypeID, SetBsoWOffFlowTypeID,
    SetBsoOtherOutFlowTypeID};

} // namespace

// The settings window reads entries 0 to SettingCount - 1 with at(), so a new setting needs its
// caption here at the same index.
QStringList BsoSettingCaptions()
{
    return {QStringLiteral("Внешнее поступление БСО"), QStringLiteral("Поступление БСО от внутреннего перемещения"),
            QStringLiteral("Выбытие БСО на внутреннее перемещение"), QStringLiteral("Списание БСО"),
            QStringLiteral("Прочее выбытие БСО")};
}

// --- blank forms -----------------------------------------------------------------------------------

TFormBsoForm::TFormBsoForm(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Формы БСО"));
    TbrxDBGrid *grid = DBGrid();
    // addColumn returns the index of the new column, which is what setColumnReadOnly expects. The
    // rows are edited in place, so the code is locked and the name stays open.
    grid->setColumnReadOnly(grid->addColumn(QStringLiteral("ID"), QStringLiteral("Код"), GridColumnKind::Number, 60),
                            true);
    grid->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 260);
}

// --- blank types -----------------------------------------------------------------------------------

TFormBsoType::TFormBsoType(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGridNSI(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Типы БСО"));
    ListType = WhereListType;
    DataGrid *grid = cxGrid();
    grid->addColumn(QStringLiteral("Code"), QStringLiteral("Код"), GridColumnKind::Number, 60);
    grid->addColumn(QStringLiteral("CodeSim"), QStringLiteral("Код симв."), GridColumnKind::Text, 80);
    grid->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 200);
    // The index is kept so that the click handler can tell this button column from the form
    // column.
    const int airline = grid->addColumn(QStringLiteral("KodAvia"), QStringLiteral("А/К"), GridColumnKind::Button, 70);
    // Not typed by hand: the airline changes through ChooseAirline, which sets the code and the
    // organisation together.
    grid->setColumnReadOnly(grid->addColumn(QStringLiteral("OrgName"), QStringLiteral("Авиакомпания"),
                                            GridColumnKind::Text, 160),
                            true);
    grid->addColumn(QStringLiteral("CountCoupon"), QStringLiteral("Купонов"), GridColumnKind::Number, 60);
    const int form = grid->addColumn(QStringLiteral("BSOFormName"), QStringLiteral("Форма ввода"),
                                     GridColumnKind::Button, 160);
    // The column indexes are captured by value because the constructor's locals are gone by the
    // time a button is clicked. Clicks in other columns do nothing.
    connect(grid, &DataGrid::buttonClicked, this, [this, airline, form](int column, int, int) {
        if (column == airline)
            RunGuarded([this] { ChooseAirline(); });
        else if (column == form)
            RunGuarded([this] { ChooseForm(); });
    });
}

// Only ByOrgListType uses the list parameter; any other list type falls back to the filter.
void TFormBsoType::CreateListByType()
{
    if (ListType != ByOrgListType) {
        CreateListByFilter();
        return;
    }
    // Values and names are paired by position: the list parameter, turned into an object id, goes
    // in as OrgID.
    SetList(TPDList::CreateBySQLFile(&TpdBSOTypeList::staticMetaObject, GetSession(), &TpdBSOType::staticMetaObject,
                                     QVariantList {QVariant::fromValue(VariantToObjectID(GetListParam()))},
                                     QStringList {QStringLiteral("OrgID")}, QStringLiteral("CreateByOrgId")));
}

void TFormBsoType::LoadList()
{
    TFormBaseCxGridNSI::LoadList();
    // Checked after the base load, as the dataset may still have no list. The two fields feed the
    // grid columns of the same names.
    if (Dataset()->PDList())
        Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("OrgName"), QStringLiteral("BSOFormName")});
}

void TFormBsoType::ChooseAirline()
{
    TPDListDataset *ds = Dataset();
    auto *type = qobject_cast<TpdBSOType *>(ds->GetCurrentObject());
    if (!type)
        return;
    // In and out: it starts as the present organisation and holds the choice afterwards. A
    // cancelled selection returns before the type is touched.
    QVariant value = QVariant::fromValue(type->OrgID());
    if (!SelectFromNsi(QStringLiteral("ID"), value, bso_books::Org, QStringLiteral("Авиакомпании")))
        return;
    const TObjectID orgId = BsoChosenId(value);
    // The airline is loaded only to read its KodDigital and is freed on return; the type keeps
    // just the code and the id.
    std::unique_ptr<TpdOrg> org(static_cast<TpdOrg *>(TPDObject::CreateById(&TpdOrg::staticMetaObject, GetSession(), orgId)));
    type->SetKodAvia(org->GetParamValue(QStringLiteral("KodDigital")));
    type->SetOrgID(orgId);
    type->SaveKeepModified();
    // The setters worked on the object directly, past the dataset, so the dataset has to be told
    // that the row changed.
    ds->RowChanged(ds->CurrentRow());
}

void TFormBsoType::ChooseForm()
{
    ChooseFlowBookIntoField(Dataset(), bso_books::BsoForm, QStringLiteral("BSOFormID"));
}

// --- write-off reasons -----------------------------------------------------------------------------

TFormBsoReasonWOff::TFormBsoReasonWOff(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGridNSI(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Причины списания БСО"));
    DataGrid *grid = cxGrid();
    grid->addColumn(QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 70);
    grid->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 260);
}

// --- settings --------------------------------------------------------------------------------------

TFormBsoConst::TFormBsoConst(QWidget *owner, const QString &keySuffix)
    : TFormBaseConstants(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Настройка БСО"));
    auto *grid = new QGridLayout(ClientPanel());
    const QStringList captions = BsoSettingCaptions();
    // Addresses of the public pointers, so that the loop can fill them by index. The order must
    // match the array in edit().
    TbrxButtonEdit **edits[SettingCount] = {&brxButtonEdit1, &brxButtonEdit2, &brxButtonEdit3, &brxButtonEdit4,
                                            &brxButtonEdit5};
    for (int i = 0; i < SettingCount; ++i) {
        auto *edit = new TbrxButtonEdit(ClientPanel());
        edit->setObjectName(QStringLiteral("brxButtonEdit%1").arg(i + 1));
        edit->lineEdit()->setReadOnly(true);
        edit->setMinimumWidth(260);
        auto *label = new QLabel(captions.at(i), ClientPanel());
        label->setBuddy(edit);
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
        // The index is captured by value; a reference to the loop variable would dangle once the
        // constructor ends.
        connect(edit, &GridButtonEdit::buttonClicked, this, [this, i](int) { RunGuarded([this, i] { ButtonClick(i); }); });
        // A null id makes SetFlowType skip the load, blank the text and mark the form modified.
        edit->ClearOnDeleteKey([this, i] { SetFlowType(i, TObjectID()); });
        *edits[i] = edit;
    }
    // The edits take rows 0 to 4; the empty row 5 takes the spare height and keeps them at the
    // top.
    grid->setRowStretch(SettingCount, 1);
    grid->setColumnStretch(1, 1);
    resize(760, 480);
}

// Defined here because the header only forward-declares TpdFlowType, and destroying the unique_ptr
// members needs the complete type.
TFormBsoConst::~TFormBsoConst() = default;

// The index is not checked: callers must pass 0 to SettingCount - 1.
TbrxButtonEdit *TFormBsoConst::edit(int index) const
{
    TbrxButtonEdit *const edits[SettingCount] = {brxButtonEdit1, brxButtonEdit2, brxButtonEdit3, brxButtonEdit4,
                                                 brxButtonEdit5};
    return edits[index];
}

void TFormBsoConst::FormShow()
{
    TFormBaseConstants::FormShow();
    SetModified(false);
}

void TFormBsoConst::SetFlowType(int index, TObjectID id, bool changed)
{
    // The new type is loaded before the stored one is replaced, so if Load throws, the edit and
    // m_types keep their old state.
    auto type = std::make_unique<TpdFlowType>(MainSession());
    if (!id.isNull() && id.toInt() != 0)
        type->Load(id);
    // Must come before the move, which leaves type empty.
    edit(index)->setText(type->HasID() ? type->Name() : QString());
    m_types[index] = std::move(type);
    if (changed)
        SetModified(true);
}

// Gives 0 both for a slot never filled and for a type without an id, so SaveConstants stores 0 for
// an emptied edit.
TObjectID TFormBsoConst::FlowTypeID(int index) const
{
    const auto &type = m_types[index];
    return type && type->HasID() ? type->GetID() : TObjectID::fromInt(0);
}

void TFormBsoConst::ButtonClick(int index)
{
    QVariant value = QVariant::fromValue(FlowTypeID(index));
    if (!SelectFromNsi(QStringLiteral("ID"), value, bso_books::FlowType))
        return;
    SetFlowType(index, BsoChosenId(value));
}

void TFormBsoConst::LoadConstants(TDMSession *session)
{
    // Passes changed as false, since filling the edits from the stored settings is not a user's
    // edit.
    for (int i = 0; i < SettingCount; ++i)
        SetFlowType(i, SettingGetters[i](session), false);
}

void TFormBsoConst::SaveConstants(TDMSession *session)
{
    for (int i = 0; i < SettingCount; ++i)
        SettingSetters[i](session, FlowTypeID(i));
}

// --- airline filter --------------------------------------------------------------------------------

TFrameBsoAkFilter::TFrameBsoAkFilter(QWidget *parent)
    : TFrameOrgFilter(parent)
{
    // Only the title differs from TFrameOrgFilter, so the records chosen here are organisations.
    setTitle(QStringLiteral("Бланки а/к"));
}
