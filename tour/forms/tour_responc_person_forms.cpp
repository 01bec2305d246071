// "Уполномоченные сотрудники".
#include "tour_responc_person_forms.h"

#include <tour/model/tour_pd_responc.h>

#include <forms/grid/data_grid.h>
#include <forms/lists/list_row_edit.h>
#include <refbooks/windows/sprstd_grid_columns.h>

// Lays out the grid of authorised employees in two bands, one for the texts printed in contracts
// and one for service fields that is then hidden, and hooks the model's check to the moment before
// a row is posted.
TFormTourResponcPerson::TFormTourResponcPerson(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Уполномоченные сотрудники"));
    DataGrid *grid = DBGrid();
    const int print = grid->addBand(
        QStringLiteral("Параметры для вывода на печать в договоре поля \"в лице .. \""));
    const int other = grid->addBand(QStringLiteral("Прочее "));
    grid->setColumnBand(grid->addRowNumberColumn(), print);
    // Field, caption and width of the printed texts, in display order. The captions are Cyrillic
    // and so are read as UTF-8, while the field names are plain Latin.
    const struct
    {
        const char *field;
        const char *caption;
        int width;
    } texts[] = {
        {"Fio", "Фамилия и инициалы сотрудника", 200},
        {"FioPrint", "в родительном падеже", 200},
        {"Post", "занимающего должность ...", 200},
        {"DocInfo", "действующего на основании ...", 200},
    };
    for (const auto &t : texts)
        grid->setColumnBand(AddListColumn(grid, QString::fromLatin1(t.field),
                                QString::fromUtf8(t.caption), GridColumnKind::Text, t.width),
            print);
    grid->setColumnBand(AddListColumn(grid, QStringLiteral("ID"), QStringLiteral("ID"),
                            GridColumnKind::Number, 80, true),
        other);
    grid->setColumnBand(AddListColumn(grid, QStringLiteral("Owner"), QStringLiteral("Пользователь"),
                            GridColumnKind::Text, 100, true),
        other);
    grid->setColumnBand(AddListColumn(grid, QStringLiteral("ChangeTime"),
                            QStringLiteral("Время изменения"), GridColumnKind::DateTime, 120, true),
        other);
    // Hiding the band keeps its three columns in the grid, so their fields stay reachable.
    grid->setBandVisible(other, false);
    grid->setBandsVisible(true);
    // The rule on what must be filled lives in CheckFilled() of the row's class; the form merely
    // calls it.
    ListCheckBeforePost<TpdTourResponcPerson>(
        this, [](TpdTourResponcPerson *row) { row->CheckFilled(); });
}
