// The version-list reader and the version order, as tables.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "updatelist.h"

namespace updatelist_test {

namespace {

// Tables of literal input check the two functions behind the update notice: CompareVersions, which
// orders dotted version numbers, and ReadUpdateList, which picks version, download, instructions
// and history out of a raw byte body. This version is passed to the reader as the running one, and
// only history entries newer than it are expected back. Malformed, cut-off and very long bodies
// are included, and each has one exact or bounded result.
const QString kApp = QStringLiteral("4.9.3");
// Expected wherever the body has no instructions key at all.
const QString kDefault = QString::fromLatin1(kDefaultUpdateInstructions);

TEST(CompareVersions, Table)
{
    struct Row {
        const char* newv;
        const char* oldv;
        int expected;
    };
    // Parts are compared from the left and the first difference decides: 4.10 beats 4.9.9 because
    // 10 > 9, whatever follows. Only plain digits make a number, so a sign or a leading space
    // turns the part into 0. 18446744073709551615 is the largest unsigned 64-bit value; the pair
    // that differs by one would look equal if parts were held as doubles.
    const Row rows[] = {
        {"4.9.3", "4.9.3", 0},
        {"4.9.3", "4.9.3.0", 0},  // a missing part counts as 0
        {"4.9.3.1", "4.9.3", 1},
        {"5.0", "4.9.3", 1},       // fewer parts, yet newer
        {"1.0.0.0", "4.9.3", -1},  // more parts, yet older
        {"4.10", "4.9.9", 1},      // numbers, not text
        {"x.1", "0.1", 0},         // a part that is no number counts as 0
        {"abc", "0", 0},
        {"4..9", "4.0.9", 0},
        {"", "0", 0},
        {"99999999999999999999", "0", 0},  // does not fit in 64 bits
        {"18446744073709551615", "18446744073709551614", 1},
        {"+5", "0", 0},
        {" 5", "0", 0},
        {"4.9.4", "4.9.3", 1},
        {"0", "4.9.3", -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.newv) + " vs " + r.oldv);
        const QString a = QString::fromLatin1(r.newv), b = QString::fromLatin1(r.oldv);
        EXPECT_EQ(CompareVersions(a, b), r.expected);
        // Swapping the arguments must flip the sign exactly, so results are -1, 0 or 1 and not
        // just any negative or positive number.
        EXPECT_EQ(CompareVersions(b, a), -r.expected);
    }
}

TEST(ReadUpdateList, Table)
{
    struct Row {
        const char* name;
        QByteArray body;
        bool hasVersion;
        const char* version;
        bool hasDownload;
        const char* download;
        const char* instructions;  // null: the default sentence
        const char* history;
    };
    const Row rows[] = {
        {"full_list",
         "version=\"4.9.4\"\ndownload=\"https://example.org/v.tgz\"\n"
         "instructions=\"Install it.\"\nhistory_4.9.4=\"Fixes.\"\nhistory_4.9.2=\"Old.\"\n",
         true,
         "4.9.4",
         true,
         "https://example.org/v.tgz",
         "Install it.",
         "4.9.4Fixes."},
        {"history_entries_in_order",
         "history_5.0=\"five\"history_4.9.3=\"same\"history_4.10=\"ten\"",
         false,
         "",
         false,
         "",
         nullptr,
         "5.0five4.10ten"},
        // Position 0 counts: a list that begins with its history keeps it.
        {"history_at_the_start",
         "history_4.9.4=\"a\"\nversion=\"4.9.4\"",
         true,
         "4.9.4",
         false,
         "",
         nullptr,
         "4.9.4a"},
        {"empty_body", "", false, "", false, "", nullptr, ""},
        {"no_quotes",
         "version=4.9.4 download=https://x/",
         true,
         ".9.4 download=https://x/",
         true,
         "ttps://x/",
         nullptr,
         ""},
        {"version_as_last_bytes", "version=", true, "", false, "", nullptr, ""},
        {"version_and_quote_as_last_bytes", "version=\"", true, "", false, "", nullptr, ""},
        {"unterminated_value", "version=\"4.9.4", true, "4.9.4", false, "", nullptr, ""},
        {"empty_instructions", "instructions=\"\"", false, "", false, "", "", ""},
        {"first_occurrence_wins",
         "version=\"5.0\"version=\"6.0\"",
         true,
         "5.0",
         false,
         "",
         nullptr,
         ""},
        {"history_without_equals", "history_5.0 \"text\"", false, "", false, "", nullptr, ""},
        {"history_key_at_the_end", "history_5=", false, "", false, "", nullptr, "5"},
        {"history_mentioning_history",
         "history_5=\"see history_6=\"history_7=\"seven\"",
         false,
         "",
         false,
         "",
         nullptr,
         "5see history_6=7seven"},
        {"nul_ends_a_value",
         QByteArray("version=\"4.9", 12) + QByteArray(1, '\0') + "4\"",
         true,
         "4.9",
         false,
         "",
         nullptr,
         ""},
        {"markup_stays_text",
         "instructions=\"%1%2%3%4 <b>x</b>\"",
         false,
         "",
         false,
         "",
         "%1%2%3%4 <b>x</b>",
         ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const UpdateList l = ReadUpdateList(r.body, kApp);
        EXPECT_EQ(l.hasVersion, r.hasVersion);
        EXPECT_EQ(l.version, QString::fromUtf8(r.version));
        EXPECT_EQ(l.hasDownload, r.hasDownload);
        EXPECT_EQ(l.download, QString::fromUtf8(r.download));
        // An instructions key with an empty value stays empty; the default replaces only a missing
        // key.
        EXPECT_EQ(l.instructions, r.instructions ? QString::fromUtf8(r.instructions) : kDefault);
        EXPECT_EQ(l.history, QString::fromUtf8(r.history));
    }
}

TEST(ReadUpdateList, TextsAreUtf8AndInvalidBytesStayWithinTheBody)
{
    // The literal is split because a hex escape takes every hex digit that follows, so "\x9fe"
    // would be read as one escape.
    const UpdateList l = ReadUpdateList("instructions=\"Gr\xc3\xbc\xc3\x9f"
                                        "e\"",
                                        kApp);
    EXPECT_EQ(l.instructions, QStringLiteral("Gr\u00fc\u00dfe"));
    // The lone lead byte \xc3 stands right before the closing quote and must not swallow it, or
    // the value would run on into the history key.
    const QByteArray bad = "instructions=\"\xff\xfe\xc3\"history_5=\"\x80\x80\"";
    const UpdateList b = ReadUpdateList(bad, kApp);
    // Each invalid byte may become at most one character: three here, and below "5" plus two.
    EXPECT_LE(b.instructions.size(), 3);
    EXPECT_LE(b.history.size(), 3);
    EXPECT_TRUE(b.history.startsWith(QLatin1Char('5')));
}

TEST(ReadUpdateList, TenThousandHistoryEntriesAreAllRead)
{
    QByteArray body = "version=\"9.0\"\n";
    QString expected;
    for (int i = 0; i < 10000; ++i) {
        body += "history_5." + QByteArray::number(i) + "=\"t" + QByteArray::number(i) + "\"\n";
        // arg() fills both places, so i = 7 adds "5.7t7". All entries are newer than 4.9.3 and
        // none may be dropped.
        expected += QStringLiteral("5.%1t%1").arg(i);
    }
    const UpdateList l = ReadUpdateList(body, kApp);
    EXPECT_EQ(l.history, expected);
    // Reading only ever shortens: the entry for 7 takes 17 bytes in the body and gives 5
    // characters.
    EXPECT_LE(l.history.size(), body.size());
}

}  // namespace

}  // namespace updatelist_test
