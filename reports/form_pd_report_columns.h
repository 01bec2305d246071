// Grid settings kept in text lists: columns (.column), bands (.band), vertical rows (.vcolumn).
#pragma once

#include <core/model/fw_pick_object.h>
#include <core/model/fw_txt.h>

// One grid column. The flags OnlyAdmin, FindCol, HideColumn, PreviewColumn, PreviewLines,
// AddToPivot, ShowInPivot and ReadOnlyColumn are stored directly (they do not mark the item
// modified); the other setters store a value only when it changes.
class TpdReportColumn : public TpdObjectTxt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Настройка колонок")
    Q_CLASSINFO("StrictFields", "Group,Num,ColumnType,SumGroup,PivotColumnType,ColumnViewType")
    Q_CLASSINFO("FieldDefaults", "PreviewLines=2")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(QString Band READ Band WRITE SetBand)
    Q_PROPERTY(int Group READ Group WRITE SetGroup)
    Q_PROPERTY(int Num READ Num WRITE SetNum)
    Q_PROPERTY(TPickObject *ColumnType READ ColumnType)
    Q_PROPERTY(int OnlyAdmin READ OnlyAdmin WRITE SetOnlyAdmin)
    Q_PROPERTY(int FindCol READ FindCol WRITE SetFindCol)
    Q_PROPERTY(QString SumColumn READ SumColumn WRITE SetSumColumn)
    Q_PROPERTY(QString SumFormat READ SumFormat WRITE SetSumFormat)
    Q_PROPERTY(int SumGroup READ SumGroup WRITE SetSumGroup)
    Q_PROPERTY(int HideColumn READ HideColumn WRITE SetHideColumn)
    Q_PROPERTY(int PreviewColumn READ PreviewColumn WRITE SetPreviewColumn)
    Q_PROPERTY(int PreviewLines READ PreviewLines WRITE SetPreviewLines)
    Q_PROPERTY(int AddToPivot READ AddToPivot WRITE SetAddToPivot)
    Q_PROPERTY(int ShowInPivot READ ShowInPivot WRITE SetShowInPivot)
    Q_PROPERTY(TPickObject *PivotColumnType READ PivotColumnType)
    Q_PROPERTY(QString PDName READ PDName WRITE SetPDName)
    Q_PROPERTY(int ReadOnlyColumn READ ReadOnlyColumn WRITE SetReadOnlyColumn)
    Q_PROPERTY(TPickObject *ColumnViewType READ ColumnViewType)
