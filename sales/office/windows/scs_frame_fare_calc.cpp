// The fare-calculation frame.
#include "scs_frame_fare_calc.h"

#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_xml.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>

#include <QAction>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Shows the fare-calculation lines of a ticket in an editable tree with a fixed number of rows,
// and writes them back into the XML text of the ticket's first source record. Refreshing reads
// from a named query, while saving takes whatever the cells hold at that moment. SetSale only
// stores the pointer, so RefreshExecute has to follow it before Save, or the cells still belong to
// the ticket before. The field names and the attribute names pair up by index, which is also the
// tree column.
const char *const FareCalcFields[3] = {"FROMTO", "CARRIER", "FARECALC"};
const char *const FareCalcAttributes[3] = {"fromto", "carrier", "farecalc"};

// A fare amount is shown with its two places; a text as it stands, without trailing blanks.
QString cellText(const QVariant &value, bool amount)
{
    if (value.isNull())
        return QString();
    const QString text = value.toString().trimmed();
    bool number = false;
    const double sum = text.toDouble(&number);
    return amount && number ? QString::number(sum, 'f', 2) : text;
}

} // namespace

TFrameScsSaleDetailFareCalc::TFrameScsSaleDetailFareCalc(QWidget *owner)
    : QWidget(owner)
{
    setObjectName(QStringLiteral("FrameScsSaleDetailFareCalc"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeList"));
    m_tree->setRootIsDecorated(false);
    m_tree->setHeaderLabels({QStringLiteral("FROMTO"), QStringLiteral("CARRIER"), QStringLiteral("FARECALC")});
    m_tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // The rows are created once and never removed, so the other methods take topLevelItem(i)
    // without a null test. Tree items are not editable by default, hence the flag.
    for (int i = 0; i < RowCount; ++i) {
        auto *item = new QTreeWidgetItem(m_tree);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    layout->addWidget(m_tree);
    // itemChanged also fires for setText calls made by the code; m_loading keeps a refresh from
    // marking the ticket modified.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this] {
        if (!m_loading && m_sale)
            m_sale->SetModified(true);
    });
    auto *refresh = new QAction(QStringLiteral("Обновить"), this);
    refresh->setObjectName(QStringLiteral("aRefresh"));
    addAction(refresh);
    connect(refresh, &QAction::triggered, this, [this] { RunGuarded([this] { RefreshExecute(); }); });
}

void TFrameScsSaleDetailFareCalc::SetSale(TpdSale *sale)
{
    m_sale = sale;
}

void TFrameScsSaleDetailFareCalc::RefreshExecute()
{
    // The cells are cleared before the ticket is tested, so a frame without a ticket ends up
    // empty.
    m_loading = true;
    for (int i = 0; i < RowCount; ++i)
        for (int c = 0; c < 3; ++c)
            m_tree->topLevelItem(i)->setText(c, QString());
    m_loading = false;
    if (!m_sale)
        return;
    TDMSession *session = m_sale->GetSession() ? m_sale->GetSession() : MainSession();
    TSDQuery *rows = OpenSQLFile(session, &TpdSale::staticMetaObject, nullptr, QVariant::fromValue(m_sale->GetID()),
                                 QStringLiteral("ScsSaleId"), QStringLiteral("LoadDetailFareCalc"));
    m_loading = true;
    for (int i = 0; rows && !rows->Eof() && i < RowCount; ++i, rows->Next())
        for (int c = 0; c < 3; ++c)
            m_tree->topLevelItem(i)->setText(c, cellText(rows->FieldByName(QLatin1String(FareCalcFields[c])), c == 2));
    m_loading = false;
    if (rows)
        rows->Close();
}

void TFrameScsSaleDetailFareCalc::Save()
{
    // Column FROMTO decides whether a row counts as filled: with row 1 empty there, nothing is
    // saved even if row 2 has text.
    if (!m_sale || m_tree->topLevelItem(0)->text(0).isEmpty())
        return;
    TpdSaleAdvancedList *sources = m_sale->GetSaleAdvancedList();
    const QByteArray source =
        sources->Count() > 0 ? sources->GetItem(0)->FileXML().join(QLatin1Char('\n')).toUtf8() : QByteArray();
    XmlDocumentPtr doc = source.trimmed().isEmpty() ? XmlNewDocument(QStringLiteral("root")) : XmlLoadFromText(source);
    xmlNodePtr document = XmlFindOrAddChild(xmlDocGetRootElement(doc.get()), QStringLiteral("document"));
    xmlNodePtr rows = XmlFindOrAddChild(document, QStringLiteral("farecalculations"));
    // The old "fc" elements go first, so saving again replaces the lines instead of adding to
    // them.
    XmlClearNode(rows);
    for (int i = 0; i < RowCount; ++i) {
        QTreeWidgetItem *item = m_tree->topLevelItem(i);
        if (item->text(0).isEmpty())
            continue;
        // The number is the row's place in the tree, not a running count: rows 1 and 3 filled give
        // "1" and "3".
        xmlNodePtr fc = XmlAddChildText(rows, QStringLiteral("fc"), QString::number(i + 1));
        for (int c = 0; c < 3; ++c)
            XmlSetAttribute(fc, QLatin1String(FareCalcAttributes[c]), item->text(c));
    }
    TpdSaleAdvanced *record = nullptr;
    if (sources->Count() > 0) {
        record = sources->GetItem(0);
    } else {
        record = static_cast<TpdSaleAdvanced *>(sources->AddNew());
        record->SetScsSaleID(m_sale->GetID());
    }
    record->SetFileXML(QString::fromUtf8(XmlSaveToText(doc.get())).split(QLatin1Char('\n')));
    record->SaveKeepModified();
}
