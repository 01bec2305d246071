// The files that shape a list form, building grids from them, export and print.
#include "list_settings.h"
#include "form_base_cx_grid_columns.h"

#include <forms/base/form_base.h>
#include "grid_layout_file.h"
#include <forms/base/localization_res.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw_txt.h>
#include <core/model/zelmar_bin.h>
#include <core/script/fw_script.h>
#include <core/system/sys_pd_common.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/vertical_grid.h>
#include <refbooks/sprstd_constants.h>
#include <reports/form_pd_report_columns.h>

#include <forms/base/form_browser.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QSaveFile>
#include <QSettings>
#include <QUrl>

namespace {

constexpr QChar Slash = u'/';
const QString CurrencyFormat = QStringLiteral(",0.######");

// Installation files are joined with "\\" in the bundle (its names) and with "/" on disk.
QString sep()
{
    return BundleMode() ? QStringLiteral("\\") : QStringLiteral("/");
}

QString diskPath(const QString &path)
{
    return NamedTextLocalPath(path);
}

// "x.txt" -> "x.xlsx": the extension after the last dot of the file's own name.
QString changeExtension(const QString &name, const QString &ext)
{
    // A dot counts only after the last slash of either kind, so a dotted folder is left alone:
    // "a.b/list" with ".xlsx" becomes "a.b/list.xlsx".
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot > slash ? name.left(dot) : name) + ext;
}

bool iniBool(const QString &v)
{
    // A number decides first: "0" is false, "2" and "-1" are true. Otherwise only "true" and "yes"
    // in any letter case count, so an empty or absent value is false.
    const QString t = v.trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    if (ok)
        return n != 0;
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
           || t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

// "[Section]" and "Key=Value" lines of an ini text; keys as "SECTION/KEY" in upper case.
QHash<QString, QString> parseIni(const QString &text)
{
    QHash<QString, QString> values;
    QString section;
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed().toUpper();
            continue;
        }
        // Only the first "=" splits the line, so a value may hold more of them. A line without "="
        // or without a key is dropped, and a key repeated in its section keeps the last value.
        // "FullCollapse=1" under "[Grid]" is stored as "GRID/FULLCOLLAPSE" with "1".
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            values.insert(section + Slash + line.left(eq).trimmed().toUpper(), line.mid(eq + 1).trimmed());
    }
    return values;
}

bool isAdminOf(TpdTree *node)
{
    // Rights over the node are enough; without a node only an administrator of the program
    // qualifies.
    return IsAdministrator() || (node && IsTreeAdmin(node));
}

} // namespace

// --- TListSettings ------------------------------------------------------------------------

struct TListSettings::Private
{
    QString formClass;
    QString settingsName;
    QPointer<TpdTree> node;
    QPointer<TDMSession> session;
    // The three "read" flags are set on the first request whatever it finds, so an absent file is
    // not looked for again and the list simply stays null.
    bool columnsRead = false;
    QString columnFile;
    // the lists hang under the session (text lists find their session through their owner)
    QPointer<TpdReportColumnList> columns;
    bool vcolumnsRead = false;
    QPointer<TpdReportVColumnList> vcolumns;
    bool bandsRead = false;
    QPointer<TpdReportBandList> bands;

    // A session destroyed earlier may have taken the lists with it; the guarded pointers are then
    // null and the deletes do nothing.
    ~Private()
    {
        delete columns.data();
        delete vcolumns.data();
        delete bands.data();
    }
};

TListSettings::TListSettings(const QString &formClass, const QString &settingsName, TpdTree *node, TDMSession *session)
    : d(std::make_unique<Private>())
{
    d->formClass = formClass;
    // Forms may share one settings name and still keep separate user layouts, because those go by
    // the form class.
    d->settingsName = settingsName.isEmpty() ? formClass : settingsName;
    d->node = node;
    d->session = session;
}

TListSettings::~TListSettings() = default;

QString TListSettings::FormClass() const { return d->formClass; }
QString TListSettings::SettingsName() const { return d->settingsName; }
TpdTree *TListSettings::Node() const { return d->node; }
TDMSession *TListSettings::Session() const { return d->session; }

