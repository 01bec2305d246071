// The question an import asks when an imported record matches an existing one by key and their
// values differ: keep the existing record, overwrite it, or store the imported one as new.
#pragma once

#include "form_base.h"

class QCheckBox;
class QPushButton;
class QStandardItemModel;
class TPDObject;
class TreeList;

// "Копирование объектов": the compared properties in a tree list (caption, the existing
// value "Куда", the imported value "Откуда", editable), the buttons "Да", "Нет", "Новый",
// "Отмена" and the check box "Для всех".
class TFormAskType : public TFormBase
{
    Q_OBJECT
public:
    // Modal results of the buttons besides mrOk ("Да") and mrCancel ("Нет").
    enum { mrIgnore = 5, mrYes = 6 };
    // Source columns of the comparison list.
    enum Column { colCaption, colTo, colFrom, colName, colReadOnly, colParent };

    Q_INVOKABLE explicit TFormAskType(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormAskType() override;

    // The records compared: the existing one and the imported one (not owned).
    void SetRecords(TPDObject *existing, TPDObject *imported);
    // Fills the comparison list again and decides "Новый"; answers whether a value differs.
    bool FillList();

    TreeList *lwObjects() const { return m_list; }
    QStandardItemModel *Rows() const { return m_rows; }
    QPushButton *btYes() const { return m_yes; }
    QPushButton *btNo() const { return m_no; }
    QPushButton *btNew() const { return m_new; }
    QPushButton *Button1() const { return m_cancel; }
    QCheckBox *chAll() const { return m_all; }

private:
    // The "Откуда" cell of a row was edited: the text goes into the imported record, which is
    // saved; the existing record is read again by the imported key and the list refilled.
    void clFromValidate(int row);

    TreeList *m_list = nullptr;
    QStandardItemModel *m_rows = nullptr;
    QPushButton *m_yes = nullptr;
    QPushButton *m_no = nullptr;
    QPushButton *m_new = nullptr;
    QPushButton *m_cancel = nullptr;
    QCheckBox *m_all = nullptr;
    TPDObject *m_existing = nullptr;
    TPDObject *m_imported = nullptr;
    bool m_filling = false;
};

// 1 keep the existing record, 2 copy the imported values into it, 3 store the imported record
// as new; equal records answer 1 without a question. `forAll` becomes the state of "Для
// всех" when the question was asked. "Отмена" raises TIgnorExportException.
int AskImportConflict(TPDObject *existing, TPDObject *imported, bool &forAll);
