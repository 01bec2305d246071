// Modules: the table of registration functions and the libraries loaded from the program folder.
#include "module_loader.h"

#include "form_base_mdi.h"

#include <core/base/fw_folders.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QList>
#include <QPair>

#include <QHash>

#include <memory>

namespace {

struct TModuleTable
{
    // registration functions by upper-cased file name, in the order entered
    QList<QPair<QString, TModuleRegistration>> registrations;
    // requests in upper case, each with the handle of one module it loaded
    QList<QPair<QString, TModuleHandle>> loaded;
    // modules by upper-cased file name: one named in several requests is loaded once
    QHash<QString, TModuleHandle> modules;
    // libraries stay loaded for the life of the process
    QList<std::shared_ptr<QLibrary>> libraries;
    QString lastError;
    TModuleHandle nextHandle = 1;
};

TModuleTable &table()
{
    static TModuleTable t;
    return t;
}

// A registered module: its functions run; its handle is its own number.
TModuleHandle runRegistered(const QString &fileName)
{
    TModuleTable &t = table();
    bool found = false;
    const QString key = fileName.toUpper();
    for (int i = 0; i < t.registrations.size(); ++i) {
        if (t.registrations.at(i).first == key) {
            found = true;
            // a copy: the function may enter further modules
            const TModuleRegistration registration = t.registrations.at(i).second;
            registration();
        }
    }
    return found ? t.nextHandle++ : 0;
}

using TInitialize = void (*)();

TModuleHandle loadLibrary(const QString &fileName)
{
    TModuleTable &t = table();
    const bool package = QFileInfo(fileName).suffix().toUpper() == QLatin1String("BPL");
    const QString path = QDir::isAbsolutePath(fileName) ? fileName : QDir(ProgramFolder()).filePath(fileName);
    auto lib = std::make_shared<QLibrary>(path);
    lib->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!QFile::exists(path) || !lib->load()) {
        const QString reason = QFile::exists(path) ? lib->errorString()
                                                   : QStringLiteral("Файл %1 не найден").arg(path);
        if (package)
            throw EFWError(QStringLiteral("Can't load package %1.\r\n%2").arg(fileName, reason));
        t.lastError = reason;
        return 0;
    }
    auto initialize = reinterpret_cast<TInitialize>(lib->resolve("Initialize"));
    if (!initialize) {
        const QString reason = QStringLiteral("Invalid package file '%1'").arg(fileName);
        lib->unload();
        if (package)
            throw EFWError(reason);
        t.lastError = reason;
        return 0;
    }
    initialize();
    t.libraries << lib;
    return t.nextHandle++;
}

TModuleHandle loadOne(const QString &fileName, const QString &request)
{
    TModuleTable &t = table();
    const QString key = fileName.toUpper();
    TModuleHandle handle = t.modules.value(key);
    if (!handle) {
        handle = runRegistered(fileName);
        if (!handle)
            handle = loadLibrary(fileName);
        if (handle)
            t.modules.insert(key, handle);
    }
    if (handle)
        t.loaded << qMakePair(request, handle);
    return handle;
}

} // namespace

void RegisterModule(const QString &fileName, TModuleRegistration registration)
{
    table().registrations << qMakePair(fileName.trimmed().toUpper(), std::move(registration));
}

bool IsModuleRegistered(const QString &fileName)
{
    const QString key = fileName.trimmed().toUpper();
    for (const auto &r : std::as_const(table().registrations))
        if (r.first == key)
            return true;
    return false;
}

TModuleHandle LoadModuleList(const QString &text)
{
    const QString request = text.toUpper();
    // a repeated request is caught in any case, not only when it is written in upper case
    if (FindLoadedModule(request))
        throw EFilerError(QStringLiteral("Библиотека %1 уже зарегистрирована").arg(text));
    table().lastError.clear();
    TModuleHandle handle = 0;
    if (text.contains(QLatin1Char(','))) {
        const QStringList items = text.split(QLatin1Char(','));
        for (const QString &item : items) {
            const QString name = item.trimmed();
            if (!name.isEmpty())
                handle = loadOne(name, request);
        }
    } else if (!text.isEmpty()) {
        handle = loadOne(text, request);
    }
    return handle;
}

TModuleHandle FindLoadedModule(const QString &text)
{
    const auto &loaded = table().loaded;
    for (qsizetype i = loaded.size() - 1; i >= 0; --i)
        if (loaded.at(i).first == text)
            return loaded.at(i).second;
    return 0;
}

QString LastModuleError()
{
    return table().lastError;
}

void LoadModuleListFile(const QString &path)
{
    LoadModuleListFile(path, nullptr);
}

void LoadModuleListFile(const QString &path, const TModuleListProgress &progress)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // the line break that ends the file opens no line of its own
    if (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (progress)
            progress(line, i + 1, int(lines.size()));
        if (FindLoadedModule(line.toUpper()))
            continue;
        QString error;
        try {
            if (!LoadModuleList(line))
                error = LastModuleError();
        } catch (const EFWError &e) {
            error = e.message();
        }
        if (!error.isEmpty())
            throw EFWError(QStringLiteral("Не могу загрузить ") + line + QStringLiteral("\r\n") + error);
    }
}

void InitializeLoadedModules()
{
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    for (const std::shared_ptr<QLibrary> &lib : std::as_const(table().libraries)) {
        if (QFileInfo(lib->fileName()).canonicalFilePath() == program)
            continue;
        try {
            if (auto initialize = reinterpret_cast<TInitialize>(lib->resolve("Initialize")))
                initialize();
        } catch (...) {
            // a module that fails here stays as it was loaded
        }
    }
}
