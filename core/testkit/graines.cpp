/*
 * Fills a show database with seed rows and reads widgets back as plain strings. Each builder turns
 * its struct into column and value pairs and passes them to Insere, which writes them as one
 * INSERT with bound values. The builders open no transaction, so a caller that needs several rows
 * to stand or fall together must open one around the calls. The readers share nothing with the
 * builders: they copy the texts out and leave the widget as it was.
 */
#include "core/testkit/graines.h"

#include "platform/ui/grilleflex.h"

#include <QComboBox>
#include <QEvent>
#include <QListWidget>
#include <QTreeWidgetItem>

namespace testkit {

namespace {

// The test is on validity, not on content: an empty string is a valid value and is kept, so a test
// can still store an empty name.
QVariant OuDefaut(const QVariant& v, const QString& defaut) {
    return v.isValid() ? v : QVariant(defaut);
}

} // namespace

// Table and column names go into the SQL text itself, so they must be plain identifiers; only the
// values are bound. At least one value must be valid, since SQLite rejects an empty column list.
qlonglong Insere(dao::Database& db, const QString& table, const Champs& champs) {
    QStringList noms, marques;
    QVariantList valeurs;
    for (const auto& [nom, valeur] : champs) {
        // Skips name, mark and value together, which keeps the three lists in step: CodeEle 1, an
        // invalid Nom and a Ville give two columns, two marks and two values.
        if (!valeur.isValid()) continue;
        noms << QLatin1Char('"') + nom + QLatin1Char('"');
        marques << QStringLiteral("?");
        valeurs << valeur;
    }
    db.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table, noms.join(QStringLiteral(", ")), marques.join(QStringLiteral(", "))),
               valeurs, dao::dbFailOnError);
    // SQLite keeps this rowid per connection, so it must be read on the same db before another
    // insert.
    return db.Scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

// The code within the default name keeps the names of two breeders apart when only their codes are
// given.
void AjouteEleveur(dao::Database& db, const Eleveur& e) {
    Insere(db, QStringLiteral("Eleveur"),
           {{"CodeEle", e.code},
            {"Nom", OuDefaut(e.nom, QStringLiteral("Eleveur %1").arg(e.code))},
            {"Ville", e.ville},
            {"Pays", e.pays},
            {"CdP", e.cdp},
            {"Pol", e.pol},
            {"JouA", e.jouA},
            {"NSoc", e.nsoc},
            {"Mbr", e.mbr},
            {"Prt", e.prt},
            {"Eleveur", e.eleveur},
            {"DerPrt", e.derPrt},
            {"DerAchat", e.derAchat}});
}

void AjouteRace(dao::Database& db, const Race& r) {
    Insere(db, QStringLiteral("Animaux"),
           {{"CodeAni", r.code},
            {"Nom", OuDefaut(r.nom, QStringLiteral("Race ") + r.code)},
            {"Nom2", r.nom2},
            {"Nom3", r.nom3},
            {"Nom4", r.nom4},
            {"Taille", r.taille},
            {"Tri", r.tri},
            {"Champion", r.champion},
            {"Image", r.image}});
}

void AjouteCategorie(dao::Database& db, const Categorie& c) {
    Insere(db, QStringLiteral("Categorie"),
           {{"CodeCat", c.code},
            {"NomCat", OuDefaut(c.nom, QStringLiteral("Catégorie ") + c.code)},
            {"Nbr1", c.nbr1},
            {"NbrByCol", c.nbrByCol},
            {"NumeroteNCol", c.numeroteNCol},
            {"ReducMbr", c.reducMbr}});
}

// Nom needs no fallback here because the struct already starts with one; a caller that sets it to
// an invalid value leaves the column out.
void AjouteTypeCage(dao::Database& db, const TypeCage& t) {
    Insere(db, QStringLiteral("TypeCage"),
           {{"Type", t.code}, {"Nom", t.nom}, {"NomCourt", t.nomCourt}, {"Prix", t.prix}});
}

void AjouteJuge(dao::Database& db, const Juge& j) {
    Insere(db, QStringLiteral("Juge"),
           {{"CodeJuge", j.code},
            {"Nom", OuDefaut(j.nom, QStringLiteral("Juge %1").arg(j.code))},
            {"Pol", j.pol},
            {"Nbr", j.nbr}});
}

