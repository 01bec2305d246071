// The template report form.
#include "form_base_report.h"

#include "report_template_page.h"

#include <reports/engine/rpt_engine.h>
#include <reports/engine/rpt_preview.h>
#include <reports/report_registry.h>

#include <forms/grid/data_grid.h>
#include <forms/grid/display_format.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_export.h>
#include <forms/grid/grid_layout.h>
#include <forms/grid/grid_printer.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/slot_edge.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_common.h>

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <forms/base/form_browser.h>

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// The class-description book that "Показать ПД" opens.
constexpr int ClassDescriptionBook = 6113;
// Points of the chart shown on one page.
constexpr int ChartPointsPerPage = 10;

// The sheet that a new bar starts with, and the one that comes back when the last sheet is
// deleted.
const QString AllSheets = QStringLiteral("Все");

// A report column the report left as plain text takes the type of its values, so that the grid
// and its exports show numbers and dates as such: dates as the day ("dd.mm.yyyy", with the time
// when a row has one), whole numbers without an exponent ("0": blank numbers of ten digits), a
// sum, a price or a cost and any other number with two decimals. Columns of texts stay texts.
void typeReportColumns(DataGrid *grid)
{
    const QAbstractItemModel *model = grid->model();
    if (!model)
        return;
    const int rows = model->rowCount();
    for (int c = 0; c < grid->columnCount(); ++c) {
        GridColumn column = grid->column(c);
        // Negative for a column with no model column behind it, such as the row number. Such
        // columns are skipped, as are those to which the report gave a kind or a display format of
        // its own.
        const int source = grid->proxy()->sourceColumn(c);
        if (column.kind() != GridColumnKind::Text || !column.displayFormat.isEmpty() || source < 0)
            continue;
        enum { None, Dates, Numbers } kind = None;
        bool withTime = false, fractions = false, mixed = false;
        // Scans the rows until the first contradiction. Empty cells have no say, so a column of
        // numbers with gaps is still a number column.
        for (int r = 0; r < rows && !mixed; ++r) {
            const QVariant v = model->index(r, source).data(Qt::EditRole);
            if (!v.isValid() || v.isNull())
                continue;
            const int type = v.metaType().id();
            const bool date = type == QMetaType::QDateTime || type == QMetaType::QDate
                || v.metaType() == QMetaType::fromType<TDateTime>();
            const bool number = type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int
                || type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::ULongLong;
            const auto seen = date ? Dates : number ? Numbers : None;
            // A text value, or a date among numbers, makes the column mixed, and it stays text.
            if (seen == None || (kind != None && kind != seen)) {
                mixed = true;
                break;
            }
            kind = seen;
            if (date) {
                const QDateTime t = GridFormat::toPlainDateTime(v);
                // One valid value with a time other than midnight is enough to show the time in
                // the whole column.
                withTime = withTime || (t.isValid() && t.time() != QTime(0, 0));
            } else {
                const double x = v.toDouble();
                // One value such as 12.5, which differs from its rounding, gives the whole column
                // two decimals.
                fractions = fractions || x != std::round(x);
            }
        }
        // A column with no values at all also stays text, as there is nothing to judge it by.
        if (mixed || kind == None)
            continue;
        if (kind == Dates) {
            column.editor.kind = withTime ? GridColumnKind::DateTime : GridColumnKind::Date;
            column.displayFormat = withTime ? QStringLiteral("dd.mm.yyyy hh:nn") : QStringLiteral("dd.mm.yyyy");
        } else {
            // sums, prices and costs keep their cents even when whole
            const QString name = column.fieldName.section(QLatin1Char('.'), -1);
            // Only the last part of a dotted name counts. With whole values "Doc.TotalSum" shows
            // 1500 as "1500.00", while "Doc.Number" shows "1500".
            const bool money = name.contains(QLatin1String("Sum"), Qt::CaseInsensitive)
                || name.contains(QLatin1String("Cost"), Qt::CaseInsensitive)
                || name.contains(QLatin1String("Price"), Qt::CaseInsensitive);
            column.editor.kind = GridColumnKind::Number;
            column.displayFormat = fractions || money ? QStringLiteral("0.00") : QStringLiteral("0");
        }
        // column is a copy, so the changes reach the grid only through this call.
        grid->setColumn(c, column);
    }
}

// Builds the storage key of one setting of one sheet: sheet "Все" and item "DBGrid" give
// "Config/Все/DBGrid". The sheet's name is part of the key, and DeleteSheetExecute erases the
// section under the same prefix.
QString sheetKey(const QString &sheet, const char *item)
{
    return QStringLiteral("Config/") + sheet + QLatin1Char('/') + QLatin1String(item);
}

// The print style and the page settings as "key=value" lines (the stored "dxPrintStyleManager"
// and "dxComponentPrinter").
QString printStyleText(const GridPrintSettings &s)
{
    return QStringLiteral(
        "bands=%1\nheaders=%2\nfooters=%3\ngroupFooters=%4\ngridLines=%5\nfitToPageWidth=%6\n")
        .arg(int(s.printBands))
        .arg(int(s.printHeaders))
        .arg(int(s.printFooters))
        .arg(int(s.printGroupFooters))
        .arg(int(s.gridLines))
        .arg(int(s.fitToPageWidth));
}

// The page half of the print settings. applyPrinterText reads these keys back, so the names, the
// order of the four margins and the comma between them must stay the same in both.
QString printerText(const GridPrintSettings &s)
{
    return QStringLiteral("pageSize=%1\norientation=%2\nmargins=%3,%4,%5,%6\n")
        .arg(int(s.pageSize))
        .arg(int(s.orientation))
        .arg(s.margins.left())
        .arg(s.margins.top())
        .arg(s.margins.right())
        .arg(s.margins.bottom());
}

// Splits at the first "=", so a value may hold further ones. Lines without a key are dropped, and
// of two lines with the same key the last one wins.
QHash<QString, QString> keyValues(const QString &text)
{
    QHash<QString, QString> values;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return values;
}

// Reads the lines of printStyleText. A key that is missing leaves its setting alone, so the empty
// text of a sheet that stored nothing changes nothing.
void applyPrintStyleText(const QString &text, GridPrintSettings &s)
{
    const QHash<QString, QString> v = keyValues(text);
    // A key that is present switches the flag on only for "1"; any other text switches it off.
    auto flag = [&v](const char *key, bool &target) {
        if (v.contains(QLatin1String(key)))
            target = v.value(QLatin1String(key)) == QLatin1String("1");
    };
    flag("bands", s.printBands);
    flag("headers", s.printHeaders);
    flag("footers", s.printFooters);
    flag("groupFooters", s.printGroupFooters);
    flag("gridLines", s.gridLines);
    flag("fitToPageWidth", s.fitToPageWidth);
}

