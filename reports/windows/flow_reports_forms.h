// The archive of prepared reports, its naming dialog and the print form of a dated document.
#pragma once

#include "form_base_report.h"

#include <forms/base/form_base_db.h>
#include <forms/lists/form_base_db_grid.h>

class QDialog;
class TbrxDBEdit;

// "Архив печатных форм" (book 1025): the stored prepared reports. A double click shows the
// row's file (ReportDir + "\" + FileName) in a preview window; the FileName button chooses a
// ".fp3" file and splits its path into the folder (with its trailing separator) and the name.
class TFormFlowReports : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "1025")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("PDClass", "TpdReports")
    Q_CLASSINFO("PDListClass", "TpdReportsList")
public:
    Q_INVOKABLE explicit TFormFlowReports(
        QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormFlowReports() override;

    void DBGridDblClick() override;
    // The row's prepared file in the preview window; a missing file fails with a message that
    // names the path, and nothing changes.
    void ShowPreparedReport();
    // The path of the row's file as the file system takes it.
    QString PreparedReportPath() const;
    // The FileName button: the chosen path goes into the current row.
    void ChooseFileExecute();
    void SetFileFromPath(const QString &path);
    // The preview window of the last file shown (none before).
    QDialog *PreviewWindow() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// "Отчет": the name, the three descriptions, the file and the filter of a prepared report. The
// record counts as changed once loaded, so that OK stores it even when nothing was edited.
class TFormFlowReportsDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdReports")
public:
    Q_INVOKABLE explicit TFormFlowReportsDlg(
        QWidget *owner = nullptr, const QString &keySuffix = QString());

    void AfterLoadDetails() override;
    bool KeepModified() override;

    TbrxDBEdit *EdName = nullptr;
    TbrxDBEdit *EdInfo1 = nullptr;
    TbrxDBEdit *EdInfo2 = nullptr;
    TbrxDBEdit *EdInfo3 = nullptr;
    TbrxDBEdit *EdFileName = nullptr;
    TbrxDBEdit *EdFilters = nullptr;
};

class TPDListDataset;

// The template-only print form of one dated, numbered document and its lines: with ReportMode
// 1 its data list holds the document of DocIds; the template reads the document as "DataSet"
// and the lines of the current document as "DetailDataSet". Descendants name the domain class.
class TFormFlowReportNumDat : public TFormBaseReport
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "0")
    Q_CLASSINFO("PDClass", "TpdFlowDocDatNum")
    Q_CLASSINFO("PDListClass", "TpdFlowDocDatNumList")
public:
    Q_INVOKABLE explicit TFormFlowReportNumDat(
        QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormFlowReportNumDat() override;

    int GetPageFlags() const override;
    void BuildReportData() override;
    void BuildData() override;
    TPDListDataset *DetailDataset() const;

private:
    void followDocument();
    TPDListDataset *m_detail = nullptr;
};
