// The report pattern form: a report defined by one line of Reports.list and its folder.
#pragma once

#include "form_base_report.h"

#include <memory>

class PivotEngine;
class TpdReportColumnList;
class TRPreparedReport;
class TReportPattern;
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
    Q_INVOKABLE explicit TFormBaseReportPatternInt(
        QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseReportPatternInt() override;

    // How the form was opened by code; none when opened from the task tree.
    QString ReportCode;
    QString FilterName;
    // The browser page's GET address (empty: no flight variables).
    QString WebAddress;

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
    // Loads the template of the template rule into the engine; false when none exists.
    bool LoadPatternTemplate(const QString &templatePath, const QString &suffix);

    TReportPattern *Pattern() const;
    // Finds the definition and registers the queries; runs once.
    void SetupReport();
    // The rows of query n (detail: detail query n) as read by the last refresh.
    TSDQueryModel *QueryModel(int number, bool detail = false) const;

    // Keeps a copy of the prepared report in the archive: with the global setting
    // REPORTS_FOLDER_SAVE set, the file "{FormName}_yyyy_mm_dd_hh_nn_ss.fp3" is written there
    // first and then its record (name, operation, document id of a form opened by code) is
    // saved and committed. A file that cannot be written fails with its path and leaves no
    // record. Answers false, archiving nothing, when the setting is empty.
    bool ArchivePreparedReport(const QString &oper, const TRPreparedReport &report);

    int GetPageFlags() const override;
    void BuildData() override;
    // Leaving the settings page always goes on (after the period check of a form with a period).
    bool CheckParams() override;

protected:
    void FormShow() override;
    // The grid page shows the rows of query 0.
    void PageControlChange() override;
    virtual void AddScriptVariables();
    virtual void AddWebVariables();
    virtual void SetReportVariables();
    TReportVariableContext VariableContext() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
