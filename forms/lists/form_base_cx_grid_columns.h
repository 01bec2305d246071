// The builders and stores of the second-family list grid: columns routed to the views of the
// detail levels, vertical-grid rows, the level settings file "Levels.ini", the sheet layout of
// the main view, the read-only switches, and the detail SQL and export file names.
#pragma once

#include <QIcon>
#include <QList>
#include <QString>

class DataGrid;
struct GridColumn;
struct QMetaObject;
class QWidget;
class TDMSession;
class TListSettings;
class TpdReportBandList;
class TpdReportColumnList;
class TpdReportVColumnList;
class TpdTree;
class VerticalGrid;

using TFormClass = const QMetaObject *;

// The main view of a second-family grid and the level it sits on, as the stored files name them.
inline constexpr const char *CxMainViewName = "TableView1";
inline constexpr const char *CxMainLevelName = "cxGridLevel1";

// The editor of a column setting's ColumnType: text, currency (",0.######"), image pick, check
// box, then a blob (a picture in the first family, a memo in the second) and, in the second
// family, time.
void ApplyReportColumnType(GridColumn &column, int type, const QList<QIcon> &images, bool secondFamily);

// The view a column setting goes to: 0 the main view, N the view of detail level N; none when
// that level does not exist.
DataGrid *CxViewOf(DataGrid *grid, int viewType);

// Columns and bands of the grid's views from the column settings, in Num order: a setting
// whose Band differs from the last one seen opens a band in its view; columns marked OnlyAdmin
// only for an administrator or a tree administrator of the node; one column per field and
// view; SumGroup groups by the column with a sum and a count "Кол-во: 0"; Group puts a footer
// sum on the column. Columns that stood before and carry a tag take the setting's hidden flag
// and position.
void BuildCxColumns(TFormClass formClass, DataGrid *grid, TpdReportColumnList *columns, TpdTree *node,
                    TDMSession *session, const QList<QIcon> &images = {}, TpdReportBandList *bands = nullptr);
// Captions and hidden flags of the main view's columns whose field a setting names.
void RenameCxColumns(TFormClass formClass, DataGrid *grid, TpdReportColumnList *columns,
                     TpdReportBandList *bands = nullptr);
// The vertical grid's rows, as the first family builds them.
void BuildCxVerticalGrid(TFormClass formClass, VerticalGrid *grid, TpdReportVColumnList *rows,
                         const QList<QIcon> &images = {});

// The level settings of the file (sections per level name): every detail level's "Caption",
// its "DetailTabsPosition" for the main level (the last one wins), and "TabsForEmptyDetails"
// of the main level's own section. A missing or unreadable file changes nothing.
void LoadCxLevels(DataGrid *grid, const QString &levelsFile);
// Writes one level's section: the main level (-1) or detail level `level`, with its caption
// and its own detail-tab options.
void SaveCxLevel(DataGrid *grid, int level, const QString &levelsFile);
// The name of a level as the file keys it.
QString CxLevelName(DataGrid *grid, int level);
// One view's layout, alone in its file, under the view's name (file re-created).
bool SaveCxViewLayout(DataGrid *view, const QString &viewName, const QString &fileName);

// The main view's layout (filter and summaries included) in the sheet's user layout file of the
// form class, or in the explicit file.
void SaveCxSheetLayout(TFormClass formClass, DataGrid *grid, const QString &sheet, const QString &fileName = QString());
// Restores it; a missing or unreadable file, the default-layout flag or noStoredLayout give
// every view best-fit widths.
void LoadCxSheetLayout(TFormClass formClass, DataGrid *grid, TDMSession *session, const QString &fileName,
                       const QString &sheet, bool noStoredLayout = false);

// Read-only: the view's read-only style and every column but "ColumnPP" read-only (in an edit
// dialog in edit mode the columns its KeepEditable names excepted); editable: each column
// editable when it has a tab stop.
void SetCxGridReadOnly(DataGrid *grid, bool readOnly, QWidget *form = nullptr);
void SetCxColumnReadOnly(DataGrid *grid, int column, bool readOnly, QWidget *form = nullptr);
// Shows or hides a column, never "ColumnPP".
void SetCxColumnVisible(DataGrid *grid, int column, bool visible);

// The detail SQL file of level N: the list type + stem ("_detail.sql", "_link_detail.sql") +
// "ib"/"ora" + N in the settings folder when it exists, else without the kind. Answers whether the file exists.
bool CxDetailSQLFile(const TListSettings &settings, int listType, int level, QString &fileName,
                     const QString &stem = QStringLiteral("_detail.sql"));
// The HTML export gets ".html" unless the name already ends so (any case); other kinds as the
// first family.
QString CxExportFileName(const QString &chosen, int filter);
