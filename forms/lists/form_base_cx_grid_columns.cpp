// Columns, levels, stored layouts and read-only switches of the second-family list grid.
#include "form_base_cx_grid_columns.h"

#include <forms/base/form_base.h>
#include <forms/base/form_base_db.h>
#include "grid_routines.h"
#include "list_settings.h"

#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/grid/vertical_grid.h>
#include <reports/form_pd_report_columns.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

// Builds the columns, bands, groupings and footers of a list grid and its detail grids from report
// settings, and keeps level options, layouts and read-only states for the same grid. A numeric
// view type picks the target view, and a case-insensitive field name ties a setting to a column in
// it. Layouts and level options go through ini files: saving writes keys under a view or level
// name, and loading reads the same keys back. A layout that cannot be used ends in best-fit
// widths. The read-only and visibility switches pass over the column named ColumnPP.
const QString CxColumnPP = QStringLiteral("ColumnPP");
const QString CxFooterFormat = QStringLiteral(",0.######");
const QString CxLayoutKey = QStringLiteral("/Layout");

// With no node only the administrator test decides, because the && stops before IsTreeAdmin is
// called.
bool cxSeesAdminColumns(TpdTree *node)
{
    return IsAdministrator() || (node && IsTreeAdmin(node));
}

// Gives the first match ignoring case, or -1, which callers must test before using it as a column
// index.
int cxColumnOfField(DataGrid *view, const QString &field)
{
    for (int c = 0; c < view->columnCount(); ++c)
        if (view->column(c).fieldName.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// The list starts with the grid itself, followed by its direct detail grids in level order. It
// does not descend into detail levels those grids may have themselves.
QList<DataGrid *> cxAllViews(DataGrid *grid)
{
    QList<DataGrid *> views{grid};
    for (int i = 0; i < grid->detailLevelCount(); ++i)
        views << grid->detailGrid(i);
    return views;
}

void cxBestFitAll(DataGrid *grid)
{
    for (DataGrid *view : cxAllViews(grid))
        view->bestFitAll();
}

// Writes the words LoadCxLevels compares against, so a change here has to be made there too. Any
// position other than None and Left is stored as dtpTop.
QString cxTabsText(GridDetailTabs tabs)
{
    switch (tabs) {
    case GridDetailTabs::None:
        return QStringLiteral("dtpNone");
    case GridDetailTabs::Left:
        return QStringLiteral("dtpLeft");
    default:
        return QStringLiteral("dtpTop");
    }
}

// An explicit file name wins, and the settings of the form class are asked only when it is empty.
// Saving and loading both resolve the file here, so the same arguments lead both to the same file.
QString cxSheetFile(TFormClass formClass, const QString &sheet, const QString &fileName)
{
    if (!fileName.isEmpty())
        return fileName;
    return TListSettings(QLatin1String(formClass->className())).GetUserLayoutFile(sheet);
}

} // namespace

// Type 0 and any number outside 1 to 5 end as plain text. Only the currency case sets a display
// format; the others leave the one already in the column. Example: type 4 gives a memo with
// secondFamily set and a picture without it, while type 5 gives time or plain text.
void ApplyReportColumnType(GridColumn &col, int type, const QList<QIcon> &images, bool secondFamily)
{
    switch (type) {
    case 1:
        col.editor.kind = GridColumnKind::Currency;
        col.displayFormat = CxFooterFormat;
        break;
    case 2:
        col.editor.kind = GridColumnKind::ImagePick;
        if (secondFamily)
            col.editor.images = images;
        break;
    case 3:
        col.editor.kind = GridColumnKind::Check;
        break;
    case 4:
        col.editor.kind = secondFamily ? GridColumnKind::Memo : GridColumnKind::Picture;
        break;
    case 5:
        col.editor.kind = secondFamily ? GridColumnKind::Time : GridColumnKind::Text;
        break;
    default:
        col.editor.kind = GridColumnKind::Text;
        break;
    }
}

// View types count from 1 for details while detailGrid counts from 0, hence the minus one. With
// two detail levels, 2 gives detailGrid(1), and 3 or -1 gives null, so callers have to test the
// result.
DataGrid *CxViewOf(DataGrid *grid, int viewType)
{
    if (viewType == 0)
        return grid;
    return viewType > 0 && viewType <= grid->detailLevelCount() ? grid->detailGrid(viewType - 1) : nullptr;
}

// Works in passes whose order matters: first the new columns, then the tagged old ones, then
// hidden bands, and footers last. The band pass needs the bands opened by the column pass, and the
// footer pass looks up columns that must already exist. A null column list leaves the grid
// untouched, while an empty one still clears the main view's group summaries.
void BuildCxColumns(TFormClass, DataGrid *grid, TpdReportColumnList *columns, TpdTree *node, TDMSession *,
                    const QList<QIcon> &images, TpdReportBandList *bands)
{
    if (!columns)
        return;
    const bool admin = cxSeesAdminColumns(node);
    // Used by both the column pass and the footer pass, so a column withheld from a user gets no
    // footer sum either.
    auto visibleTo = [admin](TpdReportColumn *s) { return s->OnlyAdmin() != 1 || admin; };
    // the columns that stood before the build: those with a tag follow the settings afterwards
    QList<int> kept;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->column(c).tag != 0)
            kept << c;

    // Holds the band of the last setting seen, whichever view it went to. It starts with the first
    // setting's band, which is placed on the main view here, so the loop does not open that band a
    // second time there.
    QString bandText;
    if (columns->Count() > 0) {
        bandText = columns->Item(0)->Band();
        if (grid->bandCount() == 0)
            grid->addBand(bandText);
        else
            grid->setBandCaption(0, bandText);
        if (!bandText.isEmpty())
            grid->setBandsVisible(true);
    }
    // The column loop appends to the summaries a view already has, so without this reset a second
    // build would add to the main view's earlier ones.
    grid->setGroupSummaries({});
    // Updates stay off until the last line of the method. A return added in between would have to
    // switch them on again, or the grid would stop repainting.
    grid->setUpdatesEnabled(false);
    if (!images.isEmpty())
        grid->setImages(images);

    for (int i = 0; i < columns->Count(); ++i) {
        TpdReportColumn *s = columns->Item(i);
        DataGrid *view = CxViewOf(grid, s->ColumnViewType()->ValueIndex());
        if (!view)
            continue;
        // Compares with the previous setting only, so bands A, A, B, A in one view open A, B and
        // then a second A. The test stands before the admin and duplicate checks, so a band can
        // open even when its column is then skipped. A view without bands gets one in any case,
        // which keeps the band index below from being -1.
        if (s->Band() != bandText || view->bandCount() == 0) {
            bandText = s->Band();
            view->addBand(bandText);
            if (!bandText.isEmpty())
                view->setBandsVisible(true);
        }
        // The first setting for a field wins within a view, and a column that stood before the
        // build also counts. The same field may still appear once in each of several views.
        if (!visibleTo(s) || cxColumnOfField(view, s->FieldName()) >= 0)
            continue;
        GridColumn col;
        ApplyReportColumnType(col, s->ColumnType()->ValueIndex(), images, true);
        col.name = s->FieldName();
        col.fieldName = s->FieldName();
        col.caption = s->Name();
        // A band opened just above is the last one of the view, so the new column lands in it.
        col.band = view->bandCount() - 1;
        // Zero means no width was set and keeps the default of GridColumn.
        if (s->Width() != 0)
            col.width = s->Width();
        col.visible = s->HideColumn() != 1;
        col.readOnly = s->ReadOnlyColumn() == 1;
        const int c = view->addColumn(col);
        if (s->SumGroup() == 1) {
            view->groupBy(c, 0);
            GridSummaryItem sum;
            sum.column = c;
            sum.kind = GridSummaryKind::Sum;
            // An empty SumColumn sums the column's own field. With field QTY and SumColumn TOTAL
            // the group shows the sum of TOTAL; with SumColumn empty it shows the sum of QTY.
            sum.fieldName = s->SumColumn().isEmpty() ? s->FieldName() : s->SumColumn();
            sum.format = s->SumFormat();
            sum.linkedColumn = c;
            // Copied from the sum, so the count shares its column, field and linked column and
            // differs only in kind and format.
            GridSummaryItem count = sum;
            count.kind = GridSummaryKind::Count;
            count.format = QStringLiteral("Кол-во: 0");
            // The list is read, extended and set back whole, so summaries added by earlier
            // settings of this view survive.
            QList<GridSummaryItem> items = view->groupSummaries();
            items << sum << count;
            view->setGroupSummaries(items);
        }
        if (s->PreviewColumn() == 1) {
            view->setPreview(c, s->PreviewLines());
            view->setPreviewVisible(true);
        }
    }
    // The first setting with the field decides, and columns with an empty field name are left
    // alone. Example: a tagged column "price" and a setting "PRICE" with HideColumn 1 and Num 3
    // give a hidden column moved to position 3.
    for (int c : kept) {
        const QString field = grid->column(c).fieldName.toUpper();
        for (int i = 0; i < columns->Count(); ++i) {
            TpdReportColumn *s = columns->Item(i);
            if (field.isEmpty() || s->FieldName().toUpper() != field)
                continue;
            grid->setColumnVisible(c, s->HideColumn() != 1);
            grid->moveColumn(c, s->Num());
            break;
        }
    }
    // Bands are matched by exact caption in the main view, and only the first band with that
    // caption is hidden.
    if (bands) {
        for (int i = 0; i < bands->Count(); ++i) {
            if (bands->Item(i)->NotVisible() != 1)
                continue;
            for (int b = 0; b < grid->bandCount(); ++b)
                if (grid->band(b).caption == bands->Item(i)->Name()) {
                    grid->setBandVisible(b, false);
                    break;
                }
        }
    }
    // A pass of its own, because the column loop skips fields that already had a column, and those
    // must get their footer sum too. A setting whose view or column is not found is passed over.
    for (int i = 0; i < columns->Count(); ++i) {
        TpdReportColumn *s = columns->Item(i);
        if (s->Group() != 1 || !visibleTo(s))
            continue;
        DataGrid *view = CxViewOf(grid, s->ColumnViewType()->ValueIndex());
        const int c = view ? cxColumnOfField(view, s->FieldName()) : -1;
        if (c < 0)
            continue;
        view->setFooterSummary(c, GridSummaryKind::Sum, CxFooterFormat);
        view->setFooterVisible(true);
    }
    grid->setUpdatesEnabled(true);
}

