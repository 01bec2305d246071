// The system's own edit controls: the shared routines of every brx edit (read-only look, the
// enter and exit steps), the caption label of the labelled editors and the plain brx edits.
#pragma once

#include <forms/grid/grid_editors.h>

#include <functional>

#include <QCheckBox>
#include <QColor>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>

class TPDListDataset;

// The background of an edit: the tooltip colour (the system's info background) when it is
// read-only, the window (base) colour otherwise.
QColor ReadOnlyColor(bool readOnly);

// The enter step: while the dataset is being edited and `isEnglish` is set, the active layout
// is saved and US English activated.
void SwitchToEnglishLayout(TPDListDataset *dataSource, bool isEnglish);

// The exit step: while the dataset is being edited, the key field is written back to itself,
// then the refresh field ("1": the dataset is reopened in edit state instead), then, with
// `restoreLayout`, the saved layout is activated again. A browsing or missing dataset is left
// alone.
void RefreshSelectFields(QObject *sender, TPDListDataset *dataSource, const QString &refreshField,
                         const QString &keyField, bool restoreLayout);

// How an edit looks read-only: the colour (not on check edits), the buttons hidden, and out of
// the Tab order (the focus policy); `honourFreeze` with `tabStopFreeze` leaves the tab stop as
// it is when the edit becomes editable.
struct TReadOnlyLook
{
    bool colour = true;
    bool honourFreeze = false;
    bool tabStopFreeze = false;
    QList<QWidget *> buttons;
};
void ApplyReadOnlyLook(QWidget *control, bool readOnly, const TReadOnlyLook &look);
// Gives an edit the form's edit style sheet. A style sheet hides the palette, so a control
// in the read-only look carries its colour in the sheet as well.
void SetEditStyleSheet(QWidget *control, const QString &sheet);
// Whether a control takes part in the Tab order.
bool HasTabStop(const QWidget *control);
// The background colour an edit is painted with.
QColor ContentColor(const QWidget *control);
// Typed letters appear in upper case at once; a bound edit writes the upper-cased text.
void UpperCaseWhileTyping(QLineEdit *edit);

// The caption label of the labelled editors.
class TBoundLabel2 : public QLabel
{
    Q_OBJECT
public:
    explicit TBoundLabel2(QWidget *parent = nullptr);
};

// The plain (not data-aware) brx edits: nothing beyond their bases, so that forms recognise the
// system's own editors by class.
class TbrxEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TbrxEdit(QWidget *parent = nullptr);
};

class TbrxMaskEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TbrxMaskEdit(QWidget *parent = nullptr);
};

class TbrxMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TbrxMemo(QWidget *parent = nullptr);
};

class TbrxDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit TbrxDateEdit(QWidget *parent = nullptr);
};

class TbrxCheckEdit : public QCheckBox
{
    Q_OBJECT
public:
    explicit TbrxCheckEdit(QWidget *parent = nullptr);
};

class TbrxButtonEdit : public GridButtonEdit
{
    Q_OBJECT
public:
    explicit TbrxButtonEdit(QWidget *parent = nullptr);

    // Delete on the edit's text runs `clear` (guarded) instead of editing the text.
    void ClearOnDeleteKey(std::function<void()> clear);
};

class TbrxTimeEdit : public QTimeEdit
{
    Q_OBJECT
public:
    explicit TbrxTimeEdit(QWidget *parent = nullptr);
};

class TbrxCurrencyEdit : public GridNumberEdit
{
    Q_OBJECT
public:
    explicit TbrxCurrencyEdit(QWidget *parent = nullptr);
};
