#include "l10n/StringTables.h"

#include "l10n/L10n.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

constexpr Lang kTranslated[] = {Lang::en, Lang::it, Lang::fr, Lang::de, Lang::pt};

struct Row {
    Lang language;
    QStringView key;
    QStringView text;
};

// The texts fixed by the product's design, word for word: the whole English column, the rows given in
// every language and the two extra texts.
const Row kFixedMain[] = {
    {Lang::en, u"Lápiz", u"Pencil"},
    {Lang::en, u"Línea", u"Line"},
    {Lang::en, u"Flecha", u"Arrow"},
    {Lang::en, u"Rectángulo", u"Rectangle"},
    {Lang::en, u"Elipse", u"Ellipse"},
    {Lang::en, u"Marcador", u"Highlighter"},
    {Lang::en, u"Texto", u"Text"},
    {Lang::en, u"Pixelar", u"Pixelate"},
    {Lang::en, u"Capturar", u"Capture"},
    {Lang::en, u"Ajustes…", u"Settings…"},
    {Lang::en, u"Acerca de Glimmerly…", u"About Glimmerly…"},
    {Lang::en, u"Web de Glimmerly", u"Glimmerly website"},
    {Lang::en, u"Buscar actualizaciones…", u"Check for Updates…"},
    {Lang::en, u"Salir de Glimmerly", u"Quit Glimmerly"},
    {Lang::en, u"Glimmerly necesita permiso de Grabación de pantalla", u"Glimmerly needs Screen Recording permission"},
    {Lang::en,
     u"Actívalo en Ajustes del Sistema → Privacidad y seguridad → Grabación de pantalla y audio del sistema, "
     u"y vuelve a abrir Glimmerly.",
     u"Turn it on in System Settings → Privacy & Security → Screen & System Audio Recording, then open "
     u"Glimmerly again."},
    {Lang::en, u"Abrir Ajustes", u"Open Settings"},
    {Lang::en, u"Cancelar", u"Cancel"},
    {Lang::en, u"Capturas de pantalla rápidas.\nTus capturas no salen de tu ordenador.",
     u"Quick screenshots.\nYour captures never leave your computer."},
    {Lang::en, u"Aviso legal", u"Legal notice"},
    {Lang::en, u"Pulsa el atajo…", u"Press the shortcut…"},
    {Lang::en, u"Atajo para capturar", u"Capture shortcut"},
    {Lang::en, u"Ajustes de Glimmerly", u"Glimmerly Settings"},
    {Lang::en, u"Ese atajo lo usa otra app. Prueba otro.", u"Another app uses that shortcut. Try another one."},
    {Lang::en, u"Haz clic y pulsa la combinación. Por defecto ⇧⌘X.", u"Click and press the keys. Default is ⇧⌘X."},
    {Lang::en, u"Abrir Glimmerly al iniciar sesión", u"Open Glimmerly at login"},
    {Lang::en, u"Guardado: %@", u"Saved: %@"},
    {Lang::en, u"Colores", u"Colours"},
    {Lang::en, u"Cuentagotas", u"Eyedropper"},
    {Lang::en, u"Color · I: cuentagotas · rueda: grosor", u"Colour · I: eyedropper · wheel: thickness"},
    {Lang::en, u"Color", u"Colour"},
    {Lang::en, u"Deshacer", u"Undo"},
    {Lang::en, u"Guardar", u"Save"},
    {Lang::en, u"Imprimir", u"Print"},
    {Lang::en, u"Cerrar", u"Close"},
    {Lang::en, u"Copiar", u"Copy"},
    {Lang::en, u"Copiar  ⌘C · Intro", u"Copy  ⌘C · Return"},
    {Lang::en, u"Copiado ✓", u"Copied ✓"},
    {Lang::en, u"Arrastra para seleccionar · Intro copia · Esc sale", u"Drag to select · Return copies · Esc exits"},
    {Lang::en, u"Escribe…", u"Type…"},
    {Lang::en, u"Captura", u"Capture"},
    {Lang::en, u"Espacio", u"Space"},
    {Lang::en, u"No se pudo comprobar la actualización", u"Couldn't check for updates"},
    {Lang::en, u"La respuesta de la web no venía firmada por Norvik, así que no se ha instalado nada.",
     u"The website's answer wasn't signed by Norvik, so nothing was installed."},
    {Lang::en, u"Tienes la última versión", u"You're up to date"},
    {Lang::en, u"Glimmerly %@ es la más reciente.", u"Glimmerly %@ is the latest version."},
    {Lang::en, u"No se pudo comprobar", u"Couldn't check"},
    {Lang::en, u"No hay conexión con la web de Glimmerly. Prueba más tarde.",
     u"Can't reach the Glimmerly website. Try again later."},
    {Lang::en, u"Hay una versión nueva de Glimmerly (%@)", u"A new version of Glimmerly is available (%@)"},
    {Lang::en, u"Tienes la %@. Se instala sola en unos segundos y se vuelve a abrir.",
     u"You have %@. It installs itself in a few seconds and opens again."},
    {Lang::en, u"Actualizar", u"Update"},
    {Lang::en, u"Ahora no", u"Not now"},
    {Lang::en, u"Descargando Glimmerly %@…", u"Downloading Glimmerly %@…"},
    {Lang::en, u"No se pudo actualizar", u"Couldn't update"},
    {Lang::en, u"%@\n\nPuedes descargarla a mano desde la web.",
     u"%@\n\nYou can download it yourself from the website."},
    {Lang::en, u"Abrir la web", u"Open website"},
    {Lang::en, u"Glimmerly no está en una carpeta donde se pueda escribir.",
     u"Glimmerly isn't in a folder it can write to."},
    {Lang::en, u"La descarga no coincide con la versión firmada.", u"The download doesn't match the signed version."},
    {Lang::en, u"No se pudo descargar o instalar (%@).", u"Couldn't download or install (%@)."},
    {Lang::it, u"Pixelar", u"Pixel"},
    {Lang::fr, u"Pixelar", u"Pixelliser"},
    {Lang::de, u"Pixelar", u"Verpixeln"},
    {Lang::pt, u"Pixelar", u"Pixelizar"},
    {Lang::it, u"Ajustes…", u"Impostazioni…"},
    {Lang::fr, u"Ajustes…", u"Réglages…"},
    {Lang::de, u"Ajustes…", u"Einstellungen …"},
    {Lang::pt, u"Ajustes…", u"Ajustes…"},
    {Lang::it, u"Haz clic y pulsa la combinación. Por defecto ⇧⌘X.",
     u"Clicca e premi la combinazione. Predefinita: ⇧⌘X."},
    {Lang::fr, u"Haz clic y pulsa la combinación. Por defecto ⇧⌘X.",
     u"Clique puis appuie sur la combinaison. Par défaut : ⇧⌘X."},
    {Lang::de, u"Haz clic y pulsa la combinación. Por defecto ⇧⌘X.", u"Klicken und Tasten drücken. Standard: ⇧⌘X."},
    {Lang::pt, u"Haz clic y pulsa la combinación. Por defecto ⇧⌘X.", u"Clique e pressione a combinação. Padrão: ⇧⌘X."},
    {Lang::it, u"Guardado: %@", u"Salvata: %@"},
    {Lang::fr, u"Guardado: %@", u"Enregistré : %@"},
    {Lang::de, u"Guardado: %@", u"Gespeichert: %@"},
    {Lang::pt, u"Guardado: %@", u"Salvo: %@"},
    {Lang::it, u"Copiar  ⌘C · Intro", u"Copia  ⌘C · Invio"},
    {Lang::fr, u"Copiar  ⌘C · Intro", u"Copier  ⌘C · Entrée"},
    {Lang::de, u"Copiar  ⌘C · Intro", u"Kopieren  ⌘C · Eingabe"},
    {Lang::pt, u"Copiar  ⌘C · Intro", u"Copiar  ⌘C · Return"},
    {Lang::it, u"Arrastra para seleccionar · Intro copia · Esc sale",
     u"Trascina per selezionare · Invio copia · Esc esce"},
    {Lang::fr, u"Arrastra para seleccionar · Intro copia · Esc sale",
     u"Fais glisser pour sélectionner · Entrée copie · Échap quitte"},
    {Lang::de, u"Arrastra para seleccionar · Intro copia · Esc sale",
     u"Ziehen zum Auswählen · Eingabe kopiert · Esc beendet"},
    {Lang::pt, u"Arrastra para seleccionar · Intro copia · Esc sale",
     u"Arraste para selecionar · Return copia · Esc sai"},
    {Lang::it, u"Espacio", u"Spazio"},
    {Lang::fr, u"Espacio", u"Espace"},
    {Lang::de, u"Espacio", u"Leertaste"},
    {Lang::pt, u"Espacio", u"Espaço"},
};
const Row kFixedExtra[] = {
    {Lang::en, u"Truco: deja el ratón quieto medio segundo y se hace figura perfecta",
     u"Tip: keep the mouse still for half a second for a perfect shape"},
    {Lang::it, u"Truco: deja el ratón quieto medio segundo y se hace figura perfecta",
     u"Trucco: tieni fermo il mouse mezzo secondo e diventa una forma perfetta"},
    {Lang::fr, u"Truco: deja el ratón quieto medio segundo y se hace figura perfecta",
     u"Astuce : garde la souris immobile une demi-seconde pour une forme parfaite"},
    {Lang::de, u"Truco: deja el ratón quieto medio segundo y se hace figura perfecta",
     u"Tipp: Halte die Maus eine halbe Sekunde still – für eine perfekte Form"},
    {Lang::pt, u"Truco: deja el ratón quieto medio segundo y se hace figura perfecta",
     u"Dica: deixe o mouse parado meio segundo e vira uma forma perfeita"},
    {Lang::en, u"☕ Invítame a un café", u"☕ Buy me a coffee"},
    {Lang::it, u"☕ Invítame a un café", u"☕ Offrimi un caffè"},
    {Lang::fr, u"☕ Invítame a un café", u"☕ Offre-moi un café"},
    {Lang::de, u"☕ Invítame a un café", u"☕ Spendier mir einen Kaffee"},
    {Lang::pt, u"☕ Invítame a un café", u"☕ Me pague um café"},
};

