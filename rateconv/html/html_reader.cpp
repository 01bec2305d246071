// A forgiving single-pass reader that cuts an HTML text into tokens.
#include <rateconv/html/html_reader.h>

#include <rateconv/html/html_names.h>

namespace {

// Cuts an HTML text into tokens and passes each to the handler of its kind, one token per ReadNext
// call. ReadNext clears the token, and the state then picks the routine: content between tags, the
// next attribute or the end of a start tag, or a piece of an attribute value. A start tag
// therefore spans several calls, with the state and the position carrying the progress between
// them. When a tag or reference cannot be read, the position returns to its "<" or "&", which is
// reported as an entity reference and stepped over, so the reader keeps moving forward.
enum class ReadState {
    Content, // between tags
    InStartTag, // after the element name or an attribute
    AfterAttributeName, // "=" may follow
    UnquotedValue,
    QuotedValue,
};

// Tab, line feed, carriage return and space only; a form feed or a no-break space counts as part
// of a name or value.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == 9 || u == 10 || u == 13 || u == 32;
}

// Letters A-Z only: names are compared as the tables write them.
QString lowerAscii(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(char16_t(c.unicode() + 32));
    }
    return text;
}

// Returns -1 for a character that is no digit of the base, which ends the digit loop in
// readReference.
int digitValue(QChar c, bool hex)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (hex && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (hex && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

struct THtmlReader::Private
{
    explicit Private(THtmlReader &q)
        : q(q)
    {
    }

    // The public object holds the handler slots and is what each handler receives.
    THtmlReader &q;
    QString text;
    qsizetype pos = 0; // the next character, counted from 0
    ReadState state = ReadState::Content;
    // Meaningful only in the state QuotedValue: the character that closes the value.
    QChar quote;

    // The current token.
    int nodeType = ttNone;
    QString prefix;
    QString localName;
    QString value;
    QString publicId;
    QString systemId;
    bool emptyElement = false;

    bool atEnd() const { return pos >= text.size(); }
    QChar cur() const { return text.at(pos); }
    // False at the end of the input, so callers can test for a character without asking atEnd
    // first; cur has no such guard.
    bool at(char16_t c) const { return !atEnd() && cur().unicode() == c; }

    void skipBlanks()
    {
        while (!atEnd() && isBlank(cur()))
            ++pos;
    }

    // Reads up to, not including, a blank, the end or one of the stop characters.
    QString readName(const char16_t *stops)
    {
        const qsizetype start = pos;
        while (!atEnd() && !isBlank(cur()) && !isStop(cur(), stops))
            ++pos;
        return text.mid(start, pos - start);
    }

    static bool isStop(QChar c, const char16_t *stops)
    {
        for (const char16_t *s = stops; *s; ++s) {
            if (c.unicode() == *s)
                return true;
        }
        return false;
    }

    // Whether the word stands at the position; letters A-Z match either case when asked.
    bool matches(const char *word, bool anyCase) const
    {
        qsizetype i = pos;
        for (const char *w = word; *w; ++w, ++i) {
            if (i >= text.size())
                return false;
            char16_t c = text.at(i).unicode();
            // Only the input is raised to capitals, so with anyCase the word itself must be given
            // in capitals.
            if (anyCase && c >= u'a' && c <= u'z')
                c = char16_t(c - 32);
            if (c != char16_t(*w))
                return false;
        }
        return true;
    }

    // Runs before each token, so a handler sees only what its own token set. The element name is
    // gone by OnStartTagEnd and the attribute name by OnAttributeEnd; a handler that needs them
    // there must have kept them.
    void clearToken()
    {
        nodeType = ttNone;
        prefix.clear();
        localName.clear();
        value.clear();
        publicId.clear();
        systemId.clear();
        emptyElement = false;
    }

    void setName(const QString &qualifiedName) { SplitQualifiedName(qualifiedName, prefix, localName); }

    void fire(int type, const THtmlReaderEvent &handler)
    {
        // Set before the call so that NodeType is right inside the handler. The test below matters
        // because calling an empty std::function throws.
        nodeType = type;
        if (handler)
            handler(q);
    }

    // Leaves the position alone; callers step over the "<" or "&" themselves after the report.
    void reportEntity(const QString &name)
    {
        setName(name);
        fire(ttEntityReference, q.OnEntityReference);
    }

    void readContent();
    bool readTag();
    bool readDocumentType();
    bool readReference();
    void readInStartTag();
    void endStartTag();
    void readValuePiece();
};

void THtmlReader::Private::readContent()
{
    if (at(u'<')) {
        // In "1 < 2" a blank follows the "<", so readTag finds no name and puts the position back;
        // "lt" is reported and " 2" becomes the next text.
        if (!readTag()) {
            reportEntity(QStringLiteral("lt"));
            ++pos;
        }
        return;
    }
    if (at(u'&')) {
        if (!readReference()) {
            reportEntity(QStringLiteral("amp"));
            ++pos;
        }
        return;
    }
    // The character here is neither "<" nor "&", so the run holds at least one character.
    // "a&amp;b" comes out as text "a", reference "amp" and text "b".
    const qsizetype start = pos;
    while (!atEnd() && cur() != u'&' && cur() != u'<')
        ++pos;
    value = text.mid(start, pos - start);
    fire(ttText, q.OnText);
}

bool THtmlReader::Private::readTag()
{
    const qsizetype start = pos;
    // Each failing path must return through this, because readContent expects the position to be
    // on the "<" again when it gets false.
    auto fail = [this, start] {
        pos = start;
        return false;
    };
    ++pos;
    if (atEnd())
        return fail();

    if (at(u'/')) {
        ++pos;
        if (atEnd())
            return fail();
        const QString name = lowerAscii(readName(u"/>"));
        if (name.isEmpty())
            return fail();
        // Whatever stands between the name and the ">" is dropped: "</TD x>" is reported as the
        // end tag "td".
        const qsizetype close = text.indexOf(QLatin1Char('>'), pos);
        if (close < 0)
            return fail();
        pos = close + 1;
        setName(name);
        fire(ttEndTag, q.OnEndTag);
        return true;
    }

    if (at(u'!')) {
        ++pos;
        if (atEnd())
            return fail();
        if (matches("DOCTYPE", true)) {
            if (!readDocumentType())
                return fail();
            return true;
        }
        if (matches("[CDATA[", false)) {
            pos += 7;
            // Without the closing mark the whole construct fails: its "<" is reported as "lt" and
            // the rest is read as ordinary content. Comments below follow the same rule.
            const qsizetype close = text.indexOf(QStringLiteral("]]>"), pos);
            if (close < 0)
                return fail();
            value = text.mid(pos, close - pos);
            pos = close + 3;
            fire(ttCDataSection, q.OnCDataSection);
            return true;
        }
        if (matches("--", false)) {
            pos += 2;
            const qsizetype close = text.indexOf(QStringLiteral("-->"), pos);
            if (close < 0)
                return fail();
            value = text.mid(pos, close - pos);
            pos = close + 3;
            fire(ttComment, q.OnComment);
            return true;
        }
        return fail();
    }

    // A start tag. Its name may not begin with the last character of the input.
    if (pos == text.size() - 1)
        return fail();
    const QString name = lowerAscii(readName(u"/>"));
    if (name.isEmpty())
        return fail();
    setName(name);
    // Only the name has been read when the element start is reported; attributes follow in later
    // calls, until endStartTag returns the state to Content.
    state = ReadState::InStartTag;
    fire(ttElement, q.OnElementStart);
    return true;
}

// Returns false with the position wherever reading stopped; readTag puts it back.
bool THtmlReader::Private::readDocumentType()
{
    pos += 7; // "DOCTYPE"
    skipBlanks();
    const QString name = readName(u"/>");
    if (name.isEmpty())
        return false;
    skipBlanks();
    readName(u"/>"); // PUBLIC or SYSTEM
    skipBlanks();
    if (atEnd())
        return false;
    // Whatever character stands here is taken as the quote of the public identifier.
    const QChar publicQuote = cur();
    ++pos;
    qsizetype close = text.indexOf(publicQuote, pos);
    if (close < 0)
        return false;
    const QString publicIdentifier = text.mid(pos, close - pos);
    pos = close + 1;
    skipBlanks();
    QString systemIdentifier;
    if (at(u'"')) {
        ++pos;
        close = text.indexOf(QLatin1Char('"'), pos);
        if (close < 0)
            return false;
        systemIdentifier = text.mid(pos, close - pos);
        pos = close + 1;
    }
    close = text.indexOf(QLatin1Char('>'), pos);
    if (close < 0)
        return false;
    pos = close + 1;
    // The token is filled only once the whole declaration has been read. On failure readContent
    // reports "lt" without another clearToken, so identifiers stored earlier would show up in that
    // token.
    setName(name);
    publicId = publicIdentifier;
    systemId = systemIdentifier;
    fire(ttDocumentType, q.OnDocumentType);
    return true;
}

bool THtmlReader::Private::readReference()
{
    const qsizetype start = pos;
    auto fail = [this, start] {
        pos = start;
        return false;
    };
    ++pos;
    if (atEnd())
        return fail();

    if (at(u'#')) {
        ++pos;
        bool hex = false;
        if (at(u'x') || at(u'X')) {
            hex = true;
            ++pos;
        }
        const int base = hex ? 16 : 10;
        int code = 0;
        while (!atEnd()) {
            const int digit = digitValue(cur(), hex);
            if (digit < 0)
                break;
            // "&#65;" gives 6, then 6 * 10 + 5 = 65, the letter "A"; "&#x41;" gives 4 * 16 + 1 =
            // 65 as well. Checking the limit after each digit also keeps the product within int,
            // however many digits follow.
            code = code * base + digit;
            if (code >= 65536)
                return fail();
            ++pos;
        }
        if (!at(u';'))
            return fail();
        ++pos;
        // The value is a single 16-bit unit, hence the limit of 65535 above. It is reported as
        // text, not as an entity reference.
        value = QString(QChar(char16_t(code)));
        fire(ttText, q.OnText);
        return true;
    }

    const QString name = readName(u"&;<");
    // A name counts only when ";" directly follows it. In "a & b" the name is empty and a blank
    // follows, so the "&" is reported as "amp".
    if (!at(u';'))
        return fail();
    ++pos;
    setName(name);
    fire(ttEntityReference, q.OnEntityReference);
    return true;
}

void THtmlReader::Private::readInStartTag()
{
    skipBlanks();
    const QString name = lowerAscii(readName(u"/=>"));
    // No name means that "/", "=", ">" or the end of the input stands here, and each of these ends
    // the attributes.
    if (name.isEmpty()) {
        endStartTag();
        return;
    }
    setName(name);
    state = ReadState::AfterAttributeName;
    fire(ttAttribute, q.OnAttributeStart);
}

void THtmlReader::Private::endStartTag()
{
    skipBlanks();
    if (at(u'/')) {
        emptyElement = true;
        ++pos;
    }
    // Everything up to the ">" is ignored; without one the input is read to its end.
    const qsizetype close = text.indexOf(QLatin1Char('>'), pos);
    pos = close < 0 ? text.size() : close + 1;
    state = ReadState::Content;
    fire(ttElement, q.OnStartTagEnd);
}

// Reports one piece of the value per call, or the end of the attribute. For title="a&amp;b" four
// calls give text "a", reference "amp", text "b" and the attribute end.
void THtmlReader::Private::readValuePiece()
{
    bool piece = true;
    if (state == ReadState::AfterAttributeName) {
        skipBlanks();
        // An attribute without "=" has no value: its start is followed directly by its end, with
        // no text between.
        if (!at(u'=')) {
            piece = false;
        } else {
            ++pos;
            skipBlanks();
            if (atEnd()) {
                piece = false;
            } else if (at(u'"') || at(u'\'')) {
                quote = cur();
                ++pos;
                state = ReadState::QuotedValue;
            } else {
                state = ReadState::UnquotedValue;
            }
        }
    }
    if (piece && !atEnd()) {
        if (at(u'&')) {
            if (!readReference()) {
                reportEntity(QStringLiteral("amp"));
                ++pos;
            }
            return;
        }
        const qsizetype start = pos;
        if (state == ReadState::QuotedValue) {
            while (!atEnd() && cur() != quote && cur() != u'&')
                ++pos;
        } else {
            while (!atEnd() && !isBlank(cur()) && !isStop(cur(), u"\"'/>"))
                ++pos;
        }
        // An empty run means the value is finished or was empty, as in alt="", and falls through
        // to the attribute end. Reporting it as text would add an empty piece after each value.
        if (pos > start) {
            value = text.mid(start, pos - start);
            fire(ttText, q.OnText);
            return;
        }
    }
    // No piece: the attribute ends.
    if (state == ReadState::QuotedValue && !atEnd())
        ++pos; // the closing quote
    state = ReadState::InStartTag;
    fire(ttAttribute, q.OnAttributeEnd);
}

THtmlReader::THtmlReader()
    : d(std::make_unique<Private>(*this))
{
}

THtmlReader::~THtmlReader() = default;

void THtmlReader::SetHtmlText(const QString &text)
{
    d->text = text;
    d->pos = 0;
}

bool THtmlReader::ReadNext()
{
    // Cleared before the end test, so after a false return NodeType is ttNone and the names are
    // empty.
    d->clearToken();
    if (d->atEnd())
        return false;
    switch (d->state) {
    case ReadState::Content:
        d->readContent();
        break;
    case ReadState::InStartTag:
        d->readInStartTag();
        break;
    case ReadState::AfterAttributeName:
    case ReadState::UnquotedValue:
    case ReadState::QuotedValue:
        d->readValuePiece();
        break;
    }
    return true;
}

int THtmlReader::NodeType() const
{
    return d->nodeType;
}

const QString &THtmlReader::Prefix() const
{
    return d->prefix;
}

const QString &THtmlReader::LocalName() const
{
    return d->localName;
}

QString THtmlReader::QualifiedName() const
{
    return JoinQualifiedName(d->prefix, d->localName);
}

const QString &THtmlReader::Value() const
{
    return d->value;
}

const QString &THtmlReader::PublicID() const
{
    return d->publicId;
}

const QString &THtmlReader::SystemID() const
{
    return d->systemId;
}

bool THtmlReader::IsEmptyElement() const
{
    return d->emptyElement;
}
