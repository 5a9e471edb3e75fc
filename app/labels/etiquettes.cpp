/*
 * Turns a label kind into its window set-up, sample texts and model code, and moves that model's
 * layout between the database and the window. InitialiseTitres has to run before ChargeLayout on a
 * first use, or the load finds no rows and only reports an empty table. ChargeLayout returns a
 * Chargement that the caller keeps and hands back to SauveLayout, because changes are worked out
 * against it and not against the current rows. The name options follow the same pattern with
 * LitOptionsNoms and EcritOptionsNoms. Steps that look for a row and then add it share one
 * immediate transaction.
 */
#include "app/labels/etiquettes.h"

#include "app/labels/cheques.h"
#include "core/app/ecarts.h"
#include "core/app/etat.h"
#include "core/app/formats.h"
#include "core/app/saisie.h"
#include "core/app/tables.h"
#include "core/common/apiini.h"

#include <QDate>
#include <QLocale>
#include <algorithm>

namespace Voly_Eti {

namespace {

// The free sample texts of the previews.
const QString ExempleNom = QStringLiteral("M. DURAND Pierre");
const QString ExempleExpediteur = QStringLiteral("MARTIN Paul");
const QString ExempleAdresse1 = QStringLiteral("12 rue des Lilas");
const QString ExempleAdresse2 = QStringLiteral("Lieu-dit Les Prés");
const QString ExempleCdP = QStringLiteral("45100");
const QString ExempleVille = QStringLiteral("ORLEANS");
const QString ExempleJuge = QStringLiteral("LEBRUN");
const QString ExempleTel = QStringLiteral("0238123456");

// The name options' rows and their boxes' captions.
struct OptionNom {
    const char* arg;
    const char* legende;
    bool OptionsNoms::*valeur;
};
// Reading and writing both loop over this table, and the member pointer ties each settings row to
// its option. An option added here is therefore loaded and saved without further code, but
// Exemple_Race still has to be told about it.
constexpr OptionNom OptionsDesNoms[] = {{"NOMRACE", "Autant de ligne que de nom", &OptionsNoms::deuxLignes},
                                        {"NOMRACE2", "Nom 2", &OptionsNoms::nom2},
                                        {"NOMRACE3", "Nom 3", &OptionsNoms::nom3},
                                        {"NOMRACE4", "Nom 4", &OptionsNoms::nom4}};

} // namespace

// Each branch sets only what differs from the defaults of ReglageType, so a flag not named in a
// branch stays false. The kind is compared as text: "01" or an empty string matches no branch and
// gives nothing.
std::optional<ReglageType> ReglageDuType(const QString& type) {
    ReglageType r;
    if (type == QLatin1String("1")) {
        r.legende = QStringLiteral("Etiquette Cage");
        r.numero = true;
    } else if (type == QLatin1String("2")) {
        r.legende = QStringLiteral("Etiquette Eleveurs");
        r.eleAch = true;
        r.legendeEleAch = QStringLiteral("Acheteur");
        r.gaucheEleAch = 600;
        r.trieEle = r.participant = r.membre = r.tags = r.optionsIni = true;
    } else if (type == QLatin1String("3")) {
        r.legende = QStringLiteral("Etiquette Acheteurs");
        r.eleAch = true;
        r.legendeEleAch = QStringLiteral("Eleveur");
        r.gaucheEleAch = 3120;
        r.trieEle = r.achat = r.tags = r.optionsIni = true;
    } else if (type == QLatin1String("4")) {
        r.legende = QStringLiteral("Etiquette Caisse");
        r.trieEle = true;
    } else if (type == QLatin1String("5")) {
        r.legende = QStringLiteral("Etiquette Juges");
        r.trieEle = r.optionsIni = true;
    } else if (type == QLatin1String("6")) {
        r.legende = QStringLiteral("Chèque ");
    } else {
        return std::nullopt;
    }
    return r;
}

// The separator goes in front of each optional part, so no line break or blank trails when options
// are off. With deuxLignes and nom3 alone, the result is two lines: the first name and the third.
QString Exemple_Race(const OptionsNoms& o) {
    const QString sep = o.deuxLignes ? QStringLiteral("\r\n") : QStringLiteral(" ");
    QString s = QStringLiteral("Petit Papillon Tricolore");
    if (o.nom2) s += sep + QStringLiteral("Noir-jaune sur blanc");
    if (o.nom3) s += sep + QStringLiteral("Klein Schecken/Tschechische");
    if (o.nom4) s += sep + QStringLiteral("Schecken blau-gelb-weiß");
    return s;
}

std::vector<QVariant> ValeursExemple(const QString& type, const OptionsNoms& o) {
    // Every field starts as an empty string, so the fields a kind does not fill are still valid to
    // read.
    std::vector<QVariant> v(NbrChamps, QString());
    // Fills from field 0 upwards without a bounds check, so a list may hold at most NbrChamps
    // texts. Kind "1" uses all eleven, and an empty QString() in a list keeps the later texts on
    // their field numbers.
    const auto met = [&](std::initializer_list<QString> valeurs) {
        size_t i = 0;
        for (const QString& s : valeurs) v[i++] = s;
    };
    if (type == QLatin1String("1")) {
        met({QStringLiteral("398"), QStringLiteral("Femelle"), Exemple_Race(o), QString(),
             QStringLiteral("Adulte"), ExempleJuge, QString(), QString(), QStringLiteral("0,250"),
             QStringLiteral("1234567"), QStringLiteral("1")});
    } else if (type == QLatin1String("2") || type == QLatin1String("3") || type == QLatin1String("5")) {
        met({ExempleNom, ExempleAdresse1, ExempleAdresse2, ExempleCdP, ExempleVille,
             QStringLiteral("France")});
    } else if (type == QLatin1String("4")) {
        met({QString(), ExempleExpediteur, QString(), ExempleNom, ExempleAdresse1, ExempleAdresse2,
             ExempleCdP, ExempleVille, QStringLiteral("France"),
             ModVOLYRA::FormatTelephone(ExempleTel, ModVOLYRA::MasqueTel)});
    } else if (type == QLatin1String("6")) {
        // The date is today's, so this sample changes from day to day while the others are fixed.
        const ValeursCheque c =
            ValeursDuCheque(dao::Currency::fromDouble(MontantExemple), ExempleNom, QDate::currentDate(), ".");
        // Field 1 alone goes through PrintLigne, as it holds the amount in words and must fit a
        // given width.
        met({c.valeur[0], PrintLigne(c.valeur[1], Twips(100)), c.valeur[2], c.valeur[3], c.valeur[4]});
    }
    return v;
}

QString EntreeModele(const QString& code, const QString& nom) {
    return ModVOLYRA::FormatLongueur(code, 6) + QStringLiteral(" - ") + nom;
}

QStringList ListeModeles(dao::Database& db) {
    QStringList out;
    dao::LecteurCedant lecteur(db);
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT Code, Nom FROM Etiq ORDER BY Code"), dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext(), lecteur.Tick()) {
        const QString code = rs.Value(0).toString();
        // The cheque form is left out here, in the loop, so that EstCheque stays the one test of
        // what counts as the cheque form.
        if (!EstCheque(code)) out << EntreeModele(code, rs.Value(1).toString());
    }
    return out;
}

