#include "platform/xml/reader.h"
#include "platform/xml/tests/strays.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

QByteArray nested(int levels, const QByteArray& inside = "x") {
    return QByteArray("<b>").repeated(levels) + inside + QByteArray("</b>").repeated(levels);
}

QByteArray attributes(int count) {
    QByteArray tag = "<a";
    for (int i = 0; i < count; ++i) tag += " a" + QByteArray::number(i) + "=\"\"";
    return tag + "/>";
}

// The text in that encoding, its byte order mark first when asked.
QByteArray encoded(const QString& text, QStringConverter::Encoding encoding, bool bom = true) {
    return QStringEncoder(encoding,
                          bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default)(text);
}

// Reads the whole text; the reason of its refusal, empty when it was read whole.
QString readAll(const QByteArray& xml, const xmlbound::Bounds& bounds, long long* line = nullptr,
                long long* column = nullptr) {
    xmlbound::Reader r(xml, bounds);
    while (!r.AtEnd()) r.Next();
    if (line) *line = r.Line();
    if (column) *column = r.Column();
    return r.Refused() ? r.Reason() : QString();
}

// Each bound refuses the text where it is passed, with its reason, whatever the text holds after
// it: a text far over a bound costs what lies before the place it is passed.
TEST(BoundedReader, EachBoundRefusesTheTextWhereItIsPassed) {
    const xmlbound::Bounds small{4, 10, 3, 12};
    const struct {
        const char* what;
        QByteArray xml;
        const char* reason;
        long long column; // where the reader stops
    } cases[] = {
        {"within the bounds", "<r>" + nested(3) + "<a x=\"1\" y=\"2\" z=\"3\"/></r>", "", 0},
        {"nested deeper", "<r>" + nested(60000) + "</r>", "imbrication de plus de 4 niveaux", 16},
        {"too many elements", "<r>" + QByteArray("<m/>").repeated(9000000) + "</r>", "plus de 10 éléments",
         44},
        {"too many attributes on a tag", "<r>" + attributes(250000) + "</r>",
         "élément de plus de 3 attributs", 4},
        {"too many attributes in all", "<r>" + QByteArray("<a x=\"\" y=\"\"/>").repeated(100) + "</r>",
         "plus de 12 attributs en tout", 102},
        {"a document type", "<!DOCTYPE r [<!ENTITY e \"eeee\">]><r>&e;</r>",
         "déclaration de type de document", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        long long line = 0, column = 0;
        EXPECT_EQ(readAll(c.xml, small, &line, &column), QString::fromUtf8(c.reason));
        if (c.column) {
            EXPECT_EQ(line, 1);
            EXPECT_EQ(column, c.column);
        }
    }
}

// The bounds are counted on the characters the reader decodes, whatever the encoding: a name
// holding "Ģ" (U+0122, whose low byte is a quote) hides nothing in UTF-16, a tag over the bound
// is refused where it begins in every encoding, and a declaration where it begins, not once the
// reader has read the fifty thousand attributes it declares.
TEST(BoundedReader, TheBoundsAreCountedOnTheTextAsItIsDecoded) {
    const xmlbound::Bounds bounds{16, 1'000'000, 32, 1'000'000};
    QString many = QStringLiteral("<r>\n<Ma\u0122l");
    for (int i = 0; i < 100000; ++i) many += QStringLiteral(" a%1=\"\"").arg(i);
    many += QStringLiteral("/></r>");
    QString declared = QStringLiteral("<?xml version=\"1.0\"?>\n  <!DOCTYPE r [<!ATTLIST r");
    for (int i = 0; i < 50000; ++i) declared += QStringLiteral(" a%1 CDATA \"x\"").arg(i);
    declared += QStringLiteral(">]><r/>");
    const struct {
        const char* what;
        QByteArray xml;
        const char* reason;
        long long line, column;
    } cases[] = {
        {"UTF-16 LE", encoded(many, QStringConverter::Utf16LE), "élément de plus de 32 attributs", 2, 1},
        {"UTF-16 BE", encoded(many, QStringConverter::Utf16BE), "élément de plus de 32 attributs", 2, 1},
        {"UTF-16 LE without its mark", encoded(many, QStringConverter::Utf16LE, false),
         "élément de plus de 32 attributs", 2, 1},
        {"UTF-32 LE", encoded(many, QStringConverter::Utf32LE), "élément de plus de 32 attributs", 2, 1},
        {"UTF-8", encoded(many, QStringConverter::Utf8, false), "élément de plus de 32 attributs", 2, 1},
        {"UTF-8 with its mark", encoded(many.mid(4), QStringConverter::Utf8),
         "élément de plus de 32 attributs", 1, 1},
        {"a declaration in UTF-8", declared.toUtf8(), "déclaration de type de document", 2, 3},
        {"a declaration in UTF-16", encoded(declared, QStringConverter::Utf16LE),
         "déclaration de type de document", 2, 3},
        {"a declaration after the root", "<r/>\n<!DOCTYPE r>", "déclaration de type de document", 2, 1},
        {"an encoding the reader lacks", "<?xml version=\"1.0\" encoding=\"X-NULLE-PART\"?><r/>",
         "encodage « X-NULLE-PART » non pris en charge", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        long long line = 0, column = 0;
        EXPECT_EQ(readAll(c.xml, bounds, &line, &column), QString::fromUtf8(c.reason));
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(column, c.column);
    }
}

// A text that strays from Unicode is refused where it strays, before any of it is read: the
// reader's first token is the refusal, whatever follows (here an instruction the stream reader
// would close on the stray, then a tag over the bound that a scan stopped in that instruction
// would never count).
TEST(BoundedReader, ATextStrayingFromUnicodeIsRefusedWhereItStraysBeforeAnyReading) {
    const xmlbound::Bounds bounds{16, 1'000'000, 32, 1'000'000};
    QString after = QStringLiteral("><a");
    for (int i = 0; i < 33; ++i) after += QStringLiteral(" a%1=\"\"").arg(i);
    after += QStringLiteral("/></r>");
    for (const strays::Stray& s : strays::Cases()) {
        SCOPED_TRACE(s.what);
        for (const bool declared : {false, true}) {
            SCOPED_TRACE(declared);
            const QString before = declared
                                       ? QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\n<?p ")
                                       : QStringLiteral("<r>\n<?p ");
            xmlbound::Reader r(strays::Around(s, before, after), bounds);
            EXPECT_EQ(r.Next(), QXmlStreamReader::Invalid);
            EXPECT_TRUE(r.Refused());
            EXPECT_EQ(r.Reason(), strays::Reason());
            EXPECT_EQ(r.Line(), 2);
            EXPECT_EQ(r.Column(), 5);
        }
    }
    // The same texts without the stray are read to the tag over the bound.
    for (const auto encoding :
         {QStringConverter::Utf8, QStringConverter::Utf16LE, QStringConverter::Utf32BE}) {
        SCOPED_TRACE(int(encoding));
        long long line = 0, column = 0;
        EXPECT_EQ(readAll(encoded(QStringLiteral("<r>\n<?p ?") + after, encoding), bounds, &line, &column),
                  QStringLiteral("élément de plus de 32 attributs"));
        EXPECT_EQ(line, 2);
        EXPECT_EQ(column, 7);
    }
}

// A sound text is read in every encoding the reader takes, told by its byte order mark, its first
// characters or its declaration, with the names and values it holds.
TEST(BoundedReader, ASoundTextIsReadInEveryEncoding) {
    const QString text =
        QStringLiteral("<r><Ma\u0122l a=\"\u00e9t\u00e9 \u20ac\" b='\U0001F413'>Bonjour</Ma\u0122l></r>");
    const QString utf16 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + text;
    const QString latin1 = QStringLiteral("<r><Mail a=\"\u00e9t\u00e9\"/></r>");
    const struct {
        const char* what;
        QByteArray xml;
        QString name, a;
    } cases[] = {
        {"UTF-8", text.toUtf8(), QStringLiteral("Ma\u0122l"), QStringLiteral("\u00e9t\u00e9 \u20ac")},
        {"UTF-16 LE", encoded(text, QStringConverter::Utf16LE), QStringLiteral("Ma\u0122l"),
         QStringLiteral("\u00e9t\u00e9 \u20ac")},
        {"UTF-16 BE", encoded(text, QStringConverter::Utf16BE), QStringLiteral("Ma\u0122l"),
         QStringLiteral("\u00e9t\u00e9 \u20ac")},
        {"UTF-16 declared", encoded(utf16, QStringConverter::Utf16LE), QStringLiteral("Ma\u0122l"),
         QStringLiteral("\u00e9t\u00e9 \u20ac")},
        {"UTF-32 LE", encoded(text, QStringConverter::Utf32LE), QStringLiteral("Ma\u0122l"),
         QStringLiteral("\u00e9t\u00e9 \u20ac")},
        {"UTF-32 BE", encoded(text, QStringConverter::Utf32BE), QStringLiteral("Ma\u0122l"),
         QStringLiteral("\u00e9t\u00e9 \u20ac")},
        {"ISO-8859-1 declared",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + encoded(latin1, QStringConverter::Latin1),
         QStringLiteral("Mail"), QStringLiteral("\u00e9t\u00e9")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        xmlbound::Reader r(c.xml, {});
        ASSERT_TRUE(r.NextStartElement()) << r.Reason().toStdString();
        ASSERT_TRUE(r.NextStartElement()) << r.Reason().toStdString();
        EXPECT_EQ(r.xml().name(), c.name);
        EXPECT_EQ(r.xml().attributes().value(QStringLiteral("a")), c.a);
        while (!r.AtEnd()) r.Next();
        EXPECT_FALSE(r.HasError()) << r.Reason().toStdString();
    }
}

// The text of an element with all it holds is gathered without a call for each level: an element
// nesting sixty thousand levels within a bound that lets it through gives its text.
TEST(BoundedReader, AnElementsTextIsReadWithoutRecursion) {
    xmlbound::Bounds deep;
    deep.depth = 100000;
    xmlbound::Reader r("<Ligne>a" + nested(60000, "b") + "c<!-- note -->d</Ligne>", deep);
    ASSERT_TRUE(r.NextStartElement());
    EXPECT_EQ(r.ElementText(), "abcd");
    EXPECT_TRUE(r.xml().isEndElement());
    EXPECT_EQ(r.xml().name(), QLatin1String("Ligne"));
    EXPECT_FALSE(r.HasError());

    // An element skipped whole, and the reading goes on after it.
    xmlbound::Reader s("<r><skip>" + nested(1000) + "</skip><next/></r>", deep);
    ASSERT_TRUE(s.NextStartElement());
    ASSERT_TRUE(s.NextStartElement());
    s.SkipElement();
    ASSERT_TRUE(s.NextStartElement());
    EXPECT_EQ(s.xml().name(), QLatin1String("next"));
}

// XML that is not well formed is an error of the text, not a refusal by a bound.
TEST(BoundedReader, MalformedTextIsToldAsTheReaderSaysIt) {
    xmlbound::Reader r("<r><a></r>", {});
    while (!r.AtEnd()) r.Next();
    EXPECT_TRUE(r.HasError());
    EXPECT_FALSE(r.Refused());
    EXPECT_FALSE(r.Reason().isEmpty());
}

} // namespace
