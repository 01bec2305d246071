// The script layer on QJSEngine: variables, compile check, run, Result, function modules.
#include "fw_script.h"

#include <core/base/fw_exceptions.h>
#include <core/model/fw_path.h>
#include <core/base/fw_types.h>

#include <QDateTime>
#include <QHash>
#include <QJSEngine>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QThreadStorage>

#include <atomic>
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

// Counts the changes of the registered modules: a pooled script made before a change has
// another set of functions and is not handed out again.
std::atomic<quint64> &moduleGeneration()
{
    static std::atomic<quint64> generation {0};
    return generation;
}

// At most this many compiled texts are kept per script (a pooled script sees many templates).
constexpr qsizetype KeptTexts = 64;
// Idle scripts a thread keeps for the next leases.
constexpr size_t PooledScripts = 4;

// Made in a script's engine once its globals are set up: a function that deletes every global
// added since and puts back every one changed since, and answers whether all of them are as
// they were. A global that global code declared ("var", "function") cannot be deleted: it is
// set to undefined and kept so from then on, as if it had never been given a value. The
// builtins the function uses are taken now, so that a script that replaced them cannot change
// what it does.
const char RestoreGlobalsSource[] = R"((function (g) {
    var names = Object.getOwnPropertyNames, same = Object.is;
    var baseNames = names(g), baseValues = [], known = Object.create(null);
    for (var i = 0; i < baseNames.length; ++i) {
        known[baseNames[i]] = true;
        baseValues[i] = g[baseNames[i]];
    }
    return function () {
        var now = names(g);
        for (var i = 0; i < now.length; ++i) {
            var added = now[i];
            if (known[added] === true || delete g[added])
                continue;
            g[added] = undefined;
            if (g[added] !== undefined)
                return false;
            known[added] = true;
            baseValues[baseNames.length] = undefined;
            baseNames[baseNames.length] = added;
        }
        for (var j = 0; j < baseNames.length; ++j) {
            var name = baseNames[j];
            if (!same(g[name], baseValues[j])) {
                g[name] = baseValues[j];
                if (!same(g[name], baseValues[j]))
                    return false;
            }
        }
        return true;
    };
})(this))";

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

// Reads a script text far enough to tell whether it runs the same as the body of a function as
// it does as global code: only then may one compiled function serve every run. Outside any
// function of its own the text must declare nothing with "var" or "function" (those would become
// locals of the body instead of globals that Variable reads back), must not "return" (global code
// refuses it), and must not use "arguments", a direct "eval" or "new.target". A text the scan
// cannot read for certain (a template literal, an unterminated string, comment or regular
// expression) is taken as global code, which is always right, only slower.
class BodyScan
{
public:
    explicit BodyScan(const QString &text)
        : m_text(text)
    {
    }

    bool runsSameAsBody()
    {
        const int n = int(m_text.size());
        while (m_pos < n) {
            const QChar c = m_text.at(m_pos);
            if (c.isSpace()) {
                ++m_pos;
            } else if (c == u'/' && m_pos + 1 < n && m_text.at(m_pos + 1) == u'/') {
                while (m_pos < n && m_text.at(m_pos) != u'\n')
                    ++m_pos;
            } else if (c == u'/' && m_pos + 1 < n && m_text.at(m_pos + 1) == u'*') {
                const int end = int(m_text.indexOf(QStringLiteral("*/"), m_pos + 2));
                if (end < 0)
                    return false;
                m_pos = end + 2;
            } else if (c == u'\'' || c == u'"') {
                if (!skipString(c))
                    return false;
                token(Token::Operand);
            } else if (c == u'`') {
                return false;
            } else if (c == u'/' && regexMayStart()) {
                if (!skipRegex())
                    return false;
                token(Token::Operand);
            } else if (c.isLetterOrNumber() || c == u'_' || c == u'$') {
                const int start = m_pos;
                while (m_pos < n
                    && (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == u'_' || m_text.at(m_pos) == u'$'))
                    ++m_pos;
                if (!word(QStringView(m_text).mid(start, m_pos - start)))
                    return false;
            } else {
                ++m_pos;
                if (!punctuator(c))
                    return false;
            }
        }
        return true;
    }

private:
    enum class Token { None, Operand, Word, Punctuator };

