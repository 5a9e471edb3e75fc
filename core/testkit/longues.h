#pragma once
// The longest values the show's fields take (their sizes in the schema catalogue), in wide
// letters, and a printout read back from a PDF file (or from the recording printer) with what
// overlaps, leaves the page, touches its neighbour or is printed too small to read: the
// printouts' tests print with them and check that every cell stays within its column, a blank
// clear of the next one and legible.
#include "core/app/impression.h"
#include "platform/dao/dao.h"
#include "platform/print/printer.h"
#include "platform/print/recording.h"
#include "platform/print/tests/pdfwords.h"
#include "platform/ui/scripted_dialogs.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace testkit::longues {

inline const QString Bague = QStringLiteral("FR-2026-AB-123456789");                     // 20
inline const QString Race = QStringLiteral("Grande Combattante Malaise Wyandotte Max");  // 40
inline const QString Race2 = QStringLiteral("Maillée Dorée Herminée Noire Wimbledon W"); // 40
inline const QString TypeCage = QStringLiteral("Grande Voliere WM MW");                  // 20
inline const QString Nom = QStringLiteral("DE WAMBRECHIES-MONTMORENCY MAX");             // 30
inline const QString Adresse1 = QStringLiteral("128 BOULEVARD DU MARECHAL WOLF");        // 30
inline const QString Adresse2 = QStringLiteral("RESIDENCE MONTMARTRE BAT. W-12");        // 30
inline const QString Ville = QStringLiteral("SAINT-MAXIMIN-LA-SAINTE-BAUMEW");           // 30
inline const QString Pays = QStringLiteral("ROYAUME-UNI DE GRANDE-BRETAGNE");            // 30
inline const QString CodePostal = QStringLiteral("99999");
inline const QString Telephone = QStringLiteral("0999999999");
inline constexpr int NCage = 99999;

// Every breeder, judge, race and cage type of the show at its longest, the names kept apart by
// their codes at their ends (each is a unique key).
inline void Allonge(dao::Database& db) {
    const auto sql = [&](const char* s, const QVariantList& v) {
        db.Execute(QString::fromUtf8(s), v, dao::dbFailOnError);
    };
    sql("UPDATE Eleveur SET Nom = substr(?, 1, 30 - length(CodeEle)) || CodeEle, Pol = 'Mme', Adr1 = ?, "
        "Adr2 = ?, CdP = ?, Ville = ?, Pays = ?, Tel = ?",
        {Nom, Adresse1, Adresse2, CodePostal, Ville, Pays, Telephone});
    sql("UPDATE Juge SET Nom = substr(?, 1, 30 - length(CodeJuge)) || CodeJuge", {Nom});
    sql("UPDATE Animaux SET Nom = substr(?, 1, 40 - length(CodeAni)) || CodeAni, Nom2 = ?", {Race, Race2});
    sql("UPDATE TypeCage SET Nom = ?", {TypeCage});
}

using ModVOLYRA::TailleLisible;

// A printout as it lands on paper: its words, the pairs that cross, the words off the page, the
// pairs of words closer than a blank (two cells that touch) and the words printed too small to
// read.
struct Lecture {
    bool imprime = false; // the PDF was written
    std::vector<pdfwords::Word> mots;
    QStringList chevauchements, horsPage, serres, illisibles;
    // Every list, for a failure message.
    QString Defauts() const {
        return (chevauchements + horsPage + serres + illisibles).join(QStringLiteral(" | "));
    }
};

