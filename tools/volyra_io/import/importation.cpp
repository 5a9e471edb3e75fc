/*
 * Imports a registration file into the show database in two passes: the first reads the whole file
 * without writing, the second imports each registration in a transaction of its own. Fee settings
 * and cage types are loaded beforehand, because the price check at the end of a registration needs
 * them. Failures of a step go through one Retry/Ignore/Abort loop, and two private exceptions
 * separate dropping one registration from stopping the run. The code, name and header flag of the
 * current registration are kept in members, so its breeder has to be handled before its lines.
 */
#include "tools/volyra_io/import/importation.h"

#include "app/registrations/fees.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/sidefile/sidefile.h"
#include "platform/ui/dialogs.h"
#include "tools/volyra_io/import/importeur.h"
#include "tools/volyra_io/import/lecturexml.h"
#include "tools/volyra_io/localeechange.h"

#include <QFile>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace VolyraIO {

namespace {

using dao::Currency;
using ModGestionErr::Erreur;
using ModGestionErr::InfoErreur;
namespace Tarifs = VolyraRegistrations;

// The run stops (Abort); the registration under way is rolled back.
struct ArretImport {};
// The registration under way is rolled back and the run goes on with the next one.
struct AbandonInscription {};

// Abort has no value here: it leaves Essaie as an ArretImport exception.
enum class Issue { Fait, Ignore };

Currency MonnaieDe(const QVariant& v) {
    if (v.typeId() == qMetaTypeId<Currency>()) return v.value<Currency>();
    return Currency::fromDouble(v.toDouble());
}

// Values of the file that outlive a failed conversion: an ignored failure keeps the value of the
// previous registration, line or ring.
struct ValeursEntete {
    int grp = 0;
    Currency prp, prd, don, valeur;
    int nbc = 0;
    // Text and flags are assigned anew each time, from the file or from a default, so only the
    // numbers and amounts can carry over from the previous registration.
    QString txt;
    bool retour = false;
};
struct ValeursLigne {
    QString codeAni, taille, type, cdv;
    bool jeune = false, prtGpe = false, gratuit = false;
    Currency prv;
    int nCollec = 0;
};
struct ValeursBague {
    float poids = 0;
    QString nBague;
};

// The breeder's attributes in the order of the row's fields, with their defaults and limits.
enum class Sorte { Texte, Booleen, Entier, Date };
struct ChampEleveur {
    const char* nom;
    Sorte sorte;
    const char* defaut; // DerPrt: none, the start of the run
    // Limit in characters for the Texte kind, where 0 means no limit; the other kinds are read
    // without one.
    int max;
};
// Each name is both the XML attribute and the column of Eleveur, and is joined into the SQL text
// as it stands. A new row here therefore needs a column of the same name.
constexpr ChampEleveur ChampsEleveur[] = {
    {"Nom", Sorte::Texte, " ", 30},
    {"Adr1", Sorte::Texte, " ", 30},
    {"Adr2", Sorte::Texte, " ", 30},
    {"Ville", Sorte::Texte, " ", 30},
    {"Pays", Sorte::Texte, " ", 30},
    {"CdP", Sorte::Texte, "00000", 5},
    {"Ind", Sorte::Texte, "0", 4},
    {"Tel", Sorte::Texte, "0", 10},
    {"Prt", Sorte::Booleen, "True", 0},
    {"Mbr", Sorte::Booleen, "False", 0},
    {"Grp", Sorte::Entier, "0", 0},
    {"DerPrt", Sorte::Date, nullptr, 0},
    {"Pol", Sorte::Texte, "Mr", 3},
    {"Fax", Sorte::Texte, " ", 10},
    {"Portable", Sorte::Texte, " ", 10},
    {"Bureau", Sorte::Texte, " ", 10},
    {"Tag1", Sorte::Booleen, "False", 0},
    {"Tag2", Sorte::Booleen, "False", 0},
    {"Memo", Sorte::Texte, " ", 0},
    {"Eleveur", Sorte::Booleen, "True", 0},
    {"Acheteur", Sorte::Booleen, "False", 0},
    {"Achat", Sorte::Booleen, "False", 0},
    {"DerAchat", Sorte::Date, "01/01/1900", 0},
    {"NEleveur", Sorte::Texte, " ", 10},
    {"Mail", Sorte::Texte, " ", 255},
    {"NSoc", Sorte::Entier, "1", 0},
    {"JouA", Sorte::Texte, "A", 1},
};
// Positions in ChampsEleveur. Eleveur() pushes one Champ per row of that table, in the same order,
// so a row inserted before "Mbr" shifts these and they must be changed with it.
constexpr int ChampNom = 0, ChampMbr = 9;

// One breeder field: its value and whether the file carries it.
struct Champ {
    QString nom;
    QVariant valeur;
    // False keeps the field out of the UPDATE of a known breeder; the INSERT of a new one takes
    // the value either way.
    bool present = false;
};

// One object serves one run. It keeps references to the context and its database, so both must
// outlive it.
class Import {
public:
    Import(ContexteImport& ctx, const OptionsImport& opt)
        : ctx_(ctx), db_(*ctx.db), demande_(opt.demande), debut_(opt.debut) {
        // Applies to numbers turned into text, so an amount of 1500 is logged without a thousands
        // mark.
        loc_.setNumberOptions(QLocale::OmitGroupSeparator);
        // This moment becomes the DerPrt of the breeders whose element has no such attribute; a
        // caller that gives no valid start gets the current time.
        if (!debut_.isValid()) debut_ = QDateTime::currentDateTime();
        titre_ = ctx.nomFenetre + QStringLiteral(".ImportInscriptions");
    }

