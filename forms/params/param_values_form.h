// The chosen-values form "Выбор значений": the records listed for a multi-choice parameter,
// to which the user adds records from the parameter's reference book and from which he removes
// them; on closing the parameter's list becomes a copy of the form's.
#pragma once

#include <forms/lists/form_base_db_grid.h>

class TPDListDataset;

class TFormBaseFilter : public TFormBaseDBGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBaseFilter(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseFilter() override;

    // The form's own list: a copy of every record of the filter object's list.
    void CreateListByType() override;
    void LoadList() override;
    // Adds the records chosen in the book that are not listed yet.
    void InsertExecute();
    // Removes the current record after the question "Удалить запис(и)ь?".
    void DeleteExecute();
    void EditExecute() {}
    void pmMultiSelectClick() {}
    TPDList *Records() const;
    TPDListDataset *RecordsDataset() const;
    void done(int result) override;

private:
    TFilterObject *filter() const;
    struct Private;
    std::unique_ptr<Private> d;
};