public:
    // Q_INVOKABLE lets the meta-object system construct a record from its class alone, which a
    // plain constructor would not allow.
    Q_INVOKABLE explicit TpdReportColumn(TFWObject *owner = nullptr);

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &v) { SetStringField(m_fieldName, v); }
    int Width() const { return m_width; }
    void SetWidth(int v) { SetIntegerField(m_width, v); }
    QString Band() const { return m_band; }
    // Holds the Name of a TpdReportBand as plain text; no pointer ties the two, so renaming a band
    // means updating its columns too.
    void SetBand(const QString &v) { SetStringField(m_band, v); }
    int Group() const { return m_group; }
    void SetGroup(int v) { SetIntegerField(m_group, v); }
    int Num() const { return m_num; }
    // Sort key of TpdReportColumnList::SortByNum. Storing a number does not call the sort from
    // here, so the list has to be sorted again after numbers change.
    void SetNum(int v) { SetIntegerField(m_num, v); }
    // "" plain, "CurrencyColumn", "ImageColumn", "CheckColumn", "BlobColumn", "TimeColumn".
    TPickObject *ColumnType() const;
    int OnlyAdmin() const { return m_onlyAdmin; }
    // A direct store means that changing this flag alone leaves no trace in the modified mark;
    // code that relies on the mark must set it by other means.
    void SetOnlyAdmin(int v) { m_onlyAdmin = v; }
    int FindCol() const { return m_findCol; }
    void SetFindCol(int v) { m_findCol = v; }
    QString SumColumn() const { return m_sumColumn; }
    void SetSumColumn(const QString &v) { SetStringField(m_sumColumn, v); }
    QString SumFormat() const { return m_sumFormat; }
    void SetSumFormat(const QString &v) { SetStringField(m_sumFormat, v); }
    int SumGroup() const { return m_sumGroup; }
    void SetSumGroup(int v) { SetIntegerField(m_sumGroup, v); }
    int HideColumn() const { return m_hideColumn; }
    void SetHideColumn(int v) { m_hideColumn = v; }
    int PreviewColumn() const { return m_previewColumn; }
    void SetPreviewColumn(int v) { m_previewColumn = v; }
    int PreviewLines() const { return m_previewLines; }
    // Stored as given, with no lower bound, so zero and negative values are kept.
    void SetPreviewLines(int v) { m_previewLines = v; }
    int AddToPivot() const { return m_addToPivot; }
    void SetAddToPivot(int v) { m_addToPivot = v; }
    int ShowInPivot() const { return m_showInPivot; }
    void SetShowInPivot(int v) { m_showInPivot = v; }
    // "", "Column Area", "Row Area", "Filter Area", "Data Area".
    TPickObject *PivotColumnType() const;
    QString PDName() const { return m_pdName; }
    void SetPDName(const QString &v) { SetStringField(m_pdName, v); }
    int ReadOnlyColumn() const { return m_readOnlyColumn; }
    void SetReadOnlyColumn(int v) { m_readOnlyColumn = v; }
    // "" the main view, "Detail View 1" ... "Detail View 10".
    TPickObject *ColumnViewType() const;

    // This and LoadFromFields are the two directions of the text format: a record to a line, and
    // split fields back to a record. Their bodies come from ZELMAR_TXT_FIELDS in the .cpp file, so
    // a change of format belongs to the properties and class infos, not to hand-written code.
    void GetTextLine(QString &line) const override;
    void LoadFromFields(const QStringList &fields) override;

private:
    QString m_name;
    QString m_fieldName;
    int m_width = 0;
    QString m_band;
    int m_group = 0;
    int m_num = 0;
    // Null until ColumnType() is first called, and mutable because that const getter creates the
    // object. Read it through the getter, never directly. There is no setter: the value is changed
    // on the returned object.
    mutable TPickObject *m_columnType = nullptr;
    int m_onlyAdmin = 0;
    int m_findCol = 0;
    QString m_sumColumn;
    QString m_sumFormat;
    int m_sumGroup = 0;
    int m_hideColumn = 0;
    int m_previewColumn = 0;
    // The same default is written in the FieldDefaults class info as "PreviewLines=2"; change both
    // together, or a new record and the declared default will differ.
    int m_previewLines = 2;
    int m_addToPivot = 0;
    int m_showInPivot = 0;
    // Created on demand by PivotColumnType(), under the same rule as m_columnType.
    mutable TPickObject *m_pivotColumnType = nullptr;
    QString m_pdName;
    int m_readOnlyColumn = 0;
    // Created on demand by ColumnViewType(); its index equals the number of the detail view, with
    // 0 for the main view.
    mutable TPickObject *m_columnViewType = nullptr;
};

// One band: consecutive columns whose Band is its Name stand under it.
class TpdReportBand : public TpdObjectTxt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Группировки колонок")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int NotVisible READ NotVisible WRITE SetNotVisible)
public:
    // Invokable for the same reason as the column's constructor: records can be made through the
    // meta-object.
    Q_INVOKABLE explicit TpdReportBand(TFWObject *owner = nullptr);

    QString Name() const { return m_name; }
    // Columns refer to the band by this text, so a new name detaches every column whose Band still
    // holds the old one.
    void SetName(const QString &v) { SetStringField(m_name, v); }
    int NotVisible() const { return m_notVisible; }
    // Unlike the HideColumn flag of a column, this goes through SetIntegerField, so a change is
    // treated like that of an ordinary field.
    void SetNotVisible(int v) { SetIntegerField(m_notVisible, v); }

    void GetTextLine(QString &line) const override;
    void LoadFromFields(const QStringList &fields) override;

private:
    QString m_name;
    int m_notVisible = 0;
};

