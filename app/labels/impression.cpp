#include "app/labels/impression.h"

#include "app/labels/cages.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/impression.h"
#include "core/app/travail.h"
#include "core/common/gestionerr.h"
#include "platform/print/printer.h"
#include "platform/ui/dialogs.h"

#include <QLocale>

namespace Voly_Eti {

namespace {

void Signale(const QString& texte) {
    ModGestionErr::EcritLog(texte);
    ui::dialogs().MsgBox(texte, ui::vbOKOnly, ModVOLYRA::TitreApplication());
}

const Champ* ChampNo(const std::vector<Champ>& champs, int seq) {
    for (const Champ& c : champs)
        if (c.Seq == seq) return &c;
    return nullptr;
}

} // namespace

QString PrintLigne(const QString& v, long w) {
    if (w == 0) {
        Signale(QStringLiteral("La longueur de ce champs ne peux etre à zéro"));
        return QStringLiteral("ERREUR");
    }
    const print::Printer& p = print::printer();
    const QString entier = v.trimmed();
    if (p.TextWidth(entier) <= w) return v;
    QString t = entier;
    qsizetype c = 0;
    while (p.TextWidth(t) >= w) {
        c = t.lastIndexOf(QLatin1Char(' '));
        if (c < 0) {
            Signale(QStringLiteral(
                        "PrintLigne impossible d'imprimer cette valeur dans cette longueur\r\nValeur=") +
                    v + QStringLiteral("\r\nLongueur=") + QLocale().toString(w / 56.68));
            return QString();
        }
        t = t.left(c);
        while (t.endsWith(QLatin1Char(' '))) t.chop(1);
    }
    // The rest is taken from the trimmed value, where c was found, so leading blanks of v
    // cannot shift it.
    return t + QStringLiteral("\r\n") + entier.mid(c + 1).trimmed();
}

void PoliceChamp(const Champ& c) {
    print::Printer& p = print::printer();
    p.SetFontName(c.Police);
    p.SetFontSize(c.Size);
    p.SetFontBold(c.Bold);
    p.SetFontItalic(c.Italic);
    p.SetFontUnderline(c.Under);
    p.SetFontStrikethru(c.Strike);
    p.SetForeColor(QColor(c.Color & 0xFF, (c.Color >> 8) & 0xFF, (c.Color >> 16) & 0xFF));
}

void Print_Cheque_Detail(const Modele& m, const std::vector<Champ>& champs, const dao::Currency& montant,
                         const QString& ordre, const QString& lieu, const QDate& jour) {
    const ValeursCheque v = ValeursDuCheque(montant, ordre, jour, lieu);
    std::vector<ModGestionErr::Etape> etapes;
    for (int i = 0; i < 5; ++i)
        etapes.push_back([&, i] {
            const Champ* c = ChampNo(champs, i);
            if (!c || !c->Aff) return;
            print::Printer& p = print::printer();
            const QPoint pos = PositionChamp(m, 1, 1, c->PosL, c->PosH);
            p.SetCurrentX(pos.x());
            p.SetCurrentY(pos.y());
            PoliceChamp(*c);
            const QString& valeur = v.valeur[i];
            if (valeur.isEmpty()) return;
            if (i == 1)
                PrtMemo::PrintMemo(PrintLigne(valeur, Twips(c->PosB)), pos.x());
            else
                p.Print(TexteChamp(c->Constante, valeur));
        });
    if (!ModGestionErr::Etapes(QStringLiteral("Voly_Eti.Print_Cheque_Detail"), etapes)) ui::PointeurNormal();
}

QString NomRace(const QString& nom, const QString& nom2, const QString& nom3, const QString& nom4,
                const OptionsNoms& o) {
    if (nom2.isEmpty()) return nom;
    QString v = nom.trimmed();
    const QString sep = o.deuxLignes ? QStringLiteral("\r\n") : QStringLiteral(" ");
    const std::pair<bool, const QString*> suite[] = {{o.nom2, &nom2}, {o.nom3, &nom3}, {o.nom4, &nom4}};
    for (const auto& [coche, n] : suite)
        if (coche && !n->trimmed().isEmpty()) v = v + sep + n->trimmed();
    return v;
}

namespace {

// A number as the printer prints one: a blank for its sign.
QString Nombre(const QString& cellule) {
    bool ok = false;
    const long long n = cellule.toLongLong(&ok);
    return ok ? print::NumberText(n) : cellule;
}

// The values of fields 0 to 10 of the label of one list row.
std::vector<QString> ValeursCage(const QStringList& l, const OptionsNoms& o) {
    const auto cell = [&](int i) { return i < l.size() ? l[i] : QString(); };
    const bool collec = cell(10).toLongLong() > 0;
    return {Nombre(cell(0)),
            cell(1),
            NomRace(cell(2), cell(11), cell(12), cell(13), o),
            cell(3),
            cell(4),
            cell(5),
            cell(3).size() > 1 ? QStringLiteral(" ") : QString(),
            QStringLiteral(" "),
            cell(8),
            cell(9),
            collec ? Nombre(cell(10)) : QString()};
}

} // namespace

void OuvrePage(const QString& police, int taille) {
    print::Printer& p = print::printer();
    if (!police.isEmpty()) p.SetFontName(police);
    if (taille > 0) p.SetFontSize(taille);
    p.Print(QString());
    p.SetCurrentY(0);
}

Place PlaceSuivante(int n, const Modele& m, const QString& police, int taille) {
    const Place place = PlaceEtiquette(n, m.NbrLar, m.NbrHaut);
    if (place.nouvellePage) {
        print::printer().NewPage();
        OuvrePage(police, taille);
    }
    return place;
}

SurLaFeuille::SurLaFeuille() : avant_(print::printer().FromSheetCorner()) {
    print::printer().SetFromSheetCorner(true);
}

SurLaFeuille::~SurLaFeuille() {
    print::printer().SetFromSheetCorner(avant_);
}

RunEtiquettes::RunEtiquettes(const QString& titre, const Modele& m, const QString& police, int taille)
    : titre_(titre), m_(m), police_(police), taille_(taille) {}

bool RunEtiquettes::etape(const std::function<void()>& f) {
    if (ModVOLYRA::GardeEtape(titre_, f, ModVOLYRA::Reprise::Permise, ModVOLYRA::DemandeMessage(titre_)))
        return true;
    print::Printer& p = print::printer();
    if (p.JobOpen()) p.KillDoc();
    return false;
}

bool RunEtiquettes::Ouvre() {
    return etape([&] { OuvrePage(police_, taille_); });
}

bool RunEtiquettes::Etiquette(const std::function<void(const Place&)>& champs) {
    std::optional<Place> place;
    if (!etape([&] { place = PlaceSuivante(faites_, m_, police_, taille_); })) return false;
    ++faites_;
    // An ignored failure of the page leaves no place to draw at.
    return !place || etape([&] { champs(*place); });
}

bool RunEtiquettes::Fin() {
    return etape([] { print::printer().EndDoc(); });
}

void ImprimeChampAdresse(const Modele& m, const Place& place, const Champ& c, const QString& valeur) {
    print::Printer& p = print::printer();
    const QPoint pos = PositionChamp(m, place.colonne, place.ligne, c.PosL, c.PosH);
    p.SetCurrentX(pos.x());
    p.SetCurrentY(pos.y());
    PoliceChamp(c);
    p.Print(c.Constante + QLatin1Char(' ') + valeur);
}

int Print_Detail_Cage3(const std::vector<QStringList>& lignes, const Modele& m,
                       const std::vector<Champ>& champs, const OptionsNoms& o,
                       const std::function<bool()>& annule) {
    if (lignes.empty()) {
        ui::dialogs().MsgBox(QStringLiteral("Aucune etiquette avec cette sélection"), ui::vbOKOnly,
                             ModVOLYRA::TitreApplication());
        return 0;
    }
    // One job for the run: a failing label asks Abandonner, Réessayer or Ignorer, and an abandoned
    // run is dropped rather than left open for the next print.
    RunEtiquettes run(QStringLiteral("Voly_Eti.Print_Detail_Cage3"), m, QString(), 0);
    if (!run.Ouvre()) return run.Faites();
    for (const QStringList& ligne : lignes) {
        const std::vector<QString> valeurs = ValeursCage(ligne, o);
        const bool suite = run.Etiquette([&](const Place& place) {
            print::Printer& p = print::printer();
            for (const Champ& c : champs) {
                if (!c.Aff || c.Seq < 0 || c.Seq >= static_cast<int>(valeurs.size())) continue;
                const QString& v = valeurs[static_cast<size_t>(c.Seq)];
                // Field 6 is ticked label by label: only a cage for sale shows it.
                if (c.Seq == 6 && v.isEmpty()) continue;
                const QPoint pos = PositionChamp(m, place.colonne, place.ligne, c.PosL, c.PosH);
                p.SetCurrentX(pos.x());
                p.SetCurrentY(pos.y());
                PoliceChamp(c);
                if (v.isEmpty()) continue;
                const bool lignesMultiples = c.Seq == 8 || c.Seq == 9 || (c.Seq == 2 && o.deuxLignes);
                if (lignesMultiples) {
                    PrtMemo::PrintMemo(c.Constante.size() > 1 ? c.Constante + " " + v : v, pos.x());
                } else {
                    if (!c.Constante.isEmpty()) p.Print(c.Constante + " ", false);
                    p.Print(v);
                }
            }
        });
        if (!suite) return run.Faites();
        if (annule && annule()) break;
    }
    run.Fin();
    return run.Faites();
}

int Print_Detail_Cage2(const std::vector<QStringList>& lignes, const Modele& m,
                       const std::vector<Champ>& champs, const OptionsNoms& o,
                       const std::function<bool()>& annule) {
    if (!ModVOLYRA::LancePrint(false)) return -1;
    if (!ModVOLYRA::TravailOuvert && !ModVOLYRA::OuvreFichierTravail()) return 0;
    CopieListe(ModVOLYRA::DbTravail, lignes);
    return Print_Detail_Cage3(LitListe(ModVOLYRA::DbTravail), m, champs, o, annule);
}

} // namespace Voly_Eti

