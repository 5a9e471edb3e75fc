#pragma once
// A fresh show with the recording printer, and a model's layout as the label window prepares it.
#include "app/labels/modeles.h"
#include "core/testkit/fixture.h"

class ImpressionEtiquettes : public testkit::ShowOuverte {
protected:
    void SetUp() override {
        ShowOuverte::SetUp();
        enregistreur();
    }
    // The default layout of `type` created for the model, then read back.
    std::vector<Voly_Eti::Champ> layout(const QString& type, const QString& code) {
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("Etiq2"), dao::dbOpenTable);
        Voly_Eti::Init_Titres(rs, type, code);
        return Voly_Eti::LitLayout(db, code, type);
    }
};