// Each setting is checked on its own, so one unreadable value does not stop the others from being
// applied.
void applyPrinterText(const QString &text, GridPrintSettings &s)
{
    const QHash<QString, QString> v = keyValues(text);
    bool ok = false;
    const int size = v.value(QStringLiteral("pageSize")).toInt(&ok);
    // The number is turned into an enum value, so it must lie within the page sizes that Qt knows.
    if (ok && size >= 0 && size <= QPageSize::LastPageSize)
        s.pageSize = QPageSize::PageSizeId(size);
    const int orientation = v.value(QStringLiteral("orientation")).toInt(&ok);
    if (ok)
        s.orientation = orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    const QStringList m = v.value(QStringLiteral("margins")).split(QLatin1Char(','));
    // A missing entry splits into a single empty part, so the margins change only when four parts
    // are there.
    if (m.size() == 4)
        s.margins = QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble());
}

// The field types that RefreshChart draws as bars.
bool isNumericField(int type)
{
    return type == TPDField::ftInteger || type == TPDField::ftFloat || type == TPDField::ftCurrency;
}

} // namespace

// The state shared by the pages. One list and one dataset feed the grid, the template and the
// chart; the dataset is bound to the grid or to the engine according to the page shown. The flags
// tell page changes made by the form from those made by the user.
struct TFormBaseReport::Private
{
    bool initialised = false;
    // Owned by the form. The grid and the dataset must let go of it before it is deleted, as
    // BuildData, SetDataList and the destructor do.
    TPDList *list = nullptr;
    TPDListDataset *dataset = nullptr;

    QTabWidget *pages = nullptr;
    QWidget *settingsPage = nullptr;
    // The last accepted page. While a change is being checked the tab widget already shows the new
    // page and this still holds the old one.
    int current = 0;
    bool switching = false; // page changes made by the form itself, not handled
    bool programmatic = false; // a page change that the user did not cause
    bool left = false; // the leaving steps of close ran

    // grid page
    DataGrid *grid = nullptr;
    QStackedWidget *titleStack = nullptr;
    QLabel *title = nullptr;
    QLineEdit *titleEdit = nullptr;
    // The title with its macros in brackets as the user typed them; the label shows the expanded
    // text.
    QString titleTemplate;
    QString defaultTitle;
    QTabBar *sheets = nullptr;
    // The sheet whose settings are on screen. When the tab bar reports a change it has already
    // moved on, so the sheet to be saved is known only from here.
    QString shownSheet;
    // Prefix for the keys under which the tabs are stored; empty means no prefix.
    QString sheetBarName;
    QToolBar *gridTools = nullptr;
    QMenu *titleMenu = nullptr;
    QMenu *sheetMenu = nullptr;
    QHash<QString, QAction *> actions;

    // template page
    TReportTemplatePage *templatePage = nullptr;
    // Set once LoadTemplate succeeds, so that FormShow does not replace that template with the one
    // named after the class.
    bool templateFromCode = false;

    // chart page
    QChartView *chartView = nullptr;
    QLabel *chartLabel = nullptr;
    QToolBar *chartTools = nullptr;
    // Counted from 1; RefreshChart brings it back into range.
    int chartPage = 1;
};

// Builds the widgets of all pages but asks no virtual method what to show: during construction a
// call would not reach the descendant. InitReport does that part later.
TFormBaseReport::TFormBaseReport(QWidget *owner, const QString &keySuffix)
    : TFormBaseReportBase(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Базовая форма для отчетов"));
    Session = MainSession();
    NeedsRefresh = true;
    d->dataset = new TPDListDataset(this);

    d->pages = AddReportPageControl(this, &d->settingsPage);

    // the grid page: title, tools, grid, sheet bar
    auto *gridPage = new QWidget;
    gridPage->setObjectName(QStringLiteral("TabGrid"));
    auto *gridLayout = new QVBoxLayout(gridPage);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(1);
    d->titleStack = new QStackedWidget(gridPage);
    d->title = new QLabel(d->titleStack);
    d->title->setObjectName(QStringLiteral("PanelTitle"));
    d->title->setAlignment(Qt::AlignCenter);
    d->title->setWordWrap(true);
    d->title->setContextMenuPolicy(Qt::CustomContextMenu);
    d->title->setStyleSheet(
        QStringLiteral("background: #404860; color: white; font-weight: bold;"));
    d->titleEdit = new QLineEdit(d->titleStack);
    d->titleEdit->setObjectName(QStringLiteral("EditTitle"));
    d->titleEdit->setStyleSheet(QStringLiteral("background: white; color: black;"));
    d->titleStack->addWidget(d->title);
    d->titleStack->addWidget(d->titleEdit);
    d->titleStack->setFixedHeight(28);
    gridLayout->addWidget(d->titleStack);
    d->gridTools = new QToolBar(gridPage);
    d->gridTools->setObjectName(QStringLiteral("GridTools"));
    gridLayout->addWidget(d->gridTools);
    d->grid = new DataGrid(gridPage);
    d->grid->setObjectName(QStringLiteral("DBGrid"));
    d->grid->addRowNumberColumn(QStringLiteral("№пп"));
    d->grid->setGroupPanelVisible(true);
    d->grid->setFooterVisible(true);
    d->grid->setGroupFootersVisible(true);
    d->grid->setReadOnly(true);
    d->grid->setContextMenuPolicy(Qt::DefaultContextMenu);
    gridLayout->addWidget(d->grid, 1);
    d->sheets = new QTabBar(gridPage);
    d->sheets->setObjectName(QStringLiteral("ListSet"));
    d->sheets->setShape(QTabBar::RoundedSouth);
    d->sheets->setMovable(true);
    d->sheets->setContextMenuPolicy(Qt::CustomContextMenu);
    d->sheets->addTab(AllSheets);
    gridLayout->addWidget(d->sheets);
    // Tabs are addressed by the Page constants used as indexes, so the order in which the pages
    // are added is part of their meaning.
    d->pages->addTab(gridPage, QStringLiteral("Отчет"));

    d->templatePage = new TReportTemplatePage;
    d->templatePage->setObjectName(QStringLiteral("TabTemplate"));
    // A refresh asked for on the template page rebuilds the data of the whole form, not only the
    // template.
    d->templatePage->SetRefreshHandler([this] { ActRefreshExecute(); });
    ConnectEngine(d->templatePage->Engine());
    d->pages->addTab(d->templatePage, QStringLiteral("Типовой отчет"));

    // the chart page
    auto *chartPage = new QWidget;
    chartPage->setObjectName(QStringLiteral("TabChart"));
    auto *chartLayout = new QVBoxLayout(chartPage);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    d->chartTools = new QToolBar(chartPage);
    d->chartTools->setObjectName(QStringLiteral("ChartTools"));
    chartLayout->addWidget(d->chartTools);
    d->chartView = new QChartView(new QChart, chartPage);
    d->chartView->setObjectName(QStringLiteral("Chart"));
    chartLayout->addWidget(d->chartView, 1);
    d->pages->addTab(chartPage, QStringLiteral("График"));

    // Needs the tool bars, the title and the sheet bar, so it runs after all of them exist.
    buildGridTools();
    d->defaultTitle = d->titleTemplate = windowTitle();
    d->pages->setCurrentIndex(PageSettings);
    // Connected last, so that the tab changes made while building do not reach the handlers.
    connect(d->pages, &QTabWidget::currentChanged, this,
        [this](int index) { RunGuarded([=, this] { pageChanged(index); }); });
    connect(d->sheets, &QTabBar::currentChanged, this,
        [this](int index) { RunGuarded([=, this] { sheetChanged(index); }); });
    // Enter or loss of focus ends the editing and takes the typed title.
    connect(d->titleEdit, &QLineEdit::editingFinished, this, [this] { SetTitleEditing(false); });
}