QString TListSettings::GetSettingsFolder() const
{
    if (BundleMode())
        return QStringLiteral("FormSettings\\") + d->settingsName;
    return ReportsFolder() + QStringLiteral("/FormSettings/") + d->settingsName;
}

QString TListSettings::SettingsBase() const
{
    // Folder and file bear the same name: settings "Orders" in a bundle give
    // "FormSettings\Orders\Orders", to which callers add ".column", ".band", ".ini" and the like.
    return GetSettingsFolder() + sep() + d->settingsName;
}

bool TListSettings::Exists(const QString &path)
{
    return FileExistsEx(BundleMode() ? path : diskPath(path), true);
}

QString TListSettings::ReadText(const QString &path)
{
    return NamedTextDecoded(path);
}

QString TListSettings::LocaleVariant(const QString &stem) const
{
    // The locale number goes after the extension: for locale 7 "Orders.vcolumn7" is preferred to
    // "Orders.vcolumn". The plain name is returned unchecked, so callers still test that it
    // exists.
    const QString localised = stem + QString::number(CurrentLocale());
    return Exists(localised) ? localised : stem;
}

QString TListSettings::KindSuffix() const
{
    // The test goes by class name along the inheritance chain, so descendants count as well.
    // Without a session the suffix is "ora".
    return d->session && d->session->inherits("TSDIBSession") ? QStringLiteral("ib") : QStringLiteral("ora");
}

QString TListSettings::KindVariant(const QString &stem) const
{
    // The suffix follows the whole name: for list type 5, "5.sqlib" or "5.sqlora" is tried before
    // "5.sql".
    const QString kind = stem + KindSuffix();
    return Exists(kind) ? kind : stem;
}

QString TListSettings::ListSqlFile(int listType) const
{
    const QString path = KindVariant(GetSettingsFolder() + sep() + QString::number(listType) + QStringLiteral(".sql"));
    // KindVariant may hand back a plain name that does not exist, so it is checked here; an empty
    // result means there is no file.
    return Exists(path) ? path : QString();
}

QString TListSettings::ColumnSettingsFile()
{
    // The name is known only after the search for the list, so the search is forced first.
    GetColumnSettings();
    return d->columnFile;
}

TpdReportColumnList *TListSettings::GetColumnSettings()
{
    if (!d->columnsRead) {
        // Set before reading: if Create throws, later calls return null instead of trying again.
        d->columnsRead = true;
        QStringList candidates;
        // The first existing file wins and nothing is merged. With filter "Paid", settings
        // "Orders" and locale 7 the order is "Paid.column7", "Paid.column", "Orders.column7",
        // "Orders.column".
        if (d->node && !d->node->FilterName().isEmpty()) {
            const QString stem = GetSettingsFolder() + sep() + d->node->FilterName() + QStringLiteral(".column");
            candidates << stem + QString::number(CurrentLocale()) << stem;
        }
        const QString stem = SettingsBase() + QStringLiteral(".column");
        candidates << stem + QString::number(CurrentLocale()) << stem;
        for (const QString &path : std::as_const(candidates)) {
            if (Exists(path)) {
                d->columnFile = path;
                d->columns = TpdReportColumnList::Create(d->session, path);
                // The order matters beyond looks: BuildColumns opens a new band wherever the band
                // text changes between neighbours.
                d->columns->SortByNum();
                break;
            }
        }
    }
    return d->columns.data();
}

TpdReportVColumnList *TListSettings::GetVColumnSettings()
{
    if (!d->vcolumnsRead) {
        d->vcolumnsRead = true;
        // The vertical rows have a locale variant but, unlike the columns, none by the node's
        // filter.
        const QString path = LocaleVariant(SettingsBase() + QStringLiteral(".vcolumn"));
        if (Exists(path)) {
            d->vcolumns = TpdReportVColumnList::Create(d->session, path);
            // BuildVerticalGrid puts each row under the group row before it, so the rows must be
            // in order.
            d->vcolumns->SortByNum();
        }
    }
    return d->vcolumns.data();
}