// One row of a vertical grid; Group 1 makes it a category heading. OnlyAdmin and HideColumn
// are stored directly.
class TpdReportVColumn : public TpdObjectTxt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Настройка вертикальных колонок")
    Q_CLASSINFO("StrictFields", "Group,Num,ColumnType")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(int Group READ Group WRITE SetGroup)
    Q_PROPERTY(int Num READ Num WRITE SetNum)
    Q_PROPERTY(TPickObject *ColumnType READ ColumnType)
    Q_PROPERTY(int OnlyAdmin READ OnlyAdmin WRITE SetOnlyAdmin)
    Q_PROPERTY(int HideColumn READ HideColumn WRITE SetHideColumn)
public:
    // Also invokable, so vertical rows can be created through their meta-object.
    Q_INVOKABLE explicit TpdReportVColumn(TFWObject *owner = nullptr);

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &v) { SetStringField(m_fieldName, v); }
    int Group() const { return m_group; }
    // Takes any int, although only the value 1 is described as a heading; the setter itself does
    // not limit the range.
    void SetGroup(int v) { SetIntegerField(m_group, v); }
    int Num() const { return m_num; }
    // Sort key of TpdReportVColumnList::SortByNum, which must be called again after numbers
    // change.
    void SetNum(int v) { SetIntegerField(m_num, v); }
    // "", "CurrencyColumn", "ImageColumn", "CheckColumn", "BlobColumn".
    TPickObject *ColumnType() const;
    int OnlyAdmin() const { return m_onlyAdmin; }
    void SetOnlyAdmin(int v) { m_onlyAdmin = v; }
    int HideColumn() const { return m_hideColumn; }
    // Direct store, as in a grid column: hiding a row does not by itself mark the record modified.
    void SetHideColumn(int v) { m_hideColumn = v; }

    // Generated in the .cpp file by the same macro as for columns, but from this class's shorter
    // set of properties.
    void GetTextLine(QString &line) const override;
    void LoadFromFields(const QStringList &fields) override;

private:
    QString m_name;
    QString m_fieldName;
    int m_group = 0;
    int m_num = 0;
    // Created by ColumnType() on first use with its own five names. Indexes 0 to 4 mean the same
    // as in a grid column; there is no index 5.
    mutable TPickObject *m_columnType = nullptr;
    int m_onlyAdmin = 0;
    int m_hideColumn = 0;
};

// The column list of a grid, read from a .column file; readers sort it by Num.
class TpdReportColumnList : public TpdListTxt
{
    Q_OBJECT
public:
    // The owner defaults to null, in which case the caller has to see to the lifetime of the list.
    Q_INVOKABLE explicit TpdReportColumnList(TFWObject *owner = nullptr);
    // The bodies of Create, Item and CurrentItem come from ZELMAR_TXT_LIST_ACCESSORS in the .cpp
    // file, so a change to them there affects the other lists as well.
    static TpdReportColumnList *Create(TFWObject *owner, const QString &fileName);
    // Returns the record with its own type, which spares callers a cast from the base list's
    // items.
    TpdReportColumn *Item(int index) const;
    TpdReportColumn *CurrentItem() const;
    // An explicit step: neither the accessors declared here nor SetNum promise an ordered list, so
    // sort before walking it in Num order.
    void SortByNum();
};

// Bands have no Num and so no sort method; they are used in the order the list holds them, and
// columns find them by Name.
class TpdReportBandList : public TpdListTxt
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdReportBandList(TFWObject *owner = nullptr);
    static TpdReportBandList *Create(TFWObject *owner, const QString &fileName);
    TpdReportBand *Item(int index) const;
    TpdReportBand *CurrentItem() const;
};

// Counterpart of TpdReportColumnList for vertical grids. The records are a separate class, not a
// subclass of TpdReportColumn, so the two lists cannot stand in for each other.
class TpdReportVColumnList : public TpdListTxt
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdReportVColumnList(TFWObject *owner = nullptr);
    static TpdReportVColumnList *Create(TFWObject *owner, const QString &fileName);
    TpdReportVColumn *Item(int index) const;
    TpdReportVColumn *CurrentItem() const;
    // Uses the same key and direction as the column list, so both kinds of grid order their
    // entries alike.
    void SortByNum();
};