QString ModeleDuType(const QString& type) {
    // The look-up and the first write are one immediate transaction: a station opening the kind
    // at the same moment waits, then finds the row written rather than adding a second one.
    dao::Transaction t(ModVOLYRA::Db, true);
    if (!ModVOLYRA::ChercheTables(QStringLiteral("ET"), type)) {
        // For kind "2" the INI key read is "2Etiquette". Kind "6" never consults the INI file.
        const QString code =
            type == QLatin1String("6")
                ? CodeCheque
                : APIINI::GetINIString(type + QStringLiteral("Etiquette"), QStringLiteral("L7163"));
        ModVOLYRA::EcritTables(QStringLiteral("ET"), type, code, 0, false);
    }
    // Read back whether the row was found or has just been made, so both paths return what the
    // table holds. Index 0 is the text given to EcritTables; the number beside it is read with
    // index 1, as in LitOptionsNoms.
    const QString code = ModVOLYRA::LitTables(QStringLiteral("ET"), type, 0, QString()).toString();
    t.Commit();
    return code;
}

void MemoriseModele(const QString& type, const QString& code) {
    ModVOLYRA::EcritTables(QStringLiteral("ET"), type, code, 0, false);
}

void AssureModeleCheque(dao::Database& db) {
    dao::Transaction t(db, true);
    // The look-up is inside the transaction so that two stations cannot both find the row missing
    // and add it. Leaving here skips the commit, which is harmless since nothing has been written.
    if (LitModele(db, CodeCheque)) return;
    // One form per page: 1 across and 1 down, no spacing, margins of 5. With a single form the
    // spacings have no effect, and frmAsstEtiq disables those boxes for this code.
    db.Execute(
        QStringLiteral("INSERT INTO Etiq (Code, Nom, Largeur, Hauteur, NbrLar, NbrHaut, EspLar, EspHaut, "
                       "MarGauche, MarHaut) VALUES (?, ?, 175, 80, 1, 1, 0, 0, 5, 5)"),
        {CodeCheque, QStringLiteral("Chèque retour")}, dao::dbFailOnError);
    t.Commit();
}

