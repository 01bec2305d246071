// The statement monitor window.
#include "zelmar_monitor.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw.h>
#include <core/model/fwobject.h>
#include <forms/base/form_base_mdi.h>

#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The detail lines are kept as a string list on column 0 of the log item itself, so they go away
// with the item and need no list beside the tree.
constexpr int DetailRole = Qt::UserRole + 1;

// The parameter types whose values are listed (no memo, large object or untyped ones).
bool listedType(TFieldType type)
{
    // A parameter of a type missing here is left out of the details entirely, its name included.
    switch (type) {
    case TFieldType::Integer:
    case TFieldType::Float:
    case TFieldType::String:
    case TFieldType::DateTime:
    case TFieldType::Date:
    case TFieldType::Time:
        return true;
    default:
        return false;
    }
}

// The sender's place among its owner's children; 0 when it is not among them.
int positionOf(QObject *sender)
{
    // A null sender, or one that is no TFWObject, fails the cast and gives 0. IndexOfChild answers
    // below zero for an object not found, and max raises that to 0 as well, so 0 can also mean the
    // first child.
    auto *object = qobject_cast<TFWObject *>(sender);
    if (!object || !object->Parent())
        return 0;
    return std::max(0, object->Parent()->IndexOfChild(object));
}

} // namespace

TFormMonitor::TFormMonitor(QWidget *owner, const QString &keySuffix)
    : TFormBase(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Монитор запросов к базе"));
    resize(900, 550);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_monitor = new QToolButton(this);
    m_monitor->setObjectName(QStringLiteral("sbMonitor"));
    m_monitor->setToolTip(QStringLiteral("Старт/стоп мониторинг"));
    m_monitor->setText(QStringLiteral("Мониторинг"));
    m_monitor->setCheckable(true);
    m_monitor->setChecked(true);
    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("SpeedButton1"));
    m_clear->setToolTip(QStringLiteral("Очистить"));
    m_clear->setText(QStringLiteral("Очистить"));
    connect(m_clear, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    bar->addWidget(m_monitor);
    bar->addWidget(m_clear);
    bar->addStretch();
    layout->addLayout(bar);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    m_splitter = splitter;
    m_log = new QTreeWidget(splitter);
    m_log->setObjectName(QStringLiteral("Log"));
    m_log->setRootIsDecorated(false);
    m_log->setHeaderLabels({QStringLiteral("Сообщение"), QStringLiteral("Сессия")});
    m_log->header()->resizeSection(0, 600);
    m_log->header()->resizeSection(1, 250);
    // The detail pane has no other source: selecting an item, by hand or from AddMessage, runs
    // LogChange.
    connect(m_log, &QTreeWidget::currentItemChanged, this, [this] { LogChange(); });
    m_detail = new QPlainTextEdit(splitter);
    m_detail->setObjectName(QStringLiteral("LogDetail"));
    m_detail->setReadOnly(true);
    // Both objects are watched because mouse events of a text edit arrive at its viewport, while
    // key and focus events arrive at the edit itself.
    m_detail->installEventFilter(this);
    m_detail->viewport()->installEventFilter(this);
    splitter->addWidget(m_log);
    splitter->addWidget(m_detail);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter);
    m_caret = new QLabel(QStringLiteral("Line: 0,  Col: 0"), this);
    m_caret->setObjectName(QStringLiteral("stCaretPos"));
    layout->addWidget(m_caret);
}

TFormMonitor::~TFormMonitor() = default;

void TFormMonitor::FormShow()
{
    // Listening starts before the inherited show, so statements run while the window is being
    // shown are logged too.
    m_listener.Listen([this](QObject *sender, const QString &text, const QString &fileName, const TSQLParams *params,
                             TPDObject *object) { AddMessage(sender, text, fileName, params, object); });
    TFormBase::FormShow();
    // the memo's height and the column widths kept with the form's settings
    if (HasStorage()) {
        // A value never stored converts to 0, and the default sizes then stay.
        const int height = StoredValue(QStringLiteral("Config/LogDetail.Height")).toInt();
        // With a splitter 500 high and a stored height of 120 the log gets 380. If the stored
        // height exceeds the splitter, max keeps the log's share at 1 instead of a negative size.
        if (height > 0)
            m_splitter->setSizes({std::max(1, m_splitter->height() - height), height});
        for (int c = 0; c < 2; ++c) {
            const int width = StoredValue(QStringLiteral("Config/Log.Column%1").arg(c)).toInt();
            if (width > 0)
                m_log->header()->resizeSection(c, width);
        }
    }
}

