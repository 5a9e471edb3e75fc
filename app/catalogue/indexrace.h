#pragma once
// The race index: the races grouped under young breeders ("Eleveur Jeune") and adult breeders
// ("Eleveur adulte"), each with the lowest and highest number of those breeders' cages; as a text
// file, a word-processor document or a printout. Only numbered cages count.
#include "app/catalogue/production.h"
#include "platform/print/printer.h"
#include "platform/word/document.h"

#include <QVariant>
#include <vector>

namespace VolyraCatalogue {

struct RaceIndexee {
    QString CodeAni;
    long MinDeNCage = 0, MaxDeNCage = 0;
    QString Nom;
    QVariant Nom2;
    QVariant JouA;
};
std::vector<RaceIndexee> LitIndexRace(dao::Database& db);

// "Nom2 holds text": the trimmed Nom, a blank and Nom2; else Nom as stored.
QString NomIndex(const RaceIndexee& r);
QString LigneIndex(const RaceIndexee& r);

class SortieIndex {
public:
    virtual ~SortieIndex();
    virtual void Titre(const QString& texte) = 0;
    virtual void Ligne(const QString& texte) = 0;
};

// The walk: a heading at each change of JouA ("A" adult, "J" young; Null never changes it).
Resultat ParcoursIndexRace(dao::Database& db, SortieIndex& sortie, const Suivi& suivi);

// "IndexRace.TXT": Windows-1252, CR LF, no header and no closing line.
class IndexTexte : public SortieIndex {
public:
    explicit IndexTexte(const QString& chemin) : fichier_(chemin) {}
    void Titre(const QString& t) override { fichier_.Ligne(t); }
    void Ligne(const QString& t) override { fichier_.Ligne(t); }
    void Fin() { fichier_.Ferme(); }

private:
    FichierAnsi fichier_;
};

// Headings in "Normal", race lines in "Liste à puces"; saved after more than `max` lines since the
// last save, and at the end.
class IndexWord : public SortieIndex {
public:
    IndexWord(word::Document& doc, const QString& nomDoc, int max,
              std::function<void(const QString&)> journal);
    void Titre(const QString& t) override;
    void Ligne(const QString& t) override;
    void Fin();

private:
    void style(const QString& nom);
    word::Document& doc_;
    QString nomDoc_;
    int max_;
    std::function<void(const QString&)> journal_;
    int nbrLigneWord_ = 0;
};

// One column from the top margin: headings in Arial 12 bold, lines in Arial 10 with the two
// numbers at tab positions; a new page when the next line would pass the bottom margin.
class IndexImprime : public SortieIndex {
public:
    IndexImprime(print::Printer& p, int margeHautMm, int margeBasMm, int margeGaucheMm);
    void Titre(const QString& t) override;
    void Ligne(const QString& t) override;
    void Fin();

private:
    void saut(double hauteur);
    print::Printer& p_;
    double haut_, bas_, gauche_;
};

} // namespace VolyraCatalogue
