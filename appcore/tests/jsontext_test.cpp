// ParseJsonText against Qt's own parser: the same document for every text, and the text Qt is
// handed never repeats a name within one object (which is where Qt's parser loses memory; the
// sanitizer pass runs the remote configuration fuzz target over texts that do).
#include <cctype>
#include <gtest/gtest.h>
#include <string>

#include <QJsonDocument>
#include <QJsonObject>

#include "jsontext.h"

#if defined(__SANITIZE_ADDRESS__)
#define LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEAK_CHECKED 1
#endif
#endif
#ifdef LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace jsontext_test {

namespace {

struct Case {
    const char* name;
    const char* text;
    const char* kept;  // what Qt is handed
};

// Texts without a repeated name are handed over untouched.
const Case kCases[] = {
    {"flat repeat", R"({"a":1,"a":2})", R"({"a":2})"},
    {"three of a name", R"({"a":1, "b":2, "a":{"x":[1]}, "a":3})", R"({"b":2, "a":3})"},
    {"container replaced", R"({"a":{"x":1},"b":0,"a":[2]})", R"({"b":0,"a":[2]})"},
    {"scalar replaces container", R"({"a":{"b":1}, "a":1})", R"({"a":1})"},
    {"escaped name", R"({"\u0061":[1],"a":2})", R"({"a":2})"},
    {"escapes that differ", R"({"a\n":[1],"a\t":2})", R"({"a\n":[1],"a\t":2})"},
    {"nested repeat", R"({"s":{"k":[1],"k":[2]},"t":1})", R"({"s":{"k":[2]},"t":1})"},
    {"repeat inside an overridden member", R"({"s":{"k":[1],"k":[2]},"s":0})", R"({"s":0})"},
    {"objects in an array are apart", R"([{"a":[1]},{"a":[2]}])", R"([{"a":[1]},{"a":[2]}])"},
    {"same name at two depths", R"({"a":{"a":[1]}})", R"({"a":{"a":[1]}})"},
    {"name in a string value", R"({"a":"\"a\":[1]","b":"}"})", R"({"a":"\"a\":[1]","b":"}"})"},
    {"byte order mark", "\xEF\xBB\xBF{\"a\":[1],\"a\":2}", "\xEF\xBB\xBF{\"a\":2}"},
    {"spaces kept", "{ \"a\" : [1] ,\n \"a\" : 2 }", "{ \"a\" : 2 }"},
    {"repeat before an error", R"({"a":[1],"a":[2],})", R"({"a":[2],})"},
    {"error before a repeat", R"({"a":[1] "a":[2]})", R"({"a":[1] "a":[2]})"},
    {"unterminated string", R"({"a":[1],"a)", R"({"a":[1],"a)"},
    {"escaped plain letter", R"({"\q":[1],"q":2})", R"({"q":2})"},
    {"bad unicode escape", R"({"\u12":[1],"\u12":2})", R"({"\u12":[1],"\u12":2})"},
    {"empty", "", ""},
    {"top scalar", "5", "5"},
};

// A literal's bytes, NUL bytes included.
template <size_t N> QByteArray Bytes(const char (&text)[N])
{
    return QByteArray(text, int(N - 1));
}

// Qt's own parser, the reference. On these texts it loses the memory of the values it drops (the
// fault ParseJsonText keeps the program from), so the leak checker ignores what it allocates.
QJsonDocument QtsDocument(const QByteArray& text)
{
#ifdef LEAK_CHECKED
    __lsan::ScopedDisabler qtLosesMemoryHere;
#endif
    return QJsonDocument::fromJson(text);
}

class JsonText : public testing::TestWithParam<Case> {};

TEST_P(JsonText, OverriddenMembersGoAndTheDocumentStaysQts)
{
    const Case& c = GetParam();
    const QByteArray text(c.text);
    EXPECT_EQ(QByteArray(c.kept), WithoutOverriddenMembers(text));
    const QJsonDocument ours = ParseJsonText(text);
    const QJsonDocument qts = QtsDocument(text);
    EXPECT_EQ(qts.isNull(), ours.isNull());
    EXPECT_EQ(qts.toJson(QJsonDocument::Compact), ours.toJson(QJsonDocument::Compact));
}

INSTANTIATE_TEST_SUITE_P(Table,
                         JsonText,
                         testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& row) {
                             std::string name;
                             for (const char* p = row.param.name; *p != '\0'; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Names holding a raw NUL byte, which Qt takes as equal when they agree up to it and are as long:
// no document, while the same names escaped stay apart. A NUL in a value is Qt's to judge.
TEST(JsonText, RawNulInANameGivesNoDocument)
{
    const QByteArray raw = Bytes("{\"o\0Lurl\":[1],\"o\0\0\0on\":true}");
    EXPECT_EQ(QByteArray(), WithoutOverriddenMembers(raw));
    EXPECT_TRUE(ParseJsonText(raw).isNull());
    const QByteArray escaped(R"({"o\u0000Lurl":[1],"o\u0000\u0000\u0000on":true})");
    EXPECT_EQ(2, ParseJsonText(escaped).object().size());
    const QByteArray inValue = Bytes("{\"a\":\"x\0y\",\"a\":[2]}");
    EXPECT_EQ(QByteArray("{\"a\":[2]}"), WithoutOverriddenMembers(inValue));
}

// A provisioning reply of a thousand repeats of one name: the last one wins, and Qt is handed a
// text of one member.
TEST(JsonText, ThousandRepeatsLeaveTheLast)
{
    QByteArray text = "{";
    for (int i = 0; i < 1000; ++i)
        text += "\"k\":{\"v\":" + QByteArray::number(i) + "},";
    text += "\"z\":0}";
    EXPECT_EQ(QByteArray(R"({"k":{"v":999},"z":0})"), WithoutOverriddenMembers(text));
    EXPECT_EQ(999, ParseJsonText(text).object().value("k").toObject().value("v").toInt());
}

}  // namespace

}  // namespace jsontext_test
