// The data-aware brx edits of both editor generations: each shows and writes one field of a
// dataset view, with the read-only look, the enter and exit steps, the English layout switch,
// and on the reference-book edits the choice of a record by id.
#pragma once

#include "brx_controls.h"
#include "button_edit_keys.h"

#include <core/model/pd_list_dataset.h>

#include <QComboBox>
#include <QPointer>

#include <functional>

class TDBFieldBinding;
class TPDListDataset;
class TSDQuery;

// What every data-aware brx edit shares, kept by the edit as its child: the binding, the
// published switches and the enter and exit steps, run from the focus events of the edit.
class TbrxDBSupport : public QObject
{
    Q_OBJECT
public:
    // The key field the exit step writes back to itself.
    enum class ExitKey { None, SelectFieldID, BoundField };
    // The class's row of the behaviour table.
    struct Traits
    {
        bool colour = true;         // read-only colour (not on check edits)
        bool honourFreeze = false;  // TabStopFreeze is published and honoured
        bool enterStep = false;     // the enter step runs
        bool restoreOnExit = false; // the exit step restores the layout when IsEnglish is on
        ExitKey exitKey = ExitKey::None;
        bool immediatePost = false; // every change is written at once
    };

    TbrxDBSupport(QWidget *control, const Traits &traits);

    // The support of a control, or of the control one of its inner widgets belongs to.
    static TbrxDBSupport *Of(const QObject *widget);

    QWidget *Control() const { return m_control; }
    TDBFieldBinding *Binding() const { return m_binding; }
    TPDListDataset *DataSource() const;
    const Traits &GetTraits() const { return m_traits; }
    Traits &EditTraits() { return m_traits; }

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    QString SelectFieldRefresh;
    QString SelectFieldID;
    bool TabStopFreeze = false;
    bool IsEnglish() const { return m_english; }
    void SetIsEnglish(bool on);

    // Hooks of the edit: its base read-only state, its buttons, how it shows a value and the
    // value it holds.
    std::function<void(bool)> setBaseReadOnly;
    std::function<QList<QWidget *>()> buttons;
    std::function<void(const QVariant &)> show;
    std::function<QVariant()> read;
    // Refuses a value the edit holds (with its message): the field keeps its value.
    std::function<bool()> validate;
    // Handlers a form sets: each replaces the built-in step of its event.
    std::function<void(QWidget *)> OnEnter;
    std::function<void(QWidget *)> OnExit;

    // The user changed the value: written at once with immediate post.
    void Changed();
    // Writes the edit's value into the field when it differs (the post of a leaving edit).
    void Commit();
    // The built-in steps.
    void EnterStep();
    void ExitStep();
    // Shows the field's current value.
    void ShowValue();
    // An inner widget whose focus events are the edit's (the text of a composite edit).
    void WatchFocusOf(QWidget *inner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_control;
    TDBFieldBinding *m_binding;
    Traits m_traits;
    bool m_readOnly = false;
    bool m_english = false;
    bool m_showing = false;
    bool m_dirty = false;
};

// Members every data-aware brx edit declares; the Q_PROPERTY lines stay in each class.
#define BRX_DB_SUPPORT_MEMBERS                                                                     \
public:                                                                                          \
    TbrxDBSupport *DBSupport() const { return m_db; }                                             \
    TPDListDataset *DataSource() const { return m_db->DataSource(); }                             \
    void SetDataSource(TPDListDataset *dataset);                                                 \
    QString DataField() const;                                                                   \
    void SetDataField(const QString &field);                                                     \
    bool ReadOnly() const { return m_db->ReadOnly(); }                                            \
    void SetReadOnly(bool readOnly) { m_db->SetReadOnly(readOnly); }                              \
    QString SelectFieldRefresh() const { return m_db->SelectFieldRefresh; }                       \
    void SetSelectFieldRefresh(const QString &name) { m_db->SelectFieldRefresh = name; }          \
    bool TabStopFreeze() const { return m_db->TabStopFreeze; }                                    \
    void SetTabStopFreeze(bool on) { m_db->TabStopFreeze = on; }                                  \
    bool IsEnglish() const { return m_db->IsEnglish(); }                                          \
    void SetIsEnglish(bool on) { m_db->SetIsEnglish(on); }                                        \
                                                                                                 \
protected:                                                                                       \
    TbrxDBSupport *m_db = nullptr;                                                               \
                                                                                                 \
public:

// Defines the members of BRX_DB_SUPPORT_MEMBERS that go in the source file.
#define BRX_DB_SUPPORT_DEFINE(Class)                                                             \
    void Class::SetDataSource(TPDListDataset *dataset) { m_db->Binding()->SetDataSet(dataset); } \
    QString Class::DataField() const { return m_db->Binding()->FieldName(); }                    \
    void Class::SetDataField(const QString &field) { m_db->Binding()->SetFieldName(field); }

class TbrxDBEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString SelectFieldRefresh READ SelectFieldRefresh WRITE SetSelectFieldRefresh)
    Q_PROPERTY(bool TabStopFreeze READ TabStopFreeze WRITE SetTabStopFreeze)
    Q_PROPERTY(bool IsEnglish READ IsEnglish WRITE SetIsEnglish)
    BRX_DB_SUPPORT_MEMBERS
    explicit TbrxDBEdit(QWidget *parent = nullptr);

