// The base reference book over BASE_NSI.
#include "form_base_nsi2.h"

#include <forms/lists/form_base_cx_grid_columns.h>
#include <forms/lists/nsi_select.h>

#include <forms/grid/data_grid.h>
#include <forms/grid/grid_editor_registry.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_strings.h>
#include <core/model/pd_list_dataset.h>
#include <core/script/fw_script.h>
#include <core/system/form_pd_base_nsi.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>
#include <reports/form_pd_nsi_info.h>
#include <reports/report_lists.h>

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QStyle>

namespace {

// The named editor of the icon column: the values of its items stand in the spec's items as
// numbers (-1 first, without an image), the images in the spec's images.
constexpr const char *BaseNsiIconEditorName = "BaseNsiIconIndex";

// Shows and edits one book of the base reference table in a grid. The table name, taken from the
// node's filter name or, for a list type other than 0, from the list parameter, restricts the rows
// in GetFilterStr and is written into new rows, so that they belong to the same book. The
// constructor registers the icon editor and builds the columns; FormShow then applies the user's
// rights, the captions and the column visibility. The book's description line is looked up once,
// and its setting tells the link column which chooser to open.
class BaseNsiIconEditorFactory : public GridEditorFactory
{
public:
    QWidget *create(const GridEditorSpec &spec, QWidget *parent) const override
    {
        auto *box = new QComboBox(parent);
        for (const QString &item : spec.items) {
            // The number is kept as the item's data, which is what setValue searches for and value
            // returns. The -1 item has neither icon nor text and stands for no icon.
            const int value = item.toInt();
            box->addItem(value >= 0 ? spec.images.value(value) : QIcon(),
                         value >= 0 ? QString::number(value) : QString(), value);
        }
        return box;
    }
    void setValue(QWidget *editor, const GridEditorSpec &, const QVariant &value, const QString &) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            bool ok = false;
            const int v = value.toInt(&ok);
            // A value that is no number selects the -1 item. A number without an item, such as 50
            // with 12 images, leaves the box without a selection.
            box->setCurrentIndex(box->findData(ok ? v : -1));
        }
    }
    QVariant value(QWidget *editor, const GridEditorSpec &, const QVariant &previous) const override
    {
        auto *box = qobject_cast<QComboBox *>(editor);
        // With nothing selected the old value is handed back, so an icon number outside the image
        // list survives opening and closing the editor.
        if (!box || box->currentIndex() < 0)
            return previous;
        return box->currentData();
    }
    QString displayText(const GridEditorSpec &, const QVariant &, const QString &) const override
    {
        // The text stays empty so that the cell does not show the bare icon number.
        return QString();
    }
};

void registerBaseNsiIconEditor()
{
    GridEditorRegistry &registry = GridEditorRegistry::global();
    // The registry is shared by the whole program, so only the first form adds the editor and
    // later ones find it there.
    if (!registry.contains(QLatin1String(BaseNsiIconEditorName)))
        registry.add(QLatin1String(BaseNsiIconEditorName), std::make_shared<BaseNsiIconEditorFactory>());
}

QList<QIcon> baseNsiStyleImages()
{
    // A record stores the position of its icon in this list. Adding an image in the middle would
    // change the icons of saved records; a new one belongs at the end.
    QList<QIcon> images;
    QStyle *style = QApplication::style();
    for (QStyle::StandardPixmap p :
         {QStyle::SP_DialogYesButton, QStyle::SP_DialogNoButton, QStyle::SP_MessageBoxInformation,
          QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion,
          QStyle::SP_DirIcon, QStyle::SP_FileIcon, QStyle::SP_DriveHDIcon, QStyle::SP_ComputerIcon,
          QStyle::SP_TrashIcon, QStyle::SP_DialogApplyButton})
        images << style->standardIcon(p);
    return images;
}

bool baseNsiUserAdministers(TpdTree *node)
{
    return IsAdministrator() || (node && IsTreeAdmin(node));
}

} // namespace

