#pragma once
// The tests of the core services run on the shared fixture: a main program without its window.
#include "core/app/etat.h"
#include "core/app/ouverture.h"
#include "core/common/apiini.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "core/testkit/fixture.h"
#include "platform/profile/profile.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

using testkit::FausseFenetre;
using AppTest = testkit::VolyraTest;

// The progress windows shown, as the user sees them (a closed one no longer counts).
inline int ProgressionsVisibles() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("Voly_Ann") && w->isVisible()) ++n;
    return n;
}
