/*
 * Decides whether a PDF file's images claim no more pixels, and no more decoded bytes for the data
 * they carry, than fixed bounds allow. Claims first sweeps the file in chunks for every "obj",
 * "endstream" and written /Width or /Height, then parses each object from where its "obj" ends,
 * with Parser reading through a Source that charges every byte against a budget tied to the file's
 * size. A stream whose dictionary marks an image goes to claimHolds; any other stream,
 * cross-reference streams aside, is inflated within one shared budget and searched for inline
 * images, which get the same check. One refused claim, or a spent read budget, refuses the whole
 * file.
 */
#include "PDF/pdfimageclaims.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QMultiHash>
#include <QVector>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcClaims, "paginor.pdfrender.claims")

// Decoded image data that costs too little to be worth a bound: a megabyte, some milliseconds.
constexpr double kFreeBytes = double(1 << 20);
// The streams that may be page contents are searched for inline images; all of them together, decoded,
// up to this size. Beyond it the search alone would cost more than a thumbnail may.
constexpr qint64 kMaxContentBytes = qint64(64) << 20;
// The file is read in pieces of this size, never mapped: a file cut short meanwhile would end the program.
constexpr qint64 kWindow = qint64(1) << 16;
// The first pass reads the file in pieces of this size, each read 64 bytes longer so that a word
// crossing its end is still found whole.
constexpr qint64 kChunk = qint64(1) << 20;
// Parsing reads at most this many times the file's bytes: a file crafted to send every object's parse
// to its end is refused rather than read a thousand times.
constexpr qint64 kReadsPerByte = 8;
// The floor of the read budget: a 1 MB file still gets 64 Mi byte reads, while a 100 MB file gets
// 800 million.
constexpr qint64 kMinimumReads = qint64(64) << 20;
// Dictionaries and arrays nested deeper than this are passed by skipNested, not parsed, so the
// recursion of value stays bounded.
constexpr int kMaxDepth = 32;
// An array keeps its first this many items; the rest are parsed only to get past them.
constexpr int kMaxItems = 64;
// Words and names keep their first this many bytes; the bytes beyond are still read over.
constexpr int kMaxToken = 128;
// The expansion of filters whose output has no bound in their input; a chain holding one gets an
// infinite ratio, which skips the data-size check.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// Where needle first stands in bytes at or after from; -1 when nowhere. The file's passes run over every
// byte of it, and glibc's memmem is several times faster there than QByteArray::indexOf. The needle's
// length comes with it from where it is written, never from a search for its end.
int find(const QByteArray& bytes, std::string_view needle, int from = 0)
{
    // from equal to the size is allowed and searches an empty tail, which finds nothing for a
    // nonempty needle.
    if (from < 0 || from > bytes.size()) {
        return -1;
    }
    const void* at =
        memmem(bytes.constData() + from, size_t(bytes.size() - from), needle.data(), needle.size());
    return at ? int(static_cast<const char*>(at) - bytes.constData()) : -1;
}

