// The windows of document states and of the flow setting.
#include "flow_condition_forms.h"

#include <flow/flow_factory.h>

#include <forms/grid/data_grid.h>
#include <forms/grid/grid_editor_registry.h>
#include <forms/grid/grid_types.h>
#include <forms/lists/grid_routines.h>
#include <forms/base/slot_edge.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_condition.h>
#include <core/system/sys_pd_user_group.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

// The constructor registers the icon editor under this name and the IconIndex column asks for it
// by the same name, so both have to keep using the constant.
const char *const IconEditorName = "FlowConditionIcon";
const int AdministratorsGroupId = -2;

// The "Иконка" editor: an entry without picture (value -1), then the window's pictures by index.
class ConditionIconEditor : public GridEditorFactory
{
public:
    // The value travels as item data, not as the row: the blank entry takes row 0, so picture 3
    // sits in row 4. A picture without a text of its own is labelled with its index.
    QWidget *create(const GridEditorSpec &spec, QWidget *parent) const override
    {
        auto *box = new QComboBox(parent);
        box->addItem(QString(), -1);
        for (int i = 0; i < spec.images.size(); ++i)
            box->addItem(spec.images.at(i), spec.imageTexts.value(i, QString::number(i)), i);
        return box;
    }
    void setValue(QWidget *editor, const GridEditorSpec &, const QVariant &value, const QString &) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        bool ok = false;
        const int index = value.toInt(&ok);
        // A value that is not a number is looked up as -1. An index without a picture makes
        // findData return -1, which qMax turns into row 0, so both cases show the blank entry, and
        // value() then reads back -1.
        box->setCurrentIndex(qMax(0, box->findData(ok ? index : -1)));
    }
    QVariant value(QWidget *editor, const GridEditorSpec &, const QVariant &) const override
    {
        return static_cast<QComboBox *>(editor)->currentData();
    }
};

// An index past the end gives an invalid variant and so 0; a short or empty parameter list
// therefore works as zeros and never fails.
int listInt(const QVariantList &list, int index)
{
    return list.value(index).toInt();
}

// A band of the grid and its columns: (field, caption, kind).
struct ColumnDef
{
    // Both texts are narrow strings: the field is plain ASCII and is read as Latin-1, while the
    // Cyrillic caption has to be decoded as UTF-8.
    const char *field, *caption;
    GridColumnKind kind;
    int width;
};

} // namespace

// --- states ----------------------------------------------------------------------------------------

