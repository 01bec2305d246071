// "Список туристов".
#include "tour_tourist_forms.h"

#include <tour/model/tour_pd_tourist.h>

#include <forms/grid/data_grid.h>

#include <core/base/fw_exceptions.h>

// Sets up the list window of tourists. The constructor hides the columns that came with the base
// grid and then adds the tourist columns, read-only and each with its own starting visibility.
// FormShow turns on the choice of several rows before the base shows the form, and
// CreateListByType decides by ListType which list of tourists is put into it.
TFormTourTourist::TFormTourTourist(QWidget *owner, const QString &keySuffix)
    : TFormFlowcxDoc2(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Список туристов"));
    DataGrid *grid = cxGrid();
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width;
        bool visible;
    } columns[] = {
        {"NameLast", "Фамилия", GridColumnKind::Text, 160, true},
        {"NameFirst", "Имя", GridColumnKind::Text, 180, true},
        {"Passport", "Паспорт", GridColumnKind::Text, 120, false},
        {"DopInfoEng", "Инфо", GridColumnKind::Text, 120, false},
        {"Sex.Name", "Пол", GridColumnKind::Text, 50, false},
        {"PasportNum", "Паспорт", GridColumnKind::Text, 100, false},
        {"Phone", "Телефон", GridColumnKind::Text, 100, false},
        {"PhoneCell", "Моб. телефон", GridColumnKind::Text, 100, false},
        {"ClientType.Name", "Тип", GridColumnKind::Text, 100, false},
    };
    // the document columns of the base (owner, change time, id, status, process, state) stay
    // hidden until the user shows them
    for (int column = 0; column < grid->columnCount(); ++column)
        grid->setColumnVisible(column, false);
    for (const auto &c : columns) {
        // The field names are plain ASCII, while the captions are Cyrillic and must be decoded as
        // UTF-8. These columns come after the hiding loop, otherwise that loop would hide the two
        // names as well.
        const int column = grid->addColumn(
            QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width);
        grid->setColumnReadOnly(column, true);
        grid->setColumnVisible(column, c.visible);
    }
}

void TFormTourTourist::FormShow()
{
    SetMultiSelect(true);
    TFormFlowcxDoc2::FormShow();
}

void TFormTourTourist::CreateListByType()
{
    // Type 1 is the one kind answered here; any other value goes on to the base.
    if (ListType != 1)
        TFormFlowcxDoc2::CreateListByType();
    else
        SetList(TpdTourTouristList::CreateLikeName(GetSession(), GetListParam().toString()));
}
