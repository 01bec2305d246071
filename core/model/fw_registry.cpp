// The domain-class registry.
#include "fw_registry.h"

#include <core/base/fw_messages.h>

#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

namespace {
// Holds the program-wide list of domain classes and their captions behind one mutex. Registration
// appends the class and stores its caption under the upper-cased name; a lookup walks the list in
// registration order, so the earliest entry of a name wins. The functions that touch the data take
// the lock themselves and the mutex is not recursive, so none of them may be called while it is
// held.
struct Registry
{
    QMutex lock;
    QList<TPDClass> classes;
    QHash<QString, QString> captions; // key: class name in upper case
};

Registry &registry()
{
    static Registry r;
    return r;
}

// Only a to z change, so "Tab" gives "TAB" while Cyrillic letters stay as they are.
QString asciiUpper(const QString &s)
{
    QString out = s;
    for (QChar &c : out) {
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return out;
}
} // namespace

void RegisterPDClass(TPDClass cls, const QString &caption)
{
    if (!cls)
        return;
    Registry &r = registry();
    const QString name = QString::fromLatin1(cls->className());
    bool duplicate = false;
    {
        QMutexLocker locker(&r.lock);
        for (TPDClass c : std::as_const(r.classes)) {
            if (QString::fromLatin1(c->className()) == name) {
                duplicate = true;
                break;
            }
        }
        r.classes.append(cls);
        r.captions.insert(asciiUpper(name), caption);
    }
    // The message is shown outside the lock: a message box runs an event loop.
    if (duplicate)
        ShowMessage(QStringLiteral("Класс ") + name + QStringLiteral(" уже зарегистрирован."));
}

void RegisterPDClassOnce(TPDClass cls, const QString &caption)
{
    // Pointers are compared, not names, so a different class under a used name still goes on to
    // RegisterPDClass and its message. The lookup has released the lock by then.
    if (cls && FindPDClass(QString::fromLatin1(cls->className())) != cls)
        RegisterPDClass(cls, caption);
}

TPDClass FindPDClass(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    Registry &r = registry();
    const QString key = asciiUpper(name);
    QMutexLocker locker(&r.lock);
    for (TPDClass c : std::as_const(r.classes)) {
        if (asciiUpper(QString::fromLatin1(c->className())) == key)
            return c;
    }
    return nullptr;
}

void UnregisterPDClass(TPDClass cls)
{
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    // Takes out the first matching entry only; a class entered twice can still be found.
    r.classes.removeOne(cls);
}

QList<TPDClass> PDClassList()
{
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    // The copy is made under the lock, so the caller can walk it without holding the lock.
    return r.classes;
}

QString PDClassCaption(const QString &className)
{
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    return r.captions.value(asciiUpper(className));
}

void ClearPDClassRegistry()
{
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    r.classes.clear();
    r.captions.clear();
}
