// Files far larger than any registration file, read in a process of their own whose peak memory
// is then read: the import keeps one registration at a time, whatever the file.
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr qint64 Mo = 1024 * 1024;
// Far above what the program needs (some 30 MB), far below what a file kept whole would take.
constexpr long PlafondKo = 160 * 1024;
// Under the address sanitizer its shadow and quarantine fill the process: a memory bound says
// nothing of the reader there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool MemoireMesurable = false;
#else
constexpr bool MemoireMesurable = true;
#endif

const QByteArray Tete = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Inscriptions>\n";

QByteArray Inscription(const QByteArray& nom) {
    return "<InsEnt PrD=\"13\"><Eleveur Nom=\"" + nom +
           "\"/><InsDets><InsDet CodeAni=\"201001\" Type=\"S\"/><InsDet CodeAni=\"201001\" "
           "Type=\"S\"/></InsDets></InsEnt>\n";
}

// Writes the head, then `motif` again and again up to `taille`, then the tail.
QString Genere(const QString& chemin, const QByteArray& tete, const QByteArray& motif, qint64 taille,
               const QByteArray& queue) {
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(tete);
    const QByteArray bloc = motif.repeated(static_cast<qsizetype>(Mo / motif.size()));
    while (f.size() < taille) EXPECT_EQ(f.write(bloc), bloc.size());
    f.write(queue);
    return chemin;
}

QMap<QString, QString> Importe(const QString& chemin) {
    QProcess p;
    p.start(QStringLiteral(VOLYRA_IO_IMPORT_ENFANT), {chemin});
    EXPECT_TRUE(p.waitForFinished(600000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QMap<QString, QString> sortie;
    for (const QString& ligne : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const qsizetype egal = ligne.indexOf(QLatin1Char('='));
        if (egal > 0) sortie.insert(ligne.left(egal), ligne.mid(egal + 1));
    }
    return sortie;
}

TEST(ImportMemoire, AHundredMegabytesOfElementsAreReadInBoundedMemory) {
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin =
        Genere(dossier.filePath(QStringLiteral("Inscription.XML")), Tete + Inscription("Premier"),
               "<Annonce Texte=\"Exposition avicole de Fécamp\" Rang=\"12\"/>\n", 100 * Mo,
               Inscription("Dernier") + "</Inscriptions>\n");
    const QMap<QString, QString> r = Importe(chemin);
    EXPECT_EQ(r.value(QStringLiteral("refus")), QString());
    EXPECT_EQ(r.value(QStringLiteral("fin")), QStringLiteral("1"));
    EXPECT_EQ(r.value(QStringLiteral("inscriptions")), QStringLiteral("2"));
    EXPECT_GT(r.value(QStringLiteral("maxrss_ko")).toLong(), 0);
    if (MemoireMesurable) {
        EXPECT_LT(r.value(QStringLiteral("maxrss_ko")).toLong(), PlafondKo);
    }
}

// One registration that never ends, and a text that never ends: refused, nothing imported, and
// the memory stays as low.
TEST(ImportMemoire, AnEndlessRegistrationOrTextIsRefusedInBoundedMemory) {
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const struct {
        QByteArray tete, motif, raison;
    } cas[] = {
        {Tete + Inscription("Premier") + "<InsEnt><Eleveur Nom=\"Sans Fin\"/><InsDets>",
         "<InsDet CodeAni=\"201001\" Type=\"S\"/>\n", "inscription trop grande"},
        {Tete + Inscription("Premier") + "<Annonce>", "Une annonce qui ne finit pas.\n", "trop long"},
    };
    for (const auto& c : cas) {
        const QString chemin = Genere(dossier.filePath(QStringLiteral("Inscription.XML")), c.tete, c.motif,
                                      100 * Mo, "</Inscriptions>\n");
        const QMap<QString, QString> r = Importe(chemin);
        EXPECT_TRUE(r.value(QStringLiteral("refus")).contains(QString::fromUtf8(c.raison)))
            << r.value(QStringLiteral("refus")).toStdString();
        EXPECT_EQ(r.value(QStringLiteral("inscriptions")), QStringLiteral("0"));
        if (MemoireMesurable) {
            EXPECT_LT(r.value(QStringLiteral("maxrss_ko")).toLong(), PlafondKo);
        }
    }
}

} // namespace
