/*
 * Holds the built-in table of message keys with their Spanish defaults and resolves a key to its
 * text. messageTable converts the raw entries to QStrings and splices the configured maker address
 * into one message. defaultMessage searches that table, and message hands the default to
 * TraducirTexto, which prefers the loaded language file's text. fillPlaceholders then puts values
 * into the "%s" markers from left to right.
 */
#include "lang/Messages.h"

#include "lang/IniLang2.h"
#include "platform/AppSettings.h"

namespace lang {
namespace {

// One raw entry of the table below: the key is decoded as Latin-1 and the text as UTF-8.
struct MessageSource {
    const char *key;
    const char *text;
};

// The message table. The translator's template reads this file as it lies beside the program,
// one entry a line: {"key", "text"}, a text that goes on starting the next line with its next
// piece; "\r\n" is a line break. Keep that layout when adding a message.
// clang-format off
const MessageSource kMessages[] = {
    {"_STR_MAIN_TITLE", "Vortelan  v. "},
    {"_STR_MI_ERORUPDATE", "No hay ninguna actualización disponible para la aplicación."},
    {"_STR_MI_QUESTIONUPD", "Existe una versión nueva en la web:\r\nVersión: %s\r\nFecha:  %s\r\n"
        "¿Desea descargarla?\r\n\r\nAVISO: "},
    {"_STR_MI_QUESTIONDES", "Existe una versión nueva en la web:\r\nVersión: %s\r\nFecha:  %s\r\n"
        "\r\n¿Desea descargarla?"},
    {"_STR_MI_NEWVERSION", "Existe versión nueva..."},
    {"_STR_MI_NOREPLACE", "Existe una versión nueva en la web:\r\nVersión: %s\r\nFecha:  %s\r\n"
        "\r\nEl programa no puede reemplazarse a sí mismo: no se puede escribir en su carpeta"
        "\r\n%s\r\nInstale la nueva versión del mismo modo en que instaló esta."},
    {"_STR_MI_NOSIGNED", "Existe una versión nueva en la web:\r\nVersión: %s\r\nFecha:  %s\r\n"
        "\r\nEsta copia del programa no lleva firma: no puede comprobar ni instalar nuevas "
        "versiones por sí misma.\r\nInstale la nueva versión del mismo modo en que instaló esta."},
    {"_STR_MI_ERRDOWNLOAD", "No se ha podido descargar la nueva versión %s del programa.\r\n"
        "Inténtelo de nuevo más tarde."},
    {"_STR_MI_REFUSEDUPD", "Se ha descargado la nueva versión %s, pero no se instala: el fichero "
        "no lleva la firma de este programa o no es la versión anunciada."},
    {"_STR_GENERANDO", "Generando..."},
    {"_STR_CALCULANDO", "Calculando..."},
    {"_STR_MI_TITLEGM", "&Google Maps"},
    {"_STR_CAPTION_EXPORT", "Exportar track..."},
    {"_STR_MI_EXPORTTRACK", "Exportar track..."},
    {"_STR_TITLE_SAVEMAP", "Guardar imagen del mapa..."},
    {"_STR_TITLE_OPENTRACK", "Seleccione el fichero de ruta"},
    {"_STR_TITLE_SAVEDEST", "Nombre para el fichero destino"},
    {"_STR_TITLE_SAVEIBP", "Grabar fichero de IBPIndex"},
    {"_STR_MI_CONVERTOK", "El fichero se ha convertido correctamente."},
    {"_STR_MI_ERRCONVERT", "Parece que ha ocurrido un problema al realizar la conversión.\r\nError: "},
    {"_STR_MI_FILENOTEXIST", "El fichero de ruta no existe."},
    {"_STR_MI_NOTOUTFORMAT", "No se ha seleccionado un formato de salida."},
    {"_STR_MI_OUTELEMINCORRECT", "Error; El elemento seleccionado en la salida no es correcto."},
    {"_STR_MI_SAMEFORMAT", "Error; El formato de entrada y de salida parecen ser el mismo."},
    {"_STR_FILTER_ALLFILES", "Todos los ficheros (*.*)|*.*"},
    {"_STR_MI_ERRDATACONV", "Error al acceder a los datos de Conversión; "},
    {"_STR_MI_INCORRECTTRACK", "Fichero de track incorrecto."},
    {"_STR_MI_NFILE_ERROR", "Se ha encontrado un caracter extraño en el nombre del fichero (%s). "
        "Modifique el nombre y vuelva a cargar la ruta.\r\n\r\nFichero: %s"},
    {"_STR_MI_SALIR", "¿Realmente desea cerrar la aplicación?"},
    {"_STR_MI_METERS", "metros"},
    // The maker's contact address goes between "<" and ">".
    {"_STR_MI_NEWTRANS", "Si deseas proponer/realizar una nueva traducción para el programa puedes\r\n"
        "hacerlo de una forma sencilla siguiendo los siguientes pasos: (1) Abre el fichero <es.lng> "
        "que hay en el directorio de la aplicación con     un Editor de texto normal (Notepad, por "
        "ejemplo).(2) Traduce las cadena manteniendo la misma estructura que tienen.(3) Envíamelo "
        "a la dirección <> indicando tus datos.\r\nPara las siguientes versiones estará añadido "
        "junto con tus datos."},
    {"_STR_MI_SAMEFILE", "Error; El fichero de salida es el mismo que el de entrada: un fichero no "
        "se convierte sobre sí mismo."},
    {"_STR_MI_BADLATITUDE", "El punto %s tiene una latitud fuera de rango: %s. La latitud debe estar "
        "entre -90 y 90."},
    {"_STR_MI_BADLONGITUDE", "El punto %s tiene una longitud fuera de rango: %s. La longitud debe "
        "estar entre -180 y 180."},
    {"_STR_SIN_NAVEGADOR", "No se encuentra el programa auxiliar del navegador web. El mapa y el "
        "IBPIndex no estarán disponibles."},
    {"_STR_MAP_NORMAL", "Mapa"},
    {"_STR_MAP_PHYSICAL", "Relieve"},
    {"_STR_MAP_SATELLITE", "Satélite"},
    {"_STR_MAP_HYBRID", "Híbrido"},
    {"_STR_MAP_LAYERS", "Capas"},
};
// clang-format on

const char kNewTranslation[] = "_STR_MI_NEWTRANS";

} // namespace

// Rebuilt on every call, so the maker address is read from the settings each time and a changed
// address shows at once.
QList<MessageDefault> messageTable() {
    QList<MessageDefault> table;
    for (const MessageSource &m : kMessages) {
        MessageDefault entry{QString::fromLatin1(m.key), QString::fromUtf8(m.text)};
        // Only the new-translation message gets the address, which goes between the angle brackets
        // left empty in its default.
        if (entry.key == QLatin1String(kNewTranslation))
            entry.text.replace(
                QStringLiteral("<>"),
                u'<' + platform::AppSettings::value(platform::AppSettings::Key::MakerEmail) + u'>');
        table.append(entry);
    }
    return table;
}

// A linear search of a freshly built table, so each call pays for one full table build. The first
// entry with the key wins, and an unknown key gives an empty string.
QString defaultMessage(const QString &key) {
    for (const MessageDefault &m : messageTable())
        if (m.key == key)
            return m.text;
    return QString();
}

QString message(const QString &key) {
    QString result;
    // An empty default passes straight through, so a key known neither here nor in the language
    // file gives an empty message.
    TraducirTexto(defaultMessage(key), key, result);
    return result;
}

QString fillPlaceholders(QString text, const QStringList &values) {
    qsizetype from = 0;
    for (const QString &value : values) {
        // The search resumes after the inserted value, so a "%s" inside a value is never replaced:
        // "%s and %s" with "x%s", "y" gives "x%s and y". Surplus values are ignored and surplus
        // markers stay.
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

} // namespace lang
