#include "platform/xml/reader.h"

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
