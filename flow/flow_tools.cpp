// Accounting entries of a document and the selecting condition texts.
#include "flow_tools.h"

#include "flow_doc.h"
#include "flow_factory.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/model/fw_path.h>

namespace TpdFlowTools {

// Makes and removes a document's accounting entries through named procedures of two factories, and
// tests an object against a condition text. Making entries always removes the old ones first,
// which also saves the document.
void CreateWires(TpdFlowDoc *doc, const QString &info)
{
    // Checked before anything is removed, so a refused document keeps its entries and status.
    const int status = doc->Status();
    if (status == FlowStatus::InWork || status == FlowStatus::Imported)
        throw EFWError(QStringLiteral("С документом не завершена работа.Невозможно сформировать проводки"));
    DeleteWires(doc);
    TFlowExportFactory::Instance()->Execute(QStringLiteral("ExportNew"), doc->GetSession(), doc->GetID(),
                                            doc->FlowProcessInID(), info, doc, nullptr);
    ShowTrayHint(QStringLiteral("Формирование проводок"), QStringLiteral("Проводки успешно сформированы"),
                 TBalloonIcon::Info);
}

void DeleteWires(TpdFlowDoc *doc)
{
    // The status is lowered before the procedure runs, so the procedure already sees a closed
    // document; the Save below stores it.
    if (doc->Status() == FlowStatus::Posted)
        doc->SetStatus(FlowStatus::Closed);
    bool cancel = false;
    TFlowOpenFactory::Instance()->Execute(QStringLiteral("OpenForWire"), doc, doc->FlowProcessInID(), cancel);
    doc->Save();
    ShowTrayHint(QStringLiteral("Удаление проводок"), QStringLiteral("Проводки успешно удалены"), TBalloonIcon::Info);
}

bool MatchCondition(const QString &condition, QObject *object)
{
    if (condition.isEmpty())
        return true;
    const int open = condition.indexOf(QLatin1Char('['));
    const int close = condition.indexOf(QLatin1Char(']'));
    // Without a proper pair of brackets the path is empty.
    const QString path = open >= 0 && close > open ? condition.mid(open + 1, close - open - 1) : QString();
    const QString text = GetPDPropValue(object, path).toString();
    const int notEqual = condition.indexOf(QStringLiteral("!="));
    const bool negate = notEqual >= 0;
    const QString values = negate ? condition.mid(notEqual + 2) : condition.mid(condition.indexOf(QLatin1Char('=')) + 1);
    QStringList items;
    for (const QString &item : values.split(QLatin1Char(';')))
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    bool match = false;
    // With no values left the texts are compared directly: "[P]=" accepts an empty property and
    // "[P]!=" a filled one.
    if (items.isEmpty())
        match = values == text;
    for (const QString &item : items) {
        const int star = item.indexOf(QLatin1Char('*'));
        // For "AB*;C" the text "xABy" matches by containing "AB", while "C" must be equal. What
        // follows the star is ignored, and an item starting with a star matches nothing.
        if (star < 0 ? item == text : star > 0 && text.contains(item.left(star)))
            match = true;
    }
    return negate ? !match : match;
}

} // namespace TpdFlowTools
