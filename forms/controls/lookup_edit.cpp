// The lookup edits of the second generation.
#include "lookup_edit.h"

#include "db_binding.h"

#include <core/base/fw_exceptions.h>

#include <QStandardItemModel>
#include <QToolButton>

namespace {

// Binds drop-down lists to a dataset field that holds the key of the chosen row. The support
// object m_db shows a value through setKey, reads it through key and is told of a choice by the
// accepted signal. TbrxDBLookupEdit adds two buttons and begins with a placeholder list;
// program-wide hooks fill that list, load the real one when the drop-down opens and handle the
// buttons. After the list is replaced, ShowValue runs so that the bound key is looked up in the
// new rows.
TbrxDBSupport::Traits comboTraits()
{
    TbrxDBSupport::Traits t;
    t.honourFreeze = true;
    t.enterStep = true;
    t.restoreOnExit = true;
    t.immediatePost = true;
    return t;
}

TbrxDBSupport::Traits lookupTraits()
{
    TbrxDBSupport::Traits t;
    t.honourFreeze = true;
    t.exitKey = TbrxDBSupport::ExitKey::BoundField;
    t.immediatePost = true;
    return t;
}

} // namespace

BRX_DB_SUPPORT_DEFINE(TbrxcxDBLookupComboBox)

TbrxcxDBLookupComboBox::TbrxcxDBLookupComboBox(QWidget *parent)
    : TbrxcxDBLookupComboBox(parent, comboTraits())
{
}

TbrxcxDBLookupComboBox::TbrxcxDBLookupComboBox(QWidget *parent, const TbrxDBSupport::Traits &traits)
    : GridLookupListEdit(nullptr, -1, {}, parent)
{
    m_db = new TbrxDBSupport(this, traits);
    m_db->WatchFocusOf(lineEdit());
    m_db->setBaseReadOnly = [this](bool on) { lineEdit()->setReadOnly(on); };
    // The list is built anew on each call, so it includes buttons added after this constructor,
    // such as the two of TbrxDBLookupEdit.
    m_db->buttons = [this] {
        QList<QWidget *> list;
        for (int i = 0; i < buttonCount(); ++i)
            list << button(i);
        return list;
    };
    m_db->show = [this](const QVariant &v) { setKey(v); };
    m_db->read = [this] { return key(); };
    connect(this, &GridDropDownEdit::accepted, m_db, [this] { m_db->Changed(); });
}

void TbrxcxDBLookupComboBox::SetListSource(QAbstractItemModel *model, int keyColumn, const QList<int> &listColumns)
{
    setList(model, keyColumn, listColumns);
    m_db->ShowValue();
}

TLookupEditHooks &LookupEditHooks()
{
    static TLookupEditHooks hooks;
    return hooks;
}

TbrxDBLookupEdit::TbrxDBLookupEdit(QWidget *parent)
    : TbrxcxDBLookupComboBox(parent, lookupTraits())
    , m_model(new QStandardItemModel(this))
{
    addButton(QStringLiteral("Редактировать"), QStringLiteral("Редактировать"));
    addButton(QStringLiteral("Добавить"), QStringLiteral("Добавить"));
    connect(this, &GridButtonEdit::buttonClicked, this, [this](int index) {
        // Index 0 is not passed to the hook; the two buttons added above arrive as 1 and 2.
        if (index == 0 || !LookupEditHooks().ButtonClick)
            return;
        RunGuarded([&] { LookupEditHooks().ButtonClick(this, index); });
    });
}

QStringList TbrxDBLookupEdit::ListFields() const
{
    QStringList fields;
    for (const QString &f : SelectFieldList.split(QLatin1Char(','), Qt::SkipEmptyParts))
        fields << f.trimmed();
    return fields;
}

void TbrxDBLookupEdit::Loaded()
{
    // The hook comes first because the layout takes its columns from what the model holds at that
    // moment.
    if (LookupEditHooks().Prepare)
        LookupEditHooks().Prepare(this);
    ApplyListLayout();
}

void TbrxDBLookupEdit::ApplyListLayout()
{
    QList<int> columns;
    // Column 0 is the key, so it is left out of the shown columns.
    for (int c = 1; c < m_model->columnCount(); ++c)
        columns << c;
    setList(m_model, 0, columns);
    const QStringList captions = SelectNameList.split(QLatin1Char(','));
    QList<int> widths;
    int total = 0;
    // Empty parts are kept so that widths stay matched to columns by position: "100,,50" over
    // three columns gives 100, 0 and 50, and a drop-down 160 wide.
    const QStringList widthTexts = SelectWithList.split(QLatin1Char(','));
    for (int i = 0; i < columns.size(); ++i) {
        const int w = widthTexts.value(i).trimmed().toInt(); // 0 when unreadable
        widths << w;
        total += w;
    }
    setColumnLayout(captions, widths, total + 10);
    m_db->ShowValue();
}

void TbrxDBLookupEdit::aboutToShowPopup()
{
    // The flag is not cleared here. Until SetPlaceholder(false) is called, as the hook can do,
    // each opening loads the list again. The base call comes last so that it finds the new list.
    if (m_placeholder && LookupEditHooks().LoadList)
        RunGuarded([this] {
            LookupEditHooks().LoadList(this);
            ApplyListLayout();
        });
    TbrxcxDBLookupComboBox::aboutToShowPopup();
}