// PDF whitespace, NUL included; -1, the end of the data, is not space.
bool isSpace(int c)
{
    return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool isDelimiter(int c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '/' || c == '%';
}

// -1 is never regular, so every loop over regular characters stops at the end of the data or once
// the read budget is spent.
bool isRegular(int c)
{
    return c >= 0 && !isSpace(c) && !isDelimiter(c);
}

// A hex digit's value, or -1 for any other byte; name() uses it for its #xx escapes.
int hexDigit(int c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The bytes of the file, or of a decoded stream, byte by byte through a window.
class Source
{
public:
    // Reading from a file: every byte asked for through at() costs one from readBudget, whether or
    // not its window is already held.
    Source(QFile* file, qint64 readBudget) : m_file(file), m_size(file->size()), m_budget(readBudget) {}
    // Reading from bytes held in memory: no budget, and the window is the whole data from position
    // 0.
    explicit Source(QByteArray bytes) : m_window(std::move(bytes)), m_size(m_window.size()), m_memory(true) {}

    qint64 size() const { return m_size; }
    // True once at() was refused for the budget; from then on every read looks like the end of the
    // data, so a spent budget can only be told from the real end by this.
    bool exhausted() const { return m_exhausted; }

    // The byte at pos, or -1 beyond the end.
    int at(qint64 pos)
    {
        // Out of range gives -1, which every parser loop takes as the end.
        if (pos < 0 || pos >= m_size) {
            return -1;
        }
        if (!m_memory) {
            // The budget never recovers: once below zero, every later read of the file returns -1.
            if (--m_budget < 0) {
                m_exhausted = true;
                return -1;
            }
            // A miss loads the aligned window that holds pos: pos 70000 loads bytes 65536 to
            // 131071.
            if (pos < m_start || pos >= m_start + m_window.size()) {
                m_start = pos - pos % kWindow;
                m_window = m_file->seek(m_start) ? m_file->read(kWindow) : QByteArray();
                // A window that comes back short, as from a file cut after its size was taken,
                // gives -1 past what was read.
                if (pos >= m_start + m_window.size()) {
                    return -1;
                }
            }
        }
        return uchar(m_window.at(int(pos - m_start)));
    }

    // A run of bytes in one read, charged to no budget; in file mode it drops the window, so the
    // next at() loads its own afresh.
    QByteArray read(qint64 pos, qint64 count)
    {
        if (m_memory) {
            // In memory the count is cut at the end of the data.
            return m_window.mid(int(pos), int(std::min<qint64>(count, m_size - pos)));
        }
        m_start = 0;
        m_window.clear();
        return m_file->seek(pos) ? m_file->read(count) : QByteArray();
    }

private:
    QFile* m_file = nullptr;
    QByteArray m_window;
    qint64 m_start = 0;
    qint64 m_size = 0;
    // Unlimited for memory sources; a file source takes its budget from the constructor.
    qint64 m_budget = std::numeric_limits<qint64>::max();
    bool m_memory = false;
    bool m_exhausted = false;
};

// One PDF object as far as the claims need it: of a dictionary only the entries named in wanted().
struct Value
{
    // None is the end of the data; Other is any value the checks do not look into, such as
    // strings, malformed numbers and stray closers.
    enum class Kind
    {
        None,
        Number,
        Name,
        Keyword,
        Ref,
        Array,
        Dict,
        Other
    };
    Kind kind = Kind::None;
    double number = 0;
    QByteArray text;
    // For Ref, the object number; the generation is read over but not kept.
    qint64 ref = -1;
    // At most kMaxItems array items.
    std::vector<Value> items;
    // Only the entries wanted() keeps, in file order; a key written twice stays twice, and the
    // checks weigh every copy.
    std::vector<std::pair<QByteArray, Value>> entries;
};

// The keys the checks read, in full and in the short forms of inline image dictionaries; every
// other entry is parsed only to get past it.
bool wanted(const QByteArray& key)
{
    static const char* const keys[] = {
        "Type",        "Subtype",    "Width",   "W",         "Height",   "H",      "BitsPerComponent",
        "BPC",         "ColorSpace", "CS",      "ImageMask", "IM",       "Filter", "F",
        "DecodeParms", "DP",         "Columns", "Length",    "Predictor"};
    return std::any_of(std::begin(keys), std::end(keys), [&](const char* name) { return key == name; });
}

// The lexer and parser of PDF objects, as poppler reads them.
class Parser
{
public:
    // pos is public: callers read where a value ended and move it themselves.
    Parser(Source& source, qint64 pos) : m_source(source), pos(pos) {}

    // Skips whitespace and comments, a comment running to the next CR or LF; stops at anything
    // else, the end of the data included.
    void skipSpace()
    {
        for (;;) {
            const int c = m_source.at(pos);
            if (isSpace(c)) {
                ++pos;
            } else if (c == '%') {
                int d = c;
                while (d >= 0 && d != '\n' && d != '\r') {
                    d = m_source.at(++pos);
                }
            } else {
                return;
            }
        }
    }

    // A keyword or other run of regular characters, its first kMaxToken bytes.
    QByteArray word()
    {
        // The whole run is consumed even past kMaxToken, so parsing resumes after it.
        QByteArray text;
        for (int c = m_source.at(pos); isRegular(c); c = m_source.at(++pos)) {
            if (text.size() < kMaxToken) {
                text += char(c);
            }
        }
        return text;
    }

    // pos is at '/'.
    QByteArray name()
    {
        // A # followed by two hex digits stands for one byte, so /A#42 gives AB; a # without them
        // is kept as it is.
        QByteArray text;
        ++pos;
        for (int c = m_source.at(pos); isRegular(c); c = m_source.at(pos)) {
            const int high = c == '#' ? hexDigit(m_source.at(pos + 1)) : -1;
            const int low = high >= 0 ? hexDigit(m_source.at(pos + 2)) : -1;
            if (low >= 0) {
                c = high * 16 + low;
                pos += 3;
            } else {
                ++pos;
            }
            if (text.size() < kMaxToken) {
                text += char(c);
            }
        }
        return text;
    }

    // Every branch consumes at least one byte, so the dictionary and array loops that call this
    // always advance.
    Value value(int depth = 0)
    {
        skipSpace();
        Value v;
        const int c = m_source.at(pos);
        // At the end of the data, or once the budget is spent, a value of kind None comes back.
        if (c < 0) {
            return v;
        }
        v.kind = Value::Kind::Other;
        if (c == '/') {
            v.kind = Value::Kind::Name;
            v.text = name();
        } else if (c == '(') {
            skipString();
        } else if (c == '<' && m_source.at(pos + 1) != '<') {
            skipHex();
        } else if (c == '<' || c == '[') {
            // At kMaxDepth the nested value is skipped whole and comes back as Other.
            if (depth >= kMaxDepth) {
                skipNested();
            } else if (c == '<') {
                dictionary(&v, depth);
            } else {
                array(&v, depth);
            }
        } else if (c == ')' || c == '>' || c == ']' || c == '{' || c == '}') {
            // A stray closer is consumed on its own, as a value of kind Other.
            ++pos;
        } else if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
            numberOrRef(&v);
        } else {
            // Any other regular run, such as true, null, ID or R, is a keyword.
            v.kind = Value::Kind::Keyword;
            v.text = word();
        }
        return v;
    }

    Source& m_source;
    qint64 pos = 0;

private:
    // Reads entries up to >> or the end of the data; a dictionary cut short keeps what it read.
    void dictionary(Value* v, int depth)
    {
        v->kind = Value::Kind::Dict;
        pos += 2;
        for (;;) {
            skipSpace();
            const int d = m_source.at(pos);
            if (d < 0) {
                return;
            }
            if (d == '>' && m_source.at(pos + 1) == '>') {
                pos += 2;
                return;
            }
            // Where a key should stand and no name does, the value there is read and dropped, and
            // the next key is looked for.
            if (d != '/') {
                value(depth + 1);
                continue;
            }
            const QByteArray key = name();
            Value item = value(depth + 1);
            // Unwanted values were still parsed whole, so the parse goes on right after them.
            if (wanted(key)) {
                v->entries.emplace_back(key, std::move(item));
            }
        }
    }

    void array(Value* v, int depth)
    {
        v->kind = Value::Kind::Array;
        ++pos;
        for (;;) {
            skipSpace();
            const int d = m_source.at(pos);
            if (d < 0) {
                return;
            }
            if (d == ']') {
                ++pos;
                return;
            }
            Value item = value(depth + 1);
            // Items past kMaxItems are parsed and dropped; an unclosed array ends at the end of
            // the data.
            if (v->items.size() < size_t(kMaxItems)) {
                v->items.push_back(std::move(item));
            }
        }
    }

    // A number as poppler's lexer reads it: sign, digits, a point and digits; then "G R" makes it a
    // reference.
    void numberOrRef(Value* v)
    {
        QByteArray text;
        bool integer = true;
        int c = m_source.at(pos);
        if (c == '+' || c == '-') {
            text += char(c);
            c = m_source.at(++pos);
        }
        for (; (c >= '0' && c <= '9') || c == '.'; c = m_source.at(++pos)) {
            integer = integer && c != '.';
            if (text.size() < kMaxToken) {
                text += char(c);
            }
        }
        bool ok = false;
        v->number = text.toDouble(&ok);
        v->kind = ok ? Value::Kind::Number : Value::Kind::Other;
        // Only an unsigned integer can start a reference.
        if (!ok || !integer || text.startsWith('+') || text.startsWith('-')) {
            return;
        }
        // The look-ahead for "G R" is undone when it does not match: "12 0 obj" leaves pos just
        // after 12, as a Number.
        const qint64 after = pos;
        skipSpace();
        const QByteArray generation = word();
        bool isGeneration = false;
        generation.toInt(&isGeneration);
        if (isGeneration) {
            skipSpace();
            if (word() == "R") {
                v->kind = Value::Kind::Ref;
                // "12 0 R" gives Ref 12.
                v->ref = text.toLongLong();
                return;
            }
        }
        pos = after;
    }

    void skipString()
    {
        // Balanced parentheses nest and a backslash hides the next byte; an unclosed string runs
        // to the end of the data.
        int level = 0;
        for (int c = m_source.at(pos); c >= 0; c = m_source.at(++pos)) {
            if (c == '\\') {
                ++pos;
            } else if (c == '(') {
                ++level;
            } else if (c == ')' && --level == 0) {
                ++pos;
                return;
            }
        }
    }

    void skipHex()
    {
        // Past the closing >, or to the end of the data.
        for (int c = m_source.at(++pos); c >= 0; c = m_source.at(++pos)) {
            if (c == '>') {
                ++pos;
                return;
            }
        }
    }

    // Past a dictionary or array too deeply nested to parse, without recursion.
    void skipNested()
    {
        // One count serves << and [ alike; strings and hex strings are skipped so their brackets
        // do not count. Starting at the opener, the first round sets it to 1.
        int level = 0;
        for (;;) {
            skipSpace();
            const int c = m_source.at(pos);
            if (c < 0) {
                return;
            }
            if (c == '(') {
                skipString();
            } else if (c == '<' && m_source.at(pos + 1) == '<') {
                ++level;
                pos += 2;
            } else if (c == '<') {
                skipHex();
            } else if (c == '[') {
                ++level;
                ++pos;
            } else if ((c == '>' && m_source.at(pos + 1) == '>') || c == ']') {
                --level;
                pos += c == ']' ? 1 : 2;
            } else {
                ++pos;
            }
            // Back at the level it started from, or below, the skip ends.
            if (level <= 0) {
                return;
            }
        }
    }
};

// Every entry under any of the keys, in file order, duplicates included; the pointers lead into
// dict and hold while it lives.
QVector<const Value*> entriesOf(const Value& dict, std::initializer_list<const char*> keys)
{
    QVector<const Value*> found;
    for (const auto& entry : dict.entries) {
        for (const char* key : keys) {
            if (entry.first == key) {
                found << &entry.second;
            }
        }
    }
    return found;
}

// The largest number an entry gives; -1 when none does.
struct Claim
{
    // -1 stands for no number found; any number found, zero included, lies above it.
    double value = -1;
    // A reference was given that leads to no number.
    bool unresolved = false;
};

// The checks over one file: pass one finds every object and every stream end, pass two reads each
// object's dictionary.
class Claims
{
public:
    // The file must stay open and alive while this object is used.
    explicit Claims(QFile* file) : m_file(source(file)) {}

    // The sweep must run before anything looks up object numbers or stream ends; the budget is
    // checked last because a spent budget makes every read look like the end of the data, which
    // the checks take as nothing to refuse.
    bool bearable()
    {
        findObjects();
        if (!sizesWritten()) {
            return false;
        }
        for (const qint64 object : qAsConst(m_objects)) {
            if (!objectBearable(object)) {
                return false;
            }
        }
        if (m_file.exhausted()) {
            qCInfo(lcClaims) << "the objects of the file cannot be read at little cost";
            return false;
        }
        return true;
    }

private:
    static Source source(QFile* file)
    {
        // The budget in byte reads: the larger of 64 Mi and eight for each byte of the file.
        return Source(file, std::max(kMinimumReads, file->size() * kReadsPerByte));
    }

    void findObjects()
    {
        const qint64 size = m_file.size();
        for (qint64 start = 0; start < size; start += kChunk) {
            // The 64 bytes past the chunk let "obj", "endstream" and a written size that cross
            // into the next chunk be seen whole here; matches starting at or past kChunk are left
            // to the next chunk, so none is counted twice.
            const QByteArray chunk = m_file.read(start, kChunk + 64);
            for (int i = find(chunk, "obj"); i >= 0 && i < kChunk; i = find(chunk, "obj", i + 1)) {
                const qint64 at = start + i;
                // A real "obj" has whitespace before it and no regular character after: "endobj"
                // and "objx" are passed over. The position kept is just past "obj", where the
                // object's value starts.
                if (isSpace(m_file.at(at - 1)) && !isRegular(m_file.at(at + 3))) {
                    // Chunks and matches come in file order, so m_objects and m_ends stay
                    // ascending, as the binary searches later need.
                    m_objects << at + 3;
                    const qint64 number = objectNumber(at);
                    if (number >= 0) {
                        // A number may stand for several objects; each position is kept under it.
                        m_numbered.insert(number, at + 3);
                    }
                }
            }
            for (int i = find(chunk, "endstream"); i >= 0 && i < kChunk;
                 i = find(chunk, "endstream", i + 1)) {
                m_ends << start + i;
            }
            findWrittenSizes(chunk, start);
        }
    }

    // Every "/Width n" and "/Height n" written in the file, wherever it stands.
    void findWrittenSizes(const QByteArray& chunk, qint64 start)
    {
        for (const bool width : {true, false}) {
            const std::string_view key = width ? std::string_view("/Width") : std::string_view("/Height");
            for (int i = find(chunk, key); i >= 0 && i < kChunk; i = find(chunk, key, i + 1)) {
                int p = i + int(key.size());
                // /WidthX is another name and is passed over.
                if (p < chunk.size() && isRegular(uchar(chunk.at(p)))) {
                    continue;
                }
                while (p < chunk.size() && isSpace(uchar(chunk.at(p)))) {
                    ++p;
                }
                double value = 0;
                bool digits = false;
                // Only the integer part is read: "/Width 12.5" records 12, and "/Width 10 0 R"
                // records 10, the object number, which can only raise the largest.
                for (; p < chunk.size() && chunk.at(p) >= '0' && chunk.at(p) <= '9'; ++p) {
                    value = value * 10 + (chunk.at(p) - '0');
                    digits = true;
                }
                if (digits) {
                    // The position kept is that of the slash.
                    m_writtenSizes.push_back({start + i, width, value});
                }
            }
        }
    }

    // A damaged dictionary may be read by poppler's recovery in a way no parse here follows, and it
    // still draws the image at the size written in it. So the largest width and height written
    // between two objects' starts, wherever they stand, are held to the limit of pixels too.
    bool sizesWritten()
    {
        QHash<int, std::pair<double, double>> largest;
        for (const WrittenSize& size : qAsConst(m_writtenSizes)) {
            // Region n holds what lies after the n-th object start and before the next: with
            // objects at 100 and 500, a size written at 300 falls in region 1, one at 50 in region
            // 0.
            const int region =
                int(std::upper_bound(m_objects.cbegin(), m_objects.cend(), size.pos) - m_objects.cbegin());
            auto& sides = largest[region];
            // Width and height are kept apart, each the largest in its region, even when they come
            // from different dictionaries.
            double& side = size.width ? sides.first : sides.second;
            side = std::max(side, size.value);
        }
        for (auto it = largest.cbegin(); it != largest.cend(); ++it) {
            // A region with only widths or only heights has 0 for the other side and passes.
            if (it->first * it->second > double(PdfImageClaims::kMaxPixels)) {
                qCInfo(lcClaims) << "an object is written to claim" << it->first << "x" << it->second
                                 << "pixels";
                return false;
            }
        }
        return true;
    }

    // The number of the object whose "obj" is at pos; -1 when it cannot be read backwards.
    qint64 objectNumber(qint64 pos)
    {
        qint64 p = pos - 1;
        // skip walks back over digits or over whitespace and tells how many bytes it passed; each
        // test reads through the budgeted Source.
        auto skip = [&](bool digits) {
            const qint64 from = p;
            while (p >= 0 &&
                   (digits ? (m_file.at(p) >= '0' && m_file.at(p) <= '9') : isSpace(m_file.at(p)))) {
                --p;
            }
            return from - p;
        };
        // Reading back from "obj": whitespace, the generation's digits, whitespace, each at least
        // one byte. In "\n12 0 obj" that leaves p on the 2.
        if (skip(false) == 0 || skip(true) == 0 || skip(false) == 0) {
            return -1;
        }
        const qint64 end = p;
        const qint64 length = skip(true);
        // The number may have 1 to 12 digits, which toLongLong always holds, and must not be glued
        // to a regular character before it; the start of the file reads as -1 and passes.
        if (length == 0 || length > 12 || isRegular(m_file.at(p))) {
            return -1;
        }
        return m_file.read(end - length + 1, length).toLongLong();
    }

    // Every number the entries give, references followed into the objects they name.
    Claim largest(const Value& dict, std::initializer_list<const char*> keys)
    {
        Claim claim;
        for (const Value* value : entriesOf(dict, keys)) {
            // Names, arrays and other kinds give nothing.
            if (value->kind == Value::Kind::Number) {
                claim.value = std::max(claim.value, value->number);
            } else if (value->kind == Value::Kind::Ref) {
                bool found = false;
                // Every object written under that number is read and each numeric one counts, so
                // the largest of all versions is the claim.
                for (const qint64 object : m_numbered.values(value->ref)) {
                    Parser parser(m_file, object);
                    const Value target = parser.value();
                    if (target.kind == Value::Kind::Number) {
                        claim.value = std::max(claim.value, target.number);
                        found = true;
                    }
                }
                // A reference none of whose objects is a number leaves the claim unresolved.
                claim.unresolved = claim.unresolved || !found;
            }
        }
        return claim;
    }

    Value resolved(const Value& value)
    {
        // Follows one reference; with several objects under the number, QMultiHash::value gives
        // the one inserted last, which is the last in the file. An unknown reference comes back
        // unchanged.
        if (value.kind != Value::Kind::Ref || !m_numbered.contains(value.ref)) {
            return value;
        }
        Parser parser(m_file, m_numbered.value(value.ref));
        return parser.value();
    }

    // The filters of an image's data in the order they decode it; unresolved when they cannot be told.
    QList<QList<QByteArray>> filterChains(const Value& dict, bool* unresolved)
    {
        QList<QList<QByteArray>> chains;
        // One chain for each Filter or F entry, so a doubled key yields two chains, weighed apart.
        for (const Value* entry : entriesOf(dict, {"Filter", "F"})) {
            const Value filter = resolved(*entry);
            QList<QByteArray> chain;
            if (filter.kind == Value::Kind::Name) {
                chain << filter.text;
            } else if (filter.kind == Value::Kind::Array) {
                for (const Value& item : filter.items) {
                    // An item may itself be a reference; one that is no name marks the chains
                    // unresolved but still holds its place.
                    const Value name = resolved(item);
                    if (name.kind != Value::Kind::Name) {
                        *unresolved = true;
                    }
                    chain << name.text;
                }
            } else {
                *unresolved = true;
            }
            chains << chain;
        }
        // Without a filter there is one empty chain, so callers may always take the first.
        if (chains.isEmpty()) {
            chains << QList<QByteArray>();
        }
        return chains;
    }

    // The most bytes one encoded byte can give through the filter; unbounded for the codecs that draw a
    // blank page of any size from a few bytes.
    static double expansion(const QByteArray& filter)
    {
        if (filter == "FlateDecode" || filter == "Fl") {
            return 1100; // deflate's limit, 1032
        }
        if (filter == "LZWDecode" || filter == "LZW") {
            return 1400; // a full code table, then a reset
        }
        if (filter == "DCTDecode" || filter == "DCT") {
            return 2048; // one bit a block of 64 samples, 4 components
        }
        if (filter == "RunLengthDecode" || filter == "RL") {
            return 64;
        }
        if (filter == "ASCII85Decode" || filter == "A85") {
            return 4;
        }
        if (filter == "CCITTFaxDecode" || filter == "CCF" || filter == "JBIG2Decode" ||
            filter == "JPXDecode") {
            return kUnbounded;
        }
        // Any other name counts as no expansion.
        return 1;
    }

    static int components(const Value& colourSpace)
    {
        const QByteArray& name = colourSpace.text;
        // An entry that is no name, such as an array or a reference, counts as one channel.
        if (colourSpace.kind != Value::Kind::Name) {
            return 1;
        }
        if (name == "DeviceRGB" || name == "RGB" || name == "CalRGB" || name == "Lab") {
            return 3;
        }
        if (name == "DeviceCMYK" || name == "CMYK") {
            return 4;
        }
        return 1;
    }

    // The size a JPEG 2000 code stream states in its header, in pixels; 0 when it cannot be found.
    double jpxPixels(Source& bytes, qint64 dataStart, qint64 dataBytes)
    {
        // Only the first window of the data is searched for the header.
        const QByteArray head = bytes.read(dataStart, std::min<qint64>(dataBytes, kWindow));
        const int siz = head.indexOf(QByteArray("\xFF\x4F\xFF\x51", 4));
        // The marker and the fields read after it must lie within what was read.
        if (siz < 0 || siz + 4 + 22 > head.size()) {
            return 0;
        }
        auto be32 = [&](int at) {
            return double((quint32(uchar(head[at])) << 24) | (quint32(uchar(head[at + 1])) << 16) |
                          (quint32(uchar(head[at + 2])) << 8) | quint32(uchar(head[at + 3])));
        };
        // Four 32-bit big-endian fields past the marker: the width is the first less the third,
        // the height the second less the fourth, each at least 0.
        const int at = siz + 2 + 2 + 2;
        return std::max(0.0, be32(at + 2) - be32(at + 10)) * std::max(0.0, be32(at + 6) - be32(at + 14));
    }

    bool claimHolds(Source& bytes, const Value& dict, qint64 dataStart, qint64 dataBytes)
    {
        const Claim width = largest(dict, {"Width", "W"});
        const Claim height = largest(dict, {"Height", "H"});
        // A size behind a reference that leads to no number cannot be bounded, so the file is
        // refused.
        if (width.unresolved || height.unresolved) {
            qCInfo(lcClaims) << "an image's size cannot be read";
            return false;
        }
        // Absent sizes read -1 and pass here.
        if (!(width.value >= 1) || !(height.value >= 1)) {
            return true; // poppler draws no image without a size
        }
        // Fractions are dropped before the product: 30000 x 20000 gives 6e8 pixels.
        const double pixels = std::floor(width.value) * std::floor(height.value);
        if (pixels > double(PdfImageClaims::kMaxPixels)) {
            qCInfo(lcClaims) << "an image claims" << width.value << "x" << height.value << "pixels";
            return false;
        }
        bool mask = false;
        for (const Value* value : entriesOf(dict, {"ImageMask", "IM"})) {
            mask = mask || (value->kind == Value::Kind::Keyword && value->text == "true");
        }
        // An image mask has one bit a pixel whatever BitsPerComponent says; a missing value reads
        // -1 and becomes 1.
        const double bits = mask ? 1 : std::max(1.0, largest(dict, {"BitsPerComponent", "BPC"}).value);
        int channels = 1;
        for (const Value* value : entriesOf(dict, {"ColorSpace", "CS"})) {
            // The most channels any ColorSpace entry gives.
            channels = std::max(channels, components(*value));
        }
        // Bytes of the decoded image, rows rounded up to whole bytes: 2480 x 3508 at 8 bits in RGB
        // gives 7440 bytes a row, 26,099,520 in all.
        const double decoded =
            std::ceil(std::floor(width.value) * bits * channels / 8) * std::floor(height.value);

        bool unresolved = false;
        double ratio = 1;
        bool ccitt = false;
        // The ratio is the largest over all chains, each the product of its filters: Flate then
        // DCT gives 1100 x 2048.
        for (const QList<QByteArray>& chain : filterChains(dict, &unresolved)) {
            double chainRatio = 1;
            for (const QByteArray& filter : chain) {
                chainRatio *= expansion(filter);
                ccitt = ccitt || filter == "CCITTFaxDecode" || filter == "CCF";
            }
            ratio = std::max(ratio, chainRatio);
            // A JPEG 2000 stream is held to the pixel limit by the size its own header states,
            // since its ratio is unbounded.
            if (!chain.isEmpty() && chain.first() == "JPXDecode" &&
                jpxPixels(bytes, dataStart, dataBytes) > double(PdfImageClaims::kMaxPixels)) {
                qCInfo(lcClaims) << "a JPEG 2000 image claims more than" << PdfImageClaims::kMaxPixels
                                 << "pixels";
                return false;
            }
        }
        // With 10,000 bytes of Flate data the bound is 11,000,000 bytes, so the 26 MB image above
        // is refused, while at most 1 MiB decoded passes. Unresolved filters or an unbounded ratio
        // skip this check and leave the pixel checks.
        if (!unresolved && std::isfinite(ratio) &&
            decoded > std::max(kFreeBytes, ratio * double(dataBytes))) {
            qCInfo(lcClaims) << "an image claims" << width.value << "x" << height.value << "pixels over"
                             << dataBytes << "bytes of data";
            return false;
        }
        if (ccitt) {
            // Each row is decoded at the stated column count.
            QVector<const Value*> parameters;
            // An array of parameter dictionaries is flattened, each item weighed on its own.
            for (const Value* entry : entriesOf(dict, {"DecodeParms", "DP"})) {
                if (entry->kind == Value::Kind::Array) {
                    for (const Value& item : entry->items) {
                        parameters << &item;
                    }
                } else {
                    parameters << entry;
                }
            }
            for (const Value* parameter : qAsConst(parameters)) {
                // Columns times the stated height may not exceed the pixel limit; absent Columns
                // reads -1 and passes.
                if (largest(*parameter, {"Columns"}).value * std::floor(height.value) >
                    double(PdfImageClaims::kMaxPixels)) {
                    qCInfo(lcClaims) << "a fax image claims more columns than any page has";
                    return false;
                }
            }
        }
        return true;
    }

    // The position of the "EI" that ends inline image data starting at from, or the end of the content.
    static qint64 inlineEnd(const QByteArray& content, qint64 from)
    {
        // EI must stand alone: whitespace or the start before it, a non-regular byte or the end
        // after it, so an EI inside a longer run is passed over.
        for (int i = find(content, "EI", int(from)); i >= 0; i = find(content, "EI", i + 1)) {
            if ((i == 0 || isSpace(uchar(content[i - 1]))) &&
                (i + 2 >= content.size() || !isRegular(uchar(content[i + 2])))) {
                return i;
            }
        }
        // Without such an EI the image data runs to the end of the content.
        return content.size();
    }

    bool inlineImagesHold(const QByteArray& content)
    {
        // The decoded content is parsed in memory, outside the file's read budget.
        Source bytes(content);
        for (int i = find(content, "BI"); i >= 0; i = find(content, "BI", i + 1)) {
            // BI must be a word on its own, not part of a longer run.
            if ((i > 0 && isRegular(uchar(content[i - 1]))) || isRegular(bytes.at(i + 2))) {
                continue;
            }
            Parser parser(bytes, i + 2);
            Value dict;
            dict.kind = Value::Kind::Dict;
            bool data = false;
            for (;;) {
                parser.skipSpace();
                // Names and their values form the image dictionary until the first other token.
                if (bytes.at(parser.pos) == '/') {
                    const QByteArray key = parser.name();
                    Value item = parser.value(1);
                    if (wanted(key)) {
                        dict.entries.emplace_back(key, std::move(item));
                    }
                    continue;
                }
                const Value word = parser.value(1);
                // That token must be ID for image data to follow; otherwise the BI was no image
                // and the search goes on.
                data = word.kind == Value::Kind::Keyword && word.text == "ID";
                break;
            }
            if (!data) {
                continue;
            }
            // The data starts one byte past ID, after the single whitespace byte that follows it.
            const qint64 start = parser.pos + 1;
            const qint64 end = inlineEnd(content, start);
            if (!claimHolds(bytes, dict, start, std::max<qint64>(0, end - start))) {
                return false;
            }
            // The search resumes past the EI, so a BI within the image data is not taken for a new
            // image.
            i = int(end);
        }
        return true;
    }

    static bool isFlate(const QByteArray& filter) { return filter == "FlateDecode" || filter == "Fl"; }

    // The decoded bytes of a stream that may be page contents, within what is left of kMaxContentBytes;
    // false when it cannot be decoded here or is too large.
    bool decodedContent(const Value& dict, qint64 dataStart, qint64 dataBytes, QByteArray* content)
    {
        bool unresolved = false;
        const QList<QList<QByteArray>> chains = filterChains(dict, &unresolved);
        const QList<QByteArray> chain = chains.first();
        // Only a single Filter entry made wholly of Flate, or no filter at all, can be decoded
        // here; a Predictor above 1 refuses it.
        if (unresolved || chains.size() > 1 || !std::all_of(chain.begin(), chain.end(), isFlate) ||
            largest(dict, {"Predictor"}).value > 1) {
            return false;
        }
        for (const Value* parameter : entriesOf(dict, {"DecodeParms", "DP"})) {
            const Value parameters = resolved(*parameter);
            // Parameters behind a reference to no object, or a Predictor that cannot be read,
            // refuse it too.
            if (parameters.kind == Value::Kind::Ref || largest(parameters, {"Predictor"}).value > 1 ||
                largest(parameters, {"Predictor"}).unresolved) {
                return false;
            }
            // An array of parameters is checked item by item.
            for (const Value& item : parameters.items) {
                if (largest(item, {"Predictor"}).value > 1) {
                    return false;
                }
            }
        }
        // The raw bytes are charged to the shared budget as well as what they inflate to: 1 MiB
        // read and 10 MiB inflated leave 53 MiB for the streams after.
        if (dataBytes > m_contentLeft) {
            return false;
        }
        *content = m_file.read(dataStart, dataBytes);
        m_contentLeft -= content->size();
        // Each Flate in the chain is one inflate over the previous output; an empty chain keeps
        // the raw bytes.
        for (int i = 0; i < chain.size(); ++i) {
            if (!inflated(content)) {
                return false;
            }
        }
        return true;
    }

    // Inflates in place, charging kMaxContentBytes; what precedes damaged data counts, as for poppler.
    bool inflated(QByteArray* data)
    {
        z_stream stream{};
        // inflateInit takes zlib-wrapped data.
        if (inflateInit(&stream) != Z_OK) {
            return false;
        }
        QByteArray out;
        QByteArray buffer(int(kWindow), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(data->data());
        stream.avail_in = uInt(data->size());
        int result = Z_OK;
        bool fits = true;
        // Inflates 64 KiB at a time and charges each piece as it comes, so a stream that would
        // overrun the budget stops within one piece of it.
        while (result == Z_OK && fits) {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            result = inflate(&stream, Z_NO_FLUSH);
            const int produced = buffer.size() - int(stream.avail_out);
            // A round that produces nothing without ending the stream stops the loop.
            if (produced == 0 && result == Z_OK) {
                break;
            }
            m_contentLeft -= produced;
            fits = m_contentLeft >= 0;
            out.append(buffer.constData(), produced);
        }
        inflateEnd(&stream);
        *data = out;
        // Only an overrun gives false; a damaged or cut stream gives true and what it produced.
        return fits;
    }

    // A stream that is no image may be drawn as page contents (whatever its dictionary says, poppler
    // draws what a page names): its inline images are checked.
    bool contentBearable(const Value& dict, qint64 dataStart, qint64 dataBytes)
    {
        QByteArray content;
        // A stream that cannot be decoded here refuses the file, as its inline images cannot be
        // checked.
        if (!decodedContent(dict, dataStart, dataBytes, &content)) {
            qCInfo(lcClaims) << "a stream cannot be searched for inline images at little cost";
            return false;
        }
        return inlineImagesHold(content);
    }

    bool objectBearable(qint64 object)
    {
        // Parses the value just past "obj"; only a dictionary followed by stream has data to
        // check.
        Parser parser(m_file, object);
        const Value dict = parser.value();
        if (dict.kind != Value::Kind::Dict) {
            return true;
        }
        parser.skipSpace();
        if (parser.word() != "stream") {
            return true;
        }
        qint64 dataStart = parser.pos;
        // The data begins after an optional CR and then an optional LF.
        if (m_file.at(dataStart) == '\r') {
            ++dataStart;
        }
        if (m_file.at(dataStart) == '\n') {
            ++dataStart;
        }
        // The first endstream at or past the data's start ends the data, or the end of the file
        // when there is none.
        const auto end = std::lower_bound(m_ends.cbegin(), m_ends.cend(), dataStart);
        qint64 dataBytes = (end == m_ends.cend() ? m_file.size() : *end) - dataStart;
        const Claim length = largest(dict, {"Length"});
        // The larger of that and Length, capped at the rest of the file, is taken: endstream 500
        // bytes on and Length 2000 give 2000. A negative or absent Length adds nothing.
        dataBytes = std::max(
            dataBytes, std::min<qint64>(qint64(std::max(0.0, length.value)), m_file.size() - dataStart));

        // Any size entry, or a Subtype that is or resolves to Image, makes the stream an image.
        bool image = !entriesOf(dict, {"Width", "W", "Height", "H"}).isEmpty();
        for (const Value* subtype : entriesOf(dict, {"Subtype"})) {
            const Value name = resolved(*subtype);
            image = image || (name.kind == Value::Kind::Name && name.text == "Image");
        }
        if (image) {
            return claimHolds(m_file, dict, dataStart, dataBytes);
        }
        for (const Value* type : entriesOf(dict, {"Type"})) {
            // The cross-reference stream, read by poppler before any page, is never page contents.
            if (type->kind == Value::Kind::Name && type->text == "XRef") {
                return true;
            }
        }
        // Every other stream is checked as if a page drew it as contents.
        return contentBearable(dict, dataStart, dataBytes);
    }

    struct WrittenSize
    {
        qint64 pos;
        bool width;
        double value;
    };

    // Budgeted reads of the file, shared by both passes and every Parser.
    Source m_file;
    // Positions just past each "obj", ascending.
    QVector<qint64> m_objects;
    std::vector<WrittenSize> m_writtenSizes;
    // Object number to every position where an object of that number starts.
    QMultiHash<qint64, qint64> m_numbered;
    // Positions of every endstream, ascending.
    QVector<qint64> m_ends;
    // What is left of kMaxContentBytes over all streams of the file; it drops below 0 only on the
    // piece that overruns it.
    qint64 m_contentLeft = kMaxContentBytes;
};

} // namespace

bool PdfImageClaims::bearable(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened is refused.
    if (!file.open(QIODevice::ReadOnly)) {
        qCInfo(lcClaims) << "cannot read" << path;
        return false;
    }
    // The file stays open for as long as the Claims built on it run.
    return Claims(&file).bearable();
}