    // True means the end was reached, which includes a refused file, registrations left out and
    // logged anomalies; an Abort gives false. Registrations committed before an Abort stay in the
    // database.
    bool Run(const QString& chemin) {
        try {
            Prepare();
            const long long inscriptions = Verifie(chemin);
            Phase(QStringLiteral("LectureXML"));
            Detail(QStringLiteral("Lecture XML"));
            Detail(QStringLiteral("InsEnt.length=") + QString::number(inscriptions));
            // Zero stands alike for a file without registrations, a refused one and one that could
            // not be opened, so none of them reaches the writing pass.
            if (inscriptions > 0) Importe(chemin);
        } catch (const ArretImport&) {
            return false;
        }
        // With these three values in the log, a reported price difference can be worked out again
        // by hand. The flag is not cleared by this class, so one already raised by the caller
        // brings these lines too.
        if (ctx_.anomalie) {
            Log(QStringLiteral("Réduction membre % = ") + Nombre(tarif_.reductionPct) + QStringLiteral("%"));
            Log(QStringLiteral("Réduction membre fixe = ") + Nombre(tarif_.reductionFixe));
            Log(QStringLiteral("Frais fixe = ") + Nombre(tarif_.fraisFixe));
        }
        Log(QStringLiteral("Fin importation inscription"));
        return true;
    }

private:
    ContexteImport& ctx_;
    dao::Database& db_;
    DemandeImport demande_;
    QDateTime debut_;
    QLocale loc_ = LocaleEchange();
    QString titre_, extra_;

    Tarifs::Tarif tarif_;
    // The last race code looked up, kept with its result across registrations. The query runs
    // again only when the code changes, so neighbouring lines of one missing race report it once.
    QString derniereRace_;
    bool raceTrouvee_ = false;
    QString tailleRace_;

    // The registration under way.
    int codeEle_ = 0;
    QString nomEle_;
    bool membre_ = false;
    // Raised once the InsEnt row is inserted; Lignes() refuses cages while it is false.
    bool enteteEcrit_ = false;
    // The cages that count for the fee check. Free cages are in it with their flag, cages of an
    // unknown type are not.
    std::vector<Tarifs::LigneTarif> lignes_;
    ValeursEntete ent_;
    ValeursLigne ligne_;
    ValeursBague bague_;

    // --- log and error dialog ---

    void Log(const QString& t) {
        if (ctx_.ecritLog) ctx_.ecritLog(t);
    }
    void Detail(const QString& t) {
        if (ctx_.logDetail) Log(t);
    }
    void Anomalie(const QString& t) {
        Log(t);
        ctx_.anomalie = true;
    }
    // Writes the fewest digits that read back as the same double, with the decimal mark of loc_.
    QString Nombre(double v) const { return loc_.toString(v, 'g', QLocale::FloatingPointShortest); }
    QString Nombre(Currency c) const { return Nombre(c.toDouble()); }
    static QString Booleen(bool b) { return ModFonction::CStr(QVariant(b)); }

    // The text stays in force until the next call. The phase "LectureXML" set by Run() thus
    // accompanies the failures of the whole second pass, except where a step passes its own text.
    void Phase(const QString& p) { extra_ = QStringLiteral("Erreur ImportInscriptions.") + p; }

    // A callback given in the options answers in place of the dialog, so a run can go through
    // without a window.
    int Demande(const InfoErreur& err, const QString& titre, const QString& extra) {
        if (demande_) return demande_(err, titre, extra);
        return ModGestionErr::GestionErreur(err, titre, extra, true);
    }

    // Runs a step: Retry runs it again, Ignore goes on, Abort stops the run.
    template <class F> Issue Essaie(F&& f, const QString* titre = nullptr, const QString* extra = nullptr) {
        // Retry runs the step again from its first statement, so a step has to build its own lists
        // and clear what it fills.
        for (;;) {
            InfoErreur err;
            try {
                f();
                return Issue::Fait;
            } catch (const ArretImport&) {
                // The two control exceptions pass through untouched. Caught by the last handler,
                // they would be shown as ordinary errors and an Ignore could swallow them.
                throw;
            } catch (const AbandonInscription&) {
                throw;
            } catch (...) {
                // The exception is turned into data here, while it is still the current one; the
                // question is asked after the handler has ended.
                err = ModGestionErr::ErreurCourante();
            }
            Reponse = Demande(err, titre ? *titre : titre_, extra ? *extra : extra_);
            if (Reponse == ui::vbRetry) continue;
            if (Reponse == ui::vbIgnore) return Issue::Ignore;
            // Any answer other than Retry and Ignore counts as Abort.
            throw ArretImport{};
        }
    }
    // A write of the registration: one that is not made leaves the whole registration out.
    template <class F> void Ecrit(F&& f) {
        // Also used for the start of the transaction, its commit and the lookups that decide what
        // is written, since a wrong guess there would be as harmful as a missing row.
        if (Essaie(std::forward<F>(f)) != Issue::Fait) throw AbandonInscription{};
    }

    // --- attributes ---

