/*
 * Walks the cages of a number range in order and turns them into headings and rows of cells for
 * whatever Sortie it is given; it also adds up the points of collections and writes the text-file
 * form of the catalogue. Parcours loads the lookup tables into memory once, then reads the cages
 * slice by slice, sending a heading when the category, race, judge or cage type changes. The
 * totals go to the caller's map, which EcritTableTravail can store. SortieTexte writes through
 * FichierAnsi, and its Fin must be called after the walk to close the file properly.
 */
#include "app/catalogue/production.h"

#include "core/app/monnaie.h"
#include "core/common/chaines.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "platform/crypto/ansi.h"
#include "platform/sidefile/output.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace VolyraCatalogue {

Sortie::~Sortie() = default;

// Removes trailing blanks alone: leading blanks, tabs and line ends stay.
QString RTrim(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    return s.left(n);
}

// The first name is there even when empty. The options are numbered from 1 like the names, the
// array from 0: with nomRace[2] and nomRace[4] set, the lines are Noms[0], Noms[1] and Noms[3],
// less those that are blank.
QStringList FicheRace::LignesSeparees(const std::array<bool, 5>& nomRace) const {
    QStringList l{RTrim(Noms[0])};
    for (int k = 2; k <= 4; ++k)
        if (nomRace[k] && !RTrim(Noms[k - 1]).isEmpty()) l << RTrim(Noms[k - 1]);
    return l;
}

// An empty cell still gets its tab, so later cells keep their column: "A", "" and "12" give A, two
// tabs, 12. A count beyond the array is cut to its size.
QString LigneCage(const Cellules& cellules, int n) {
    QStringList l;
    for (int p = 0; p < n && p < NbrColonnes; ++p) l << cellules[p];
    return l.join(QLatin1Char('\t'));
}

// Returns the message that stops the catalogue, or an empty text when nothing does. The numbering
// is checked before the points, so one message is given at a time.
QString ControleCollections(bool ctrlCollec, bool numerotationCollections, bool pointsCollections) {
    if (!ctrlCollec) return {};
    if (!numerotationCollections)
        return QStringLiteral(
            "La Numérotation des collections n'a pas été faite\nvoir Fenêtre génération N° de "
            "cage\nou alors décochez la case \"Collection\" dans la maintenance des tables, "
            "onglet Divers");
    if (!pointsCollections)
        return QStringLiteral("Le calcul des points des collections n'a pas été faite\nvoir Fenêtre GPE");
    return {};
}

namespace {

// Keys compare as the database compares text: without regard to case.
QString cle(const QVariant& v) {
    return v.toString().toUpper();
}

// The lookup tables, read whole by the constructor so that the walk runs no query per cage for
// them. Text keys are stored through cle, and lookups must pass through it too. When two rows
// share a key, the later one replaces the earlier.
struct Reference {
    struct Categorie {
        QString Nom;
        int NbrByCol = 0;
    };
    struct Juge {
        QString Pol, Nom;
    };
    struct Type {
        QString Nom, NomCourt;
    };
    QHash<QString, Categorie> categories;
    QHash<QString, FicheRace> races;
    QHash<int, Juge> juges;
    QHash<QString, Type> types;
    QHash<int, QString> recompenses;
    QHash<int, QString> prix;
    QHash<QString, QString> marques; // CodeAni|CodeEle|NCollec → ChampionEM

    // The bars keep the numbers apart: breeder 1 with collection 23 and breeder 12 with collection
    // 3 would otherwise give the same key.
    static QString cleCollection(const QVariant& ani, int ele, int collec) {
        return cle(ani) + QLatin1Char('|') + QString::number(ele) + QLatin1Char('|') +
               QString::number(collec);
    }

