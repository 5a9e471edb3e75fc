#pragma once
// The longest values the show's fields take (their sizes in the schema catalogue), in wide
// letters, and a printout read back from a PDF file with what overlaps or leaves the page: the
// printouts' tests print with them and check that every cell stays within its column.
#include "platform/dao/dao.h"
#include "platform/print/printer.h"
#include "platform/print/tests/pdfwords.h"
#include "platform/ui/scripted_dialogs.h"

#include <QFile>
#include <QStringList>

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

// A printout as it lands on paper: its words, the pairs that cross and the words off the page.
struct Lecture {
    bool imprime = false; // the PDF was written
    std::vector<pdfwords::Word> mots;
    QStringList chevauchements, horsPage;
    // Both lists, for a failure message.
    QString Defauts() const { return (chevauchements + horsPage).join(QStringLiteral(" | ")); }
};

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