TFormBaseReport::~TFormBaseReport()
{
    // The grid and the engine are unbound first, then the dataset is closed and emptied, and only
    // then is the list deleted; in another order they could still read deleted objects.
    d->grid->setDataset(nullptr);
    d->templatePage->Engine()->setDataset(QStringLiteral("DataSet"), nullptr);
    d->dataset->Close();
    d->dataset->SetPDList(nullptr);
    delete d->list;
}

// --- creation steps that ask the virtual operations ---------------------------------------------

void TFormBaseReport::InitReport()
{
    if (d->initialised)
        return;
    // Set before the work, so that a call arriving from within it returns at once.
    d->initialised = true;
    const int flags = GetPageFlags();
    // Hiding tabs can change the current one. The old value is put back at the end, so a caller
    // that had already switched handling off keeps it off.
    const bool switching = d->switching;
    d->switching = true;
    d->pages->setTabVisible(PageGrid, flags & FlagGrid);
    d->pages->setTabVisible(PageTemplate, flags & FlagTemplate);
    d->pages->setTabVisible(PageChart, flags & FlagChart);
    d->switching = switching;
    // Read again, because pageChanged ignored whatever the hiding did to the current tab.
    d->current = d->pages->currentIndex();
    // A list that has already been set is kept.
    if (!d->list) {
        const TPDClass listClass = GetPDListClass();
        // The plain TPDList stands in when the form names no list class.
        auto *list = qobject_cast<TPDList *>(TFWObject::CreateInstance(
            listClass ? listClass : &TPDList::staticMetaObject, GetSession()));
        if (list)
            list->SetPDClass(GetPDClass());
        SetDataList(list);
    }
    loadSheetBar();
}

// --- class operations ----------------------------------------------------------------------------

namespace {

// The current tab may be among the hidden ones, so callers set switching around this call and read
// the current page again afterwards.
void hideSettingsAndGrid(QTabWidget *pages)
{
    pages->setTabVisible(TFormBaseReport::PageSettings, false);
    pages->setTabVisible(TFormBaseReport::PageGrid, false);
}

} // namespace

// Creates the form, hides the settings and grid pages and loads the template named by code. A
// modal form runs and is deleted inside this call, so null is returned. Otherwise the data is
// built and the template prepared at once, and the form goes back to the caller.
TFormBaseReport *TFormBaseReport::ShowReport(const QMetaObject *cls, const QVariant &docIds,
    bool modal, TpdTree *, const QString &code, int mode, const QVariant &, const QString &,
    const QString &, const QString &, const QString &)
{
    auto *form = static_cast<TFormBaseReport *>(CreateReportForm(cls, &staticMetaObject, modal));
    // Must come before the pages are hidden, because it sets the visibility of the tabs from the
    // flags and would show the grid again.
    form->InitReport();
    if (modal)
        form->d->templatePage->DesignerAction()->setVisible(false);
    form->ReportMode = mode;
    form->DocIds = docIds;
    form->d->switching = true;
    hideSettingsAndGrid(form->d->pages);
    form->d->switching = false;
    // pageChanged ignored the move away from the hidden settings page, so the new page is recorded
    // by hand.
    form->d->current = form->d->pages->currentIndex();
    if (!modal) {
        // Only for a form that is not modal; a modal one builds its data in FormShow, through
        // PageControlChange.
        form->BuildData();
        typeReportColumns(form->d->grid);
    }
    form->LoadTemplate(code);
    if (modal) {
        form->exec();
        delete form;
        return nullptr;
    }
    // The engine needs the dataset before the template is prepared, as no page change has bound it
    // here.
    form->d->templatePage->Engine()->setDataset(QStringLiteral("DataSet"), form->d->dataset);
    form->PrepareTemplate();
    return form;
}

// Takes the same path as ShowReport, with flag as its modal argument; the unnamed number is not
// used.
TFormBaseReport *TFormBaseReport::PrintReport(const QMetaObject *cls, const QVariant &docIds,
    bool flag, TpdTree *tree, const QString &code, int mode, const QVariant &addData, int,
    const QString &templateSuffix, const QString &filterName, const QString &fileSuffix,
    const QString &templatePath)
{
    return ShowReport(cls, docIds, flag, tree, code, mode, addData, templateSuffix, filterName,
        fileSuffix, templatePath);
}

// Runs the form modally with its settings and grid pages hidden and answers the dialog's result.
// No template code is given, so FormShow looks for the template named after the class.
int TFormBaseReport::ShowModalReport(
    const QMetaObject *cls, int mode, const QVariant &docIds, TpdTree *tree)
{
    auto *form = static_cast<TFormBaseReport *>(CreateReportForm(cls, &staticMetaObject, true));
    form->InitReport();
    form->ReportMode = mode;
    form->DocIds = docIds;
    // The node is set before exec, so the form has it when it builds its data.
    form->SetTreeNode(tree);
    form->d->switching = true;
    hideSettingsAndGrid(form->d->pages);
    form->d->switching = false;
    form->d->current = form->d->pages->currentIndex();
    const int result = form->exec();
    delete form;
    return result;
}

// One shared object serves all callers and is created on the first call. It gets the class as an
// argument, so the same operations can serve descendants too.
std::shared_ptr<TReportClassOps> TFormBaseReport::ClassOps()
{
    static const std::shared_ptr<TReportClassOps> ops = std::make_shared<TTemplateReportOps>(
        [](const QMetaObject *cls, const QVariant &docIds, bool modal, TpdTree *tree,
            const QString &code, int mode, const QVariant &addData, const QString &templateSuffix,
            const QString &filterName, const QString &fileSuffix, const QString &templatePath) {
            // The form that ShowReport returns is dropped here; callers that need it call
            // ShowReport directly.
            ShowReport(cls, docIds, modal, tree, code, mode, addData, templateSuffix, filterName,
                fileSuffix, templatePath);
        });
    return ops;
}

// --- virtual operations
// ----------------------------------------------------------------------------

void TFormBaseReport::SaveSettings(const QString &sheet)
{
    // Without an open dataset there is nothing on screen that would be worth keeping for the
    // sheet.
    if (sheet.isEmpty() || !d->dataset->Active())
        return;
    // The grid layout is stored only while the grid is the current page; elsewhere the grid may be
    // unbound, and its layout would overwrite a good one.
    if (ActivePage() == PageGrid)
        SetStoredValue(sheetKey(sheet, "DBGrid"), d->grid->saveLayout().toText());
    SaveSheetPrintLayout(sheet);
    SetStoredValue(sheetKey(sheet, "DBGridTitle"), d->titleTemplate);
    SetStoredValue(sheetKey(sheet, "PanelTitleHeight"), d->titleStack->height());
}

void TFormBaseReport::SaveSheetPrintLayout(const QString &sheet)
{
    const GridPrintSettings print = d->grid->printSettings();
    SetStoredValue(sheetKey(sheet, "dxPrintStyleManager"), printStyleText(print));
    SetStoredValue(sheetKey(sheet, "dxComponentPrinter"), printerText(print));
}

