// "Фискальная операция": a correction record of the fiscal operations, with the running totals of
// the registrar and of the database shown beside it.
#pragma once

#include <QDialog>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class TDMSession;
class TpdFiscalOperations;

// The totals shown: registrar's counters 1 and 2, then the database's.
struct TFiscalTotals
{
    double fr1 = 0, fr2 = 0, db1 = 0, db2 = 0;
};

class TFormFiscalOperationsDlg : public QDialog
{
    Q_OBJECT
public:
    // The record is filled on OK and saved; the caller commits or rolls back.
    TFormFiscalOperationsDlg(TDMSession *session, TpdFiscalOperations *record, const QString &frNum,
                             const TFiscalTotals &totals, QWidget *owner = nullptr);

    QComboBox *FrNum() const { return m_frNum; }
    QComboBox *Currency() const { return m_currency; }
    QComboBox *TypeOpl() const { return m_typeOpl; }
    QComboBox *TypeOper() const { return m_typeOper; }
    QLineEdit *Sum() const { return m_sum; }
    QLineEdit *Course() const { return m_course; }
    QLineEdit *SumNde() const { return m_sumNde; }

    void accept() override;

private:
    void recompute();

    TDMSession *m_session;
    TpdFiscalOperations *m_record;
    QComboBox *m_frNum;
    QComboBox *m_currency;
    QComboBox *m_typeOpl;
    QComboBox *m_typeOper;
    QLineEdit *m_sum;
    QLineEdit *m_course;
    QLineEdit *m_sumNde;
    QDateTimeEdit *m_date;
};