protected:
    TbrxDBEdit(QWidget *parent, bool immediatePost);
};

// A number edit with a display format (",0.00") shown while it has no focus.
class TbrxDBCurrencyEdit : public GridNumberEdit
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString SelectFieldRefresh READ SelectFieldRefresh WRITE SetSelectFieldRefresh)
    Q_PROPERTY(bool IsEnglish READ IsEnglish WRITE SetIsEnglish)
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
    Q_PROPERTY(int DecimalPlaces READ DecimalPlaces WRITE SetDecimalPlaces)
    BRX_DB_SUPPORT_MEMBERS
    explicit TbrxDBCurrencyEdit(QWidget *parent = nullptr);
    QString DisplayFormat() const { return m_format; }
    void SetDisplayFormat(const QString &format);
    int DecimalPlaces() const { return m_decimals; }
    void SetDecimalPlaces(int places);

private:
    void showNumber(const QVariant &value);
    QString m_format;
    int m_decimals = 2;
    QVariant m_value;
};

class TbrxDBMemo : public QPlainTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString SelectFieldRefresh READ SelectFieldRefresh WRITE SetSelectFieldRefresh)
    Q_PROPERTY(bool IsEnglish READ IsEnglish WRITE SetIsEnglish)
    BRX_DB_SUPPORT_MEMBERS
    explicit TbrxDBMemo(QWidget *parent = nullptr);
};

// Text typed through an edit mask ("!9999999999;1;_").
class TbrxDBMaskEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString SelectFieldRefresh READ SelectFieldRefresh WRITE SetSelectFieldRefresh)
    Q_PROPERTY(bool TabStopFreeze READ TabStopFreeze WRITE SetTabStopFreeze)
    Q_PROPERTY(bool IsEnglish READ IsEnglish WRITE SetIsEnglish)
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
    BRX_DB_SUPPORT_MEMBERS
    explicit TbrxDBMaskEdit(QWidget *parent = nullptr);
    QString EditMask() const { return m_mask; }
    void SetEditMask(const QString &mask);

private:
    QString m_mask;
};

// A text with a pick list the form fills (Items).
class TbrxDBPickEdit : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString SelectFieldRefresh READ SelectFieldRefresh WRITE SetSelectFieldRefresh)
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    BRX_DB_SUPPORT_MEMBERS
    explicit TbrxDBPickEdit(QWidget *parent = nullptr);
    QStringList Items() const;
    void SetItems(const QStringList &items);
    void showPopup() override;
};