TEST(StringTablesTest, EveryTableHoldsEveryKeyWithAText) {
    for (const auto& [tables, rows] :
         {std::pair{&L10n::table(), L10n::mainRows()}, std::pair{&L10n::extra(), L10n::extraRows()}}) {
        ASSERT_EQ(tables->size(), std::size(kTranslated));
        EXPECT_EQ(tables->count(Lang::es), 0u);
        for (Lang language : kTranslated) {
            const L10n::Texts& texts = tables->at(language);
            EXPECT_EQ(texts.size(), qsizetype(rows.size())) << L10n::code(language).toStdString();
            for (const TextRow& row : rows)
                EXPECT_FALSE(texts.value(row[0].toString()).isEmpty())
                    << row[0].toString().toStdString() << " in " << L10n::code(language).toStdString();
        }
    }
}

TEST(StringTablesTest, KeysAreUniqueAndTextsCarryNoStrayWhitespace) {
    QSet<QString> keys;
    for (const auto& rows : {L10n::mainRows(), L10n::extraRows()})
        for (const TextRow& row : rows) {
            EXPECT_FALSE(keys.contains(row[0].toString())) << row[0].toString().toStdString();
            keys.insert(row[0].toString());
            for (QStringView text : row) {
                EXPECT_FALSE(text.isEmpty()) << row[0].toString().toStdString();
                EXPECT_EQ(text.trimmed(), text) << text.toString().toStdString();
            }
        }
    EXPECT_GE(L10n::mainRows().size(), 59u);
    EXPECT_GE(L10n::extraRows().size(), 2u);
}

