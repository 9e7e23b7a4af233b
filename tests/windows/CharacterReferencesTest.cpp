/*
 * Tests ReadCharacterReferences, which replaces HTML named and numeric character references in a
 * QString in place, and ShowPageText, which puts a page's text into a QPlainTextEdit with those
 * references read. The table covers numbers without a closing ";", and zero, surrogate and
 * out-of-range code points, which become U+FFFD. It also covers 128 to 159 mapped as Windows-1252,
 * line-end references turned into spaces, and unknown, unterminated or overlong names left as
 * written.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "app/windows/CharacterReferences.h"
#include "app/windows/PageText.h"

namespace {
// ReadCharacterReferences edits its argument, so Read works on a copy and returns it, letting each
// case compare plain values.
QString Read(const QString& Text) {
    QString Copy = Text;
    ReadCharacterReferences(Copy);
    return Copy;
}
}  // namespace

TEST(CharacterReferences, ReadAsABrowserReadsThemInText) {
    const struct {
        const char16_t *In, *Out;
    } Cases[] = {
        {u"Nintendo 64 codes &amp; tips", u"Nintendo 64 codes & tips"},
        {u"&quot;Mario&quot; &copy; 1996 &mdash; &lt;b&gt;", u"\"Mario\" \u00A9 1996 \u2014 <b>"},
        {u"&eacute;&Eacute;&thetasym;&diams;", u"\u00E9\u00C9\u03D1\u2666"},
        {u"&#65;&#x42;&#X43;&#0067;", u"ABCC"},
        {u"&#128512; &#x1F600;", u"\U0001F600 \U0001F600"},  // past the BMP: two units
        {u"&#x10FFFF;", u"\U0010FFFF"},
        {u"&#65 and &#x41z", u"A and Az"},  // a number needs no ";"
        {u"&#0; &#x0;", u"\uFFFD \uFFFD"},
        {u"&#xD800;&#57343;", u"\uFFFD\uFFFD"},  // surrogates
        {u"&#x110000; &#1114112;", u"\uFFFD \uFFFD"},
        {u"&#99999999999999999999999999; &#xFFFFFFFFFFFFFFFFFFFF;", u"\uFFFD \uFFFD"},
        {u"&#150; &#146;&#x81;", u"\u2013 \u2019\u0081"},  // 128-159 as Windows-1252
        {u"a&#10;b&#13;c", u"a b c"},                       // a line end keeps the line
        {u"&nosuchname; &amp &AMP; &; &#; &#x; & alone", u"&nosuchname; &amp &AMP; &; &#; &#x; & alone"},
        {u"&thisnameiswaytoolongforanyentity;", u"&thisnameiswaytoolongforanyentity;"},
        {u"&&amp;&", u"&&&"},
        {u"AT&T &amp&amp;", u"AT&T &amp&"},
        {u"", u""},
        {u"no references", u"no references"},
        {u"ends in &", u"ends in &"},
        {u"ends in &#", u"ends in &#"},
        {u"ends in &amp", u"ends in &amp"},
    };
    for (const auto& C : Cases) {
        const QString In = QString::fromUtf16(C.In);
        EXPECT_EQ(Read(In), QString::fromUtf16(C.Out)) << In.toStdString();
    }
}

// The view shows the page's characters on the page's lines.
TEST(CharacterReferences, ThePageViewShowsThemRead) {
    QPlainTextEdit View;
    ShowPageText(View, "Nintendo 64 codes &amp; tips\n&quot;Master&quot; &#10; code");
    // The "&#10;" comes out as a space, so only the real newline splits the text, giving two
    // blocks.
    EXPECT_EQ(View.toPlainText(), "Nintendo 64 codes & tips\n\"Master\"   code");
    EXPECT_EQ(View.document()->blockCount(), 2);
}