void TFormBaseReport::LoadSheetPrintLayout(const QString &sheet)
{
    // Starts from the present settings, so whatever the sheet did not store stays as it is.
    GridPrintSettings print = d->grid->printSettings();
    applyPrintStyleText(StoredValue(sheetKey(sheet, "dxPrintStyleManager")).toString(), print);
    applyPrinterText(StoredValue(sheetKey(sheet, "dxComponentPrinter")).toString(), print);
    d->grid->setPrintSettings(print);
}

void TFormBaseReport::LoadSettings(const QString &sheet)
{
    if (sheet.isEmpty() || !d->dataset->Active())
        return;
    // Ended before the stored title is read. Otherwise the text in the editor would replace that
    // title when the editing ends later.
    if (TitleEditing())
        SetTitleEditing(false);
    const QString layoutText = StoredValue(sheetKey(sheet, "DBGrid")).toString();
    GridLayout layout;
    // A layout is restored only on the grid page, and only when its text can be read; otherwise
    // the grid keeps the layout it has.
    if (ActivePage() == PageGrid && !layoutText.isEmpty()
        && GridLayout::fromText(layoutText, &layout)) {
        d->grid->restoreLayout(layout);
        for (int c = 0; c < d->grid->columnCount(); ++c) {
            const GridColumn column = d->grid->column(c);
            // A column without a band has a negative index and counts as not fixed. Fixed columns
            // and the row number keep their stored width, the rest are fitted to their contents.
            const bool fixed = column.band >= 0 && column.band < d->grid->bandCount()
                && d->grid->band(column.band).fixedLeft;
            if (!fixed && column.kind() != GridColumnKind::RowNumber)
                d->grid->bestFit(c);
        }
        // The restored layout may bring a filter with it, so the button's mark follows the grid.
        d->actions.value(QStringLiteral("actFilter"))->setChecked(d->grid->isFilterActive());
    }
    d->grid->expandAll();
    LoadSheetPrintLayout(sheet);
    // The present title is the default, so a new sheet takes over the title of the one it was
    // opened from.
    d->titleTemplate = StoredValue(sheetKey(sheet, "DBGridTitle"), d->titleTemplate).toString();
    const int height
        = StoredValue(sheetKey(sheet, "PanelTitleHeight"), d->titleStack->height()).toInt();
    // A stored height of zero or less would make the title vanish, so it is ignored.
    if (height > 0)
        d->titleStack->setFixedHeight(height);
    applyTitle();
}

// An empty name stands for "no sheet"; SaveSettings and LoadSettings then do nothing.
QString TFormBaseReport::GetSheetName() const
{
    const int index = d->sheets->currentIndex();
    return index >= 0 ? d->sheets->tabText(index) : QString();
}

// The base sets no condition. A descendant writes its own here, and BuildData hands it to
// CreateWhere when ReportMode is 0.
void TFormBaseReport::GetWhereText(QString &text)
{
    text.clear();
}

// Replaces the whole list. Everything that points into the old one is let go first, then the new
// list is made, opened and shown. Objects taken from the list before this call must not be used
// after it.
void TFormBaseReport::BuildData()
{
    InitReport();
    // Remembered so that the grid is bound again only if it was before; on the template page it
    // stays unbound.
    const bool gridBound = d->grid->dataset() == d->dataset;
    d->grid->setDataset(nullptr);
    d->dataset->Close();
    d->dataset->SetPDList(nullptr);
    delete d->list;
    // Cleared at once, because BuildReportData may call SetDataList, which deletes whatever this
    // still points to.
    d->list = nullptr;
    if (ReportMode != 0) {
        // A mode other than 0 leaves the data to the descendant, which hands its list over through
        // SetDataList. If it sets none, the check below supplies an empty one.
        BuildReportData();
    } else {
        QString where;
        GetWhereText(where);
        d->list = TPDList::CreateWhere(GetSession(), where, GetPDClass(), GetPDListClass());
    }
    if (!d->list) {
        const TPDClass listClass = GetPDListClass();
        d->list = qobject_cast<TPDList *>(TFWObject::CreateInstance(
            listClass ? listClass : &TPDList::staticMetaObject, GetSession()));
        if (d->list)
            d->list->SetPDClass(GetPDClass());
    }
    d->dataset->SetPDList(d->list);
    d->dataset->Open();
    // a report that declares no columns shows every field of its rows
    if (d->grid->columnCount() <= 1) {
        // The row number is the one column that every grid here has. Once the fields are added the
        // count is above 1, so a later build does not add them twice.
        for (int f = 0; f < d->dataset->FieldCount(); ++f) {
            const TPDField field = d->dataset->Field(f);
            d->grid->addColumn(field.FieldName,
                field.DisplayLabel.isEmpty() ? field.FieldName : field.DisplayLabel);
        }
    }
    // Bound last, when the dataset is open and the columns are there.
    if (gridBound)
        d->grid->setDataset(d->dataset);
}

void TFormBaseReport::BuildReportData() { }

// The answer decides whether the user may leave the settings page. The base checks the period, if
// the form has one, and answers false, so a descendant must override this to let the user go on.
bool TFormBaseReport::CheckParams()
{
    if (HasPeriod())
        CheckPeriod(GetDateBegin(), GetDateEnd());
    return false;
}

int TFormBaseReport::GetPageFlags() const
{
    return FlagGrid;
}

// The base knows no macros, so each one disappears from the title unless a descendant gives it a
// value.
void TFormBaseReport::GetMacroValue(const QString &, QString &value)
{
    value.clear();
}

// Draws one page of ChartPointsPerPage rows from the dataset. Series and axes are built anew each
// time, so it can be called after any change of data or page.
void TFormBaseReport::RefreshChart()
{
    QChart *chart = d->chartView->chart();
    chart->zoomReset();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
    const int count = ChartPageCount();
    // The data may have shrunk since the last drawing: with 12 rows left there are two pages, and
    // page 4 becomes page 2.
    d->chartPage = std::clamp(d->chartPage, 1, count);
    // the categories are the first text field, the bars every numeric field
    int categoryField = -1;
    QList<int> valueFields;
    for (int f = 0; f < d->dataset->FieldCount(); ++f) {
        const int type = d->dataset->Field(f).DataType;
        // A numeric ID field is a key and not a quantity, so it gets no bars.
        if (isNumericField(type) && d->dataset->Field(f).FieldName != QLatin1String("ID"))
            valueFields << f;
        else if (categoryField < 0 && type == TPDField::ftString)
            categoryField = f;
    }
    if (!valueFields.isEmpty() && d->dataset->Active()) {
        auto *series = new QBarSeries;
        QStringList categories;
        const int first = (d->chartPage - 1) * ChartPointsPerPage;
        // Page 2 of 23 rows covers the row indexes 10 to 19, page 3 the indexes 20 to 22.
        const int last = std::min(d->dataset->rowCount(), first + ChartPointsPerPage);
        for (int f : std::as_const(valueFields)) {
            auto *set = new QBarSet(d->dataset->Field(f).DisplayLabel.isEmpty()
                    ? d->dataset->Field(f).FieldName
                    : d->dataset->Field(f).DisplayLabel);
            for (int r = first; r < last; ++r)
                *set << d->dataset->index(r, f).data().toDouble();
            series->append(set);
        }
        // Without a text field the row numbers, counted from 1, label the bars.
        for (int r = first; r < last; ++r)
            categories << (categoryField >= 0
                    ? d->dataset->index(r, categoryField).data().toString()
                    : QString::number(r + 1));
        // Qt attaches an axis to a series only when both already belong to the chart, so the
        // series goes in before the axes are attached.
        chart->addSeries(series);
        auto *axisX = new QBarCategoryAxis;
        axisX->append(categories);
        chart->addAxis(axisX, Qt::AlignBottom);
        series->attachAxis(axisX);
        auto *axisY = new QValueAxis;
        chart->addAxis(axisY, Qt::AlignLeft);
        series->attachAxis(axisY);
    }
    d->chartLabel->setText(QString::asprintf("  Страница %d из %d ", d->chartPage, count));
    d->actions.value(QStringLiteral("actChartFirst"))->setEnabled(d->chartPage > 1);
    d->actions.value(QStringLiteral("actChartPrior"))->setEnabled(d->chartPage > 1);
    d->actions.value(QStringLiteral("actChartNext"))->setEnabled(d->chartPage < count);
    d->actions.value(QStringLiteral("actChartLast"))->setEnabled(d->chartPage < count);
}

