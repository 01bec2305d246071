// The document-flow administration windows of document states (1030) and of the flow setting
// (1009).
#pragma once

#include <forms/lists/form_base_cx_grid.h>
#include <forms/base/form_base_mdi.h>

#include <QIcon>
#include <QList>

#include <memory>

class QCheckBox;
class QPushButton;

// "Состояния": the states of documents, lines and reference-book records, edited in the grid.
// Opened with a list type it is a plain chooser: name and icon only, nothing can change.
class TFormFlowCondition : public TFormBaseCxGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "1030")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("PDClass", "TpdCondition")
    Q_CLASSINFO("PDListClass", "TpdConditionList")
public:
    // The list types and their list parameters.
    enum {
        ByTreeAutoAndKind = 1, // [tree number, IsAuto, object type index]
        ByTree = 2,            // tree number
        ForNsi = 3,            // [object type, IsAuto, IsTreeAdmin]: named query "CreateForNsi"
        ByTreeAll = 4          // tree number: named query "CreateByTreeNumAll"
    };

    Q_INVOKABLE explicit TFormFlowCondition(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // The pictures the "Иконка" column offers after its entry without picture (-1).
    static QList<QIcon> Images();

    void CreateListByType() override;
    // The list with the names of the state and object types as editable fields of their own.
    void LoadList() override;
    // A posted state without code takes its id as code and is saved again.
    void DoAfterPost() override;

protected:
    void FormShow() override;

private:
    int m_insertTreeNum = 0;
};

// "Настройка бизнес-процессов": whether finance is used in business processes. Only members of
// the administrators' group (-2) may change it.
class TFormFlowConstants : public TFormBaseFMdi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "1.0 ")
    Q_CLASSINFO("TreeNum", "1009")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
public:
    Q_INVOKABLE explicit TFormFlowConstants(QWidget *owner = nullptr, const QString &keySuffix = QString());

    QCheckBox *cbIsFinProcessIn() const { return m_check; }
    QPushButton *btSave() const { return m_save; }
    QPushButton *btExit() const { return m_exit; }
    bool Changed() const { return m_changed; }

    void cbIsFinProcessInClick();
    // Stores the setting; commits when it was changed.
    void btSaveClick();
    void btExitClick();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    QCheckBox *m_check = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_exit = nullptr;
    bool m_changed = false;
};

// Registers both windows in the form registry with their captions.
void RegisterFlowConditionForms();
