// What the blank report forms share: the selection lists of organisations, persons and blank
// types, the check of a report date, and id lists written into conditions as numbers only.
#pragma once

#include <core/base/fw_types.h>

#include <QGroupBox>

#include <functional>
#include <utility>
#include <memory>

class DataGrid;
class QBoxLayout;
class QButtonGroup;
class QTreeWidget;
class TPDList;
class TReportDateEdit;

// A group box with a tree list of records chosen from one reference book and a popup menu
// "Добавить" / "Удалить". The chooser of "Добавить" is the book's node (organisations 6001,
// persons 6003, blank types 6025), multi-select, its condition excluding the records listed.
// Entering the box paints it in the highlight colour with a white caption; leaving it gives the
// border colour and the window text back.
class TBsoSelectionList : public QGroupBox
{
    Q_OBJECT
public:
    enum Kind { Orgs, Mols, Types };
    TBsoSelectionList(Kind kind, const QString &caption, QWidget *parent = nullptr);
    ~TBsoSelectionList() override;

    Kind ListKind() const { return m_kind; }
    int NodeNum() const;
    // The chosen records, created with the box and freed with it.
    TPDList *List() const;
    QTreeWidget *Tree() const;
    QList<TObjectID> Ids() const;
    QStringList Names() const;
    // The chooser's condition: " org_id not in (3,9)", " id not in (…)" or " type_id not in (…)",
    // "(0)" for an empty list.
    QString ExcludeCondition() const;

    // "Добавить": the book's node must exist ("Не могу найти справочник … - <node>"); every
    // chosen record is appended. "Удалить": the selected rows go.
    void Add();
    void RemoveSelected();
    void AddRecord(TObjectID id);
    void Clear();
    bool Highlighted() const { return m_highlighted; }

    // Every change of the list.
    std::function<void()> OnChanged;
    // "Удалить" takes the focused row only instead of the selected ones.
    bool RemoveFocusedOnly = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHighlighted(bool on);
    void changed();
    Kind m_kind;
    QTreeWidget *m_tree = nullptr;
    std::unique_ptr<TPDList> m_list;
    bool m_highlighted = false;
};

// "column in (3,9)" with the ids written through the numbers-only rule; empty for no ids.
QString BsoIdsIn(const QString &column, const QList<TObjectID> &ids);

// The report date of an edit: a date of day 0 or later, else the message, the focus on the edit
// and false. A date other than the last one used is remembered and sets changed.
bool BsoCheckReportDate(TReportDateEdit *edit, const QString &message, TDateTime &last, bool &changed);

// A radio group box of the captions on the layout, named name, its buttons name0, name1, …; the
// first checked.
QButtonGroup *BsoAddRadioGroup(QWidget *page, QBoxLayout *layout, const QString &caption, const char *name,
                               const QStringList &items);
// Grid columns of (field, caption), in the band when one is given (band >= 0).
void BsoAddColumns(DataGrid *grid, int band, const QList<std::pair<const char *, const char *>> &columns);
// The column of the field shown or hidden; nothing for a field without a column.
void BsoShowColumn(DataGrid *grid, const char *field, bool visible);
// The grid grouped by the field's column alone.
void BsoGroupOnly(DataGrid *grid, const char *field);