    QString Texte(const ElementXml& e, const QString& nom, const QString& defaut, int max = 0,
                  bool* present = nullptr) {
        // Told apart from the value, because a missing attribute still returns a usable default.
        // An attribute that is there but empty counts as present and is not replaced by the
        // default.
        if (present) *present = e.aAttribut(nom);
        if (!e.aAttribut(nom)) {
            Detail(QStringLiteral("Erreur LectureAttribut pour ") + nom);
            return defaut;
        }
        QString v = e.attribut(nom);
        // An overlong text is cut, not refused, and raises no anomaly. With a limit of 5, "750012"
        // is logged whole, then stored as "75001"; the log has to come before the cut to show the
        // full value.
        if (max > 0 && v.size() > max) {
            Log(QStringLiteral("Longueur de la zone (") + nom + QStringLiteral(") dépasse la limite de (") +
                QString::number(max) + QStringLiteral(") pour la valeur (") + v +
                QStringLiteral(") longueur réel = (") + QString::number(v.size()) + QStringLiteral(")"));
            v.truncate(max);
        }
        return v;
    }
    // "True" and "true" only; a missing attribute gives its default.
    bool Booleen(const ElementXml& e, const QString& nom, bool defaut, bool* present = nullptr) {
        // The default passes through the same comparison as a value from the file. Any other
        // spelling, such as "1" or "TRUE", gives false even where the default is true.
        const QString v =
            Texte(e, nom, defaut ? QStringLiteral("True") : QStringLiteral("False"), 0, present);
        return v == QLatin1String("True") || v == QLatin1String("true");
    }

    // Thrown by the converters inside a step of Essaie, so a bad value ends in the
    // Retry/Ignore/Abort question with the attribute's name and text.
    [[noreturn]] static void Incompatible(const QString& nom, const QString& v) {
        throw Erreur(13, QStringLiteral("Type incompatible : ") + nom + QStringLiteral(" = ") + v);
    }
    [[noreturn]] static void Depassement(const QString& nom, const QString& v) {
        throw Erreur(6, QStringLiteral("Dépassement de capacité : ") + nom + QStringLiteral(" = ") + v);
    }
    Currency EnMonnaie(const QString& nom, const QString& v) const {
        bool ok = false;
        const double d = loc_.toDouble(v.trimmed(), &ok);
        if (!ok) Incompatible(nom, v);
        // The finite test is needed beside the limit: a NaN compares false with everything, so the
        // magnitude test alone would let it through. Both come before the conversion to Currency.
        if (!std::isfinite(d) || std::fabs(d) > Currency::MaxExact) Depassement(nom, v);
        return Currency::fromDouble(d);
    }
    int EnEntier16(const QString& nom, const QString& v) const {
        bool ok = false;
        // Whole numbers only: "12.5" is an incompatible type, not a rounded 12.
        const qlonglong n = loc_.toLongLong(v.trimmed(), &ok);
        if (!ok) Incompatible(nom, v);
        // The range is that of a 16-bit integer although the result is an int: 32767 passes, 32768
        // raises the overflow error.
        if (n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max())
            Depassement(nom, v);
        return static_cast<int>(n);
    }
    float EnSimple(const QString& nom, const QString& v) const {
        bool ok = false;
        const double d = loc_.toDouble(v.trimmed(), &ok);
        if (!ok) Incompatible(nom, v);
        // Casting a double beyond the range of float is undefined, so the limit is tested before
        // the cast.
        if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) Depassement(nom, v);
        return static_cast<float>(d);
    }
    QDateTime EnDate(const QString& nom, const QString& v) const {
        const QString t = v.trimmed();
        const QString jour = FormatDateEchange(loc_);
        // Date with seconds first, then with minutes; a text that fits neither is tried below as a
        // date alone and then gets midnight as its time.
        for (const QString& f : {jour + QStringLiteral(" HH:mm:ss"), jour + QStringLiteral(" HH:mm")}) {
            const QDateTime d = loc_.toDateTime(t, f);
            if (d.isValid()) return d;
        }
        const QDate d = loc_.toDate(t, jour);
        if (!d.isValid()) Incompatible(nom, v);
        return QDateTime(d, QTime(0, 0));
    }

    // Reads and converts one attribute; an ignored failure leaves `cible` as it was.
    template <class T, class Conv>
    void Lit(const ElementXml& e, const QString& nom, const QString& defaut, T& cible, Conv conv,
             bool* present = nullptr) {
        const QString v = Texte(e, nom, defaut, 0, present);
        // The conversion throws before the assignment, which is what keeps the old value. An
        // unreadable Prp that is ignored leaves the amount of the previous registration, whereas a
        // missing Prp converts its default and gives 0.
        Essaie([&] { cible = conv(nom, v); });
    }

    // --- preparing the run ---

    QVariant Reglage(const char* pos, const char* arg) {
        // A null result is how the callers recognise a setting that is not there.
        return db_.Scalar(QStringLiteral("SELECT Nbr FROM Tables WHERE Pos = ? AND Arg = ?"),
                          {QString::fromUtf8(pos), QString::fromUtf8(arg)});
    }

    // The code of a new breeder: one above the highest; the counter N°/ELEVEUR serves an empty table.
    int CodeSuivant() {
        // Max over an empty table gives null, not an error. A highest code of 120 gives 121; an
        // empty table with the counter at 50 gives 51, and with no counter at all 1.
        const QVariant haut = db_.Scalar(QStringLiteral("SELECT Max(CodeEle) FROM Eleveur"));
        if (!haut.isNull()) return haut.toInt() + 1;
        return static_cast<int>(Reglage("N°", "ELEVEUR").toDouble()) + 1;
    }

