// The lookup edits of the second generation: a drop-down lookup list bound to a key field, and
// the reference-book lookup with its edit and add buttons.
#pragma once

#include "brx_db_controls.h"

#include <forms/grid/lookup_editor.h>

#include <functional>

class QStandardItemModel;

// A lookup list over a model (the list source): the bound field holds the key of the chosen row.
class TbrxcxDBLookupComboBox : public GridLookupListEdit
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString SelectFieldRefresh READ SelectFieldRefresh WRITE SetSelectFieldRefresh)
    Q_PROPERTY(bool TabStopFreeze READ TabStopFreeze WRITE SetTabStopFreeze)
    Q_PROPERTY(bool IsEnglish READ IsEnglish WRITE SetIsEnglish)
    BRX_DB_SUPPORT_MEMBERS
    explicit TbrxcxDBLookupComboBox(QWidget *parent = nullptr);
    // The list shown: the model, its key column and the columns listed (the first is shown).
    void SetListSource(QAbstractItemModel *model, int keyColumn, const QList<int> &listColumns);

protected:
    TbrxcxDBLookupComboBox(QWidget *parent, const TbrxDBSupport::Traits &traits);
};

class TbrxDBLookupEdit;

// The program-wide hooks of the lookup edit, filled at start-up by the forms' registration.
struct TLookupEditHooks
{
    // After the edit was set up: its placeholder list with the current value.
    std::function<void(TbrxDBLookupEdit *edit)> Prepare;
    // When the drop-down opens on the placeholder: the book's list.
    std::function<void(TbrxDBLookupEdit *edit)> LoadList;
    // Button 1 ("Редактировать") or 2 ("Добавить").
    std::function<void(TbrxDBLookupEdit *edit, int button)> ButtonClick;
};
TLookupEditHooks &LookupEditHooks();

// A drop-down over a reference book with the buttons "Редактировать" and "Добавить". It shows
// the current value's text from DataFieldName before any query; the book is read the first
// time the drop-down opens.
class TbrxDBLookupEdit : public TbrxcxDBLookupComboBox
{
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString SelectPDClass MEMBER SelectPDClass)
    Q_PROPERTY(QString SelectFieldList MEMBER SelectFieldList)
    Q_PROPERTY(QString SelectNameList MEMBER SelectNameList)
    Q_PROPERTY(QString SelectWithList MEMBER SelectWithList)
    Q_PROPERTY(QString SelectFieldRefresh READ SelectFieldRefresh WRITE SetSelectFieldRefresh)
    Q_PROPERTY(QString SelectFilter MEMBER SelectFilter)
    Q_PROPERTY(QString SelectDlgFormName MEMBER SelectDlgFormName)
    Q_PROPERTY(bool TabStopFreeze READ TabStopFreeze WRITE SetTabStopFreeze)
    Q_PROPERTY(TPDListDataset *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataFieldID READ DataField WRITE SetDataField)
    Q_PROPERTY(QString DataFieldName MEMBER DataFieldName)
public:
    explicit TbrxDBLookupEdit(QWidget *parent = nullptr);

    QString SelectPDClass;
    QString SelectFieldList;
    QString SelectNameList;
    QString SelectWithList;
    QString SelectFilter;
    QString SelectDlgFormName;
    QString DataFieldName;
    // Handed to the dialog when a record is added.
    QVariant ExtraValue;

    // The set-up step once the edit's properties and data source are given (the dialog calls it
    // when it loads): the load hook, then the list.
    void Loaded();
    // The list dataset: the placeholder row, later the book's rows ("ID" first, then the
    // columns of SelectFieldList).
    QStandardItemModel *ListModel() const { return m_model; }
    bool IsPlaceholder() const { return m_placeholder; }
    void SetPlaceholder(bool on) { m_placeholder = on; }
    // Shows the list model's columns with the captions of SelectNameList and the widths of
    // SelectWithList (the drop-down as wide as their sum plus 10).
    void ApplyListLayout();
    // The list fields, captions and widths as given.
    QStringList ListFields() const;

protected:
    void aboutToShowPopup() override;

private:
    QStandardItemModel *m_model;
    bool m_placeholder = true;
};