void RenameCxColumns(TFormClass, DataGrid *grid, TpdReportColumnList *columns, TpdReportBandList *)
{
    RenameColumns(grid, columns);
}

void BuildCxVerticalGrid(TFormClass, VerticalGrid *grid, TpdReportVColumnList *rows, const QList<QIcon> &)
{
    BuildVerticalGrid(grid, rows);
}

QString CxLevelName(DataGrid *grid, int level)
{
    return level < 0 ? QLatin1String(CxMainLevelName) : grid->detailLevelName(level);
}

// Reads the sections named by CxLevelName and SaveCxLevel. A missing tab position counts as
// dtpTop, while an unknown word leaves the position as it is. The work is done per detail level,
// so a grid without any takes nothing from the file.
void LoadCxLevels(DataGrid *grid, const QString &levelsFile)
{
    // the level settings are a convenience: whatever goes wrong leaves the design as it is
    try {
        if (!QFile::exists(levelsFile))
            return;
        QSettings ini(levelsFile, QSettings::IniFormat);
        if (ini.status() != QSettings::NoError)
            return;
        for (int i = 0; i < grid->detailLevelCount(); ++i) {
            const QString section = grid->detailLevelName(i) + u'/';
            grid->setDetailLevelCaption(i, ini.value(section + QStringLiteral("Caption")).toString());
            const QString tabs = ini.value(section + QStringLiteral("DetailTabsPosition"), QStringLiteral("dtpTop")).toString();
            if (tabs == QLatin1String("dtpNone"))
                grid->setDetailTabsPosition(GridDetailTabs::None);
            else if (tabs == QLatin1String("dtpLeft"))
                grid->setDetailTabsPosition(GridDetailTabs::Left);
            else if (tabs == QLatin1String("dtpTop"))
                grid->setDetailTabsPosition(GridDetailTabs::Top);
            grid->setTabsForEmptyDetails(
                ini.value(QLatin1String(CxMainLevelName) + QStringLiteral("/TabsForEmptyDetails"), true).toBool());
        }
    } catch (...) {
    }
}