    void Prepare() {
        Phase(QStringLiteral("Ouverture table pour N° eleveur"));
        double base = 0;
        Essaie([&] { base = Reglage("N°", "ELEVEUR").toDouble(); });
        struct {
            const char* arg;
            double* cible;
            const char* absent;
        } reglages[] = {
            {"REDUC", &tarif_.reductionPct, "Erreur : Poste table reduction en % non trouvé"},
            {"REDUC2", &tarif_.reductionFixe, "Erreur : Poste table reduction fixe non trouvé"},
            {"FIXE", &tarif_.fraisFixe, "Erreur : Poste table frais fixe non trouvé"},
        };
        // The pointers lead into tarif_, so the loop fills the fee settings directly. A setting
        // that is absent counts as 0 and raises an anomaly, yet the import goes on.
        for (const auto& r : reglages) {
            QVariant v;
            // An ignored read failure skips the rest, so the setting keeps its initial value and
            // is not reported as absent.
            if (Essaie([&] { v = Reglage("FR", r.arg); }) != Issue::Fait) continue;
            *r.cible = v.toDouble();
            if (v.isNull()) Anomalie(QString::fromUtf8(r.absent));
        }
        Detail(QStringLiteral("NumeroEleveur=(") + Nombre(base) + QStringLiteral(")"));

        Phase(QStringLiteral("Ouverture table Eleveur"));
        Essaie([&] {
            const QVariant haut = db_.Scalar(QStringLiteral("SELECT Max(CodeEle) FROM Eleveur"));
            if (!haut.isNull()) base = haut.toDouble();
        });
        // The tables are checked before any registration is begun, so a missing one brings its
        // question while nothing has been written. The cage types are loaded in the same step as
        // the check of their table.
        for (const char* table : {"Animaux", "Categorie", "TypeCage", "InsEnt", "InsDet", "Bague"}) {
            const QString nom = QString::fromUtf8(table);
            Phase(QStringLiteral("Ouverture table ") + nom);
            Essaie([&] {
                if (!db_.HasTable(nom)) dao::Raise(3078, {nom});
                if (nom == QLatin1String("TypeCage")) ChargeTypes();
            });
        }
    }

    void ChargeTypes() {
        // Emptied inside the step, because a Retry after a failure halfway would otherwise add the
        // same types a second time.
        tarif_.types.clear();
        dao::Recordset rs =
            db_.OpenRecordset(QStringLiteral("SELECT Type, Nom, Prix FROM TypeCage ORDER BY Type"));
        for (; !rs.Eof(); rs.MoveNext())
            tarif_.types.push_back({rs.Value(QStringLiteral("Type")).toString(),
                                    rs.Value(QStringLiteral("Nom")).toString(),
                                    MonnaieDe(rs.Value(QStringLiteral("Prix")))});
    }

    // A regular file only: a pipe would hold the import for ever, and the show itself under
    // another name would lose the engine's locks when the file is closed.
    static void Ouvre(QFile& f) {
        // Separates a path that is not an ordinary file from an open that failed, for which the
        // system's own reason is given.
        sidefile::Found found = sidefile::Found::Missing;
        if (!sidefile::OpenToRead(f, &found))
            throw Erreur(53, QStringLiteral("Fichier introuvable : ") + f.fileName() + QStringLiteral(" (") +
                                 (found == sidefile::Found::Other
                                      ? QStringLiteral("ce n'est pas un fichier ordinaire")
                                      : QString::fromLocal8Bit(std::strerror(errno))) +
                                 QLatin1Char(')'));
    }

    // The file read through once, nothing kept, before anything is written: a file refused at its
    // end imports nothing. The number of its registrations; 0 when refused or not read.
    long long Verifie(const QString& chemin) {
        Phase(QStringLiteral("OpenXML"));
        Log(QStringLiteral("OpenXML ") + chemin);
        LectureXml lecture;
        // An ignored failure to open leaves `lecture` as constructed, without an error text, so
        // the function returns 0 and the file is not reported as refused.
        Essaie([&] {
            // Created within the step, so each Retry starts with a fresh QFile, and it is closed
            // before the second pass opens its own.
            QFile f(chemin);
            Ouvre(f);
            lecture = ParcourtInscriptions(f);
        });
        if (lecture.erreur.isEmpty()) return lecture.inscriptions;
        // A refusal is no exception and brings no Retry question; the reason is handed to the
        // caller through the context.
        ctx_.refus = lecture.erreur;
        Anomalie(QStringLiteral("Erreur : fichier XML refusé, aucune inscription importée (") +
                 lecture.erreur + QStringLiteral(")"));
        return 0;
    }

    // The file read again, one registration at a time, each imported as soon as it is read.
    void Importe(const QString& chemin) {
        QFile f(chemin);
        if (Essaie([&] { Ouvre(f); }) != Issue::Fait) return;
        long long faites = 0;
        const LectureXml lecture = ParcourtInscriptions(f, [&](const ElementXml& e) {
            Inscription(e);
            // Counts the registrations gone through, including those rolled back, since
            // Inscription() returns normally after leaving one out. Those already committed stay
            // even if the reading then stops on an error.
            ++faites;
        });
        // Checked whole a moment ago: the file was changed since.
        if (!lecture.erreur.isEmpty())
            Anomalie(
                QStringLiteral("Erreur : fichier XML modifié pendant l'importation, lecture arrêtée après ") +
                QString::number(faites) + QStringLiteral(" inscription(s) (") + lecture.erreur +
                QStringLiteral(")"));
    }

    // --- one registration ---

