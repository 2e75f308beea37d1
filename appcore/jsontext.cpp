// ParseJsonText: a scan of the JSON text's structure, without building values, that finds the
// members a later member of the same name overrides.
#include "jsontext.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include <QHash>
#include <QString>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsStructural(char c)
{
    return c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == ':' || c == '"';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The string that starts at text[*at] (a quote): its value in *value when value is given, and
// *at just past its closing quote. False for an unterminated string or a bad "\u" escape.
bool ScanString(const QByteArray& text, int* at, QString* value)
{
    const int size = text.size();
    int i = *at + 1;
    int plain = i;  // start of the bytes not yet added to *value
    while (i < size && text[i] != '"') {
        if (text[i] != '\\') {
            ++i;
            continue;
        }
        if (value != nullptr)
            value->append(QString::fromUtf8(text.constData() + plain, i - plain));
        if (i + 1 >= size)
            return false;
        const char e = text[i + 1];
        ushort unit = 0;
        int length = 2;
        switch (e) {
        case '"':
        case '\\':
        case '/': unit = static_cast<ushort>(e); break;
        case 'b': unit = '\b'; break;
        case 'f': unit = '\f'; break;
        case 'n': unit = '\n'; break;
        case 'r': unit = '\r'; break;
        case 't': unit = '\t'; break;
        case 'u':
            if (i + 6 > size)
                return false;
            for (int k = 2; k < 6; ++k) {
                const int h = HexValue(text[i + k]);
                if (h < 0)
                    return false;
                unit = static_cast<ushort>(unit * 16 + h);
            }
            length = 6;
            break;
        default:
            // Qt takes any other escaped byte as the character of that value ("\q" is "q").
            unit = static_cast<uchar>(e);
            break;
        }
        if (value != nullptr)
            value->append(QChar(unit));
        i += length;
        plain = i;
    }
    if (i >= size)
        return false;
    if (value != nullptr)
        value->append(QString::fromUtf8(text.constData() + plain, i - plain));
    *at = i + 1;
    return true;
}

// One open object or array. For an object: where each member's name starts, in order, and the
// member of each name seen last.
struct Container {
    bool object = false;
    std::vector<int> memberStarts;
    QHash<QString, int> lastOfName;  // name -> index into memberStarts
};

enum class Want {
    kValue,            // a value (after ':' or ',' in an array, or at the top)
    kValueOrArrayEnd,  // just after '['
    kNameOrObjectEnd,  // just after '{'
    kName,             // after ',' in an object
    kNameSeparator,    // after a name
    kSeparatorOrEnd,   // after a value inside a container
    kNothing,          // after the top value
};

// The byte ranges [first, second) of the overridden members, in the order found. Stops where the
// text stops being JSON, or at a name that holds a raw NUL byte (*nulInName set).
std::vector<std::pair<int, int>> OverriddenMembers(const QByteArray& text, bool* nulInName)
{
    std::vector<std::pair<int, int>> ranges;
    std::vector<Container> open;
    const int size = text.size();
    int i = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;  // Qt skips a byte order mark
    Want want = Want::kValue;
    const auto valueDone = [&open, &want] {
        want = open.empty() ? Want::kNothing : Want::kSeparatorOrEnd;
    };
    while (i < size) {
        const char c = text[i];
        if (IsSpace(c)) {
            ++i;
            continue;
        }
        switch (want) {
        case Want::kNothing: return ranges;
        case Want::kNameOrObjectEnd:
        case Want::kName: {
            if (c == '}' && want == Want::kNameOrObjectEnd) {
                open.pop_back();
                ++i;
                valueDone();
                break;
            }
            if (c != '"')
                return ranges;
            Container& object = open.back();
            const int start = i;
            QString name;
            if (!ScanString(text, &i, &name))
                return ranges;
            if (std::memchr(text.constData() + start, '\0', size_t(i - start)) != nullptr) {
                *nulInName = true;
                return ranges;
            }
            const int index = static_cast<int>(object.memberStarts.size());
            object.memberStarts.push_back(start);
            const auto earlier = object.lastOfName.find(name);
            if (earlier != object.lastOfName.end()) {
                // The earlier member runs up to this one's name: its value, its comma and the
                // spaces around them go with it.
                ranges.emplace_back(object.memberStarts[size_t(*earlier)],
                                    object.memberStarts[size_t(*earlier) + 1]);
                *earlier = index;
            } else {
                object.lastOfName.insert(name, index);
            }
            want = Want::kNameSeparator;
            break;
        }
        case Want::kNameSeparator:
            if (c != ':')
                return ranges;
            ++i;
            want = Want::kValue;
            break;
        case Want::kSeparatorOrEnd:
            if (c == ',') {
                ++i;
                want = open.back().object ? Want::kName : Want::kValue;
            } else if ((c == '}' && open.back().object) || (c == ']' && !open.back().object)) {
                open.pop_back();
                ++i;
                valueDone();
            } else {
                return ranges;
            }
            break;
        case Want::kValueOrArrayEnd:
            if (c == ']') {
                open.pop_back();
                ++i;
                valueDone();
                break;
            }
            [[fallthrough]];
        case Want::kValue:
            if (c == '{' || c == '[') {
                open.emplace_back();
                open.back().object = c == '{';
                ++i;
                want = c == '{' ? Want::kNameOrObjectEnd : Want::kValueOrArrayEnd;
            } else if (c == '"') {
                if (!ScanString(text, &i, nullptr))
                    return ranges;
                valueDone();
            } else if (!IsStructural(c)) {
                // A number or a literal: Qt judges its spelling.
                while (i < size && !IsStructural(text[i]) && !IsSpace(text[i]))
                    ++i;
                valueDone();
            } else {
                return ranges;
            }
            break;
        }
    }
    return ranges;
}

}  // namespace

QByteArray WithoutOverriddenMembers(const QByteArray& text)
{
    bool nulInName = false;
    std::vector<std::pair<int, int>> ranges = OverriddenMembers(text, &nulInName);
    if (nulInName)
        return QByteArray();
    if (ranges.empty())
        return text;
    // A member inside an overridden one goes with it: ranges nest, they never cross.
    std::sort(ranges.begin(), ranges.end());
    QByteArray kept;
    kept.reserve(text.size());
    int from = 0;
    for (const auto& range : ranges) {
        if (range.first < from)
            continue;
        kept.append(text.constData() + from, range.first - from);
        from = range.second;
    }
    kept.append(text.constData() + from, text.size() - from);
    return kept;
}

QJsonDocument ParseJsonText(const QByteArray& text)
{
    return QJsonDocument::fromJson(WithoutOverriddenMembers(text));
}
