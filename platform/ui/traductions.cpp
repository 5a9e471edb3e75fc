/*
 * Installs Qt's own translation for the chosen language in the running application and owns the
 * one installed, so that a later call swaps languages.
 */
#include "platform/ui/traductions.h"

#include "platform/ui/forme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace ui {

bool ChargeTraductionsQt(int langue) {
    static std::unique_ptr<QTranslator> chargee;
    // Done before the language is looked at: choosing English, or a load that fails, then leaves
    // Qt's English source texts showing.
    if (chargee) {
        QCoreApplication::removeTranslator(chargee.get());
        chargee.reset();
    }
    // Qt's texts are English in the source.
    if (langue == 1) return true;
    auto traduction = std::make_unique<QTranslator>();
    const QString nom = langue == 2 ? QStringLiteral("qtbase_es") : QStringLiteral("qtbase_fr");
    if (!traduction->load(nom, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    QCoreApplication::installTranslator(traduction.get());
    chargee = std::move(traduction);
    return true;
}

void PrepareProgramme() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) PoliceFenetres();
    ChargeTraductionsQt(0);
}

} // namespace ui