TpdReportBandList *TListSettings::GetBands()
{
    if (!d->bandsRead) {
        d->bandsRead = true;
        // Bands have no locale variant and need no sorting, as BuildColumns looks them up by name.
        const QString path = SettingsBase() + QStringLiteral(".band");
        if (Exists(path))
            d->bands = TpdReportBandList::Create(d->session, path);
    }
    return d->bands.data();
}

QString TListSettings::GetUserLayoutFolder() const
{
    const QString formFolder = FormFolder();
    if (formFolder.isEmpty() || !QDir(diskPath(formFolder)).exists())
        ShowMessage(QStringLiteral("Не задана директория ") + formFolder);
    // The session's user name has priority here and the active user only fills in for an empty
    // one; CheckIni prefers them the other way round.
    QString user = d->session ? d->session->UserName : QString();
    if (user.isEmpty() && ActiveUser())
        user = ActiveUser()->Name();
    // The path nests "Form", the user and the form class, which keeps the layouts of different
    // users and forms apart.
    QString folder = EnsureSubFolder(formFolder, QStringLiteral("Form"));
    folder = EnsureSubFolder(folder, user);
    folder = EnsureSubFolder(folder, d->formClass);
    return diskPath(folder);
}

QString TListSettings::GetUserLayoutFile(const QString &name) const
{
    // Sheet layouts share this folder with "tab_captions" and "cxPropStore", so a sheet of either
    // name would write over that file.
    return GetUserLayoutFolder() + Slash + name + QStringLiteral(".grid");
}

void TListSettings::SaveGridLayout(const DataGrid *grid, const QString &sheet) const
{
    // Only framework errors are swallowed; an exception of another type still reaches the caller.
    try {
        GridLayoutFile::save(grid, GetUserLayoutFile(sheet));
    } catch (const EFWError &) {
        // a layout that cannot be written is not worth stopping the work
    }
}

void TListSettings::LoadGridLayout(DataGrid *grid, const QString &sheet, const GridLayout *design,
                                   bool noStoredLayout) const
{
    // Switching stored settings off, globally or by the argument, discards the design layout as
    // well as the user's file.
    const bool stored = !IgnoreStoredSettings() && !noStoredLayout;
    if (stored && design && !design->isEmpty())
        grid->restoreLayout(*design);
    const QString file = GetUserLayoutFile(sheet);
    // The user's file is applied over the design layout. If it is not allowed, not there or fails
    // to load, the column widths are fitted instead, even when a design layout has just been
    // restored.
    if (!stored || !QFile::exists(file) || !GridLayoutFile::load(grid, file))
        grid->bestFitAll();
}

bool TListSettings::ReadTabCaptions(QStringList *captions, int *current) const
{
    QFile file(GetUserLayoutFile(QStringLiteral("tab_captions")));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = DecodeTextFile(file.readAll());
    // The outputs are touched only once the file is open, so after a false result the caller's
    // values are unchanged.
    captions->clear();
    *current = 0;
    for (QString line : text.split(u'\n')) {
        // WriteTabCaptions ends lines with CR LF and the split is at LF, so the CR has to go or it
        // would stick to the last field.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(u'\t');
        // Taken before the append, so the size is this caption's own index: the mark on the second
        // caption read gives 1. With no mark the first tab stays current, with several the last
        // one wins.
        if (parts.size() > 1 && parts.at(1).trimmed() == QLatin1String("1"))
            *current = int(captions->size());
        captions->append(parts.first());
    }
    return true;
}

void TListSettings::WriteTabCaptions(const QStringList &captions, int current) const
{
    QString text;
    // An empty caption is still written as a tab and a mark, so its line is not blank and the
    // reader does not skip it.
    for (int i = 0; i < captions.size(); ++i)
        text += captions.at(i) + u'\t' + (i == current ? u'1' : u'0') + QStringLiteral("\r\n");
    // QSaveFile replaces the old file only on commit, so a failed write leaves the earlier
    // captions in place.
    QSaveFile file(GetUserLayoutFile(QStringLiteral("tab_captions")));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text.toUtf8());
        file.commit();
    }
}

QString TListSettings::PropStoreFile() const
{
    return GetUserLayoutFile(QStringLiteral("cxPropStore"));
}

