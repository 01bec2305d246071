// The stock cards of both blank models.
#include "bso_card_forms.h"

#include <blanks/bso_doc_new.h>
#include <blanks/bso_obj.h>
#include <blanks/bso_obj_new.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/grid/data_grid.h>

#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>

#include <QDate>
#include <QDateTime>

namespace {

// The properties of a new-model pack the card shows through its line.
const QStringList CardNewPaths = {QStringLiteral("BSOLine.Series"), QStringLiteral("BSOLine.Org.Name"),
                                  QStringLiteral("BSOLine.Pdr.Name"), QStringLiteral("BSOLine.Mol.Name"),
                                  QStringLiteral("BSOLine.DocType.Name")};

} // namespace

// Turns a list parameter into a date by the type it arrives in. The date types are tested first
// because QVariant converts a QDate or QDateTime to the number 0, which would lose the date.
TDateTime BsoParamDate(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<TDateTime>())
        return value.value<TDateTime>();
    if (value.metaType().id() == QMetaType::QDate)
        return TDateTime::fromDate(value.toDate());
    if (value.metaType().id() == QMetaType::QDateTime)
        return TDateTime::fromDateTime(value.toDateTime());
    // Anything else is read as a day number. A missing parameter is an invalid QVariant and ends
    // up here as 0.
    return TDateTime(value.toDouble());
}

// --- old model -------------------------------------------------------------------------------------

TFormBsoCard::TFormBsoCard(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Картотека БСО"));
    // The list type is preset so that the card has one even when the opener names none; both list
    // methods below lead to the same presence list anyway.
    ListType = PresenceListType;
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(QStringLiteral("KodAvia"), QStringLiteral("А/К"), GridColumnKind::Text, 50);
    grid->addColumn(QStringLiteral("BSOTypeName"), QStringLiteral("Тип"), GridColumnKind::Text, 140);
    grid->addColumn(QStringLiteral("StartNum"), QStringLiteral("№ начальный"), GridColumnKind::Number, 110);
    grid->addColumn(QStringLiteral("EndNum"), QStringLiteral("№ конечный"), GridColumnKind::Number, 110);
    grid->addColumn(QStringLiteral("PCount"), QStringLiteral("Кол-во"), GridColumnKind::Number, 60);
    grid->addColumn(QStringLiteral("OrgName"), QStringLiteral("Организация"), GridColumnKind::Text, 160);
    grid->addColumn(QStringLiteral("PdrName"), QStringLiteral("Подразделение"), GridColumnKind::Text, 140);
    grid->addColumn(QStringLiteral("MolName"), QStringLiteral("МОЛ"), GridColumnKind::Text, 140);
    grid->addColumn(QStringLiteral("DatIn"), QStringLiteral("Дата поступления"), GridColumnKind::Date, 90);
    grid->addColumn(QStringLiteral("PSumNde"), QStringLiteral("Сумма"), GridColumnKind::Currency, 90);
    SetListReadOnly(true);
}

// Whatever list type the opener gives, the card lists its presence.
void TFormBsoCard::CreateListByFilter()
{
    SetList(CreatePresenceList());
}

void TFormBsoCard::CreateListByType()
{
    SetList(CreatePresenceList());
}

// This is the one step in which the three old-model cards differ. The organisation and department
// cards define their own version with the same arguments, so the columns set up in the constructor
// have to suit all three queries.
TPDList *TFormBsoCard::CreatePresenceList()
{
    return TpdBSOObjList::CreatePresence(GetSession(), QString(), TDateTime(StockDate));
}

TFormBsoCardOrg::TFormBsoCardOrg(QWidget *owner, const QString &keySuffix)
    : TFormBsoCard(owner, keySuffix)
{
    // The base constructor has already built the columns and set the general title, which is
    // replaced here.
    setWindowTitle(QStringLiteral("Картотека БСО по организациям"));
}

TPDList *TFormBsoCardOrg::CreatePresenceList()
{
    return TpdBSOObjList::CreatePresenceOrg(GetSession(), QString(), TDateTime(StockDate));
}

TFormBsoCardPdr::TFormBsoCardPdr(QWidget *owner, const QString &keySuffix)
    : TFormBsoCard(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Картотека БСО по внутренним подразделениям"));
}

TPDList *TFormBsoCardPdr::CreatePresenceList()
{
    return TpdBSOObjList::CreatePresencePdr(GetSession(), QString(), TDateTime(StockDate));
}

