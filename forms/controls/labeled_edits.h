// The labelled editors: each first-generation brx edit with a caption label that moves, shows,
// hides and enables together with it.
#pragma once

#include "brx_db_controls.h"

#include <QPointer>

// The caption label of one edit: made with the edit, placed beside it whenever the edit moves
// or is resized, and following its parent, visibility, enabled state and direction.
class TEditLabelLink : public QObject
{
    Q_OBJECT
public:
    // The first two align the label with the edit's left edge; the other two centre it on the
    // edit's height.
    enum TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };
    Q_ENUM(TLabelPosition)

    explicit TEditLabelLink(QWidget *edit);
    // Deletes the label if it still exists. When the parent destroyed it first, the QPointer is
    // null and the delete does nothing.
    ~TEditLabelLink() override;

    // None once the label was destroyed by others.
    TBoundLabel2 *Label() const { return m_label; }
    TLabelPosition Position() const { return m_position; }
    // Ignored once the label is gone, so Position() then keeps its last value.
    void SetPosition(TLabelPosition position);
    int Spacing() const { return m_spacing; }
    // Sets the gap in pixels between the facing edges of label and edit and places the label
    // again. The number is taken as given: a negative one moves the label over the edit. Unlike
    // the position, it is stored even when the label is gone.
    void SetSpacing(int spacing);
    // Places the label by the position table.
    void Place();

protected:
    // Mirrors changes of the edit onto the label and returns false throughout, so the edit still
    // receives its events.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The edit is the link's QObject parent and deletes it, so the destructor must not rely on
    // this pointer: the edit is already being torn down by then.
    QWidget *m_edit;
    // Owned by the edit's parent as a sibling of the edit, hence a guarded pointer that clears
    // itself when that parent deletes the label.
    QPointer<TBoundLabel2> m_label;
    TLabelPosition m_position = lpAbove;
    int m_spacing = 3;
    // The edit's name before a rename. Comparing the caption with it, ignoring case, shows whether
    // the caption still is the default one.
    QString m_name;
    // The caption the label was last sized to.
    QString m_sizedText;
};

// Declares the constructor and forwards the label calls to the link. It opens a public section and
// ends in a private one, so members written after it are private unless a new access section is
// started. The m_label declared here is the link, not the label, and EditLabel() returns null once
// the label was destroyed.
#define BRX_LABELED_MEMBERS(Class)                                                                  \
public:                                                                                             \
    explicit Class(QWidget *parent = nullptr);                                                      \
    TBoundLabel2 *EditLabel() const { return m_label->Label(); }                                    \
    TEditLabelLink::TLabelPosition LabelPosition() const { return m_label->Position(); }            \
    void SetLabelPosition(TEditLabelLink::TLabelPosition position) { m_label->SetPosition(position); } \
    int LabelSpacing() const { return m_label->Spacing(); }                                         \
    void SetLabelSpacing(int spacing) { m_label->SetSpacing(spacing); }                             \
                                                                                                    \
private:                                                                                            \
    TEditLabelLink *m_label;

// This class and the seven below differ only in their base. A further labelled editor needs the
// properties and the members macro here, and a matching BRX_LABELED_DEFINE line in the source file
// for its constructor. EditLabel has no WRITE, so the label can be changed through it but not
// replaced.
class TbrxDBEditLabeled : public TbrxDBEdit
{
    Q_OBJECT
    Q_PROPERTY(TBoundLabel2 *EditLabel READ EditLabel)
    Q_PROPERTY(TEditLabelLink::TLabelPosition LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
    BRX_LABELED_MEMBERS(TbrxDBEditLabeled)
};

class TbrxDBButtonEditLabeled : public TbrxDBButtonEdit
{
    Q_OBJECT
    Q_PROPERTY(TBoundLabel2 *EditLabel READ EditLabel)
    Q_PROPERTY(TEditLabelLink::TLabelPosition LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
    BRX_LABELED_MEMBERS(TbrxDBButtonEditLabeled)
};

class TbrxDBCurrencyEditLabeled : public TbrxDBCurrencyEdit
{
    Q_OBJECT
    Q_PROPERTY(TBoundLabel2 *EditLabel READ EditLabel)
    Q_PROPERTY(TEditLabelLink::TLabelPosition LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
    BRX_LABELED_MEMBERS(TbrxDBCurrencyEditLabeled)
};

class TbrxDBMaskEditLabeled : public TbrxDBMaskEdit
{
    Q_OBJECT
    Q_PROPERTY(TBoundLabel2 *EditLabel READ EditLabel)
    Q_PROPERTY(TEditLabelLink::TLabelPosition LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
    BRX_LABELED_MEMBERS(TbrxDBMaskEditLabeled)
};

// On the left or right, the caption is centred on the memo's full height: beside a memo 100 pixels
// high, a 14 pixel label starts 43 pixels below its top.
class TbrxDBMemoLabeled : public TbrxDBMemo
{
    Q_OBJECT
    Q_PROPERTY(TBoundLabel2 *EditLabel READ EditLabel)
    Q_PROPERTY(TEditLabelLink::TLabelPosition LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
    BRX_LABELED_MEMBERS(TbrxDBMemoLabeled)
};

class TbrxDBPickEditLabeled : public TbrxDBPickEdit
{
    Q_OBJECT
    Q_PROPERTY(TBoundLabel2 *EditLabel READ EditLabel)
    Q_PROPERTY(TEditLabelLink::TLabelPosition LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
    BRX_LABELED_MEMBERS(TbrxDBPickEditLabeled)
};

class TbrxDBTimeEditLabeled : public TbrxDBTimeEdit
{
    Q_OBJECT
    Q_PROPERTY(TBoundLabel2 *EditLabel READ EditLabel)
    Q_PROPERTY(TEditLabelLink::TLabelPosition LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
    BRX_LABELED_MEMBERS(TbrxDBTimeEditLabeled)
};

class TbrxDBDateEditLabeled : public TbrxDBDateEdit
{
    Q_OBJECT
    Q_PROPERTY(TBoundLabel2 *EditLabel READ EditLabel)
    Q_PROPERTY(TEditLabelLink::TLabelPosition LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
    BRX_LABELED_MEMBERS(TbrxDBDateEditLabeled)
};
