// The script layer on QJSEngine: variables, compile check, run, Result, function modules.
#include "fw_script.h"

#include <core/base/fw_exceptions.h>
#include <core/model/fw_path.h>
#include <core/base/fw_types.h>

#include <QDateTime>
#include <QJSEngine>
#include <QMetaMethod>
#include <QRegularExpression>

#include <cmath>
#include <vector>

namespace {

struct Module
{
    QString name;
    TScriptModuleFactory factory;
    QList<TScriptFunctionInfo> functions;
};

QList<Module> &modules()
{
    static QList<Module> list;
    return list;
}

const QString StartedFlag = QStringLiteral("__zelmarScriptStarted");
const QString SourceSlot = QStringLiteral("__zelmarScriptSource");

bool isDateLike(const QVariant &v)
{
    const QMetaType t = v.metaType();
    return t == QMetaType::fromType<TDateTime>() || t == QMetaType::fromType<TDate>()
        || t == QMetaType::fromType<TTime>() || t == QMetaType::fromType<TObjectID>()
        || t.id() == QMetaType::QDateTime || t.id() == QMetaType::QDate || t.id() == QMetaType::QTime;
}

// A plain number: no boolean, date or id.
bool isPlainNumber(const QVariant &v)
{
    double unused = 0;
    return v.metaType().id() != QMetaType::Bool && !isDateLike(v) && fwNumberOf(v, unused);
}

// Dates as day numbers, ids as numbers, anything else as the variant's own number.
double numericValue(const QVariant &v)
{
    const int id = v.metaType().id();
    if (id == QMetaType::QDateTime)
        return fwDateTimeToDays(v.toDateTime());
    if (id == QMetaType::QDate)
        return fwDateToDays(v.toDate());
    if (id == QMetaType::QTime)
        return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    double d = 0;
    return fwNumberOf(v, d) ? d : v.toDouble();
}

QJSValue toScript(QJSEngine &engine, const QVariant &v)
{
    if (!v.isValid())
        return QJSValue(QJSValue::UndefinedValue);
    if (v.isNull())
        return QJSValue(QJSValue::NullValue);
    if (isDateLike(v))
        return QJSValue(numericValue(v));
    const int id = v.metaType().id();
    if (id == QMetaType::QVariantList || id == QMetaType::QStringList) {
        const QVariantList items = v.toList();
        QJSValue array = engine.newArray(uint(items.size()));
        for (int i = 0; i < items.size(); ++i)
            array.setProperty(quint32(i), toScript(engine, items.at(i)));
        return array;
    }
    if (id == QMetaType::Bool)
        return QJSValue(v.toBool());
    if (id == QMetaType::QString)
        return QJSValue(v.toString());
    if (isPlainNumber(v))
        return QJSValue(v.toDouble());
    return engine.toScriptValue(v);
}

// The engine's failure text: the message alone for a plain Error, else "Name: message".
QString errorText(const QJSValue &error)
{
    if (error.property(QStringLiteral("name")).toString() == QLatin1String("Error"))
        return error.property(QStringLiteral("message")).toString();
    return error.toString();
}

const QRegularExpression &decimalText()
{
    static const QRegularExpression re(QStringLiteral("^\\s*-?\\d+(\\.\\d+)?\\s*$"));
    return re;
}

// The safety helpers as script functions.
class TScriptSafety : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE QString SQLNumber(const QJSValue &value)
    {
        return ScriptGuarded(this, [&] { return ::SQLNumber(value.toVariant()); });
    }
    Q_INVOKABLE QString SQLNumberList(const QJSValue &values)
    {
        return ScriptGuarded(this, [&] { return ::SQLNumberList(values.toVariant()); });
    }
    Q_INVOKABLE QString SQLQuote(const QJSValue &text)
    {
        if (text.isUndefined() || text.isNull())
            return QStringLiteral("NULL");
        return ::SQLQuote(text.toString());
    }

};

} // namespace

struct TFWScript::Private
{
    // Module objects outlive the engine that wraps them (members go in reverse order).
    std::vector<std::unique_ptr<QObject>> moduleObjects;
    QJSEngine engine;
    QString text;
    QString sourceName;
    QString errorMessage;
    int errorLine = 0;

    void install(QObject *object)
    {
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
        QJSValue wrapper = engine.newQObject(object);
        QJSValue global = engine.globalObject();
        const QMetaObject *m = object->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < m->methodCount(); ++i) {
            const QMetaMethod method = m->method(i);
            if (method.access() != QMetaMethod::Public
                || (method.methodType() != QMetaMethod::Method && method.methodType() != QMetaMethod::Slot))
                continue;
            const QString name = QString::fromLatin1(method.name());
            global.setProperty(name, wrapper.property(name));
        }
    }

    void takeError(const QJSValue &error)
    {
        errorMessage = errorText(error);
        errorLine = error.property(QStringLiteral("lineNumber")).toInt();
    }

    QString positionText() const { return QString::number(errorLine); }
};

TFWScript::TFWScript()
    : d(std::make_unique<Private>())
{
    fwRegisterTypes();
    d->moduleObjects.push_back(std::make_unique<TScriptSafety>());
    for (const Module &m : std::as_const(modules())) {
        if (QObject *o = m.factory ? m.factory() : nullptr)
            d->moduleObjects.push_back(std::unique_ptr<QObject>(o));
    }
    for (const auto &o : d->moduleObjects)
        d->install(o.get());
    d->engine.globalObject().setProperty(QStringLiteral("Result"), QString());
}

TFWScript::~TFWScript() = default;

void TFWScript::SetText(const QString &text)
{
    d->text = text;
}

