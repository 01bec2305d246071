// Benchmark: the dataset view over a list of 100,000 objects in memory: opening, reading every
// cell through the model, per column, against reading by property name, and moving the cursor
// over every row. Prints milliseconds; not run as a test.
#include <core/model/dmfactory.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/fw_path.h>
#include <core/model/pd_list_dataset.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>

namespace {

// Fills a TPDList with objects of this class, puts a TPDListDataset over it and times several ways
// of reading the same data. The columns differ in type so that the cost of each can be seen, and
// Ref gives a nested path to follow. main first builds the list, then times opening, the cells
// through the model, the cells by property name, the nested path and at last the cursor, all on
// that one list. One timer is restarted before each step, so the order of restart and printing
// matters.
class TpdBenchItem : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Cnt READ Cnt WRITE SetCnt)
    Q_PROPERTY(double Amount READ Amount WRITE SetAmount)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(bool Paid READ Paid WRITE SetPaid)
    Q_PROPERTY(TpdBenchItem *Ref READ Ref)
public:
    Q_INVOKABLE explicit TpdBenchItem(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    int Cnt() const { return m_cnt; }
    void SetCnt(int v) { SetIntegerField(m_cnt, v); }
    double Amount() const { return m_amount; }
    void SetAmount(double v) { SetFloatField(m_amount, v); }
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    bool Paid() const { return m_paid; }
    void SetPaid(bool v) { SetBooleanField(m_paid, v); }
    TpdBenchItem *Ref() const { return m_ref; }
    // Stores the pointer only; who owns the object does not change.
    void SetRefObject(TpdBenchItem *ref) { m_ref = ref; }

private:
    QString m_name;
    int m_cnt = 0;
    double m_amount = 0;
    TDateTime m_dat;
    bool m_paid = false;
    TpdBenchItem *m_ref = nullptr;
};

// A column of -1 reads them all; column 2, say, reads the range from 2 up to but not including 3.
// The count of valid values lets the caller compare this way of reading with the one by name.
qint64 readAll(const TPDListDataset &ds, int column = -1)
{
    qint64 valid = 0;
    const int rows = ds.rowCount();
    const int first = column < 0 ? 0 : column;
    const int last = column < 0 ? ds.columnCount() : column + 1;
    for (int r = 0; r < rows; ++r) {
        for (int c = first; c < last; ++c)
            valid += ds.data(ds.index(r, c)).isValid() ? 1 : 0;
    }
    return valid;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    TDMSession *session = TDMObjectFactory::Instance()->CreateSession();
    session->UserName = QStringLiteral("BENCH");
    std::unique_ptr<TPDList> list(new TPDList(session));
    list->SetPDClass(&TpdBenchItem::staticMetaObject);
    QElapsedTimer timer;
    timer.start();
    TpdBenchItem *ref = nullptr;
    for (int i = 0; i < rows; ++i) {
        auto *item = static_cast<TpdBenchItem *>(TPDObject::Create(&TpdBenchItem::staticMetaObject, list.get()));
        item->SetLoading(true);
        // Ids run from 1 to rows, so the last object has the id rows; the search at the end relies
        // on this.
        item->SetID(TObjectID::fromInt(i + 1));
        item->SetName(QStringLiteral("Запись номер ") + QString::number(i));
        item->SetCnt(i);
        item->SetAmount(i * 0.25);
        // Dates repeat after 365 objects: object 366 gets day 45001.5, the same as object 1.
        item->SetDat(TDateTime(45000 + i % 365 + 0.5));
        item->SetPaid(i % 2 == 0);
        if (!ref)
            ref = new TpdBenchItem(item);
        // Every object points at the one extra object made with the first of them as its owner, so
        // the nested path does not need a second object for each row.
        item->SetRefObject(ref);
        item->SetLoading(false);
    }
    std::printf("%d objects made in %lld ms\n", rows, timer.elapsed());

    TPDListDataset ds;
    ds.SetPDList(list.get());
    // Restarted after the list is set, so the figure covers Open alone.
    timer.restart();
    ds.Open();
    std::printf("open: %lld ms\n", timer.elapsed());
    const int columns = ds.columnCount();
    timer.restart();
    const qint64 cells = readAll(ds);
    // Taken before printing, so the output does not count as reading time.
    const qint64 modelMs = timer.elapsed();
    // Milliseconds times 1e6 are nanoseconds, divided by the number of cells: 50 ms for 100000
    // rows of 5 columns is 100 ns a cell.
    std::printf("model, every cell (%d x %d, %lld values): %lld ms, %.0f ns a cell\n", rows, columns, cells, modelMs,
                double(modelMs) * 1e6 / (double(rows) * columns));
    for (int c = 0; c < columns; ++c) {
        timer.restart();
        readAll(ds, c);
        std::printf("  column %-10s %lld ms\n", qPrintable(ds.Field(c).FieldName), timer.elapsed());
    }
    // The names come from the dataset, so both ways read the same columns and their counts of
    // valid values can be compared.
    const QStringList names = ds.FieldNames();
    timer.restart();
    qint64 byName = 0;
    for (int r = 0; r < rows; ++r) {
        for (const QString &name : names)
            byName += GetPDPropValue(list->Item(r), name).isValid() ? 1 : 0;
    }
    std::printf("by property name, every cell: %lld ms (%lld values)\n", timer.elapsed(), byName);

    // A nested path: resolved once, then walked per cell.
    TPDListDataset nested;
    TPDField f;
    f.FieldName = QStringLiteral("Ref.Name");
    nested.AddField(f);
    nested.SetPDList(list.get());
    nested.Open();
    timer.restart();
    readAll(nested);
    const qint64 nestedMs = timer.elapsed();
    // Times the same path looked up from its text for every object, against the model's reading
    // above.
    timer.restart();
    for (int r = 0; r < rows; ++r)
        GetPDPropValue(list->Item(r), f.FieldName);
    std::printf("nested Ref.Name: model %lld ms, by name %lld ms\n", nestedMs, timer.elapsed());

    timer.restart();
    ds.First();
    // The body is empty because only the moving itself is measured.
    while (ds.Next()) {
    }
    std::printf("cursor over every row: %lld ms\n", timer.elapsed());
    timer.restart();
    // The value belongs to the last object, so a search from the front has to pass all the others.
    ds.Locate(QStringLiteral("ID"), rows);
    std::printf("locate the last id: %lld ms\n", timer.elapsed());
    return 0;
}

#include "bench_dataset.moc"