    explicit Reference(dao::Database& db) {
        // Runs one query and hands each row to `ligne`. The recordset is local, so one table's
        // reading is over before the next begins.
        auto lit = [&](const char* sql, auto&& ligne) {
            dao::Recordset rs = db.OpenRecordset(QString::fromUtf8(sql), dao::dbOpenSnapshot);
            for (; !rs.Eof(); rs.MoveNext()) ligne(rs);
        };
        lit("SELECT CodeCat, NomCat, NbrByCol FROM Categorie", [&](dao::Recordset& rs) {
            categories.insert(cle(rs.Value(0)), {rs.Value(1).toString(), rs.Value(2).toInt()});
        });
        lit("SELECT CodeAni, Nom, Nom2, Nom3, Nom4, Image FROM Animaux", [&](dao::Recordset& rs) {
            FicheRace r;
            // Marks a record that came from the table; outputs use it to tell a known race from a
            // bare code.
            r.Trouvee = true;
            r.Code = rs.Value(0).toString();
            for (int k = 0; k < 4; ++k) r.Noms[k] = rs.Value(1 + k).toString();
            r.Image = rs.Value(5).toString();
            r.DeuxNoms = !r.Noms[1].isEmpty();
            races.insert(cle(rs.Value(0)), r);
        });
        lit("SELECT CodeJuge, Pol, Nom FROM Juge", [&](dao::Recordset& rs) {
            juges.insert(rs.Value(0).toInt(), {rs.Value(1).toString(), rs.Value(2).toString()});
        });
        lit("SELECT Type, Nom, NomCourt FROM TypeCage", [&](dao::Recordset& rs) {
            types.insert(cle(rs.Value(0)), {rs.Value(1).toString(), rs.Value(2).toString()});
        });
        lit("SELECT NRec, CodeRec FROM RecompenseV3",
            [&](dao::Recordset& rs) { recompenses.insert(rs.Value(0).toInt(), rs.Value(1).toString()); });
        lit("SELECT NumeroPH, CodePH FROM PrixH",
            [&](dao::Recordset& rs) { prix.insert(rs.Value(0).toInt(), rs.Value(1).toString()); });
        lit("SELECT CodeAni, CodeEle, NCollec, ChampionEM FROM Collections", [&](dao::Recordset& rs) {
            marques.insert(cleCollection(rs.Value(0), rs.Value(1).toInt(), rs.Value(2).toInt()),
                           rs.Value(3).toString());
        });
    }
};

double montant(const QVariant& v) {
    if (v.userType() == qMetaTypeId<dao::Currency>()) return v.value<dao::Currency>().toDouble();
    return v.toDouble();
}

// The selection: every numbered cage of the range, with its breeder's name and its first ring.
const char* const Selection =
    "SELECT d.CodeEle, d.CodeAni, d.Type, d.NCage, d.Jeune, d.PVe, d.CodeJuge, d.NRec, d.NumeroPH, "
    "d.ChampionEC, d.NbrPoint, d.NCollec, e.CodeEle AS EleTrouve, e.Nom AS NomEle, "
    "b.BagueID AS BagueTrouvee, b.NBague, b.Poids "
    "FROM InsDet d LEFT JOIN Eleveur e ON e.CodeEle = d.CodeEle "
    "LEFT JOIN Bague b ON b.BagueID = (SELECT MIN(x.BagueID) FROM Bague x WHERE x.CageID = d.CageID) "
    "WHERE d.NCage BETWEEN ? AND ? ORDER BY d.NCage, d.CodeAni, d.Type";

// Positions in the SELECT list above, from 0: SNCage is 3 and SPoids is 16. Adding or moving a
// column there means the same change here. SEleTrouve and SBagueTrouvee are Null when the left
// join found no breeder or no ring.
enum ChampSelection {
    SCodeEle,
    SCodeAni,
    SType,
    SNCage,
    SJeune,
    SPVe,
    SCodeJuge,
    SNRec,
    SNumeroPH,
    SChampionEC,
    SNbrPoint,
    SNCollec,
    SEleTrouve,
    SNomEle,
    SBagueTrouvee,
    SNBague,
    SPoids,
};

// The cages of the range read in slices of about 500 rows, each cut between two cage numbers and
// read by a statement of its own: a single statement over the whole range would hold the read
// lock for as long as it takes, the yielding reader's pauses notwithstanding. The cage numbers
// come first from the index alone; the slices follow one another in the selection's order.
class CagesParTranches {
public:
    CagesParTranches(dao::Database& db, long premiere, long derniere) : db_(db) {
        constexpr size_t Tranche = 500;
        std::vector<qlonglong> numeros;
        {
            // The inner block closes this recordset before the first slice is opened.
            dao::Recordset rs = db.OpenRecordset(
                QStringLiteral("SELECT NCage FROM InsDet WHERE NCage BETWEEN ? AND ? ORDER BY NCage"),
                dao::dbOpenSnapshot, {static_cast<qlonglong>(premiere), static_cast<qlonglong>(derniere)});
            for (; !rs.Eof(); rs.MoveNext()) numeros.push_back(rs.Value(0).toLongLong());
        }
        // The list has one entry per row, with repeated cage numbers kept, so this is the number
        // of rows to walk and not of distinct numbers.
        total_ = static_cast<long>(numeros.size());
        for (size_t i = 0; i < numeros.size();) {
            // The slice's last row, moved on while the next row has the same cage number. If rows
            // 499, 500 and 501 all carry number 700, the slice ends at 501 and holds 502 rows; cut
            // at 499, both slices would have 700 as a bound and read those cages twice.
            size_t j = std::min(i + Tranche, numeros.size()) - 1;
            while (j + 1 < numeros.size() && numeros[j + 1] == numeros[j]) ++j;
            bornes_.push_back({numeros[i], numeros[j]});
            i = j + 1;
        }
        // The first slice is opened at once, so Eof and Value can be used straight after
        // construction.
        suivante();
    }
    long Total() const { return total_; }
    // With no cage in the range no slice is opened, and `ouvert_` keeps rs_ from being asked.
    bool Eof() const { return !ouvert_ || rs_.Eof(); }
    QVariant Value(int champ) const { return rs_.Value(champ); }
    void MoveNext() {
        rs_.MoveNext();
        // Moves to the next slice as soon as one runs out, so the caller sees a single sequence.
        // After the last slice rs_ stays at its end and Eof becomes true.
        if (rs_.Eof()) suivante();
    }

private:
    void suivante() {
        // A slice can come back empty if its cages were deleted or renumbered since the numbers
        // were read; the loop then goes on to the next.
        while (prochaine_ < bornes_.size()) {
            const auto [debut, fin] = bornes_[prochaine_++];
            rs_ = db_.OpenRecordset(QString::fromUtf8(Selection), dao::dbOpenSnapshot, {debut, fin});
            ouvert_ = true;
            if (!rs_.Eof()) return;
        }
    }

