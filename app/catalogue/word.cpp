#include "app/catalogue/word.h"

#include "core/common/fonction.h"
#include "platform/sidefile/output.h"
#include "platform/word/error.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <sys/stat.h>

namespace VolyraCatalogue {

namespace {
const QString CRLF = QStringLiteral("\r\n");
}

FichierCatalogue::FichierCatalogue(const QString& nomDoc) : fichier_(nomDoc) {
    if (QFileInfo(fichier_).suffix().isEmpty()) fichier_ += QStringLiteral(".docx");
    const QFileInfo f(fichier_);
    precedent_ = f.exists();
    // Hidden, and of its own for each run: two stations on one folder do not write one file.
    cote_ = f.absolutePath() + QStringLiteral("/.") + f.completeBaseName() + QLatin1Char('-') +
            QUuid::createUuid().toString(QUuid::Id128).left(8) + QLatin1Char('.') + f.suffix();
}

FichierCatalogue::~FichierCatalogue() {
    if (!enPlace_) QFile::remove(cote_);
}

void FichierCatalogue::MetEnPlace(const word::Document& doc) {
    // Only while the side file's name still leads to the document's last save there, as the
    // descriptor that save holds since it made the file tells: in a shared folder another account
    // may put a file of its own at that name meanwhile, which never takes the catalogue's name.
    struct stat ours {};
    bool supplante = false;
    QByteArray gardeSous;
    errno = EBADF;
    if (doc.FullName() == QFileInfo(cote_).absoluteFilePath() && doc.SavedFile() >= 0 &&
        ::fstat(doc.SavedFile(), &ours) == 0 &&
        sidefile::ExchangeInto(QFile::encodeName(cote_), QFile::encodeName(fichier_), ours, &supplante,
                               &gardeSous)) {
        enPlace_ = true;
        return;
    }
    throw word::Error(word::ErrCommandFailed,
                      QStringLiteral("La commande a échoué : %1 ne peut pas être enregistré (%2)")
                          .arg(fichier_, sidefile::NotPlaced(errno, supplante, gardeSous)));
}

SortieWord::SortieWord(word::Document& doc, const Options& o, const QString& nomDoc, int maxNbrLigneWord,
                       std::function<void(const QString&)> journal)
    : doc_(doc), o_(o), nomDoc_(nomDoc), max_(maxNbrLigneWord), journal_(std::move(journal)) {}

// A style the template lacks: the text keeps the style in force, and pictures are no longer
// given the style "Image".
void SortieWord::style(const QString& nom) {
    try {
        doc_.SetStyle(nom);
    } catch (const word::Error& e) {
        if (e.Number() != word::ErrNoSuchMember) throw;
        styleImage_ = false;
    }
}

void SortieWord::sauve(const QString& raison, bool derniere) {
    if (journal_)
        journal_(QStringLiteral("Catalogue Save %1 NbrLigneWord=%2 NomDoc=%3")
                     .arg(raison)
                     .arg(nbrLigneWord_)
                     .arg(nomDoc_));
    // The saves as the document grows put it at its name whole without waiting for the disk; the
    // last one waits, before the document is put in the catalogue's place.
    if (derniere)
        doc_.SaveAs(nomDoc_);
    else
        doc_.SaveDraft(nomDoc_);
    ++sauvegardes_;
}

void SortieWord::Titre(const Entete& e) {
    static const QString styles[4] = {QStringLiteral("Titre 1"), QStringLiteral("Titre 2"),
                                      QStringLiteral("Titre 3"), QStringLiteral("Titre 4")};
    titreEcrit_ = true;
    if (e.Niveau != 1) {
        style(styles[e.Niveau]);
        doc_.TypeText(e.Texte + CRLF);
        return;
    }
    if (!e.Race.Trouvee) return;
    style(styles[1]);
    if (o_.ChkNom) {
        const QStringList lignes = e.Race.LignesSeparees(o_.NomRace);
        for (int i = 0; i < lignes.size(); ++i) {
            if (i > 0) style(styles[1]);
            doc_.TypeText(lignes[i] + CRLF);
        }
    } else {
        doc_.TypeText(e.Texte + CRLF);
    }
    if (e.Race.Image.size() > 2 && ModFonction::FichierExiste(e.Race.Image)) {
        doc_.InsertPicture(e.Race.Image);
        if (styleImage_) style(QStringLiteral("Image"));
        doc_.TypeText(CRLF);
    }
}

void SortieWord::Cage(const Cellules& cellules) {
    if (titreEcrit_) {
        if (++nbrTitreWord_ > 150) {
            sauve(QStringLiteral("StyleTitre"));
            nbrTitreWord_ = 0;
            nbrLigneWord_ = 0;
        }
        style(QStringLiteral("Liste à puces"));
        titreEcrit_ = false;
    } else if (nbrLigneWord_ > max_) {
        sauve(QStringLiteral("normal"));
        nbrTitreWord_ = 0;
        nbrLigneWord_ = 0;
    }
    ++nbrLigneWord_;
    // A ring number ("FR26-AB123") stays on one line: its hyphens do not break.
    Cellules c = cellules;
    if (const int p = o_.PosColonne[8 - 1]; p >= 1 && p <= NbrColonnes)
        c[static_cast<size_t>(p - 1)].replace(QLatin1Char('-'), QChar(0x2011));
    doc_.TypeText(LigneCage(c, o_.NbrImprimees()) + CRLF);
}

void SortieWord::Fin() {
    style(QStringLiteral("Normal"));
    doc_.TypeText(CRLF);
    sauve(QStringLiteral("final1"), true);
}

} // namespace VolyraCatalogue