    void Inscription(const ElementXml& e) {
        Detail(QStringLiteral("Lecture InsEnt"));
        // Reset before anything can fail: a registration dropped before its breeder is read is
        // then reported with code 0 and no name, not with those of the previous one.
        codeEle_ = 0;
        nomEle_.clear();
        membre_ = false;
        enteteEcrit_ = false;
        lignes_.clear();
        // Optional, so that the transaction can begin inside a step that may be retried, and be
        // ended early in the handler below. On an Abort it is destroyed as the exception leaves
        // this method.
        std::optional<dao::Transaction> tr;
        try {
            Ecrit([&] { tr.emplace(db_, true); });
            Entete(e);
            // The children are taken in file order, and the breeder must precede the lines: he
            // gives the code and the header that the cages are written under.
            for (const auto& enfant : e.enfants) {
                const ElementXml& c = *enfant;
                Detail(QStringLiteral("DetailIns.ChildNodes.length=") + QString::number(c.enfants.size()) +
                       QStringLiteral(" Name=") + c.nom);
                if (c.nom == QLatin1String("Eleveur")) {
                    Eleveur(c);
                    // The header needs the code that Eleveur() has just found or created. When one
                    // exists already, the loop ends but the commit below still runs, so the new
                    // values of the breeder's own fields are kept.
                    if (!EcritEntete()) break;
                } else if (c.nom == QLatin1String("InsDets")) {
                    Lignes(c);
                } else {
                    Log(QStringLiteral("Nom de balise inconu ") + c.nom);
                }
            }
            // A commit that fails and is ignored counts as a write not made: the whole
            // registration is left out.
            Ecrit([&] { tr->Commit(); });
        } catch (const AbandonInscription&) {
            // Ends the transaction before the anomaly is logged; the return that follows also
            // skips the price check.
            tr.reset();
            Anomalie(QStringLiteral("Erreur : inscription non importée CodeEle=(") +
                     QString::number(codeEle_) + QStringLiteral(" - ") + nomEle_ + QStringLiteral(")"));
            return;
        }
        // Runs after the commit because it only compares and logs: a price difference does not
        // undo the registration.
        FermeFrais();
    }

    // Fills ent_ only. The row is written later by EcritEntete(), once the breeder's code is
    // known.
    void Entete(const ElementXml& e) {
        Lit(e, QStringLiteral("Grp"), QStringLiteral("0"), ent_.grp,
            [this](const QString& n, const QString& v) { return EnEntier16(n, v); });
        auto monnaie = [this](const QString& n, const QString& v) { return EnMonnaie(n, v); };
        Lit(e, QStringLiteral("Prp"), QStringLiteral("0"), ent_.prp, monnaie);
        Lit(e, QStringLiteral("PrD"), QStringLiteral("0"), ent_.prd, monnaie);
        Lit(e, QStringLiteral("Don"), QStringLiteral("0"), ent_.don, monnaie);
        Lit(e, QStringLiteral("Nbc"), QStringLiteral("0"), ent_.nbc,
            [this](const QString& n, const QString& v) { return EnEntier16(n, v); });
        ent_.txt = Texte(e, QStringLiteral("Txt"), QStringLiteral(" "));
        Lit(e, QStringLiteral("Valeur"), QStringLiteral("0"), ent_.valeur, monnaie);
        Texte(e, QStringLiteral("CDV"), QStringLiteral(" ")); // read as the site sends it, never stored
        ent_.retour = Booleen(e, QStringLiteral("Retour"), false);
        Detail(QStringLiteral("InsEnt PrP=(") + Nombre(ent_.prp) + QStringLiteral(")"));
    }

    void Eleveur(const ElementXml& e) {
        std::vector<Champ> champs;
        for (const ChampEleveur& f : ChampsEleveur) {
            Champ c{QString::fromUtf8(f.nom), {}, false};
            if (f.sorte == Sorte::Date && !f.defaut && !e.aAttribut(c.nom)) {
                Detail(QStringLiteral("Erreur LectureAttribut pour ") + c.nom);
                // DerPrt: the start of the run, written for a known breeder too, so that the
                // purge of inactive breeders sees him come back.
                c.valeur = debut_;
                c.present = true;
                champs.push_back(c);
                continue;
            }
            const QString defaut = f.defaut ? QString::fromUtf8(f.defaut) : QString();
            switch (f.sorte) {
            case Sorte::Texte:
                c.valeur = Texte(e, c.nom, defaut, f.max, &c.present);
                break;
            case Sorte::Booleen:
                c.valeur = Booleen(e, c.nom, defaut == QLatin1String("True"), &c.present);
                break;
            case Sorte::Entier:
            case Sorte::Date: {
                // A missing attribute goes through the conversion too, with its default. If a
                // failure is ignored, the value stays an empty QVariant, which the INSERT of a new
                // breeder still receives.
                const QString v = Texte(e, c.nom, defaut, 0, &c.present);
                // An ignored conversion leaves the field as the row holds it.
                if (Essaie([&] {
                        c.valeur = f.sorte == Sorte::Entier ? QVariant(EnEntier16(c.nom, v))
                                                            : QVariant(EnDate(c.nom, v));
                    }) != Issue::Fait)
                    c.present = false;
                break;
            }
            }
            champs.push_back(c);
        }

        // Already cut to 30 characters by Texte(), the same form in which a new breeder is stored,
        // so an overlong name is found again at the next import.
        nomEle_ = champs[ChampNom].valeur.toString();
        membre_ = champs[ChampMbr].valeur.toBool();
        Detail(QStringLiteral("Nom eleveur=(") + nomEle_ + QStringLiteral(") Membre=(") + Booleen(membre_) +
               QStringLiteral(")"));

        // Read through Ecrit() although nothing is written: an ignored failure would look like an
        // unknown breeder and create him a second time.
        QVariant trouve;
        Ecrit([&] {
            trouve = db_.Scalar(QStringLiteral("SELECT CodeEle FROM Eleveur WHERE Nom = ?"), {nomEle_});
        });
        if (trouve.isNull()) {
            Detail(QStringLiteral("Eleveur Non Trouvé"));
            EcritureEleveur(champs, true);
        } else {
            codeEle_ = trouve.toInt();
            Detail(QStringLiteral("Eleveur Trouvé N°=(") + QString::number(codeEle_) + QStringLiteral(")"));
            EcritureEleveur(champs, false);
        }
        Detail(QStringLiteral("Eleveur CodeEle=(") + QString::number(codeEle_) + QStringLiteral(")"));
    }