    dao::Database& db_;
    std::vector<std::pair<qlonglong, qlonglong>> bornes_;
    size_t prochaine_ = 0;
    long total_ = 0;
    bool ouvert_ = false; // a slice was read
    dao::Recordset rs_;
};

} // namespace

Resultat Parcours(dao::Database& db, const Options& o, Sortie& sortie, const Suivi& suivi,
                  ComptesCollections* comptes) {
    Resultat r;
    dao::LecteurCedant lecteur(db);
    const Reference ref(db);
    CagesParTranches rs(db, o.Premiere, o.Derniere);
    const long n = rs.Total();
    // Points and weights as the platform writes a number: the locale's decimal mark, no grouping.
    QLocale nombres;
    nombres.setNumberOptions(QLocale::OmitGroupSeparator);
    ComptesCollections locaux;
    ComptesCollections& cpt = comptes ? *comptes : locaux;
    // The caller's map is emptied too, so totals from an earlier walk do not mix with these.
    cpt.clear();
    const auto chk = [&](int i) { return o.Chk[i]; };
    // Columns and positions are numbered from 1: if PosColonne[2] is 1, column 3 goes to cel[0]. A
    // position outside 1 to NbrColonnes, such as 0, leaves the column out.
    const auto place = [&](Cellules& cel, int colonne, const QString& v) {
        const int p = o.PosColonne[colonne - 1];
        if (p >= 1 && p <= NbrColonnes) cel[p - 1] = v;
    };

    QString catCourante, groupeCourant, raceCourante, typeCourant;
    bool typeNeuf = true; // a value equal to no cage type: the next cage opens a block
    int nbrParCollection = 0, jugeCourant = 0;
    bool jeuneCourant = false;
    for (long i = 0; !rs.Eof(); ++i) {
        if (suivi.Progression) suivi.Progression(n > 0 ? static_cast<int>((i + 1) * 100 / n) : 100);
        const QString codeAni = rs.Value(SCodeAni).toString();
        const QString cat = codeAni.left(1);
        // The one-character code finds the category row that gives NbrByCol, the two-character
        // code below the one that names the heading. Without a row the number is 0, and no
        // collection total is printed.
        if (cat != catCourante) {
            catCourante = cat;
            const auto it = ref.categories.constFind(cle(cat));
            nbrParCollection = it == ref.categories.cend() ? 0 : it->NbrByCol;
        }
        const QString groupe = codeAni.left(2);
        // A new group also means a new race code, since the group is its beginning, so this
        // heading is followed by a race heading.
        if (groupe != groupeCourant) {
            groupeCourant = groupe;
            const auto it = ref.categories.constFind(cle(groupe));
            Entete e;
            e.Texte = it == ref.categories.cend() ? QStringLiteral("Catégorie non trouvé CR") + groupe
                                                  : RTrim(it->Nom);
            sortie.Titre(e);
            if (suivi.Statut)
                suivi.Statut(rs.Value(SNCage).toString() + QLatin1Char(' ') + groupe + QLatin1Char(' ') +
                             e.Texte);
        }
        if (codeAni != raceCourante) {
            raceCourante = codeAni;
            // A new race opens a new type block even when its first cage has the same type as the
            // last one of the race before.
            typeNeuf = true;
            Entete e;
            e.Niveau = 1;
            const auto it = ref.races.constFind(cle(codeAni));
            if (it == ref.races.cend()) {
                e.Race.Code = codeAni;
                e.Texte = codeAni;
            } else {
                // The heading carries both forms: the whole record, for an output that prints the
                // names on separate lines, and one text with the chosen names joined by blanks.
                e.Race = *it;
                e.Texte = RTrim(it->Noms[0]);
                for (int k = 2; k <= 4; ++k)
                    if (o.NomRace[k] && !RTrim(it->Noms[k - 1]).isEmpty())
                        e.Texte += QLatin1Char(' ') + RTrim(it->Noms[k - 1]);
            }
            sortie.Titre(e);
            // Forgets the judge, so that the same judge is named again under the new race.
            if (chk(ChkNomJuge)) jugeCourant = 0;
        }
        const int codeJuge = rs.Value(SCodeJuge).toInt();
        if (codeJuge > 0 && codeJuge != jugeCourant && chk(ChkNomJuge)) {
            Entete e;
            e.Niveau = 2;
            const auto it = ref.juges.constFind(codeJuge);
            e.Texte = ModChaines::Chaine(303) + (it == ref.juges.cend()
                                                     ? QString::number(codeJuge)
                                                     : it->Pol + QLatin1Char(' ') + RTrim(it->Nom));
            sortie.Titre(e);
        }
        // Set even when the cage has no judge: within a race, judges 4, 0, 4 give the heading of
        // judge 4 twice.
        jugeCourant = codeJuge;
        const QString type = rs.Value(SType).toString();
        const bool jeune = rs.Value(SJeune).toBool();
        // The change between young and adult opens a block only with ChkRuptureAJ. An adult and
        // then a young cage of one type give two blocks with it, one without.
        if (typeNeuf || type != typeCourant || (chk(ChkRuptureAJ) && jeune != jeuneCourant)) {
            typeNeuf = false;
            typeCourant = type;
            jeuneCourant = jeune;
            Entete e;
            e.Niveau = 3;
            const auto it = ref.types.constFind(cle(type));
            e.Texte = it == ref.types.cend() ? type : it->Nom;
            if (chk(ChkRuptureAJ)) e.Texte += ModChaines::Chaine(jeune ? 301 : 302);
            // The block is recorded above even if its heading is not wanted, so later cages are
            // still compared with the right type.
            if (chk(ChkRuptureType)) sortie.Titre(e);
        }

        // The cage line.
        Cellules cel;
        const int codeEle = rs.Value(SCodeEle).toInt();
        const int nrec = rs.Value(SNRec).toInt();
        if (chk(ChkRecompense) && nrec > 0) {
            const auto it = ref.recompenses.constFind(nrec);
            if (it != ref.recompenses.cend()) place(cel, 1, RTrim(*it));
        }
        // The cage number depends on no option; only its position can leave it out.
        place(cel, 3, QString::number(rs.Value(SNCage).toLongLong()));
        QString eleveur;
        if (chk(ChkEleveur))
            eleveur = rs.Value(SEleTrouve).isNull()
                          ? QString::number(codeEle) + QStringLiteral("**Non Trouvé**")
                          : RTrim(rs.Value(SNomEle).toString());
        const int ncollec = rs.Value(SNCollec).toInt();
        if (o.CtrlCollec && ncollec > 0) eleveur += QStringLiteral(" (%1)").arg(ncollec);
        // A collection number is shown in the breeder's cell even when names are not asked for;
        // the cell then holds just the number in brackets.
        if (chk(ChkEleveur) || (o.CtrlCollec && ncollec > 0)) place(cel, 4, eleveur);
        if (chk(ChkPointsCollection) && o.CtrlCollec && ncollec > 0) {
            // The entry is created at the collection's first cage. Since the key is breeder, race
            // and collection number, cages of one collection add up even when others stand between
            // them.
            Compte& c = cpt[{codeEle, cle(codeAni), ncollec}];
            double points = 0;
            QString marque;
            // A cage without points still counts as one of the collection's cages but adds 0, and
            // shows no ChampionEM text.
            if (!rs.Value(SNbrPoint).isNull()) {
                points = rs.Value(SNbrPoint).toDouble();
                // Points stored in tenths of a point become points: 925 gives 92.5.
                if (o.GpeDiv10) points /= 10;
                marque = ref.marques.value(Reference::cleCollection(codeAni, codeEle, ncollec));
            }
            ++c.Nbr;
            c.Total += points;
            // The total appears from the cage that completes the collection. With NbrByCol 4 and
            // points 92, 93, 91 and 94, the first three cells stay empty and the fourth shows 370;
            // a fifth cage would show the total of five.
            if (nbrParCollection > 0 && c.Nbr >= nbrParCollection)
                place(cel, 10,
                      nombres.toString(c.Total, 'g', 15) +
                          (marque.isEmpty() ? QString() : QLatin1Char('/') + marque));
        }
        if (chk(ChkTitre) && !rs.Value(SChampionEC).isNull())
            place(cel, 11, rs.Value(SChampionEC).toString());
        if (chk(ChkColonneType)) {
            const auto it = ref.types.constFind(cle(type));
            place(cel, 5, it == ref.types.cend() ? type : it->NomCourt);
        }
        if (chk(ChkPrixHonneur)) {
            const auto it = ref.prix.constFind(rs.Value(SNumeroPH).toInt());
            // An unknown number gives an empty cell, not the number itself.
            place(cel, 2, it == ref.prix.cend() ? QString() : *it);
        }
        if (chk(ChkColonneAJ)) place(cel, 6, jeune ? QStringLiteral("J") : QStringLiteral("A"));
        const double pve = montant(rs.Value(SPVe));
        // A price that is Null, zero or negative leaves the cell empty.
        if (chk(ChkPrix) && pve > 0)
            place(cel, 7,
                  ModVOLYRA::TexteMonnaie(dao::Currency::fromDouble(pve),
                                          ModVOLYRA::DecimalesMontant(o.NbrDecimal)));
        // Number and weight come from the same ring record; a cage without a ring leaves both
        // cells empty.
        if ((chk(ChkBague) || chk(ChkPoids)) && !rs.Value(SBagueTrouvee).isNull()) {
            if (chk(ChkBague) && !rs.Value(SNBague).isNull())
                place(cel, 8, RTrim(rs.Value(SNBague).toString()));
            if (chk(ChkPoids) && !rs.Value(SPoids).isNull())
                place(cel, 9, ModFonction::TexteSimple(rs.Value(SPoids).toFloat(), nombres));
        }
        sortie.Cage(cel);
        ++r.Cages;

        rs.MoveNext();
        lecteur.Tick();
        // The cancel is looked at after the cage has been sent and counted, so the output never
        // stops in the middle of a line.
        if (suivi.Annule && suivi.Annule()) {
            r.Annule = true;
            break;
        }
    }
    return r;
}