TFormFlowCondition::TFormFlowCondition(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Состояния"));
    // The registry is shared by the whole program, so only the first window made adds the editor
    // and later ones find it there.
    if (!GridEditorRegistry::global().contains(QString::fromLatin1(IconEditorName)))
        GridEditorRegistry::global().add(QString::fromLatin1(IconEditorName), std::make_shared<ConditionIconEditor>());
    DataGrid *grid = cxGrid();
    // the layout is the window's own: no hiding, moving or customising of columns and bands
    grid->setColumnMovingEnabled(false);
    grid->setColumnCustomizationVisible(false);
    // The band with name and icon has to be added first: FormShow hides the bands from index 1 on
    // when the window serves as a chooser.
    const int states = grid->addBand(QStringLiteral("Состояния"));
    const int settings = grid->addBand(QStringLiteral("Настройка"));
    const int other = grid->addBand(QStringLiteral("Прочее"));
    // The dotted names are paths into the type objects. LoadList makes these same paths editable
    // and FormShow fills their pick lists by the same names, so a renamed field has to change in
    // all three places.
    const ColumnDef columns[] = {
        {"Name", "Название", GridColumnKind::Text, 200},
        {"IconIndex", "Иконка", GridColumnKind::ImagePick, 70},
        {"TreeNum", "Узел", GridColumnKind::Number, 60},
        {"Code", "Код", GridColumnKind::Text, 80},
        {"TypeCondition.Name", "Тип", GridColumnKind::PickList, 110},
        {"TypeObject.Name", "Тип объекта", GridColumnKind::PickList, 120},
        {"IsAuto", "Авто", GridColumnKind::Check, 50},
        {"IsBlocked", "Блок.", GridColumnKind::Check, 50},
        {"IsCanDel", "Запрет на удаление", GridColumnKind::Check, 70},
        {"IsCanOpen", "Запрет на открытие", GridColumnKind::Check, 70},
        {"IsTreeAdmin", "Админ узла", GridColumnKind::Check, 70},
        {"ID", "ID", GridColumnKind::Number, 70},
        {"Owner", "Владелец", GridColumnKind::Text, 90},
        {"ChangeTime", "Время изменения", GridColumnKind::DateTime, 120},
    };
    for (const ColumnDef &def : columns) {
        GridColumn c;
        c.fieldName = QString::fromLatin1(def.field);
        c.caption = QString::fromUtf8(def.caption);
        c.editor.kind = def.kind;
        c.width = def.width;
        c.movable = false;
        c.customizable = false;
        const QString field = c.fieldName;
        // A field named in neither test falls into the settings band, so a newly added column is
        // editable and hidden in a chooser unless it is listed here.
        c.band = field == QLatin1String("Name") || field == QLatin1String("IconIndex") ? states
            : field == QLatin1String("ID") || field == QLatin1String("Owner") || field == QLatin1String("ChangeTime")
            ? other
            : settings;
        // Id, owner and change time are for display only; the columns of the other two bands stay
        // editable.
        c.readOnly = c.band == other;
        if (field == QLatin1String("IconIndex"))
            c.editor.editorKind = QString::fromLatin1(IconEditorName);
        grid->addColumn(c);
    }
    // a new state belongs to the node of the state that was current before the insert
    TPDListDataset *ds = Dataset();
    // Two signals are needed: before the insert the current object is still the old state, and at
    // newRecord it is already the new one. The member carries the number between them: with a
    // state of node 12 current the new one gets 12, in an empty list 0.
    connect(ds, &TPDListDataset::beforeInsert, this, [this, ds] {
        auto *current = qobject_cast<TpdCondition *>(ds->IsEmpty() ? nullptr : ds->GetCurrentObject());
        m_insertTreeNum = current ? current->TreeNum() : 0;
    });
    connect(ds, &TPDListDataset::newRecord, this, [this, ds] {
        if (auto *made = qobject_cast<TpdCondition *>(ds->GetCurrentObject())) {
            made->SetTreeNum(m_insertTreeNum);
            // The number was set on the object itself, not through a dataset field, so the dataset
            // has to be told that the row changed.
            ds->RowChanged(ds->CurrentRow());
        }
    });
}

// The position in this list is the value the IconIndex column holds, 0 to 11 at present. Add new
// pictures at the end; inserting or reordering would give existing states another picture.
QList<QIcon> TFormFlowCondition::Images()
{
    QStyle *style = QApplication::style();
    QList<QIcon> images;
    for (QStyle::StandardPixmap p :
         {QStyle::SP_FileIcon, QStyle::SP_DialogApplyButton, QStyle::SP_DialogCancelButton, QStyle::SP_TrashIcon,
          QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical,
          QStyle::SP_FileDialogNewFolder, QStyle::SP_ArrowUp, QStyle::SP_ArrowDown, QStyle::SP_BrowserReload,
          QStyle::SP_DialogSaveButton})
        images << style->standardIcon(p);
    return images;
}

