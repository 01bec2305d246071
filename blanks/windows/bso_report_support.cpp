// The selection lists and the date check of the blank reports.
#include "bso_report_support.h"

#include <blanks/bso_type.h>

#include <reports/windows/form_base_report_period.h>

#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <forms/grid/data_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/script/fw_script.h>
#include <core/system/sys_common_rights.h>

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Provides what report parameter pages share: selection lists of reference-book records whose ids
// become SQL conditions, a date check, and helpers for radio groups and grid columns. A selection
// list keeps the same choice in two places, the record list and the tree whose rows point at the
// records, so adding, removing and clearing must change both. Add takes ids from the book's
// chooser, loads a record for each and then calls the change callback once; the ids listed go back
// into the chooser's next condition. The free functions keep no state of their own and work on
// what the caller passes in.
struct TKindInfo
{
    int node;
    const char *idColumn;
    const char *missing;
};

// Indexed directly by the Kind enum, so the rows must stay in the order Orgs, Mols, Types. A new
// kind needs a row here and a case in the constructor's switch. The leading space of a column name
// becomes part of the condition text.
const TKindInfo Kinds[] = {
    {6001, " org_id", "Не могу найти справочник организаций - 6001"},
    {6003, " id", "Не могу найти справочник молов - 6003"},
    {6025, " type_id", "Не могу найти справочник типов БСО - 6025"},
};

// The border colour the boxes have when not entered.
const QColor ActiveBorder(0xB4, 0xB4, 0xB4);

} // namespace

TBsoSelectionList::TBsoSelectionList(Kind kind, const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent)
    , m_kind(kind)
{
    // Pairs the list class of the kind with its record class. A kind without a case would leave
    // m_list null, and the other methods use it without a check.
    switch (kind) {
    case Orgs:
        m_list = std::make_unique<TpdOrgList>(MainSession());
        m_list->SetPDClass(&TpdOrg::staticMetaObject);
        break;
    case Mols:
        m_list = std::make_unique<TpdMolList>(MainSession());
        m_list->SetPDClass(&TpdMol::staticMetaObject);
        break;
    case Types:
        m_list = std::make_unique<TpdBSOTypeList>(MainSession());
        m_list->SetPDClass(&TpdBSOType::staticMetaObject);
        break;
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeList"));
    m_tree->setHeaderLabels({QStringLiteral("Наименование")});
    m_tree->setRootIsDecorated(false);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_tree);

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu"));
    QAction *add = menu->addAction(QStringLiteral("Добавить"));
    add->setObjectName(QStringLiteral("pmAdd"));
    add->setShortcut(QKeySequence(Qt::Key_Insert));
    add->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QAction *del = menu->addAction(QStringLiteral("Удалить"));
    del->setObjectName(QStringLiteral("pmDel"));
    del->setShortcut(QKeySequence(Qt::Key_Delete));
    del->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The actions are added to the box as well as to the menu: with the widget-with-children
    // context, Insert and Delete then work while the focus is in this box, and several lists on
    // one page do not compete for the keys.
    addAction(add);
    addAction(del);
    // Add throws when the book's node is missing, and Qt does not support exceptions leaving a
    // slot, so both handlers go through the guard.
    connect(add, &QAction::triggered, this, [this] { RunGuarded([this] { Add(); }); });
    connect(del, &QAction::triggered, this, [this] { RunGuarded([this] { RemoveSelected(); }); });
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
        [this, menu](const QPoint &pos) { menu->popup(m_tree->viewport()->mapToGlobal(pos)); });
    m_tree->installEventFilter(this);
    // A child widget fills its background with its own Window colour only with auto-fill on;
    // setHighlighted relies on this.
    setAutoFillBackground(true);
    setHighlighted(false);
}

TBsoSelectionList::~TBsoSelectionList()
{
    m_list->Clear();
}

int TBsoSelectionList::NodeNum() const
{
    return Kinds[m_kind].node;
}

TPDList *TBsoSelectionList::List() const
{
    return m_list.get();
}

QTreeWidget *TBsoSelectionList::Tree() const
{
    return m_tree;
}

// Follows the order of the record list, as Names does, so position i in both results is the same
// record.
QList<TObjectID> TBsoSelectionList::Ids() const
{
    QList<TObjectID> ids;
    for (int i = 0; i < m_list->Count(); ++i)
        ids << m_list->Item(i)->GetID();
    return ids;
}

QStringList TBsoSelectionList::Names() const
{
    QStringList names;
    for (int i = 0; i < m_list->Count(); ++i)
        names << m_list->Item(i)->property("Name").toString();
    return names;
}

QString TBsoSelectionList::ExcludeCondition() const
{
    QStringList ids;
    for (const TObjectID &id : Ids())
        ids << IDToStr(id);
    // SQL has no empty "in" list, so 0 stands in for it when nothing is chosen yet.
    const QString list = ids.isEmpty() ? QStringLiteral("0") : SQLNumberList(ids);
    return QLatin1String(Kinds[m_kind].idColumn) + QStringLiteral(" not in (") + list + QLatin1Char(')');
}

void TBsoSelectionList::Add()
{
    if (!FindTreeNodeByNum(NodeNum(), QString()))
        throw EFWError(QString::fromUtf8(Kinds[m_kind].missing));
    QVariant value;
    if (!SelectFromNsi(QStringLiteral("ID"), value, NodeNum(), QString(), ExcludeCondition(), nullptr, false,
            QString(), true))
        return;
    // The chooser's result may be a list or a single value; a single one is wrapped so that one
    // loop serves both.
    const QVariantList chosen = value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList {value};
    bool added = false;
    for (const QVariant &v : chosen) {
        // Ids that convert to null are skipped. If nothing else was chosen, added stays false and
        // the callback is not called.
        const TObjectID id = StrToID(v.toString());
        if (id.isNull())
            continue;
        AddRecord(id);
        added = true;
    }
    if (added)
        changed();
}