void TFormMonitor::closeEvent(QCloseEvent *event)
{
    // The sizes are read while the window is still open. A bare form writes nothing.
    if (HasStorage() && !IsBare()) {
        SetStoredValue(QStringLiteral("Config/LogDetail.Height"), m_detail->height());
        for (int c = 0; c < 2; ++c)
            SetStoredValue(QStringLiteral("Config/Log.Column%1").arg(c), m_log->header()->sectionSize(c));
    }
    SpeedButton1Click();
    // The listener's callback holds this form's pointer, so it is stopped before the window
    // closes.
    m_listener.Stop();
    TFormBase::closeEvent(event);
}

void TFormMonitor::AddMessage(QObject *sender, const QString &text, const QString &fileName,
                              const TSQLParams *params, TPDObject *object)
{
    // Switching the button off drops reports and does not queue them; the listener itself stays
    // connected.
    if (!m_monitor->isChecked())
        return;
    const int position = positionOf(sender);
    // Inside the main window it is the MDI frame that has to come forward; a free-standing monitor
    // raises itself.
    if (QMdiSubWindow *sub = MdiSubWindow())
        sub->raise();
    else
        raise();
    // Class name and place among the owner's children, for example "TDMSession 2" for the third
    // child. Without a sender the name part is empty and the number is 0.
    const QString session = (sender ? QString::fromLatin1(sender->metaObject()->className()) : QString())
        + QLatin1Char(' ') + QString::number(position);
    auto *item = new QTreeWidgetItem(m_log, {text, session});
    QStringList details;
    // A report can come without an object, without parameters or without both; the item then holds
    // just the parts there are.
    if (object) {
        details << QStringLiteral("ID =") + IDToStr(object->GetID())
                << QStringLiteral("Changetime =") + object->ChangeTime().toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
                << QStringLiteral("Owner =") + object->Owner() << QStringLiteral("FileName =") + fileName;
    }
    if (params) {
        for (int i = 0; i < params->Count(); ++i) {
            const TSQLParam *param = params->Item(i);
            if (listedType(param->DataType))
                details << param->Name + QStringLiteral(" = ") + param->Value.toString();
        }
    }
    // The details have to be stored before the item becomes current, because setCurrentItem runs
    // LogChange at once and that reads them.
    item->setData(0, DetailRole, details);
    m_log->setCurrentItem(item);
}

QStringList TFormMonitor::DetailLines(QTreeWidgetItem *item)
{
    return item ? item->data(0, DetailRole).toStringList() : QStringList();
}

void TFormMonitor::SpeedButton1Click()
{
    // Painting is held back while the items are removed, so the log is redrawn once.
    m_log->setUpdatesEnabled(false);
    m_log->clear();
    m_log->setUpdatesEnabled(true);
    m_detail->clear();
}

void TFormMonitor::LogChange()
{
    m_detail->clear();
    QTreeWidgetItem *item = m_log->currentItem();
    // After the log is cleared there is no current item, and the pane stays empty.
    if (!item)
        return;
    // The pane shows the full statement, an empty line and then the detail lines, one to a row.
    QStringList lines {item->text(0), QString()};
    lines << DetailLines(item);
    m_detail->setPlainText(lines.join(QLatin1Char('\n')));
}

void TFormMonitor::showCaret()
{
    const QTextCursor cursor = m_detail->textCursor();
    m_caret->setText(QStringLiteral("Line: %1,  Col: %2").arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock() + 1));
}

bool TFormMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (m_detail && (watched == m_detail || watched == m_detail->viewport())) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
            showCaret();
            break;
        case QEvent::FocusOut:
            // A real position is at least 1, so the zeros stand for a pane without focus.
            m_caret->setText(QStringLiteral("Line: 0,  Col: 0"));
            break;
        default:
            break;
        }
    }
    // The events are only observed: they go on to the inherited filter, and the text edit still
    // handles them.
    return TFormBase::eventFilter(watched, event);
}

void RegisterZelmarMonitor()
{
    if (!LookupFormClass(QStringLiteral("TFormMonitor")))
        RegisterFormClass(&TFormMonitor::staticMetaObject, QString());
}