TEST(StringTablesTest, TranslationsKeepPlaceholdersAndLineBreaks) {
    for (const auto& rows : {L10n::mainRows(), L10n::extraRows()})
        for (const TextRow& row : rows)
            for (QStringView text : row) {
                EXPECT_EQ(text.count(u"%@"), row[0].count(u"%@")) << text.toString().toStdString();
                EXPECT_EQ(text.count(u'\n'), row[0].count(u'\n')) << text.toString().toStdString();
            }
}

TEST(StringTablesTest, FixedRowsReadWordForWord) {
    EXPECT_EQ(std::size(kFixedMain), 59u + 7u * 4u);
    for (const Row& row : kFixedMain)
        EXPECT_EQ(L10n::table().at(row.language).value(row.key.toString()), row.text)
            << row.key.toString().toStdString() << " in " << L10n::code(row.language).toStdString();
    EXPECT_EQ(std::size(kFixedExtra), 2u * 5u);
    for (const Row& row : kFixedExtra)
        EXPECT_EQ(L10n::extra().at(row.language).value(row.key.toString()), row.text)
            << row.key.toString().toStdString() << " in " << L10n::code(row.language).toStdString();
}

TEST(StringTablesTest, GermanTitlesSpaceTheEllipsisAndFrenchSpacesTheColon) {
    for (const TextRow& row : L10n::mainRows()) {
        const QStringView german = row[static_cast<std::size_t>(Lang::de)];
        EXPECT_TRUE(!german.endsWith(u'…') || german.endsWith(u" …")) << german.toString().toStdString();
        const QStringView french = row[static_cast<std::size_t>(Lang::fr)];
        for (qsizetype i = french.indexOf(u':'); i >= 0; i = french.indexOf(u':', i + 1))
            EXPECT_TRUE(i > 0 && french[i - 1] == u' ') << french.toString().toStdString();
    }
}

}  // namespace