    void token(Token kind, const QString &text = QString())
    {
        m_last = kind;
        m_lastText = text;
        m_arrow = false;
    }

    bool atTopLevel() const { return m_functions == 0; }

    bool skipString(QChar quote)
    {
        for (++m_pos; m_pos < m_text.size(); ++m_pos) {
            const QChar c = m_text.at(m_pos);
            if (c == u'\\') {
                ++m_pos;
            } else if (c == quote) {
                ++m_pos;
                return true;
            } else if (c == u'\n') {
                return false;
            }
        }
        return false;
    }

    bool regexMayStart() const
    {
        if (m_last == Token::None)
            return true;
        if (m_last == Token::Operand)
            return false;
        if (m_last == Token::Word) {
            static const QStringList operators {QStringLiteral("return"), QStringLiteral("typeof"),
                QStringLiteral("instanceof"), QStringLiteral("in"), QStringLiteral("of"), QStringLiteral("new"),
                QStringLiteral("delete"), QStringLiteral("void"), QStringLiteral("throw"), QStringLiteral("case"),
                QStringLiteral("do"), QStringLiteral("else")};
            return operators.contains(m_lastText);
        }
        return m_lastText != QLatin1String(")") && m_lastText != QLatin1String("]");
    }

    bool skipRegex()
    {
        bool inClass = false;
        for (++m_pos; m_pos < m_text.size(); ++m_pos) {
            const QChar c = m_text.at(m_pos);
            if (c == u'\\') {
                ++m_pos;
            } else if (c == u'\n') {
                return false;
            } else if (c == u'[') {
                inClass = true;
            } else if (c == u']') {
                inClass = false;
            } else if (c == u'/' && !inClass) {
                ++m_pos;
                while (m_pos < m_text.size() && m_text.at(m_pos).isLetter())
                    ++m_pos;
                return true;
            }
        }
        return false;
    }

    // A "function" keyword where a statement may start declares a function.
    bool declarationPlace() const
    {
        if (m_last == Token::None)
            return true;
        if (m_last == Token::Word) {
            static const QStringList operators {QStringLiteral("return"), QStringLiteral("typeof"),
                QStringLiteral("void"), QStringLiteral("new"), QStringLiteral("delete"), QStringLiteral("throw"),
                QStringLiteral("in"), QStringLiteral("instanceof"), QStringLiteral("yield"), QStringLiteral("await")};
            return !operators.contains(m_lastText);
        }
        if (m_last == Token::Operand)
            return true;
        static const QString expressionBefore = QStringLiteral("=(,[!?&|+-*/%<>~^");
        return !expressionBefore.contains(m_lastText.right(1));
    }

    bool word(QStringView w)
    {
        const bool property = m_last == Token::Punctuator && m_lastText == QLatin1String(".");
        if (!property) {
            if (w == QLatin1String("function")) {
                if (atTopLevel() && declarationPlace())
                    return false;
                m_header = Header::Name;
            } else if (atTopLevel()
                && (w == QLatin1String("var") || w == QLatin1String("return") || w == QLatin1String("arguments")
                    || w == QLatin1String("eval"))) {
                return false;
            }
        } else if (w == QLatin1String("target") && m_beforeDot == QLatin1String("new") && atTopLevel()) {
            return false;
        }
        if (m_header == Header::Body)
            m_header = Header::None;
        const bool operand = w.front().isDigit() || property;
        token(operand ? Token::Operand : Token::Word, w.toString());
        return true;
    }

