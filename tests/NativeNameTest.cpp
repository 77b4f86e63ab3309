// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/NativeName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Checks that file names survive the way from directory bytes to UTF-16 and back, even when the
// bytes are not valid UTF-8. NativeNames takes a row of bytes through decode, then through encode
// and shown, and compares each result with the row. A separate test gives encode surrogates that
// are no escapes. The expected texts hold unpaired surrogates, so units passes their code units to
// QString without conversion.
QString units(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

struct NameBytes {
    const char* name;
    QByteArray bytes; // as the directory holds them
    std::u16string held; // as the program holds them
    std::u16string shown;
};

// Failure messages name the case, as the test name does.
void PrintTo(const NameBytes& c, std::ostream* out)
{
    *out << c.name;
}

class NativeNames : public ::testing::TestWithParam<NameBytes> { };

TEST_P(NativeNames, DecodeLosslesslyAndShowEscapesAsReplacementCharacters)
{
    const NameBytes& c = GetParam();
    const QString held = NativeName::decode(c.bytes);
    EXPECT_EQ(held, units(c.held));
    EXPECT_EQ(NativeName::encode(held), c.bytes) << "every byte comes back";
    EXPECT_EQ(NativeName::shown(held), units(c.shown));
}

// A byte that is no part of valid UTF-8 is held as 0xDC00 plus its value, so 0xF1 becomes U+DCF1.
// A broken sequence gives one escape per byte: E2 82 before x gives two.
INSTANTIATE_TEST_SUITE_P(Table, NativeNames,
    ::testing::Values(NameBytes { "Ascii", "taniec.seq", u"taniec.seq", u"taniec.seq" },
        NameBytes { "Polish", "\xC5\xBC\xC3\xB3\xC5\x82w.seq", u"\u017C\u00F3\u0142w.seq", u"\u017C\u00F3\u0142w.seq" },
        NameBytes { "Latin1Byte", "ta\xF1iec", u"ta\xDCF1iec", u"ta\uFFFDiec" },
        NameBytes { "LoneContinuation", "\x80", u"\xDC80", u"\uFFFD" },
        NameBytes { "TruncatedAtTheEnd", "a\xC5", u"a\xDCC5", u"a\uFFFD" },
        NameBytes { "TruncatedBeforeAscii", "\xE2\x82x", u"\xDCE2\xDC82x", u"\uFFFD\uFFFDx" },
        NameBytes { "Overlong", "\xC0\xAF", u"\xDCC0\xDCAF", u"\uFFFD\uFFFD" },
        NameBytes { "OverlongThreeBytes", "\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF", u"\uFFFD\uFFFD\uFFFD" },
        NameBytes { "EncodedSurrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80", u"\uFFFD\uFFFD\uFFFD" },
        NameBytes { "AboveUnicode", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80", u"\uFFFD\uFFFD\uFFFD\uFFFD" },
        // U+1F480 is the pair D83D DC80: its low half lies in the escapes' range.
        NameBytes { "PairLikeAnEscape", "\xF0\x9F\x92\x80.seq", u"\U0001F480.seq", u"\U0001F480.seq" },
        NameBytes { "EscapeAfterPair", "\xF0\x9F\x92\x80\xFF", u"\U0001F480\xDCFF", u"\U0001F480\uFFFD" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NativeName, UnpairedSurrogatesOutsideTheEscapesEncodeAsReplacementCharacter)
{
    // U+D800 and U+DC00 lie outside U+DC80 to U+DCFF, so they stand for no byte and become EF BF
    // BD, with no way back.
    EXPECT_EQ(NativeName::encode(units(u"a\xD800z")), QByteArray("a\xEF\xBF\xBDz"));
    EXPECT_EQ(NativeName::encode(units(u"\xDC00")), QByteArray("\xEF\xBF\xBD"));
}

} // namespace
