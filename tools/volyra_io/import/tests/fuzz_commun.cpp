/*
 * Feeds damaged registration files to the import and checks that the run and the database come out
 * sound. FichiersValides loads the starting files, Mute damages one of them with the caller's
 * generator, and BancFuzz::Passe resets the registrations, imports the bytes with dialog answers
 * drawn from a seed, and returns the broken rules as text. The randomness comes from that
 * generator and that seed alone, so the same values replay the same case.
 */
#include "tools/volyra_io/import/tests/fuzz_commun.h"

#include "platform/ui/dialogs.h"
#include "tools/volyra_io/import/importeur.h"
#include "tools/volyra_io/import/tests/fixture.h"

#include <QDir>
#include <QFile>
#include <QStringConverter>

namespace VolyraIO::TestImport {

BancFuzz::BancFuzz(const QString& dossier)
    : dossier_(dossier), db_(NouvelleShow(dossier + QStringLiteral("/fuzz.mdb"))) {}

// One database serves the successive passes. Breeders and registrations are emptied here; the
// reference rows are not touched, nor is the breeder counter in Tables.
QString BancFuzz::Passe(const QByteArray& contenu, uint32_t graine) {
    {
        // One commit for the reset: the run stays short.
        dao::Transaction reset(db_);
        for (const char* table : {"Bague", "InsDet", "InsEnt", "Eleveur"})
            db_.Execute(QStringLiteral("DELETE FROM ") + table);
        // A breeder registered before the run: whatever the file holds, exactly one header of his
        // must be there afterwards.
        AjouteEleveur(db_, 5, QStringLiteral("Existant"));
        db_.Execute(QStringLiteral(
            "INSERT INTO InsEnt (CodeEle, Grp, Prp, PrD, Don, Nbc, CUV, NbrPoint, Recompense, "
            "ModeExp, ModeRet, Valeur, CuVDev, Retour) VALUES (5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"));
        reset.Commit();
    }

    std::mt19937 rng(graine);
    QStringList log;
    int demandes = 0, derniere = 0;
    ContexteImport ctx;
    ctx.db = &db_;
    // The lowest bit of the seed picks the log mode, so both modes get exercised.
    ctx.logDetail = (graine & 1) != 0;
    ctx.ecritLog = [&](const QString& l) { log << l; };
    OptionsImport opt;
    opt.demande = [&](const ModGestionErr::InfoErreur& e, const QString&, const QString&) {
        if (e.Description.isEmpty()) log << QStringLiteral("(erreur sans texte)");
        const unsigned tirage = rng() % 10;
        // Out of ten draws, 0 aborts, 1 and 2 retry, the rest ignore. Retry is not given twice
        // running, and past 100 questions the answer is Abort, so a lasting error cannot hold the
        // run forever.
        if (++demandes > 100 || tirage == 0)
            derniere = ui::vbAbort;
        else if (tirage < 3 && derniere != ui::vbRetry)
            derniere = ui::vbRetry;
        else
            derniere = ui::vbIgnore;
        return derniere;
    };
    const QString chemin = EcritFichier(dossier_ + QStringLiteral("/Inscription.XML"), contenu);
    const bool fin = ImportInscriptions(ctx, chemin, opt);

    QStringList fautes = Incoherences(db_);
    if (fin && (log.isEmpty() || log.last() != QLatin1String("Fin importation inscription")))
        fautes << QStringLiteral("run ended without its last line");
    // derniere holds the last answer given: the import may stop early only if that was Abort.
    if (!fin && derniere != ui::vbAbort) fautes << QStringLiteral("run stopped without Abort");
    if (log.contains(QStringLiteral("(erreur sans texte)")))
        fautes << QStringLiteral("error without a description");
    // The database outlives the pass, so an open transaction would reach into the next one.
    if (db_.TransactionDepth() != 0) fautes << QStringLiteral("transaction left open");
    if (db_.Scalar(QStringLiteral("SELECT Count(*) FROM InsEnt WHERE CodeEle = 5")).toInt() != 1)
        fautes << QStringLiteral("existing registration touched");
    return fautes.join(QStringLiteral("; "));
}

std::vector<QByteArray> FichiersValides(const QString& dossier) {
    std::vector<QByteArray> fichiers;
    const QDir corpus(dossier);
    // Sorted by name because Mute picks a file by its index: a seed gives the same input only if
    // the order is the same everywhere.
    for (const QString& nom : corpus.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        QFile f(corpus.filePath(nom));
        if (f.open(QIODevice::ReadOnly)) fichiers.push_back(f.readAll());
    }
    return fichiers;
}

namespace {

QByteArray Remplace(const QByteArray& s, std::mt19937& rng, const QByteArray& valeur) {
    // The value of a random attribute; half the time one whose field the database checks itself
    // (no limit of the import's own: a failed write in the middle of a registration).
    static const char* const controles[] = {" Txt=\"",  " Type=\"", " CDV=\"",    " Pol=\"",
                                            " JouA=\"", " NSoc=\"", " NBague=\"", " Nom=\""};
    // The leading blank of the listed names keeps them from matching the end of a longer name. The
    // bare form matches any attribute, those of an XML declaration included.
    const QByteArray cle =
        rng() % 2 ? QByteArray(controles[rng() % std::size(controles)]) : QByteArray("=\"");
    std::vector<qsizetype> debuts;
    // Positions just after the opening quote. For Nom="Dupont" the key with its leading blank has
    // 6 characters, so a match at i puts the D at i + 6.
    for (qsizetype i = s.indexOf(cle); i >= 0; i = s.indexOf(cle, i + 1)) debuts.push_back(i + cle.size());
    if (debuts.empty()) return s;
    const qsizetype d = debuts[rng() % debuts.size()];
    const qsizetype f = s.indexOf('"', d);
    if (f < 0) return s;
    return s.left(d) + valeur + s.mid(f);
}

} // namespace

// Needs at least one valid file, since the draw takes a remainder by their number.
QByteArray Mute(const std::vector<QByteArray>& valides, std::mt19937& rng) {
    QByteArray s = valides[rng() % valides.size()];
    // Mostly one mutation, so that many inputs still parse and reach the writes; the values get
    // more draws than the markup.
    const int passes = rng() % 4 == 0 ? 2 : 1;
    // The first pass can truncate the file to nothing; a second one would then take a remainder by
    // 0.
    for (int p = 0; p < passes && !s.isEmpty(); ++p) {
        unsigned sorte = rng() % 10;
        // 8 becomes 3 and 9 becomes 4, so numbers and long values come up twice as often as each
        // other kind; 7 goes to the default.
        if (sorte >= 8) sorte -= 5;
        switch (sorte) {
        case 0: // truncated
            s.truncate(static_cast<qsizetype>(rng() % static_cast<unsigned>(s.size())));
            break;
        case 1: // bytes flipped
            for (int i = 0, n = 1 + static_cast<int>(rng() % 8); i < n; ++i)
                s[static_cast<qsizetype>(rng() % static_cast<unsigned>(s.size()))] ^=
                    static_cast<char>(1u << (rng() % 8));
            break;
        case 2: { // nested deep around a registration
            const qsizetype i = s.indexOf("<InsEnt");
            if (i < 0) break;
            const int n = 1 + static_cast<int>(rng() % 80);
            s = s.left(i) + QByteArray("<n>").repeated(n) + s.mid(i) + QByteArray("</n>").repeated(n);
            break;
        }
        case 3: { // huge or odd numbers
            static const char* const valeurs[] = {"9",
                                                  "1e308",
                                                  "-1,7976931348623157e308",
                                                  "99999999999999999999",
                                                  "2147483648",
                                                  "-32769",
                                                  "NaN",
                                                  "inf",
                                                  "0x10",
                                                  "1 000,5",
                                                  "31/02/2025",
                                                  "99/99/9999 99:99:99",
                                                  ""};
            s = Remplace(s, rng, valeurs[rng() % std::size(valeurs)]);
            break;
        }
        case 4: { // a long value, ASCII or accented
            const int n = static_cast<int>(rng() % 2500);
            s = Remplace(s, rng, rng() % 2 ? QByteArray(n, 'a') : QByteArray("é").repeated(n));
            break;
        }
        case 5: { // another encoding, declared or not
            const QString t = QString::fromUtf8(s);
            switch (rng() % 4) {
            case 0: {
                // A declaration in the text keeps naming the former encoding, so it disagrees with
                // the byte order mark.
                auto enc = QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
                s = enc(t);
                break;
            }
            case 1:
                // Here the bytes change and the declaration does not; the next case does the
                // reverse.
                s = t.toLatin1();
                break;
            case 2:
                s.replace("UTF-8", "ISO-8859-1");
                break;
            default:
                s.replace("UTF-8", "EBCDIC-CP-FR");
                break;
            }
            break;
        }
        case 6: { // an element repeated
            const qsizetype i = s.indexOf("<InsDet ");
            const qsizetype f = i < 0 ? -1 : s.indexOf(">", i);
            // Only the start tag is copied: a self-closed InsDet gives more lines, while one that
            // opens is left without matching end tags.
            if (f > i) s.insert(f + 1, s.mid(i, f - i + 1).repeated(1 + static_cast<int>(rng() % 4)));
            break;
        }
        default: { // markup inserted anywhere
            static const char* const morceaux[] = {
                "<!DOCTYPE x>", "&e;",        "<![CDATA[x]]>",        "<?pi x?>",
                "<InsEnt>",     "</InsDets>", "<Eleveur Nom=\"Z\"/>", "<!-- c -->",
                "\"",           "<"};
            // The size plus one lets the piece land after the last byte as well.
            s.insert(static_cast<qsizetype>(rng() % static_cast<unsigned>(s.size() + 1)),
                     morceaux[rng() % std::size(morceaux)]);
            break;
        }
        }
    }
    return s;
}

} // namespace VolyraIO::TestImport
