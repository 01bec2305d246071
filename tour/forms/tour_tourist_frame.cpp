// The tourists' grid frame.
#include "tour_tourist_frame.h"

#include <tour/model/tour_pd_tourist.h>

#include <forms/lists/brx_db_grid.h>

#include <core/model/pd_list_dataset.h>

// Fills a banded grid for tourists from one table of bands and columns. The constructor walks that
// table once, adding each band, hanging its columns under it and collecting the same field names,
// and then rebuilds the dataset's fields from the collected names. A column added to the table
// therefore reaches the grid and the dataset together.
TFrameTourTourist::TFrameTourTourist(QWidget *owner, const QString &name)
    : TFrameBaseGrid(owner, name)
{
    TbrxDBGrid *grid = DBGrid();
    const struct
    {
        const char *band;
        QList<std::pair<const char *, const char *>> columns;
    } bands[] = {
        {"Рус", {{"NameFirst", "Имя - Отчество"}, {"NameLast", "Фамилия"}}},
        {"Лат", {{"NameFirstEng", "First Name"}, {"NameLastEng", "Last Name"}}},
        {"",
            {{"BirthDat", "Дата рождения"}, {"Sex.Name", "Пол"}, {"Country.Name", "Гражданство"},
                {"DopInfo", "Примечание"}}},
        {"Паспорт",
            {{"PasportNum", "Номер"}, {"PasportDayMade", "Когда выдан"},
                {"PasportDeliveryBy", "Кем выдан"}, {"PasportDayEnd", "Действует. до"}}},
        {"Адрес",
            {{"City.Name", "Город"}, {"PostIndex", "Индекс"}, {"PostStreet", "Улица"},
                {"PostBuild", "Дом/корпус"}, {"PostFlat", "Квартира"}, {"Phone", "Телефон"}}},
    };
    // ID goes to the dataset without a grid column, so a row can be identified though its key is
    // not shown.
    QStringList fields {QStringLiteral("ID")};
    for (const auto &b : bands) {
        const int band = grid->addBand(QString::fromUtf8(b.band));
        for (const auto &[field, caption] : b.columns) {
            const QString f = QLatin1String(field);
            const bool date
                = f.contains(QLatin1String("Dat")) || f == QLatin1String("PasportDayEnd");
            const int column = grid->addColumn(f, QString::fromUtf8(caption),
                date ? GridColumnKind::Date : GridColumnKind::Text, 100);
            grid->setColumnBand(column, band);
            fields << f;
        }
    }
    grid->setBandsVisible(true);
    // The old fields go first, so the dataset ends up with ID and the fields of the table above.
    // Dotted names such as "Country.Name" are paths that start at TpdTourTourist.
    FDataset()->ClearFields();
    FDataset()->AddPathFields(&TpdTourTourist::staticMetaObject, fields);
}