    bool punctuator(QChar c)
    {
        if (c == u'.')
            m_beforeDot = m_last == Token::Word ? m_lastText : QString();
        // An arrow's braces open its body.
        const bool arrow = c == u'>' && m_lastText == QLatin1String("=") && m_last == Token::Punctuator && m_adjacent;
        switch (c.unicode()) {
        case '(':
            if (m_header == Header::Name)
                m_header = Header::Parameters;
            if (m_header == Header::Parameters)
                ++m_parameterDepth;
            break;
        case ')':
            if (m_header == Header::Parameters && --m_parameterDepth == 0)
                m_header = Header::Body;
            break;
        case '{':
            if (m_header == Header::Body || m_arrow) {
                m_blocks.push_back(true);
                ++m_functions;
            } else {
                m_blocks.push_back(false);
            }
            m_header = Header::None;
            break;
        case '}':
            if (m_blocks.empty())
                return false;
            if (m_blocks.back())
                --m_functions;
            m_blocks.pop_back();
            break;
        default:
            break;
        }
        if (m_header == Header::Body && c != u')')
            m_header = Header::None;
        token(Token::Punctuator, QString(c));
        m_arrow = arrow;
        m_adjacent = true;
        // Two characters of one operator stand side by side.
        if (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            m_adjacent = false;
        return true;
    }

    enum class Header { None, Name, Parameters, Body };

    const QString &m_text;
    int m_pos = 0;
    Token m_last = Token::None;
    QString m_lastText;
    QString m_beforeDot;
    Header m_header = Header::None;
    int m_parameterDepth = 0;
    bool m_arrow = false;
    bool m_adjacent = false;
    std::vector<bool> m_blocks; // true: the body of a function
    int m_functions = 0;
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
    // The text compiled once as a function body, for a text that runs the same that way; the
    // text it was made from tells when SetText changed it.
    QJSValue compiled;
    QString compiledText;
    bool compiledTried = false;
    // Texts that compiled, with their compiled function (undefined for global code), so that
    // a text set again is not compiled again.
    QHash<QString, QJSValue> kept;
    // The module registry's generation the script was made under.
    quint64 generation = 0;
    // The function that puts the globals back for the next lease (made when pooled).
    QJSValue restoreGlobals;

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

    void takeError(const QJSValue &error, int lineOffset = 0)
    {
        errorMessage = errorText(error);
        errorLine = error.property(QStringLiteral("lineNumber")).toInt() - lineOffset;
    }

    // Parses the text as a function body; runs nothing (the text cannot escape the body).
    QJSValue functionOfText()
    {
        QJSValue global = engine.globalObject();
        global.setProperty(SourceSlot, text);
        const QJSValue function = engine.evaluate(QStringLiteral("new Function(") + SourceSlot + QLatin1Char(')'));
        global.deleteProperty(SourceSlot);
        return function;
    }

    void keepCompiled(const QJSValue &function)
    {
        compiledTried = true;
        compiledText = text;
        compiled = function.isCallable() && BodyScan(text).runsSameAsBody() ? function : QJSValue();
        if (function.isError())
            return;
        if (kept.size() >= KeptTexts)
            kept.clear();
        kept.insert(text, compiled);
    }

    // Takes the compiled form of the current text from the texts kept; false if it is none.
    bool takeKept()
    {
        const auto it = kept.constFind(text);
        if (it == kept.cend())
            return false;
        compiledTried = true;
        compiledText = text;
        compiled = it.value();
        return true;
    }

    // The compiled function of the current text, made on first use; undefined when the text
    // must run as global code.
    const QJSValue &compiledFunction()
    {
        if ((!compiledTried || compiledText != text) && !takeKept())
            keepCompiled(functionOfText());
        return compiled;
    }

    // Makes the script ready to be pooled: its globals as they are now are the ones every
    // lease starts from.
    void prepareReuse() { restoreGlobals = engine.evaluate(QLatin1String(RestoreGlobalsSource)); }

    // Puts the script back as it was made, but for its compiled texts; false if it cannot be.
    bool resetForReuse()
    {
        if (!restoreGlobals.isCallable() || generation != moduleGeneration().load())
            return false;
        const QJSValue restored = restoreGlobals.call();
        if (restored.isError() || !restored.toBool())
            return false;
        text.clear();
        sourceName.clear();
        errorMessage.clear();
        errorLine = 0;
        return true;
    }

    // How many lines the engine puts before a function body's first line.
    int bodyLineOffset()
    {
        static const int offset = [this] {
            QJSValue global = engine.globalObject();
            global.setProperty(SourceSlot, QStringLiteral("throw new Error('')"));
            const QJSValue probe = engine.evaluate(QStringLiteral("new Function(") + SourceSlot + QStringLiteral(")()"));
            global.deleteProperty(SourceSlot);
            return probe.property(QStringLiteral("lineNumber")).toInt() - 1;
        }();
        return offset;
    }

    QString positionText() const { return QString::number(errorLine); }
};

TFWScript::TFWScript()
    : d(std::make_unique<Private>())
{
    fwRegisterTypes();
    d->generation = moduleGeneration().load();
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
    if (d->takeKept())
        return true;
    // The function constructor parses the text as a body and runs nothing; the function it
    // makes is kept for the runs.
    const QJSValue checked = d->functionOfText();
    d->keepCompiled(checked);
    if (!checked.isError())
        return true;
    QJSValue global = d->engine.globalObject();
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
    // A text compiled once runs again without being compiled again (a file's records run the
    // same template thousands of times); it compiled, so any failure is one of running.
    if (const QJSValue &function = d->compiledFunction(); function.isCallable()) {
        const QJSValue result = function.callWithInstance(global);
        if (!result.isError())
            return;
        d->takeError(result, d->bodyLineOffset());
        throw EFWError(d->errorMessage);
    }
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

bool TFWScript::RunsCompiled()
{
    return d->compiledFunction().isCallable();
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
            ++moduleGeneration();
            return;
        }
    }
    modules().append(Module{name, factory, functions});
    ++moduleGeneration();
}

