// Plain descriptions shared by the data grid, the vertical grid and the tree list.
#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <Qt>
#include <functional>

class QAbstractItemModel;
class QMimeData;
class QWidget;

// Item-data roles the grid layer reads from source models and answers from its own models.
namespace GridRole {
enum : int {
    // A source model may name its columns by this header role (else the display text is used).
    FieldName = Qt::UserRole + 0x4701,
    RowKind,      // GridRowKind of a grid row
    SourceRow,    // source row of a data row, -1 otherwise
    GroupLevel,   // nesting level of a group row (0 outermost)
    GroupCount,   // number of data rows under a group row
};
}

enum class GridRowKind { Data, Group, GroupFooter, Detail };

// Mime types of a column header and of a group-panel entry dragged between header and panel.
namespace GridMime {
inline constexpr const char *Column = "application/x-zelmar-grid-column";
inline constexpr const char *Group = "application/x-zelmar-grid-group";
}

// How a column shows and edits its value.
enum class GridColumnKind {
    Text,
    MaskedText,
    Number,
    Currency,
    Date,
    Time,
    DateTime,
    Check,      // stored as 1 / 0
    PickList,   // one of a fixed list of texts
    ImagePick,  // an image index chosen from an image list
    Memo,
    Button,     // a text with buttons that emit the grid's buttonClicked
    Lookup,     // a reference-book choice through the lookup hook
    Picture,    // an image held in the field, shown only
    RowNumber,  // the running number of the row, not bound to a field
};

// Summary kinds; the numbering is the one stored in saved layouts.
enum class GridSummaryKind { None = 0, Sum = 1, Min = 2, Max = 3, Count = 4, Average = 5 };

// Sort state of a column as stored in layouts: 0 none, 1 down (descending), 2 up (ascending).
enum class GridSortState { None = 0, Down = 1, Up = 2 };

enum class GridDetailTabs { None, Left, Top };

// What the in-place editor of a column (or a vertical-grid row) is.
struct GridEditorSpec
{
    GridColumnKind kind = GridColumnKind::Text;
    QString mask;              // masked text: an edit mask ("!9999999999;1;_")
    int decimals = -1;         // number and currency: digits after the point, -1 any
    int maxLength = 0;         // text: 0 means no limit
    QStringList items;         // pick list texts
    QList<QIcon> images;       // image pick: empty means the grid's image list
    QStringList imageTexts;    // image pick: optional text per image
    QStringList buttons;       // button and lookup editors: button captions ("…" when empty)
    bool textReadOnly = false; // button editors whose text cannot be typed
    // Lookup: the reference book number, the key fields asked for ("ID;Name") and the
    // fields that receive the answer's elements in order (empty: the column's own field
    // receives the first element).
    int lookupBook = 0;
    QString lookupKeyFields;
    QStringList lookupResultFields;
    QString lookupFilterName;
    // A named editor of the editor registry ("Calculator", "Hyperlink", a lookup list a form
    // registered); empty: the editor of `kind`. The column keeps `kind` for its display,
    // alignment and summaries.
    QString editorKind;
};

// One column of the data grid or the tree list.
struct GridColumn
{
    QString name;          // component name ("ColumnPP"); matched in layouts when no field
    QString fieldName;     // source field; empty for the row number and unbound columns
    QString caption;
    GridEditorSpec editor;
    QString displayFormat; // numbers: ",0.######"; dates: "dd.mm.yyyy"
    Qt::Alignment alignment = {}; // empty: by kind (numbers right, check boxes centred)
    int width = 80;
    int minWidth = 16;
    int band = -1;
    bool visible = true;
    bool readOnly = false;
    bool sortable = true;
    bool filterable = true;
    bool movable = true;
    bool groupable = true;
    bool customizable = true; // offered in the column customisation window
    bool tabStop = true;
    QString hint;
    int tag = 0;
    int rowIndex = 0;   // the row inside its band (a band of two rows stacks its columns)
    QColor color;       // a static background of the column's cells (invalid: none)
    QColor headerColor; // the background of the column's caption (invalid: the style's)