QString TListSettings::GetTreeSQL() const
{
    // Without a node filter there is no tree SQL, and the caller gets an empty string, as it does
    // when the file is absent.
    if (!d->node || d->node->FilterName().isEmpty())
        return QString();
    const QString stem = SettingsBase() + QStringLiteral(".tree_sql");
    const QString path = KindVariant(stem);
    if (!Exists(path))
        return QString();
    // The file is not SQL itself but a script: it is run with the filter name and the date as
    // variables, and the text it produces is the query.
    TFWScript script;
    script.SetText(ReadText(path));
    script.SetSourceName(path);
    script.AddVariable(QStringLiteral("FilterName"), QStringLiteral("string"), d->node->FilterName());
    QString tomorrow;
    if (d->session) {
        const QDate work = GetDateWork(d->session).toDate();
        // The day after the working date, written in the session's own SQL form; an invalid
        // working date is replaced by a fixed early one. Without a session the variable stays
        // empty.
        tomorrow = d->session->DateToSQL(work.isValid() ? work.addDays(1) : QDate(1899, 12, 31));
    }
    script.AddVariable(QStringLiteral("DateWorkTomorrow"), QStringLiteral("string"), tomorrow);
    // A script that does not compile raises its message here, so the caller never mistakes it for
    // an empty query.
    if (!script.Compile())
        throw EFWError(script.ErrorMessage());
    script.Execute();
    return script.ResultText();
}

bool TListSettings::CheckIni() const
{
    const QString path = SettingsBase() + QStringLiteral(".ini");
    // No ini file means no restrictions. The result is not a permission: a refusal is thrown, and
    // the returned value only tells whether groups start fully collapsed.
    if (!Exists(path))
        return false;
    QString user = d->session ? d->session->UserName : QString();
    if (ActiveUser())
        user = ActiveUser()->Name();
    return CheckListIni(ReadText(path), user, IsAdministrator());
}

bool CheckListIni(const QString &iniText, const QString &userName, bool isAdministrator)
{
    const QHash<QString, QString> ini = parseIni(iniText);
    // Administrators skip both checks but still get the collapse setting below.
    if (!isAdministrator) {
        if (iniBool(ini.value(QStringLiteral("INIT/ISADMIN"))))
            throw EFWError(QStringLiteral("Отчет доступен только администратору"));
        // An empty or absent user list admits everyone; the administrator-only flag has already
        // been checked and outranks it.
        const QString allowed = ini.value(QStringLiteral("INIT/ALLOWUSERS"));
        if (!allowed.isEmpty() && !allowed.contains(userName, Qt::CaseInsensitive))
            throw EFWError(QStringLiteral("Отчет для пользователя ") + userName + QStringLiteral(" не доступен"));
    }
    return iniBool(ini.value(QStringLiteral("GRID/FULLCOLLAPSE")));
}

// --- building grids -----------------------------------------------------------------------