int TFormBaseReport::ChartPage() const
{
    return d->chartPage;
}

// Rounds up: 10 rows make one page, 11 make two. An empty or closed dataset still counts as one
// page, which keeps the lower bound of the clamp in RefreshChart valid.
int TFormBaseReport::ChartPageCount() const
{
    const int rows = d->dataset->Active() ? d->dataset->rowCount() : 0;
    return std::max(1, (rows + ChartPointsPerPage - 1) / ChartPointsPerPage);
}

// Any number may be passed, since RefreshChart clamps it; the buttons rely on this when they step
// by one.
void TFormBaseReport::SetChartPage(int page)
{
    d->chartPage = page;
    RefreshChart();
}

QLabel *TFormBaseReport::ChartLabel() const
{
    return d->chartLabel;
}

// --- data
// --------------------------------------------------------------------------------------------

TPDList *TFormBaseReport::DataList() const
{
    return d->list;
}

// Takes ownership of the list and deletes the previous one. The dataset is left closed and without
// a list; BuildData then gives it the new one and opens it.
void TFormBaseReport::SetDataList(TPDList *list)
{
    // Without this check, setting the same list again would delete it and keep the dead pointer.
    if (list == d->list)
        return;
    const bool gridBound = d->grid->dataset() == d->dataset;
    d->grid->setDataset(nullptr);
    d->dataset->Close();
    d->dataset->SetPDList(nullptr);
    delete d->list;
    d->list = list;
    if (gridBound)
        d->grid->setDataset(d->dataset);
}

TPDListDataset *TFormBaseReport::Dataset() const
{
    return d->dataset;
}

// --- pages
// ---------------------------------------------------------------------------------------------

QTabWidget *TFormBaseReport::PageControl() const
{
    return d->pages;
}

QWidget *TFormBaseReport::SettingsPage() const
{
    return d->settingsPage;
}

int TFormBaseReport::ActivePage() const
{
    return d->current;
}

// Changes the page as if by a click or as the form's own step. The handling runs inside
// setCurrentIndex, so the answer already tells whether the change was accepted.
bool TFormBaseReport::SelectPage(int page, bool byUser)
{
    InitReport();
    // Saved and put back, because handling a page change may itself select a page.
    const bool programmatic = d->programmatic;
    d->programmatic = !byUser;
    d->pages->setCurrentIndex(page);
    d->programmatic = programmatic;
    return d->current == page;
}

// The tab widget has already moved when this runs. The change is either accepted, which updates
// current, or undone.
void TFormBaseReport::pageChanged(int index)
{
    if (d->switching || index == d->current)
        return;
    // a tab click is the user's change; SelectPage tells its own
    const bool byUser = !d->programmatic;
    if (!PageControlChanging(byUser)) {
        // Putting the old tab back raises the same signal again; the flag makes that second call
        // return at once.
        d->switching = true;
        d->pages->setCurrentIndex(d->current);
        d->switching = false;
        return;
    }
    d->current = index;
    PageControlChange();
}

// The steps of leaving a page, run while current still names it. False refuses the change, which
// can happen only when the user leaves the settings page.
bool TFormBaseReport::PageControlChanging(bool byUser)
{
    if (d->current == PageGrid)
        SaveSettings(GetSheetName());
    if (d->current == PageSettings) {
        // Moving the focus makes the field being edited finish its input, so that CheckParams sees
        // the value just typed.
        focusNextChild();
        if (byUser && !CheckParams())
            return false;
    }
    return true;
}

// Binds the shared dataset to the page now shown and unbinds the other reader. Then it brings the
// page up to date: a full refresh when one is due, otherwise only what this page draws for itself.
void TFormBaseReport::PageControlChange()
{
    const int page = d->current;
    TREngine *engine = d->templatePage->Engine();
    if (page == PageSettings) {
        d->grid->setDataset(nullptr);
        engine->setDataset(QStringLiteral("DataSet"), nullptr);
        ShowReportSettingsHint(d->settingsPage);
    } else if (page == PageGrid || page == PageChart) {
        d->grid->setDataset(d->dataset);
        engine->setDataset(QStringLiteral("DataSet"), nullptr);
        typeReportColumns(d->grid);
    } else if (page == PageTemplate) {
        engine->setDataset(QStringLiteral("DataSet"), d->dataset);
        d->grid->setDataset(nullptr);
    }
    if (page >= PageGrid && page <= PageChart) {
        // A full refresh also prepares the template or draws the chart, so the branches below
        // serve only data that was built earlier.
        if (NeedsRefresh) {
            NeedsRefresh = false;
            ActRefreshExecute();
        } else if (page == PageTemplate) {
            PrepareTemplate();
        } else if (page == PageChart) {
            RefreshChart();
        }
    }
    // Comes last, because the stored layout needs an open dataset, the bound grid and its columns.
    if (page == PageGrid)
        LoadSettings(GetSheetName());
}

void TFormBaseReport::ActRefreshExecute()
{
    // Only the id is kept, since BuildData deletes the object itself. It is used afterwards to
    // find the same row in the new data.
    TObjectID id;
    if (d->dataset->Active())
        if (TPDObject *object = d->dataset->GetCurrentObject())
            id = object->GetID();
    BuildData();
    typeReportColumns(d->grid);
    if (d->current == PageTemplate)
        PrepareTemplate();
    else if (d->current == PageGrid)
        d->grid->expandAll();
    else if (d->current == PageChart)
        RefreshChart();
    // With no rows, or with no row selected before, the position is left where the build put it.
    if (d->dataset->RecordCount() > 0 && !id.isNull())
        d->dataset->Locate(QStringLiteral("ID"), QVariant::fromValue(id));
}