void TFormFlowCondition::CreateListByType()
{
    TDMSession *session = GetSession();
    const QVariant param = GetListParam();
    // A parameter that is a single number converts to an empty list here, which is why the two
    // tree types read param itself and the other two read values.
    const QVariantList values = param.toList();
    const TPDClass cls = &TpdCondition::staticMetaObject;
    const TPDClass listCls = &TpdConditionList::staticMetaObject;
    switch (ListType) {
    case ByTreeAutoAndKind:
        // Values and field names are paired by position: [12, 1, 3] selects TreeNum 12, IsAuto 1
        // and object type index 3. A missing entry filters for 0; it does not drop the condition.
        SetList(TPDList::CreateByFilter(session, {listInt(values, 0), listInt(values, 1), listInt(values, 2)},
                                        {QStringLiteral("TreeNum"), QStringLiteral("IsAuto"),
                                         QStringLiteral("TypeObject.ValueIndex")},
                                        cls, listCls));
        return;
    case ByTree:
        SetList(TPDList::CreateByFilter(session, {param.toInt()}, {QStringLiteral("TreeNum")}, cls, listCls));
        return;
    case ForNsi:
        SetList(TPDList::CreateBySQLFile(listCls, session, cls,
                                         QVariantList {listInt(values, 0), listInt(values, 1), listInt(values, 2)},
                                         QStringList {QStringLiteral("TypeObject"), QStringLiteral("IsAuto"),
                                                      QStringLiteral("IsTreeAdmin")},
                                         QStringLiteral("CreateForNsi")));
        return;
    case ByTreeAll:
        SetList(TPDList::CreateBySQLFile(listCls, session, cls, param.toInt(), QStringLiteral("TreeNum"),
                                         QStringLiteral("CreateByTreeNumAll")));
        return;
    // List type 0 and other values without a case of their own get the list by the form's filter.
    default:
        CreateListByFilter();
    }
}

void TFormFlowCondition::LoadList()
{
    TFormBaseCxGrid::LoadList();
    // the pick lists write the type names through their paths (a tagged path field is editable)
    const QStringList paths{QStringLiteral("TypeCondition.Name"), QStringLiteral("TypeObject.Name")};
    Dataset()->ExtendDefaultFields(GetPDClass(), paths, paths);
}

void TFormFlowCondition::DoAfterPost()
{
    TFormBaseCxGrid::DoAfterPost();
    TPDListDataset *ds = Dataset();
    auto *state = qobject_cast<TpdCondition *>(ds->GetCurrentObject());
    // Only a saved state with an empty code goes on, since the code is made from the id: id 57
    // gives code "57". A code the user typed is kept, and the next post stops here because the
    // code is filled by then.
    if (!state || !state->Code().isEmpty() || !state->HasID())
        return;
    state->SetCode(IDToStr(state->GetID()));
    state->Save();
    ds->RowChanged(ds->CurrentRow());
}

void TFormFlowCondition::FormShow()
{
    DataGrid *grid = cxGrid();
    // The local c is a copy of the column, so the change takes effect only through setColumn. A
    // field the grid lacks is skipped.
    auto pick = [grid](const QString &field, const QStringList &items, const QList<QIcon> &images = {}) {
        const int column = grid->columnByField(field);
        if (column < 0)
            return;
        GridColumn c = grid->column(column);
        c.editor.items = items;
        c.editor.images = images;
        grid->setColumn(column, c);
    };
    // The sample state only supplies the names of its two type lists; it is never saved.
    TpdCondition sample(GetSession());
    pick(QStringLiteral("TypeCondition.Name"), sample.TypeCondition()->Names());
    pick(QStringLiteral("TypeObject.Name"), sample.TypeObject()->Names());
    pick(QStringLiteral("IconIndex"), {}, Images());
    TFormBaseCxGrid::FormShow();
    // Type 0 and KeepListType leave the full editor with all bands. With ByTree, for example, just
    // the first band remains, the band headers disappear and the list becomes read-only.
    const bool chooser = ListType != 0 && ListType != KeepListType;
    for (int band = 1; band < grid->bandCount(); ++band)
        grid->setBandVisible(band, !chooser);
    grid->setBandsVisible(!chooser);
    if (chooser)
        SetListReadOnly(true);
}

// --- the flow setting ------------------------------------------------------------------------------