// The file is opened without being removed, so the sections of other levels stay; compare
// SaveCxViewLayout. For level -1 the section is cxGridLevel1 and the caption is the grid's title.
// A level of 0 or more must exist, as it is not checked here.
void SaveCxLevel(DataGrid *grid, int level, const QString &levelsFile)
{
    QDir().mkpath(QFileInfo(levelsFile).absolutePath());
    QSettings ini(levelsFile, QSettings::IniFormat);
    DataGrid *own = level < 0 ? grid : grid->detailGrid(level);
    const QString section = CxLevelName(grid, level) + u'/';
    ini.setValue(section + QStringLiteral("Caption"), level < 0 ? grid->title() : grid->detailLevelCaption(level));
    ini.setValue(section + QStringLiteral("DetailTabsPosition"), cxTabsText(own->detailTabsPosition()));
    ini.setValue(section + QStringLiteral("TabsForEmptyDetails"), own->tabsForEmptyDetails());
    ini.sync();
}

bool SaveCxViewLayout(DataGrid *view, const QString &viewName, const QString &fileName)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // QSettings merges with what a file already holds, so the old file has to go before it is
    // opened. Otherwise keys of another view would remain.
    QFile::remove(fileName);
    QSettings ini(fileName, QSettings::IniFormat);
    ini.setValue(viewName + CxLayoutKey, view->saveLayout().toText());
    // Writes now instead of in the destructor, so the status returned below covers the write
    // itself.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