void TFormBaseReport::FormShow()
{
    TFormBaseReportBase::FormShow();
    InitReport();
    // The template named after the class is a fallback: one already loaded through LoadTemplate
    // stays.
    if ((GetPageFlags() & FlagTemplate) && !d->templateFromCode) {
        const QString name
            = TReportTemplatePage::ClassTemplateName(QLatin1String(metaObject()->className()));
        if (!name.isEmpty())
            d->templatePage->LoadTemplate(name);
    }
    applyTitle();
    // A form may open on another page with no tab change having been handled, as after ShowReport,
    // so the work for that page is started here.
    if (d->current != PageSettings)
        PageControlChange();
    else
        ShowReportSettingsHint(d->settingsPage);
}

// Stores the sheet and the sheet bar before the form goes. One closing can pass through both
// closeEvent and done, and the flag makes the steps run once.
void TFormBaseReport::leaving()
{
    if (d->left)
        return;
    d->left = true;
    RunGuarded([this] {
        // Passing false skips CheckParams, so unfinished settings cannot hold the form open.
        PageControlChanging(false);
        saveSheetBar();
    });
}

void TFormBaseReport::closeEvent(QCloseEvent *event)
{
    leaving();
    TFormBaseReportBase::closeEvent(event);
}

void TFormBaseReport::done(int result)
{
    // Runs before the base, while the pages and the data are still in place.
    leaving();
    TFormBaseReportBase::done(result);
}

// Alt with Page Up or Page Down walks the visible tabs. It counts as the user's change, so the
// settings are checked as for a click.
bool TFormBaseReport::FormKeyDown(QKeyEvent *event)
{
    if (event->modifiers() & Qt::AltModifier) {
        int step = 0;
        if (event->key() == Qt::Key_PageDown)
            step = -1;
        else if (event->key() == Qt::Key_PageUp)
            step = 1;
        if (step != 0) {
            int page = d->current + step;
            // Hidden tabs are stepped over; when no visible tab is left in that direction the page
            // stays.
            while (page >= 0 && page < d->pages->count() && !d->pages->isTabVisible(page))
                page += step;
            if (page >= 0 && page < d->pages->count())
                SelectPage(page, true);
            // The key counts as handled even when there was no page to go to.
            return true;
        }
    }
    return TFormBaseReportBase::FormKeyDown(event);
}

// --- the grid page
// --------------------------------------------------------------------------------------

DataGrid *TFormBaseReport::Grid() const
{
    return d->grid;
}

QLabel *TFormBaseReport::TitlePanel() const
{
    return d->title;
}

QLineEdit *TFormBaseReport::TitleEditor() const
{
    return d->titleEdit;
}

QTabBar *TFormBaseReport::ListSet() const
{
    return d->sheets;
}

QAction *TFormBaseReport::Action(const QString &name) const
{
    return d->actions.value(name);
}

QString TFormBaseReport::TitleTemplate() const
{
    return d->titleTemplate;
}

// Keeps the raw text with its macros; applyTitle puts the expanded text on the label.
void TFormBaseReport::SetTitleTemplate(const QString &text)
{
    d->titleTemplate = text;
    applyTitle();
}

QString TFormBaseReport::DefaultTitle() const
{
    return d->defaultTitle;
}

// Expands each "[name]" through GetMacroValue. For "[Org] - [ORG]" with the value "A1" the macro
// found is "[Org]", both places are replaced without regard to case, the text becomes "A1 - A1"
// and the search goes on from index 2.
QString TFormBaseReport::GetTitle()
{
    QString text = d->titleTemplate;
    int from = 0;
    while (true) {
        const int open = text.indexOf(QLatin1Char('['), from);
        if (open < 0)
            break;
        const int close = text.indexOf(QLatin1Char(']'), open + 1);
        // A "[" without its "]" stays in the title as plain text.
        if (close < 0)
            break;
        const QString macro = text.mid(open, close - open + 1);
        QString value;
        GetMacroValue(macro.mid(1, macro.size() - 2), value);
        // every later place of the macro takes the value too; the value itself is not scanned
        QString rest = text.mid(open);
        rest.replace(macro, value, Qt::CaseInsensitive);
        text = text.left(open) + rest;
        // Continues after the inserted value, so a bracket inside it is not taken for a macro at
        // this place.
        from = open + int(value.size());
    }
    return text;
}

void TFormBaseReport::applyTitle()
{
    // While the editor is open the label is left alone; it gets its text when the editing ends.
    if (!TitleEditing())
        d->title->setText(GetTitle());
}

void TFormBaseReport::SetTitleEditing(bool on)
{
    QAction *edit = d->actions.value(QStringLiteral("miEditTitle"));
    // Nothing to switch, but the menu item may have been toggled by the click, so its mark is set
    // to the real state.
    if (on == TitleEditing()) {
        edit->setChecked(on);
        return;
    }
    if (on) {
        // The editor shows the title with its macros, not the expanded text, so that they survive
        // the editing.
        d->titleEdit->setText(d->titleTemplate);
        d->titleStack->setCurrentWidget(d->titleEdit);
        d->titleEdit->setFocus();
    } else {
        d->titleTemplate = d->titleEdit->text();
        d->titleStack->setCurrentWidget(d->title);
        d->title->setText(GetTitle());
    }
    // This raises toggled again; the handler in buildGridTools finds the state already reached and
    // does nothing.
    edit->setChecked(on);
}

// The page shown by the stack is the only record of the editing state, so no separate flag can
// disagree with it.
bool TFormBaseReport::TitleEditing() const
{
    return d->titleStack->currentWidget() == d->titleEdit;
}

