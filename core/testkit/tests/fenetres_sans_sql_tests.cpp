// The shape of a data window, checked on the source tree: the source file of a window class of
// app/ or tools/ holds no SQL statement, opens no recordset and no transaction, and runs no
// statement; those belong to the subsystem's rules files.
//
// A window class is a class whose bases lead to QWidget, QDialog or QMainWindow (through classes
// of the tree too, such as a window kit's base); its source files are the .cpp files that define
// it or one of its member functions. SQL is recognised in code: OpenRecordset, dao::Transaction,
// dao::Recordset, BeginTrans, Scalar and ScalarCurrency calls, Execute given a literal, a record of
// a recordset (named Rs… as every one is) added, edited, saved, deleted or sought. And in string
// literals (adjacent literals joined): a statement (SELECT … FROM, INSERT INTO, UPDATE … SET,
// DELETE FROM, CREATE/DROP/ALTER TABLE) or a clause that only SQL begins with (WHERE, ORDER BY,
// GROUP BY), written in capitals as every statement of the code is. Comments are passed over.
#include "core/testkit/tests/sources.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>

#ifndef VOLYRA_SOURCE_DIR
#error "VOLYRA_SOURCE_DIR names the source tree"
#endif

namespace {

// A source text split into its code (literals and comments blanked, lines kept) and its string
// literals with the line each starts on; adjacent literals are joined into one.
struct Decoupe {
    QString code;
    std::vector<std::pair<int, QString>> litteraux;
};

Decoupe Decoupe_(const QString& t) {
    Decoupe d;
    int ligne = 1;
    bool joindre = false; // only blanks since the last literal ended
    const auto litteral = [&](int debut, const QString& texte) {
        if (joindre && !d.litteraux.empty())
            d.litteraux.back().second += texte;
        else
            d.litteraux.emplace_back(debut, texte);
        joindre = true;
    };
    for (int i = 0; i < t.size();) {
        const QChar c = t[i];
        const QChar n = i + 1 < t.size() ? t[i + 1] : QChar();
        if (c == '/' && n == '/') {
            while (i < t.size() && t[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && n == '*') {
            i += 2;
            while (i < t.size() && !(t[i] == '*' && i + 1 < t.size() && t[i + 1] == '/')) {
                if (t[i] == '\n') {
                    ++ligne;
                    d.code += '\n';
                }
                ++i;
            }
            i += 2;
            continue;
        }
        if (c == 'R' && n == '"' && (i == 0 || !(t[i - 1].isLetterOrNumber() || t[i - 1] == '_'))) {
            const int ouvre = t.indexOf('(', i + 2);
            const QString fin = ')' + t.mid(i + 2, ouvre - i - 2) + '"';
            const int ferme = t.indexOf(fin, ouvre);
            const QString texte = t.mid(ouvre + 1, ferme - ouvre - 1);
            litteral(ligne, texte);
            ligne += static_cast<int>(texte.count('\n'));
            d.code += QString(texte.count('\n'), '\n') + QStringLiteral("\"\"");
            i = ferme + fin.size();
            continue;
        }
        if (c == '"' || c == '\'') {
            QString texte;
            ++i;
            while (i < t.size() && t[i] != c) {
                if (t[i] == '\\' && i + 1 < t.size()) ++i;
                texte += t[i++];
            }
            ++i;
            if (c == '"') litteral(ligne, texte);
            d.code += QStringLiteral("\"\"");
            continue;
        }
        if (c == '\n') ++ligne;
        // Blanks and the literal macros between two literals keep them one.
        if (!c.isSpace()) {
            static const QString macros[] = {QStringLiteral("QStringLiteral("),
                                             QStringLiteral("QLatin1String("), QStringLiteral("u8"),
                                             QStringLiteral("u")};
            bool macro = false;
            for (const QString& m : macros)
                if (t.mid(i, m.size()) == m && i + m.size() < t.size() && t[i + m.size()] == '"') {
                    d.code += m;
                    i += static_cast<int>(m.size());
                    macro = true;
                    break;
                }
            if (macro) continue;
            if (c != ')' && c != '+') joindre = false;
        }
        d.code += c;
        ++i;
    }
    return d;
}

// What a window file may not hold, one line per finding ("line: reason").
QStringList SqlDansFenetre(const QString& source) {
    const Decoupe d = Decoupe_(source);
    QStringList trouve;
    static const QRegularExpression appels(QStringLiteral(
        R"(\bOpenRecordset\s*\(|\bdao::(Transaction|Recordset)\b|\bBeginTrans\b|\bScalar(Currency)?\s*\(|)"
        R"(\b[Rr]s\w*(\.|->)(AddNew|Edit|Update|Delete|Seek|CancelUpdate)\s*\(|)"
        R"(\bExecute\s*\(\s*(QStringLiteral\s*\(\s*|QString\s*\(\s*)?"")"));
    const QStringList lignes = d.code.split('\n');
    for (int l = 0; l < lignes.size(); ++l)
        for (auto it = appels.globalMatch(lignes[l]); it.hasNext();)
            trouve << QStringLiteral("%1: %2").arg(l + 1).arg(it.next().captured(0).trimmed());
    static const QRegularExpression sql(QStringLiteral(
        R"(\bSELECT\b[\s\S]*\bFROM\b|\bINSERT\s+INTO\b|\bUPDATE\s+\S+\s+SET\b|\bDELETE\s+FROM\b|)"
        R"(\b(CREATE|DROP|ALTER)\s+TABLE\b|^\s*(WHERE|ORDER\s+BY|GROUP\s+BY)\s)"));
    for (const auto& [l, texte] : d.litteraux)
        if (sql.match(texte).hasMatch())
            trouve << QStringLiteral("%1: \"%2\"").arg(l).arg(texte.simplified());
    return trouve;
}

// The classes defined in `sources` (file → text) by name, several definitions of one name (in
// other namespaces) kept apart.
struct Classe {
    QStringList bases;
    QString fichier;
};
using Definitions = std::multimap<QString, Classe>;
const QStringList kRacines = {QStringLiteral("QWidget"), QStringLiteral("QDialog"),
                              QStringLiteral("QMainWindow")};

Definitions Classes(const std::map<QString, QString>& sources) {
    static const QRegularExpression def(
        QStringLiteral(R"(\b(?:class|struct)\s+(\w+)(?:\s+final)?\s*:\s*([^{;]+)\{)"));
    Definitions classes;
    for (const auto& [fichier, texte] : sources)
        for (auto it = def.globalMatch(Decoupe_(texte).code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            Classe c{{}, fichier};
            for (QString b : m.captured(2).split(',')) {
                b = b.trimmed().remove(
                    QRegularExpression(QStringLiteral(R"(^(public|protected|private)\s+)")));
                c.bases << b.section(QStringLiteral("::"), -1).section('<', 0, 0).trimmed();
            }
            classes.emplace(m.captured(1), c);
        }
    return classes;
}

bool DeriveDeFenetre(const Classe& c, const QSet<QString>& fenetres) {
    for (const QString& b : c.bases)
        if (kRacines.contains(b) || fenetres.contains(b)) return true;
    return false;
}

// The names of the window classes: those with a definition whose bases lead to a root.
QSet<QString> Fenetres(const Definitions& classes) {
    QSet<QString> fenetres;
    for (bool encore = true; encore;) {
        encore = false;
        for (const auto& [nom, c] : classes) {
            if (fenetres.contains(nom) || !DeriveDeFenetre(c, fenetres)) continue;
            fenetres.insert(nom);
            encore = true;
        }
    }
    return fenetres;
}

// The .cpp files of `sources` that define a window class or a member function of one.
// A member function is defined at the start of a line (a call stands inside a body, indented).
QStringList FichiersFenetres(const std::map<QString, QString>& sources, const QSet<QString>& fenetres,
                             const Definitions& classes) {
    QSet<QString> fichiers;
    for (const auto& [nom, c] : classes)
        if (c.fichier.endsWith(QLatin1String(".cpp")) && DeriveDeFenetre(c, fenetres))
            fichiers.insert(c.fichier);
    QStringList noms(fenetres.begin(), fenetres.end());
    const QRegularExpression membre(
        QStringLiteral(R"(^(?!\s)(?:[^;{}()=]*[\s*&])?(%1)::~?\w+\s*\()").arg(noms.join('|')),
        QRegularExpression::MultilineOption);
    for (const auto& [fichier, texte] : sources)
        if (fichier.endsWith(QLatin1String(".cpp")) && !noms.isEmpty() &&
            membre.match(Decoupe_(texte).code).hasMatch())
            fichiers.insert(fichier);
    QStringList v(fichiers.begin(), fichiers.end());
    v.sort();
    return v;
}

using testkit::Sources;

TEST(FenetresSansSql, TheFinderTellsStatementsFromTextsAndCallsFromOtherCalls) {
    const struct {
        const char* source;
        bool sql;
    } cas[] = {
        {R"(db.Execute(QStringLiteral("DELETE FROM InsDet WHERE CageID = ?"), {id});)", true},
        {R"(dao::Recordset rs = Db.OpenRecordset(QStringLiteral("Tables"), dao::dbOpenTable);)", true},
        {R"(dao::Transaction t(db);)", true},
        {R"(RsSociete.AddNew();)", true},
        {R"(editeur.AddNew(); Grid->Update(); ModVOLYRA::Reponse = 1;)", false},
        {R"(const int n = ModVOLYRA::Db.Scalar(q).toInt();)", true},
        {"const QString q = QStringLiteral(\"SELECT Nom \"\n    \"FROM Eleveur\");", true},
        {R"(const QString w = QStringLiteral(" WHERE CodeEle = ?");)", true},
        {R"(const char* s = R"x(UPDATE Tables SET Nbr = 1)x";)", true},
        {R"(reussi = run.Execute(cases, VersionBase, VersionProgramme());)", false},
        {R"(message(QStringLiteral("Sélectionnez un éleveur, puis supprimez sa fiche"));)", false},
        {R"(// SELECT Nom FROM Eleveur was read here once)", false},
        {"/* db.Execute(\"DELETE FROM X\") */ int x = 0;", false},
        {R"(CmdOk->setText(QStringLiteral("Mise à jour"));)", false},
        {R"(const QChar q = '"'; label->setText("Delete");)", false},
    };
    for (const auto& c : cas)
        EXPECT_EQ(!SqlDansFenetre(QString::fromUtf8(c.source)).isEmpty(), c.sql) << c.source;
}

TEST(FenetresSansSql, AWindowIsFoundThroughItsBasesAndItsMemberDefinitions) {
    const std::map<QString, QString> sources = {
        {"kit/fenetre.h", "namespace ui { class FenetreDonnees : public QWidget { }; }"},
        {"a/voly_x.h", "class Voly_X final : public ui::FenetreDonnees { void Charge(); };"},
        {"a/voly_x.cpp", "void Voly_X::Charge() {\n}\n"},
        {"a/voly_x_suite.cpp", "Voly_X::~Voly_X() = default;\n"},
        {"a/regles.cpp", "int n = Voly_X::ColNom;\nvoid Autre::Charge() {}\n"},
        {"a/liste.h", "class ListeDeroulante : public QComboBox { };"},
        {"a/prive.cpp", "class Boite : public QDialog, public Autre { };"},
    };
    const Definitions classes = Classes(sources);
    const QSet<QString> fenetres = Fenetres(classes);
    EXPECT_EQ(fenetres, (QSet<QString>{"FenetreDonnees", "Voly_X", "Boite"}));
    EXPECT_EQ(FichiersFenetres(sources, fenetres, classes),
              QStringList({"a/prive.cpp", "a/voly_x.cpp", "a/voly_x_suite.cpp"}));
}

TEST(FenetresSansSql, NoWindowFileOfTheProgramsHoldsSql) {
    // The classes of the whole tree, so that a window deriving from a kit's base is known.
    const Definitions classes = Classes(Sources({QStringLiteral("platform"), QStringLiteral("core"),
                                                 QStringLiteral("app"), QStringLiteral("tools")}));
    const std::map<QString, QString> programmes = Sources({QStringLiteral("app"), QStringLiteral("tools")});
    const QStringList fichiers = FichiersFenetres(programmes, Fenetres(classes), classes);
    // The finder itself must see the windows.
    for (const char* f : {"app/registrations/voly_ins.cpp", "app/breeders/voly_ele.cpp",
                          "tools/sqlvolyra/frmsql.cpp", "app/main/frmsociete.cpp"})
        EXPECT_TRUE(fichiers.contains(QString::fromLatin1(f))) << f;
    for (const QString& f : fichiers)
        for (const QString& t : SqlDansFenetre(programmes.at(f)))
            ADD_FAILURE() << f.toStdString() << ":" << t.toStdString();
}

} // namespace
