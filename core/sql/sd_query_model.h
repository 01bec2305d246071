// The column-file dataset: every row of a session query read once into a read-only item model,
// with a current row, Locate, requery and an after-scroll notice.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>

#include <memory>

class TSDQuery;

// Holds the rows of a query after Open (or Requery) reads them all; the query itself is not
// owned and may be closed afterwards. Columns are the query's fields in order, named by their
// field names in the horizontal header. The current row is -1 on an empty result.
class TSDQueryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TSDQueryModel(QObject *parent = nullptr);
    ~TSDQueryModel() override;

    // The query Requery runs again; Open uses it too when none is given.
    void SetQuery(TSDQuery *query);
    TSDQuery *Query() const;
    // Opens the query (when it is not active) and reads all its rows; the current row becomes
    // the first one. A failed statement raises its EDatabaseError and leaves the model empty.
    void Open();
    void Open(TSDQuery *query);
    // Reads the rows again from a freshly opened query; the current row is the first.
    void Requery();
    // Empties the model (the fields stay known).
    void Close();
    bool Active() const;

    int RecordCount() const;
    int FieldCount() const;
    QStringList FieldNames() const;
    // Position of a field, letters compared without regard to case; -1 when absent.
    int FieldIndex(const QString &name) const;
    QVariant Value(int row, int field) const;
    QVariant Value(int row, const QString &field) const;
    // The current row's value of a field (invalid without a current row).
    QVariant FieldByName(const QString &field) const;

    int CurrentRow() const;
    // Moves the current row (clamped to the rows); AfterScroll follows a real move.
    void SetCurrentRow(int row);
    bool Eof() const;
    void First();
    void Next();
    void Prior();
    void Last();
    // Finds the first row whose field equals the value (numbers compared as numbers, texts
    // without regard to case when asked) and makes it current; false leaves the row as it was.
    bool Locate(const QString &field, const QVariant &value, bool caseInsensitive = false);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    // The current row changed (also after an open that stands on the first row).
    void AfterScroll(int row);
    // The rows were read anew.
    void AfterOpen();

private:
    void readAll(TSDQuery *query);

    struct Private;
    std::unique_ptr<Private> d;
};
