/*
 * Prepares and prints the letters registration by registration, singly or in a run. Toutes and
 * Selection walk their lines and hand each one to Lettre through etape, which adds error handling
 * and a print job of its own. Lettre gathers the address block and currency into a LettreCourante,
 * calls the printer once or once per category, then gives the notice or sets the mark. The
 * EtatLettres passed in is shared by all letters of a run, and RemiseDocuments reads its document
 * count afterwards.
 */
#include "app/letters/tournees.h"

#include "core/app/fenetre.h"
#include "core/app/impression.h"
#include "core/app/monnaie.h"
#include "core/app/tables.h"

namespace VolyraLetters {

namespace {
const QString CRLF = QStringLiteral("\r\n");

// The breeder's name, none without his Eleveur row.
std::optional<QString> nomEleveur(dao::Database& db, int codeEle) {
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Nom FROM Eleveur WHERE CodeEle = ?"),
                                         dao::dbOpenSnapshot, {codeEle});
    if (rs.Eof()) return std::nullopt;
    return rs.Value(0).toString();
}
} // namespace

// Any mode other than 2 gets the confirmation printer.
Imprimeur ImprimeurDe(int typeLettre) {
    return typeLettre == 2 ? Imprimeur(&Imprime_Retour) : Imprimeur(&Imprime_Confirm);
}

QString BlocGroupage(dao::Database& db, const QVariant& grp) {
    if (grp.isNull() || grp.toInt() <= 0) return {};
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT Pol, Nom, Adr1, Adr2, CdP, Ville, Pays FROM Eleveur WHERE CodeEle = ?"),
        dao::dbOpenSnapshot, {grp.toInt()});
    if (rs.Eof()) return {};
    const auto v = [&](const char* champ) { return rs.Value(QString::fromLatin1(champ)); };
    return QStringLiteral("Groupage") + CRLF +
           BlocAdresse(v("Pol"), v("Nom"), v("Adr1"), v("Adr2"), v("CdP"), v("Ville"), v("Pays"));
}

void Devise(const QVariant& cdv, LettreCourante& l) {
    const QString code = cdv.toString();
    // A Null value converts to an empty string, so it too means no currency, and the rate and name
    // are left as they were.
    l.avecDevise = !code.isEmpty();
    if (!l.avecDevise) return;
    // The name is the row's own, empty without it (not the show's currency).
    l.taux = ModVOLYRA::TauxDevise(code);
    l.libelleDevise = ModVOLYRA::LitTables(QStringLiteral("DV"), code, 0, QString()).toString();
}

std::vector<int> Categories(dao::Database& db, int codeEle) {
    std::vector<int> out;
    // Sorted by the query, so a breeder's separate letters come out in the order of their digits.
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT DISTINCT substr(CodeAni, 1, 1) FROM InsDet "
                                                        "WHERE CodeEle = ? ORDER BY 1"),
                                         dao::dbOpenSnapshot, {codeEle});
    for (; !rs.Eof(); rs.MoveNext()) {
        // A race code always begins with its category's digit; anything else names no category.
        const QString d = rs.Value(0).toString();
        if (d.size() == 1 && d[0].isDigit()) out.push_back(d.toInt());
    }
    return out;
}

std::optional<LigneLettre> Inscription(dao::Database& db, int codeEle) {
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT CodeEle, Grp, CDV FROM InsEnt WHERE CodeEle = ?"),
                         dao::dbOpenSnapshot, {codeEle});
    if (rs.Eof()) return std::nullopt;
    LigneLettre l;
    l.codeEle = rs.Value(0).toInt();
    l.grp = rs.Value(1);
    l.cdv = rs.Value(2);
    return l;
}