void BuildColumns(DataGrid *grid, TpdReportColumnList *columns, TpdTree *node, const QList<QIcon> &images,
                  TpdReportBandList *bands)
{
    if (!columns)
        return;
    const bool admin = isAdminOf(node);
    auto visibleTo = [admin](TpdReportColumn *c) { return c->OnlyAdmin() != 1 || admin; };

    // Band 0 takes the text of the first column, even one this user may not see. An existing band
    // 0 is renamed, so the grid does not gain an extra band in front.
    QString bandText = columns->Count() > 0 ? columns->Item(0)->Band() : QString();
    if (grid->bandCount() == 0)
        grid->addBand(bandText);
    else
        grid->setBandCaption(0, bandText);
    if (!bandText.isEmpty())
        grid->setBandsVisible(true);
    if (!images.isEmpty())
        grid->setImages(images);

    // Filled by both passes over the columns and handed to the grid in one call at the end.
    QList<GridSummaryItem> groupItems;
    for (int i = 0; i < columns->Count(); ++i) {
        TpdReportColumn *s = columns->Item(i);
        // Only neighbours are compared: band texts A, A, B, A make three bands, the last A
        // separate from the first. The check comes before the visibility test, so a column
        // withheld from the user still opens its band.
        if (s->Band() != bandText) {
            bandText = s->Band();
            grid->addBand(bandText);
            if (!bandText.isEmpty())
                grid->setBandsVisible(true);
        }
        if (!visibleTo(s))
            continue;
        GridColumn col;
        ApplyReportColumnType(col, s->ColumnType()->ValueIndex(), {}, false);
        col.name = s->FieldName();
        col.fieldName = s->FieldName();
        col.caption = s->Name();
        col.band = grid->bandCount() - 1;
        // A zero width keeps the default of the column type; any other is also the minimum width.
        if (s->Width() != 0) {
            col.width = s->Width();
            col.minWidth = s->Width();
        }
        // A hidden column is still added and merely not shown, while an administrators' column is
        // not added at all for other users.
        col.visible = s->HideColumn() != 1;
        col.readOnly = s->ReadOnlyColumn() == 1;
        const int c = grid->addColumn(col);
        // With a sum field the grid is grouped by this column and the group shows that field's
        // sum, linked to the column. Without one, the column itself gets a total in the footer.
        if (s->SumGroup() == 1 && !s->SumColumn().isEmpty()) {
            GridSummaryItem item;
            item.column = c;
            item.kind = GridSummaryKind::Sum;
            item.fieldName = s->SumColumn();
            item.format = s->SumFormat();
            item.linkedColumn = c;
            groupItems << item;
            grid->groupBy(c, 0);
        } else if (s->SumGroup() == 1) {
            grid->setFooterSummary(c, GridSummaryKind::Sum, s->SumFormat());
            grid->setFooterVisible(true);
        }
        if (s->PreviewColumn() == 1) {
            grid->setPreview(c, s->PreviewLines());
            grid->setPreviewVisible(true);
        }
    }
    // Runs once all bands exist. Matching is by caption, so every band with the same text is
    // hidden, repeated ones included.
    if (bands) {
        for (int b = 0; b < grid->bandCount(); ++b)
            for (int i = 0; i < bands->Count(); ++i)
                if (bands->Item(i)->NotVisible() == 1 && bands->Item(i)->Name() == grid->band(b).caption)
                    grid->setBandVisible(b, false);
    }
    // A second pass because columns are found by field name, which needs them all added. Those
    // withheld from the user are passed over, so their sums do not appear either.
    for (int i = 0; i < columns->Count(); ++i) {
        TpdReportColumn *s = columns->Item(i);
        if (s->Group() != 1 || !visibleTo(s))
            continue;
        const int c = grid->columnByField(s->FieldName());
        if (c < 0)
            continue;
        GridSummaryItem item;
        item.column = c;
        item.kind = GridSummaryKind::Sum;
        item.format = CurrencyFormat;
        groupItems << item;
    }
    grid->setGroupSummaries(groupItems);
}

void RenameColumns(DataGrid *grid, TpdReportColumnList *columns)
{
    if (!columns)
        return;
    // Changes columns the grid already has and adds none. The inner loop goes on after a match, so
    // of several settings for one field the last caption wins, and a single hide flag is enough to
    // hide the column. Nothing is made visible again.
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QString field = grid->column(c).fieldName;
        if (field.isEmpty())
            continue;
        for (int i = 0; i < columns->Count(); ++i) {
            TpdReportColumn *s = columns->Item(i);
            if (s->FieldName().compare(field, Qt::CaseInsensitive) != 0)
                continue;
            grid->setColumnCaption(c, s->Name());
            if (s->HideColumn() == 1)
                grid->setColumnVisible(c, false);
        }
    }
}

void BuildVerticalGrid(VerticalGrid *grid, TpdReportVColumnList *rows)
{
    // This category is there even without settings, collapsed, and it takes the rows that come
    // before the first group.
    const int description = grid->addCategory(QStringLiteral("Описание"));
    grid->setCategoryCentered(description, true);
    grid->setRowExpanded(description, false);
    if (!rows)
        return;
    int category = description;
    for (int i = 0; i < rows->Count(); ++i) {
        TpdReportVColumn *s = rows->Item(i);
        // A group entry opens a category for the entries after it: Name, group Address, City, Zip
        // puts Name under the description and City and Zip under Address.
        if (s->Group() == 1) {
            category = grid->addCategory(s->Name());
            grid->setRowExpanded(category, true);
        } else {
            grid->addRow(s->Name(), GridEditorSpec{}, category, s->FieldName(), s->FieldName());
        }
    }
}

