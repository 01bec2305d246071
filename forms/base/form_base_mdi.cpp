// The registries of form classes and dialog-form classes, and the MDI base forms.
#include "form_base_mdi.h"

#include "module_loader.h"

#include <core/system/sys_pd_tree.h>

#include <QMap>
#include <QMutex>

namespace {

// Keeps lists of form classes that can be found by class name at run time. The form list behind
// the free functions and each TDialogFormRegistry wrap the same TClassList, where one mutex guards
// both the classes and their "name=description" lines. The two kinds treat those lines
// differently: the form list keeps the line when a class goes and overwrites it on the next
// registration, while a dialog registry drops it. Names are compared without regard to case, and a
// missing class gives a null pointer or an exception, depending on the entry point.
QString nameOf(TFormClass cls)
{
    return QString::fromLatin1(cls->className());
}

// A class list behind a lock with its description lines.
struct TClassList
{
    mutable QMutex lock;
    QList<TFormClass> classes;
    QStringList descriptions;

    TFormClass lookup(const QString &name) const
    {
        QMutexLocker guard(&lock);
        for (TFormClass cls : classes)
            if (nameOf(cls).compare(name, Qt::CaseInsensitive) == 0)
                return cls;
        return nullptr;
    }

    // The duplicate check and the append share one lock, so two threads cannot both register the
    // same name. With replaceLine, an old line "TFormX=Old" is overwritten in place, so the name
    // does not get a second line.
    void add(TFormClass cls, const QString &description, bool replaceLine)
    {
        QMutexLocker guard(&lock);
        // as_const keeps the loop from detaching the shared list. The guard frees the lock when
        // the throw leaves the method.
        for (TFormClass known : std::as_const(classes))
            if (nameOf(known).compare(nameOf(cls), Qt::CaseInsensitive) == 0)
                throw EFilerError(QStringLiteral("Класс %1 уже зарегистрирован").arg(nameOf(cls)));
        classes << cls;
        const QString line = nameOf(cls) + QLatin1Char('=') + description;
        if (replaceLine) {
            const int at = lineOf(nameOf(cls));
            if (at >= 0) {
                descriptions[at] = line;
                return;
            }
        }
        descriptions << line;
    }

    void remove(TFormClass cls, bool dropLine)
    {
        QMutexLocker guard(&lock);
        // Classes are removed by pointer, not by name, and removing one that is not in the list
        // changes nothing.
        classes.removeAll(cls);
        if (dropLine) {
            const int at = lineOf(nameOf(cls));
            if (at >= 0)
                descriptions.removeAt(at);
        }
    }

    // Takes no lock itself: add and remove already hold it, and locking this non-recursive mutex
    // again would deadlock. Only the text before the first '=' is compared, so a description may
    // contain '=' too.
    int lineOf(const QString &name) const
    {
        for (int i = 0; i < descriptions.size(); ++i)
            if (descriptions.at(i).section(QLatin1Char('='), 0, 0).compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
};

TClassList &formClasses()
{
    // Built on the first call, so a registration that runs during static initialisation finds the
    // list ready.
    static TClassList list;
    return list;
}

} // namespace

void RegisterFormClass(TFormClass cls, const QString &description)
{
    formClasses().add(cls, description, true);
}

void UnregisterFormClass(TFormClass cls)
{
    formClasses().remove(cls, false);
}

TFormClass LookupFormClass(const QString &className)
{
    return formClasses().lookup(className);
}

TFormClass FindFormClass(const QString &className)
{
    if (TFormClass cls = LookupFormClass(className))
        return cls;
    throw EClassNotFound(QStringLiteral("Класс %1 не найден").arg(className));
}

TFormClass GetFormClassForTree(TpdTree *node)
{
    if (!node)
        return nullptr;
    TFormClass cls = LookupFormClass(node->Form());
    // The module is loaded only after a failed lookup, and the second lookup finds the class only
    // if loading registered it.
    if (!cls && !node->Dll().isEmpty()) {
        LoadModuleList(node->Dll());
        cls = LookupFormClass(node->Form());
    }
    return cls;
}

QList<TFormClass> FormClassList()
{
    // The lock covers the copying; the caller then walks its own copy, which later registrations
    // do not change.
    QMutexLocker guard(&formClasses().lock);
    return formClasses().classes;
}

QStringList FormClassDescriptions()
{
    QMutexLocker guard(&formClasses().lock);
    return formClasses().descriptions;
}

struct TDialogFormRegistry::Private
{
    TClassList list;
};

TDialogFormRegistry::TDialogFormRegistry()
    : d(std::make_unique<Private>())
{
}

TDialogFormRegistry::~TDialogFormRegistry() = default;

void TDialogFormRegistry::Register(TFormClass cls, const QString &description)
{
    d->list.add(cls, description, false);
}

void TDialogFormRegistry::Unregister(TFormClass cls)
{
    d->list.remove(cls, true);
}

TFormClass TDialogFormRegistry::Find(const QString &className, bool quiet) const
{
    if (className.isEmpty()) {
        if (quiet)
            return nullptr;
        throw EFWError(QStringLiteral("Не подвязана диалоговая форма."));
    }
    if (TFormClass cls = d->list.lookup(className))
        return cls;
    if (quiet)
        return nullptr;
    throw EFWError(QStringLiteral("Форма ") + className + QStringLiteral(" не найдена ") + QStringLiteral("\r\n")
                   + QStringLiteral("или не загружена соответствующая библиотека."));
}

QList<TFormClass> TDialogFormRegistry::Classes() const
{
    QMutexLocker guard(&d->list.lock);
    return d->list.classes;
}

QStringList TDialogFormRegistry::Descriptions() const
{
    QMutexLocker guard(&d->list.lock);
    return d->list.descriptions;
}

TDialogFormRegistry &DialogFormRegistry()
{
    static TDialogFormRegistry registry;
    return registry;
}

void RegisterDialogFormClass(TFormClass cls, const QString &description)
{
    DialogFormRegistry().Register(cls, description);
}

void UnregisterDialogFormClass(TFormClass cls)
{
    DialogFormRegistry().Unregister(cls);
}

TFormClass FindDialogFormClass(const QString &className, bool quiet)
{
    return DialogFormRegistry().Find(className, quiet);
}

TFormBaseMDI::TFormBaseMDI(QWidget *owner, const QString &keySuffix)
    : TFormBase(owner, keySuffix)
{
    // the form's own hint style: rounded hints that fade in
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

TFormBaseFMdi::TFormBaseFMdi(QWidget *owner, const QString &keySuffix)
    : TFormBaseMDI(owner, keySuffix)
{
}
