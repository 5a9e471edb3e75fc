#include "app/registrations/impression.h"

#include "core/app/etat.h"
#include "core/app/formats.h"
#include "core/app/impression.h"
#include "core/common/fonction.h"
#include "platform/print/printer.h"

#include <QDate>
#include <QLocale>
#include <cmath>

namespace VolyraRegistrations {

namespace {

constexpr double Mm = print::TwipsParMillimetre;
constexpr double PageBasse = 500; // a line starts a new page below the printable height less this
const QString kTitre = QStringLiteral("Edition Inscription le : ");

long Twips(double millimetres) {
    return std::lround(millimetres * Mm);
}

QString DateDuJour() {
    return QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
}

QString Cellule(const TextesGrille& g, size_t ligne, int colonne) {
    const QStringList& l = g[ligne];
    return colonne < l.size() ? l[colonne] : QString();
}

constexpr int ColonneAnimal = 3;

} // namespace

const std::array<ColonneImprimee, 7>& ColonnesImprimees() {
    // Type name, free, young, race, price, points competition, cage size.
    static const std::array<ColonneImprimee, 7> colonnes = {{{0, 5},
                                                             {1, Twips(15)},
                                                             {2, Twips(30)},
                                                             {ColonneAnimal, Twips(45)},
                                                             {4, Twips(150)},
                                                             {6, Twips(170)},
                                                             {8, Twips(190)}}};
    return colonnes;
}

std::optional<Adresse> LitAdresse(dao::Database& show, int32_t codeEle) {
    dao::Recordset rs = show.OpenRecordset(
        QStringLiteral("SELECT Nom, Adr1, Adr2, CdP, Ville, Pays FROM Eleveur WHERE CodeEle = ?"),
        dao::dbOpenSnapshot, {codeEle});
    if (rs.Eof()) return std::nullopt;
    const auto t = [&](int i) { return rs.Value(i).toString(); };
    return Adresse{t(0), t(1), t(2), t(3), t(4), t(5)};
}

QString TexteAdresse(const Adresse& a) {
    const QString crlf = QStringLiteral("\r\n");
    return a.nom + crlf + a.adr1 + crlf + a.adr2 + crlf + a.cdp + QLatin1Char(' ') + a.ville + crlf + a.pays;
}

QString LitMemoTravail(dao::Database& travail, int32_t codeEle) {
    return travail.Scalar(QStringLiteral("SELECT Memo FROM Entete WHERE CodeEle = ?"), {codeEle}).toString();
}

bool ImprimeInscription(const TextesGrille& grille, const QString& adresse, const QString& memo,
                        const EtapeImpression& etape, const std::function<void(int)>& apresLigne) {
    const ModVOLYRA::TravailImpression travail;
    print::Printer& p = print::printer();
    const QString police = ModVOLYRA::NomPolice;
    const auto abandon = [&p] {
        p.KillDoc();
        return false;
    };
    // The heading of every page: date, address, memo and the captions of the printed columns.
    const auto entete = [&] {
        long t = 0;
        const std::vector<std::function<void()>> etapes = {
            [&] {
                p.SetFontName(police);
                p.SetFontSize(12);
                p.SetCurrentY(500);
                p.SetCurrentX(500);
                p.Print(kTitre + DateDuJour());
                p.Print();
                p.Print();
            },
            [&] { t = std::lround(p.CurrentY()); },
            [&] {
                const long y = PrtMemo::PrintMemo(adresse, 2800);
                if (y > 0) t = y + 500;
            },
            [&] { p.Print(); },
            [&] {
                // The memo window keeps lone line feeds; each memo line starts at x 50 all the same.
                const long y = PrtMemo::PrintMemo(PrtMemo::LignesMemo(memo), 50);
                if (!memo.isEmpty()) t = y + 500;
            },
        };
        for (const auto& e : etapes)
            if (!etape(e)) return false;
        for (const ColonneImprimee& c : ColonnesImprimees())
            if (!etape([&] {
                    p.SetCurrentY(t);
                    PrtMemo::PrintMemo(Cellule(grille, 0, c.colonne), c.x + DecalageLegende);
                }))
                return false;
        return etape([&] { p.Print(); });
    };

    if (!etape([&] {
            p.SetFontName(police);
            p.SetFontSize(8);
            p.Print();
            p.SetCurrentY(0);
            p.SetCurrentX(0);
            p.SetFontSize(12);
        }))
        return abandon();
    bool enteteDue = true;
    for (size_t r = 1; r < grille.size(); ++r) {
        if (!etape([&] {
                if (p.CurrentY() <= p.ScaleHeight() - PageBasse) return;
                p.NewPage();
                p.Print(QStringLiteral(" "));
                p.SetCurrentY(0);
                enteteDue = true;
            }))
            return abandon();
        if (enteteDue) {
            enteteDue = false;
            if (!entete()) return abandon();
        }
        long depart = 0;
        // Every cell of the line on the same whole twip.
        if (!etape([&] {
                depart = std::lround(p.CurrentY());
                p.SetCurrentY(depart);
            }))
            return abandon();
        for (const ColonneImprimee& c : ColonnesImprimees())
            if (!etape([&] {
                    const QString texte = Cellule(grille, r, c.colonne);
                    if (c.colonne == ColonneAnimal) {
                        // The race code and first name, then the second name on a line of its own.
                        ModVOLYRA::PrintNomAnimaux(texte, c.x);
                        p.SetCurrentY(depart);
                        return;
                    }
                    p.SetCurrentX(c.x);
                    p.Print(texte, false);
                }))
                return abandon();
        // Two lines a row, room for a race shown with its second name.
        if (!etape([&] {
                p.SetCurrentY(depart + p.TextHeight(QStringLiteral("A")));
                p.Print();
            }))
            return abandon();
        if (apresLigne) apresLigne(static_cast<int>(r));
    }
    if (!etape([&] { p.EndDoc(); })) return abandon();
    return true;
}

std::vector<Participant> LitParticipants(dao::Database& show) {
    std::vector<Participant> out;
    for (dao::Recordset rs = show.OpenRecordset(
             QStringLiteral("SELECT CodeEle, Nom FROM Eleveur WHERE Prt = -1 AND Eleveur = -1 ORDER BY Nom"),
             dao::dbOpenSnapshot);
         !rs.Eof(); rs.MoveNext())
        out.push_back({rs.Value(0).toInt(), rs.Value(1).toString()});
    return out;
}

void ImprimeListeInscriptions(dao::Database& show, const std::vector<Participant>& participants,
                              int margeGauche, const std::function<void(int)>& apresEleveur) {
    const ModVOLYRA::TravailImpression travail;
    print::Printer& p = print::printer();
    const QString police = ModVOLYRA::NomPolice;
    p.SetFontName(police);
    p.SetFontSize(12);
    const double marge = margeGauche * Mm;
    const double prix = static_cast<double>(Twips(margeGauche + 100));
    const double gpe = prix + 20 * Mm, taille = prix + 35 * Mm;
    bool enteteDue = true;
    int rang = 0;
    for (const Participant& e : participants) {
        if (apresEleveur) apresEleveur(++rang);
        // In the order of the registration; a cage whose race is missing is left out.
        dao::Recordset rs = show.OpenRecordset(
            QStringLiteral("SELECT InsDet.CodeAni, InsDet.PrV, InsDet.PrtGPE, InsDet.Taille, Animaux.Nom "
                           "FROM InsDet INNER JOIN Animaux ON InsDet.CodeAni = Animaux.CodeAni "
                           "WHERE InsDet.CodeEle = ? ORDER BY InsDet.Seq"),
            dao::dbOpenSnapshot, {e.code});
        bool nomDu = true;
        for (; !rs.Eof(); rs.MoveNext()) {
            if (p.CurrentY() > p.ScaleHeight() - PageBasse) {
                p.NewPage();
                enteteDue = true;
            }
            if (enteteDue) {
                enteteDue = false;
                p.SetFontName(police);
                p.SetFontSize(14);
                p.SetFontBold(true);
                p.SetCurrentY(500);
                p.SetCurrentX(500);
                p.Print(kTitre + DateDuJour());
                p.SetFontSize(12);
                p.SetCurrentX(prix);
                p.Print(QStringLiteral("Prix"), false);
                p.SetCurrentX(gpe);
                p.Print(QStringLiteral("GPE"), false);
                p.SetCurrentX(taille);
                p.Print(QStringLiteral("Taille"));
                p.SetFontBold(false);
            }
            if (nomDu) {
                nomDu = false;
                p.SetCurrentX((margeGauche + 10) * Mm);
                p.Print(e.nom);
            }
            p.SetCurrentX(marge);
            p.Print(rs.Value(0).toString() + QLatin1Char('-') + rs.Value(4).toString(), false);
            p.SetCurrentX(prix);
            p.Print(ModFonction::CStr(rs.Value(1)), false);
            p.SetCurrentX(gpe);
            p.Print(ModFonction::TexteOuiNon(rs.Value(2).toBool()), false);
            p.SetCurrentX(taille);
            p.Print(rs.Value(3).toString());
        }
    }
    p.EndDoc();
}

} // namespace VolyraRegistrations
