// The report pattern form: its definition, queries, refresh and the variables of its scripts.
#include "form_base_report_pattern_int.h"

#include "flow_reports_forms.h"
#include "report_browser_page.h"
#include "report_query_page.h"
#include "report_template_page.h"

#include <reports/engine/rpt_engine.h>
#include <reports/engine/rpt_mail.h>
#include <reports/engine/rpt_prepared.h>
#include <reports/engine/rpt_preview.h>
#include <reports/engine/rpt_renderer.h>
#include <reports/engine/rpt_template.h>
#include <reports/form_pd_report_columns.h>
#include <reports/form_pd_report_info.h>
#include <reports/report_pattern.h>
#include <reports/report_refresh.h>
#include <reports/report_registry.h>
#include <reports/report_variables.h>

#include <flow/exchange/flow_web_xml.h>
#include <flow/flow_operations.h>
#include <flow/flow_reports.h>

#include <refbooks/sprstd_constants.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>

#include <forms/base/form_base.h>
#include <forms/base/form_base_db.h>
#include <forms/grid/chart_view.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_export.h>
#include <forms/grid/grid_layout.h>
#include <forms/grid/grid_printer.h>
#include <forms/grid/pivot_engine.h>
#include <forms/grid/pivot_grid.h>
#include <forms/base/params_edit.h>
#include <forms/base/window_host.h>

#include <QAction>
#include <QDateTime>
#include <QPageSize>
#include <QUrl>
#include <QMessageBox>
#include <QFileInfo>
#include <forms/base/form_browser.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPair>
#include <QPrinter>
#include <QSplitter>
#include <QComboBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace {

// Runs a report form from definition to output. SetupReport readies the pattern once, BuildData
// runs its queries and reads the rows into models owned by the form, and the grid, the pivot and
// the engine's datasets share those same models. FormShow then reveals pages by the pattern's
// flags and loads the template, while PageControlChange refreshes and titles a page when it is
// opened. Printing and exporting take a prepared report from the engine, and the static operations
// do so on an instance that is not shown. Arguments such as the report code must be in place
// before the first SetupReport.
class TReportPatternOps : public TReportClassOps
{
public:
    void ShowReport(const QMetaObject *cls, const QVariant &docIds, bool modal, TpdTree *tree, const QString &code,
        int mode, const QVariant &addData, const QString &templateSuffix, const QString &filterName,
        const QString &fileSuffix, const QString &templatePath) override
    {
        TFormBaseReportPatternInt::ShowReport(cls, docIds, modal, tree, code, mode, addData, templateSuffix,
                                              filterName, fileSuffix, templatePath);
    }
    void PrintReport(const QMetaObject *cls, const QVariant &docIds, bool flag, TpdTree *tree, const QString &code,
        int mode, const QVariant &addData, int outputKind, const QString &templateSuffix, const QString &filterName,
        const QString &fileSuffix, const QString &templatePath) override
    {
        TFormBaseReportPatternInt::PrintReport(cls, docIds, flag, tree, code, mode, addData, outputKind,
                                               templateSuffix, filterName, fileSuffix, templatePath);
    }
    // The three unnamed arguments (output kind, file suffix and a flag) have no counterpart in the
    // form's own export and stop here. The path that the form's function returns is dropped as
    // well.
    void ExportReportPdf(const QMetaObject *cls, const QVariant &docIds, const QString &fileName, TpdTree *tree,
        const QString &code, int mode, const QVariant &addData, int, const QString &templateSuffix,
        const QString &filterName, const QString &, const QString &templatePath, bool, const QString &folder) override
    {
        TFormBaseReportPatternInt::ExportReportPdf(
            cls, docIds, fileName, tree, code, mode, addData, templateSuffix, filterName, templatePath, folder);
    }
};

// What the class operations hand to the form they open.
void takeArguments(TFormBaseReportPatternInt &form, const QVariant &docIds, const QString &code, int mode,
    const QVariant &addData, const QString &templateSuffix, const QString &filterName, const QString &fileSuffix,
    const QString &templatePath)
{
    // Plain assignments that run nothing. ReportCode has to arrive before the first SetupReport,
    // which copies it into the pattern a single time; the document ids and the filter name are
    // read again for each variable context, so they may still change later.
    form.AddData = addData;
    form.ReportCode = code;
    form.ReportMode = mode;
    form.DocIds = docIds;
    form.TemplatePath = templatePath;
    form.TemplateSuffix = templateSuffix;
    form.FileSuffix = fileSuffix;
    form.FilterName = filterName;
}

// Prints on the default printer without a dialog (after the replaceable printer set-up).
void printWithoutDialog(const TRPreparedReport &report)
{
    QPrinter printer(QPrinter::HighResolution);
    // The set-up function starts out empty, and calling an empty std::function would throw, hence
    // the test before the call.
    if (TFormBaseReportPatternInt::DefaultPrinterSetup())
        TFormBaseReportPatternInt::DefaultPrinterSetup()(printer);
    TRRenderer::print(report, printer);
}

// Exports through the engine's filter of that name into the file the export chooser gives
// for the stem; nothing when it gives none.
void exportToChosenFile(QWidget *parent, const TRPreparedReport &report, const QString &stem, const QString &filterName)
{
    // The lower-cased filter name is the fallback suffix, used when the engine lists no filter of
    // that name. With stem "Sales" and filter "PDF" the chooser is offered "Sales.pdf" and the
    // pattern "PDF (*.pdf)", unless the engine's filter declares another suffix.
    QString suffix = filterName.toLower();
    for (const TRExportFilter &filter : TRRenderer::exportFilters()) {
        if (filter.name.compare(filterName, Qt::CaseInsensitive) == 0)
            suffix = filter.suffix;
    }
    const QString path = TFormBaseReportPatternInt::ExportFileChooser()(
        parent, stem + QLatin1Char('.') + suffix, filterName + QStringLiteral(" (*.") + suffix + QLatin1Char(')'));
    if (!path.isEmpty())
        TRRenderer::exportTo(report, filterName, path);
}

// A hidden instance as the print and export operations use it: queries run, template loaded
// (without the missing-template text), not shown.
std::unique_ptr<TFormBaseReportPatternInt> hiddenInstance(const QMetaObject *cls, const QVariant &docIds,
    const QString &code, int mode, const QVariant &addData, const QString &templateSuffix, const QString &filterName,
    const QString &fileSuffix, const QString &templatePath)
{
    std::unique_ptr<TFormBaseReportPatternInt> form(
        TFormBaseReportPatternInt::CreateWithKey(cls, WindowHostMainWindow(), QStringLiteral("DEF")));
    // The filter name goes in empty and is set only after SetupReport, so variables built during
    // the set-up carry no filter while the queries of BuildData see the real one.
    takeArguments(*form, docIds, code, mode, addData, templateSuffix, QString(), fileSuffix, templatePath);
    form->SetupReport();
    form->FilterName = filterName;
    form->LoadPatternTemplate(templatePath, templateSuffix);
    // BuildData comes last because its queries need the filter name set above. The form is not
    // visible, so the early return for the query-editing page cannot apply here.
    form->BuildData();
    return form;
}

// The same text of a title script as the panel shows it; empty when the script does not exist.
QString titleScriptPath(TReportPattern &pattern, const QString &extension)
{
    const TpdReportInfo *info = pattern.GetReportInfo();
    if (!info)
        return QString();
    // The script lies in the form's own folder and bears the form's name: folder "F", form "Sales"
    // and extension ".memo" give the root followed by "F\Sales\Sales.memo". Nothing is inserted
    // between root and folder name, so a separator there has to come from one of the two.
    const QString path = pattern.ReportRoot() + info->FolderName() + QLatin1Char('\\') + info->FormName()
                         + QLatin1Char('\\') + info->FormName() + extension;
    return FileExistsEx(path, true) ? path : QString();
}

} // namespace

