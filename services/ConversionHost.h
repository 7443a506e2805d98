#pragma once

#include <QString>

namespace services {

/// What the conversion needs from the main window: its log page, its message lookup and its
/// warning box. The main window implements it; tests record the calls.
class ConversionHost {
public:
    virtual ~ConversionHost() = default;

    /// One line on the log page, without a time prefix.
    virtual void log(const QString &line) = 0;

    /// The translated message for the key, or the Spanish default when there is none.
    virtual QString translate(const QString &key, const QString &spanishDefault) const {
        Q_UNUSED(key)
        return spanishDefault;
    }

    /// A modal warning box with one OK button.
    virtual void showWarning(const QString &text) = 0;
};

/// A message of the conversion and export commands: its lookup key and Spanish default.
struct Message {
    const char *key;
    const char *spanish; ///< UTF-8

    QString text(const ConversionHost &host) const {
        return host.translate(QString::fromLatin1(key), QString::fromUtf8(spanish));
    }
};

namespace messages {
inline constexpr Message FilterAllFiles{"_STR_FILTER_ALLFILES", "Todos los ficheros (*.*)|*.*"};
inline constexpr Message ErrDataConv{"_STR_MI_ERRDATACONV",
                                     "Error al acceder a los datos de Conversión; "};
inline constexpr Message FileNotExist{"_STR_MI_FILENOTEXIST", "El fichero de ruta no existe."};
inline constexpr Message NotOutFormat{"_STR_MI_NOTOUTFORMAT",
                                      "No se ha seleccionado un formato de salida."};
inline constexpr Message OutElemIncorrect{
    "_STR_MI_OUTELEMINCORRECT", "Error; El elemento seleccionado en la salida no es correcto."};
inline constexpr Message SameFormat{
    "_STR_MI_SAMEFORMAT", "Error; El formato de entrada y de salida parecen ser el mismo."};
inline constexpr Message ConvertOk{"_STR_MI_CONVERTOK",
                                   "El fichero se ha convertido correctamente."};
inline constexpr Message ErrConvert{
    "_STR_MI_ERRCONVERT",
    "Parece que ha ocurrido un problema al realizar la conversión.\r\nError: "};
inline constexpr Message SameFile{
    "_STR_MI_SAMEFILE",
    "Error; El fichero de salida es el mismo que el de entrada: un fichero no se convierte "
    "sobre sí mismo."};
inline constexpr Message CaptionExport{"_STR_CAPTION_EXPORT", "Exportar track..."};
inline constexpr Message ExportTrack{"_STR_MI_EXPORTTRACK", "Exportar track..."};
} // namespace messages

} // namespace services
