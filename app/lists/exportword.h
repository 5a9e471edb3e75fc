#pragma once
// The address lists typed into a word-processor document: breeders, buyers, both, or judges, with
// the chosen fields, filters on the member, participant and tag flags, and the sort fields picked
// in order. A header line names the fields, then one tab-separated line per person.
#include "platform/dao/dao.h"
#include "platform/word/document.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <vector>

namespace VolyraLists {

enum class TableExport { Eleveur = 0, Acheteur = 1, Juge = 2, EleveurEtAcheteur = 3 };
// The options of a flag filter, as their indexes: 0 "Non", 1 "Oui", 2 "Tous".
enum Filtre { FiltreNon = 0, FiltreOui = 1, FiltreTous = 2 };
inline constexpr int NbrChampsExport = 12;
enum ChampExport {
    ExpNom,
    ExpAdr1,
    ExpAdr2,
    ExpCdP,
    ExpVille,
    ExpPays,
    ExpInd,
    ExpTel,
    ExpDerPrt,
    ExpDerAchat,
    ExpNEleveur,
    ExpMail
};
// Field names, read from the table and written in the header.
QString NomChamp(int champ);
// The sort fields offered at first, in order.
QStringList ChampsTri();
// The table word of the progress captions: "Eleveur", "Acheteur" or "Juge".
QString NomTable(TableExport t);
// Which field boxes and filter frames a table choice shows.
bool ChampVisible(TableExport t, int champ);
bool FiltresMembre(TableExport t); // "Membre", "Participant"
bool FiltresTag(TableExport t);    // "Tag 1", "Tag 2"

// The caption of the frame of tag 1 or 2: the Txt of PM/Tag1 or PM/Tag2 when the row holds one,
// else "Tag 1" or "Tag 2".
QString LegendeTag(int n);

struct ChoixExport {
    TableExport Table = TableExport::Eleveur;
    Filtre Membre = FiltreTous, Participant = FiltreTous, Tag1 = FiltreTous, Tag2 = FiltreTous;
    std::array<bool, NbrChampsExport> Champs{true, true, true, true, true, true, true, true};
    QStringList Tri; // sort fields, in order; only the offered ones are taken
};

// The query: fixed texts only, no value of the user's pasted in.
QString RequeteExport(const ChoixExport& c);
// The header: the names of the ticked fields (four phone columns for "Tel"), tab-separated.
QString EnteteExport(const ChoixExport& c);
// A phone as the list writes it: with the phone mask in use, a number above 0 through the mask
// (empty for 0 or an empty field, the stored text when it is no number); without it, as stored.
QString TelephoneExport(const QVariant& v, const QString& masque);
// One line per person in query order; the dialling code goes through the mask "00 00", the four
// phones through MasqueTel. A judge's line has empty Portable, Bureau and Fax columns. With
// `premiers`, each person's value of the first sort field too (the progress shows it).
std::vector<QString> LignesExport(dao::Database& db, const ChoixExport& c,
                                  std::vector<QString>* premiers = nullptr);

// Types the header and the lines into the document (a paragraph each), while `continuer` says
// so; the line end after the last line is removed. The number of lines typed.
int TapeExport(word::Document& doc, const QString& entete, const std::vector<QString>& lignes,
               const std::function<bool(int fait, int total)>& continuer = {});

} // namespace VolyraLists
