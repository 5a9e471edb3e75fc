/*
 * Converts the case of names and addresses in a show database and words the results for the user.
 * Execute opens the database, stops if its version differs from the program's, then passes each
 * chosen table to Table, which rewrites it row by row with Convertit. Database steps run through
 * Essaie, which hands their errors to ModGestionErr; a refusal to go on is thrown as Abandon and
 * caught in Execute. Counts and duplicates gather in a Bilan, which TexteBilan and TexteDoublons
 * turn into messages.
 */
#include "tools/caseshift/casse.h"

#include "core/common/fonction.h"
#include "platform/dao/dao.h"
#include "platform/shell/shell.h"
#include "schema/version.h"

#include <QTime>
#include <cmath>

namespace caseshift {

namespace {
const QString CRLF = QStringLiteral("\r\n");

int SecondeDuJour() {
    return QTime::currentTime().msecsSinceStartOfDay() / 1000;
}
} // namespace

// PremiereLettre leaves the switch for the last return, so a mode outside the enum also gets the
// first-letter form rather than no result.
QString Convertit(const QString& texte, Mode mode) {
    switch (mode) {
    case Mode::Majuscule:
        return ModFonction::Majuscules(texte);
    case Mode::Minuscule:
        return ModFonction::Minuscules(texte);
    case Mode::PremiereLettre:
        break;
    }
    return ModFonction::PremiereLettreMajuscule(texte);
}

// The '0' is glued between the two numbers as text: major 4 and minor 7 give "407", the form in
// which the database keeps its version as a number.
QString VersionPgm() {
    const shell::Version v = shell::ProgramVersion();
    return QString::number(v.Major) + QLatin1Char('0') + QString::number(v.Minor);
}

Conversion::Conversion(ModGestionErr::Demande demande, std::function<void(const QString&)> etat)
    : demande_(std::move(demande)), etat_(std::move(etat)) {}

// Two answers come back. The return value says whether to go on; `reussi` says whether the step
// ran to its end, since `fait` is set only after `etape` returns. A step that threw can thus give
// true with `reussi` false: the caller goes on, but must not count on the step's effect.
bool Conversion::Essaie(const ModGestionErr::Etape& etape, bool* reussi) {
    bool fait = false;
    const bool suite = ModGestionErr::Etapes(QStringLiteral("CmdOk_Click"), {[&] {
                                                 etape();
                                                 fait = true;
                                             }},
                                             demande_);
    if (reussi) *reussi = fait;
    return suite;
}

namespace {
// Carries no data: it only unwinds from any depth of Table to the catch in Execute.
struct Abandon {};
} // namespace

// `champs` must not be empty, and its order matters: the first field is the one that may not be
// Null and the one that names a row in the duplicates. `bilan` is filled as rows pass, so its
// counts hold even when Abandon cuts the table short.
void Conversion::Table(dao::Database& db, const QString& table, const QStringList& champs,
                       const QStringList& champsAdresse, const Choix& choix, BilanTable& bilan) {
    dao::Recordset rs;
    if (!Essaie([&] { rs = db.OpenRecordset(table, dao::dbOpenTable); })) throw Abandon{};
    // The opening failed but the answer was to go on: this table is passed over and the next one
    // still gets its turn.
    if (!rs.isOpen()) return;
    // An empty table has nothing to convert.
    if (rs.Eof()) return;
    auto lit = [&](const QString& champ) { return rs.Value(champ); };
    while (!rs.Eof()) {
        bool edite = false;
        if (!Essaie([&] { rs.Edit(); }, &edite)) throw Abandon{};
        // Without an edit under way SetValue and Update have nothing to work on, so the row is
        // skipped whole.
        if (!edite) {
            if (!Essaie([&] { rs.MoveNext(); })) throw Abandon{};
            continue;
        }
        // The first field is the name: a Null there is an error; the others read Null as "",
        // except the addresses in the first-letter mode, where a Null stays Null.
        for (int i = 0; i < champs.size(); ++i) {
            const QString& champ = champs[i];
            const bool adresse = champsAdresse.contains(champ);
            auto convertit = [&] {
                const QVariant v = lit(champ);
                if (v.isNull()) {
                    if (i == 0)
                        throw ModGestionErr::Erreur(94, QStringLiteral("Utilisation incorrecte de Null"),
                                                    QStringLiteral("CaseShift"));
                    if (adresse && choix.mode == Mode::PremiereLettre) return;
                }
                rs.SetValue(champ, Convertit(v.toString(), choix.mode));
            };
            // When a field fails and the answer is to go on, it keeps its text while the row's
            // other fields are still converted and written.
            if (!Essaie(convertit)) {
                rs.CancelUpdate();
                throw Abandon{};
            }
        }
        bool ecrit = false;
        bool doublon = false;
        const bool suite = Essaie(
            [&] {
                // The duplicate is caught inside the step, so Essaie sees a success and no
                // question is asked for it. Any other error is thrown on to Essaie.
                try {
                    rs.Update();
                } catch (const dao::Error& e) {
                    if (e.Number() != 3022) throw;
                    // Its new value exists already: the row keeps its old texts.
                    rs.CancelUpdate();
                    doublon = true;
                }
            },
            &ecrit);
        if (!suite) {
            if (rs.GetEditMode() != dao::dbEditNone) rs.CancelUpdate();
            throw Abandon{};
        }
        // `doublon` must be tested before `ecrit`, because a duplicate leaves both true. The edit
        // is already cancelled, so the name read here is the old one, still in the table.
        if (doublon) {
            bilan.doublons << lit(champs.first()).toString();
        } else if (ecrit) {
            ++bilan.convertis;
        } else if (rs.GetEditMode() != dao::dbEditNone) {
            // Update failed and the answer was to go on: the pending edit is dropped before moving
            // to the next row.
            rs.CancelUpdate();
        }
        if (!Essaie([&] { rs.MoveNext(); })) throw Abandon{};
    }
}

// No transaction is opened: after an abandon, the rows already updated are not rolled back here,
// and `bilan` tells how many there were.
Bilan Conversion::Execute(const QString& nomBase, const Choix& choix) {
    Bilan bilan;
    const int debut = SecondeDuJour();
    dao::Database db;
    try {
        if (!Essaie([&] { db = dao::DBEngine::OpenDatabase(nomBase); })) throw Abandon{};
        if (!db.isOpen()) throw Abandon{};
        if (!Essaie([&] {
                const QVariant nbr =
                    db.Scalar(QStringLiteral("SELECT Nbr FROM Tables WHERE Pos = ? AND Arg = ?"),
                              {schema::VersionRowPos, schema::VersionRowArg});
                // A Null version counts as 0; a fractional one is rounded to the nearest whole
                // number.
                bilan.versionBase = nbr.isNull() ? 0 : static_cast<int>(std::lround(nbr.toDouble()));
            }))
            throw Abandon{};
        // The versions must be equal: an older or a newer database is refused before any row is
        // touched, and `secondes` is not computed.
        if (bilan.versionBase != VersionPgm().toInt()) {
            bilan.versionRefusee = true;
            return bilan;
        }
        const QStringList adresses = {QStringLiteral("Adr1"), QStringLiteral("Adr2"), QStringLiteral("Ville"),
                                      QStringLiteral("Pays")};
        if (choix.eleveur) {
            if (etat_) etat_(QStringLiteral("Conversion Eleveur en cours"));
            QStringList champs = {QStringLiteral("Nom")};
            // The address choice acts only within Eleveur; without it the names alone are
            // converted.
            if (choix.adresse) champs += adresses;
            Table(db, QStringLiteral("Eleveur"), champs, adresses, choix, bilan.eleveurs);
        }
        if (choix.animaux) {
            if (etat_) etat_(QStringLiteral("Conversion Animaux en cours"));
            Table(db, QStringLiteral("Animaux"),
                  {QStringLiteral("Nom"), QStringLiteral("Nom2"), QStringLiteral("Nom3"),
                   QStringLiteral("Nom4")},
                  {}, choix, bilan.animaux);
        }
        if (choix.categorie) {
            if (etat_) etat_(QStringLiteral("Conversion Categorie en cours"));
            Table(db, QStringLiteral("Categorie"), {QStringLiteral("NomCat")}, {}, choix, bilan.categories);
        }
    } catch (const Abandon&) {
        bilan.abandon = true;
    }
    int fin = SecondeDuJour();
    // The clock restarts at midnight: from 86390 to 5, `fin` becomes 86405 and the run lasts 15
    // seconds.
    if (fin < debut) fin += 24 * 3600;
    bilan.secondes = fin - debut;
    return bilan;
}

QString TexteVersionRefusee(int versionBase) {
    return QStringLiteral("Cette base de donnée est à la version ") + QString::number(versionBase) +
           QStringLiteral(" le programme est à la version ") + VersionPgm() + CRLF + CRLF +
           QStringLiteral("Executer le programme SchemaLift pour mettre à niveau votre base de donnée");
}

QString TexteBilan(const Bilan& bilan, const Choix& choix) {
    QString texte = QStringLiteral("Fin conversion en ") + QString::number(bilan.secondes) +
                    QStringLiteral(" secondes") + CRLF;
    // `table` refers into `bilan` without copying it. Each `nom` starts with a space because it
    // follows a number directly, as in "12 Eleveurs".
    struct Ligne {
        bool coche;
        const BilanTable& table;
        const char* nom;
    };
    const Ligne lignes[] = {{choix.eleveur, bilan.eleveurs, " Eleveurs"},
                            {choix.animaux, bilan.animaux, " Animaux"},
                            {choix.categorie, bilan.categories, " Categorie"}};
    for (const Ligne& l : lignes)
        if (l.coche) texte += QString::number(l.table.convertis) + QLatin1String(l.nom) + CRLF;
    // A second pass puts the duplicates after all the converted counts, and only for chosen tables
    // that have some.
    for (const Ligne& l : lignes)
        if (l.coche && !l.table.doublons.isEmpty())
            texte += QString::number(l.table.doublons.size()) + QLatin1String(l.nom) +
                     QStringLiteral(" non convertis (valeur en double)") + CRLF;
    return texte;
}

QString TexteDoublons(const Bilan& bilan) {
    QString texte;
    const std::pair<const BilanTable*, const char*> tables[] = {
        {&bilan.eleveurs, "Eleveur"}, {&bilan.animaux, "Animaux"}, {&bilan.categories, "Categorie"}};
    for (const auto& [table, nom] : tables)
        for (const QString& ligne : table->doublons)
            texte += QLatin1String(nom) + QStringLiteral(" : ") + ligne + CRLF;
    // With no duplicate the text stays empty, without the heading.
    if (texte.isEmpty()) return texte;
    return QStringLiteral(
               "Ces lignes n'ont pas été converties : leur nouvelle valeur existe déjà dans la table.") +
           CRLF + CRLF + texte;
}

} // namespace caseshift
