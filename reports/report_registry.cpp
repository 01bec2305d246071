// The report registry: report form classes by name with their captions and class operations.
#include "report_registry.h"

#include <core/base/fw_exceptions.h>

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

namespace {

// The meta-object's name includes any namespace; it is both the lookup key and the left part of a
// caption line.
QString nameOf(const QMetaObject *cls)
{
    return QString::fromLatin1(cls->className());
}

// Subtracting 'a' and adding 'A' turns 97 into 65. Characters outside a to z come back unchanged,
// so Cyrillic names that differ in case stay different.
QChar asciiUpper(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 'a' + 'A') : c;
}

// Lengths first, then the characters with only the ASCII letters folded.
bool sameClassName(const QString &a, const QString &b)
{
    // Equal lengths also keep b.at(i) within range in the loop below.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiUpper(a.at(i)) != asciiUpper(b.at(i)))
            return false;
    return true;
}

// The class list and the caption lines behind one lock; neither is emptied at program end.
struct TReportRegistry
{
    // Taken by the free functions, not by lookup or captionLine, which rely on the caller holding
    // it. The mutex is not recursive, so code that holds it must call these two and not
    // LookupReportClass, which would deadlock.
    QMutex lock;
    QList<TReportClass> classes;
    QStringList captions;

    // Returns a copy, which stays usable after the lock is released and shares ownership of the
    // operations object.
    TReportClass lookup(const QString &name) const
    {
        for (const TReportClass &known : classes)
            if (sameClassName(known.ClassName(), name))
                return known;
        return TReportClass();
    }

    int captionLine(const QString &name) const
    {
        // Compares only the text before the first '=', so a caption may contain that character
        // itself.
        for (int i = 0; i < captions.size(); ++i)
            if (sameClassName(captions.at(i).section(QLatin1Char('='), 0, 0), name))
                return i;
        return -1;
    }
};

TReportRegistry &registry()
{
    // Built on the first call, so a registration made during static initialization of another
    // module finds it ready.
    static TReportRegistry r;
    return r;
}

} // namespace

TReportClass::TReportClass(const QMetaObject *cls, std::shared_ptr<TReportClassOps> ops)
    : m_cls(cls)
    , m_ops(std::move(ops))
{ }

QString TReportClass::ClassName() const
{
    return m_cls ? nameOf(m_cls) : QString();
}

// The common gate of the three calls below: an empty class, such as a failed lookup gives, throws
// here instead of dereferencing null. Its name in the message is then empty.
TReportClassOps &TReportClass::ops() const
{
    if (!m_cls || !m_ops)
        throw EFWError(QStringLiteral("Класс %1 не поддерживает операции отчета").arg(ClassName()));
    return *m_ops;
}

void TReportClass::ShowReport(const QVariant &docIds, bool modal, TpdTree *tree,
    const QString &code, int mode, const QVariant &addData, const QString &templateSuffix,
    const QString &filterName, const QString &fileSuffix, const QString &templatePath) const
{
    // Passing m_cls along lets one operations object serve several registered classes.
    ops().ShowReport(m_cls, docIds, modal, tree, code, mode, addData, templateSuffix, filterName,
        fileSuffix, templatePath);
}

void TReportClass::PrintReport(const QVariant &docIds, bool flag, TpdTree *tree,
    const QString &code, int mode, const QVariant &addData, int outputKind,
    const QString &templateSuffix, const QString &filterName, const QString &fileSuffix,
    const QString &templatePath) const
{
    ops().PrintReport(m_cls, docIds, flag, tree, code, mode, addData, outputKind, templateSuffix,
        filterName, fileSuffix, templatePath);
}

void TReportClass::ExportReportPdf(const QVariant &docIds, const QString &fileName, TpdTree *tree,
    const QString &code, int mode, const QVariant &addData, int unused,
    const QString &templateSuffix, const QString &filterName, const QString &fileSuffix,
    const QString &templatePath, bool showDialog, const QString &folder) const
{
    ops().ExportReportPdf(m_cls, docIds, fileName, tree, code, mode, addData, unused,
        templateSuffix, filterName, fileSuffix, templatePath, showDialog, folder);
}

void RegisterReportForm(
    const QMetaObject *cls, const QString &caption, std::shared_ptr<TReportClassOps> ops)
{
    RegisterReportClass(cls, caption, std::move(ops));
}

void UnregisterReportForm(const QMetaObject *cls)
{
    UnregisterReportClass(cls);
}

void RegisterReportClass(
    const QMetaObject *cls, const QString &caption, std::shared_ptr<TReportClassOps> ops)
{
    TReportRegistry &r = registry();
    QMutexLocker guard(&r.lock);
    const QString name = nameOf(cls);
    // Checked before anything changes, so a refused duplicate leaves both the classes and the
    // captions as they were.
    if (r.lookup(name))
        throw EFWError(QStringLiteral("Класс %1 уже зарегистрирован").arg(name));
    r.classes << TReportClass(cls, std::move(ops));
    // A line can exist although the class is new, because unregistering keeps captions. It is
    // replaced or removed below, which keeps at most one line per name.
    const int at = r.captionLine(name);
    if (caption.isEmpty()) {
        if (at >= 0)
            r.captions.removeAt(at);
        return;
    }
    const QString line = name + QLatin1Char('=') + caption;
    if (at >= 0)
        r.captions[at] = line;
    else
        r.captions << line;
}

void UnregisterReportClass(const QMetaObject *cls)
{
    TReportRegistry &r = registry();
    QMutexLocker guard(&r.lock);
    // Matches by meta-object address, not by name, and does nothing when the class is not
    // registered. Copies handed out earlier still hold their operations.
    r.classes.removeIf([cls](const TReportClass &known) { return known.MetaObject() == cls; });
}

TReportClass LookupReportClass(const QString &className)
{
    TReportRegistry &r = registry();
    QMutexLocker guard(&r.lock);
    return r.lookup(className);
}

TReportClass FindReportClass(const QString &className)
{
    // The lookup takes and releases the lock itself, so none may be held here.
    if (TReportClass found = LookupReportClass(className))
        return found;
    throw EFWError(QStringLiteral("Класс %1 не найден").arg(className));
}

QList<TReportClass> ReportClassList()
{
    TReportRegistry &r = registry();
    QMutexLocker guard(&r.lock);
    // The list is copied under the lock, so callers can iterate over it while other threads
    // register or unregister classes.
    return r.classes;
}

QStringList ReportClassCaptions()
{
    TReportRegistry &r = registry();
    QMutexLocker guard(&r.lock);
    return r.captions;
}

QString ReportClassCaption(const QString &className)
{
    TReportRegistry &r = registry();
    QMutexLocker guard(&r.lock);
    const int at = r.captionLine(className);
    // Takes everything after the first '=': the line "A=B=C" gives the caption "B=C".
    return at >= 0 ? r.captions.at(at).section(QLatin1Char('='), 1) : QString();
}
