// The parameter report form: a report pattern with a page of typed parameters.
#pragma once

#include "form_base_report_pattern_int.h"

#include <memory>

class QLabel;
class TParamEditor;
class TParamSet;
class TpdReportInfoLineList;
class VerticalGrid;

// "Отчет с параметрами". The task tree opens it for report nodes without a form class of their
// own. The settings page holds a summary panel over a vertical grid of the parameters of
// {FormName}.info (the report folder); the user's last values are read from the per-user
// Settings.list when the form is set up and written back when it closes. The values reach the
// query scripts as script variables, the template as "PARAM_" variables and as "param_" names,
// and the archive records of prepared reports as their filter and info texts.
//
// Without parameters the settings page is hidden and the first report page shows. Leaving the
// settings page with an empty mandatory value keeps the user there, the row marked red.
class TFormBaseReportPattern : public TFormBaseReportPatternInt
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBaseReportPattern(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseReportPattern() override;

    // The parameters of {FormName}.info, read on first use (an empty list without a definition).
    TpdReportInfoLineList *GetParamList();
    // The per-user Settings.list of the report.
    QString GetSettingsListPath();
    // For each filled parameter that is not a category and has no InfoNum: Name + ": " + the
    // value; the pairs separated by two blanks.
    QString GetParamSummary();
    // The summary of the filled filters the panel shows: "(" + Name + " = " + value + ") " each.
    QString GetFilterText();
    // The mandatory check of the rows; false leaves the first missing row focused.
    bool CheckParamValues(bool withMessages);

    // The engine callbacks of the focused row, and the change of any value.
    void ChooseReference();
    void ChooseReferences(int button);
    void ChooseFile();
    void SetNeedsRefresh();

    // The page's controls and the parameter state (built on first use).
    VerticalGrid *VGridSettings() const;
    QLabel *SummaryPanel() const;
    TParamSet *ParamSet();
    TParamEditor *ParamEditor();

    bool CheckParams() override;
    void done(int result) override;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
    void AddScriptVariables() override;
    void SetReportVariables() override;
    void FillArchiveRecord(TpdReports &record) override;
    bool frReportGetValue(const QString &name, QVariant &value) override;

private:
    // Builds the grid from the parameter list and reads Settings.list into it; runs once.
    void buildParams();
    void saveParams();
    void updateSummary();
    void valueChanged();
    struct Private;
    std::unique_ptr<Private> d;
};
