// The windows of the import definitions: their list, which runs one over a file, and the
// dialog of one definition with its lines.
#pragma once

#include <forms/lists/form_base_db_grid_dlg.h>
#include <forms/lists/form_base_eqgrid.h>

#include <functional>
#include <memory>

class TbrxDBButtonEditLabeled;
class TbrxDBCheckEdit;
class TbrxDBEditLabeled;

// The file "Загрузить файл" reads (filter "*.dbf" or "*.xls *.xlsx"); empty runs nothing. Tests
// replace the file dialog.
using TImportFileHandler = std::function<QString(QWidget *parent, const QString &filter)>;
TImportFileHandler SetImportFileHandler(TImportFileHandler handler);

// The message box of an import's questions and the save dialog of its error file, for the
// import definitions of the model.
void InstallImportDialogs();

// "Загрузка из Excel". List type 1: the definitions of the class named by the list parameter.
// "Загрузить файл" runs the current definition over a file; a run the user stopped, or one that
// failed, is rolled back, so the database stays as it was.
class TFormImportExcel : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6061")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdExcelImport")
    Q_CLASSINFO("PDListClass", "TpdExcelImportList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormImportExcel(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormImportExcel() override;

    void CreateListByType() override;
    QAction *aLoadFile;
    // Runs the current definition over the file; false when the run was stopped or failed.
    bool LoadFile(const QString &fileName);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// "Загрузка Excel файла": the head of a definition and its lines. The lines show the sheet
// column or, for a DBF definition, the field name.
class TFormExcelImportDlg : public TFormBaseDBGridDlg
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdExcelImport")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormExcelImportDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void LoadDetails() override;
    void LoadList() override;
    // The columns follow the kind of the source.
    void ShowSourceColumns();
    void ChooseClass();
    void ChooseProperty();

    TbrxDBEditLabeled *edName;
    TbrxDBEditLabeled *edInfo;
    TbrxDBButtonEditLabeled *edPdName;
    TbrxDBCheckEdit *cbIgnoreLast;
    TbrxDBEditLabeled *edIgnoreFirst;
    TbrxDBCheckEdit *cbIsDbf;
};