// --- views of a grid with levels -----------------------------------------------------------

namespace {

QList<std::pair<QString, DataGrid *>> gridViews(DataGrid *grid)
{
    // The main view comes first, then its detail levels, one level deep. The names become ini
    // keys, so they must differ, or one view's layout overwrites another's.
    QList<std::pair<QString, DataGrid *>> views{{grid->objectName().isEmpty() ? QStringLiteral("Grid") : grid->objectName(), grid}};
    for (int i = 0; i < grid->detailLevelCount(); ++i)
        views << std::pair{grid->detailLevelName(i), grid->detailGrid(i)};
    return views;
}

} // namespace

void SaveCxGridViews(const QString &fileName, DataGrid *grid)
{
    QSettings ini(fileName, QSettings::IniFormat);
    for (const auto &[name, view] : gridViews(grid))
        ini.setValue(name + QStringLiteral("/Layout"), view->saveLayout().toText());
    ini.sync();
}

void LoadCxGridViews(const QString &fileName, DataGrid *grid, bool noStoredLayout)
{
    const bool stored = QFile::exists(fileName) && !IgnoreStoredSettings() && !noStoredLayout;
    QSettings ini(fileName, QSettings::IniFormat);
    for (const auto &[name, view] : gridViews(grid)) {
        GridLayout layout;
        // Each view is judged alone: one with an absent or unreadable layout is fitted to its
        // contents while the others are restored.
        if (stored && GridLayout::fromText(ini.value(name + QStringLiteral("/Layout")).toString(), &layout))
            view->restoreLayout(layout);
        else
            view->bestFitAll();
    }
}

// --- property store -----------------------------------------------------------------------

void TListPropStore::Add(QObject *object, const QStringList &properties)
{
    m_items.append({object, properties});
}

void TListPropStore::Save(const QString &fileName) const
{
    QSettings ini(fileName, QSettings::IniFormat);
    for (const auto &[object, props] : m_items) {
        if (!object)
            continue;
        // The key is the object's name and the property, such as "Splitter/pos", so stored objects
        // need distinct names that stay the same between runs.
        for (const QString &p : props)
            ini.setValue(object->objectName() + Slash + p, object->property(p.toUtf8().constData()));
    }
    ini.sync();
}

void TListPropStore::Restore(const QString &fileName) const
{
    if (!QFile::exists(fileName))
        return;
    QSettings ini(fileName, QSettings::IniFormat);
    for (const auto &[object, props] : m_items) {
        if (!object)
            continue;
        // A property absent from the file keeps its present value. An ini file returns plain
        // values as strings, and setProperty converts them to the property's type.
        for (const QString &p : props) {
            const QString key = object->objectName() + Slash + p;
            if (ini.contains(key))
                object->setProperty(p.toUtf8().constData(), ini.value(key));
        }
    }
}

// --- export and print ---------------------------------------------------------------------

