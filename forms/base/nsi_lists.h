// Lookup lists of the edits and grids, filled from reference-book tables, and small helpers of
// the forms (currency formats, file dialogs, embedded pages, text clean-ups).
#pragma once

#include <QString>
#include <QStringList>

class DataGrid;
class QComboBox;
class QStandardItemModel;
class QTextBrowser;
class QWidget;
class TbrxcxDBNsiEdit;
class TbrxDBLookupEdit;
class TbrxDBNsiEdit;
class TbrxDBPickEdit;
class TDMSession;
class TPDListDataset;
class TPDObject;
class VerticalGrid;
struct GridColumn;

// The statements are built from the edits' design properties and the mappers' table and id
// names, and run through a new query of the session.

// The names and ids of a reference-book edit (records named alike appear once, under their
// highest id), bound to the data source.
void LoadNsiEditList(TDMSession *session, TbrxDBNsiEdit *edit, TPDListDataset *dataSource);
void LoadNsiEditListCx(TDMSession *session, TbrxcxDBNsiEdit *edit, TPDListDataset *dataSource);

// The distinct names of a book and their ids (number texts at the same positions).
void LoadNsiNameItems(TDMSession *session, QStringList &items, QStringList &ids, const QString &className,
                      const QString &condition, const QString &nameColumn);
// The same into a combo box, first set to no selection.
void LoadNsiNameItems(TDMSession *session, QComboBox *combo, QStringList &ids, const QString &className,
                      const QString &condition, const QString &nameColumn);

// The list of a lookup row of a vertical grid: `sourceColumns`, `fieldNames`, `captions` and
// `widths` are ";"-separated (the first three of equal number, else "Количество полей не
// совпадает"); the rows go into `listModel`, which the row's lookup editor lists.
void LoadLookupRowList(TDMSession *session, VerticalGrid *grid, int row, const QString &className,
                       QStandardItemModel *listModel, const QString &condition, const QString &keyFieldNames,
                       const QString &widths, const QString &captions, const QString &fieldNames,
                       const QString &sourceColumns);
// The list of a lookup column of a data grid, bound to `boundFieldName`.
void LoadColumnLookupList(TDMSession *session, QStandardItemModel *listModel, const QString &condition,
                          const QString &captions, const QString &fieldNames, const QString &sourceColumns,
                          const QString &boundFieldName, const QString &className, DataGrid *grid, int column);

// The names of a book into a pick edit, in the order of the name column.
void LoadPickEditItems(TDMSession *session, TbrxDBPickEdit *edit, const QString &nameColumn,
                       const QString &condition, const QString &className);

// The three hooks of the lookup edit (registered by RegisterNsiLists).
void PrepareLookupEditList(TbrxDBLookupEdit *edit);
void LoadLookupEditList(TbrxDBLookupEdit *edit);
void LookupEditButtonClick(TbrxDBLookupEdit *edit, int button);
// Fills the lookup edit's hooks; a second call changes nothing.
void RegisterNsiLists();

// ",0." and one "0" per decimal place: the absolute value of the currency's RoundTo, 6
// without a currency.
QString CurrencyDisplayFormat(TPDObject *currency);
void SetCurrencyColumnFormat(GridColumn &column, TPDObject *currency);
// The twin of the second family: only for columns with a currency editor.
void SetCurrencyColumnFormatCx(GridColumn &column, TPDObject *currency);

// Fonts are Unicode: nothing to do.
void SetRussianCharset(QWidget *control);

// The file chosen in the open or save dialog; false (and an empty name) when cancelled.
bool OpenFileDialog(const QString &filter, const QString &initialFolder, QString &fileName);
bool SaveFileDialog(const QString &filter, QString &fileName);

// A Qt resource (":/…" or a name under ":/") shown as HTML in the browser; false when it is
// missing or empty.
bool ShowResourcePage(const QString &resourceName, QTextBrowser *browser);

QString LineBreaksToBlanks(const QString &text);
QString RemoveSpaces(const QString &text);
