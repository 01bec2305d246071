// "Выбор туристов": a read-only chooser over every tourist, with the grid's filter row (applied
// at once, without regard to case) and incremental search; a double click chooses the row.
#pragma once

#include <core/base/fw_ids.h>

#include <QDialog>

#include <memory>

class DataGrid;
class TSDQuery;
class TSDQueryModel;

class TFormTourTouristSearchDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TFormTourTouristSearchDlg(QWidget *owner = nullptr);
    ~TFormTourTouristSearchDlg() override;

    // Shows the chooser modally with the caption; the chosen tourist's id goes to id (callers
    // use it only when the answer is QDialog::Accepted).
    static int SearchTourist(const QString &caption, TObjectID &id);

    DataGrid *Grid() const { return m_grid; }
    // The id of the current row; none without one.
    TObjectID CurrentID() const;

private:
    DataGrid *m_grid = nullptr;
    std::unique_ptr<TSDQuery> m_query;
    std::unique_ptr<TSDQueryModel> m_rows;
};
