// Export of a period's data into DBF tables, one per chosen SQL script.
#pragma once

#include <forms/base/form_base.h>

#include <QDate>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeView;
class TDMSession;
class TFWScript;
class TSDQuery;

// "Выгрузка в DBF": each chosen script gets the period as "BegDat" and "EndDat", its Result is
// the SQL run through the mapper of the form's domain class, and the rows go into a table named
// after the script in the chosen folder.
class TFormBaseExpDbf : public TFormBase
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6118")
    Q_CLASSINFO("ModuleName", "form_base_.bpl")
    Q_CLASSINFO("PDClass", "TpdFormBaseNsi")
    Q_CLASSINFO("PDListClass", "TpdFormBaseNsiList")
public:
    Q_INVOKABLE explicit TFormBaseExpDbf(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseExpDbf() override;

    QLineEdit *edpDatBegin() const;
    QLineEdit *edpDatEnd() const;
    QCheckBox *cbAddDatToName() const;
    QComboBox *cbDrive() const;
    QTreeView *dirExp() const;
    QListWidget *fileExp() const;
    QPushButton *btnExport() const;

    // The period as typed (invalid dates when a box is empty or not a date).
    QDate BeginDate() const;
    QDate EndDate() const;
    void SetPeriod(const QDate &begin, const QDate &end);
    // The folder of the scripts and tables; the file list shows its "*.sql" files.
    QString ExportFolder() const;
    void SetExportFolder(const QString &folder);
    // Reads the folder's scripts into the file list again.
    void RefreshFileList();

    // The session of the export; the main session when none is set.
    TDMSession *Session() const;
    void SetSession(TDMSession *session);

    // Both dates set, not before 30.12.1899, the begin not after the end; otherwise
    // "Неверный период!" and the focus on the begin date.
    bool CheckPeriod();
    // "Выгрузить": every chosen script in list order, then "Экспорт закончен". A script that
    // does not compile ends the export with its message (EFWError).
    void Export();

    // The virtual operations of the export.
    // Empty unless "Добавить период в наименование" is ticked; then "_yyyy.mm.dd" of the begin
    // and, when the end differs, "_yyyy.mm.dd" of the end.
    virtual QString GetFileSuffix() const;
    // Declares "BegDat" and "EndDat" (TDateTime) with the period.
    virtual void SetScriptVariables(TFWScript &script);
    // Runs the script file and opens its Result SQL; the caller closes the dataset.
    virtual TSDQuery *OpenExportQuery(const QString &scriptPath);

private:
    void exportScript(const QString &scriptPath);
    struct Private;
    std::unique_ptr<Private> d;
};

// Registers the export form ("Выгрузка в DBF"); a second call registers nothing.
void RegisterExpDbfForm();
