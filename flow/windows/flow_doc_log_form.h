// The read-only viewer of the change log of documents (book 1022).
#pragma once

#include <forms/lists/form_base_db_grid.h>

// "Лог изменения документов": with list type 1 the rows of the document id and upper-case table
// name of the list parameter, oldest first.
class TFormFlowDocLog : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "1022")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("PDClass", "TpdFlowDocLog")
    Q_CLASSINFO("PDListClass", "TpdFlowDocLogList")
public:
    Q_INVOKABLE explicit TFormFlowDocLog(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // List type 1: the rows whose DocId and TableName are the two values of the list parameter.
    void CreateListByType() override;

protected:
    void FormShow() override;
};

// Registers the viewer in the form registry.
void RegisterFlowDocLogForm();