class TbrxDBCheckEdit : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString SelectFieldRefresh READ SelectFieldRefresh WRITE SetSelectFieldRefresh)
    BRX_DB_SUPPORT_MEMBERS
    explicit TbrxDBCheckEdit(QWidget *parent = nullptr);
};

// Hours and minutes.
class TbrxDBTimeEdit : public QTimeEdit
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString SelectFieldRefresh READ SelectFieldRefresh WRITE SetSelectFieldRefresh)
    BRX_DB_SUPPORT_MEMBERS
    explicit TbrxDBTimeEdit(QWidget *parent = nullptr);

protected:
    TbrxDBTimeEdit(QWidget *parent, bool immediatePost);
};

// A date typed through the mask "99.99.9999": a cleared date is 0, a text that is no date is
// refused with "Неверный формат даты!".
class TbrxDBDateEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString SelectFieldRefresh READ SelectFieldRefresh WRITE SetSelectFieldRefresh)
    BRX_DB_SUPPORT_MEMBERS
    explicit TbrxDBDateEdit(QWidget *parent = nullptr);
    // The date typed: 0 when cleared, invalid when the text is no date.
    QVariant Date() const;
    void SetDate(const QDate &date);

protected:
    TbrxDBDateEdit(QWidget *parent, bool immediatePost);
};

// The reference-book pick list: names shown, the id of the chosen name written into
// SelectFieldID of the dataset the list was filled for.
class TbrxDBNsiEdit : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString SelectFieldRefresh READ SelectFieldRefresh WRITE SetSelectFieldRefresh)
    Q_PROPERTY(QString SelectFieldID READ SelectFieldID WRITE SetSelectFieldID)
    Q_PROPERTY(QString SelectFieldName MEMBER SelectFieldName)
    Q_PROPERTY(QString SelectPDClass MEMBER SelectPDClass)
    Q_PROPERTY(QString SelectFilter MEMBER SelectFilter)
    Q_PROPERTY(QString SelectFilterOrder MEMBER SelectFilterOrder)
    Q_PROPERTY(bool TabStopFreeze READ TabStopFreeze WRITE SetTabStopFreeze)
    Q_PROPERTY(bool IsEnglish READ IsEnglish WRITE SetIsEnglish)
    BRX_DB_SUPPORT_MEMBERS
    explicit TbrxDBNsiEdit(QWidget *parent = nullptr);
    QString SelectFieldID() const { return m_db->SelectFieldID; }
    void SetSelectFieldID(const QString &name);
    QString SelectFieldName;
    QString SelectPDClass;
    QString SelectFilter;
    QString SelectFilterOrder;

    // Fills the names and ids from the rows of a query with the columns "ID" and "Name" (rows
    // without a name are skipped) and binds the edit to the dataset.
    void LoadItems(TSDQuery *query, TPDListDataset *dataSource);
    void ClearItems();
    QStringList IDList() const { return m_ids; }
    void showPopup() override;

protected:
    TbrxDBNsiEdit(QWidget *parent, bool restoreOnDelete);
    void keyPressEvent(QKeyEvent *event) override;

private:
    void selectCurrent();
    void chosen(int index);
    QStringList m_ids;
    bool m_restoreOnDelete = false;
    bool m_selecting = false;
};

// The chooser slot of the button edits: (dataset, tree number, id field, read-only flag,
// title, list-value field, list type, refresh field).
using TSelectIntoFieldProc = std::function<void(TPDListDataset *dataset, int treeNum, const QString &idField,
    bool readOnly, const QString &title, const QString &listValueField, int listNum, const QString &refreshField)>;
// The slot of TbrxDBButtonEdit; empty until the choosers are registered.
TSelectIntoFieldProc &DBButtonEditChooser();
// The slot of TbrxcxDBButtonEdit.
TSelectIntoFieldProc &CxDBButtonEditChooser();

