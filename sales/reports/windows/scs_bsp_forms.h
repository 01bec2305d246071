// The settlement-plan (BSP HOT) file of a report to an airline: the form that writes one and
// the insert dialog that reads one into a new report.
#pragma once

#include <forms/base/form_base.h>
#include <forms/lists/dlg_base_details.h>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class TbrxButtonEdit;
class TbrxDBButtonEdit;
class TbrxDBDateEdit;
class TbrxDBEdit;
class TpdScsReport;

// The log file proposed for an export: the program folder, "bs", the report's end date as
// "yymmdd", "_log." and the airline code (bs240131_log.628).
QString BspExportLogName(TpdScsReport *report);
// The log file proposed for an import file: the text before the first "." of the whole path
// with "_log.txt", or the whole path with it when no "." follows the first character.
QString BspImportLogName(const QString &importFile);

// "Сохранение в формате BSP": the report's sales (or those of a period in no document, or the
// inspector's processed list) written through the importers' writer, its log in the memo.
class TFormBspExport : public TFormBase
{
    Q_OBJECT
    Q_CLASSINFO("ModuleName", "scs_.bpl")
public:
    Q_INVOKABLE explicit TFormBspExport(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // Set by the opener before showing (the report is not owned).
    TpdScsReport *Report = nullptr;
    bool IsAsia = false;
    bool InspectorList = false;
    bool InspectorOrder = false;

    TbrxButtonEdit *edtLogFile;
    QGroupBox *gbPeriod;
    QCheckBox *cbPeriod;
    QDateEdit *edpDatBegin;
    QDateEdit *edpDatEnd;
    QPlainTextEdit *mmLog;
    QPushButton *bCreateBSP;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // "Сформировать".
    void CreateBsp();

protected:
    void FormShow() override;
};

// "Импорт отчета в BSP-формате": the insert dialog of a new report read from a BSP file. The
// import runs in a savepoint of the dialog's transaction: a failure leaves the report as before
// it, with the log in the memo. OK commits, Cancel rolls back.
class TFormBspImport : public TdlgBaseDetailsDB
{
    Q_OBJECT
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsReport")
public:
    Q_INVOKABLE explicit TFormBspImport(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBspImport() override;

    TbrxDBButtonEdit *edOrgName;
    TbrxDBEdit *edKodAvia;
    TbrxDBButtonEdit *edPdr;
    TbrxDBButtonEdit *edContract;
    TbrxDBDateEdit *edDatReport;
    TbrxDBDateEdit *edDatBegin;
    TbrxDBDateEdit *edDatEnd;
    TbrxButtonEdit *dxImport;
    TbrxButtonEdit *edtLogFile;
    QCheckBox *cbStill;
    QPushButton *btLoad;
    QPlainTextEdit *mmLog;

    TpdScsReport *Report() const;
    // The import file's button: the memo cleared, a file chosen, its log name proposed.
    void ChooseImportFile();
    void ChooseLogFile();
    // "Загрузить".
    void Load();
    void ChooseOrg();
    void ChoosePdr();
    void ChooseContract();

    bool Validate() override;
    bool ApplyChanges() override;
    void done(int result) override;

protected:
    void FormShow() override;

private:
    // The file-size cap of the import file, in bytes.
    qint64 maxFileSize() const;
};

void RegisterScsBspForms();
void UnregisterScsBspForms();