void InitialiseTitres(dao::Database& db, const QString& type, const QString& code) {
    // Without a model code there is no layout to attach rows to, so no transaction is opened.
    if (CodeModele(code).isEmpty()) return;
    // Every seek and write of the first use in one immediate transaction: another station making
    // the same layout meanwhile waits for it and then finds each row in place.
    dao::Transaction t(db, true);
    // A new row takes the places made for its model's label.
    const std::optional<Modele> m = LitModele(db, code);
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("Etiq2"), dao::dbOpenTable);
    // When the model has no Etiq row the size is passed as 0 by 0, and the rows are still set up.
    Init_Titres(rs, type, code, m ? m->Largeur : 0, m ? m->Hauteur : 0);
    rs.Close();
    t.Commit();
}

namespace {
// Columns are read by position: a query given here must select the number first and the name
// second. The order of the list is that of its ORDER BY.
std::vector<EleveurListe> Personnes(dao::Database& db, const QString& sql) {
    std::vector<EleveurListe> out;
    dao::LecteurCedant lecteur(db);
    dao::Recordset rs = db.OpenRecordset(sql, dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext(), lecteur.Tick())
        out.push_back({rs.Value(0).toInt(), rs.Value(1).toString()});
    return out;
}
} // namespace

std::vector<EleveurListe> EleveursParticipants(dao::Database& db) {
    return Personnes(db, QStringLiteral("SELECT CodeEle, Nom FROM Eleveur WHERE Prt = -1 ORDER BY Nom"));
}

std::vector<EleveurListe> JugesParCode(dao::Database& db) {
    return Personnes(db, QStringLiteral("SELECT CodeJuge, Nom FROM Juge ORDER BY CodeJuge"));
}

// The row is looked for first, so a database where no cage was ever numbered gives 99999 and the
// range stays open to its end.
long DerniereCage() {
    if (!ModVOLYRA::ChercheTables(QStringLiteral("N°"), QStringLiteral("CAGE"))) return 99999;
    return static_cast<long>(
        ModVOLYRA::LitTables(QStringLiteral("N°"), QStringLiteral("CAGE"), 1, 99999).toDouble());
}

OptionsNoms LitOptionsNoms() {
    OptionsNoms o;
    // Only a stored 1 switches an option on; a missing row reads as the default 0 and leaves it
    // off.
    for (const OptionNom& n : OptionsDesNoms)
        o.*n.valeur =
            ModVOLYRA::LitTables(QStringLiteral("DF"), QString::fromLatin1(n.arg), 1, 0).toInt() == 1;
    return o;
}

void EcritOptionsNoms(const OptionsNoms& o, const std::optional<OptionsNoms>& chargees) {
    // Options are compared one by one: if only nom2 was changed, only the row "NOMRACE2" is
    // written. Without `chargees` there is nothing to compare with, so all four rows are written.
    for (const OptionNom& n : OptionsDesNoms)
        if (!chargees || o.*n.valeur != (*chargees).*n.valeur)
            ModVOLYRA::EcritTables(QStringLiteral("DF"), QString::fromLatin1(n.arg),
                                   QString::fromUtf8(n.legende), o.*n.valeur ? 1 : 0, false);
}

