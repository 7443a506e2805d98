#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace lang {

/// A message key of section "Misc" with its Spanish default.
struct MessageDefault {
    QString key;
    QString text;
};

/// Every message key with its Spanish default, in a fixed order. Line breaks in the defaults
/// are CR LF; the default of "_STR_MI_NEWTRANS" carries the contact e-mail address of the
/// implementation settings, read anew on each call.
QList<MessageDefault> messageTable();

/// The Spanish default of a key of the table; "" for any other key.
QString defaultMessage(const QString &key);

/// The message of a key of the table: TraducirTexto with the key's Spanish default.
QString message(const QString &key);

/// Fills the "%s" placeholders of a message in order; a "%s" inside a value stays as it is.
QString fillPlaceholders(QString text, const QStringList &values);

} // namespace lang
