#pragma once
#include "schema/create.h"
#include "schema/showdb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

// Field values of one row, by name.
using Row = std::vector<std::pair<QString, QVariant>>;

// A temporary folder that HOME and the XDG folders point into, for the length of a test.
class IsolatedTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString path(const QString& name = QStringLiteral("show.mdb")) const { return dir.filePath(name); }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
            qputenv(var, dir.path().toUtf8());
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

    // Adds a row through a table-type recordset; returns the value of `readBack` right after AddNew.
    static QVariant addRow(dao::Database& db, const QString& table, const Row& values,
                           const QString& readBack = QString()) {
        dao::Recordset rs = db.OpenRecordset(table, dao::dbOpenTable);
        rs.AddNew();
        QVariant back = readBack.isEmpty() ? QVariant() : rs.Value(readBack);
        for (const auto& [field, value] : values) rs.SetValue(field, value);
        rs.Update();
        return back;
    }
};

// A fresh show database made from the catalogue.
class ShowDatabaseTest : public IsolatedTest {
protected:
    dao::Database db;

    void SetUp() override {
        IsolatedTest::SetUp();
        db = schema::CreateDatabase(path(), schema::ShowDatabase());
    }
};