Chargement ChargeLayout(dao::Database& db, const QString& codeEti, const QString& type) {
    Chargement c;
    std::vector<dao::StoredRow> stockees;
    const std::vector<Champ> champs = LitLayout(db, codeEti, type, &stockees);
    // LitLayout fills `stockees` in step with the fields. Both are filtered together, because
    // SauveLayout finds a field's stored row by its index in `champs`.
    for (size_t k = 0; k < champs.size(); ++k)
        if (champs[k].Seq >= 0 && champs[k].Seq < NbrChamps) {
            c.champs.push_back(champs[k]);
            c.stockees.push_back(stockees[k]);
        }
    // `dernier` keeps its default 0 here, and with no loaded field SauveLayout then writes no
    // layout row.
    if (c.champs.empty()) {
        c.messages << QStringLiteral("Table Etiq2 vide pour le type ") + type;
        return c;
    }
    // `attendu` is the number that should come next. With fields 0, 1 and 4, reaching 4 while 2 is
    // expected gives a single message, for index 2, and the count resumes at 5. Numbers missing
    // after the last field raise no message.
    int attendu = 0;
    for (const Champ& ch : c.champs) {
        if (ch.Seq != attendu)
            c.messages << QStringLiteral("Il manque une ligne dans la table Etiq2\nType=%1\nIndice=%2")
                              .arg(type)
                              .arg(attendu);
        attendu = ch.Seq + 1;
    }
    c.dernier = c.champs.back().Seq;
    return c;
}

namespace {

// The values of a layout row the window writes, with their captions in what the user is told.
const ModVOLYRA::ChampDisposition<Champ> ValeursEcrites[] = {
    {"PosH", "Position Verticale", [](const Champ& c) { return QVariant(c.PosH); }},
    {"PosL", "Position Horizontal", [](const Champ& c) { return QVariant(c.PosL); }},
    {"PosB", "Largeur maximum", [](const Champ& c) { return QVariant(c.PosB); }},
    {"Police", "Police", [](const Champ& c) { return QVariant(c.Police); }},
    {"Bold", "Gras", [](const Champ& c) { return QVariant(c.Bold); }},
    {"Italic", "Italique", [](const Champ& c) { return QVariant(c.Italic); }},
    {"Under", "Souligné", [](const Champ& c) { return QVariant(c.Under); }},
    {"Strike", "Barré", [](const Champ& c) { return QVariant(c.Strike); }},
    {"Size", "Taille", [](const Champ& c) { return QVariant(c.Size); }},
    {"Color", "Couleur", [](const Champ& c) { return QVariant(c.Color); }},
    {"Constante", "Constante", [](const Champ& c) { return QVariant(c.Constante); }},
    {"Aff", "Imprimé", [](const Champ& c) { return QVariant(c.Aff); }},
};

} // namespace

QString SauveLayout(dao::Database& db, const QString& codeEti, const QString& type, const Chargement& chargee,
                    const std::vector<Champ>& champs, const OptionsNoms& noms,
                    const std::optional<OptionsNoms>& nomsCharges) {
    const QString code = CodeModele(codeEti).trimmed();
    QStringList ecarts;
    dao::Transaction t(db, true);
    for (const Champ& c : champs) {
        // A field missing from the layout has nothing shown to save.
        if (c.Seq < 0 || c.Seq > chargee.dernier) continue;
        // Matched by Seq and not by position, since the shown fields and the loaded ones need not
        // have the same indexes when the layout has gaps.
        const auto charge = std::find_if(chargee.champs.begin(), chargee.champs.end(),
                                         [&c](const Champ& l) { return l.Seq == c.Seq; });
        // A field the window did not load has nothing typed over a row.
        if (charge == chargee.champs.end()) continue;
        // The distance from the start is the field's index, which is also that of its row in
        // `stockees`.
        const dao::StoredRow& stocke = chargee.stockees[static_cast<size_t>(charge - chargee.champs.begin())];
        // A row gone since the load is made again as shown, under the field's title.
        ecarts << ModVOLYRA::EcritLigneDisposition(db, code, type, c.Seq, stocke,
                                                   ModVOLYRA::ValeursDisposition(ValeursEcrites, *charge, c),
                                                   c.Titre, c.Titre)
                      .ecarts;
    }
    EcritOptionsNoms(noms, nomsCharges);
    t.Commit();
    // The differences of all the fields are gathered into one notice, returned after the commit,
    // so that no transaction stays open while the user reads it.
    return ModVOLYRA::AvisEcarts(ecarts);
}

bool SupprimeModele(dao::Database& db, const QString& code) {
    // The look-up decides the result, so the caller can tell an unknown code from a deletion.
    if (!LitModele(db, code)) return false;
    db.Execute(QStringLiteral("DELETE FROM Etiq WHERE Code = ?"), {CodeModele(code)}, dao::dbFailOnError);
    return true;
}

} // namespace Voly_Eti