void EcritTableTravail(dao::Database& travail, const ComptesCollections& comptes) {
    // The deletion and the inserts share one transaction, committed after the last row, so the old
    // totals are replaced as a whole. There is one row per breeder, race and collection, with the
    // race code in upper case as in the map's key.
    dao::Transaction t(travail);
    travail.Execute(QStringLiteral("DELETE FROM Catalogue"), {}, dao::dbFailOnError);
    for (const auto& [k, c] : comptes)
        travail.Execute(
            QStringLiteral(
                "INSERT INTO Catalogue (CodeEle, CodeAni, NCollec, Nbr, Total) VALUES (?, ?, ?, ?, ?)"),
            {std::get<0>(k), std::get<1>(k), std::get<2>(k), c.Nbr, c.Total}, dao::dbFailOnError);
    t.Commit();
}

// ---- text file ------------------------------------------------------------------------------

struct FichierAnsi::Impl {
    explicit Impl(const QString& chemin) : fichier(chemin) {}
    // Put in place by a rename over the name, or written directly where no file can be made beside
    // it: a link or a pipe under the name is never followed.
    sidefile::ReplacingFile fichier;
    QByteArray enAttente; // lines written by blocks, not one device call per line
    bool ferme = false;
    void vide() {
        if (enAttente.isEmpty()) return;
        // A write that takes fewer bytes than given counts as a full disk. The buffer is emptied
        // only after a complete write.
        if (fichier.write(enAttente) != enAttente.size())
            throw ModGestionErr::Erreur(61, QStringLiteral("Disque plein : ") + fichier.fileName());
        enAttente.clear();
    }
};