// Adds one column described in code and answers its index in the grid. Read-only columns are also
// left out of the tab order.
int AddDesignedColumn(DataGrid *grid, const char *name, const char *field, const QString &caption,
                      GridColumnKind kind, int width, int band, bool readOnly)
{
    GridColumn c;
    c.name = QLatin1String(name);
    c.fieldName = QLatin1String(field);
    c.caption = caption;
    c.editor.kind = kind;
    c.width = width;
    c.band = band;
    // the designed read-only columns stay so when the grid turns editable
    c.readOnly = readOnly;
    c.tabStop = !readOnly;
    return grid->addColumn(c);
}

// What the form keeps between calls. info points into infoList and is valid only as long as that
// list lives; infoRead tells "not looked up yet" from "looked up and not found", since info is
// null in both cases. The QPointer turns null if the list is deleted elsewhere, which keeps the
// delete in the destructor harmless.
struct TFormBaseNSI2::Private
{
    QPointer<TpdNsiInfoList> infoList;
    TpdNsiInfo *info = nullptr;
    bool infoRead = false;
    QList<QIcon> images;
};

TFormBaseNSI2::TFormBaseNSI2(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGrid(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Базовый справочник"));
    registerBaseNsiIconEditor();
    // The images have to be there before buildGrid, which ends by filling the icon column from
    // them.
    d->images = baseNsiStyleImages();
    buildGrid();
    connect(Dataset(), &TPDListDataset::newRecord, this, [this] { RunGuarded([this] { newRecord(); }); });
    connect(cxGrid(), &DataGrid::buttonClicked, this, [this](int column, int, int) {
        // The column is sought by name at each click, so the handler does not depend on the column
        // order.
        if (column == ColumnOf("TableView1NsiName"))
            RunGuarded([this] { DBGridNsiNameButtonClick(); });
    });
}

TFormBaseNSI2::~TFormBaseNSI2()
{
    delete d->infoList.data();
}

void TFormBaseNSI2::buildGrid()
{
    DataGrid *grid = cxGrid();
    const int book = grid->addBand(QStringLiteral("Справочник"));
    const int about = grid->addBand(QStringLiteral("Описание"));
    auto add = [grid](const char *name, const char *field, const QString &caption, GridColumnKind kind, int width,
                      int band, bool readOnly = false) {
        return AddDesignedColumn(grid, name, field, caption, kind, width, band, readOnly);
    };
    add("TableView1Kod", "Kod", QStringLiteral("Код"), GridColumnKind::Text, 80, book);
    add("TableView1Name", "Name", QStringLiteral("Наименование"), GridColumnKind::Text, 150, book);
    add("TableView1Info", "Info", QStringLiteral("Примечание"), GridColumnKind::Text, 150, book);
    add("TableView1NsiFilter1", "NsiFilter1", QStringLiteral("Фильтр 1"), GridColumnKind::Text, 60, book);
    add("TableView1NsiFilter2", "NsiFilter2", QStringLiteral("Фильтр 3"), GridColumnKind::Text, 60, book);
    add("TableView1NsiFilter3", "NsiFilter3", QStringLiteral("Фильтр 2"), GridColumnKind::Text, 60, book);
    const int link = add("TableView1NsiName", "NsiName", QStringLiteral("Справочник"), GridColumnKind::Button, 158, book);
    GridColumn linkColumn = grid->column(link);
    // The text cannot be typed; the link changes through the button, which sets NsiID and NsiName
    // together.
    linkColumn.editor.textReadOnly = true;
    grid->setColumn(link, linkColumn);
    add("TableView1IconIndex", "IconIndex", QStringLiteral("Иконка"), GridColumnKind::ImagePick, 60, book);
    add("TableView1ID", "ID", QStringLiteral("ИД"), GridColumnKind::Number, 80, about, true);
    add("TableView1Owner", "Owner", QStringLiteral("Владелец"), GridColumnKind::Text, 80, about, true);
    add("TableView1ChangeTime", "ChangeTime", QStringLiteral("Время изменения"), GridColumnKind::DateTime, 110, about,
        true);
    add("TableView1GUID", "GUID", QStringLiteral("GUID"), GridColumnKind::Text, 120, about, true);
    add("TableView1TableName", "TableName", QStringLiteral("Таблица"), GridColumnKind::Text, 100, about);
    fillIconColumn();
    ClientArea()->setMinimumSize(760, 360);
}

int TFormBaseNSI2::ColumnOf(const char *name) const
{
    return cxGrid()->columnByName(QLatin1String(name));
}

// The key of the shown book: the list parameter for a list type other than 0, else the node's
// filter name, and empty without a node.
QString TFormBaseNSI2::NsiTableName() const
{
    if (ListType != 0)
        return GetListParam().toString();
    TpdTree *node = TreeNode();
    return node ? node->FilterName() : QString();
}

TpdNsiInfo *TFormBaseNSI2::NsiInfo()
{
    // Looked up on the first call only, and a miss is remembered too. The list type, list
    // parameter and node have to be set before that call, as later changes do not repeat the
    // search.
    if (!d->infoRead) {
        d->infoRead = true;
        QString name;
        GetNsiListName(GetSession(), name);
        d->infoList = TpdNsiInfoList::Create(GetSession(), name);
        TpdTree *node = TreeNode();
        d->info = d->infoList->FindNode(NsiTableName(), node ? node->Num() : 0);
    }
    return d->info;
}

QList<QIcon> TFormBaseNSI2::Images() const
{
    return d->images;
}

void TFormBaseNSI2::SetImages(const QList<QIcon> &images)
{
    d->images = images;
    fillIconColumn();
}

QList<int> TFormBaseNSI2::IconIndexValues() const
{
    QList<int> values;
    const GridColumn c = cxGrid()->column(ColumnOf("TableView1IconIndex"));
    for (const QString &item : c.editor.items)
        values << item.toInt();
    return values;
}

void TFormBaseNSI2::fillIconColumn()
{
    DataGrid *grid = cxGrid();
    const int column = ColumnOf("TableView1IconIndex");
    GridColumn c = grid->column(column);
    // The named editor replaces the kind given in buildGrid. Items and images are set together
    // because an item's number is an index into the images: 12 images give the items -1 to 11.
    c.editor.editorKind = QLatin1String(BaseNsiIconEditorName);
    c.editor.images = d->images;
    c.editor.items = QStringList{QStringLiteral("-1")};
    for (int i = 0; i < d->images.size(); ++i)
        c.editor.items << QString::number(i);
    grid->setColumn(column, c);
}

void TFormBaseNSI2::GetFilterStr(QString &text)
{
    TFormBaseCxGrid::GetFilterStr(text);
    // the table name comes from the tree or the opener: it goes in as a quoted literal
    if (TreeNode())
        text += QStringLiteral(" and table_name = ") + SQLQuote(NsiTableName());
}

void TFormBaseNSI2::CreateListByType()
{
    // Every list type uses the same filtered list; the type only changes where NsiTableName takes
    // the name from.
    CreateListByFilter();
}

bool TFormBaseNSI2::IsInplaceEdit()
{
    return true;
}

void TFormBaseNSI2::newRecord()
{
    if (!TreeNode())
        return;
    if (auto *row = qobject_cast<TpdFormBaseNsi *>(Dataset()->GetCurrentObject())) {
        // The new row gets the book's table name; with another one it would fail the condition of
        // GetFilterStr and be missing after a reload.
        row->SetTableName(NsiTableName());
        Dataset()->RowChanged(Dataset()->CurrentRow());
    }
}

void TFormBaseNSI2::DoAfterPost()
{
    TFormBaseCxGrid::DoAfterPost();
    auto *row = qobject_cast<TpdFormBaseNsi *>(Dataset()->GetCurrentObject());
    // A code typed by the user is kept. An empty one becomes the record's ID as text, so a record
    // with ID 1250 gets the code "1250", which takes a second save after the post.
    if (!row || !row->Kod().isEmpty())
        return;
    row->SetKod(IDToStr(row->GetID()));
    row->Save();
    Dataset()->RowChanged(Dataset()->CurrentRow());
}

// Splits a setting of the form number, class, field: "57,SomeClass,Name" gives TreeNum 57, PdClass
// "SomeClass" and Field "Name". A first part that is no number gives TreeNum 0 without an error,
// while any count of parts other than three raises one.
TNsiLinkSetting TFormBaseNSI2::ParseLinkSetting(const QString &settings)
{
    QStringList parts;
    SplitString(settings, QLatin1Char(','), parts);
    // the chooser needs the field of the third part: a shorter setting is refused
    if (parts.size() != 3)
        throw EFWError(QStringLiteral("Неверная настройка ") + settings);
    TNsiLinkSetting link;
    bool ok = false;
    link.TreeNum = parts.at(0).toInt(&ok);
    if (!ok)
        link.TreeNum = 0;
    link.PdClass = parts.at(1);
    link.Field = parts.at(2);
    return link;
}

void TFormBaseNSI2::DBGridNsiNameButtonClick()
{
    TpdNsiInfo *info = NsiInfo();
    if (!info || info->Settings().isEmpty())
        return;
    const TNsiLinkSetting link = ParseLinkSetting(info->Settings());
    TPDListDataset *ds = Dataset();
    if (!ds->Active() || ds->IsEmpty())
        return;
    // The order follows the key fields "ID;" + link.Field: first the ID, then the shown name. On
    // entry the pair tells the chooser where to put its cursor, on return it holds the choice.
    QVariant value = QVariantList{ds->FieldValue(QStringLiteral("NsiID")), ds->FieldValue(QStringLiteral("NsiName"))};
    if (!SelectFromNsi(QStringLiteral("ID;") + link.Field, value, link.TreeNum, QString(), QString(), nullptr, false,
                       QString(), false, true))
        return;
    const QVariantList chosen = value.toList();
    // Editing starts only after a choice, so a cancelled chooser leaves the row untouched. A row
    // already being edited or inserted keeps its state.
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    ds->SetFieldValue(QStringLiteral("NsiID"), chosen.value(0));
    ds->SetFieldValue(QStringLiteral("NsiName"), chosen.value(1));
}

void TFormBaseNSI2::FormShow()
{
    TFormBaseCxGrid::FormShow();
    DataGrid *grid = cxGrid();
    TpdTree *node = TreeNode();
    const bool administers = baseNsiUserAdministers(node);
    // 1. the code is typed by administrators only
    SetCxColumnReadOnly(grid, ColumnOf("TableView1Kod"), !administers, this);
    // 2. caption and first band from the book's line, else the node's name
    if (ListType == 0 && node) {
        QString name;
        GetNsiListName(GetSession(), name);
        // A list of its own, freed at the end of this block, so the texts of the line are used
        // before that. The first line with the node's filter name wins; the node number is not
        // compared here, unlike in NsiInfo.
        std::unique_ptr<TpdNsiInfoList> list(TpdNsiInfoList::Create(GetSession(), name));
        TpdNsiInfo *line = nullptr;
        for (int i = 0; i < list->Count() && !line; ++i)
            if (list->Item(i)->FilterName() == node->FilterName())
                line = list->Item(i);
        if (line) {
            setWindowTitle(line->Name());
            if (!line->Info().isEmpty() && grid->bandCount() > 0)
                grid->setBandCaption(0, line->Info());
        } else {
            setWindowTitle(node->Name());
        }
    }
    // 3. the link column and the code column of the designed grid
    if (!UsesColumnFile()) {
        TpdNsiInfo *info = NsiInfo();
        // Without a setting the button would have no book to open, so the whole link column is
        // hidden.
        SetCxColumnVisible(grid, ColumnOf("TableView1NsiName"), info && !info->Settings().isEmpty());
        SetCxColumnVisible(grid, ColumnOf("TableView1Kod"), administers);
    }
    // 4. the icon column's items from the image list
    fillIconColumn();
}
