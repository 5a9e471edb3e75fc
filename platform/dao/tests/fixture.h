#pragma once
#include "platform/dao/dao.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

// A fresh database in a temporary folder, with a small table of breeders and one of cages.
class DaoTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    dao::Database db;

    QString path(const QString& name = QStringLiteral("show.db")) const { return dir.filePath(name); }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = dao::DBEngine::CreateDatabase(path());
    }

    static dao::Field text(const QString& name, int size, bool azl = false) {
        dao::Field f(name, dao::dbText, size);
        f.AllowZeroLength = azl;
        return f;
    }

    // Eleveur-like: CodeEle (Integer, primary), Nom (unique), Ville, Mbr; Cage-like with autonumber.
    void makeBreeders() {
        dao::TableDef t(QStringLiteral("Eleveur"));
        t.Fields = {dao::Field(QStringLiteral("CodeEle"), dao::dbInteger), text(QStringLiteral("Nom"), 30),
                    text(QStringLiteral("Ville"), 30, true),
                    dao::Field(QStringLiteral("Mbr"), dao::dbBoolean),
                    dao::Field(QStringLiteral("NSoc"), dao::dbLong)};
        t.Indexes = {dao::Index(QStringLiteral("CodeEle"), {QStringLiteral("CodeEle")}, true),
                     dao::Index(QStringLiteral("Nom"), {QStringLiteral("Nom")}, false, true)};
        db.CreateTable(t);
    }

    void addBreeder(int code, const QString& nom, const QString& ville = QString(), bool mbr = false) {
        db.Execute(QStringLiteral("INSERT INTO Eleveur (CodeEle, Nom, Ville, Mbr) VALUES (?, ?, ?, ?)"),
                   {code, nom, ville.isNull() ? QVariant() : QVariant(ville), mbr}, dao::dbFailOnError);
    }

    // A relation from `parent` to `child` on one field of the same name in both.
    void relate(const QString& name, const QString& parent, const QString& child, const QString& field,
                long attributes = 0) {
        dao::Relation r;
        r.Name = name;
        r.Table = parent;
        r.ForeignTable = child;
        r.Fields = {{field, field}};
        r.Attributes = attributes;
        db.CreateRelation(r);
    }

    // Jet's error number of what `fn` throws, 0 when it does not throw.
    template <typename Fn> static int errorOf(Fn fn) {
        try {
            fn();
        } catch (const dao::Error& e) {
            return e.Number();
        }
        return 0;
    }
};