QString ListExportFilter()
{
    // The framework text in the language of the program: "caption|patterns|…", the patterns
    // parted by ";". The workbook is written as XLSX, whatever the text names.
    const QStringList parts = FrameworkTexts().sExport_Filter.split(QLatin1Char('|'));
    QStringList filters;
    // Captions and patterns go in pairs, and an unpaired last part is dropped.
    // "Table|*.xls|Page|*.htm;*.html" becomes "Table (*.xlsx);;Page (*.htm *.html)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (patterns.compare(QLatin1String("*.xls"), Qt::CaseInsensitive) == 0)
            patterns = QStringLiteral("*.xlsx");
        filters << parts.at(i).trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString ListExportFileName(const QString &chosen, int filter)
{
    // The filter's number, counted from 1, decides the extension rather than what was typed:
    // "report.v2" gives "report.xlsx" for 1, but "report.v2.htm" for 2, where the ending is added
    // and not replaced.
    switch (filter) {
    case 1:
        return changeExtension(chosen, QStringLiteral(".xlsx"));
    case 2:
        if (chosen.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)
            || chosen.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
            return chosen;
        return chosen + QStringLiteral(".htm");
    case 3:
        return changeExtension(chosen, QStringLiteral(".txt"));
    default:
        return changeExtension(chosen, QStringLiteral(".xml"));
    }
}

TListExportAsk &ListExportAsk()
{
    // One shared instance returned by reference: replacing a member changes the question for all
    // later exports, for instance to run them without dialogs.
    static TListExportAsk ask{
        [](QWidget *parent, QString *fileName, int *filter) {
            QString selected;
            const QString name = QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить как"), *fileName,
                                                              ListExportFilter(), &selected);
            // A cancelled dialog leaves the name and the filter as they were.
            if (name.isEmpty())
                return false;
            *fileName = name;
            *filter = int(ListExportFilter().split(QStringLiteral(";;")).indexOf(selected)) + 1;
            // A filter text not in the list has index -1, which the added 1 turns into 0; it
            // counts as the first filter.
            if (*filter <= 0)
                *filter = 1;
            return true;
        },
        [](QWidget *parent, const QString &question, bool withCancel) {
            const auto buttons = withCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                            : QMessageBox::Yes | QMessageBox::No;
            return int(QMessageBox::question(parent, QStringLiteral("Подтверждение"), question, buttons));
        },
        [](const QString &fileName) { OpenSavedFile(fileName); },
    };
    return ask;
}

QString ExportGrid(QWidget *form, DataGrid *grid)
{
    return ExportGrid(form, grid, ListExportKinds{});
}

QString ExportGrid(QWidget *form, DataGrid *grid, const ListExportKinds &kinds)
{
    TListExportAsk &ask = ListExportAsk();
    QString chosen;
    int filter = 1;
    if (!ask.chooseFile(form, &chosen, &filter))
        return QString();
    bool selectedOnly = false;
    // Asked only when something is selected; otherwise all rows are exported without a question.
    if (grid->selectedCount() > 0)
        selectedOnly = ask.ask(form, QStringLiteral("Экспортировать только выделенные записи ?"), false)
                       == QMessageBox::Yes;
    const QString fileName = kinds.fileName ? kinds.fileName(chosen, filter) : ListExportFileName(chosen, filter);
    // The order must follow the export filter and the cases of ListExportFileName. The number is
    // clamped before indexing, so 7 is taken as 4 and cannot read past the array.
    const GridExportFormat formats[] = {GridExportFormat::Xlsx, GridExportFormat::Html, kinds.text,
                                        GridExportFormat::Xml};
    QString error;
    // A failure is shown and returns an empty name, the same result as a cancelled file dialog.
    if (!grid->exportToFile(fileName, formats[qBound(1, filter, 4) - 1], selectedOnly, &error)) {
        ShowMessage(error);
        return QString();
    }
    // No and Cancel both just leave the file unopened; its name is returned either way.
    if (ask.ask(form, QStringLiteral("Открыть файл ?"), true) == QMessageBox::Yes)
        ask.openFile(fileName);
    return fileName;
}

GridPrintSettings ListPrintSettings(const QString &title)
{
    GridPrintSettings s;
    s.pageSize = QPageSize::A4;
    // QMarginsF takes left, top, right, bottom, so the wide margin is the left one.
    s.margins = QMarginsF(20, 10, 10, 10);
    s.headerMm = 3.374;
    s.footerMm = 6.35;
    s.title = title;
    s.pageHeaderFont = QFont(QStringLiteral("Tahoma"), 8);
    s.titleFont = QFont(QStringLiteral("Times New Roman"), 14, QFont::Bold);
    s.headerFont = QFont(QStringLiteral("Arial"), 8);
    s.footerFont = QFont(QStringLiteral("Arial"), 8);
    s.previewFont = QFont(QStringLiteral("Arial"), 8);
    s.bodyFont = QFont(QStringLiteral("Times New Roman"), 8);
    s.printBands = s.printHeaders = s.printFooters = s.printGroupFooters = s.printPreview = s.gridLines = true;
    return s;
}

void PrintGrid(DataGrid *grid, const QString &title)
{
    // Set on every call and before the preview, so print settings given to the grid earlier do not
    // carry over.
    grid->setPrintSettings(ListPrintSettings(title));
    grid->printPreview();
}
