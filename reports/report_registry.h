// The report registry: report form classes by name with their captions and class operations.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class TpdTree;

// The class operations of a report form family, implemented by the report windows: other
// modules (the document flow's print command among them) open, print or export a report
// through them without knowing its class. `cls` is the registered class the call is meant for.
class TReportClassOps
{
public:
    virtual ~TReportClassOps() = default;
    virtual void ShowReport(const QMetaObject *cls, const QVariant &docIds, bool modal,
        TpdTree *tree, const QString &code, int mode, const QVariant &addData,
        const QString &templateSuffix, const QString &filterName, const QString &fileSuffix,
        const QString &templatePath)
        = 0;
    virtual void PrintReport(const QMetaObject *cls, const QVariant &docIds, bool flag,
        TpdTree *tree, const QString &code, int mode, const QVariant &addData, int outputKind,
        const QString &templateSuffix, const QString &filterName, const QString &fileSuffix,
        const QString &templatePath)
        = 0;
    virtual void ExportReportPdf(const QMetaObject *cls, const QVariant &docIds,
        const QString &fileName, TpdTree *tree, const QString &code, int mode,
        const QVariant &addData, int unused, const QString &templateSuffix,
        const QString &filterName, const QString &fileSuffix, const QString &templatePath,
        bool showDialog, const QString &folder)
        = 0;
};

// A registered report class: its meta-object and the operations of its family. Empty (no
// meta-object) when a lookup finds nothing; an entry without operations fails its calls.
class TReportClass
{
public:
    TReportClass() = default;
    TReportClass(const QMetaObject *cls, std::shared_ptr<TReportClassOps> ops);

    explicit operator bool() const { return m_cls != nullptr; }
    const QMetaObject *MetaObject() const { return m_cls; }
    QString ClassName() const;
    TReportClassOps *Ops() const { return m_ops.get(); }

    void ShowReport(const QVariant &docIds, bool modal, TpdTree *tree, const QString &code,
        int mode, const QVariant &addData, const QString &templateSuffix, const QString &filterName,
        const QString &fileSuffix, const QString &templatePath) const;
    void PrintReport(const QVariant &docIds, bool flag, TpdTree *tree, const QString &code,
        int mode, const QVariant &addData, int outputKind, const QString &templateSuffix,
        const QString &filterName, const QString &fileSuffix, const QString &templatePath) const;
    void ExportReportPdf(const QVariant &docIds, const QString &fileName, TpdTree *tree,
        const QString &code, int mode, const QVariant &addData, int unused,
        const QString &templateSuffix, const QString &filterName, const QString &fileSuffix,
        const QString &templatePath, bool showDialog, const QString &folder) const;

private:
    TReportClassOps &ops() const;
    const QMetaObject *m_cls = nullptr;
    std::shared_ptr<TReportClassOps> m_ops;
};

// Registration forwards to RegisterReportClass; report modules call it when they start.
void RegisterReportForm(
    const QMetaObject *cls, const QString &caption, std::shared_ptr<TReportClassOps> ops);
void UnregisterReportForm(const QMetaObject *cls);
// Fails with "Класс %s уже зарегистрирован" when a class of that name (without regard to
// ASCII letter case) is registered. The caption line "name=caption" is set for a non-empty
// caption (replacing an older line of that name); an empty caption leaves the class without one.
void RegisterReportClass(
    const QMetaObject *cls, const QString &caption, std::shared_ptr<TReportClassOps> ops);
// Takes the class out of the list; its caption line stays.
void UnregisterReportClass(const QMetaObject *cls);
// The first registered class of that name, lengths compared first, then the characters with
// ASCII letter case ignored; empty when none.
TReportClass LookupReportClass(const QString &className);
// As LookupReportClass; fails with "Класс %s не найден" when none is registered.
TReportClass FindReportClass(const QString &className);
// The registered classes in registration order, and the caption lines "name=caption".
QList<TReportClass> ReportClassList();
QStringList ReportClassCaptions();
// The caption of a class name from the caption lines (empty when it has none).
QString ReportClassCaption(const QString &className);
