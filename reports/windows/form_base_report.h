// The template report form: a settings page, the report's rows in a grid with named sheets,
// the same rows through a report template, and a chart.
#pragma once

#include "report_base.h"

#include <memory>

class DataGrid;
struct GridPrintSettings;
class QAction;
class QLabel;
class QLineEdit;
class QTabBar;
class QTabWidget;
class TPDList;
class TPDListDataset;
class TReportClassOps;
class TReportTemplatePage;
class TREngine;
class TRPreview;
class TpdTree;

// "Базовая форма для отчетов". Pages in this order: [0] "Настройка" (the descendant's own
// controls on SettingsPage()), [1] "Отчет" (the grid), [2] "Типовой отчет" (the template),
// [3] "График" (the chart); GetPageFlags chooses which of the last three are shown.
//
// The rows are the data list, a list of the report's domain class owned by the form and
// replaced at every build, shown through one dataset view that feeds the grid, the template
// (as the dataset "DataSet") and the chart. Entering a report page builds the data when
// NeedsRefresh is set; the refresh (Ctrl+R) builds again and keeps the row of the same "ID".
//
// Sheets are named layouts of the grid, kept per user under "Config/" + sheet + "/" + item:
// "DBGrid" (the grid layer's layout text), "dxPrintStyleManager" and "dxComponentPrinter" (the
// print style and page settings as text), "DBGridTitle" and "PanelTitleHeight"; the sheet tabs
// under "Config/ListSet.Tabs" and "Config/ListSet.TabIndex".
class TFormBaseReport : public TFormBaseReportBase
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "0")
public:
    enum Page { PageSettings = 0, PageGrid = 1, PageTemplate = 2, PageChart = 3 };
    enum PageFlag { FlagGrid = 2, FlagTemplate = 4, FlagChart = 8 };

    Q_INVOKABLE explicit TFormBaseReport(
        QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseReport() override;

    // The document id or ids ShowReport hands over.
    QVariant DocIds;

    // --- class operations ----------------------------------------------------------------------
    // Modal: the form with the key "DEF" under the main window, without the designer button,
    // shown modally and freed; otherwise an MDI child that builds its data at once. The settings
    // and grid pages are hidden, Code names the template to load. Tree, AddData and the four
    // texts are not used by this family. Answers the form when it stays open (not modal).
    static TFormBaseReport *ShowReport(const QMetaObject *cls, const QVariant &docIds, bool modal,
        TpdTree *tree, const QString &code, int mode, const QVariant &addData,
        const QString &templateSuffix, const QString &filterName, const QString &fileSuffix,
        const QString &templatePath);
    // As ShowReport; the output kind is ignored.
    static TFormBaseReport *PrintReport(const QMetaObject *cls, const QVariant &docIds, bool flag,
        TpdTree *tree, const QString &code, int mode, const QVariant &addData, int outputKind,
        const QString &templateSuffix, const QString &filterName, const QString &fileSuffix,
        const QString &templatePath);
    // The form with the key "DEF", the mode, ids and node set, without the settings and grid
    // pages, shown modally and freed; answers the modal result.
    static int ShowModalReport(
        const QMetaObject *cls, int mode, const QVariant &docIds, TpdTree *tree);
    // The class operations of this family for the report registry.
    static std::shared_ptr<TReportClassOps> ClassOps();

    // The creation steps that ask the virtual operations (the pages of GetPageFlags, the empty
    // list of the domain class, the stored sheet bar); run once, when the form is shown or
    // opened by the class operations at the latest.
    void InitReport();
    void done(int result) override;

    // --- virtual operations, in slot order ---------------------------------------------------
    void SaveSettings(const QString &sheet) override;
    void LoadSettings(const QString &sheet) override;
    QString GetSheetName() const override;
    virtual void GetWhereText(QString &text);
    virtual void BuildData();
    // The descendant's data list for a ReportMode other than 0 (SetDataList).
    virtual void BuildReportData();
    // Runs CheckPeriod when HasPeriod; false in the base.
    virtual bool CheckParams();
    virtual int GetPageFlags() const;
    virtual void GetMacroValue(const QString &name, QString &value);
    virtual void RefreshChart();

    // --- data ----------------------------------------------------------------------------------
    TPDList *DataList() const;
    // The form owns the list from now on; the one it had is freed.
    void SetDataList(TPDList *list);
    TPDListDataset *Dataset() const;

    // --- pages ---------------------------------------------------------------------------------
    QTabWidget *PageControl() const;
    QWidget *SettingsPage() const;
    int ActivePage() const;
    // Selects a page as the user would (byUser: leaving the settings page checks the
    // parameters); answers whether the page changed.
    bool SelectPage(int page, bool byUser = false);
    void ActRefreshExecute();

    // --- grid page -------------------------------------------------------------------------------
    DataGrid *Grid() const;
    QLabel *TitlePanel() const;
    QLineEdit *TitleEditor() const;
    QTabBar *ListSet() const;
    QAction *Action(const QString &name) const;
    QString TitleTemplate() const;
    void SetTitleTemplate(const QString &text);
    QString DefaultTitle() const;
    // The title with each "[macro]" replaced by GetMacroValue.
    QString GetTitle();
    // "Изменить заголовок": the panel edits the raw title; leaving it takes the text.
    void SetTitleEditing(bool on);
    bool TitleEditing() const;
    void NewSheetExecute();
    void RenameSheetExecute();
    void DeleteSheetExecute();
    // Writes the sheet bar's stored values, takes the name and reads them again when it differs
    // from the last one given.
    void ReloadSheets(const QString &name);
    // "Сохранить" without its dialogs: ".txt" as tab-separated rows framed by "|", ".xlsx" as
    // the grid's spreadsheet export.
    void SaveGridToFile(const QString &fileName);
    void ShowPDExecute();
    // The grid's print style and page settings of a sheet ("dxPrintStyleManager" and
    // "dxComponentPrinter" under "Config/" + sheet); loading keeps what is not stored.
    void SaveSheetPrintLayout(const QString &sheet);
    void LoadSheetPrintLayout(const QString &sheet);

    // --- template and chart pages ------------------------------------------------------------
    TReportTemplatePage *TemplatePage() const;
    TREngine *Engine() const;
    TRPreview *Preview() const;
    // Loads a template by the Code rule (bundle entry or file); a missing one loads nothing.
    void LoadTemplate(const QString &name);
    void PrepareTemplate();
    int ChartPage() const;
    int ChartPageCount() const;
    void SetChartPage(int page);
    QLabel *ChartLabel() const;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
    bool FormKeyDown(QKeyEvent *event) override;
    // Leaving the page (nothing when refused); also run on close without a user.
    virtual bool PageControlChanging(bool byUser);
    virtual void PageControlChange();
    // "Сохранить" of the grid page: a file chosen in a save dialog, then "Открыть файл ?".
    virtual void SaveGridExecute();
    // "Просмотр" (F9): the grid's print preview with the title, the bands and the user's name;
    // "Настойка страниц": the page set-up of the grid's print.
    virtual void PreviewExecute();
    virtual void PageSetupExecute();
    // The page set-up dialog over print settings; true when they were changed.
    static bool EditPageLayout(QWidget *parent, GridPrintSettings &settings);

private:
    void leaving();
    void buildGridTools();
    void saveSheetBar();
    void loadSheetBar();
    bool askSheetName(const QString &caption, const QString &prompt, QString &name, int ownIndex);
    void sheetChanged(int index);
    void pageChanged(int index);
    void applyTitle();
    void applyPrintSettings();
    struct Private;
    std::unique_ptr<Private> d;
};
