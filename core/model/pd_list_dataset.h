// The dataset view over a domain list: a table model with a cursor, record states and fields.
#pragma once

#include <QAbstractTableModel>
#include <QMetaProperty>
#include <QStringList>

#include <memory>

class TPDList;
class TPDObject;

// One field of the dataset: declared by the form, or made from a published property of the
// item class when the form declares none.
struct TPDField
{
    enum Type { ftUnknown, ftString, ftInteger, ftBoolean, ftFloat, ftCurrency, ftDate, ftTime, ftDateTime, ftMemo, ftGraphic };
    enum Kind { fkData, fkCalculated };

    QString FieldName;    // data fields: a property path of the item class ("Currency.Kod")
    Type DataType = ftString;
    int Size = 0;         // strings take the dataset's StringWidth when it opens
    Kind FieldKind = fkData;
    bool ReadOnly = false;
    int Tag = 0;          // not 0: a nested property may be edited through the field
    QString DisplayLabel; // the column caption; the field name when empty
};

// The property types fields show: every type the dataset knows, or the basic ones that lists
// declaring their own fields use (TDateTime, ids, booleans, Int and LongLong, doubles and texts).
enum class TFieldTypes { All, Basic };
// The field type that shows the property; ftUnknown for an invalid property or one that makes
// no field among the types.
TPDField::Type PropertyFieldType(const QMetaProperty &p, TFieldTypes types = TFieldTypes::All);

// Shows and edits a TPDList as a table: each item is a record (a row), each field a property
// path of the item class (a column), read and written through the object, never through SQL.
// The list is not owned. Saving is immediate: Post saves the current object, Delete deletes it
// in the database, Cancel re-reads it.
//
// Grids bind to it as a Qt item model (setData enters the edit state on the edited row; the
// form posts); edit controls bind to fields of the current record (FieldValue,
// SetFieldValue, fieldChanged, currentRowChanged). Property paths are resolved once per
// field when the dataset opens, so reading a cell costs no lookup by name.
//
// The record filter: while Filtered is on, every item is offered to the filter-record handlers
// (filterRecord) when the dataset opens, when the filter is switched on, at Refilter and at
// Refresh; the records (and the model's rows) are the items no handler refused, in list order.
// Navigation, Locate, bookmarks and the record count see only those. A record inserted or
// appended is shown until the filter is applied again.
//
// Before-events may refuse the operation: a slot calls AbortOperation() and the operation
// ends with the silent abort. Failures of the C++ operations reach the caller; failures of
// the model entry points (setData, insertRows, removeRows) are reported through the error
// signals and ShowMessage, since no exception may leave them.
class TPDListDataset : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int StringWidth READ StringWidth WRITE SetStringWidth)
    Q_PROPERTY(QString pdClassName READ pdClassName WRITE SetPdClassName)
    Q_PROPERTY(QString BplName READ BplName WRITE SetBplName)
    Q_PROPERTY(bool Filtered READ Filtered WRITE SetFiltered)
