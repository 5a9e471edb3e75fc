// French texts are compared as QString: a Latin-1 literal built from the UTF-8 bytes of a source
// file holds "Ã©" where the text holds "é", so a comparison with it is never true. Checked on the
// source tree: no QLatin1String, QLatin1StringView, QLatin1Char or _L1 literal of the programs
// holds a byte above 127, written as is or as an escape.
#include "core/testkit/tests/sources.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A character above 127 in the text of a literal as written, or an escape that stands for one.
bool HorsAscii(const QString& texte) {
    for (qsizetype i = 0; i < texte.size(); ++i) {
        if (texte[i].unicode() > 127) return true;
        if (texte[i] != QLatin1Char('\\') || i + 1 >= texte.size()) continue;
        const QChar e = texte[++i];
        if (e == QLatin1Char('u') || e == QLatin1Char('U')) return true;
        int base = 0, longueur = 0;
        if (e == QLatin1Char('x')) {
            base = 16;
            longueur = 8;
            ++i;
        } else if (e >= QLatin1Char('0') && e <= QLatin1Char('7')) {
            base = 8;
            longueur = 3;
        } else {
            continue;
        }
        qsizetype fin = i;
        while (fin < texte.size() && fin - i < longueur &&
               QStringLiteral("0123456789abcdefABCDEF").left(base == 8 ? 8 : 22).contains(texte[fin]))
            ++fin;
        bool ok = false;
        if (texte.mid(i, fin - i).toUInt(&ok, base) > 127 && ok) return true;
        i = fin - 1;
    }
    return false;
}

// One finding per literal ("line: literal") of `source` that is Latin-1 and not plain ASCII.
QStringList Latin1NonAscii(const QString& source) {
    static const QRegularExpression litteral(QStringLiteral(
        R"re(\bQLatin1(?:String|StringView|Char)\s*\(\s*(?:"((?:[^"\\\n]|\\.)*)"|'((?:[^'\\\n]|\\.)*)')|)re"
        R"re("((?:[^"\\\n]|\\.)*)"_L1\b)re"));
    QStringList trouve;
    for (auto it = litteral.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString texte = m.captured(1) + m.captured(2) + m.captured(3);
        if (HorsAscii(texte)) {
            const auto ligne = source.left(m.capturedStart()).count(QLatin1Char('\n')) + 1;
            trouve << QStringLiteral("%1: %2").arg(ligne).arg(m.captured(0));
        }
    }
    return trouve;
}

TEST(LitterauxLatin1, TheFinderTellsLatin1TextsFromAsciiOnesAndFromQStrings) {
    const struct {
        const char* source;
        bool trouve;
    } cas[] = {
        {R"(if (refus == QLatin1String("Prix à Zéros")) return;)", true},
        {R"(if (t == QLatin1String ( "N° Bague" )) return;)", true},
        {R"(const QChar c = QLatin1Char('é');)", true},
        {R"(if (t == QLatin1StringView("Déja")) return;)", true},
        {R"(if (t == "Créé"_L1) return;)", true},
        {R"(if (t == QLatin1String("\xe9t\xe9")) return;)", true},
        {R"(if (t == QLatin1String("caf\351")) return;)", true},
        {R"(if (refus == QStringLiteral("Prix à Zéros")) return;)", false},
        {R"(if (mode == QLatin1String("Normal") || c == QLatin1Char('\'')) return;)", false},
        {R"(s.replace(QLatin1String("\r\n"), QLatin1String(" ")); f(u"é");)", false},
        {R"(if (t == "Normal"_L1) return;)", false},
        {R"(const QString p = QLatin1String("C:\\Users\\x") + QLatin1String("\x41\101");)", false},
    };
    for (const auto& c : cas)
        EXPECT_EQ(!Latin1NonAscii(QString::fromUtf8(c.source)).isEmpty(), c.trouve) << c.source;
}

TEST(LitterauxLatin1, NoLatin1LiteralOfTheTreeHoldsANonAsciiCharacter) {
    const std::map<QString, QString> sources =
        testkit::Sources({QStringLiteral("platform"), QStringLiteral("core"), QStringLiteral("app"),
                          QStringLiteral("tools"), QStringLiteral("libs")},
                         true);
    for (const auto& [relatif, texte] : sources) {
        // This file's own cases show what is refused.
        if (relatif.endsWith(QLatin1String("litteraux_latin1_tests.cpp"))) continue;
        for (const QString& t : Latin1NonAscii(texte))
            ADD_FAILURE() << relatif.toStdString() << ":" << t.toStdString();
    }
    // The walk must have found the sources.
    EXPECT_TRUE(sources.count(QStringLiteral("app/sales/voly_ven.cpp")));
}

} // namespace
