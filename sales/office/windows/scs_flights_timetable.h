// "Расписание чартерных рейсов": the rows of the flight timetable, replaced from the flight list
// file of the ticket office's settings.
#pragma once

#include <forms/lists/form_base_db_grid.h>

class QAction;

// The rows are only listed, deleted and replaced by a load: adding, editing, copying and the
// record form are off.
class TFormFlightsTimeTable : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6128")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdFlightsTimeTable")
    Q_CLASSINFO("PDListClass", "TpdFlightsTimeTableList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormFlightsTimeTable(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // "Загрузить из файла": the load, then the list shown again.
    void LoadFromXmlFile();

    QAction *pmLoadFromXmlFile = nullptr;
    // "Загрузить по web-ссылке" has no command.
    QAction *pmLoadfromWebService = nullptr;
};

// Enters the window in the form registry; a second call changes nothing.
void RegisterFlightsTimeTableForm();