FichierAnsi::FichierAnsi(const QString& chemin) : d(std::make_unique<Impl>(chemin)) {
    // Set before the open it governs. A failed open throws from the constructor, so no FichierAnsi
    // exists without an open file.
    d->fichier.setDirectWriteFallback(true);
    if (!d->fichier.open(QIODevice::WriteOnly))
        throw ModGestionErr::Erreur(75, QStringLiteral("Erreur d'accès au chemin/fichier : ") + chemin +
                                            QStringLiteral(" (") + d->fichier.errorString() +
                                            QLatin1Char(')'));
}

FichierAnsi::~FichierAnsi() {
    // A destructor must not let an exception out, so a failure here is only logged. A caller that
    // needs to know whether the file was written must call Ferme itself.
    try {
        Ferme();
    } catch (...) {
        ModGestionErr::EcritLog(QStringLiteral("Fin du fichier texte impossible : ") + d->fichier.fileName());
    }
}

void FichierAnsi::Ligne(const QString& texte) {
    // 65,536 bytes, measured after conversion. The line that reaches this size is written with the
    // rest, so a line is not split between two blocks.
    constexpr qsizetype Bloc = 1 << 16;
    d->enAttente += ansi::FromUnicode(texte);
    d->enAttente += "\r\n";
    if (d->enAttente.size() >= Bloc) d->vide();
}

