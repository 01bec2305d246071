// The question an import asks when a value it refers to is not found: skip, skip all, choose
// from the reference book, create a new record, or cancel the import.
#pragma once

#include <core/base/fw_types.h>

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class TpdTree;

// The dialog with its five answers. The choice stays -1 unless one of the answers closes it.
class TFormBaseChoose : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBaseChoose(QWidget *parent = nullptr);
    ~TFormBaseChoose() override;

    // The answers: 0 "Пропустить", 1 "Пропустить все", 2 a record chosen from the book,
    // 3 "Завести новый", 4 "Отменить импорт"; -1 when the dialog was closed otherwise.
    enum { chNone = -1, chSkip = 0, chSkipAll = 1, chChosen = 2, chNew = 3, chCancelImport = 4 };

    // Makes a dialog of the class (TFormBaseChoose or a descendant), shows it modally and
    // answers the choice; the record id comes back through `id` (changed only by a choice from
    // the book). The shown progress window steps aside meanwhile.
    static int Execute(const QMetaObject *formClass, const QString &message, int bookNum, TObjectID &id);

    QLabel *lbMessage() const;
    QPushButton *btnN(int index) const;
    int Choice() const;
    int BookNum() const;
    void SetBookNum(int number);
    TObjectID RecordId() const;
    void SetRecordId(TObjectID id);

    // "Справочник": the book's list form of the node as a chooser on the key field "ID";
    // "Недоступен справочник №<n>" when the node is missing. A chosen record closes the dialog.
    void ChooseFromBook();

private:
    void answer(int choice);
    struct Private;
    std::unique_ptr<Private> d;
};

// The chooser the dialog's "Справочник" opens: the node's list form with the key field "ID",
// `value` the current record on entry and the chosen one after; false when nothing was chosen
// or the node names no form. The list forms install it (RegisterFormsList).
using TBaseChooseSelector = std::function<bool(TpdTree *node, QVariant &value)>;
TBaseChooseSelector &BaseChooseSelector();