// Neither looks for duplicates nor calls OnChanged: Add keeps listed records out through the
// chooser's condition and reports the change itself, so a direct caller has to see to both.
void TBsoSelectionList::AddRecord(TObjectID id)
{
    TPDObject *record = m_list->AddNew();
    record->Load(id);
    auto *row = new QTreeWidgetItem(m_tree, {record->property("Name").toString()});
    // The row holds a plain pointer to the record, which RemoveSelected reads back to find what to
    // take out of the list.
    row->setData(0, Qt::UserRole, QVariant::fromValue<QObject *>(record));
}

void TBsoSelectionList::RemoveSelected()
{
    // several rows may go at once, unless only the focused one goes
    if (!RemoveFocusedOnly)
        m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QList<QTreeWidgetItem *> selected = m_tree->selectedItems();
    if (RemoveFocusedOnly)
        selected = m_tree->currentItem() ? QList<QTreeWidgetItem *> {m_tree->currentItem()} : QList<QTreeWidgetItem *>();
    if (selected.isEmpty())
        return;
    for (QTreeWidgetItem *row : selected) {
        // The record is taken from the list while the row still holds its pointer; deleting the
        // row then removes it from the tree.
        if (auto *record = qobject_cast<TPDObject *>(row->data(0, Qt::UserRole).value<QObject *>()))
            m_list->Remove(record);
        delete row;
    }
    changed();
}

// Does not call OnChanged, unlike Add and RemoveSelected, so a caller that depends on the choice
// must refresh itself.
void TBsoSelectionList::Clear()
{
    m_list->Clear();
    m_tree->clear();
}

void TBsoSelectionList::changed()
{
    if (OnChanged)
        OnChanged();
}

// Only watches the tree's focus; the event goes on to the base class, so the tree still handles
// it.
bool TBsoSelectionList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree) {
        if (event->type() == QEvent::FocusIn)
            setHighlighted(true);
        else if (event->type() == QEvent::FocusOut)
            setHighlighted(false);
    }
    return QGroupBox::eventFilter(watched, event);
}

void TBsoSelectionList::setHighlighted(bool on)
{
    m_highlighted = on;
    QPalette p = palette();
    // The normal colours come from a fresh palette, because the box's own may already hold the
    // highlight and could not give the caption colour back.
    const QPalette standard = QPalette();
    p.setColor(QPalette::Window, on ? standard.color(QPalette::Highlight) : ActiveBorder);
    p.setColor(QPalette::WindowText, on ? QColor(Qt::white) : standard.color(QPalette::WindowText));
    setPalette(p);
}

// No ids mean no restriction here, so the result is empty rather than "in (0)"; the caller must
// test for that before joining it with "and".
QString BsoIdsIn(const QString &column, const QList<TObjectID> &ids)
{
    if (ids.isEmpty())
        return QString();
    QStringList numbers;
    for (const TObjectID &id : ids)
        numbers << IDToStr(id);
    return column + QStringLiteral(" in (") + SQLNumberList(numbers) + QLatin1Char(')');
}

bool BsoCheckReportDate(TReportDateEdit *edit, const QString &message, TDateTime &last, bool &changed)
{
    const TDateTime date = edit->Date();
    if (date.value < 0 || !date.toDate().isValid()) {
        edit->setFocus();
        ShowMessage(message);
        return false;
    }
    // The flag is raised here but not lowered, so several checks can share one flag; the caller
    // clears it beforehand.
    if (date != last) {
        last = date;
        changed = true;
    }
    return true;
}

QButtonGroup *BsoAddRadioGroup(QWidget *page, QBoxLayout *layout, const QString &caption, const char *name,
                               const QStringList &items)
{
    auto *box = new QGroupBox(caption, page);
    box->setObjectName(QLatin1String(name));
    auto *boxLayout = new QHBoxLayout(box);
    auto *group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), box);
        button->setObjectName(QLatin1String(name) + QString::number(i));
        // The button's id is its position in items, so the group's checkedId() gives 1 for the
        // second caption.
        group->addButton(button, i);
        boxLayout->addWidget(button);
    }
    boxLayout->addStretch();
    // Needs at least one caption: with an empty list there is no button 0 to check.
    group->button(0)->setChecked(true);
    layout->addWidget(box);
    return group;
}

void BsoAddColumns(DataGrid *grid, int band, const QList<std::pair<const char *, const char *>> &columns)
{
    for (const auto &[field, caption] : columns) {
        const int c = grid->addColumn(QLatin1String(field), QString::fromUtf8(caption));
        if (band >= 0)
            grid->setColumnBand(c, band);
    }
}

void BsoShowColumn(DataGrid *grid, const char *field, bool visible)
{
    const int c = grid->columnByField(QLatin1String(field));
    if (c >= 0)
        grid->setColumnVisible(c, visible);
}

void BsoGroupOnly(DataGrid *grid, const char *field)
{
    // Grouping is cleared before the column is looked up, so a field without a column leaves the
    // grid ungrouped.
    grid->clearGrouping();
    const int c = grid->columnByField(QLatin1String(field));
    if (c >= 0)
        grid->groupBy(c);
}