// Creates the actions of the grid, title, sheet and chart tools. Each is entered in the actions
// map under its object name, which other methods use to find it, so a changed name must be changed
// there too.
void TFormBaseReport::buildGridTools()
{
    auto add = [this](QWidget *holder, const char *name, const QString &text,
                   std::function<void()> handler) {
        auto *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        // Handlers may throw EFWError, and an exception must not travel through Qt's signal code,
        // hence the wrapper.
        connect(a, &QAction::triggered, this,
            SlotEdge([handler = std::move(handler)](bool) { handler(); }));
        if (holder)
            holder->addAction(a);
        d->actions.insert(QLatin1String(name), a);
        return a;
    };
    QToolBar *bar = d->gridTools;
    QAction *refresh
        = add(nullptr, "actRefresh", QStringLiteral("Обновить"), [this] { ActRefreshExecute(); });
    refresh->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Also added to the form itself, so that together with the shortcut context the key works from
    // any widget inside it.
    addAction(refresh);
    bar->addAction(refresh);
    add(bar, "actPreview", QStringLiteral("Просмотр"), [this] { PreviewExecute(); })
        ->setShortcut(QKeySequence(Qt::Key_F9));
    add(bar, "actPageSetup", QStringLiteral("Настойка страниц"), [this] { PageSetupExecute(); });
    add(bar, "actPrinterSetup", QStringLiteral("Настройка принтера"), [this] {
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        dialog.exec();
    });
    bar->addSeparator();
    add(bar, "actBestFit", QStringLiteral("Автоподбор всех колонок"),
        [this] { d->grid->bestFitAll(); });
    add(bar, "actCollapse", QStringLiteral("Свернуть таблицу"), [this] { d->grid->collapseAll(); });
    add(bar, "actExpand", QStringLiteral("Развернуть таблицу"), [this] { d->grid->expandAll(); });
    QAction *filter = add(bar, "actFilter", QStringLiteral("Фильтр"), [this] {
        // The new state comes from the grid and not from the button, whose mark is then set to
        // match; the filter row and the filter itself go on and off together.
        const bool on = !d->grid->isFilterRowVisible();
        d->grid->setFilterRowVisible(on);
        d->grid->setFilterActive(on);
        d->actions.value(QStringLiteral("actFilter"))->setChecked(on);
    });
    filter->setCheckable(true);
    filter->setShortcut(QKeySequence(Qt::Key_F11));
    auto toggle = [this, add, bar](const char *name, const QString &text, bool on,
                      std::function<void(bool)> apply) {
        QAction *a = add(bar, name, text, [] {});
        a->setCheckable(true);
        // Set before the connection is made, so the initial mark does not call apply. The value
        // passed must match what the constructor gave the grid.
        a->setChecked(on);
        connect(
            a, &QAction::toggled, this, [apply = std::move(apply)](bool state) { apply(state); });
    };
    toggle("actGroupPanel", QStringLiteral("Поле для группировки"), true,
        [this](bool on) { d->grid->setGroupPanelVisible(on); });
    toggle("actFooter", QStringLiteral("Показывать итоговую сумму"), true,
        [this](bool on) { d->grid->setFooterVisible(on); });
    toggle("actGroupFooters", QStringLiteral("Показывать суммы по группировкам"), true,
        [this](bool on) { d->grid->setGroupFootersVisible(on); });
    bar->addSeparator();
    add(bar, "actSave", QStringLiteral("Сохранить"), [this] { SaveGridExecute(); });
    add(bar, "actShowPD", QStringLiteral("Показать ПД"), [this] { ShowPDExecute(); });

    // the title's menu
    d->titleMenu = new QMenu(this);
    QAction *editTitle
        = add(d->titleMenu, "miEditTitle", QStringLiteral("Изменить заголовок"), [] {});
    editTitle->setCheckable(true);
    // The handler above is empty because toggled does the work; it also fires when SetTitleEditing
    // changes the mark, and the comparison stops that round.
    connect(editTitle, &QAction::toggled, this, [this](bool on) {
        if (on != TitleEditing())
            SetTitleEditing(on);
    });
    add(d->titleMenu, "miDefaultTitle", QStringLiteral("Заголовок по умолчанию"), [this] {
        // The editing must end first, since that step takes the editor's text as the title and
        // would overwrite the default one.
        SetTitleEditing(false);
        SetTitleTemplate(d->defaultTitle);
    });
    connect(d->title, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { d->titleMenu->popup(d->title->mapToGlobal(pos)); });

    // the sheet bar's menu
    d->sheetMenu = new QMenu(this);
    add(d->sheetMenu, "miNewSheet", QStringLiteral("Новый лист"), [this] { NewSheetExecute(); });
    add(d->sheetMenu, "miRenameSheet", QStringLiteral("Переименовать"),
        [this] { RenameSheetExecute(); });
    add(d->sheetMenu, "miDeleteSheet", QStringLiteral("Удалить"), [this] { DeleteSheetExecute(); });
    connect(d->sheets, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { d->sheetMenu->popup(d->sheets->mapToGlobal(pos)); });

    // the chart's buttons and label
    QToolBar *chart = d->chartTools;
    add(chart, "actChartPrint", QStringLiteral("Печать"), [this] {
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // Printing pages through the visible chart, so the page the user was on is kept here and
        // shown again at the end.
        const int shown = d->chartPage;
        QPainter painter(&printer);
        for (int page = 1; page <= ChartPageCount(); ++page) {
            // The printer starts on its first page, so a new one is needed only between chart
            // pages.
            if (page > 1)
                printer.newPage();
            SetChartPage(page);
            d->chartView->render(&painter);
        }
        SetChartPage(shown);
    });
    add(chart, "actChartFirst", QStringLiteral("Первая"), [this] { SetChartPage(1); });
    add(chart, "actChartPrior", QStringLiteral("Предыдущая"),
        [this] { SetChartPage(d->chartPage - 1); });
    add(chart, "actChartNext", QStringLiteral("Следующая"),
        [this] { SetChartPage(d->chartPage + 1); });
    add(chart, "actChartLast", QStringLiteral("Последняя"),
        [this] { SetChartPage(ChartPageCount()); });
    d->chartLabel = new QLabel(QString::asprintf("  Страница %d из %d ", 1, 1), chart);
    d->chartLabel->setObjectName(QStringLiteral("LabelChartPage"));
    chart->addWidget(d->chartLabel);
}

void TFormBaseReport::PreviewExecute()
{
    GridPrintSettings s = d->grid->printSettings();
    // Takes the label's text, where the macros are already expanded. The title, the bands and the
    // user name are refreshed for each preview, the other settings stay as they were.
    s.title = d->title->text();
    s.printBands = d->grid->bandsVisible();
    s.userName = ActiveUserName();
    d->grid->setPrintSettings(s);
    d->grid->printPreview();
}

void TFormBaseReport::PageSetupExecute()
{
    GridPrintSettings s = d->grid->printSettings();
    if (EditPageLayout(this, s))
        d->grid->setPrintSettings(s);
}

// Lets the user change size, orientation and margins. The settings are written only when the
// dialog is accepted; false means they are untouched.
bool TFormBaseReport::EditPageLayout(QWidget *parent, GridPrintSettings &settings)
{
    QPrinter printer;
    // Margins go in and come out in millimetres; a different unit on one side would scale them at
    // every use.
    printer.setPageLayout(QPageLayout(
        QPageSize(settings.pageSize), settings.orientation, settings.margins, QPageLayout::Millimeter));
    QPageSetupDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QPageLayout layout = printer.pageLayout();
    settings.pageSize = layout.pageSize().id();
    settings.orientation = layout.orientation();
    settings.margins = layout.margins(QPageLayout::Millimeter);
    return true;
}

