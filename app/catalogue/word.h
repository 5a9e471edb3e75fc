#pragma once
// The catalogue typed into a word-processor document on the catalogue template: a heading
// paragraph per level in "Titre 1" to "Titre 4", the race picture under its race, a paragraph per
// cage in "Liste à puces", the document saved as it grows and at the end.
#include "app/catalogue/production.h"
#include "platform/word/document.h"

namespace VolyraCatalogue {

// The file of the catalogue document (`nomDoc` and the layer's extension) and the name beside it
// that a run writes to: the catalogue of the previous run stays at its name until the new one is
// whole and put in its place. A run that ends without putting it there leaves no file behind.
class FichierCatalogue {
public:
    explicit FichierCatalogue(const QString& nomDoc);
    ~FichierCatalogue();
    FichierCatalogue(const FichierCatalogue&) = delete;
    FichierCatalogue& operator=(const FichierCatalogue&) = delete;

    const QString& Fichier() const { return fichier_; }
    const QString& Cote() const { return cote_; } // where the run saves
    // A catalogue stood at the file's name when the run began.
    bool Precedent() const { return precedent_; }
    // The new catalogue, `doc`'s last save (to `Cote()`), replaces the previous one at once (4198
    // when it cannot, the previous one kept).
    void MetEnPlace(const word::Document& doc);

private:
    QString fichier_, cote_;
    bool precedent_ = false;
    bool enPlace_ = false;
};

class SortieWord : public Sortie {
public:
    // `nomDoc` has no extension (the document layer adds its own); `journal` receives the save lines.
    SortieWord(word::Document& doc, const Options& o, const QString& nomDoc, int maxNbrLigneWord,
               std::function<void(const QString&)> journal);
    void Titre(const Entete& entete) override;
    void Cage(const Cellules& cellules) override;
    // The closing "Normal" paragraph and the last save.
    void Fin();

    bool StyleImage() const { return styleImage_; }
    int Sauvegardes() const { return sauvegardes_; }

private:
    void style(const QString& nom);
    void sauve(const QString& raison, bool derniere = false);

    word::Document& doc_;
    Options o_;
    QString nomDoc_;
    int max_;
    std::function<void(const QString&)> journal_;
    int nbrLigneWord_ = 0;
    int nbrTitreWord_ = 0;
    bool titreEcrit_ = false;
    bool styleImage_ = true;
    int sauvegardes_ = 0;
};

} // namespace VolyraCatalogue