// Turns the declared report columns into pivot fields. The old fields are cleared first, so a
// repeated call does not double them, and the sort reorders the caller's own list. Columns whose
// AddToPivot is not 1 are skipped; ShowInPivot decides separately whether an added field is shown
// at once.
void TFormBaseReportPatternInt::BuildPivotFields(PivotEngine &engine, TpdReportColumnList &columns)
{
    engine.clearFields();
    columns.SortByNum();
    for (int i = 0; i < columns.Count(); ++i) {
        TpdReportColumn *column = columns.Item(i);
        if (column->AddToPivot() != 1)
            continue;
        engine.addField(pivotFieldOfReportColumn(column->FieldName(), column->Name(), column->ShowInPivot() == 1,
                                                 column->PivotColumnType()->ValueIndex(),
                                                 column->ColumnType()->ValueIndex() == 1));
    }
}

std::shared_ptr<TReportClassOps> TFormBaseReportPatternInt::ClassOps()
{
    // One stateless instance serves all callers. It is created on the first call and kept alive by
    // the static pointer even when a caller releases its copy.
    static const std::shared_ptr<TReportClassOps> ops = std::make_shared<TReportPatternOps>();
    return ops;
}

// State of one form. The pattern is owned here; the widgets, actions and menus are plain pointers
// whose lifetime rests with their Qt parents, so nothing here deletes them.
struct TFormBaseReportPatternInt::Private
{
    std::unique_ptr<TReportPattern> pattern;
    // Set by SetupReport before it does its work, which makes the set-up run once per form.
    bool setUp = false;
    // The position in the list is the query number. The models are children of the form and are
    // reopened on each run instead of replaced, so views and engine datasets can keep their
    // pointers.
    QList<TSDQueryModel *> models;
    QList<TSDQueryModel *> detailModels;
    // Set by ShowReport from the rights on the tree node passed to it; FormShow combines it with
    // the rights on the form's own node.
    bool designerAllowed = false;
    // Marks that FormShow has tried to load the template, whether or not one was found, so showing
    // the form again does not reload it.
    bool templateLoaded = false;
    // True once FormShow has built the pivot's fields. Until then BuildData leaves the pivot
    // without a model, and FormShow attaches the model itself.
    bool pivotFields = false;
    QLabel *pivotTitle = nullptr;
    PivotGrid *pivot = nullptr;
    PivotChartView *chart = nullptr;
    QAction *showDoc = nullptr;
    QAction *editDoc = nullptr;
    QMenu *saveMenu = nullptr;
    QMenu *outlineMenu = nullptr;
    DataGrid *description = nullptr; // the detail level "Описание" over detail query 0
    DataGrid *secondLevel = nullptr; // the unbound top level "Уровень 2"
    TReportBrowserPage *browser = nullptr;
    TReportQueryPage *queryPage = nullptr;
};