// A text with a chooser button (Alt+Down presses it) that opens a reference book by number.
class TbrxDBButtonEdit : public GridButtonEdit, public IButtonEditKeys
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString SelectFieldID READ SelectFieldID WRITE SetSelectFieldID)
    Q_PROPERTY(QString SelectFieldRefresh READ SelectFieldRefresh WRITE SetSelectFieldRefresh)
    Q_PROPERTY(int SelectTreeNum MEMBER SelectTreeNum)
    Q_PROPERTY(int SelectPDListNum MEMBER SelectPDListNum)
    Q_PROPERTY(QString SelectPDListValue MEMBER SelectPDListValue)
    Q_PROPERTY(QString SelectTitle MEMBER SelectTitle)
    Q_PROPERTY(bool SelectReadOnly MEMBER SelectReadOnly)
    Q_PROPERTY(bool TabStopFreeze READ TabStopFreeze WRITE SetTabStopFreeze)
    Q_PROPERTY(bool IsEnglish READ IsEnglish WRITE SetIsEnglish)
    BRX_DB_SUPPORT_MEMBERS
    explicit TbrxDBButtonEdit(QWidget *parent = nullptr);
    QString SelectFieldID() const { return m_db->SelectFieldID; }
    void SetSelectFieldID(const QString &name) { m_db->SelectFieldID = name; }
    int SelectTreeNum = 0;
    int SelectPDListNum = 0;
    QString SelectPDListValue;
    QString SelectTitle;
    bool SelectReadOnly = false;
    // A handler a form sets replaces the chooser call.
    std::function<void(TbrxDBButtonEdit *)> OnButtonClick;

    // IButtonEditKeys
    bool HasEditButtons() const override;
    QKeySequence ButtonShortCut() const override;
    void PressEditButton() override;
    void EditKeyDown(QKeyEvent *event) override;

protected:
    TbrxDBButtonEdit(QWidget *parent, TSelectIntoFieldProc &(*slot)());

private:
    TSelectIntoFieldProc &(*m_slot)();
};

// --- the second generation: the same edits with every change written at once --------------

class TbrxcxDBEdit : public TbrxDBEdit
{
    Q_OBJECT
public:
    explicit TbrxcxDBEdit(QWidget *parent = nullptr);
};

class TbrxcxDBMaskEdit : public TbrxDBMaskEdit
{
    Q_OBJECT
public:
    explicit TbrxcxDBMaskEdit(QWidget *parent = nullptr);
};

// As the first generation: the memo writes when it is left.
class TbrxcxDBMemo : public TbrxDBMemo
{
    Q_OBJECT
public:
    explicit TbrxcxDBMemo(QWidget *parent = nullptr);
};

class TbrxcxDBCheckEdit : public TbrxDBCheckEdit
{
    Q_OBJECT
public:
    explicit TbrxcxDBCheckEdit(QWidget *parent = nullptr);
};

class TbrxcxDBDateEdit : public TbrxDBDateEdit
{
    Q_OBJECT
public:
    explicit TbrxcxDBDateEdit(QWidget *parent = nullptr);
};

class TbrxcxDBTimeEdit : public TbrxDBTimeEdit
{
    Q_OBJECT
    Q_PROPERTY(TPDListDataset *DataSource READ DataSource WRITE SetDataSource)
public:
    explicit TbrxcxDBTimeEdit(QWidget *parent = nullptr);
};

class TbrxcxDBButtonEdit : public TbrxDBButtonEdit
{
    Q_OBJECT
public:
    explicit TbrxcxDBButtonEdit(QWidget *parent = nullptr);
};

// Delete also restores the layout when IsEnglish is on.
class TbrxcxDBNsiEdit : public TbrxDBNsiEdit
{
    Q_OBJECT
public:
    explicit TbrxcxDBNsiEdit(QWidget *parent = nullptr);
};

// The float-to-text form of an id in the id lists ("17", "1.5").
QString IdText(const QVariant &id);