namespace Liste_Etiq {

bool Imprime_Cheques(const std::vector<LigneCheque>& lignes, int premiere, int derniere,
                     const Voly_Eti::Modele& m, const std::vector<Voly_Eti::Champ>& champs,
                     const QDate& jour) {
    if (!ModVOLYRA::LancePrint(false)) return false;
    const Voly_Eti::SurLaFeuille feuille;
    const ModVOLYRA::TravailImpression travail;
    print::Printer& p = print::printer();
    const int fin = std::min<int>(derniere, static_cast<int>(lignes.size()));
    for (int r = std::max(premiere, 1); r <= fin; ++r) {
        if (r > std::max(premiere, 1)) p.NewPage();
        const LigneCheque& l = lignes[r - 1];
        Voly_Eti::Print_Cheque_Detail(m, champs, l.Montant, l.Nom, QStringLiteral("."), jour);
    }
    p.EndDoc();
    return true;
}

int ImprimeSelection(std::vector<LigneCheque>& lignes, Bloc bloc, const Voly_Eti::Modele& m,
                     const std::vector<Voly_Eti::Champ>& champs, const QDate& jour) {
    if (!Imprime_Cheques(lignes, bloc.premiere, bloc.derniere, m, champs, jour)) return 0;
    const size_t avant = lignes.size();
    RetireBloc(lignes, bloc);
    return static_cast<int>(avant - lignes.size());
}

} // namespace Liste_Etiq
