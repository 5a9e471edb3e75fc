/*
 * Turns sorted queries over InsDet into cage numbers and sale prices. Genere opens one write
 * transaction and builds either a single query for the common order or, through
 * numeroteParCategorie, one per category and age group. Numeroteur runs each of them and writes
 * the cages back. The Bilan is the shared state: its Dernier carries the counter from one query to
 * the next, so numbers run on without a break. On a completing run compteRestes then compares what
 * was numbered with the table, and its result decides whether the end step's rows are written
 * before the commit.
 */
#include "app/numbering/generation.h"

#include "app/numbering/fin.h"
#include "app/numbering/ordres.h"
#include "app/numbering/texte.h"
#include "core/app/ecritsici.h"
#include "core/app/monnaie.h"
#include "core/app/tables.h"
#include "core/common/gestionerr.h"

#include <QHash>

namespace VolyraNumbering {

namespace {

const QString RequeteBase = QStringLiteral(
    "SELECT InsDet.CageID, InsDet.Prv, InsDet.CDV FROM InsDet LEFT JOIN Eleveur ON InsDet.CodeEle = "
    "Eleveur.CodeEle ");
const QString ConditionCategorie = QStringLiteral("(InsDet.CodeAni BETWEEN ? AND ?)");

// The bounds are strings, so the codes are compared as text: digit 2 gives "200000" to "299999",
// which holds race code "210101".
QVariantList bornes(int chiffre) {
    const QString d = QString::number(chiffre);
    return {d + QStringLiteral("00000"), d + QStringLiteral("99999")};
}

QString marques(qsizetype n) {
    QStringList m;
    for (qsizetype i = 0; i < n; ++i) m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

long compte(dao::Database& db, const QString& sql, const QVariantList& p = {}) {
    return db.Scalar(sql, p).toLongLong();
}

// One query of the run and the numbering of its cages.
class Numeroteur {
public:
    // Keeps references only, so the database, the request, the Bilan and the callback must outlive
    // the object. Genere meets this with its own locals and parameters; its default callback lives
    // until the call returns.
    Numeroteur(dao::Database& db, const Generation& g, Bilan& b, const std::function<void(long)>& parCage)
        : db_(db), g_(g), b_(b), parCage_(parCage) {}

    // The cages of the query, in its order; false when it found none.
    bool NumeroteCage(const QString& requete, const QVariantList& params) {
        ModGestionErr::EcritLog(QStringLiteral("Numerote cage : ") + QString::number(b_.Dernier) +
                                QLatin1Char(' ') + requete);
        struct Cage {
            QVariant id;
            dao::Currency prv;
            QString cdv;
        };
        // The rows are copied out and the recordset is closed at the end of the inner block, so no
        // UPDATE of InsDet runs while a cursor is still open on it.
        std::vector<Cage> cages;
        {
            dao::Recordset rs = db_.OpenRecordset(requete, dao::dbOpenSnapshot, params);
            for (; !rs.Eof(); rs.MoveNext())
                cages.push_back({rs.Value(0), Monnaie(rs.Value(1)), rs.Value(2).toString()});
        }
        for (const Cage& c : cages) {
            // Incremented before use: Genere sets Dernier to Premier - 1, so with Premier 500 the
            // first cage gets 500 and the sixth 505.
            const long numero = ++b_.Dernier;
            dao::Currency pve;
            // Without a breeder's price, pve stays 0 and no rate is looked up, so an unknown
            // currency code on such a cage has no effect.
            if (c.prv > dao::Currency()) {
                const float taux = taux_(c.cdv);
                pve = PrixVente(c.prv, g_.Marge, taux);
                // A low price is reported, not corrected: 20 × 0.9 × 0.8 gives 14.4, which is
                // still written to Pve by the UPDATE below.
                if (pve < c.prv) erreur(numero, c.prv, c.cdv, taux, pve);
            }
            db_.Execute(QStringLiteral("UPDATE InsDet SET NCage = ?, Pve = ?, CodeJuge = 0 WHERE CageID = ?"),
                        {static_cast<qlonglong>(numero), QVariant::fromValue(pve), c.id}, dao::dbFailOnError);
            ++b_.Numerotees;
            // Each cage goes in, whether or not it had a judge, because the UPDATE above sets
            // CodeJuge on all of them.
            JugesEffaces.push_back(c.id);
            if (parCage_) parCage_(numero);
        }
        return !cages.empty();
    }

    // The cages whose judge this run cleared, noted once it is committed.
    std::vector<QVariant> JugesEffaces;

private:
    // Remembers the rate of each currency code for the life of the object, so cages sharing a code
    // ask TauxDevise once.
    float taux_(const QString& cdv) {
        auto it = taux.constFind(cdv);
        if (it != taux.constEnd()) return *it;
        const float t = ModVOLYRA::TauxDevise(cdv);
        taux.insert(cdv, t);
        return t;
    }
    void erreur(long numero, const dao::Currency& prv, const QString& cdv, float taux,
                const dao::Currency& pve) {
        QString t = QStringLiteral("Erreur calcul prix de vente cage N° ") + QString::number(numero) +
                    QStringLiteral(" Prix Eleveur = ") + TexteNombre(prv.toDouble()) +
                    QStringLiteral(" Marge = ") + TexteNombre(static_cast<double>(g_.Marge));
        if (!cdv.isEmpty())
            t += QStringLiteral(" Devise = ") + cdv + QStringLiteral(" TauxDevise = ") +
                 TexteNombre(static_cast<double>(taux)) + QStringLiteral(" Résultat = ") +
                 TexteNombre(pve.toDouble());
        ModGestionErr::EcritLog(t);
        b_.ErreursPrix << t;
    }

    dao::Database& db_;
    const Generation& g_;
    Bilan& b_;
    const std::function<void(long)>& parCage_;
    QHash<QString, float> taux;
};

// The EXISTS test leaves alone the cages whose race has no Animaux row; without it the subquery
// would set their Champion to Null. This must run before the numbering queries, since criterion 8
// sorts on InsDet.Champion.
void corrigeChampion(dao::Database& db) {
    const QString sql = QStringLiteral(
        "UPDATE InsDet SET Champion = (SELECT Animaux.Champion FROM Animaux WHERE Animaux.CodeAni = "
        "InsDet.CodeAni) "
        "WHERE EXISTS (SELECT 1 FROM Animaux WHERE Animaux.CodeAni = InsDet.CodeAni AND Animaux.Champion <> "
        "InsDet.Champion)");
    ModGestionErr::EcritLog(QStringLiteral("Corrige InsDet.Champion si necessaire Requete=") + sql);
    db.Execute(sql, {}, dao::dbFailOnError);
}

// The age group is the outer loop: with categories 1 and 2 and the young first, the passes are
// J/1, J/2, A/1, A/2. Without separation a single pass with an empty string adds no age condition.
void numeroteParCategorie(dao::Database& db, const Generation& g, Numeroteur& n) {
    QStringList passes;
    if (g.SepareAJ)
        passes = g.JeunePremier ? QStringList{QStringLiteral("J"), QStringLiteral("A")}
                                : QStringList{QStringLiteral("A"), QStringLiteral("J")};
    else
        passes = {QString()};
    for (const QString& jouA : passes)
        for (const Categorie& c : g.Categories) {
            const QString code = QString::number(c.Chiffre);
            const std::vector<int> ordre = OrdreEnregistre(db, code);
            // A category without a usable order is passed over and its cages get no number;
            // compteRestes later finds them among the leftovers.
            if (ordre.empty()) {
                ModGestionErr::EcritLog(QStringLiteral("Requete vide ordre de la catégorie ") + code);
                continue;
            }
            QString requete = RequeteBase + QStringLiteral("WHERE ") + ConditionCategorie;
            // Parameters are bound by position: the two bounds come first, then the age letter, as
            // in the text of the query.
            QVariantList p = bornes(c.Chiffre);
            if (!jouA.isEmpty()) {
                requete += QStringLiteral(" AND (Eleveur.JouA = ?)");
                p << jouA;
            }
            n.NumeroteCage(requete + QStringLiteral(" ORDER BY ") + ClauseOrdre(ordre), p);
        }
}

// Works from counts, not from NCage, so `numerotees` must include the earlier runs of the window.
// Example: 5 cages with 2 numbered leave 3; if 4 lie in known categories, SansCategorie is 1, and
// if 2 of those 4 have no usable breeder, SansAge is 2 and Autres 0.
Restes compteRestes(dao::Database& db, const Generation& g, long numerotees) {
    Restes r;
    const long total = compte(db, QStringLiteral("SELECT COUNT(*) FROM InsDet"));
    const long reste = std::max(0L, total - numerotees);
    if (reste == 0) return r;
    if (g.ParCategorie) {
        long dansCategories = 0;
        for (const Categorie& c : g.Categories) {
            const QVariantList p = bornes(c.Chiffre);
            dansCategories +=
                compte(db, QStringLiteral("SELECT COUNT(*) FROM InsDet WHERE ") + ConditionCategorie, p);
            // Counted inside the category's range only, so a cage in an unknown category is not
            // counted under both causes.
            if (g.SepareAJ)
                r.SansAge +=
                    compte(db,
                           QStringLiteral("SELECT COUNT(*) FROM InsDet LEFT JOIN Eleveur ON InsDet.CodeEle = "
                                          "Eleveur.CodeEle WHERE ") +
                               ConditionCategorie +
                               QStringLiteral(" AND (Eleveur.CodeEle IS NULL OR Eleveur.JouA IS NULL OR "
                                              "Eleveur.JouA NOT IN ('J', 'A'))"),
                           p);
        }
        r.SansCategorie = std::max(0L, total - dansCategories);
    } else if (!g.TousTypes && !g.TypesNumerotes.isEmpty()) {
        QVariantList p;
        for (const QString& t : g.TypesNumerotes) p << t;
        // A Null Type satisfies neither IN nor NOT IN, so such a cage is not counted here and ends
        // up in Autres.
        r.SansType = compte(db,
                            QStringLiteral("SELECT COUNT(*) FROM InsDet WHERE Type NOT IN (") +
                                marques(g.TypesNumerotes.size()) + QLatin1Char(')'),
                            p);
    }
    // Whatever the named causes do not explain; the floor at 0 covers causes that add up to more
    // than the remainder.
    r.Autres = std::max(0L, reste - r.SansAge - r.SansCategorie - r.SansType);
    return r;
}

} // namespace

std::vector<Categorie> Categories(dao::Database& db) {
    std::vector<Categorie> v;
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT CodeCat, NomCat, NumeroteNCol FROM Categorie ORDER BY CodeCat"),
        dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString code = rs.Value(0).toString();
        // Codes such as "A" or "12" are dropped, because bornes builds its range from a single
        // digit.
        if (code.size() != 1 || !code.at(0).isDigit()) continue;
        v.push_back({code.at(0).digitValue(), rs.Value(1).toString(), rs.Value(2).toBool()});
    }
    return v;
}

std::vector<TypeCage> TypesCage(dao::Database& db) {
    std::vector<TypeCage> v;
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT Type, Nom FROM TypeCage ORDER BY Type"), dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) v.push_back({rs.Value(0).toString(), rs.Value(1).toString()});
    return v;
}

dao::Currency PrixVente(const dao::Currency& prv, float marge, float taux) {
    if (!(prv > dao::Currency())) return {};
    return ModVOLYRA::ArrondiMontant(prv, marge, taux);
}

// The steps depend on their order: the race order numbers are copied before any query sorts on
// them, the leftovers are counted after the numbering, and the commit comes last, so an exception
// on the way leaves nothing committed.
Bilan Genere(dao::Database& db, const Generation& g, const std::function<void(long)>& parCage) {
    Bilan b;
    b.Dernier = g.Premier - 1;
    dao::Transaction txn(db, true);
    if (g.CorrigeChampion) corrigeChampion(db);
    Numeroteur n(db, g, b, parCage);
    if (g.ParCategorie) {
        numeroteParCategorie(db, g, n);
    } else {
        QString requete = RequeteBase;
        QVariantList p;
        // With TousTypes there is no WHERE at all, so even a cage whose type is absent from the
        // grid is numbered.
        if (!g.TousTypes) {
            requete +=
                QStringLiteral("WHERE InsDet.Type IN (") + marques(g.Types.size()) + QStringLiteral(") ");
            for (const QString& t : g.Types) p << t;
        }
        b.AucuneCage = !n.NumeroteCage(requete + QStringLiteral("ORDER BY ") + ClauseOrdre(g.Ordre), p);
    }
    // Written even when no cage was found: a start number of 500 then stores 499.
    ModVOLYRA::EcritTables(QStringLiteral("N°"), QStringLiteral("CAGE"),
                           QStringLiteral("Dernier N° de Cage Utilisé"), static_cast<double>(b.Dernier),
                           false);
    if (g.Complete) {
        // Cages of earlier runs count as done: 3 before and 1 now, out of 5, leave 1.
        b.Restes = compteRestes(db, g, g.DejaNumerotees + b.Numerotees);
        if (b.Restes.Total() == 0 && g.FinAFaire) {
            RemiseAZeroJuges(db);
            MarqueNumerotationFaite();
            b.FinFaite = true;
        }
    }
    txn.Commit();
    // Only after the commit, so that a run that fails does not note judge changes that never
    // reached the database.
    ModVOLYRA::NoteEcritIci(db, ModVOLYRA::JugeCage, n.JugesEffaces, 0);
    return b;
}

QString TexteRestes(const Restes& r) {
    QString t = QString::number(r.Total()) + QStringLiteral(" cage(s) n'ont pas reçu de numéro :\r\n");
    // Causes with a zero count get no line, so the message names only those that apply.
    const auto ligne = [&](long n, const QString& cause) {
        if (n > 0)
            t += QStringLiteral("- ") + QString::number(n) + QStringLiteral(" cage(s) ") + cause + "\r\n";
    };
    ligne(r.SansAge, QStringLiteral("dont l'éleveur n'existe pas ou n'est ni jeune (J) ni adulte (A)"));
    ligne(r.SansCategorie, QStringLiteral("d'une catégorie absente de la table des catégories"));
    ligne(r.SansType, QStringLiteral("d'un type de cage absent de la grille"));
    ligne(r.Autres,
          QStringLiteral("pour une autre raison (tri de catégorie inutilisable, cage ajoutée entre deux "
                         "générations)"));
    t += QStringLiteral(
        "\r\nLa génération n'est pas marquée comme faite : corrigez ces cages, puis ouvrez à nouveau "
        "cette fenêtre et relancez la génération.");
    return t;
}

void EcritChoixGeneration(dao::Database& db, const ChoixGeneration& c) {
    // Immediate: it reads what it then writes, and a transaction that has read cannot take the
    // write lock while another station writes.
    dao::Transaction txn(db, true);
    ModVOLYRA::EcritTables(QStringLiteral("PM"), QStringLiteral("ChkByCat"),
                           QStringLiteral("Tri different par Categorie"), c.parCat ? 1 : 0, false);
    ModVOLYRA::EcritTables(QStringLiteral("PM"), QStringLiteral("ChkAJ"),
                           QStringLiteral("Separer Eleveur Adulte/Jeune"), c.adulteJeune ? 1 : 0, false);
    ModVOLYRA::EcritTables(QStringLiteral("PM"), QStringLiteral("ChkJeune"),
                           QStringLiteral("Jeune en premier"), c.jeuneEnPremier ? 1 : 0, false);
    txn.Commit();
}

long NombreCages(dao::Database& db) {
    return static_cast<long>(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM InsDet")).toLongLong());
}

} // namespace VolyraNumbering
