// The report pattern form: a report defined by one line of Reports.list and its folder.
#pragma once

#include "form_base_report.h"

#include <functional>
#include <memory>

class PivotChartView;
class PivotEngine;
class PivotGrid;
class QMenu;
class QPrinter;
class TProcOperationsDoc;
class TpdReports;
class TpdReportColumnList;
class TRPreparedReport;
class TReportPattern;
class TReportBrowserPage;
class TReportQueryPage;
class TSDQueryModel;
struct TReportVariableContext;

// "Шаблон отчета". The definition is found by the task-tree node (-Num) or by ReportCode; its
// flags choose the grid, template and chart pages. Every refresh runs the pattern's queries
// and detail queries (with the progress of the main session) and hands their rows to the
// template as "SQLDataset", "SQLDataset1", ... and "SQLDatasetDetail", ...
//
// Each evaluation of a script first adds the script variables (AddScriptVariables), the
// flights of the GET address (AddWebVariables, only when WebAddress is set) and the
// template's variables (SetReportVariables); descendants extend them by overriding.
class TFormBaseReportPatternInt : public TFormBaseReport
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "1.0")
public:
    // The pivot page "Анализ" follows the pages of the report base.
    enum { PagePivot = 4 };
    // The browser page "Браузер" (flag 0x10) and the query-editing page "Редактирование
    // запросов" (while the administrator toggle is down).
    enum { PageBrowser = 5, PageQuery = 6 };
    enum { FlagWeb = 0x10, FlagPivot = 0x20 };
    // What PrintReport makes of the prepared report; any other value prints.
    enum OutputKind { OutputPrint = 0, OutputPdf = 1, OutputXlsx = 2, OutputMail = 3 };

    Q_INVOKABLE explicit TFormBaseReportPatternInt(
        QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseReportPatternInt() override;

    // A form of the class (this one when none) under the owner, its properties kept under the
    // key; fails for a class of another family.
    static TFormBaseReportPatternInt *CreateWithKey(const QMetaObject *cls, QWidget *owner, const QString &keySuffix);
    // The same with the key "MDI", as a child window of the main window's area that frees
    // itself when closed, for the node (none when opened by code) and the report code.
    static TFormBaseReportPatternInt *CreateMDI(
        const QMetaObject *cls, QWidget *owner, TpdTree *node, const QString &code);

    // The class operation: modal, a form with the key "DEF" shown and freed; otherwise an MDI
    // child of the main window. Tree is not kept. Answers the form that stays open.
    static TFormBaseReportPatternInt *ShowReport(const QMetaObject *cls, const QVariant &docIds, bool modal,
        TpdTree *tree, const QString &code, int mode, const QVariant &addData, const QString &templateSuffix,
        const QString &filterName, const QString &fileSuffix, const QString &templatePath);
    // The class operation: a hidden instance (key "DEF") runs the queries, prepares the
    // template and makes the output of the kind: PDF or XLSX into the file the export chooser
    // gives for "{Name}{fileSuffix}.pdf" / ".xlsx", the mail dialog with the PDF attached, or
    // the default printer without a dialog. The instance is freed afterwards, also after a
    // failure.
    static void PrintReport(const QMetaObject *cls, const QVariant &docIds, bool flag, TpdTree *tree,
        const QString &code, int mode, const QVariant &addData, int outputKind, const QString &templateSuffix,
        const QString &filterName, const QString &fileSuffix, const QString &templatePath);

    // Where the exports of PrintReport go: given the proposed file name and the filter, the
    // chosen path (empty: nothing is written). The default asks in a save dialog.
    using TExportFileChooser = std::function<QString(QWidget *parent, const QString &proposed, const QString &filter)>;
    static TExportFileChooser &ExportFileChooser();
    // Applied to the default printer before a print without a dialog (tests print to PDF).
    using TPrinterSetup = std::function<void(QPrinter &)>;
    static TPrinterSetup &DefaultPrinterSetup();

    // The text the template box shows when no template was found.
    static QString FileNotFoundText(const QString &path);
    // The preview zoom of a zoom box text: "150%" -> 1.5 (blanks and "%" dropped); 0 when the
    // text is no number.
    static double ZoomOfText(const QString &text);

    QString TemplateSuffix;
    QString FileSuffix;
    QString TemplatePath;
    // The export stem: the definition's Name and the export file suffix.
    QString ExportFileName() const;

    // How the form was opened by code; none when opened from the task tree.
    QString ReportCode;
    QString FilterName;
    // The browser page's GET address (empty: no flight variables).
    QString WebAddress;
    // The query page's script was changed since it was loaded.
    bool ScriptChanged = false;

    // The class operation: a hidden instance (key "DEF") of the class (this one when none)
    // opened with the ids, node, code, mode and extra data runs its queries, prepares its
    // template (the template rule with the path and suffix) and writes {fileName}.pdf into
    // the folder; the instance is freed afterwards, also after a failure. Answers the path.
    static QString ExportReportPdf(const QMetaObject *cls, const QVariant &docIds, const QString &fileName,
        TpdTree *tree, const QString &code, int mode, const QVariant &addData, const QString &templateSuffix,
        const QString &filterName, const QString &templatePath, const QString &folder);
    // The pivot's fields: one per column marked AddToPivot, in Num order, bound by FieldName,
    // captioned by Name, shown when ShowInPivot is 1, placed by PivotColumnType (1 column,
    // 2 row, 3 filter, 4 data area) and formatted ",0.######" for number columns.
    static void BuildPivotFields(PivotEngine &engine, TpdReportColumnList &columns);
    // The class operations of this family for the report registry: ShowReport (a modal form
    // freed when closed, or a shown window freed on close) and ExportReportPdf; PrintReport
    // fails with a clear message until its outputs are built.
    static std::shared_ptr<TReportClassOps> ClassOps();
    // Loads the template of the template rule into the engine; false when none exists. With
    // showMissing the engine gets a template of one page-wide text "FILE NOT FOUND:" with the
    // last candidate tried (the shown form; hidden instances keep the empty template).
    bool LoadPatternTemplate(const QString &templatePath, const QString &suffix, bool showMissing = false);
    // The template page's print: archived as "Печать", then printed without a dialog.
    void PrintPrepared();
    // "Сохранить в Excel" / "Сохранить в PDF" and the export items of the save menu: archived
    // with the operation text, then exported through the filter into the file the export
    // chooser gives for the definition's Name and the export file suffix.
    void ExportPrepared(const QString &filterName, const QString &oper);
    // "В папку": with REPORTS_FOLDER_SAVE empty it fails with "Не заполнена константа для
    // сохранения отчетов"; otherwise a record of the archive is made and opened in the archive
    // dialog; on OK the prepared report is written to its folder and file (a failed write
    // deletes the record and names the path), on Cancel the record is deleted.
    void SaveToFolder();
    // The save menu of the template page: "В файл", "В папку", then one item per export
    // filter of the engine, each ending "...".
    QMenu *SaveMenu() const;

    // A path without an extension gets the first "*.ext" of the filter.
    static QString WithDefaultSuffix(const QString &path, const QString &filter);
    // The filters of the grid's save: spreadsheet, HTML, XML and text.
    static QString GridSaveFilter();
    // "Сохранить" without its dialogs, by the file's extension: ".txt" tab-separated rows framed
    // by "|", ".xlsx" the spreadsheet, ".html" and ".xml" the grid's exports (groups expanded,
    // every row).
    void SaveGridAs(const QString &path);
    // The preview's context menu "Collapse all" / "Expand all", enabled only while the prepared
    // report has a drill-down group.
    void UpdateOutlineMenu();
    QMenu *OutlineMenu() const;
    // The detail level "Описание" of the grid (none until detail query 0 has been run).
    DataGrid *DescriptionGrid() const;
    // The grid's second top level "Уровень 2": unbound, empty and hidden here; descendants
    // may fill and show it.
    DataGrid *SecondLevelGrid() const;

    // The grid's layout of a sheet in its .grid file of the user's folder; loading ignores
    // every error (a missing or damaged file, or the toggle "Загружать по умолчанию", gives
    // best-fit columns).
    void SaveSettings(const QString &sheet) override;
    void LoadSettings(const QString &sheet) override;

    // "Просмотр док-та" (F3, view mode 2) and "Редактирование докта" (F4, edit mode 1) of
    // the grid's current row.
    QAction *ShowDocAction() const;
    QAction *EditDocAction() const;
    // Opens the document of the grid's current row through the document operations of the
    // document flow: only on the grid page, when query 0 has DOC_ID and FLOW_PROC_IN_ID and
    // both are non-zero on the row. Answers whether the operation ran.
    bool OpenRowDocument(int mode);
    // Runs the document operation (tests replace it to see what is asked).
    using TRowDocumentOpener = std::function<bool(TProcOperationsDoc &ops)>;
    static TRowDocumentOpener &RowDocumentOpener();

    // The pivot page: title, pivot grid over query 0 and, with the chart flag, its chart.
    PivotGrid *Pivot() const;
    PivotChartView *PivotChart() const;
    QLabel *PivotTitle() const;

    TReportPattern *Pattern() const;
    // Finds the definition and registers the queries; runs once.
    void SetupReport();
    // The rows of query n (detail: detail query n) as read by the last refresh.
    TSDQueryModel *QueryModel(int number, bool detail = false) const;
    // Runs query n (detail: detail query n; fromEditor: with the query page's text) and reads
    // its rows into QueryModel(n), which the pages show.
    TSDQueryModel *RunQueryIntoModel(int number, bool detail, bool fromEditor = false);
    TReportBrowserPage *BrowserPage() const;
    TReportQueryPage *QueryPage() const;

    // Keeps a copy of the prepared report in the archive: with the global setting
    // REPORTS_FOLDER_SAVE set, the file "{FormName}_yyyy_mm_dd_hh_nn_ss.fp3" is written there
    // first and then its record (name, operation, document id of a form opened by code) is
    // saved and committed. A file that cannot be written fails with its path and leaves no
    // record. Answers false, archiving nothing, when the setting is empty.
    bool ArchivePreparedReport(const QString &oper, const TRPreparedReport &report);

    // The root form's help address; on the grid, pivot, template, chart and browser pages the
    // help node's address + the definition's FormName + "Report.html", "PivotReport.html",
    // "FastReport.html", "Chart.html" or "WebBrowser.html".
    QString GetHelpURL() const override;
    int GetPageFlags() const override;
    void BuildData() override;
    // Leaving the settings page always goes on (after the period check of a form with a period).
    bool CheckParams() override;

protected:
    // On the pivot page "Сохранить", "Просмотр" and "Настойка страниц" act on the pivot: the
    // save writes a spreadsheet (".xlsx" added when the name lacks it), the preview prints the
    // pivot's title; on the grid page the grid's, with the filters of GridSaveFilter. Both
    // saves then ask "Открыть файл ?".
    void SaveGridExecute() override;
    void PreviewExecute() override;
    void PageSetupExecute() override;
    // Completes an archive record before it is saved; nothing here.
    virtual void FillArchiveRecord(TpdReports &record);
    virtual QString GetExtraText();
    void FormShow() override;
    // The grid page shows the rows of query 0.
    void PageControlChange() override;
    virtual void AddScriptVariables();
    virtual void AddWebVariables();
    virtual void SetReportVariables();
    TReportVariableContext VariableContext() const;

private:
    // Query 0 in the grid of the grid page, with the declared columns.
    void bindGrid();
    // Reads the rows of query n (detail: detail query n) into its model and the template.
    TSDQueryModel *readQueryModel(int number, bool detail);
    struct Private;
    std::unique_ptr<Private> d;
};