void TFormBaseReport::SaveGridExecute()
{
    QString selected;
    QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить"), QString(),
        QStringLiteral("Текстовый файл (*.txt);;Excel файл (*.xlsx)"), &selected);
    if (name.isEmpty())
        return;
    const QString extension = selected.contains(QLatin1String("*.xlsx")) ? QStringLiteral(".xlsx")
                                                                         : QStringLiteral(".txt");
    // A typed suffix is kept whatever filter is chosen. "flights" with the Excel filter becomes
    // "flights.xlsx", while "flights.v2" stays as it is.
    if (QFileInfo(name).suffix().isEmpty())
        name += extension;
    SaveGridToFile(name);
    if (QMessageBox::question(this, QStringLiteral("Вопрос"), QStringLiteral("Открыть файл ?"),
            QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        OpenSavedFile(name);
}

// The extension alone picks the format: ".xlsx" in any case gives a workbook, every other name
// gives text.
void TFormBaseReport::SaveGridToFile(const QString &fileName)
{
    QString error;
    if (fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
        if (!d->grid->exportToFile(fileName, GridExportFormat::Xlsx, false, &error))
            throw EFWError(error);
        return;
    }
    // every row of the grid: tab-separated cells between "|" and "|"
    const GridExportTable table = d->grid->exportTable(false);
    QString text;
    for (const GridExportRow &row : table.rows) {
        // Band rows are left out of the text file; the other rows are written.
        if (row.kind == GridExportRow::Band)
            continue;
        QStringList cells;
        for (const GridExportCell &cell : row.cells)
            cells << cell.text;
        // The cells "A" and "B" give the line "|A", a tab, "B|" and a Windows line end.
        text += QLatin1Char('|') + cells.join(QLatin1Char('\t')) + QStringLiteral("|\r\n");
    }
    WriteFileWhole(fileName, text.toUtf8());
}

void TFormBaseReport::ShowPDExecute()
{
    if (!IsAdministrator())
        throw EFWError(QStringLiteral("Данная функция доступно только для администратора."));
    const TPDClass cls = GetPDClass();
    // The names of the data class, empty when there is none, and of the form's own class are
    // passed to the book.
    const QVariantList pair {cls ? QLatin1String(cls->className()) : QString(),
        QLatin1String(metaObject()->className())};
    QVariant value;
    SelectFromNsi(QStringLiteral("ID"), value, ClassDescriptionBook, QString(), QString(), nullptr,
        false, QString(), false, false, pair);
}

// --- sheets
// ------------------------------------------------------------------------------------------------

bool TFormBaseReport::askSheetName(
    const QString &caption, const QString &prompt, QString &name, int ownIndex)
{
    while (true) {
        bool ok = false;
        const QString typed
            = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, name, &ok);
        if (!ok)
            return false;
        // Kept before the checks, so a refused name is offered again for correction.
        name = typed;
        if (typed.trimmed().isEmpty())
            continue;
        bool taken = false;
        for (int i = 0; i < d->sheets->count(); ++i)
            if (i != ownIndex && d->sheets->tabText(i) == typed)
                taken = true;
        if (!taken)
            return true;
        QMessageBox::critical(this, QStringLiteral("Ошибка"),
            QStringLiteral("Лист с таким названием уже существует"));
    }
}

void TFormBaseReport::NewSheetExecute()
{
    QString name;
    if (!askSheetName(
            QStringLiteral("Новый лист"), QStringLiteral("Название нового листа"), name, -1))
        return;
    // Selecting the tab runs sheetChanged, which stores the sheet being left. The new sheet has
    // nothing stored yet and so starts with the present look.
    d->sheets->setCurrentIndex(d->sheets->addTab(name));
}

void TFormBaseReport::RenameSheetExecute()
{
    const int index = d->sheets->currentIndex();
    if (index < 0)
        return;
    QString name = d->sheets->tabText(index);
    if (!askSheetName(QStringLiteral("Изменение названия листа"),
            QStringLiteral("Новое название листа"), name, index))
        return;
    d->sheets->setTabText(index, name);
    // Renaming raises no change of tab, so the name is updated here; otherwise the settings would
    // be saved under the old one.
    d->shownSheet = name;
}

void TFormBaseReport::DeleteSheetExecute()
{
    const int index = d->sheets->currentIndex();
    if (index < 0)
        return;
    if (QMessageBox::question(this, QStringLiteral("Вопрос"), QStringLiteral("Удалить лист?"),
            QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Erased while the tab still exists, because the section is found by its text.
    EraseStoredSection(QStringLiteral("Config/") + d->sheets->tabText(index));
    // the sheet is gone: nothing of it is stored when the next one is selected
    d->shownSheet.clear();
    d->sheets->removeTab(index);
    // The bar is never left empty, as the settings are stored under the name of a sheet.
    if (d->sheets->count() == 0)
        d->sheets->addTab(AllSheets);
    d->shownSheet = GetSheetName();
    LoadSettings(d->shownSheet);
}

// Stores the sheet being left and loads the one entered. The order matters: loading changes the
// grid, the title and the print settings that SaveSettings reads.
void TFormBaseReport::sheetChanged(int index)
{
    const QString next = index >= 0 ? d->sheets->tabText(index) : QString();
    // Compares names and not indexes, so a signal for the sheet already shown changes nothing.
    if (next == d->shownSheet)
        return;
    const QString left = d->shownSheet;
    d->shownSheet = next;
    // Empty after a deletion, so the settings of the deleted sheet are not written back.
    if (!left.isEmpty())
        SaveSettings(left);
    LoadSettings(next);
}

// Stores the tab names in their present order, as the user may drag them, and the selected index.
// The bar "X" uses "Config/X.ListSet.Tabs", a bar without a name "Config/ListSet.Tabs".
void TFormBaseReport::saveSheetBar()
{
    QStringList tabs;
    for (int i = 0; i < d->sheets->count(); ++i)
        tabs << d->sheets->tabText(i);
    const QString prefix
        = d->sheetBarName.isEmpty() ? QString() : d->sheetBarName + QLatin1Char('.');
    SetStoredValue(QStringLiteral("Config/") + prefix + QStringLiteral("ListSet.Tabs"), tabs);
    SetStoredValue(QStringLiteral("Config/") + prefix + QStringLiteral("ListSet.TabIndex"),
        d->sheets->currentIndex());
}

void TFormBaseReport::loadSheetBar()
{
    const QString prefix
        = d->sheetBarName.isEmpty() ? QString() : d->sheetBarName + QLatin1Char('.');
    const QStringList tabs
        = StoredValue(QStringLiteral("Config/") + prefix + QStringLiteral("ListSet.Tabs"))
              .toStringList();
    // Removing and adding tabs would raise changes of sheet, and each would save and load settings
    // under a passing name.
    const QSignalBlocker block(d->sheets);
    // With nothing stored the bar keeps the tabs it has.
    if (!tabs.isEmpty()) {
        while (d->sheets->count() > 0)
            d->sheets->removeTab(0);
        for (const QString &tab : tabs)
            d->sheets->addTab(tab);
        const int index = StoredValue(
            QStringLiteral("Config/") + prefix + QStringLiteral("ListSet.TabIndex"), 0)
                              .toInt();
        // The stored index may not fit the stored tabs, so it is brought into range; -1 becomes
        // the first tab.
        d->sheets->setCurrentIndex(std::clamp(index, 0, d->sheets->count() - 1));
    }
    d->shownSheet = GetSheetName();
}

void TFormBaseReport::ReloadSheets(const QString &name)
{
    if (name == d->sheetBarName)
        return;
    // The present tabs are stored while the old name is still set; after the change they would go
    // under the key of the new bar.
    saveSheetBar();
    d->sheetBarName = name;
    loadSheetBar();
}

// --- the template page
// ---------------------------------------------------------------------------------------

TReportTemplatePage *TFormBaseReport::TemplatePage() const
{
    return d->templatePage;
}

TREngine *TFormBaseReport::Engine() const
{
    return d->templatePage->Engine();
}

TRPreview *TFormBaseReport::Preview() const
{
    return d->templatePage->Preview();
}

void TFormBaseReport::LoadTemplate(const QString &name)
{
    // The mark is set only on success, so after a failed load FormShow still tries the template of
    // the class.
    if (d->templatePage->LoadTemplate(name))
        d->templateFromCode = true;
}

// The engine must already have its "DataSet"; ShowReport and PageControlChange bind it before they
// come here.
void TFormBaseReport::PrepareTemplate()
{
    d->templatePage->PrepareAndShow();
}
