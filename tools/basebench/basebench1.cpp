#include "tools/basebench/basebench1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cstdio>

namespace BaseBench1 {

namespace {

QString sqlName(const QString& table) {
    return QLatin1Char('"') + QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString connectOf(const QString& password) {
    return password.isEmpty() ? QString() : QStringLiteral("MS Access;pwd=") + password;
}

// Row count of every local table, by name.
std::vector<std::pair<QString, long>> comptes(dao::Database& db) {
    std::vector<std::pair<QString, long>> out;
    for (const TableListee& t : ListeTables(db)) out.emplace_back(t.Nom.toLower(), t.Lignes);
    return out;
}

} // namespace

Elements ExtraireElement(const QString& path) {
    Elements e;
    // The disk is the mounted volume that holds the file (no drive letters here), found from the
    // nearest folder of the path that exists.
    QFileInfo dossier(QFileInfo(path).absolutePath());
    while (!dossier.exists() && !dossier.isRoot() && !dossier.filePath().isEmpty())
        dossier = QFileInfo(dossier.absolutePath());
    const QStorageInfo volume(dossier.absoluteFilePath());
    e.Lecteur = volume.isValid() ? volume.rootPath() : QString();
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    e.Dossier = path.left(slash + 1);
    const QString file = path.mid(slash + 1);
    const qsizetype dot = file.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        e.Nom = file;
        e.Extension = QStringLiteral("0");
    } else {
        e.Nom = file.left(dot);
        e.Extension = file.mid(dot + 1);
    }
    return e;
}

int RechercheVersion(dao::Database& db) {
    QString digits;
    for (const QChar c : db.GetProperty(QStringLiteral("Version")).toString())
        if (c.isDigit()) digits += c;
    return digits.isEmpty() ? 0 : digits.left(9).toInt();
}

QString CheminCopie(const QString& path) {
    const Elements e = ExtraireElement(path);
    return e.Dossier + e.Nom + QStringLiteral(".BAK");
}

int64_t Compacter_BD(const QString& path, const QString& password) {
    const QString target = QFileInfo(path).absoluteFilePath();
    // No other station may have the file open from the first read to the rename.
    dao::ExclusiveUse seul(target, connectOf(password));
    std::vector<std::pair<QString, long>> avant;
    {
        dao::Database db = dao::DBEngine::OpenDatabase(target, false, true, connectOf(password));
        avant = comptes(db);
    }
    const QString temp = dao::TempFileBeside(target);
    // The side files that opening the copy made for it (never the database's own).
    const auto nettoie = [&temp] { dao::RemoveSideFiles(temp); };
    try {
        dao::DBEngine::CompactDatabase(target, temp, password, connectOf(password));
        {
            dao::Database copie = dao::DBEngine::OpenDatabase(temp, false, true, connectOf(password));
            if (comptes(copie) != avant)
                throw dao::Error(
                    3049, QStringLiteral("La copie compactée de « %1 » ne contient pas les mêmes "
                                         "tables et lignes que la base : la base n'a pas été remplacée.")
                              .arg(target));
        }
        const int64_t taille = QFileInfo(temp).size();
        // The copy, on the disk with its folder, takes the database's place in one step.
        dao::ReplaceWith(temp, target);
        nettoie();
        return taille;
    } catch (...) {
        QFile::remove(temp);
        nettoie();
        throw;
    }
}

std::vector<TableListee> ListeTables(dao::Database& db) {
    std::vector<TableListee> out;
    const auto defs = db.TableDefs();
    for (int i = 0; i < static_cast<int>(defs.size()); ++i) {
        if (defs[i].Attributes != 0) continue;
        const long n =
            db.Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + sqlName(defs[i].Name)).toLongLong();
        out.push_back({defs[i].Name, n, i});
    }
    return out;
}

QString OrdreEffacement(const QString& table) {
    return QStringLiteral("Delete From [") + table + QLatin1Char(']');
}

int EffaceTable(dao::Database& db, const QString& table) {
    return db.Execute(QStringLiteral("DELETE FROM ") + sqlName(table));
}

} // namespace BaseBench1