void SaveCxSheetLayout(TFormClass formClass, DataGrid *grid, const QString &sheet, const QString &fileName)
{
    try {
        SaveCxViewLayout(grid, QLatin1String(CxMainViewName), cxSheetFile(formClass, sheet, fileName));
    } catch (const std::exception &) {
        // a layout that cannot be written is not worth stopping the work
    }
}

// Ends either with the stored layout restored or with every view at best-fit widths. An unreadable
// file, text that does not parse, an empty layout and a standard exception all take the second
// way.
void LoadCxSheetLayout(TFormClass formClass, DataGrid *grid, TDMSession *, const QString &fileName,
                       const QString &sheet, bool noStoredLayout)
{
    try {
        const QString file = cxSheetFile(formClass, sheet, fileName);
        if (!QFile::exists(file) || IgnoreStoredSettings() || noStoredLayout) {
            cxBestFitAll(grid);
            return;
        }
        QSettings ini(file, QSettings::IniFormat);
        GridLayout layout;
        if (ini.status() != QSettings::NoError
            || !GridLayout::fromText(ini.value(QLatin1String(CxMainViewName) + CxLayoutKey).toString(), &layout)
            || layout.isEmpty()) {
            cxBestFitAll(grid);
            return;
        }
        grid->restoreLayout(layout);
    } catch (const std::exception &) {
        cxBestFitAll(grid);
    }
}

// An index out of range is ignored, so a failed search giving -1 can be passed in. Making a column
// editable again hands over an invalid QColor, which in Qt stands for no colour.
void SetCxColumnReadOnly(DataGrid *grid, int column, bool readOnly, QWidget *)
{
    if (column < 0 || column >= grid->columnCount() || grid->column(column).name == CxColumnPP)
        return;
    grid->setColumnReadOnly(column, readOnly);
    grid->setColumnColor(column, readOnly ? GridInfoColor() : QColor());
}

// Colours the view's background and then switches column by column through SetCxColumnReadOnly.
// Exceptions are possible only when the form is a TFormBaseDB with edit parameters and edit mode
// 1; a null or other form makes the cast null, and then no column is spared.
void SetCxGridReadOnly(DataGrid *grid, bool readOnly, QWidget *form)
{
    auto *dialog = qobject_cast<TFormBaseDB *>(form);
    const bool keepSome = readOnly && dialog && dialog->EditParams() && dialog->GetEditMode() == 1;
    QPalette pal = grid->view()->palette();
    pal.setColor(QPalette::Base, readOnly ? GridInfoColor() : GridWindowColor());
    grid->view()->setPalette(pal);
    for (int c = grid->columnCount() - 1; c >= 0; --c) {
        const GridColumn col = grid->column(c);
        if (col.name == CxColumnPP)
            continue;
        if (readOnly) {
            // The column is asked for by name, or by field when it has no name. A spared column is
            // skipped, so it keeps the state it had and is not made editable here.
            if (keepSome && dialog->KeepEditable(col.name.isEmpty() ? col.fieldName : col.name))
                continue;
            SetCxColumnReadOnly(grid, c, true, form);
        } else {
            SetCxColumnReadOnly(grid, c, !col.tabStop, form);
        }
    }
}

void SetCxColumnVisible(DataGrid *grid, int column, bool visible)
{
    if (column < 0 || column >= grid->columnCount() || grid->column(column).name == CxColumnPP)
        return;
    grid->setColumnVisible(column, visible);
}

// Cutting the settings name off the end of the base leaves the folder. With list type 3, level 1
// and kind "ib" it tries "3_detail.sqlib1" there and falls back to "3_detail.sql1". On a false
// answer fileName still holds the fallback path.
bool CxDetailSQLFile(const TListSettings &settings, int listType, int level, QString &fileName, const QString &kindStem)
{
    const QString base = settings.SettingsBase();
    const QString stem = base.left(base.size() - settings.SettingsName().size()) + QString::number(listType) + kindStem;
    const QString kind = stem + settings.KindSuffix() + QString::number(level);
    fileName = TListSettings::Exists(kind) ? kind : stem + QString::number(level);
    return TListSettings::Exists(fileName);
}

// Only filter 2 is handled here. "a.HTML" stays, "a.htm" becomes "a.html", and "a.txt" becomes
// "a.txt.html", since another extension is kept as part of the name.
QString CxExportFileName(const QString &chosen, int filter)
{
    if (filter != 2)
        return ListExportFileName(chosen, filter);
    if (chosen.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        return chosen;
    if (chosen.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive))
        return chosen + u'l';
    return chosen + QStringLiteral(".html");
}