long NombreInscriptions(dao::Database& db) {
    return static_cast<long>(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM InsEnt")).toLongLong());
}

void MarqueRetour(dao::Database& db, int codeEle) {
    db.Execute(QStringLiteral("UPDATE InsEnt SET Retour = ? WHERE CodeEle = ?"), {-1, codeEle},
               dao::dbFailOnError);
}

QString TexteSansCage(const QString& nom) {
    return QStringLiteral("Pas de cage pour l'éleveur ") + nom + CRLF +
           QStringLiteral("Lettre non imprimée !");
}

// The settings and the state are held by reference and must outlive this object.
TourneeLettres::TourneeLettres(dao::Database& db, const ReglagesLettre& r, EtatLettres& e, Imprimeur imprime)
    : db_(db), r_(r), e_(e), imprime_(imprime ? std::move(imprime) : ImprimeurDe(r.typeLettre)) {}

// Returns the sum of what the printer reported, 0 when no letter came out. The return mark depends
// on that sum, so with separate categories one printed category is enough to set it.
int TourneeLettres::Lettre(const LigneLettre& ins) {
    LettreCourante l;
    l.codeEle = ins.codeEle;
    l.adresseGroupage = BlocGroupage(db_, ins.grp);
    const std::optional<QString> nom = nomEleveur(db_, ins.codeEle);
    // A breeder gone from Eleveur gets no letter and no notice.
    if (!nom) return 0;
    Devise(ins.cdv, l);
    // Cleared once per breeder and not per category: the printer calls below share the state, and
    // nothing of the previous breeder may remain in it.
    e_.recompenseGardee = 0;
    int total = 0;
    if (!r_.separerCategories) {
        total = imprime_(db_, r_, l, e_, std::nullopt, QString());
    } else {
        // The digit also becomes the prefix: category 3 is printed with "3_". A breeder without
        // categories leaves the total at 0 and gets the notice.
        for (int d : Categories(db_, ins.codeEle))
            total += imprime_(db_, r_, l, e_, d, QString::number(d) + QLatin1Char('_'));
    }
    if (total == 0) {
        ModVOLYRA::Message(TexteSansCage(*nom));
        return 0;
    }
    // Marked returned only once a letter went out: a breeder told "Lettre non imprimée !" is
    // still to be printed.
    if (r_.typeLettre == 2 && r_.marqueRetour) MarqueRetour(db_, ins.codeEle);
    return total;
}

// The job object lives inside the guarded function, so each attempt starts a new one and an
// exception destroys it on the way out. A retry runs the whole of `f` again, all categories
// included.
bool TourneeLettres::etape(const QString& titre, const std::function<void()>& f) {
    return ModVOLYRA::Garde(
        titre,
        [&] {
            // Half a letter is no letter: run again or passed over, it must not run into the next
            // one.
            const ModVOLYRA::TravailImpression travail;
            f();
        },
        ModVOLYRA::Reprise::Permise, ModVOLYRA::DemandeMessage(titre));
}

bool TourneeLettres::Toutes(const QString& titre, const std::vector<LigneLettre>& lignes,
                            const std::function<bool(int)>& apres) {
    int n = 0;
    for (const LigneLettre& l : lignes) {
        if (!etape(titre, [&] { Lettre(l); })) return false;
        // `n` also counts registrations that printed nothing. A stop asked for here leaves the
        // loop but still returns true; false is kept for an abandoned step.
        if (!apres(++n)) break;
    }
    return true;
}

bool TourneeLettres::Selection(const QString& titre, const std::vector<std::pair<int, bool>>& lignes,
                               const std::function<bool()>& apres) {
    for (const auto& [code, choisie] : lignes) {
        if (choisie && !etape(titre, [&] {
                // Read inside the step, so that a failed read gets the same error box and a retry
                // reads the row again.
                if (const auto ins = Inscription(db_, code)) Lettre(*ins);
            }))
            return false;
        if (!apres()) break;
    }
    return true;
}

bool RemiseDocuments(const ReglagesLettre& r, EtatLettres& e,
                     const std::function<void(const QString&)>& ouvre) {
    if (!r.pdf || e.nbrDocuments <= 0) return false;
    // The count is cleared only after the window call returns; if `ouvre` throws, the documents
    // are still counted.
    ouvre(r.typeDocument);
    e.nbrDocuments = 0;
    return true;
}

} // namespace VolyraLetters