// --- new model -------------------------------------------------------------------------------------

TFormBsoCardNew::TFormBsoCardNew(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Картотека БСО"));
    DataGrid *grid = cxGrid();
    // The bands must exist before the table below, which stores their indexes as the place of each
    // column.
    const int packs = grid->addBand(QStringLiteral("Пачки"));
    const int about = grid->addBand(QStringLiteral("Описание"));
    // Dotted names reach through the pack's line to its properties. They must stay in step with
    // CardNewPaths, which LoadList hands to the dataset, so a new dotted column needs an entry in
    // both places.
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width, band;
    } columns[] = {
        {"ID", "ID", GridColumnKind::Number, 60, packs},
        {"PCount", "Шт. в пачке", GridColumnKind::Number, 70, packs},
        {"BSOLine.Series", "Серия", GridColumnKind::Text, 60, packs},
        {"BSOLine.Org.Name", "Организация", GridColumnKind::Text, 150, packs},
        {"BSOLine.Pdr.Name", "Подразделение", GridColumnKind::Text, 130, packs},
        {"BSOLine.Mol.Name", "МОЛ", GridColumnKind::Text, 130, packs},
        {"StartNumStr", "№ начальный", GridColumnKind::Text, 100, packs},
        {"EndNumStr", "№ конечный", GridColumnKind::Text, 100, packs},
        {"BSOLine.DocType.Name", "Тип", GridColumnKind::Text, 130, packs},
        {"DocOutID", "Код док-та списания", GridColumnKind::Number, 60, packs},
        {"Owner", "Владелец", GridColumnKind::Text, 90, about},
        {"ChangeTime", "Время изменения", GridColumnKind::DateTime, 120, about},
    };
    // addColumn returns the index that the band assignment needs. Field names are plain Latin,
    // while the captions are Cyrillic and must be decoded as UTF-8.
    for (const auto &c : columns) {
        const int column = grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width);
        grid->setColumnBand(column, c.band);
    }
    // Both columns are looked up by field name, so this has to follow the loop that adds them.
    // They stay part of the grid and are merely hidden.
    grid->setColumnVisible(grid->columnByField(QStringLiteral("ID")), false);
    grid->setColumnVisible(grid->columnByField(QStringLiteral("DocOutID")), false);
    grid->setBandsVisible(true);
    SetListReadOnly(true);
}

// Lists all free packs, with no holder or date. It's also the fallback for list types that
// CreateListByType doesn't know.
void TFormBsoCardNew::CreateListByFilter()
{
    SetList(TpdBSOObjNewList::CreateAllFree(GetSession()));
}

void TFormBsoCardNew::CreateListByType()
{
    // The parameters are positional: department, holder, date for the first type, and
    // organisation, date for the second. Reading with value(i) gives an invalid QVariant past the
    // end, so a short array yields empty arguments instead of an out-of-range access.
    const QVariantList param = GetListParam().toList();
    switch (ListType) {
    case ByPdrMolListType:
        SetList(TpdBSOObjNewList::CreateFreeByPdrMol(GetSession(), VariantToObjectID(param.value(0)),
                                                     VariantToObjectID(param.value(1)), BsoParamDate(param.value(2))));
        return;
    case ByOrgListType:
        SetList(TpdBSOObjNewList::CreateFreeByOrg(GetSession(), VariantToObjectID(param.value(0)),
                                                  BsoParamDate(param.value(1))));
        return;
    case ForTicketsListType:
        // The whole array is passed on and matched with the names by position, so the opener must
        // give the blank type first and the number second.
        SetList(TPDList::CreateBySQLFile(&TpdBSOObjNewList::staticMetaObject, GetSession(),
                                         &TpdBSOObjNew::staticMetaObject, param,
                                         QStringList {QStringLiteral("BSOTYPEID"), QStringLiteral("NUM")},
                                         QStringLiteral("CreateBSOObjForTickets")));
        return;
    default:
        CreateListByFilter();
    }
}

void TFormBsoCardNew::LoadList()
{
    // The base class loads first, because the dataset is extended only once it holds a list.
    // Without the extra paths the dotted columns would have no fields to show; with no list set
    // there is nothing to extend.
    TFormBaseCxGrid::LoadList();
    if (Dataset()->PDList())
        Dataset()->ExtendDefaultFields(GetPDClass(), CardNewPaths);
}
