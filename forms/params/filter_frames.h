// The filter frames of the list forms: the parameters of a list filled by the user, turned into
// the where text by the list's filter script; and the reference-book choice frame.
//
// One implementation serves both list families: a frame is a QFrame that the list form holds
// through TListFilterFrame; the styles differ only in their editor (column strip, positioned
// controls) and the second family's twins are further names over these classes.
#pragma once

#include <forms/lists/form_base_db_grid.h>
#include "param_objects.h"

#include <core/base/fw_types.h>

#include <QFrame>
#include <QGroupBox>

#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
class TParamStrip;
class TPDList;
class TPDObject;
class TpdReportInfoLineList;
struct TParamHandlers;

class TFrameFilter : public QFrame, public TListFilterFrame
{
    Q_OBJECT
public:
    explicit TFrameFilter(QWidget *parent = nullptr);
    ~TFrameFilter() override;

    TFormBaseDBGrid *Owner() const;
    void SetOwner(TFormBaseDBGrid *owner);

    // The frame's operations in slot order.
    // Saves the values file (when the style saves) and frees the parameters and their state.
    virtual void SaveAndFree();
    // Makes the parameter set's state; the styles build their editor and load the values.
    virtual void Init();
    // The where text: the filter script run over the parameters' variables, its Result.
    virtual void GetWhere(QString &text);
    // The frame has become visible.
    virtual void Shown();
    // The readable summary of the filled parameters; empty in the base.
    virtual void GetDescription(QString &text);

    // The list form's view. The frame initialises itself on first need, once the form has
    // given it its files.
    QString GetWhereStr() const override;
    QString GetDescription() const override;
    void SaveValues() override;
    // The list's search command: shows the frame (and tells it so) or hides it.
    void SetVisible(bool on) override;
    // Keeps the list's view of the frame's visibility whichever way it is shown or hidden.
    void setVisible(bool visible) override;

    bool IsInitialised() const;
    // The definitions, read from FilterFile in the main session on first use.
    TpdReportInfoLineList *ParamList();
    // The parameter set's state (none before Init or after SaveAndFree).
    TParamSet *ParamSet() const;
    // The style's editor (none in the base).
    virtual TParamEditor *Editor();

    // A missing required value stops OK (the vertical-grid style's rule; off by default).
    void SetCheckRequiredOnOK(bool on);

    QPushButton *OkButton() const;
    QPushButton *CloseButton() const;
    QPushButton *ClearButton() const;

    // The commands.
    void btOKClick();
    void btCloseClick();
    virtual void btClearClick();

    // Picks a file for parameter param (the open-file dialog); tests replace it.
    using TFilePicker = std::function<QString(QWidget *parent)>;
    static TFilePicker &FilePicker();

protected:
    // The editors' handlers: a change marks the frame modified; the choices call the virtual
    // choosers below.
    TParamHandlers Handlers();
    virtual void ChooseRecord(int param);
    virtual void ChooseRecords(int param, int button);
    virtual void PickFile(int param);
    // The values file, when this style keeps one.
    void SaveParamFile();
    void LoadParamFile();
    // Frees the definitions and the parameter set's state.
    void FreeState();

private:
    void EnsureInit();
    struct Private;
    std::unique_ptr<Private> d;
};

// The column-strip style: one caption cell and one value cell per parameter, 20 px a line above
// the 30 px panel holding OK and close.
class TFrameFilterGrid : public TFrameFilter
{
    Q_OBJECT
public:
    explicit TFrameFilterGrid(QWidget *parent = nullptr);
    ~TFrameFilterGrid() override;
    void SaveAndFree() override;
    void Init() override;
    TParamEditor *Editor() override;
    TParamStrip *ListOpt() const;

private:
    void showTooltip(int line);
    TParamStrip *m_strip;
    QLabel *m_tooltip;
    std::unique_ptr<TParamEditor> m_editor;
};

// The positioned-controls style: a label and a control per parameter at the definition's
// coordinates, the clear command shown.
class TFrameFilterControl : public TFrameFilter
{
    Q_OBJECT
public:
    explicit TFrameFilterControl(QWidget *parent = nullptr);
    ~TFrameFilterControl() override;
    void SaveAndFree() override;
    void Init() override;
    void Shown() override;
    void GetDescription(QString &text) override;
    using TFrameFilter::GetDescription;
    TParamEditor *Editor() override;
    void btClearClick() override;
    const QList<QWidget *> &Controls() const { return m_controls; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeButtons();
    QList<QWidget *> m_controls;
    std::unique_ptr<TParamEditor> m_editor;
};

// Installs the list forms' frame maker: ".filter_control" gives the positioned-controls frame,
// ".filter" the column strip; the frame is placed above the grid, hidden, and shown at once to
// an administrator.
void RegisterFilterFrames();

// A frame listing records chosen from one reference book (report and filter forms of the
// modules): Insert adds records through the book's chooser, Delete removes the selected ones.
class TFrameBaseFilter : public QGroupBox
{
    Q_OBJECT
public:
    explicit TFrameBaseFilter(QWidget *parent = nullptr);
    ~TFrameBaseFilter() override;

    // The operations in slot order; the list class, record class, node number and ID column
    // have no base answer.
    virtual TPDClass ListClass() const = 0;
    virtual TPDClass RecordClass() const = 0;
    virtual int NodeNum() const = 0;
    virtual int ListType() const { return 0; }
    virtual QString IdColumn() const = 0;
    virtual QString DisplayText(TPDObject *record) const;

    // The chosen records (made on first use in the main session).
    TPDList *List();
    // "(3,9)" for the records 3 and 9; empty when none is chosen.
    QString IDListText();
    // The owner's further condition of the chooser.
    QString ExtraCondition;
    bool Modified = false;
    QTreeWidget *Tree() const;

    void pmInsertClick();
    void pmDelClick();
    // Adds the record of the id to the list and the tree (a frame of more columns fills its own).
    virtual void AddRecord(TObjectID id);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
