// The setup of the base reference books.
#include "form_base_nsi_info.h"

#include <forms/lists/brx_db_grid.h>
#include "form_base_nsi2.h"
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/model/pd_list_dataset.h>
#include <reports/form_pd_nsi_info.h>
#include <reports/report_lists.h>

#include <QAction>

// Edits the setup lines of the base reference books in a grid and lets the user pick the book and
// field that a line links to. LoadList builds a fresh list and lends it to the form's dataset,
// while ownership stays here. A press on the button column runs DBGridSettingsButtonClick, which
// gets its text from the two choosers at the end and puts it into the current row.
struct TFormBaseNsiInfo::Private
{
    std::unique_ptr<TpdNsiInfoList> list;
};

TFormBaseNsiInfo::TFormBaseNsiInfo(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Настройка базовых справочников"));
    ListType = 1;
    DataGrid *grid = DBGrid();
    auto add = [grid](const char *name, const char *field, const QString &caption, GridColumnKind kind, int width) {
        return AddDesignedColumn(grid, name, field, caption, kind, width);
    };
    add("DBGridName", "Name", QStringLiteral("Название"), GridColumnKind::Text, 175);
    add("DBGridInfo", "Info", QStringLiteral("Примечание"), GridColumnKind::Text, 210);
    add("DBGridFilterName", "FilterName", QStringLiteral("Фильтр"), GridColumnKind::Text, 63);
    add("DBGridTreeNum", "TreeNum", QStringLiteral("Номер узла"), GridColumnKind::Number, 70);
    const int settings = add("DBGridSettings", "Settings", QStringLiteral("Справочник"), GridColumnKind::Button, 83);
    for (const char *name : {"miExportObjects", "miImportObjects"})
        if (QAction *item = MenuItem(QLatin1String(name)))
            item->setVisible(false);
    // The signal carries the column, so it is compared with the index kept from add: a button in
    // another column must not open the choosers.
    connect(grid, &DataGrid::buttonClicked, this, [this, settings](int column, int, int) {
        if (column == settings)
            RunGuarded([this] { DBGridSettingsButtonClick(); });
    });
    // every refresh reads the text list anew
    SetActionHandler(QStringLiteral("aRefresh"), [this] { LoadList(); });
    ClientArea()->setMinimumSize(640, 320);
}

TFormBaseNsiInfo::~TFormBaseNsiInfo()
{
    // The list goes with d, before the base part of the form is destroyed, so the dataset has to
    // let go of it here.
    Dataset()->Close();
    Dataset()->SetPDList(nullptr);
}

TpdNsiInfoList *TFormBaseNsiInfo::Lines() const
{
    return d->list.get();
}

void TFormBaseNsiInfo::CreateListByType()
{
    QString name;
    GetNsiListName(GetSession(), name);
    // reset destroys the former list, so the dataset must be detached from it first, as LoadList
    // does.
    d->list.reset(TpdNsiInfoList::Create(GetSession(), name));
}

void TFormBaseNsiInfo::LoadList()
{
    BeforeLoadList();
    TPDListDataset *ds = Dataset();
    ds->Close();
    ds->SetPDList(nullptr);
    CreateListByType();
    ds->SetPDList(d->list.get());
    if (DBGrid()->dataset() != ds)
        DBGrid()->setDataset(ds);
    ds->Open();
}

bool TFormBaseNsiInfo::IsInplaceEdit()
{
    return true;
}

void TFormBaseNsiInfo::DBGridSettingsButtonClick()
{
    TPDListDataset *ds = Dataset();
    if (!ds->Active() || ds->IsEmpty())
        return;
    QString setting;
    if (!ChooseBookFieldSetting(setting))
        return;
    // A row already being edited or inserted keeps its state; only a browsed one is switched to
    // editing. The new value is not posted here.
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    ds->SetFieldValue(QStringLiteral("Settings"), setting);
}

bool ChooseReferenceBook(int &treeNum, QString &pdClass)
{
    QVariant book;
    if (!SelectFromNsi(QStringLiteral("TreeNum;PdClass"), book, 6100, QString(), QString(), nullptr, false,
                       QStringLiteral("Справочник."), false, true, QString(), 1))
        return false;
    // The values are read in the order of the requested fields, number first, then class. On a
    // cancel both outputs keep what they held.
    const QVariantList node = book.toList();
    treeNum = node.value(0).toInt();
    pdClass = node.value(1).toString();
    return true;
}

bool ChooseBookFieldSetting(QString &setting)
{
    int treeNum = 0;
    QString pdClass;
    if (!ChooseReferenceBook(treeNum, pdClass))
        return false;
    QVariant field;
    if (!SelectFromNsi(QStringLiteral("Name"), field, 6113, QString(), QString(), nullptr, false,
                       QStringLiteral("Поле справочника."), false, true, QVariantList{pdClass, QString()}, 1))
        return false;
    // Node 1000, class TpdFormBaseNsi and field Name give "1000,TpdFormBaseNsi,Name", the three
    // parts that ParseLinkSetting expects between commas.
    setting = QString::number(treeNum) + QLatin1Char(',') + pdClass + QLatin1Char(',') + field.toString();
    return true;
}