void TFWScript::SetLines(const QStringList &lines)
{
    d->text = lines.join(QLatin1Char('\n'));
}

QString TFWScript::Text() const
{
    return d->text;
}

void TFWScript::SetSourceName(const QString &name)
{
    d->sourceName = name;
}

void TFWScript::AddVariable(const QString &name, const QString &type, const QVariant &value)
{
    const QString t = type.toLower();
    QJSValue v;
    if (t == QLatin1String("variant"))
        v = toScript(d->engine, value);
    else if (t == QLatin1String("string"))
        v = QJSValue(value.isValid() && !value.isNull() ? value.toString() : QString());
    else if (t == QLatin1String("double") || t == QLatin1String("tdatetime"))
        v = QJSValue(numericValue(value));
    else if (t == QLatin1String("boolean"))
        v = QJSValue(value.toBool());
    else if (t == QLatin1String("integer"))
        v = QJSValue(double(value.toLongLong()));
    else
        throw EFWError(QStringLiteral("TFWScript.AddVariable: unknown type ") + type + QStringLiteral(" of ") + name);
    d->engine.globalObject().setProperty(name, v);
}

bool TFWScript::Compile()
{
    d->errorMessage.clear();
    d->errorLine = 0;
    // The function constructor parses the text as a body and runs nothing.
    QJSValue global = d->engine.globalObject();
    global.setProperty(SourceSlot, d->text);
    const QJSValue checked = d->engine.evaluate(QStringLiteral("new Function(") + SourceSlot + QLatin1Char(')'));
    global.deleteProperty(SourceSlot);
    if (!checked.isError())
        return true;
    // A text that is no function body is no script either: evaluating it fails while parsing,
    // before anything runs, and gives the engine's full message and line.
    global.setProperty(StartedFlag, false);
    const QJSValue parsed = d->engine.evaluate(StartedFlag + QStringLiteral("=true;") + d->text, d->sourceName, 1);
    d->takeError(parsed.isError() ? parsed : checked);
    return false;
}

QString TFWScript::ErrorMessage() const
{
    return d->errorMessage;
}

QString TFWScript::ErrorPos() const
{
    return d->positionText();
}

void TFWScript::Execute()
{
    QJSValue global = d->engine.globalObject();
    global.setProperty(StartedFlag, false);
    // The flag is set by the first statement, on the text's first line so that lines keep
    // their numbers: an error with the flag unset is an error of the text's syntax.
    const QJSValue result = d->engine.evaluate(StartedFlag + QStringLiteral("=true;") + d->text, d->sourceName, 1);
    const bool started = global.property(StartedFlag).toBool();
    global.deleteProperty(StartedFlag);
    if (!result.isError())
        return;
    d->takeError(result);
    if (!started)
        throw EFWError(d->errorMessage + QStringLiteral(" Position: ") + d->positionText());
    throw EFWError(d->errorMessage);
}

QVariant TFWScript::Variable(const QString &name) const
{
    const QJSValue v = d->engine.globalObject().property(name);
    if (v.isUndefined())
        return QVariant();
    return v.toVariant();
}

QString TFWScript::ResultText() const
{
    const QJSValue v = d->engine.globalObject().property(QStringLiteral("Result"));
    if (v.isUndefined() || v.isNull())
        return QString();
    return v.toString();
}

void RegisterScriptModule(const QString &name, const TScriptModuleFactory &factory,
                          const QList<TScriptFunctionInfo> &functions)
{
    for (Module &m : modules()) {
        if (m.name == name) {
            m.factory = factory;
            m.functions = functions;
            return;
        }
    }
    modules().append(Module{name, factory, functions});
}

void UnregisterScriptModule(const QString &name)
{
    modules().removeIf([&](const Module &m) { return m.name == name; });
}

QStringList ScriptModules()
{
    QStringList names;
    for (const Module &m : std::as_const(modules()))
        names << m.name;
    return names;
}

QList<TScriptFunctionInfo> ScriptFunctions()
{
    QList<TScriptFunctionInfo> all;
    for (const Module &m : std::as_const(modules()))
        all += m.functions;
    return all;
}

void ScriptThrowError(QObject *moduleObject, const QString &message)
{
    QJSEngine *engine = moduleObject ? qjsEngine(moduleObject) : nullptr;
    if (!engine)
        throw EFWError(message);
    engine->throwError(message);
}

QString ScriptGuarded(QObject *moduleObject, const std::function<QString()> &work)
{
    try {
        return work();
    } catch (const EFWError &e) {
        ScriptThrowError(moduleObject, e.message());
        return QString();
    }
}

QString SQLNumber(const QVariant &value)
{
    if (isPlainNumber(value)) {
        const double d = value.toDouble();
        if (std::isfinite(d))
            return QString::number(d, 'f', QLocale::FloatingPointShortest);
    } else if (value.metaType() == QMetaType::fromType<TObjectID>()) {
        return QString::number(value.value<TObjectID>().toDouble(), 'f', QLocale::FloatingPointShortest);
    } else if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString();
        if (decimalText().match(text).hasMatch())
            return text.trimmed();
    }
    throw EFWError(QStringLiteral("Значение не является числом: ") + value.toString());
}

QString SQLNumberList(const QVariant &values)
{
    const int id = values.metaType().id();
    if (id != QMetaType::QVariantList && id != QMetaType::QStringList)
        return SQLNumber(values);
    QStringList parts;
    for (const QVariant &v : values.toList())
        parts << SQLNumber(v);
    return parts.join(QLatin1Char(','));
}

QString SQLQuote(const QVariant &text)
{
    if (!text.isValid() || text.isNull())
        return QStringLiteral("NULL");
    QString s = text.toString();
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

#include "fw_script.moc"