// Builds the pages, tools and menus but reads no report definition, since the session, tree node
// and report code are not yet known to the pattern. That work waits for SetupReport.
TFormBaseReportPatternInt::TFormBaseReportPatternInt(QWidget *owner, const QString &keySuffix)
    : TFormBaseReport(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Шаблон отчета"));
    d->pattern = std::make_unique<TReportPattern>();
    d->pattern->SetFormClassName(QStringLiteral("TFormBaseReportPattern"));
    // The callbacks go through lambdas on this form, so an override in a descendant is reached
    // when the pattern calls back later, after construction has finished.
    d->pattern->OnAddScriptVariables = [this](TReportPattern &) { AddScriptVariables(); };
    d->pattern->OnAddWebVariables = [this](TReportPattern &) { AddWebVariables(); };
    d->pattern->OnSetReportVariables = [this](TReportPattern &) { SetReportVariables(); };
    // Makes the first visit to the pivot or browser page run a refresh; PageControlChange clears
    // the flag at that moment.
    NeedsRefresh = true;

    // The pivot page "Анализ": its title, tools, the pivot over query 0 and the chart below.
    auto *pivotPage = new QWidget;
    pivotPage->setObjectName(QStringLiteral("TabPivot"));
    auto *pivotLayout = new QVBoxLayout(pivotPage);
    pivotLayout->setContentsMargins(0, 0, 0, 0);
    d->pivotTitle = new QLabel(QStringLiteral("Отчет"), pivotPage);
    d->pivotTitle->setObjectName(QStringLiteral("PanelTitlePivot"));
    d->pivotTitle->setAlignment(Qt::AlignCenter);
    d->pivotTitle->setWordWrap(true);
    d->pivotTitle->setMinimumHeight(28);
    d->pivotTitle->setStyleSheet(QStringLiteral("background: #404860; color: white; font-weight: bold;"));
    d->pivotTitle->setVisible(false);
    pivotLayout->addWidget(d->pivotTitle);
    auto *tools = new QToolBar(pivotPage);
    tools->setObjectName(QStringLiteral("PivotTools"));
    pivotLayout->addWidget(tools);
    auto *splitter = new QSplitter(Qt::Vertical, pivotPage);
    splitter->setObjectName(QStringLiteral("PivotSplitter"));
    d->pivot = new PivotGrid(splitter);
    d->pivot->setObjectName(QStringLiteral("PivotGrid"));
    d->chart = new PivotChartView(splitter);
    d->chart->setObjectName(QStringLiteral("PivotChart"));
    d->chart->setVisible(false);
    splitter->addWidget(d->pivot);
    splitter->addWidget(d->chart);
    pivotLayout->addWidget(splitter, 1);
    QAction *fit = tools->addAction(QStringLiteral("Автоподбор ширины полей"));
    fit->setObjectName(QStringLiteral("PivotBestFit"));
    connect(fit, &QAction::triggered, this, [this] { d->pivot->bestFitAll(); });
    QAction *collapse = tools->addAction(QStringLiteral("Свернуть таблицу"));
    collapse->setObjectName(QStringLiteral("PivotCollapse"));
    connect(collapse, &QAction::triggered, this, [this] { d->pivot->engine()->collapseAll(); });
    QAction *expand = tools->addAction(QStringLiteral("Развернуть таблицу"));
    expand->setObjectName(QStringLiteral("PivotExpand"));
    connect(expand, &QAction::triggered, this, [this] { d->pivot->engine()->expandAll(); });
    // Preview, page set-up, printer set-up and save act on the page shown (grid or pivot).
    tools->addSeparator();
    // Action may give null for a name, in which case the button is left out. The buttons are the
    // form's existing actions, so the grid tools and the pivot tools share their enabled state and
    // texts.
    for (const char *name : {"actPreview", "actPageSetup", "actPrinterSetup", "actSave"}) {
        if (QAction *a = Action(QLatin1String(name)))
            tools->addAction(a);
    }
    // The Page constants are used as tab indexes throughout, in setTabVisible, insertTab and
    // GetHelpURL. The pages must therefore end up in the order of the constants; a tab added
    // elsewhere would shift the meaning of all that follow it.
    PageControl()->addTab(pivotPage, QStringLiteral("Анализ"));

    // The grid's print style "Стандартный стиль": 12.7 mm on every side of a letter page, the
    // time of printing at the right of the page header, "Стр. N из M" at the right of the
    // footer and the user's name at its left (set when a preview starts).
    GridPrintSettings gridPrint = GridPrintSettings::secondFamily();
    gridPrint.pageSize = QPageSize::Letter;
    gridPrint.printDateTime = true;
    gridPrint.printPageNumbers = true;
    Grid()->setPrintSettings(gridPrint);

    // The grid's second top level "Уровень 2": an unbound view that this class leaves empty and
    // hidden; a descendant that fills it shows it.
    d->secondLevel = new DataGrid(Grid()->parentWidget());
    d->secondLevel->setObjectName(QStringLiteral("cxGrid1Level3"));
    d->secondLevel->setWindowTitle(QStringLiteral("Уровень 2"));
    d->secondLevel->setEmptyText(QStringLiteral("<Нет данных для отображения>"));
    d->secondLevel->setVisible(false);
    // The view joins the grid's own layout when there is one, so that it takes its place under the
    // grid as soon as a descendant makes it visible.
    if (QLayout *gridLayout = Grid()->parentWidget() ? Grid()->parentWidget()->layout() : nullptr)
        gridLayout->addWidget(d->secondLevel);

    // The preview's context menu: every drill-down group collapsed or expanded; both items
    // are enabled only while the prepared report has such a group.
    d->outlineMenu = new QMenu(this);
    d->outlineMenu->setObjectName(QStringLiteral("pmOutline"));
    QAction *collapseAll = d->outlineMenu->addAction(QStringLiteral("Collapse all"));
    collapseAll->setObjectName(QStringLiteral("miCollapseAll"));
    connect(collapseAll, &QAction::triggered, this, [this] { RunGuarded([this] { Preview()->collapseAll(); }); });
    QAction *expandAll = d->outlineMenu->addAction(QStringLiteral("Expand all"));
    expandAll->setObjectName(QStringLiteral("miExpandAll"));
    connect(expandAll, &QAction::triggered, this, [this] { RunGuarded([this] { Preview()->expandAll(); }); });
    // The enabled state is worked out each time the menu is about to open, because the prepared
    // report may have changed since the last time.
    connect(d->outlineMenu, &QMenu::aboutToShow, this, [this] { UpdateOutlineMenu(); });
    Preview()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Preview(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { d->outlineMenu->popup(Preview()->mapToGlobal(at)); });

    d->showDoc = new QAction(QStringLiteral("Просмотр док-та"), this);
    d->showDoc->setObjectName(QStringLiteral("aShowDoc"));
    d->showDoc->setShortcut(QKeySequence(Qt::Key_F3));
    connect(d->showDoc, &QAction::triggered, this, [this] { RunGuarded([this] { OpenRowDocument(FlowOp::View); }); });
    d->editDoc = new QAction(QStringLiteral("Редактирование докта"), this);
    d->editDoc->setObjectName(QStringLiteral("aEditDoc"));
    d->editDoc->setShortcut(QKeySequence(Qt::Key_F4));
    connect(d->editDoc, &QAction::triggered, this, [this] { RunGuarded([this] { OpenRowDocument(FlowOp::Edit); }); });
    addAction(d->showDoc);
    addAction(d->editDoc);
    // Activating a row opens its document for viewing, like F3. OpenRowDocument repeats all its
    // checks itself, as this path does not pass through the enabled state of the action.
    connect(Grid(), &DataGrid::rowActivated, this,
            [this](int, int) { RunGuarded([this] { OpenRowDocument(FlowOp::View); }); });
    if (auto *gridTools = findChild<QToolBar *>(QStringLiteral("GridTools"))) {
        gridTools->addAction(d->showDoc);
        gridTools->addAction(d->editDoc);
    }
    // The hints of the grid's actions.
    const QList<QPair<const char *, const char *>> hints = {
        {"actPreview", "Просмотр перед печатью"},
        {"actPageSetup", "Настройка страниц"},
        {"actFilter", "Включение/выключения режима фильтра."},
        {"actSave", "Сохранить в файл"}};
    for (const auto &[name, hint] : hints) {
        if (QAction *a = Action(QLatin1String(name)))
            a->setToolTip(QString::fromUtf8(hint));
    }

    // The template page's own tools: print, the two exports and the save menu.
    auto *templateTools = new QToolBar(TemplatePage());
    templateTools->setObjectName(QStringLiteral("TemplateTools"));
    if (auto *layout = qobject_cast<QVBoxLayout *>(TemplatePage()->layout()))
        layout->insertWidget(1, templateTools);
    // Wraps a step so that it runs through RunGuarded. The step is moved into the returned lambda
    // and held there by value, so it outlives this constructor, whose local variables are gone
    // when a button is pressed.
    auto guarded = [this](std::function<void()> step) {
        return [this, step = std::move(step)] { RunGuarded(step); };
    };
    QAction *print = templateTools->addAction(QStringLiteral("Печать"));
    print->setObjectName(QStringLiteral("ActFRPrint"));
    connect(print, &QAction::triggered, this, guarded([this] { PrintPrepared(); }));
    QAction *toExcel = templateTools->addAction(QStringLiteral("Сохранить в Excel"));
    toExcel->setObjectName(QStringLiteral("btSaveExcel"));
    connect(toExcel, &QAction::triggered, this,
            guarded([this] { ExportPrepared(QStringLiteral("XLSX"), QStringLiteral("Экспорт в Excel")); }));
    QAction *toPdf = templateTools->addAction(QStringLiteral("Сохранить в PDF"));
    toPdf->setObjectName(QStringLiteral("btSavePdf"));
    connect(toPdf, &QAction::triggered, this,
            guarded([this] { ExportPrepared(QStringLiteral("PDF"), QStringLiteral("Экспорт в PDF")); }));
    d->saveMenu = new QMenu(this);
    d->saveMenu->setObjectName(QStringLiteral("pmSave"));
    QAction *toFile = d->saveMenu->addAction(QStringLiteral("В файл"));
    toFile->setObjectName(QStringLiteral("miSaveToFile"));
    // Saves the prepared report where the user says and writes no archive record, unlike the print
    // and export tools, which archive first. A cancelled chooser gives an empty path and the
    // report is not even prepared.
    connect(toFile, &QAction::triggered, this, guarded([this] {
        const QString path = ExportFileChooser()(this, ExportFileName() + QStringLiteral(".fp3"),
                                                 QStringLiteral("Подготовленный отчет (*.fp3)"));
        if (!path.isEmpty())
            Engine()->prepare().saveFile(path);
    }));
    QAction *toFolder = d->saveMenu->addAction(QStringLiteral("В папку"));
    toFolder->setObjectName(QStringLiteral("btSaveRep"));
    connect(toFolder, &QAction::triggered, this, guarded([this] { SaveToFolder(); }));
    for (const TRExportFilter &filter : TRRenderer::exportFilters()) {
        const QString caption = filter.description + QStringLiteral("...");
        QAction *item = d->saveMenu->addAction(caption);
        // The name and caption are captured by value because the loop variable ends with its pass.
        // The caption, dots included, also becomes the operation text of the archive record.
        connect(item, &QAction::triggered, this,
                guarded([this, name = filter.name, caption] { ExportPrepared(name, caption); }));
    }
    auto *saveButton = new QToolButton(templateTools);
    saveButton->setObjectName(QStringLiteral("btSave"));
    saveButton->setText(QStringLiteral("Сохранить"));
    saveButton->setMenu(d->saveMenu);
    saveButton->setPopupMode(QToolButton::InstantPopup);
    templateTools->addWidget(saveButton);
    TemplatePage()->DesignerAction()->setText(QStringLiteral("Редактировать шаблон"));
    // The preview's commands as this form names them, and its zoom box of four steps.
    const QList<QPair<const char *, const char *>> previewTexts = {
        {"actFirst", "Первая страница"}, {"actPrior", "Предыдущая страница"},
        {"actNext", "Следующая страница"}, {"actLast", "Последняя страницу"},
        {"actZoom100", "Масштаб 100%"}, {"actWholePage", "Вся страница"},
        {"actPageWidth", "Оптимально по ширине"}, {"actFind", "Поиск по отчету"},
        {"actOutline", "Скрыть/показать дерево "}};
    for (const auto &[name, text] : previewTexts) {
        if (QAction *a = Preview()->action(QLatin1String(name)))
            a->setText(QString::fromUtf8(text));
    }
    if (QAction *first = Preview()->action(QStringLiteral("actFirst")))
        first->setToolTip(QStringLiteral("Перейти на первую страницу"));
    {
        QComboBox *zoom = Preview()->zoomBox();
        // Holds back the box's signals while it is refilled. Without it, clearing the box and
        // adding items would report passing texts as zoom changes chosen by the user.
        const QSignalBlocker block(zoom);
        zoom->clear();
        zoom->addItems({QStringLiteral("50%"), QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%")});
        zoom->setCurrentText(QStringLiteral("100%"));
    }

    // The engine's progress goes to the main session's progress display.
    auto notify = [](const QString &text, int percent) {
        // NotifyProgress wants a variable for its cancel answer; the value is not used after the
        // call.
        bool cancel = false;
        NotifyProgress(MainSession(), text, percent, cancel, percent);
    };
    connect(Engine(), &TREngine::progressStarted, this,
            [notify](int) { notify(QStringLiteral("Формирование отчета"), 0); });
    // The number of rows is not known in advance, so the bar runs round instead of to an end. Row
    // 40 shows 40 and row 100 shows 100, then row 101 shows 1 and row 250 shows 50.
    connect(Engine(), &TREngine::progressPosition, this,
            [notify](int row) { notify(QStringLiteral("Формирование отчета"), row > 100 ? row % 100 : row); });
    connect(Engine(), &TREngine::progressFinished, this,
            [notify] { notify(QStringLiteral("Отчет сформирован"), 0); });
    PageControl()->setTabVisible(PagePivot, false);

    // The browser page and the query-editing page, shown by FormShow.
    d->browser = new TReportBrowserPage(this);
    PageControl()->insertTab(PageBrowser, d->browser, QStringLiteral("Браузер"));
    PageControl()->setTabVisible(PageBrowser, false);
    d->queryPage = new TReportQueryPage(this);
    PageControl()->insertTab(PageQuery, d->queryPage, QStringLiteral("Редактирование запросов"));
    PageControl()->setTabVisible(PageQuery, false);
}

// Defined here, where Private is complete; the unique_ptr to it could not be destroyed from the
// header, which only declares the struct.
TFormBaseReportPatternInt::~TFormBaseReportPatternInt() = default;

// Prepares the report on a hidden instance and writes it without asking the user. The extension is
// added in any case: folder "out" and name "may" give "out/may.pdf". The file suffix goes in empty
// because the caller supplies the whole file name. Returns the path written.
QString TFormBaseReportPatternInt::ExportReportPdf(const QMetaObject *cls, const QVariant &docIds,
    const QString &fileName, TpdTree *, const QString &code, int mode, const QVariant &addData,
    const QString &templateSuffix, const QString &filterName, const QString &templatePath, const QString &folder)
{
    std::unique_ptr<TFormBaseReportPatternInt> form = hiddenInstance(
        cls, docIds, code, mode, addData, templateSuffix, filterName, QString(), templatePath);
    const QString path = QDir(folder).filePath(fileName + QStringLiteral(".pdf"));
    TRRenderer::exportPdf(form->Engine()->prepare(), path);
    return path;
}

// Creates a form of the given class, or of this class when cls is null. The inheritance check has
// to come before the cast, which is a static_cast and would accept an unrelated form without
// notice.
TFormBaseReportPatternInt *TFormBaseReportPatternInt::CreateWithKey(
    const QMetaObject *cls, QWidget *owner, const QString &keySuffix)
{
    const QMetaObject *formClass = cls ? cls : &TFormBaseReportPatternInt::staticMetaObject;
    if (!formClass->inherits(&TFormBaseReportPatternInt::staticMetaObject))
        throw EFWError(QStringLiteral("Класс %1 не является шаблоном отчета").arg(QLatin1String(formClass->className())));
    return static_cast<TFormBaseReportPatternInt *>(TFormBase::CreateWithKey(formClass, owner, keySuffix));
}

TFormBaseReportPatternInt *TFormBaseReportPatternInt::CreateMDI(
    const QMetaObject *cls, QWidget *owner, TpdTree *node, const QString &code)
{
    TFormBaseReportPatternInt *form = CreateWithKey(cls, WindowHostOwner(owner), QStringLiteral("MDI"));
    // Set before InitMDI so that the code is in place for whatever the initialization starts;
    // SetupReport passes it to the pattern only once.
    form->ReportCode = code;
    form->InitMDI(node);
    return form;
}

// Opens the report as a modal dialog or as an MDI window. A modal form is owned here and destroyed
// on return, also when exec throws, so the result is null; otherwise the still living form is
// returned.
TFormBaseReportPatternInt *TFormBaseReportPatternInt::ShowReport(const QMetaObject *cls, const QVariant &docIds,
    bool modal, TpdTree *tree, const QString &code, int mode, const QVariant &addData, const QString &templateSuffix,
    const QString &filterName, const QString &fileSuffix, const QString &templatePath)
{
    TFormBaseReportPatternInt *form = modal
        ? CreateWithKey(cls, WindowHostMainWindow(), QStringLiteral("DEF"))
        : CreateMDI(cls, WindowHostMainWindow(), nullptr, code);
    std::unique_ptr<TFormBaseReportPatternInt> owned(modal ? form : nullptr);
    takeArguments(*form, docIds, code, mode, addData, templateSuffix, filterName, fileSuffix, templatePath);
    // Must be set before the form is shown, since FormShow reads it to decide on the designer
    // button. The tree given here need not be the form's own node, which is why the right is
    // remembered.
    form->d->designerAllowed = IsAdministrator() || (tree && IsTreeAdmin(tree));
    if (modal) {
        form->exec();
        return nullptr;
    }
    if (QWidget *sub = form->MdiSubWindow())
        sub->show();
    else
        form->show();
    return form;
}

void TFormBaseReportPatternInt::PrintReport(const QMetaObject *cls, const QVariant &docIds, bool, TpdTree *,
    const QString &code, int mode, const QVariant &addData, int outputKind, const QString &templateSuffix,
    const QString &filterName, const QString &fileSuffix, const QString &templatePath)
{
    std::unique_ptr<TFormBaseReportPatternInt> form = hiddenInstance(
        cls, docIds, code, mode, addData, templateSuffix, filterName, fileSuffix, templatePath);
    // All kinds of output use this one prepared report. A kind not named in the switch, including
    // plain printing, goes to the printer without a dialog.
    const TRPreparedReport report = form->Engine()->prepare();
    switch (outputKind) {
    case OutputPdf:
        exportToChosenFile(form.get(), report, form->ExportFileName(), QStringLiteral("PDF"));
        break;
    case OutputXlsx:
        exportToChosenFile(form.get(), report, form->ExportFileName(), QStringLiteral("XLSX"));
        break;
    case OutputMail: {
        TRMailDialog dialog(report, form->ExportFileName(), form.get());
        dialog.exec();
        break;
    }
    default:
        printWithoutDialog(report);
        break;
    }
}

// Returns a reference to a shared function, so assigning to it replaces the chooser for every
// report form in the process. The default opens a save dialog in the user's home folder and
// returns an empty path on cancel.
TFormBaseReportPatternInt::TExportFileChooser &TFormBaseReportPatternInt::ExportFileChooser()
{
    static TExportFileChooser chooser = [](QWidget *parent, const QString &proposed, const QString &filter) {
        QString selected;
        const QString path = QFileDialog::getSaveFileName(
            parent, QStringLiteral("Сохранить отчет"), QDir::home().filePath(proposed), filter, &selected);
        // A dialog may report no selected filter; the whole filter list is then used, and the
        // suffix comes from its first pattern.
        return path.isEmpty() ? path : WithDefaultSuffix(path, selected.isEmpty() ? filter : selected);
    };
    return chooser;
}

// Adds the filter's first suffix to a path that has none. For "PDF (*.pdf)" the star is at 5, the
// scan starts at 7 and stops at the bracket at 10, and the four characters from 6 on give ".pdf".
// Whatever follows the last dot counts as a suffix, so "sales.v2" comes back unchanged, as does
// any path when the filter has no "*.".
QString TFormBaseReportPatternInt::WithDefaultSuffix(const QString &path, const QString &filter)
{
    if (!QFileInfo(path).suffix().isEmpty())
        return path;
    const int star = filter.indexOf(QStringLiteral("*."));
    if (star < 0)
        return path;
    int end = star + 2;
    while (end < filter.size() && filter.at(end).isLetterOrNumber())
        ++end;
    return path + filter.mid(star + 1, end - star - 1);
}

QString TFormBaseReportPatternInt::GridSaveFilter()
{
    return QStringLiteral("Excel файл (*.xlsx);;HTML файл (*.html);;XML файл (*.xml);;Текстовый файл (*.txt)");
}

void TFormBaseReportPatternInt::SaveGridExecute()
{
    const bool pivot = ActivePage() == PagePivot;
    // The name is proposed without a suffix; the default chooser adds the one of the selected
    // filter, and that suffix later decides the format in SaveGridAs.
    QString path = ExportFileChooser()(this, ExportFileName(), pivot ? QStringLiteral("Excel файл (*.xlsx)") : GridSaveFilter());
    if (path.isEmpty())
        return;
    if (pivot) {
        // the pivot goes to a spreadsheet, every value expanded
        if (!path.contains(QLatin1String(".xlsx"), Qt::CaseInsensitive))
            path += QStringLiteral(".xlsx");
        QString error;
        if (!d->pivot->exportToXlsx(path, &error))
            throw EFWError(error);
    } else {
        SaveGridAs(path);
    }
    // Asked only after a successful save, since a failed one has already left by exception. No and
    // Cancel both leave the file unopened.
    const auto answer = QMessageBox::question(this, QStringLiteral("Вопрос"), QStringLiteral("Открыть файл ?"),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        OpenSavedFile(path);
}

// Chooses the writer by the suffix, ignoring case: "a.TXT" and "a.xlsx" go through SaveGridToFile,
// "html", "htm" and "xml" through the grid's own export. Any other suffix, or none, raises an
// error before a file is written.
void TFormBaseReportPatternInt::SaveGridAs(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("txt") || suffix == QLatin1String("xlsx")) {
        // tab-separated rows framed by "|", or the spreadsheet
        SaveGridToFile(path);
        return;
    }
    GridExportFormat format = GridExportFormat::Html;
    if (suffix == QLatin1String("xml"))
        format = GridExportFormat::Xml;
    else if (suffix != QLatin1String("html") && suffix != QLatin1String("htm"))
        throw EFWError(QStringLiteral("Неизвестный формат файла ") + path);
    // groups expanded, every row
    QString error;
    if (!Grid()->exportToFile(path, format, false, &error))
        throw EFWError(error);
}

// On the pivot page the preview uses the pivot's own print settings; on other pages the base class
// handles it. The title is taken only while its label is visible, so a report without a title
// script prints none.
void TFormBaseReportPatternInt::PreviewExecute()
{
    if (ActivePage() != PagePivot) {
        TFormBaseReport::PreviewExecute();
        return;
    }
    GridPrintSettings s = d->pivot->printSettings();
    s.title = d->pivotTitle->isVisible() ? d->pivotTitle->text() : QString();
    s.userName = ActiveUserName();
    d->pivot->setPrintSettings(s);
    d->pivot->printPreview();
}

void TFormBaseReportPatternInt::PageSetupExecute()
{
    if (ActivePage() != PagePivot) {
        TFormBaseReport::PageSetupExecute();
        return;
    }
    GridPrintSettings s = d->pivot->printSettings();
    // The dialog edits a copy, which is stored only when it returns true; otherwise the pivot's
    // settings stay as they were.
    if (EditPageLayout(this, s))
        d->pivot->setPrintSettings(s);
}

void TFormBaseReportPatternInt::UpdateOutlineMenu()
{
    const bool groups = !Preview()->report().drillGroups.isEmpty();
    for (QAction *a : d->outlineMenu->actions())
        a->setEnabled(groups);
}

QMenu *TFormBaseReportPatternInt::OutlineMenu() const
{
    return d->outlineMenu;
}

// Null until bindGrid has met an active detail query 0.
DataGrid *TFormBaseReportPatternInt::DescriptionGrid() const
{
    return d->description;
}

DataGrid *TFormBaseReportPatternInt::SecondLevelGrid() const
{
    return d->secondLevel;
}

// A shared hook that starts empty; code that assigns a function here changes the printer of every
// print without a dialog.
TFormBaseReportPatternInt::TPrinterSetup &TFormBaseReportPatternInt::DefaultPrinterSetup()
{
    static TPrinterSetup setup;
    return setup;
}

QString TFormBaseReportPatternInt::FileNotFoundText(const QString &path)
{
    return QStringLiteral("FILE NOT FOUND:\r\n") + path;
}

double TFormBaseReportPatternInt::ZoomOfText(const QString &text)
{
    QString number = text;
    number.replace(QLatin1Char('%'), QLatin1Char(' '));
    number.remove(QLatin1Char(' '));
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value / 100.0 : 0.0;
}

QString TFormBaseReportPatternInt::GetHelpURL() const
{
    QString page;
    switch (PageControl()->currentIndex()) {
    case PageGrid: page = QStringLiteral("Report.html"); break;
    case PagePivot: page = QStringLiteral("PivotReport.html"); break;
    case PageTemplate: page = QStringLiteral("FastReport.html"); break;
    case PageChart: page = QStringLiteral("Chart.html"); break;
    case PageBrowser: page = QStringLiteral("WebBrowser.html"); break;
    default: return TFormBaseReport::GetHelpURL();
    }
    const TpdReportInfo *info = d->pattern->GetReportInfo();
    TpdTree *root = GetTreeRoot();
    // Root address, form name and page name are joined without separators: for form "Sales" on the
    // grid page the end is "SalesReport.html". A missing root or definition simply contributes
    // nothing.
    return (root ? root->HelpURL() : QString()) + (info ? info->FormName() : QString()) + page;
}

QString TFormBaseReportPatternInt::ExportFileName() const
{
    // The report's name is known only after the set-up, which may not have run yet. The const_cast
    // allows that late set-up from a const method; on later calls it returns at once.
    const_cast<TFormBaseReportPatternInt *>(this)->SetupReport();
    const TpdReportInfo *info = d->pattern->GetReportInfo();
    return (info ? info->Name() : QString()) + FileSuffix;
}

void TFormBaseReportPatternInt::PrintPrepared()
{
    // The report is prepared once, so the archived file and the printout have the same content. An
    // archive error leaves by exception before anything is printed.
    const TRPreparedReport report = Engine()->prepare();
    ArchivePreparedReport(QStringLiteral("Печать"), report);
    printWithoutDialog(report);
}

void TFormBaseReportPatternInt::ExportPrepared(const QString &filterName, const QString &oper)
{
    const TRPreparedReport report = Engine()->prepare();
    // The archive step comes before the file chooser, so a record is written even when the user
    // then cancels the choice of a file. Without an archive folder the step does nothing and the
    // export goes on.
    ArchivePreparedReport(oper, report);
    exportToChosenFile(this, report, ExportFileName(), filterName);
}

// Saves the report as an archive record that the user may edit first. Unlike
// ArchivePreparedReport, which quietly skips a blank folder, this raises an error, because the
// user asked for the folder explicitly.
void TFormBaseReportPatternInt::SaveToFolder()
{
    TDMSession *session = GetSession();
    const QString folder = GetReportsFolderSave(session);
    if (folder.trimmed().isEmpty())
        throw EFWError(QStringLiteral("Не заполнена константа для сохранения отчетов"));
    const TRPreparedReport report = Engine()->prepare();
    const TpdReportInfo *info = d->pattern->GetReportInfo();
    TpdReports record(session);
    record.SetFileName((info ? info->FormName() : QString()) + QLatin1Char('_')
                       + QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss"))
                       + QStringLiteral(".fp3"));
    record.SetReportDir(folder);
    record.SetName(info ? info->Name() : QString());
    record.SetOper(QStringLiteral("Печать"));
    FillArchiveRecord(record);
    // The record is stored before the dialog opens on it, which is why both a refused dialog and a
    // failed file write have to delete it again and commit the deletion.
    record.Save();
    const int result = TFormBaseDB::Execute(&TFormFlowReportsDlg::staticMetaObject, &record, TParamsEdit::mdEdit,
                                            session, QVariant(), 0, TreeNode());
    if (result != mrOk) {
        record.Delete();
        session->Commit();
        return;
    }
    // Reads the record back after the dialog, so that the path below follows the stored folder and
    // file name and not the values proposed above.
    record.Load(record.GetID());
    const QString path = QDir(record.ReportDir()).filePath(record.FileName());
    try {
        report.saveFile(path);
    } catch (...) {
        // No record is kept for a file that could not be written.
        record.Delete();
        session->Commit();
        throw;
    }
    session->Commit();
}

QMenu *TFormBaseReportPatternInt::SaveMenu() const
{
    return d->saveMenu;
}

void TFormBaseReportPatternInt::SaveSettings(const QString &sheet)
{
    TFormBaseReport::SaveSettings(sheet);
    // Without a sheet, a first query model or a definition there is no layout to keep, and only
    // the base class's part is saved.
    if (sheet.isEmpty() || !QueryModel(0) || !d->pattern->GetReportInfo())
        return;
    // the sheet's print layout beside its grid layout
    SaveSheetPrintLayout(sheet);
    // The grid layout is written only while the grid page is active; the print layout above has
    // been saved for whichever page is open.
    if (ActivePage() != PageGrid)
        return;
    // A layout that cannot be kept (no folder of form settings) must not hold the user on the
    // page or keep the form from closing; it is only reported in the log.
    try {
        QFile file(NamedTextLocalPath(d->pattern->GetGridSettingsPath(sheet)));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            qWarning("The grid layout %s cannot be written: %s", qPrintable(file.fileName()),
                     qPrintable(file.errorString()));
            return;
        }
        file.write(Grid()->saveLayout().toText().toUtf8());
    } catch (const EFWError &e) {
        qWarning("The grid layout of the sheet %s is not kept: %s", qPrintable(sheet), qPrintable(e.message()));
    }
}

void TFormBaseReportPatternInt::LoadSettings(const QString &sheet)
{
    TFormBaseReport::LoadSettings(sheet);
    if (sheet.isEmpty() || !QueryModel(0) || !d->pattern->GetReportInfo())
        return;
    DataGrid *grid = Grid();
    bool loaded = false;
    try {
        QFile file(NamedTextLocalPath(d->pattern->GetGridSettingsPath(sheet)));
        GridLayout layout;
        // The tests run in this order: when stored settings are to be ignored, the file is not
        // opened at all. A layout counts as loaded only if its text also parses, so a damaged file
        // falls through to the default widths below.
        if (!IgnoreStoredSettings() && file.open(QIODevice::ReadOnly)
            && GridLayout::fromText(QString::fromUtf8(file.readAll()), &layout)) {
            grid->restoreLayout(layout);
            loaded = true;
        }
    } catch (const std::exception &) {
        // a layout that cannot be read leaves the default one
    }
    // Widths are fitted only when no stored layout was restored, as fitting would overwrite the
    // stored ones. The groups are expanded in both cases.
    if (!loaded)
        grid->bestFitAll();
    grid->expandAll();
    try {
        LoadSheetPrintLayout(sheet);
    } catch (const std::exception &) {
        // a print layout that cannot be read leaves the one in use
    }
}

// Hook for descendants, empty here. Both archive paths call it before saving the record, so
// whatever an override sets is stored with it.
void TFormBaseReportPatternInt::FillArchiveRecord(TpdReports &) {}

QString TFormBaseReportPatternInt::GetExtraText()
{
    return QString();
}

PivotGrid *TFormBaseReportPatternInt::Pivot() const
{
    return d->pivot;
}

PivotChartView *TFormBaseReportPatternInt::PivotChart() const
{
    return d->chart;
}

QLabel *TFormBaseReportPatternInt::PivotTitle() const
{
    return d->pivotTitle;
}

// Finds the template and hands it to the engine; returns false when there is none. With
// showMissing a one-band placeholder with the path sought in red becomes the template, so the page
// says what is absent. Without it the engine keeps the template it had.
bool TFormBaseReportPatternInt::LoadPatternTemplate(const QString &templatePath, const QString &suffix, bool showMissing)
{
    const TReportTemplate found = d->pattern->FindTemplate(templatePath, suffix);
    if (!found.Found) {
        if (showMissing) {
            TRTemplate missing;
            missing.name = found.Path;
            TRTemplateBand band;
            band.type = TRTemplateBand::ReportTitle;
            band.name = QStringLiteral("FileNotFound");
            // 200 units of the original layout, as wide as the page
            band.height = 53;
            TRTemplateObject text;
            text.name = QStringLiteral("FileNotFoundText");
            // The text is given the page width less both side margins, so a long path wraps inside
            // the printable area.
            text.width = missing.orientedPageSize().width() - missing.margins.left() - missing.margins.right();
            text.height = band.height;
            text.text = FileNotFoundText(found.Path);
            text.bold = true;
            text.fontSize = 25;
            text.color = Qt::red;
            text.wordWrap = true;
            band.objects.append(text);
            missing.bands.append(band);
            Engine()->setReportTemplate(missing);
        }
        return false;
    }
    Engine()->setReportTemplate(TRTemplate::loadXml(found.Text.toUtf8(), found.Path));
    return true;
}

TReportPattern *TFormBaseReportPatternInt::Pattern() const
{
    return d->pattern.get();
}

// Hands the session, tree node and report code to the pattern and loads the definition, once per
// form. Many methods call it first, so the order in which they are used does not matter. A code or
// node changed after the first call no longer reaches the pattern.
void TFormBaseReportPatternInt::SetupReport()
{
    if (d->setUp)
        return;
    // Set before the work, so a call back into this method during Setup returns at once. It also
    // means that a Setup ended by an exception is not tried again.
    d->setUp = true;
    d->pattern->SetSession(GetSession());
    d->pattern->SetTreeNode(TreeNode());
    d->pattern->SetReportCode(ReportCode);
    d->pattern->Setup();
    if (const TpdReportInfo *info = d->pattern->GetReportInfo())
        setWindowTitle(info->Name());
}

TSDQueryModel *TFormBaseReportPatternInt::QueryModel(int number, bool detail) const
{
    const QList<TSDQueryModel *> &models = detail ? d->detailModels : d->models;
    // A number outside the list gives null and not an error. Before the first BuildData the list
    // is empty, so callers test the result before use.
    return models.value(number);
}

// Keeps a copy of the prepared report in the archive folder together with a record of the
// operation. Returns false, writing nothing, when no folder is configured; printing and exporting
// ignore the result and go on. A failed write is raised to the caller.
bool TFormBaseReportPatternInt::ArchivePreparedReport(const QString &oper, const TRPreparedReport &report)
{
    TDMSession *session = GetSession();
    const QString folder = GetReportsFolderSave(session);
    if (folder.trimmed().isEmpty())
        return false;
    const TpdReportInfo *info = d->pattern->GetReportInfo();
    const QString formName = info ? info->FormName() : QString();
    const QString fileName = formName + QLatin1Char('_')
                             + QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss"))
                             + QStringLiteral(".fp3");
    const QString path = QDir(folder).filePath(fileName);
    // The file comes first, so that a failed write leaves no record without its file.
    report.saveFile(path);
    try {
        TpdReports record(session);
        record.SetFileName(fileName);
        record.SetReportDir(folder);
        record.SetName(info ? info->Name() : QString());
        record.SetOper(oper);
        // Only a report opened by code refers to documents. Of several ids the first is recorded:
        // the list 7, 9 stores 7.
        if (!ReportCode.isEmpty())
            record.SetDocID(VariantToObjectID(DocIdsIsArray(DocIds) ? DocIds.toList().value(0) : DocIds));
        FillArchiveRecord(record);
        record.Save();
        session->Commit();
    } catch (...) {
        // The reverse of the order above: if the record cannot be stored, the file already written
        // is removed, so neither is left without the other.
        QFile::remove(path);
        throw;
    }
    return true;
}

// Gives only the grid and template flags of the pattern. The pivot, chart and web flags are not
// lost: FormShow reads them from the pattern directly and shows those pages itself.
int TFormBaseReportPatternInt::GetPageFlags() const
{
    auto *self = const_cast<TFormBaseReportPatternInt *>(this);
    self->SetupReport();
    // The chart flag puts the chart under the pivot; the chart page stays hidden.
    return d->pattern->GetPageFlags() & (FlagGrid | FlagTemplate);
}

// One full run: set up, initialize, run the queries, then read each result into its model. Binding
// comes after the reading, because the grid takes its columns from the fields of the opened model.
// The page checks also ask isVisible, so a hidden instance runs its queries whichever page is
// current.
void TFormBaseReportPatternInt::BuildData()
{
    // The query-editing page runs its own query; a refresh there runs nothing.
    if (ActivePage() == PageQuery && isVisible())
        return;
    SetupReport();
    InitReport();
    RunReportQueries(*d->pattern);
    for (int i = 0; i < d->pattern->QueryCount(); ++i)
        readQueryModel(i, false);
    for (int i = 0; i < d->pattern->DetailQueryCount(); ++i)
        readQueryModel(i, true);
    // Before FormShow has built the pivot's fields there is nothing to show the rows by, so the
    // model is attached only afterwards.
    if (d->pivotFields && !d->models.isEmpty())
        d->pivot->setModel(d->models.first());
    if (d->pattern->GetPageFlags() & FlagGrid)
        bindGrid();
    if (ActivePage() == PageBrowser && isVisible())
        d->browser->BuildBrowserPage(false);
}

// Runs a single query and renews only its model and dataset. The model object stays the same, so a
// view already bound to it needs no new binding.
TSDQueryModel *TFormBaseReportPatternInt::RunQueryIntoModel(int number, bool detail, bool fromEditor)
{
    SetupReport();
    if (detail)
        d->pattern->RunDetailQuery(number, fromEditor);
    else
        d->pattern->RunQuery(number, fromEditor);
    return readQueryModel(number, detail);
}

TSDQueryModel *TFormBaseReportPatternInt::readQueryModel(int number, bool detail)
{
    QList<TSDQueryModel *> &models = detail ? d->detailModels : d->models;
    // Fills the list up to the number asked for: query 2 on an empty list creates models 0, 1 and
    // 2, and the first two stay empty until their own queries are read.
    while (models.size() <= number)
        models.append(new TSDQueryModel(this));
    TSDQueryModel *model = models[number];
    TSDQuery *query = detail ? d->pattern->DetailQuery(number) : d->pattern->Query(number);
    // A query that is absent or gave no open result closes its model, so rows of an earlier run do
    // not linger. The dataset is not registered in this case.
    if (!query || !query->Active()) {
        model->Close();
        return model;
    }
    // The rows go to the template as its datasets; the query objects stay for the next run.
    model->Open(query);
    // Templates address their rows by these names: query 0 is "SQLDataset", query 1 is
    // "SQLDataset1" and detail query 2 is "SQLDatasetDetail2". Number 0 carries no digit.
    Engine()->setDataset((detail ? QStringLiteral("SQLDatasetDetail") : QStringLiteral("SQLDataset"))
                             + (number > 0 ? QString::number(number) : QString()),
                         model);
    return model;
}

TReportBrowserPage *TFormBaseReportPatternInt::BrowserPage() const
{
    return d->browser;
}

TReportQueryPage *TFormBaseReportPatternInt::QueryPage() const
{
    return d->queryPage;
}

// A report without a period passes; otherwise the outcome rests on its two dates.
bool TFormBaseReportPatternInt::CheckParams()
{
    return !HasPeriod() || CheckPeriod(GetDateBegin(), GetDateEnd());
}

void TFormBaseReportPatternInt::FormShow()
{
    // The set-up comes first because the flags that decide on the pages are read from the pattern.
    SetupReport();
    TFormBaseReport::FormShow();
    const quint8 flags = d->pattern->GetPageFlags();
    PageControl()->setTabVisible(PagePivot, flags & FlagPivot);
    // The fields are built at the first showing only, so showing the form again keeps the
    // arrangement the user has made in the pivot. If the queries have already run, the model is
    // attached here, since BuildData skipped it.
    if ((flags & FlagPivot) && !d->pivotFields) {
        d->pivotFields = true;
        if (TpdReportColumnList *columns = d->pattern->GetColumnList())
            BuildPivotFields(*d->pivot->engine(), *columns);
        if (!d->models.isEmpty())
            d->pivot->setModel(d->models.first());
        if (flags & FlagChart) {
            d->chart->setPivot(d->pivot->engine());
            d->chart->setVisible(true);
        }
    }
    if ((flags & FlagTemplate) && !d->templateLoaded) {
        d->templateLoaded = true;
        LoadPatternTemplate(TemplatePath, TemplateSuffix, true);
    }
    // The designer is offered to administrators, to those with admin rights on the form's tree
    // node, and where ShowReport granted it from the node passed there.
    if (QAction *designer = TemplatePage()->DesignerAction())
        designer->setVisible(d->designerAllowed || IsAdministrator() || (TreeNode() && IsTreeAdmin(TreeNode())));
    // The browser page by its flag; the query-editing page while the administrator toggle is down.
    PageControl()->setTabVisible(PageBrowser, flags & FlagWeb);
    if (flags & FlagWeb)
        d->browser->LoadAddresses();
    PageControl()->setTabVisible(PageQuery, BrxAdminMode());
    d->queryPage->Setup();
}

// Prepares the page just opened. The pivot and browser pages refresh when a refresh is pending;
// the grid page takes the rows already read and leaves without them. The title scripts are
// evaluated at every visit, so the titles follow the current values.
void TFormBaseReportPatternInt::PageControlChange()
{
    TFormBaseReport::PageControlChange();
    const int page = ActivePage();
    if (page == PageBrowser) {
        if (NeedsRefresh) {
            // Cleared before the refresh starts, so a page change caused by the refresh itself
            // does not start another one.
            NeedsRefresh = false;
            ActRefreshExecute();
        }
        return;
    }
    if (page == PagePivot) {
        if (NeedsRefresh) {
            NeedsRefresh = false;
            ActRefreshExecute();
        }
        const QString memo = titleScriptPath(*d->pattern, QStringLiteral(".an_memo"));
        d->pivotTitle->setVisible(!memo.isEmpty());
        if (!memo.isEmpty()) {
            const QString text = d->pattern->EvalScriptFile(memo);
            d->pivotTitle->setText(text);
            d->pivot->setTitle(text);
        }
        return;
    }
    if (page != PageGrid || !QueryModel(0))
        return;
    const QString memo = titleScriptPath(*d->pattern, QStringLiteral(".memo"));
    if (!memo.isEmpty())
        SetTitleTemplate(d->pattern->EvalScriptFile(memo));
    bindGrid();
}

// Connects the grid to the first query and gives it columns if it has none yet. It runs after each
// refresh and at each visit to the page, so every step has to be harmless when repeated.
void TFormBaseReportPatternInt::bindGrid()
{
    TSDQueryModel *rows = QueryModel(0);
    if (!rows)
        return;
    DataGrid *grid = Grid();
    // The same model is not set again, since its object survives a refresh and only its rows
    // change.
    if (grid->model() != rows)
        grid->setModel(rows);
    grid->setEmptyText(QStringLiteral("<Нет данных для отображения>"));
    grid->setFilterRowPrompt(QStringLiteral("Нажмите для ввода фильтра"));
    // Columns are added only while the grid has at most one. Once there are more, later calls keep
    // them, and with them the widths and order the user has chosen, instead of adding them twice.
    if (grid->columnCount() <= 1) {
        // The declared columns in Num order; without any, every field of the query.
        TpdReportColumnList *columns = d->pattern->GetColumnList();
        const bool admin = IsAdministrator();
        for (int i = 0; columns && i < columns->Count(); ++i) {
            TpdReportColumn *column = columns->Item(i);
            if (column->HideColumn() == 1 || (column->OnlyAdmin() == 1 && !admin))
                continue;
            const int index = grid->addColumn(column->FieldName(), column->Name());
            // A width of 0 or less counts as not declared and leaves the grid's default.
            if (column->Width() > 0)
                grid->setColumnWidth(index, column->Width());
        }
        if (grid->columnCount() <= 1) {
            for (const QString &field : rows->FieldNames())
                grid->addColumn(field, field);
        }
    }
    // The detail level "Описание": the rows of detail query 0 whose PARENT_ID is the master
    // row's ID, shown once such a query has rows to give.
    TSDQueryModel *details = QueryModel(0, true);
    // The level is created once. Later runs reopen the same detail model, so the existing level
    // shows the new rows without being rebuilt.
    if (details && details->Active() && !d->description) {
        d->description = grid->addDetailLevel(QStringLiteral("Описание"), details, QStringLiteral("PARENT_ID"),
                                              QStringLiteral("ID"));
        d->description->setObjectName(QStringLiteral("cxGrid1Level2"));
        for (const QString &field : details->FieldNames())
            d->description->addColumn(field, field);
        d->description->setEmptyText(QStringLiteral("<Нет данных для отображения>"));
    }
    // A row's document opens only when the query has both keys.
    const QStringList fields = rows->FieldNames();
    const bool hasDoc = fields.contains(QStringLiteral("DOC_ID"), Qt::CaseInsensitive)
                        && fields.contains(QStringLiteral("FLOW_PROC_IN_ID"), Qt::CaseInsensitive);
    d->showDoc->setEnabled(hasDoc);
}

QAction *TFormBaseReportPatternInt::ShowDocAction() const
{
    return d->showDoc;
}

QAction *TFormBaseReportPatternInt::EditDocAction() const
{
    return d->editDoc;
}

// A shared, replaceable function through which row documents are opened; the default simply
// executes the prepared operation.
TFormBaseReportPatternInt::TRowDocumentOpener &TFormBaseReportPatternInt::RowDocumentOpener()
{
    static TRowDocumentOpener opener = [](TProcOperationsDoc &ops) { return ops.Execute(); };
    return opener;
}

// Opens the document of the current grid row. Every unmet condition (another page, no rows, a
// missing key field, no current row, an empty id) returns false without a message, so a stray
// double click or key press has no effect.
bool TFormBaseReportPatternInt::OpenRowDocument(int mode)
{
    TSDQueryModel *rows = QueryModel(0);
    if (ActivePage() != PageGrid || !rows || rows->RecordCount() == 0)
        return false;
    const QStringList fields = rows->FieldNames();
    if (!fields.contains(QStringLiteral("DOC_ID"), Qt::CaseInsensitive)
        || !fields.contains(QStringLiteral("FLOW_PROC_IN_ID"), Qt::CaseInsensitive))
        return false;
    // This index refers to the model's rows and not to the order on screen, so it can be used with
    // Value directly even when the grid is sorted or filtered. It is negative without a current
    // row.
    const int row = Grid()->currentSourceRow();
    if (row < 0 || row >= rows->RecordCount())
        return false;
    const TObjectID docId = VariantToObjectID(rows->Value(row, QStringLiteral("DOC_ID")));
    const TObjectID processId = VariantToObjectID(rows->Value(row, QStringLiteral("FLOW_PROC_IN_ID")));
    if (docId.isNull() || processId.isNull())
        return false;
    TProcOperationsDoc ops;
    // Any mode other than Edit is treated as View, so an unexpected number cannot open a document
    // for editing.
    ops.Operation = mode == FlowOp::Edit ? FlowOp::Edit : FlowOp::View;
    ops.Session = MainSession();
    ops.DocID = docId;
    ops.ProcessInID = processId;
    ops.ExplicitIds = true;
    ops.TreeNode = TreeNode();
    return RowDocumentOpener()(ops);
}

TReportVariableContext TFormBaseReportPatternInt::VariableContext() const
{
    TReportVariableContext context;
    context.Session = GetSession();
    // A report opened by code has no node in its context, even if the form has one; HasCode is the
    // other side of the same choice. The context is built anew on each call, so it holds the
    // current period, filter and document ids.
    context.Node = ReportCode.isEmpty() ? TreeNode() : nullptr;
    context.HasCode = !ReportCode.isEmpty();
    context.DocIds = DocIds;
    context.FilterName = FilterName;
    context.DateBegin = GetDateBegin();
    context.DateEnd = GetDateEnd();
    return context;
}

void TFormBaseReportPatternInt::AddScriptVariables()
{
    AddReportScriptVariables(*d->pattern, VariableContext());
}

// Fetches the data at WebAddress and adds its content as script variables; a blank address adds
// none. A failed request raises an error and does not leave the scripts with partial values.
void TFormBaseReportPatternInt::AddWebVariables()
{
    if (WebAddress.trimmed().isEmpty())
        return;
    const TWebReply reply = WebGet(WebAddress);
    if (!reply.Ok()) {
        // The error text of the reply is preferred; without one the message is built from the
        // status, so 404 gives "Ошибка HTTP 404: " and the address. The address is appended after
        // arg, so percent signs in it are not taken for place markers.
        throw EFWError(reply.ErrorText.isEmpty() ? QStringLiteral("Ошибка HTTP %1: ").arg(reply.Status) + WebAddress
                                                 : reply.ErrorText);
    }
    AddFlightVariables(*d->pattern, reply.Body);
}

// Renews the template's variables in two steps: old values are emptied first, then the current
// ones are set. A variable that the new evaluation lacks is thus left empty and does not keep a
// value from the previous run.
void TFormBaseReportPatternInt::SetReportVariables()
{
    TRVariables &variables = Engine()->variables();
    // Every value of the last evaluation goes; the names stay.
    for (const QString &name : variables.names()) {
        if (!name.startsWith(QLatin1Char(' ')))
            variables.set(name, QVariant());
    }
    for (const auto &[name, value] : ReportTemplateVariables(VariableContext())) {
        // A leading blank marks a category heading and not a variable: " Period" would be a
        // heading, "Period" a variable. Headings carry no value and are added only when not yet
        // there, so repeated runs do not pile them up.
        if (name.startsWith(QLatin1Char(' '))) {
            if (!variables.names().contains(name))
                variables.addCategory(name);
        } else {
            variables.set(name, value);
        }
    }
}
