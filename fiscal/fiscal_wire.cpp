// The fiscal server's wire.
#include "fiscal_wire.h"

#include <finance/model/fin_check_fiscal.h>

#include <core/model/fw_txt.h>

#include <QDeadlineTimer>
#include <QHash>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>

#include <cmath>

namespace {

// Carries the fiscal server's protocol over one blocking socket and turns its result codes into
// Russian error texts. Writes are only queued; they are pushed out by Pause or by the next read,
// so a command has to end with a read before the wire is closed. Reads gather bytes in m_in until
// an integer or a whole line is there, and what is left over serves the next read. A broken
// connection or a non-zero result closes the wire before the exception leaves, and Open is then
// needed to use it again.
const QHash<int, QString> &resultMessages()
{
    static const QHash<int, QString> messages {
        {-1, QStringLiteral("Описание не найдено")},
        {-2, QStringLiteral("Неправильный пакет (длина)")},
        {-3, QStringLiteral("Неверный параметр в команде")},
        {-4, QStringLiteral("Устройство заблокировано")},
        {-5, QStringLiteral("Неверная последовательность вызова")},
        {-6, QStringLiteral("Нет прав для выполнения операции")},
        {-7, QStringLiteral("Контрольная лента полностью заполнена")},
        {-8, QStringLiteral("Не допускается при данной сфере применения")},
        {-9, QStringLiteral("Требуется закрытие смены")},
        {-10, QStringLiteral("Математическая ошибка(переполнение)")},
        {-11, QStringLiteral("Недопустимо при данном типе документа (отсутствии док-та)")},
        {-12, QStringLiteral("Неверный номер записи контрольной ленты")},
        {-13, QStringLiteral("Ошибка принтера")},
        {-14, QStringLiteral("Нулевая сумма документа")},
        {-15, QStringLiteral("Недостаточно средств")},
        {-16, QStringLiteral("Неверные суммы для оплаты")},
        {-17, QStringLiteral("Недостаточно наличных в кассе")},
        {-18, QStringLiteral("Слишком большая скидка")},
        {-19, QStringLiteral("Неверная сумма")},
        {-20, QStringLiteral("Ошибка фискальной памяти")},
        {-21, QStringLiteral("Неверная дата")},
        {-22, QStringLiteral("Повреждение фискальной памяти")},
        {-23, QStringLiteral("Нет свободных записей для перерегистрации")},
        {-24, QStringLiteral("Смена не закрыта")},
        {-25, QStringLiteral("Неверный пароль")},
        {-26, QStringLiteral("Налог запрещен")},
        {-27, QStringLiteral("Смена не откыта")},
        {-28, QStringLiteral("Запись уже отменена")},
        {-29, QStringLiteral("Аппарат не фискализирован")},
        {-30, QStringLiteral("Неизвестная команда")},
        {-31, QStringLiteral("Запрещено в текущем режиме")},
        {-32, QStringLiteral("Не все фискальные поля напечатаны")},
        {-33, QStringLiteral("Неверная цифровая подпись серийного номера устройства")},
        {-101, QStringLiteral("Ошибка при загрузке тегов шаблона")},
        {-102, QStringLiteral("Описание тега команды не найдено")},
        {-103, QStringLiteral("Описание тега реквизита не найдено")},
        {-201, QStringLiteral("Не достаточно памяти")},
        {-202, QStringLiteral("Задан не правильный тип налога")},
        {-203, QStringLiteral("Значение параметра не используется")},
        {-301, QStringLiteral("Нет ответа от ФР")},
        {-302, QStringLiteral("Ошибка при открытии порта")},
        {-303, QStringLiteral("Таймаут при работе с портом")},
        {-304, QStringLiteral("Ошибка при закрытии порта")},
        {-305, QStringLiteral("Размер пакета больше максимального")},
        {-306, QStringLiteral("Не правильный пакет")},
        {-307, QStringLiteral("Принтер занят")},
        {-308, QStringLiteral("Закончилась бумага")},
        {-309, QStringLiteral("Открыта крышка принтера")},
        {-310, QStringLiteral("Серийный номер КСА не совпадает с номером в чеке")},
    };
    return messages;
}

} // namespace

QString FiscalResultMessage(int code)
{
    // A code missing from the table gets the general word, so FiscalResultText(-999) still shows
    // the number: "Ошибка. Код ошибки -999".
    return resultMessages().value(code, QStringLiteral("Ошибка"));
}

QString FiscalResultText(int code)
{
    return FiscalResultMessage(code) + QStringLiteral(". Код ошибки ") + QString::number(code);
}

EFiscalResult::EFiscalResult(int code)
    : EFWError(FiscalResultText(code))
    , m_code(code)
{ }

