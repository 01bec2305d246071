// Import definitions: which spreadsheet column or DBF field fills which property of the objects
// of one class, and the import that runs a definition over a file.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

#include <functional>

class TpdExcelImport;
class TpdExcelImportLineList;
struct TImportTable;
Q_MOC_INCLUDE(<refbooks/sprstd_excel_import.h>)

// One column of a definition: the sheet column (from 1) or the DBF field that fills PropName;
// MainProp 1 makes it the key by which stored objects are recognised.
class TpdExcelImportLine : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(TObjectID ExcelImportId READ ExcelImportId WRITE SetExcelImportId)
    Q_PROPERTY(QString PropName READ PropName WRITE SetPropName)
    Q_PROPERTY(int MainProp READ MainProp WRITE SetMainProp)
    Q_PROPERTY(int NumColumn READ NumColumn WRITE SetNumColumn)
    Q_PROPERTY(QString NameColumn READ NameColumn WRITE SetNameColumn)
    Q_PROPERTY(TpdExcelImport *ExcelImport READ ExcelImport STORED false)
public:
    Q_INVOKABLE explicit TpdExcelImportLine(TFWObject *owner = nullptr);

    TObjectID ExcelImportId() const { return m_importId; }
    void SetExcelImportId(TObjectID v) { SetIDField(m_importId, v); }
    // The definition the line belongs to, read-only, loaded on first use.
    TpdExcelImport *ExcelImport();
    QString PropName() const { return m_propName; }
    void SetPropName(const QString &v) { SetStringField(m_propName, v); }
    int MainProp() const { return m_mainProp; }
    void SetMainProp(int v) { SetIntegerField(m_mainProp, v); }
    int NumColumn() const { return m_numColumn; }
    void SetNumColumn(int v) { SetIntegerField(m_numColumn, v); }
    QString NameColumn() const { return m_nameColumn; }
    void SetNameColumn(const QString &v) { SetStringField(m_nameColumn, v); }

private:
    TObjectID m_importId;
    TpdExcelImport *m_import = nullptr;
    QString m_propName;
    int m_mainProp = 0;
    int m_numColumn = 0;
    QString m_nameColumn;
};

class TpdExcelImportLineList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdExcelImportLineList(TFWObject *owner = nullptr) : TPDList(owner) {}
    TpdExcelImportLine *GetItem(int index) override { return static_cast<TpdExcelImportLine *>(TPDList::GetItem(index)); }
};

// The answer to a row that cannot be loaded: stop, go on, or go on without asking again.
enum class TImportAnswer { No, Yes, YesToAll };
// Asks the question (with the buttons Yes, No and, when `yesToAll`, Yes to all). The windows set
// a message box; without one the answer is No.
using TImportQuestionHandler = std::function<TImportAnswer(const QString &text, bool yesToAll)>;
TImportQuestionHandler SetImportQuestionHandler(TImportQuestionHandler handler);
// The file the error lines of a spreadsheet import go to, asked after "Сохранить список ошибок в
// файл?" was answered Yes; empty writes none. The windows set a save dialog.
using TImportErrorFileHandler = std::function<QString()>;
TImportErrorFileHandler SetImportErrorFileHandler(TImportErrorFileHandler handler);

// A definition: the class whose objects rows become (PdName), the first sheet row read
// (IgnoreFirst, from 1), whether a row needs a filled key in the next one (IgnoreLast) and
// whether the source is a DBF table (IsDbf).
class TpdExcelImport : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(QString PdName READ PdName WRITE SetPdName)
    Q_PROPERTY(int IgnoreFirst READ IgnoreFirst WRITE SetIgnoreFirst)
    Q_PROPERTY(int IgnoreLast READ IgnoreLast WRITE SetIgnoreLast)
    Q_PROPERTY(int IsDbf READ IsDbf WRITE SetIsDbf)
    Q_PROPERTY(TpdExcelImportLineList *Lines READ Lines)
public:
    Q_INVOKABLE explicit TpdExcelImport(TFWObject *owner = nullptr);

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    QString PdName() const { return m_pdName; }
    void SetPdName(const QString &v) { SetStringField(m_pdName, v); }
    int IgnoreFirst() const { return m_ignoreFirst; }
    void SetIgnoreFirst(int v) { SetIntegerField(m_ignoreFirst, v); }
    int IgnoreLast() const { return m_ignoreLast; }
    void SetIgnoreLast(int v) { SetIntegerField(m_ignoreLast, v); }
    int IsDbf() const { return m_isDbf; }
    void SetIsDbf(int v) { SetIntegerField(m_isDbf, v); }
    // The lines of the definition, read on first use.
    TpdExcelImportLineList *Lines();

    // Deletes the lines, then the definition.
    void Delete() override;

    // One object of PdName per sheet row (or table record), created in the target list (which
    // owns it) or in the session (freed after its row); the chooser goes to each new object's
    // import preparation. A sheet row with a value that cannot be assigned is left out (its
    // object deleted); with an error list its line is added to it and the import goes on (a DBF
    // record keeps its other fields then); without one the user is asked, and No ends the
    // import with the silent abort. A file that cannot be read fails before anything is written.
    void ImportFromExcel(const QString &fileName, TPDList *targetList = nullptr, QObject *chooser = nullptr,
                         QStringList *errorList = nullptr);
    void ImportFromDbf(const QString &fileName, TPDList *targetList = nullptr, QObject *chooser = nullptr,
                       QStringList *errorList = nullptr);
    // The apply steps over rows already read.
    void ImportSheetRows(const TImportTable &table, TPDList *targetList, QObject *chooser, QStringList *errorList);
    void ImportDbfRecords(const TImportTable &table, TPDList *targetList, QObject *chooser, QStringList *errorList);

private:
    QList<TpdExcelImportLine *> linesById();
    TPDObject *newObject(TPDList *targetList, QObject *chooser);

    QString m_name;
    QString m_info;
    QString m_pdName;
    int m_ignoreFirst = 1;
    int m_ignoreLast = 0;
    int m_isDbf = 0;
    TpdExcelImportLineList *m_lines = nullptr;
};

class TpdExcelImportList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdExcelImportList(TFWObject *owner = nullptr) : TPDList(owner) {}
};

class TdmExcelImport : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmExcelImport(TDMSession *session);
    QString TableName() const override { return QStringLiteral("excel_import"); }
    QString IdFieldName() const override { return QStringLiteral("excel_import_id"); }
    // The definitions of that name, letters compared without regard to case.
    void OpenByName(const QString &name);
};

class TdmExcelImportLine : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmExcelImportLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("excel_import_line"); }
    QString IdFieldName() const override { return QStringLiteral("excel_import_line_id"); }
};

void RegisterExcelImportClasses();
