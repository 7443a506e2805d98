/*
 * Tests the Windows-1252 conversions in both directions. Decoding gives one character per byte,
 * and the five bytes the code page leaves undefined keep the code point of the same number, so any
 * byte string round trips. Encoding turns anything the code page cannot hold into a question mark.
 * Empty input gives empty output, and a 100,001-character text checks that long input is converted
 * whole.
 */
#include "platform/Codepage.h"

#include <gtest/gtest.h>

namespace {

TEST(Windows1252, ReadsEveryByte) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = platform::fromWindows1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text.at(0).unicode(), 0);
    EXPECT_EQ(text.at(0x41), QChar(u'A'));
    EXPECT_EQ(text.at(0x80), QChar(0x20AC)); // euro sign
    EXPECT_EQ(text.at(0x85), QChar(0x2026)); // ellipsis
    EXPECT_EQ(text.at(0x9F), QChar(0x0178));
    EXPECT_EQ(text.at(0xE9), QChar(0x00E9));
    for (int undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(text.at(undefined).unicode(), undefined);
    EXPECT_EQ(platform::toWindows1252(text), all);
}

TEST(Windows1252, WritesQuestionMarksForWhatItCannotHold) {
    EXPECT_EQ(platform::toWindows1252(QStringLiteral("año € …")), QByteArray("a\xF1o \x80 \x85"));
    // The emoji is a surrogate pair of two UTF-16 units, yet it yields a single '?', so the result
    // is the five bytes "a?b?c".
    EXPECT_EQ(platform::toWindows1252(QStringLiteral("a\u4E2Db\U0001F600c")), QByteArray("a?b?c"));
    EXPECT_EQ(platform::toWindows1252(QString()), QByteArray());
    EXPECT_EQ(platform::fromWindows1252(QByteArray()), QString());
}

TEST(Windows1252, LongTextsConvertWhole) {
    const QString text = QString(100000, QChar(0x00F1)) + QStringLiteral("€");
    const QByteArray bytes = platform::toWindows1252(text);
    ASSERT_EQ(bytes.size(), 100001);
    EXPECT_EQ(platform::fromWindows1252(bytes), text);
}

} // namespace
