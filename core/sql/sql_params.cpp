// Statement parameters and the SQL monitor hook.
#include "sql_params.h"

TSQLParams::~TSQLParams()
{
    Clear();
}

TSQLParam *TSQLParams::FindParam(const QString &name) const
{
    for (TSQLParam *p : m_items) {
        if (p->Name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    }
    return nullptr;
}

TSQLParam *TSQLParams::Add(const QString &name)
{
    auto *p = new TSQLParam;
    p->Name = name;
    p->ID = m_nextId++;
    m_items.append(p);
    return p;
}

void TSQLParams::Clear()
{
    qDeleteAll(m_items);
    m_items.clear();
    m_nextId = 0;
}

TSQLMonitorEvent &SQLMonitor()
{
    static TSQLMonitorEvent hook;
    return hook;
}

void NotifySQLMonitor(QObject *sender, const QString &text, const QString &fileName, const TSQLParams *params,
                      TPDObject *object)
{
    if (!SQLMonitor())
        return;
    bool secret = false;
    for (int i = 0; params && i < params->Count() && !secret; ++i)
        secret = params->Item(i)->Secret;
    if (!secret) {
        SQLMonitor()(sender, text, fileName, params, object);
        return;
    }
    TSQLParams shown;
    for (int i = 0; i < params->Count(); ++i) {
        const TSQLParam *p = params->Item(i);
        if (p->Secret)
            continue;
        TSQLParam *copy = shown.Add(p->Name);
        *copy = *p;
    }
    SQLMonitor()(sender, text, fileName, &shown, object);
}