public:
    enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields, dsFilter };
    Q_ENUM(TDataSetState)

    enum Role {
        // The field name of a column (header), the role the grid layer reads.
        FieldNameRole = Qt::UserRole + 0x4701,
        // The TPDField::Type of a column (header).
        FieldTypeRole = Qt::UserRole + 0x4801,
        // Whether a column is read-only (header and cells).
        ReadOnlyRole,
        // The row's object as a QObject pointer (cells).
        ObjectRole,
    };

    explicit TPDListDataset(QObject *parent = nullptr);
    ~TPDListDataset() override;

    // --- the list ------------------------------------------------------------------------
    // Binds another list; an open dataset is closed and reopened on it (left closed when
    // the new list is none).
    void SetPDList(TPDList *list);
    TPDList *PDList() const;

    int StringWidth() const;
    void SetStringWidth(int width);
    // Whether Post saves the current object (on by default). Off, a post only ends the edit
    // state: an edit dialog posts its working copy, which its opener saves.
    bool SaveOnPost() const;
    void SetSaveOnPost(bool on);
    QString pdClassName() const;
    void SetPdClassName(const QString &name);
    QString BplName() const;
    void SetBplName(const QString &name);

    // --- fields --------------------------------------------------------------------------
    // Declared fields replace the default fields (one per published property); they take
    // effect at the next Open.
    void AddField(const TPDField &field);
    // Declares a field for each property path of the item class ("ProcessOut.OrgKod") with the
    // basic type of its property, a text for any other; a path through a reference, or to a
    // property without a setter, is read-only. A path that names no property fails.
    void AddPathFields(const QMetaObject *cls, const QStringList &paths);
    // On an open dataset: keeps its fields (the default ones when it declares none) and adds the
    // path fields it lacks as AddPathFields does, then reopens. The paths in editable are written
    // back through their path (not read-only, tag 1).
    void ExtendDefaultFields(const QMetaObject *cls, const QStringList &paths, const QStringList &editable = {});
    void ClearFields();
    QList<TPDField> DeclaredFields() const;
    // The fields of the open dataset (declared, or the default ones), with Size and ReadOnly
    // as settled on opening.
    int FieldCount() const;
    TPDField Field(int index) const;
    // The position of a field by name (letters compared without regard to case); -1 when none.
    int FieldIndex(const QString &name) const;
    QStringList FieldNames() const;

    // --- opening -------------------------------------------------------------------------
    // Fails with "No PDLIST has been assigned to dataset" without a list, and with "Типы
    // данных отличаются у Field <f> и Property <class>.<f>" for a declared field whose type
    // disagrees with its property. The cursor goes to the first record.
    void Open();
    void Close();
    bool CursorOpen() const;
    bool Active() const { return CursorOpen(); }
    TDataSetState State() const;
    // A field was written since the record entered the edit or insert state.
    bool IsModified() const;

    // --- cursor --------------------------------------------------------------------------
    TPDObject *GetCurrentObject() const;
    int CurrentRow() const;
    // Moves the cursor (posting or cancelling pending edits first); false when the row is
    // outside the records.
    bool SetCurrentRow(int row);
    void First();
    void Last();
    bool Next();
    bool Prior();
    int MoveBy(int distance);
    bool Bof() const;
    bool Eof() const;
    bool IsEmpty() const;
    int RecordCount() const;
    // Position + 1; 1 while the cursor stands before the first record; 0 without records.
    int RecNo() const;
    void SetRecNo(int recNo);
    // Bookmarks are list positions; -1 is none and compares equal to anything.
    int GetBookmark() const;
    bool GotoBookmark(int bookmark);
    static int CompareBookmarks(int first, int second);
    // Key fields "ID" (any case): the item with that id; otherwise the list's locate by
    // property paths (";"-separated) and values. Searches from the first record; the options
    // are ignored. Fires the scroll events in any case.
    bool Locate(const QString &keyFields, const QVariant &keyValues, int options = 0);

    // --- records -------------------------------------------------------------------------
    // Adds a new item at the end of the list and makes it current (insert state).
    void Insert();
    void Append();
    // Edit state on the current record (insert on an empty list).
    void Edit();
    // Saves the current object.
    void Post();
    // Insert state: removes the new record (deleting it when it was stored). Edit state:
    // re-reads the object by its id.
    void Cancel();
    // Deletes the current object in the database and frees it.
    void Delete();
    // Posts modified edits, cancels unmodified ones.
    void CheckBrowseMode();
    // Adds a copy of an object as a new record, saves it and makes it current.
    void AppendObject(TPDObject *object);
    // Loads the current object again from the database.
    void ReloadCurrent();
    // Close, open and edit.
    void ReopenForEdit();
    // Writes every writable field's value back, so that each value passes the setters again.
    void RewriteFields();
    // Re-reads the list after it was changed from outside the dataset (and filters it again).
    void Refresh();

    // --- record filter -------------------------------------------------------------------
    bool Filtered() const;
    // Switches the record filter on (the handlers are asked about every item) or off (every
    // item is a record again). The current item stays current while it is shown.
    void SetFiltered(bool on);
    // Asks the handlers again, after their condition changed or a handler was connected or
    // disconnected; a filter without handlers shows every item.
    void Refilter();
    // Tells the views that a row's values changed from outside the dataset.
    void RowChanged(int row);

    // --- values --------------------------------------------------------------------------
    // The value of a field of the current record (of the record being calculated while
    // calculated fields are computed, of the item being filtered in a filter-record handler);
    // empty when the field is unknown.
    QVariant FieldValue(const QString &fieldName) const;
    QVariant FieldValue(int field) const;
    // The value of a field of any record.
    QVariant Value(int row, int field) const;
    // Writes a field of the current record; needs the edit or insert state.
    void SetFieldValue(const QString &fieldName, const QVariant &value);
    void SetFieldValue(int field, const QVariant &value);
    // Sets a calculated field of the record being calculated (inside calcFields).
    void SetCalcValue(const QString &fieldName, const QVariant &value);

    // Called from a before-event slot: the operation ends with the silent abort.
    void AbortOperation();

    // --- QAbstractItemModel --------------------------------------------------------------
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // One row at the end: Append. Other positions are refused.
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

Q_SIGNALS:
    void beforeOpen();
    void afterOpen();
    void beforeClose();
    void afterClose();
    void beforeInsert();
    void afterInsert();
    void beforeEdit();
    void afterEdit();
    void beforePost();
    void afterPost();
    void beforeCancel();
    void afterCancel();
    void beforeDelete();
    void afterDelete();
    void beforeScroll();
    void afterScroll();
    // A new record was inserted: the place for default values (SetFieldValue).
    void newRecord();
    // Compute the calculated fields of the object with SetCalcValue.
    void calcFields(TPDObject *object);
    // The record filter asks whether the object is a record: a handler that clears *accept
    // hides it. Handlers connect directly; an exception leaves the records as they were.
    void filterRecord(TPDObject *object, bool *accept);
    void postError(const QString &message);
    void editError(const QString &message);
    void deleteError(const QString &message);
    void stateChanged(TPDListDataset::TDataSetState state);
    void currentRowChanged(int row, int previousRow);
    void fieldChanged(const QString &fieldName);
    // The records were re-read (open, refresh, an appended object).
    void dataSetChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Closes and opens a dataset again.
void ReopenDataSet(TPDListDataset *dataset);