    // A new breeder gets every field, defaults included; a known one only the fields the file carries,
    // so that what the site does not send is not wiped out.
    void EcritureEleveur(const std::vector<Champ>& champs, bool nouveau) {
        const QString titre = ctx_.nomFenetre + QStringLiteral(".CmdEleveur");
        const QString extra;
        // Essaie() is called directly, and not through Ecrit(), because this write passes its own
        // title and text; the test after it gives an Ignore the same effect as there.
        const Issue issue = Essaie(
            [&] {
                // Local to the step, so a Retry does not append the columns twice.
                QStringList noms;
                QVariantList valeurs;
                for (const Champ& c : champs) {
                    if (!nouveau && !c.present) continue;
                    noms << c.nom;
                    valeurs << c.valeur;
                }
                if (nouveau) {
                    // Taken within the step, right before the insertion, so a Retry works out the
                    // code from the table as it then stands.
                    codeEle_ = CodeSuivant();
                    noms.prepend(QStringLiteral("CodeEle"));
                    valeurs.prepend(codeEle_);
                    // Names and values grow in step and the marks are made from the number of
                    // names: 27 fields and the code give 28. The code is put in front of both
                    // lists to keep them aligned.
                    db_.Execute(
                        QStringLiteral("INSERT INTO Eleveur (%1) VALUES (%2)")
                            .arg(noms.join(QStringLiteral(", ")),
                                 QStringList(noms.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                        valeurs, dao::dbFailOnError);
                    // Done in the registration's transaction, so a breeder who is rolled back
                    // takes the raised counter with him.
                    RehausseCompteur(codeEle_);
                } else if (!noms.isEmpty()) {
                    valeurs << codeEle_;
                    // The join supplies the marks between the names and the text the last one. A
                    // file with only Nom and Tel gives "SET Nom = ?, Tel = ?, DerPrt = ?", DerPrt
                    // being filled with the start of the run; the code comes last in the values,
                    // for the WHERE.
                    db_.Execute(QStringLiteral("UPDATE Eleveur SET %1 = ? WHERE CodeEle = ?")
                                    .arg(noms.join(QStringLiteral(" = ?, "))),
                                valeurs, dao::dbFailOnError);
                }
            },
            &titre, &extra);
        if (issue != Issue::Fait) throw AbandonInscription{};
    }

    // The counter N°/ELEVEUR never stays below a code handed out, so that the main program's next
    // breeder does not take a code of the import.
    void RehausseCompteur(int code) {
        // The counter is raised but not lowered: with code 45, a counter at 40 becomes 45 and one
        // at 50 stays. A missing counter is created with the code.
        const QVariant n = Reglage("N°", "ELEVEUR");
        if (n.isNull())
            db_.Execute(QStringLiteral("INSERT INTO Tables (Pos, Arg, Nbr) VALUES (?, ?, ?)"),
                        {QStringLiteral("N°"), QStringLiteral("ELEVEUR"), code}, dao::dbFailOnError);
        else if (n.toDouble() < code)
            db_.Execute(QStringLiteral("UPDATE Tables SET Nbr = ? WHERE Pos = ? AND Arg = ?"),
                        {code, QStringLiteral("N°"), QStringLiteral("ELEVEUR")}, dao::dbFailOnError);
    }

    // False when the breeder already has a header: the registration's lines are then not read.
    bool EcritEntete() {
        QVariant existe;
        // A lookup that fails drops the registration, since taking it for "no header" could lead
        // to a second one for the same breeder.
        Ecrit([&] {
            existe = db_.Scalar(QStringLiteral("SELECT CodeEle FROM InsEnt WHERE CodeEle = ?"), {codeEle_});
        });
        if (!existe.isNull()) {
            Anomalie(QStringLiteral("Erreur Entete inscription existe déjà CodeEle=(") +
                     QString::number(codeEle_) + QStringLiteral(" - ") + nomEle_ + QStringLiteral(")"));
            // Importing a file again ends here for a breeder already registered: his header and
            // cages in the database stay as they are.
            return false;
        }
        Ecrit([&] {
            // Nine marks for nine values in the order of the columns; the remaining columns get
            // fixed zeros or empty texts in the statement. A column added here must keep both
            // lists in step.
            db_.Execute(QStringLiteral(
                            "INSERT INTO InsEnt (CodeEle, Grp, Prp, PrD, Don, Nbc, CUV, Txt, NbrPoint, Memo, "
                            "Recompense, ModeExp, ModeRet, Valeur, CDV, CuVDev, Retour, Achat) "
                            "VALUES (?, ?, ?, ?, ?, ?, 0, ?, 0, '', 0, 0, 0, ?, '', 0, ?, 0)"),
                        {codeEle_, ent_.grp, QVariant::fromValue(ent_.prp), QVariant::fromValue(ent_.prd),
                         QVariant::fromValue(ent_.don), ent_.nbc, ent_.txt, QVariant::fromValue(ent_.valeur),
                         ent_.retour},
                        dao::dbFailOnError);
        });
        enteteEcrit_ = true;
        return true;
    }

    void Lignes(const ElementXml& conteneur) {
        // An empty container is logged but is no anomaly; the registration is kept with its header
        // alone.
        if (conteneur.enfants.empty()) {
            Log(QStringLiteral("Pas de detail pour cette inscription"));
            return;
        }
        // Cages are written only under the header of their own registration: lines that come before
        // the breeder would belong to no registration.
        if (!enteteEcrit_) {
            Anomalie(QStringLiteral("Erreur : lignes d'inscription sans éleveur, non importées (") +
                     QString::number(conteneur.enfants.size()) + QStringLiteral(")"));
            return;
        }
        Detail(QStringLiteral("DetailIns.length=") + QString::number(conteneur.enfants.size()) +
               QStringLiteral(" Name=") + conteneur.nom);
        // Counts from 1 in file order, whatever the elements are called. Ligne() uses it with the
        // breeder's code to find the row it has just inserted.
        int seq = 0;
        for (const auto& l : conteneur.enfants) Ligne(*l, ++seq);
    }

    void Ligne(const ElementXml& e, int seq) {
        Detail(QStringLiteral("Balise=(") + e.nom + QStringLiteral(")"));
        ligne_.codeAni = Texte(e, QStringLiteral("CodeAni"), QStringLiteral("000000"), 6);
        ligne_.taille = Texte(e, QStringLiteral("Taille"), QStringLiteral("X"), 1);
        ligne_.type = Texte(e, QStringLiteral("Type"), QStringLiteral("0"));
        ligne_.jeune = Booleen(e, QStringLiteral("Jeune"), false);
        Lit(e, QStringLiteral("Prv"), QStringLiteral("0"), ligne_.prv,
            [this](const QString& n, const QString& v) { return EnMonnaie(n, v); });
        ligne_.cdv = Texte(e, QStringLiteral("CDV"), QStringLiteral(" "));
        ligne_.prtGpe = Booleen(e, QStringLiteral("PrtGPE"), false);
        ligne_.gratuit = Booleen(e, QStringLiteral("Gratuit"), false);
        Lit(e, QStringLiteral("NCollec"), QStringLiteral("0"), ligne_.nCollec,
            [this](const QString& n, const QString& v) { return EnEntier16(n, v); });

        if (ligne_.codeAni != derniereRace_) {
            derniereRace_ = ligne_.codeAni;
            // Lowered before the query, so an ignored failure counts as a race not found. A race
            // whose Taille is null is treated the same way.
            raceTrouvee_ = false;
            Essaie([&] {
                const QVariant t = db_.Scalar(QStringLiteral("SELECT Taille FROM Animaux WHERE CodeAni = ?"),
                                              {ligne_.codeAni});
                raceTrouvee_ = !t.isNull();
                tailleRace_ = t.toString();
            });
            if (!raceTrouvee_)
                Anomalie(QStringLiteral("Erreur : Code Race (") + ligne_.codeAni +
                         QStringLiteral(") non trouvé"));
        }
        // "X" is also the default of a missing Taille. It takes the size recorded for the race, or
        // "0" when the race was not found; the cage is written in both cases.
        if (ligne_.taille == QLatin1String("X"))
            ligne_.taille = raceTrouvee_ ? tailleRace_ : QStringLiteral("0");

        Ecrit([&] {
            // Eleven marks for eleven values, in column order, with the other columns fixed in the
            // statement as for the header.
            db_.Execute(QStringLiteral(
                            "INSERT INTO InsDet (CodeEle, CodeAni, Taille, Type, Seq, Ale, Jeune, Prv, CDV, "
                            "PrtGpe, Pve, Vendu, NbrVente, Gratuit, NbrPoint, CodeJuge, Champion, NRec, "
                            "NCage, NumeroPH, ChampionEC, NCollec) "
                            "VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, 0, 0, 0, ?, 0, 0, 0, 0, 0, 0, '', ?)"),
                        {codeEle_, ligne_.codeAni, ligne_.taille, ligne_.type, seq, ligne_.jeune,
                         QVariant::fromValue(ligne_.prv), ligne_.cdv, ligne_.prtGpe, ligne_.gratuit,
                         ligne_.nCollec},
                        dao::dbFailOnError);
        });
        // Reached only when the cage has been inserted, so the fee covers the cages that are in
        // the database.
        FraisLigne();

        QVariant cage;
        // Reads back the CageID, which the insertion did not supply, as the rings refer to it.
        // Essaie() and not Ecrit(): a failure here costs the rings, while the cage and its
        // registration are kept.
        Essaie([&] {
            cage = db_.Scalar(QStringLiteral("SELECT CageID FROM InsDet WHERE CodeEle = ? AND Seq = ?"),
                              {codeEle_, seq});
        });
        if (cage.isNull()) {
            Log(QStringLiteral("Erreur lecture CageID CodeEle=(") + QString::number(codeEle_) +
                QStringLiteral(") IdSeq=(") + QString::number(seq) + QStringLiteral(")"));
            return; // rings without their cage would be refused
        }
        const qlonglong cageId = cage.toLongLong();
        if (e.enfants.empty()) {
            Detail(QStringLiteral("Pas de bague pour cette ligne"));
            return;
        }
        // The first child is taken as the container of the rings, whatever its name; further
        // children of the line are not read.
        const ElementXml& bagues = *e.enfants.front();
        Detail(QStringLiteral("BagueS.length=") + QString::number(bagues.enfants.size()));
        for (const auto& b : bagues.enfants) {
            Lit(*b, QStringLiteral("Poids"), QStringLiteral("0"), bague_.poids,
                [this](const QString& n, const QString& v) { return EnSimple(n, v); });
            bague_.nBague = Texte(*b, QStringLiteral("NBague"), QStringLiteral(" "), 20);
            // Unlike the lookup of the cage, a ring that cannot be written drops the whole
            // registration.
            Ecrit([&] {
                db_.Execute(
                    QStringLiteral("INSERT INTO Bague (CageID, Poids, NFacture, NBague) VALUES (?, ?, 0, ?)"),
                    {cageId, bague_.poids, bague_.nBague}, dao::dbFailOnError);
            });
            Detail(QStringLiteral("Ecriture Bague CageID=(") + QString::number(cageId) + QStringLiteral(")"));
        }
    }

    // The member reduction of the race group (the first two characters of the race code).
    bool ReductionMembre(const QString& codeAni) {
        bool reduite = false;
        // Race "010203" is looked up under group "01". An ignored failure leaves the flag false,
        // so the cage is then counted without reduction.
        Essaie([&] { reduite = Tarifs::CategorieReduite(db_, codeAni.left(2)); });
        return reduite && membre_;
    }

    Tarifs::Frais Calcul() const { return Tarifs::FraisLignes(tarif_, lignes_, membre_); }

    void FraisLigne() {
        const QString race = QStringLiteral("CodeAni=(") + ligne_.codeAni + QStringLiteral(")");
        // Tested before the cage type, so a free cage of an unknown type raises no anomaly.
        if (ligne_.gratuit) {
            lignes_.push_back({ligne_.type, true, false});
            Detail(race + QStringLiteral(" cage gratuite"));
            return;
        }
        const int slot = tarif_.Slot(ligne_.type);
        if (slot < 0) {
            // The cage is already in InsDet and stays there; only the calculated price leaves it
            // out, which may bring a price difference as well at the end.
            Anomalie(QStringLiteral("Erreur : Type de cage (") + ligne_.type +
                     QStringLiteral(") non trouvé"));
            return;
        }
        const bool reduite = ReductionMembre(ligne_.codeAni);
        lignes_.push_back({ligne_.type, false, reduite});
        // The rest only serves the detailed log. Calcul() goes through all the lines gathered so
        // far again, so the total shown is a running one that includes this cage.
        if (!ctx_.logDetail) return;
        Detail(race + QStringLiteral(" prix (") + Nombre(tarif_.types[static_cast<size_t>(slot)].prix) +
               QStringLiteral(") total=(") + Nombre(Calcul().totalTypes) + QStringLiteral(")") +
               (reduite ? QStringLiteral(" avec reduction membre") : QString()));
    }

    // The registration's fee against the one the site recorded, to the cent. Without a paying cage
    // there is nothing to compare.
    void FermeFrais() {
        if (lignes_.empty()) return;
        const Tarifs::Frais f = Calcul();
        lignes_.clear();
        // A registration with nothing but free cages comes to a total of 0 and is not compared.
        if (f.totalTypes <= Currency()) return;
        ControlePrix(nomEle_, ent_.prd, f.prixDu);
    }

    void ControlePrix(const QString& nom, Currency stocke, Currency calcule) {
        const QString ligne = QStringLiteral("Eleveur : ") + nom.trimmed() +
                              QStringLiteral(" Prix enregistré=(") + Nombre(stocke) +
                              QStringLiteral(") Prix calculé=(") + Nombre(calcule) + QStringLiteral(")");
        // Both sides are rounded to two decimals first: 12.504 against 12.50 passes as equal,
        // 12.51 against 12.50 is an anomaly. The result is only logged, and the recorded price is
        // left alone.
        if (stocke.rounded(2) != calcule.rounded(2))
            Anomalie(ligne);
        else
            Detail(ligne);
    }
};

} // namespace

// Without a database the answer is false before anything is logged, the same result as an Abort.
// The Import object lasts for this call alone, so settings and the remembered race do not pass
// from one run to the next.
bool ImportInscriptions(ContexteImport& ctx, const QString& cheminXml, const OptionsImport& options) {
    if (!ctx.db) return false;
    return Import(ctx, options).Run(cheminXml);
}

// Builds the text only; putting the question and opening the log are left to the caller.
QString QuestionFichierRefuse(const QString& cheminXml, const QString& refus) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Fichier d'inscriptions refusé, aucune inscription n'a été importée :") + crlf +
           cheminXml + crlf + crlf + QStringLiteral("Raison : ") + refus + crlf + crlf +
           QStringLiteral("Voulez vous ouvrir le fichier de LOG ?");
}

bool ImportInscriptions(ContexteImport& ctx, const QString& cheminXml) {
    return ImportInscriptions(ctx, cheminXml, OptionsImport{});
}

} // namespace VolyraIO
