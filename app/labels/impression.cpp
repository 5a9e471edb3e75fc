#include "app/labels/impression.h"

#include "core/app/etat.h"
#include "core/app/impression.h"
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

} // namespace Voly_Eti

namespace Liste_Etiq {

bool Imprime_Cheques(const std::vector<LigneCheque>& lignes, int premiere, int derniere,
                     const Voly_Eti::Modele& m, const std::vector<Voly_Eti::Champ>& champs,
                     const QDate& jour) {
    if (!ModVOLYRA::LancePrint(false)) return false;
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