void FichierAnsi::Ferme() {
    if (d->ferme) return;
    // Set before the work, so that after a failure the destructor's call does not try again. The
    // remaining lines must be written before the commit that puts the file in place.
    d->ferme = true;
    d->vide();
    if (!d->fichier.commit())
        throw ModGestionErr::Erreur(75, QStringLiteral("Erreur d'accès au chemin/fichier : ") +
                                            d->fichier.fileName() + QStringLiteral(" (") +
                                            d->fichier.errorString() + QLatin1Char(')'));
}

SortieTexte::SortieTexte(const QString& chemin, bool identifier, const Options& o)
    : fichier_(chemin), identifier_(identifier), o_(o) {}

SortieTexte::~SortieTexte() = default;

void SortieTexte::Titre(const Entete& e) {
    // Both tables are indexed by the heading's level, which must be 0 to 3. Without marks, level 0
    // is indented by 15 blanks, levels 1 and 2 by 5, and level 3 not at all.
    static const QString blancs[4] = {QString(15, QLatin1Char(' ')), QString(5, QLatin1Char(' ')),
                                      QString(5, QLatin1Char(' ')), QString()};
    static const QString marques[4] = {QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"),
                                       QStringLiteral("T4")};
    const QString& prefixe = (identifier_ ? marques : blancs)[e.Niveau];
    // With ChkNom a race's names go on separate lines, each with the level's prefix: two names
    // give two lines starting with T2. Otherwise the joined text is written on one line.
    if (e.Niveau == 1 && o_.ChkNom) {
        if (!e.Race.Trouvee) {
            fichier_.Ligne(prefixe + QStringLiteral("Race non trouvé ") + e.Race.Code);
            return;
        }
        for (const QString& l : e.Race.LignesSeparees(o_.NomRace)) fichier_.Ligne(prefixe + l);
        return;
    }
    fichier_.Ligne(prefixe + e.Texte);
}

void SortieTexte::Cage(const Cellules& cellules) {
    // The mark is followed directly by the first cell, without a tab.
    fichier_.Ligne((identifier_ ? QStringLiteral("T5") : QString()) + LigneCage(cellules, o_.NbrImprimees()));
}

// A cancelled file ends with "TF" too: it is complete up to its last cage.
void SortieTexte::Fin() {
    // A second call does nothing, so "TF" is written once. It has to go out before Ferme, which
    // writes what is still waiting and commits the file.
    if (fini_) return;
    fini_ = true;
    if (identifier_) fichier_.Ligne(QStringLiteral("TF"));
    fichier_.Ferme();
}

} // namespace VolyraCatalogue