// The same checks on a job recorded (print::RecordingBackend), from the places the printer
// measures: each pair of texts side by side on one line closer than a blank of the smaller one,
// each pair that crosses, and each text smaller than the legible size.
inline QStringList DefautsEnregistres(const print::RecordedJob& job) {
    QStringList d;
    std::vector<const print::RecordedOp*> textes;
    for (const print::RecordedOp& op : job.ops)
        if (op.kind == print::RecordedOp::Text && !op.text.trimmed().isEmpty()) textes.push_back(&op);
    for (const print::RecordedOp* t : textes)
        if (t->font.size < TailleLisible - 0.01)
            d << QStringLiteral("%1 illisible (%2 pt, page %3)").arg(t->text).arg(t->font.size).arg(t->page);
    for (const print::RecordedOp* a : textes)
        for (const print::RecordedOp* b : textes) {
            if (a == b || a->page != b->page) continue;
            const QRectF pa = a->Place(), pb = b->Place();
            const double h = std::min(pa.height(), pb.height());
            const double commun = std::min(pa.bottom(), pb.bottom()) - std::max(pa.top(), pb.top());
            if (commun <= h / 2) continue;
            // The ink: a text's blanks at its ends print nothing.
            const auto encre = [](const print::RecordedOp* t, const QRectF& place) {
                const int avant = static_cast<int>(t->text.size() -
                                                   QString(t->text).remove(QRegularExpression("^ +")).size());
                const int apres = static_cast<int>(t->text.size() -
                                                   QString(t->text).remove(QRegularExpression(" +$")).size());
                const double blanc = print::MeasureLine(t->font, QStringLiteral(" "));
                return std::pair{place.left() + avant * blanc, place.right() - apres * blanc};
            };
            const auto [ga, da] = encre(a, pa);
            const auto [gb, db] = encre(b, pb);
            if (gb < ga || (gb == ga && a > b)) continue; // each pair once, a on the left
            print::PrintFont petite = a->font.size < b->font.size ? a->font : b->font;
            const double blanc = print::MeasureLine(petite, QStringLiteral(" "));
            if (gb < da - 0.5)
                d << QStringLiteral("%1 / %2 se chevauchent (page %3)").arg(a->text, b->text).arg(a->page);
            else if (gb - da < blanc - 0.5)
                d << QStringLiteral("%1 / %2 se touchent (page %3)").arg(a->text, b->text).arg(a->page);
        }
    return d;
}

// Whether `valeur` (a number, a ring) is a word of the printout, or a word of a value told as
// left out by its last job (ModVOLYRA::ValeursNonImprimees): with no room to print it legibly, it is left out
// and told, never printed unreadably.
inline bool ImprimeOuDit(const std::vector<pdfwords::Word>& mots, const QString& valeur) {
    if (pdfwords::Find(mots, valeur)) return true;
    for (const QString& v : ModVOLYRA::ValeursNonImprimees())
        if (v.split(QRegularExpression(QStringLiteral("\\s+"))).contains(valeur)) return true;
    return false;
}

// Runs `imprime` with the program's printer on the PDF file `path`, the device before it put back.
inline Lecture ImprimeEnPdf(const QString& path, const std::function<void()>& imprime) {
    QFile::remove(path);
    std::unique_ptr<print::Backend> avant = print::printer().ExchangeBackend(print::PdfFile(path));
    try {
        imprime();
    } catch (...) {
        print::printer().ExchangeBackend(std::move(avant));
        throw;
    }
    print::printer().ExchangeBackend(std::move(avant));
    Lecture l;
    l.imprime = QFile::exists(path);
    if (!l.imprime || !pdfwords::PdfToolsAvailable()) return l;
    l.mots = pdfwords::Words(path);
    l.chevauchements = pdfwords::Overlapping(l.mots);
    l.horsPage = pdfwords::OffThePage(l.mots, pdfwords::PageSize(path));
    l.serres = pdfwords::TooClose(l.mots);
    l.illisibles = pdfwords::Smaller(l.mots, TailleLisible);
    return l;
}

// The same as a user prints it: `imprime` clicks the print command, whose printer dialog is
// answered with the PDF file `path` (in landscape when asked).
inline Lecture ImprimeParLeDialogue(ui::ScriptedDialogs& dialogs, const QString& path,
                                    const std::function<void()>& imprime, bool paysage = false) {
    ui::PrinterChoice choix;
    choix.landscape = paysage;
    choix.outputFile = path;
    return ImprimeEnPdf(path, [&] {
        dialogs.AnswerPrinter(choix);
        imprime();
    });
}

} // namespace testkit::longues
