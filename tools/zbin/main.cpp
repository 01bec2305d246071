// The bundle tool: writes a bundle file of named texts from folders, and lists one.
//
//   zelmar-zbin -o <bundle.bin> [<folder> ...]
//   zelmar-zbin --list <bundle.bin>
//
// Every file under a folder becomes one entry named by its path relative to the folder with
// "\" separators ("SQL\sequences\GetNextID.sqlib"); its bytes are stored as they are (the
// texts are UTF-8). Files and folders whose names begin with "." are left out. Folders are
// written in the order given and the files of each in name order, so an entry of a later
// folder replaces the same name of an earlier one when the bundle is read.
#include <core/base/fw_exceptions.h>
#include <core/model/zelmar_bin.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

namespace {

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

int usage()
{
    err() << "usage: zelmar-zbin -o <bundle.bin> [<folder>...]\n"
             "       zelmar-zbin --list <bundle.bin>\n";
    err().flush();
    return 1;
}

bool hidden(const QString &relative)
{
    const QStringList parts = relative.split(QLatin1Char('/'));
    return std::any_of(parts.cbegin(), parts.cend(), [](const QString &p) { return p.startsWith(QLatin1Char('.')); });
}

QList<TZelmarBinEntry> folderEntries(const QString &folder)
{
    const QDir root(folder);
    if (!root.exists())
        throw EFWError(QStringLiteral("no folder ") + folder);
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        if (!hidden(relative))
            files << relative;
    }
    files.sort();
    QList<TZelmarBinEntry> entries;
    for (const QString &relative : std::as_const(files)) {
        QFile file(root.filePath(relative));
        if (!file.open(QIODevice::ReadOnly))
            throw EFWError(QStringLiteral("cannot read ") + file.fileName());
        QString name = relative;
        name.replace(QLatin1Char('/'), QLatin1Char('\\'));
        entries.append(TZelmarBinEntry{name, file.readAll()});
    }
    return entries;
}

int list(const QString &path)
{
    TZelmarBin bin;
    bin.LoadFromFile(path);
    QTextStream out(stdout);
    for (int i = 0; i < bin.Count(); ++i)
        out << bin.Name(i) << '\t' << bin.Text(i).toUtf8().size() << '\n';
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.size() == 2 && args.at(0) == QLatin1String("--list"))
            return list(args.at(1));
        if (args.size() < 2 || args.at(0) != QLatin1String("-o"))
            return usage();
        QList<TZelmarBinEntry> entries;
        for (const QString &folder : args.mid(2))
            entries += folderEntries(folder);
        WriteZelmarBinFile(args.at(1), entries);
        return 0;
    } catch (const EFWError &e) {
        err() << "zelmar-zbin: " << e.message() << '\n';
        err().flush();
        return 2;
    }
}