QString FiscalNumberText(double value)
{
    // Infinity and NaN have no form on the wire and go as 0.
    if (!std::isfinite(value))
        value = 0;
    // Fifteen significant digits first (0.1 + 0.2 is 0,3), then the shortest plain form.
    const double rounded = QString::number(value, 'g', 15).toDouble();
    // The comparison also catches negative zero, which would otherwise be written as "-0".
    QString text = QString::number(rounded == 0 ? 0.0 : rounded, 'f', QLocale::FloatingPointShortest);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

bool FiscalNumberValue(const QString &text, double *value)
{
    // Accepts "12", "-3,5" and " 7.25 "; refuses "", "+5", ",5", "1 000" and "1e5". On a refusal
    // *value stays untouched.
    static const QRegularExpression form(QStringLiteral("^\\s*-?\\d+([,.]\\d+)?\\s*$"));
    if (!form.match(text).hasMatch())
        return false;
    *value = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    return true;
}

TFiscalWire::TFiscalWire(const QString &host, int port, int readLimitMs)
    : m_host(host)
    , m_port(port)
    , m_readLimitMs(readLimitMs)
{ }

TFiscalWire::~TFiscalWire()
{
    Close();
}

void TFiscalWire::Open()
{
    // Reopening drops the old socket together with unread bytes, so a new reply can't start with
    // the tail of an old one.
    Close();
    m_socket.reset(new QTcpSocket);
    m_socket->connectToHost(m_host, quint16(m_port));
    if (!m_socket->waitForConnected(m_readLimitMs)) {
        // The text belongs to the socket and has to be copied before the socket is destroyed.
        const QString why = m_socket->errorString();
        m_socket.reset();
        throw EFWError(QStringLiteral("Нет связи с фискальным сервером %1:%2: %3").arg(m_host).arg(m_port).arg(why));
    }
}

void TFiscalWire::Close()
{
    if (!m_socket)
        return;
    // Closes at once and discards what is still queued, without waiting for the peer.
    m_socket->abort();
    m_socket.reset();
    m_in.clear();
}

void TFiscalWire::broken(const QString &why)
{
    // Closing comes first, so whoever catches the exception sees IsOpen() false and can reopen.
    Close();
    throw EIdConnClosedGracefully(why);
}

void TFiscalWire::WriteInt(qint32 value)
{
    if (!m_socket)
        broken(QStringLiteral("Connection Closed Gracefully."));
    // Shifting the unsigned value gives the high byte first on any processor: 258 goes as 0, 0, 1,
    // 2 and -1 as four 0xFF bytes.
    const quint32 u = quint32(value);
    const char bytes[4] = {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
    m_socket->write(bytes, 4);
}

void TFiscalWire::WriteLine(const QString &text)
{
    if (!m_socket)
        broken(QStringLiteral("Connection Closed Gracefully."));
    QByteArray bytes;
    // A character the code page lacks goes as '?', as the server's own texts would.
    if (!EncodeWindows1251(text, bytes)) {
        QString plain = text;
        // Each character is tried alone, so only the ones that can't be encoded are replaced and
        // the rest of the line survives.
        for (QChar &c : plain) {
            QByteArray one;
            if (!EncodeWindows1251(QString(c), one))
                c = QLatin1Char('?');
        }
        EncodeWindows1251(plain, bytes);
    }
    bytes.append("\r\n");
    m_socket->write(bytes);
}

void TFiscalWire::flush()
{
    // One deadline spans the whole loop; a peer that takes the data in small portions can't extend
    // it.
    QDeadlineTimer deadline(m_readLimitMs);
    while (m_socket && m_socket->bytesToWrite() > 0) {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            broken(QStringLiteral("Connection Closed Gracefully."));
        if (!m_socket->waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))) && deadline.hasExpired())
            broken(QStringLiteral("Write timed out."));
    }
}

void TFiscalWire::Pause(int ms)
{
    flush();
    QThread::msleep(ulong(ms));
}

void TFiscalWire::fill(qsizetype wanted)
{
    if (!m_socket)
        broken(QStringLiteral("Connection Closed Gracefully."));
    // Queued commands must leave before the wait, or the server would have nothing to answer. The
    // read deadline starts afterwards, so sending doesn't use up the time for the reply.
    flush();
    QDeadlineTimer deadline(m_readLimitMs);
    for (;;) {
        // Reading comes before the state check, so a reply that arrived in full just before the
        // server hung up is still used.
        m_in += m_socket->readAll();
        // A positive count waits for that many bytes; zero waits for a line end.
        if (wanted > 0 ? m_in.size() >= wanted : m_in.contains('\n'))
            return;
        // Stops a stream without line ends from growing the buffer until the deadline.
        if (wanted == 0 && m_in.size() > FiscalMaxLine)
            broken(QStringLiteral("Reply line longer than 64 KB."));
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            broken(QStringLiteral("Connection Closed Gracefully."));
        if (deadline.hasExpired())
            broken(QStringLiteral("Read timed out."));
        if (!m_socket->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            // Data may have come in although the wait reported failure; the loop goes back to
            // collect it.
            if (m_socket->bytesAvailable() > 0)
                continue;
            if (m_socket->state() != QAbstractSocket::ConnectedState
                || m_socket->error() == QAbstractSocket::RemoteHostClosedError)
                broken(QStringLiteral("Connection Closed Gracefully."));
            if (deadline.hasExpired())
                broken(QStringLiteral("Read timed out."));
        }
    }
}

qint32 TFiscalWire::ReadInt()
{
    fill(4);
    const auto *u = reinterpret_cast<const uchar *>(m_in.constData());
    // The bytes are taken as unsigned, since a negative char would spread its sign over the higher
    // bytes. 0xFF, 0xFF, 0xFF, 0xFE gives -2.
    const qint32 v = qint32((quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]));
    m_in.remove(0, 4);
    return v;
}

QString TFiscalWire::ReadLine()
{
    fill(0);
    const qsizetype end = m_in.indexOf('\n');
    // fill returns as soon as it sees a line end, even when one large portion carried it past the
    // limit, so the length is checked again here.
    if (end > FiscalMaxLine)
        broken(QStringLiteral("Reply line longer than 64 KB."));
    QByteArray line = m_in.left(end);
    m_in.remove(0, end + 1);
    // Only the LF is required; a CR before it is dropped if present.
    if (line.endsWith('\r'))
        line.chop(1);
    return DecodeWindows1251(line);
}

void TFiscalWire::ReadResult()
{
    const qint32 code = ReadInt();
    if (code != 0) {
        // After a refusal the connection is given up, and the caller's remaining commands can't go
        // out on it.
        Close();
        throw EFiscalResult(code);
    }
}
