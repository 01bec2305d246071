// The rates converter: fetches the National Bank's daily rates page for a date and writes the
// standard rates text to a file named after the date and to standard output.
#include <rateconv/code_pages.h>
#include <rateconv/htmlget.h>
#include <rateconv/zelmar_params.h>
#include <rateconv/html/html_dom_core.h>
#include <rateconv/html/html_nbrb.h>
#include <rateconv/html/html_parser.h>
#include <rateconv/html/rateconv_error.h>
#include <rateconv/html/regional_settings.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <curl/curl.h>
#include <new>

namespace {

// The host of the National Bank's web site; RATECONV_HOST (host or host:port) overrides it.
constexpr const char *kDefaultHost = "www.nbrb.by";

// Every console line ends with the line break of the rates text.
const QByteArray kLineBreak = QByteArrayLiteral("\r\n");

void writeOut(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Prints one line in the console's code page.
void printLine(const QString &line)
{
    writeOut(TCodePages::AnsiToOem(TCodePages::WideToAnsi(line)) + kLineBreak);
}

// The running executable's path: the link the kernel keeps, else the first argument.
QString executablePath(const char *argv0)
{
    const QString link = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!link.isEmpty())
        return link;
    return QFileInfo(QString::fromLocal8Bit(argv0)).absoluteFilePath();
}

void printUsage(const QString &exeName, bool afterHelp)
{
    printLine(QStringLiteral("Конвертор курсов валют НБРБ в стандартную форму Зелмар"));
    printLine(QStringLiteral("Вер 1.0. Зелмар, сборка ") + QStringLiteral(RATECONV_VERSION));
    printLine(QStringLiteral("Использование:"));
    printLine(QStringLiteral("   ") + exeName + QStringLiteral(" [options]"));
    printLine(QStringLiteral("Options: "));
    printLine(QStringLiteral("  -h, -H, -?, -help").leftJustified(35) + QStringLiteral("Помощь"));
    printLine(QStringLiteral("  -date").leftJustified(35)
        + QStringLiteral("Дата курса в формате DD.MM.YYYY"));
    printLine(QString(35, QLatin1Char(' ')) + QStringLiteral("по умолчанию текущая дата"));
    printLine(QString());
    if (afterHelp) {
        printLine(QStringLiteral("Пример 1: ") + exeName + QLatin1Char(' ')
            + QString::fromLatin1(kLineBreak) + QStringLiteral("Пример 2: ") + exeName
            + QStringLiteral(" -date=18.11.2004"));
    } else {
        printLine(QStringLiteral("Плохой формат даты в командной строке"));
    }
}

QString pageAddress(const QDate &date)
{
    QString host = qEnvironmentVariable("RATECONV_HOST");
    if (host.isEmpty())
        host = QString::fromLatin1(kDefaultHost);
    return QStringLiteral("http://") + host
        + QStringLiteral("/statistics/rates/RatesDaily.asp?fromDate=")
        + QStringLiteral("%1-%2-%3")
              .arg(date.year(), 4, 10, QLatin1Char('0'))
              .arg(date.month(), 2, 10, QLatin1Char('0'))
              .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QByteArray readWholeFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ERateconvError(QStringLiteral("Не могу открыть файл ") + fileName
            + QStringLiteral(": ") + file.errorString());
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw ERateconvError(QStringLiteral("Ошибка чтения файла ") + fileName
            + QStringLiteral(": ") + file.errorString());
    }
    return bytes;
}

// Writes the file through a copy that replaces it only when complete, so that a failure
// leaves the old file whole.
void writeWholeFile(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        throw ERateconvError(QStringLiteral("Не могу создать файл ") + fileName
            + QStringLiteral(": ") + file.errorString());
    }
    // The flush is checked on its own: commit() does not see a failure of the last write. The
    // reason is the system's, taken at the step that failed: the device keeps none of its own.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        const QString reason = errno != 0 ? qt_error_string(errno) : file.errorString();
        throw ERateconvError(QStringLiteral("Ошибка записи в файл ") + fileName + QStringLiteral(": ") + reason);
    }
}

int run(const QList<QByteArray> &arguments, const QString &exePath)
{
    const QString exeName = QFileInfo(exePath).fileName();
    QDate date;
    {
        TZelmarParams params;
        params.Add(QStringLiteral("h"), QStringLiteral("0"));
        params.Add(QStringLiteral("H"), QStringLiteral("0"));
        params.Add(QStringLiteral("?"), QStringLiteral("0"));
        params.Add(QStringLiteral("help"), QStringLiteral("0"));
        params.Add(QStringLiteral("date="), TRegionalSettings::ShortDate(QDate::currentDate()));
        params.Parse(arguments);
        for (const char *help : {"h", "H", "?", "help"}) {
            if (params.GetValue(QString::fromLatin1(help)) == QLatin1String("1")) {
                printUsage(exeName, true);
                return 1;
            }
        }
        date = TRegionalSettings::ParseShortDate(params.GetValue(QStringLiteral("date=")));
        if (!date.isValid()) {
            printUsage(exeName, false);
            return 2;
        }
    }

    // The page goes to a file of this run alone in the working folder; the file goes on every
    // path out of the run, a failed or broken download included.
    QTemporaryFile tempFile(QDir::current().filePath(QStringLiteral("nbrb_rates_XXXXXX.htm")));
    if (!tempFile.open()) {
        throw ERateconvError(QStringLiteral("Не могу создать файл ") + tempFile.fileTemplate()
            + QStringLiteral(": ") + tempFile.errorString());
    }
    tempFile.close();
    const QString address = pageAddress(date);
    if (!DownloadToFile(address, tempFile.fileName()))
        throw ERateconvError(QStringLiteral("Не могу получить файл ") + address);

    const QString page = TCodePages::AnsiToWide(readWholeFile(tempFile.fileName()));
    std::unique_ptr<TDocument> document = THtmlParser().ParseText(page);
    const QString text = THtmlNbrb(date).FormatDocument(document.get());
    const QByteArray ansi = TCodePages::WideToAnsi(text);
    if (ansi.isEmpty())
        throw ERateconvError(QStringLiteral("Плохой формат файла."));
    const QByteArray oem = TCodePages::AnsiToOem(ansi);

    writeWholeFile(QDir::current().filePath(TRegionalSettings::ShortDate(date) + QStringLiteral(".txt")), oem);
    writeOut(oem + kLineBreak);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::setlocale(LC_CTYPE, "");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    int exitCode = 0;
    // Every error ends the run with its message as one line and exit code 0.
    try {
        exitCode = run(arguments, executablePath(argv[0]));
    } catch (const ERateconvError &error) {
        printLine(error.message());
    } catch (const std::bad_alloc &) {
        printLine(QStringLiteral("Недостаточно памяти"));
    } catch (const std::exception &error) {
        printLine(QString::fromLocal8Bit(error.what()));
    }
    curl_global_cleanup();
    return exitCode;
}
