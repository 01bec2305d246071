// "Расписание чартерных рейсов".
#include "scs_flights_timetable.h"

#include <sales/office/scs_office_timetable.h>

#include <forms/base/form_base_mdi.h>
#include <forms/lists/brx_db_grid.h>
#include <refbooks/windows/sprstd_grid_columns.h>

#include <QAction>
#include <QMenu>

// Lists the flight timetable in a grid and lets a file load replace its rows. The constructor adds
// the four columns, takes away the commands that add or change a row, and puts two load items
// below a separator in the main menu. The file item runs the load in this window's session and
// then refreshes the list, in that order, so that the grid shows the loaded rows.
TFormFlightsTimeTable::TFormFlightsTimeTable(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Расписание чартерных рейсов"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("FlightNumber"), QStringLiteral("Номер рейса"), GridColumnKind::Text, 100);
    AddListColumn(grid, QStringLiteral("OrigFrom"), QStringLiteral("Откуда"), GridColumnKind::Text, 80);
    AddListColumn(grid, QStringLiteral("DestTo"), QStringLiteral("Куда"), GridColumnKind::Text, 80);
    AddListColumn(grid, QStringLiteral("FlightDate"), QStringLiteral("Дата рейса"), GridColumnKind::Date, 90);
    // "aDelete" is not in this list, so deleting stays with the base grid.
    for (const char *action : {"aInsert", "aEdit", "aCopy", "aForm"})
        SetActionHandler(QLatin1String(action), nullptr);

    pmLoadFromXmlFile = new QAction(QStringLiteral("Загрузить из файла"), this);
    pmLoadFromXmlFile->setObjectName(QStringLiteral("pmLoadFromXmlFile"));
    pmLoadfromWebService = new QAction(QStringLiteral("Загрузить по web-ссылке"), this);
    pmLoadfromWebService->setObjectName(QStringLiteral("pmLoadfromWebService"));
    pmMainMenu()->addSeparator();
    pmMainMenu()->addAction(pmLoadFromXmlFile);
    pmMainMenu()->addAction(pmLoadfromWebService);
    connect(pmLoadFromXmlFile, &QAction::triggered, this, [this] { RunGuarded([this] { LoadFromXmlFile(); }); });
}

void TFormFlightsTimeTable::LoadFromXmlFile()
{
    LoadFlightsTimeTableFromFile(GetSession());
    RefreshExecute(true);
}

void RegisterFlightsTimeTableForm()
{
    // The class name is the registry key: a repeated call finds the entry and skips the
    // registration.
    if (!LookupFormClass(QLatin1String(TFormFlightsTimeTable::staticMetaObject.className())))
        RegisterFormClass(&TFormFlightsTimeTable::staticMetaObject, QStringLiteral("Расписание чартерных рейсов"));
}
