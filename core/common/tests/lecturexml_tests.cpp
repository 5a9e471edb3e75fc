// The reader of untrusted XML files: the elements of the name asked for handed over with their
// attributes, the bounds of one element, and a refusal told by its line and column apart.
// The registration import's tests (tools/volyra_io/import/tests) cover the hostile files.
#include "core/common/lecturexml.h"
#include "platform/xml/tests/strays.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

using namespace ModLectureXml;

namespace {

LectureXml Lit(const QByteArray& xml, const ElementsXml& quoi, std::vector<QString>* vus = nullptr) {
    QBuffer b;
    b.setData(xml);
    b.open(QIODevice::ReadOnly);
    return ParcourtElements(b, quoi, [&](const ElementXml& e) {
        if (vus) vus->push_back(e.attribut(QStringLiteral("Dep")) + QLatin1Char('/') + e.attribut("Nom"));
    });
}

ElementsXml Dsv() {
    ElementsXml q;
    q.nom = QStringLiteral("DSV");
    return q;
}

TEST(LectureXml, OnlyTheElementsOfTheNameAskedForAreHandedOverInDocumentOrder) {
    const QByteArray xml =
        "<?xml version=\"1.0\"?>\n<SerVet><DSV Dep=\"01\" Nom=\"A &amp; B &#233;\"/>"
        "<InsEnt Dep=\"99\"/><a><DSV Dep=\"02\" Nom=\"&lt;C&gt;\"><DSV Dep=\"03\"/></DSV></a>"
        "<dsv Dep=\"04\"/></SerVet>";
    std::vector<QString> vus;
    const LectureXml l = Lit(xml, Dsv(), &vus);
    EXPECT_EQ(l.Message(), QString());
    EXPECT_EQ(l.elements, 3);
    EXPECT_EQ(vus, (std::vector<QString>{QStringLiteral("01/A & B é"), QStringLiteral("02/<C>"),
                                         QStringLiteral("03/")}));
    ElementsXml ins;
    ins.nom = QStringLiteral("InsEnt");
    EXPECT_EQ(Lit(xml, ins).elements, 1);
}

TEST(LectureXml, AnElementOverItsBoundsRefusesTheFileInTheWordsGiven) {
    const QByteArray xml = "<r><DSV Dep=\"01\"><x/><x/></DSV>\n  <DSV Dep=\"02\"><x/><x/><x/></DSV></r>";
    ElementsXml q = Dsv();
    q.elementsMax = 3;
    std::vector<QString> vus;
    LectureXml l = Lit(xml, q, &vus);
    EXPECT_EQ(vus, std::vector<QString>{QStringLiteral("01/")}); // handed as read: callers check first
    EXPECT_EQ(l.ligne, 2);
    EXPECT_EQ(l.raison,
              QStringLiteral("élément DSV trop grand (plus de 3 éléments, 200000 attributs ou 4194304 "
                             "caractères)"));
    q.tropGrand = QStringLiteral("fiche trop grande");
    q.elementsMax = 20000;
    q.attributsMax = 1;
    l = Lit("<r><DSV Dep=\"01\" Nom=\"A\"/></r>", q);
    EXPECT_EQ(l.Message(),
              QStringLiteral("ligne 1 colonne 26 : fiche trop grande (plus de 20000 éléments, 1 attributs ou "
                             "4194304 caractères)"));
}

TEST(LectureXml, ARefusalGivesItsLineAndColumnApartFromItsReason) {
    const struct {
        QByteArray xml;
        long long ligne, colonne;
        const char* raison;
    } cas[] = {
        {"<r>\n<DSV Nom=\"&x;\"/></r>", 2, 13, "entité non déclarée"},
        // A refused construct is told where it begins, not where it ends.
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE r>\n<r/>", 2, 1, "déclaration DOCTYPE refusée"},
        {"<?xml version=\"1.0\"?>\r\n<!-- a -->\r\n\r\n   <!DOCTYPE r [\n<!ENTITY e \"x\">\n<!-- > "
         "-->\n]>\n<r>&e;</r>",
         4, 4, "déclaration DOCTYPE refusée"},
        {"<r>\n<DSV Nom=\"R\xf4ne\"/></r>", 2, 12, "caractère mal encodé (octet 0xF4 invalide en UTF-8"},
        {"<r><DSV/></r>\n<r/>", 2, 4, "contenu en trop après la fin du document"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.raison);
        const LectureXml l = Lit(c.xml, Dsv());
        EXPECT_EQ(l.ligne, c.ligne);
        EXPECT_EQ(l.colonne, c.colonne);
        EXPECT_TRUE(l.raison.startsWith(QString::fromUtf8(c.raison))) << l.raison.toStdString();
        EXPECT_EQ(l.Message(),
                  QStringLiteral("ligne %1 colonne %2 : ").arg(c.ligne).arg(c.colonne) + l.raison);
    }
}

TEST(LectureXml, TheAttributesOfATagAreBoundedBeforeTheReaderChecksThem) {
    const auto balise = [](int n) {
        QByteArray b = "<r>\n  <DSV";
        for (int i = 0; i < n; ++i) b += " a" + QByteArray::number(i) + "=\"\"";
        return b + "/></r>";
    };
    EXPECT_EQ(Lit(balise(AttributsMaxBaliseXml), Dsv()).Message(), QString());
    for (const int n : {AttributsMaxBaliseXml + 1, 100000}) {
        SCOPED_TRACE(n);
        const LectureXml l = Lit(balise(n), Dsv());
        EXPECT_EQ(
            l.Message(),
            QStringLiteral("ligne 2 colonne 3 : balise de plus de %1 attributs").arg(AttributsMaxBaliseXml));
    }
    // Only the attributes count: not an '=' in a value, a comment, a CDATA section, an instruction.
    const QByteArray egal(2 * AttributsMaxBaliseXml, '=');
    const QByteArray ailleurs = "<r><DSV Nom=\"" + egal + "\" Dep='" + egal + "'/><!-- <a " + egal +
                                " --><![CDATA[<a " + egal + ">]]><?pi <a " + egal + "?><DSV/></r>";
    std::vector<QString> vus;
    EXPECT_EQ(Lit(ailleurs, Dsv(), &vus).Message(), QString());
    EXPECT_EQ(vus.size(), 2u);
}

// A file that strays from Unicode (a lone surrogate, a code unit past U+10FFFF, an ill-formed
// UTF-8 sequence), in every encoding a file may come in, is refused where it strays, before the
// reader is handed it: not at the tag of 257 attributes after it, which a reader that took the
// stray for "?" would read.
TEST(LectureXml, AFileStrayingFromUnicodeIsRefusedWhereItStrays) {
    QString after = QStringLiteral("><DSV");
    for (int i = 0; i <= AttributsMaxBaliseXml; ++i) after += QStringLiteral(" a%1=\"\"").arg(i);
    after += QStringLiteral("/></r>");
    for (const strays::Stray& s : strays::Cases()) {
        SCOPED_TRACE(s.what);
        std::vector<QString> vus;
        const LectureXml l = Lit(strays::Around(s, QStringLiteral("<r>\n<DSV/><?p "), after), Dsv(), &vus);
        EXPECT_EQ(l.ligne, 2);
        EXPECT_EQ(l.colonne, 11);
        // UTF-8 is told by its first byte out of place.
        EXPECT_TRUE(
            s.encoding == QStringConverter::Utf8
                ? l.raison.startsWith(QStringLiteral("caractère mal encodé (octet 0x%1 invalide en UTF-8")
                                          .arg(QString::number(uchar(s.unit[0]), 16).toUpper()))
                : l.raison == strays::Reason())
            << l.raison.toStdString();
        EXPECT_LE(vus.size(), 1u);
    }
}

// A long construct full of '>' costs what plain text of its size costs, not its square.
TEST(LectureXml, ReadingTimeGrowsWithTheSizeOfTheFileAlone) {
    const QByteArray n(1000000, '>');
    const auto duree = [](const QByteArray& xml) {
        qint64 meilleure = std::numeric_limits<qint64>::max();
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            const LectureXml l = Lit(xml, Dsv());
            meilleure = std::min(meilleure, t.elapsed());
            EXPECT_EQ(l.Message(), QString()) << xml.left(20).toStdString();
        }
        return meilleure;
    };
    const qint64 texte = duree("<r>" + QByteArray(n.size(), 'x') + "</r>");
    for (const QByteArray& xml : {"<r><!--" + n + "--></r>", "<r><![CDATA[" + n + "]]></r>",
                                  "<r><?pi " + n + "?></r>", "<r><DSV Nom=\"" + n + "\"/></r>"}) {
        SCOPED_TRACE(xml.left(12).toStdString());
        EXPECT_LT(duree(xml), 10 * texte + 500);
    }
}

} // namespace