void AjouteInscription(dao::Database& db, const Inscription& i) {
    Insere(db, QStringLiteral("InsEnt"),
           {{"CodeEle", i.code},
            {"Grp", i.grp},
            {"PrP", i.prp},
            {"PrD", i.prd},
            {"Don", i.don},
            {"NbC", i.nbc},
            {"Txt", i.txt},
            {"CDV", i.cdv}});
}

qlonglong AjouteCage(dao::Database& db, const Cage& c) {
    // Numbers run per breeder and gaps are not filled: after Seq 1, 2 and 5 the next is 6. With no
    // cage yet, MAX gives Null, COALESCE makes it 0 and the first cage gets 1. A negative seq is
    // numbered the same way as 0.
    const int seq =
        c.seq > 0
            ? c.seq
            : db.Scalar(QStringLiteral("SELECT COALESCE(MAX(Seq), 0) + 1 FROM InsDet WHERE CodeEle = ?"),
                        {c.ele})
                  .toInt();
    return Insere(db, QStringLiteral("InsDet"),
                  {{"CodeEle", c.ele},
                   {"CodeAni", c.race},
                   {"Taille", c.taille},
                   {"Type", c.type},
                   {"Seq", seq},
                   {"NCage", c.ncage},
                   {"Jeune", c.jeune},
                   {"Prv", c.prv},
                   {"PVe", c.pve},
                   {"CDV", c.cdv},
                   {"Gratuit", c.gratuit},
                   {"NbrPoint", c.nbrPoint},
                   {"CodeJuge", c.codeJuge},
                   {"Champion", c.champion},
                   {"NRec", c.nrec},
                   {"NCollec", c.ncollec},
                   {"NumeroPH", c.numeroPH}});
}

// The default cageId of 0 is written as it stands, so pass the value returned by AjouteCage.
qlonglong AjouteBague(dao::Database& db, const Bague& b) {
    return Insere(db, QStringLiteral("Bague"),
                  {{"CageID", b.cageId},
                   {"NBague", b.numero},
                   {"Poids", b.poids},
                   {"CodeAch", b.codeAch},
                   {"NFacture", b.nFacture}});
}

// ---- Readers -------------------------------------------------------------------------------

QStringList Ligne(const ui::GrilleFlex& g, int r) {
    // Fixed columns are included, so an index in the result is also the grid's column number.
    QStringList out;
    for (int c = 0; c < g.Cols(); ++c) out << g.TextMatrix(r, c);
    return out;
}

// Element 0 is the first row below the fixed ones: with one fixed row, it is grid row 1.
QStringList Colonne(const ui::GrilleFlex& g, int c) {
    QStringList out;
    for (int r = g.FixedRows(); r < g.Rows(); ++r) out << g.TextMatrix(r, c);
    return out;
}

std::vector<QStringList> Lignes(const ui::GrilleFlex& g) {
    std::vector<QStringList> out;
    for (int r = g.FixedRows(); r < g.Rows(); ++r) out.push_back(Ligne(g, r));
    return out;
}

QStringList Textes(const QListWidget& l) {
    QStringList out;
    for (int i = 0; i < l.count(); ++i) out << l.item(i)->text();
    return out;
}

QStringList Textes(const QComboBox& c) {
    QStringList t;
    for (int i = 0; i < c.count(); ++i) t << c.itemText(i);
    return t;
}

// Direct children only; deeper levels need a call on each child.
QStringList Textes(const QTreeWidgetItem& n) {
    QStringList out;
    for (int i = 0; i < n.childCount(); ++i) out << n.child(i)->text(0);
    return out;
}

// Paints that came before this call are not counted, nor are those of child widgets, which receive
// their own events.
Peintures::Peintures(QWidget* w) {
    w->installEventFilter(this);
}

bool Peintures::eventFilter(QObject*, QEvent* e) {
    if (e->type() == QEvent::Paint) ++n;
    // False lets the event go on to the widget; true would swallow it and the widget would no
    // longer paint.
    return false;
}

} // namespace testkit