void UnregisterScriptModule(const QString &name)
{
    if (modules().removeIf([&](const Module &m) { return m.name == name; }) > 0)
        ++moduleGeneration();
}

namespace {

struct ScriptPool
{
    std::vector<std::unique_ptr<TFWScript>> idle;
};

// This thread's idle scripts; those of the main thread go when the application object does.
ScriptPool &scriptPool()
{
    static QThreadStorage<ScriptPool *> pools;
    if (!pools.hasLocalData())
        pools.setLocalData(new ScriptPool);
    return *pools.localData();
}

} // namespace

TFWScriptLease::TFWScriptLease()
{
    ScriptPool &pool = scriptPool();
    const quint64 now = moduleGeneration().load();
    while (!pool.idle.empty()) {
        std::unique_ptr<TFWScript> script = std::move(pool.idle.back());
        pool.idle.pop_back();
        if (script->d->generation == now) {
            m_script = std::move(script);
            return;
        }
    }
    m_script = std::make_unique<TFWScript>();
    m_script->d->prepareReuse();
}

TFWScriptLease::~TFWScriptLease()
{
    if (!m_script->d->resetForReuse())
        return;
    ScriptPool &pool = scriptPool();
    if (pool.idle.size() < PooledScripts)
        pool.idle.push_back(std::move(m_script));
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

QString SQLInLists(const QString &column, const QStringList &ids, int perList)
{
    QStringList lists;
    for (qsizetype i = 0; i < ids.size(); i += perList)
        lists << column + QStringLiteral(" in (") + ids.mid(i, perList).join(QLatin1Char(',')) + QLatin1Char(')');
    return lists.join(QStringLiteral(" or "));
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
