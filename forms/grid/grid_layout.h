// The plain description of a data grid's layout that the forms store and give back.
#pragma once

#include <QList>
#include <QString>

// One column of a stored layout, matched to a grid column by field name (or by the
// column's name when it has no field).
struct GridLayoutColumn
{
    QString name;
    bool visible = true;
    int band = -1;
    int position = 0;   // place among all columns, left to right
    int rowIndex = 0;   // row inside the band
    int groupIndex = -1;
    int sortState = 0;  // GridSortState: 0 none, 1 down, 2 up
    int sortIndex = -1; // priority among the sorted columns
    int width = 0;
    int footerKind = 0; // GridSummaryKind of the column's first footer summary
    bool hasFilter = false;
    QString filterText;

    bool operator==(const GridLayoutColumn &o) const = default;
};

struct GridLayoutBand
{
    int index = 0;
    QString caption;
    bool visible = true;
    bool fixedLeft = false; // stays at the left while the other columns scroll
    bool operator==(const GridLayoutBand &o) const = default;
};

struct GridLayout
{
    bool filterActive = true;
    bool bandsShown = false;
    bool groupPanelShown = false;
    bool footerShown = false;
    bool filterRowShown = false;
    QList<GridLayoutBand> bands;
    QList<GridLayoutColumn> columns;

    bool operator==(const GridLayout &o) const = default;
    bool isEmpty() const { return columns.isEmpty() && bands.isEmpty(); }

    // A text of "[section]" headers and "key=value" lines; fromText answers false on a text
    // that is not such a layout.
    QString toText() const;
    static bool fromText(const QString &text, GridLayout *layout);
};