    GridColumnKind kind() const { return editor.kind; }
    Qt::Alignment effectiveAlignment() const;
    QString layoutName() const { return fieldName.isEmpty() ? name : fieldName; }
};

struct GridBand
{
    QString caption;
    bool visible = true;
    bool fixedLeft = false; // stays at the left edge while the columns scroll
};

struct GridSortKey
{
    int column = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
    bool operator==(const GridSortKey &o) const { return column == o.column && order == o.order; }
};

// A footer or group summary. The value is taken over `fieldName` (empty: the field of
// `column`); it is shown under `column`. A group summary with `linkedColumn` >= 0 is shown
// only in the group rows of groups by that column.
struct GridSummaryItem
{
    int column = -1;
    GridSummaryKind kind = GridSummaryKind::Sum;
    QString format;
    QString fieldName;
    int linkedColumn = -1;
};

struct GridCellStyle
{
    QColor background;
    QColor foreground;
    bool bold = false;
    bool italic = false;
    bool isEmpty() const { return !background.isValid() && !foreground.isValid() && !bold && !italic; }
};

// A styling rule over the source rows: when the condition holds for a row, the style goes to
// the row (column -1) or to one grid column, and `readOnly` forbids editing there.
using GridRowCondition = std::function<bool(const QAbstractItemModel *source, int sourceRow)>;
struct GridStyleRule
{
    GridRowCondition condition;
    int column = -1;
    GridCellStyle style;
    bool readOnly = false;
};

// The source column whose field name (the GridRole::FieldName header, else the display
// header) equals `field`, ignoring case; -1 when none.
int gridColumnOfField(const QAbstractItemModel *model, const QString &field);

// A key value as a text that equal keys of different numeric types share (1, 1.0 and "1"
// give "1"); empty for a null value.
QString gridKeyText(const QVariant &value);

// The background, foreground or font item data of a style for `role`; invalid when the style
// sets nothing for that role.
QVariant gridStyleData(const GridCellStyle &style, int role);

// The named styles of the grids (content read-only, error and category rows).
namespace GridStyles {
GridCellStyle readOnlyContent(); // clInfoBk
GridCellStyle error();           // red text
GridCellStyle category();
}

// Asked when the user presses the button of a lookup column or row; answers true with the
// chosen values (one per requested key field) or false when the choice was cancelled.
struct GridLookupRequest
{
    QWidget *parent = nullptr;
    GridEditorSpec editor;
    QVariant currentValue;
    QString currentText;
    int sourceRow = -1;
    int column = -1;
};
using GridLookupHook = std::function<bool(const GridLookupRequest &request, QVariantList &result)>;

// The mime type of rows dragged out of a grid: a list of source rows.
inline constexpr const char *GridRowsMimeType = "application/x-zelmar-grid-rows";
// The mime type that names the grid rows were dragged from.
inline constexpr const char *GridSourceMimeType = "application/x-zelmar-grid-source";

// Rows dragged onto a data grid: from another grid (`sourceGrid`, `sourceRows` its source rows)
// or any other widget (`mime` only). `targetRow` is the source row of the target grid dropped
// onto, -1 for the grid's empty area. `dropping` is false while the rows are only moved over.
struct GridDrop
{
    const QMimeData *mime = nullptr;
    QWidget *sourceGrid = nullptr;
    QList<int> sourceRows;
    int targetRow = -1;
    Qt::DropAction action = Qt::MoveAction;
    bool dropping = false;
};
// Answers false to refuse a drop (the veto of the form).
using GridDropHook = std::function<bool(const GridDrop &drop)>;
// Answers false for a source row that cannot be selected (a folder row of a list).
using GridCanSelectHook = std::function<bool(int sourceRow)>;