TFormFlowConstants::TFormFlowConstants(QWidget *owner, const QString &keySuffix)
    : TFormBaseFMdi(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Настройка бизнес-процессов"));
    auto *layout = new QVBoxLayout(this);
    m_check = new QCheckBox(QStringLiteral("Использование финансов в бизнес процесах"), this);
    m_check->setObjectName(QStringLiteral("cbIsFinProcessIn"));
    layout->addWidget(m_check);
    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_save = new QPushButton(QStringLiteral("Сохранить"), this);
    m_save->setObjectName(QStringLiteral("btSave"));
    m_exit = new QPushButton(QStringLiteral("Выход"), this);
    m_exit->setObjectName(QStringLiteral("btExit"));
    buttons->addWidget(m_save);
    buttons->addWidget(m_exit);
    layout->addLayout(buttons);

    m_changed = false;
    // The stored value is loaded before the signals are connected, and clicked is not emitted by
    // setChecked anyway, so loading does not mark the window as changed.
    RunGuarded([this] { m_check->setChecked(GetIsFinProcessIn(MainSession())); });
    connect(m_check, &QCheckBox::clicked, this, SlotEdge([this](bool) { cbIsFinProcessInClick(); }));
    connect(m_save, &QPushButton::clicked, this, SlotEdge([this](auto &&...) { btSaveClick(); }));
    connect(m_exit, &QPushButton::clicked, this, SlotEdge([this](auto &&...) { btExitClick(); }));
}

void TFormFlowConstants::FormShow()
{
    TFormBaseFMdi::FormShow();
    m_save->setEnabled(false);
    m_changed = false;
    TDMSession *session = MainSession();
    TpdUserGroup administrators(session);
    // The group object is not loaded; the id alone is set for the membership test.
    administrators.SetID(TObjectID::fromInt(AdministratorsGroupId));
    TpdUserGroup *user = ActiveUser();
    // Without an active user the box is locked just as for a user outside the group. Saving then
    // stays disabled too, because only a click on the box enables it.
    if (!user || !user->IsMemberOf(&administrators)) {
        m_check->setEnabled(false);
        m_check->setStyleSheet(QStringLiteral("QCheckBox { background-color: %1; }").arg(GridInfoColor().name()));
    }
}

// Each click counts as a change, even a second one that restores the old value, so closing still
// asks.
void TFormFlowConstants::cbIsFinProcessInClick()
{
    m_changed = true;
    m_save->setEnabled(true);
}

void TFormFlowConstants::btSaveClick()
{
    TDMSession *session = MainSession();
    SetIsFinProcessIn(session, m_check->isChecked());
    m_save->setEnabled(false);
    if (m_changed)
        session->Commit();
    // The flag is cleared last: if storing or committing throws, the window still counts as
    // changed and closeEvent asks again.
    m_changed = false;
}

void TFormFlowConstants::btExitClick()
{
    close();
}

void TFormFlowConstants::closeEvent(QCloseEvent *event)
{
    if (m_changed) {
        const int answer =
            QMessageBox::question(this, QStringLiteral("Подтверждение"),
                                  QStringLiteral("Документ был изменён.\r\nСохранить изменения?"),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        // Cancel, or leaving the question with Escape, keeps the window open and the change
        // pending.
        if (answer != QMessageBox::Yes && answer != QMessageBox::No) {
            event->ignore();
            return;
        }
        // Yes stores through btSaveClick, which commits by itself; No rolls the main session back.
        // The Commit at the end runs on both paths.
        const bool done = RunGuarded([&] {
            TDMSession *session = MainSession();
            if (answer == QMessageBox::Yes)
                btSaveClick();
            else
                session->Rollback();
            m_changed = false;
            session->Commit();
        });
        // If saving or rolling back failed, the window stays open so that the user can try again.
        if (!done) {
            event->ignore();
            return;
        }
    }
    TFormBaseFMdi::closeEvent(event);
}

void RegisterFlowConditionForms()
{
    const struct
    {
        TFormClass cls;
        const char *caption;
    } forms[] = {
        {&TFormFlowCondition::staticMetaObject, "Состояния"},
        {&TFormFlowConstants::staticMetaObject, "Настройка бизнес-процессов"},
    };
    // Classes already known by name are skipped, so calling this again registers nothing twice.
    for (const auto &f : forms)
        if (!LookupFormClass(QString::fromLatin1(f.cls->className())))
            RegisterFormClass(f.cls, QString::fromUtf8(f.caption));
}
