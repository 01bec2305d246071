// Report definitions: the lines of Reports.list.
#pragma once

#include <core/model/fw_pick_object.h>
#include <core/model/fw_txt.h>

// One report definition: the report's folder and file stem, caption, pages, code, template
// stem and data session.
class TpdReportInfo : public TpdObjectTxt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Настройка отчета.")
    Q_CLASSINFO("StrictFields", "TypeSession")
    Q_PROPERTY(QString FormName READ FormName WRITE SetFormName)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(int IsGrid READ IsGrid WRITE SetIsGrid)
    Q_PROPERTY(int IsReport READ IsReport WRITE SetIsReport)
    Q_PROPERTY(QString PDClass READ PDClass WRITE SetPDClass)
    Q_PROPERTY(QString FolderName READ FolderName WRITE SetFolderName)
    Q_PROPERTY(int IsWeb READ IsWeb WRITE SetIsWeb)
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString FrfPath READ FrfPath WRITE SetFrfPath)
    Q_PROPERTY(int IsBin READ IsBin WRITE SetIsBin)
    Q_PROPERTY(int IsPivotGrid READ IsPivotGrid WRITE SetIsPivotGrid)
    Q_PROPERTY(int IsChart READ IsChart WRITE SetIsChart)
    Q_PROPERTY(TPickObject *TypeSession READ TypeSession)
public:
    // Indexes of TypeSession.
    enum SessionKind { DefaultSession = 0, ReportsSession = 1 };

    // Q_INVOKABLE lets the meta-object system construct a definition, which a plain constructor
    // would not allow.
    Q_INVOKABLE explicit TpdReportInfo(TFWObject *owner = nullptr);

    QString FormName() const { return m_formName; }
    // Serves as a lookup key of FindByFormName. The setter does not check for duplicates, and with
    // two equal names only the first definition in the list can be found that way.
    void SetFormName(const QString &v) { SetStringField(m_formName, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    int IsGrid() const { return m_isGrid; }
    // The Is... fields are int rather than bool and start at 0. They are independent of each
    // other: setting one here does not clear another, so a definition can carry several at once.
    void SetIsGrid(int v) { SetIntegerField(m_isGrid, v); }
    int IsReport() const { return m_isReport; }
    void SetIsReport(int v) { SetIntegerField(m_isReport, v); }
    QString PDClass() const { return m_pdClass; }
    void SetPDClass(const QString &v) { SetStringField(m_pdClass, v); }
    QString FolderName() const { return m_folderName; }
    void SetFolderName(const QString &v) { SetStringField(m_folderName, v); }
    int IsWeb() const { return m_isWeb; }
    void SetIsWeb(int v) { SetIntegerField(m_isWeb, v); }
    QString Kod() const { return m_kod; }
    // Lookup key of FindByKod, with the same limit as FormName: duplicates are accepted, but the
    // later ones stay hidden from the search.
    void SetKod(const QString &v) { SetStringField(m_kod, v); }
    QString FrfPath() const { return m_frfPath; }
    void SetFrfPath(const QString &v) { SetStringField(m_frfPath, v); }
    int IsBin() const { return m_isBin; }
    void SetIsBin(int v) { SetIntegerField(m_isBin, v); }
    int IsPivotGrid() const { return m_isPivotGrid; }
    void SetIsPivotGrid(int v) { SetIntegerField(m_isPivotGrid, v); }
    int IsChart() const { return m_isChart; }
    void SetIsChart(int v) { SetIntegerField(m_isChart, v); }
    // "DefaultSession" (the main session) or "ReportsSession" (the MS SQL Server session).
    TPickObject *TypeSession() const;

    // Writes the record as a text line, while LoadFromFields takes the split fields back.
    // ZELMAR_TXT_FIELDS supplies both bodies in the .cpp file.
    void GetTextLine(QString &line) const override;
    void LoadFromFields(const QStringList &fields) override;

private:
    QString m_formName;
    QString m_name;
    QString m_info;
    int m_isGrid = 0;
    int m_isReport = 0;
    QString m_pdClass;
    QString m_folderName;
    int m_isWeb = 0;
    QString m_kod;
    QString m_frfPath;
    int m_isBin = 0;
    int m_isPivotGrid = 0;
    int m_isChart = 0;
    // Stays null until TypeSession() creates it, and is mutable because that getter is const.
    // Other code should go through the getter, then read or change the index on the returned
    // object.
    mutable TPickObject *m_typeSession = nullptr;
};

// Typed list of report definitions with lookups by three keys. It keeps no index, so every search
// walks the items and sees changes to their keys at once.
class TpdReportInfoList : public TpdListTxt
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdReportInfoList(TFWObject *owner = nullptr);
    // Defined together with Item and CurrentItem by ZELMAR_TXT_LIST_ACCESSORS in the .cpp file.
    static TpdReportInfoList *Create(TFWObject *owner, const QString &fileName);
    TpdReportInfo *Item(int index) const;
    TpdReportInfo *CurrentItem() const;
    // The first definition with the id, the code or the form name; none when there is none.
    TpdReportInfo *FindByID(TObjectID id) const;
    // The result points to an item of this list, not to a copy, so edits through it change the
    // list. Check for null before use.
    TpdReportInfo *FindByKod(const QString &kod) const;
    TpdReportInfo *FindByFormName(const QString &formName) const;
};
