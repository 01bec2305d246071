// The files that shape a list form: the settings folder and its installation files (columns,
// bands, vertical rows, tree script, ".ini" limits), the per-user layout folder with its ".grid"
// layouts, sheet tabs and property store, building grids from the column files, export and
// print of the list grid.
#pragma once

#include <forms/grid/grid_printer.h>

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DataGrid;
struct GridLayout;
class QObject;
class QWidget;
class TDMSession;
class TpdReportBandList;
class TpdReportColumnList;
class TpdReportVColumnList;
class TpdTree;
class VerticalGrid;

// The settings of one list form: its class name, settings name (the class name unless the
// form overrides it), tree node and session. Paths on disk are joined with "/"; in bundle mode
// the installation files are bundle names ("FormSettings\<name>\...").
class TListSettings
{
public:
    TListSettings(const QString &formClass, const QString &settingsName = QString(), TpdTree *node = nullptr,
                  TDMSession *session = nullptr);
    ~TListSettings();
    TListSettings(const TListSettings &) = delete;
    TListSettings &operator=(const TListSettings &) = delete;

    QString FormClass() const;
    QString SettingsName() const;
    TpdTree *Node() const;
    TDMSession *Session() const;

    // ReportsFolder + "/FormSettings/" + settings name; "FormSettings/" + name in bundle mode.
    QString GetSettingsFolder() const;
    // The settings folder + "/" + settings name: every installation file is it + a suffix.
    QString SettingsBase() const;
    // Whether an installation file exists (the bundle in bundle mode, else the disk), and its
    // text.
    static bool Exists(const QString &path);
    static QString ReadText(const QString &path);
    // The suffix with the locale number when that file exists, else the plain suffix.
    QString LocaleVariant(const QString &stem) const;
    // "ib" on an InterBase-kind session, "ora" on any other.
    QString KindSuffix() const;
    // stem + "ib"/"ora" when that file exists, else stem.
    QString KindVariant(const QString &stem) const;
    // The list SQL file of a list type in the settings folder; empty when none exists.
    QString ListSqlFile(int listType) const;

    // The column settings (the node's FilterName variant first), sorted by Num; none when no
    // file exists. Read once; owned by these settings.
    TpdReportColumnList *GetColumnSettings();
    TpdReportVColumnList *GetVColumnSettings();
    TpdReportBandList *GetBands();
    // The ".column" file GetColumnSettings read; empty when none.
    QString ColumnSettingsFile();

    // The user layout folder FormFolder + "/Form/" + user + "/" + form class, its levels
    // created when missing. A missing form folder shows "Не задана директория " + folder and
    // goes on; a level that cannot be made raises "Невозможно создать директорию " + path.
    QString GetUserLayoutFolder() const;
    // A named file of that folder: name + ".grid".
    QString GetUserLayoutFile(const QString &name) const;

    // The sheet's ".grid" file; errors while writing are ignored.
    void SaveGridLayout(const DataGrid *grid, const QString &sheet) const;
    // The design layout first (unless stored layouts are off: IgnoreStoredSettings or
    // noStoredLayout), then the sheet's file when it exists; without a file every column is
    // best-fitted.
    void LoadGridLayout(DataGrid *grid, const QString &sheet, const GridLayout *design = nullptr,
                        bool noStoredLayout = false) const;

    // The sheet tabs kept in "tab_captions.grid": captions, and the current one (the last line
    // marked "1"; the first without a mark). False when the file does not exist.
    bool ReadTabCaptions(QStringList *captions, int *current) const;
    void WriteTabCaptions(const QStringList &captions, int current) const;
    // The ini file of the form's property store ("cxPropStore.grid").
    QString PropStoreFile() const;

    // The tree condition: empty unless the node has a FilterName and a tree script exists;
    // the script runs with "FilterName" and "DateWorkTomorrow" and gives "Result". A script
    // that does not compile raises its message.
    QString GetTreeSQL() const;

    // Applies the ".ini" limits for the current user (see CheckListIni); answers FullCollapse.
    bool CheckIni() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The ".ini" access limits of a list: [Init] IsAdmin raises "Отчет доступен только
// администратору" for a user who is not an administrator; [Init] AllowUsers raises
// "Отчет для пользователя " + name + " не доступен" for such a user whose name it does not
// contain. Answers [Grid] FullCollapse (collapse every group). An empty text limits nothing.
bool CheckListIni(const QString &iniText, const QString &userName, bool isAdministrator);

// Builds the grid's columns and bands from the column settings (column-file mode): columns
// marked OnlyAdmin only for an administrator or a tree administrator of the node.
void BuildColumns(DataGrid *grid, TpdReportColumnList *columns, TpdTree *node, const QList<QIcon> &images = {},
                  TpdReportBandList *bands = nullptr);
// Captions and hides the designed columns whose field a setting names.
void RenameColumns(DataGrid *grid, TpdReportColumnList *columns);
// A centred, collapsed category "Описание", then the rows of the settings: Group 1 opens a
// category, any other setting is a row bound to its field under the current category.
void BuildVerticalGrid(VerticalGrid *grid, TpdReportVColumnList *rows);

// Every view of a grid with detail levels (the main view by its object name, each level by
// its name) stored as layout text in one ini file; loading best-fits every view when the
// file is missing, stored layouts are off, or a view's text does not restore.
void SaveCxGridViews(const QString &fileName, DataGrid *grid);
void LoadCxGridViews(const QString &fileName, DataGrid *grid, bool noStoredLayout = false);

// Stores named properties of objects into an ini file (section: the object's name).
class TListPropStore
{
public:
    void Add(QObject *object, const QStringList &properties);
    void Save(const QString &fileName) const;
    void Restore(const QString &fileName) const;
    bool IsEmpty() const { return m_items.isEmpty(); }

private:
    QList<std::pair<QPointer<QObject>, QStringList>> m_items;
};

// The questions of an export, dialogs by default (tests answer them).
struct TListExportAsk
{
    // The save dialog: false when cancelled; filter is 1 spreadsheet, 2 HTML, 3 text, 4 XML.
    std::function<bool(QWidget *parent, QString *fileName, int *filter)> chooseFile;
    // A confirmation: answers QMessageBox::Yes, No or Cancel.
    std::function<int(QWidget *parent, const QString &question, bool withCancel)> ask;
    std::function<void(const QString &fileName)> openFile;
};
TListExportAsk &ListExportAsk();
// The save dialog's filter of the list export.
QString ListExportFilter();
// The file name an export of that filter writes.
QString ListExportFileName(const QString &chosen, int filter);
// Asks for a file and whether to export the selected rows only (when rows are selected),
// writes the grid's rows and offers to open the file. Answers the file written (empty when
// cancelled or failed; a failure is shown).
QString ExportGrid(QWidget *form, DataGrid *grid);
// What a grid family changes in that export: the file name of a choice and the text kind.
struct ListExportKinds
{
    std::function<QString(const QString &chosen, int filter)> fileName;
    GridExportFormat text = GridExportFormat::Text;
};
QString ExportGrid(QWidget *form, DataGrid *grid, const ListExportKinds &kinds);

// The page of a printed list: A4, margins 20/10/10/10 mm, header 3.374 mm, footer 6.35 mm, the
// list's fonts.
GridPrintSettings ListPrintSettings(const QString &title);
// Shows the grid's print preview with those settings.
void PrintGrid(DataGrid *grid, const QString &title);
