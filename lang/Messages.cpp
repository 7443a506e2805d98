#include "lang/Messages.h"

#include "lang/IniLang2.h"
#include "platform/AppSettings.h"

namespace lang {

QList<MessageDefault> messageTable() {
    const QString newTranslation =
        QStringLiteral("Si deseas proponer/realizar una nueva traducción para el programa "
                       "puedes\r\nhacerlo de una forma sencilla siguiendo los siguientes pasos: "
                       "(1) Abre el fichero <es.lng> que hay en el directorio de la aplicación "
                       "con     un Editor de texto normal (Notepad, por ejemplo).(2) Traduce las "
                       "cadena manteniendo la misma estructura que tienen.(3) Envíamelo a la "
                       "dirección <") +
        platform::AppSettings::value(platform::AppSettings::Key::MakerEmail) +
        QStringLiteral("> indicando tus datos.\r\nPara las siguientes versiones estará añadido "
                       "junto con tus datos.");
    return {
        {QStringLiteral("_STR_MAIN_TITLE"), QStringLiteral("Vortelan  v. ")},
        {QStringLiteral("_STR_MI_ERORUPDATE"),
         QStringLiteral("No hay ninguna actualización disponible para la aplicación.")},
        {QStringLiteral("_STR_MI_QUESTIONUPD"),
         QStringLiteral("Existe una versión nueva en la web:\r\nVersión: %s\r\nFecha:  "
                        "%s\r\n¿Desea descargarla?\r\n\r\nAVISO: ")},
        {QStringLiteral("_STR_MI_QUESTIONDES"),
         QStringLiteral("Existe una versión nueva en la web:\r\nVersión: %s\r\nFecha:  "
                        "%s\r\n\r\n¿Desea descargarla?")},
        {QStringLiteral("_STR_MI_NEWVERSION"), QStringLiteral("Existe versión nueva...")},
        {QStringLiteral("_STR_GENERANDO"), QStringLiteral("Generando...")},
        {QStringLiteral("_STR_CALCULANDO"), QStringLiteral("Calculando...")},
        {QStringLiteral("_STR_MI_TITLEGM"), QStringLiteral("&Google Maps")},
        {QStringLiteral("_STR_CAPTION_EXPORT"), QStringLiteral("Exportar track...")},
        {QStringLiteral("_STR_MI_EXPORTTRACK"), QStringLiteral("Exportar track...")},
        {QStringLiteral("_STR_TITLE_SAVEMAP"), QStringLiteral("Guardar imagen del mapa...")},
        {QStringLiteral("_STR_MI_CONVERTOK"),
         QStringLiteral("El fichero se ha convertido correctamente.")},
        {QStringLiteral("_STR_MI_ERRCONVERT"),
         QStringLiteral("Parece que ha ocurrido un problema al realizar la "
                        "conversión.\r\nError: ")},
        {QStringLiteral("_STR_MI_FILENOTEXIST"), QStringLiteral("El fichero de ruta no existe.")},
        {QStringLiteral("_STR_MI_NOTOUTFORMAT"),
         QStringLiteral("No se ha seleccionado un formato de salida.")},
        {QStringLiteral("_STR_MI_OUTELEMINCORRECT"),
         QStringLiteral("Error; El elemento seleccionado en la salida no es correcto.")},
        {QStringLiteral("_STR_MI_SAMEFORMAT"),
         QStringLiteral("Error; El formato de entrada y de salida parecen ser el mismo.")},
        {QStringLiteral("_STR_FILTER_ALLFILES"), QStringLiteral("Todos los ficheros (*.*)|*.*")},
        {QStringLiteral("_STR_MI_ERRDATACONV"),
         QStringLiteral("Error al acceder a los datos de Conversión; ")},
        {QStringLiteral("_STR_MI_INCORRECTTRACK"), QStringLiteral("Fichero de track incorrecto.")},
        {QStringLiteral("_STR_MI_NFILE_ERROR"),
         QStringLiteral("Se ha encontrado un caracter extraño en el nombre del fichero (%s). "
                        "Modifique el nombre y vuelva a cargar la ruta.\r\n\r\nFichero: %s")},
        {QStringLiteral("_STR_MI_SALIR"), QStringLiteral("¿Realmente desea cerrar la aplicación?")},
        {QStringLiteral("_STR_MI_METERS"), QStringLiteral("metros")},
        {QStringLiteral("_STR_MI_NEWTRANS"), newTranslation},
    };
}

QString defaultMessage(const QString &key) {
    for (const MessageDefault &m : messageTable())
        if (m.key == key)
            return m.text;
    return QString();
}

QString message(const QString &key) {
    QString result;
    TraducirTexto(defaultMessage(key), key, result);
    return result;
}

QString fillPlaceholders(QString text, const QStringList &values) {
    qsizetype from = 0;
    for (const QString &value : values) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

} // namespace lang
