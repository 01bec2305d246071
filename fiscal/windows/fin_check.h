// "Чеки": the list of payment checks, with the import of check files and putting a check into an
// open cash report.
#pragma once

#include <flow/windows/flow_doc_lists.h>

class QToolButton;

class TFormFinCheck : public TFormFlowDocCur
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "12016")
    Q_CLASSINFO("ModuleName", "fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdFinCheck")
    Q_CLASSINFO("PDListClass", "TpdFinCheckList")
public:
    Q_INVOKABLE explicit TFormFinCheck(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // "Загрузить": the check files of the import folder, one transaction per file.
    void LoadFiles();
    // "Включить в отчет": the current check into a cash report whose shift is open (book 12017).
    void AddToReport();

    QToolButton *LoadButton() const { return m_load; }
    QAction *AddToReportItem() const { return m_addToReport; }

private:
    QToolButton *m_load;
    QAction *m_addToReport;
};
